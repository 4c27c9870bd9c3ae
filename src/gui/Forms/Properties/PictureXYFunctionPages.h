// The function pages of the picture controls and the XY field: the Picture's picture and frame
// index, the Multi Picture's picture, mouse mode and two value ranges, the XY's axis labels, mouse
// mode and two value ranges. Each change is one step; the picture menus are the pages' picture
// selectors.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"
#include "PrpPictureSelector.h"

#include <cstdint>

class IBmp;

// Picture: the picture and the frame it shows (64).
class PrpFuncPictureForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 64;
    static constexpr int32_t kIndex = 1;
    static constexpr int32_t kSelect = 13;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    PrpPictureSelector mChoice;
    bool mWired = false;
};

// Multi Picture: the picture, the mouse mode and the two ranges (83). "Num Pictures" shows the
// chosen picture's frame count (0 without a picture); the frames are set in the picture's own
// properties, so the field takes no input.
class PrpFuncMultiPictureForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 83;
    static constexpr int32_t kSelect = 13;
    static constexpr int32_t kNumPictures = 2;
    static constexpr int32_t kIncremental = 39;

    PrpFuncMultiPictureForm();
    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    ValueHandlerFloat mMaxX, mMinX;
    ValueHandlerLong mResoX, mStepsX;
    ValueHandlerFloat mStepX;
    ValueHandlerFloat mMaxY, mMinY;
    ValueHandlerLong mResoY, mStepsY;
    ValueHandlerFloat mStepY;
    SubFormEventHandler mStatus{this, 3};
    PrpPictureSelector mChoice;
    bool mWired = false;
};

// XY: the axis labels, the mouse mode and the two ranges with their defaults (84).
class PrpFuncXYForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 84;
    static constexpr int32_t kIncremental = 2;
    static constexpr int32_t kLabelX = 6;
    static constexpr int32_t kLabelY = 8;

    PrpFuncXYForm();
    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mStatus{this, 3};
    SubFormEventHandler mSnapshotId{this, 1};
    ValueHandlerFloat mMaxX, mMinX;
    ValueHandlerLong mResoX, mStepsX;
    ValueHandlerFloat mStepX, mDefaultX;
    ValueHandlerFloat mMaxY, mMinY;
    ValueHandlerLong mResoY, mStepsY;
    ValueHandlerFloat mStepY, mDefaultY;
    bool mWired = false;
};
