// The "Selector" control: a value between a minimum and a maximum, quantised to a number of steps,
// shown as one frame of a picture strip (a knob) or as a handle picture on a track over a
// background. The user drags it, jumps it to the pointer, turns it around a centre, wheels it or
// steps it with keys; every change goes to the listeners as 100001 with a SelectorEvent.
#pragma once

#include "Control_KGL.h"
#include "Items_KGL.h"
#include "ResourceRef_KGL.h"

#include <cstdint>

namespace QX::KGL {

// The data of the selector's 100001: the event that caused it (1000, 1001, 1002 or 1100), the step
// index and the quantised value.
struct SelectorEvent {
    int32_t code;
    void* event;
    int32_t step;
    float value;
};

class SelectorControl : public Control {
public:
    enum MouseMode : int32_t { kDrag = 0, kJump = 1, kRotary = 2 };
    enum ResetGesture : int32_t {
        kResetZeroOnDoubleClick = 0,
        kResetNone = 1,
        kResetDefaultOnDoubleClick = 2,
        kResetDefaultOnControlPress = 3,
        kResetDefaultOnRightPress = 4,
    };

    static const char* Name() { return "Selector"; }
    static Control* Create() { return new SelectorControl; }

    // Focusable, with the defaults of a fresh selector.
    SelectorControl();
    ~SelectorControl() override = default;

    int handleEvent(int code, void* record) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;
    // Acquires the background and the picture, then fits the size to the picture.
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    // Versions 7 to 12 are read; 12 is written.
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;

    // The position of the value, not clamped; a change of less than 0.0001 does nothing.
    void setValue(float value);
    // The value quantised to the steps; the minimum when the range or the steps are empty.
    float getValue() const;
    // The step the position rounds to (0 when the range or the steps are empty).
    int32_t getStepIndex() const;
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    void setDefaultValue(float value);
    // A new picture id: the old picture released, the new one acquired, the size fitted.
    void setPicture(int32_t id);

    float getPosition() const { return mPosition; }
    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    float getDefaultValue() const { return mDefault; }
    uint32_t getSteps() const { return mSteps; }
    int32_t getPictureId() const { return mPicture.getId(); }
    int32_t getMouseMode() const { return mMouseMode; }
    bool isVertical() const { return mVertical; }
    bool isFramesMode() const { return mFramesMode; }
    PanelItem& getBackground() { return mBackground; }

private:
    // A range or step count that leaves no room for a value: the position stays 0.
    bool isEmptyRange() const;
    // Stores the position (0 for an empty range) and redraws; false when it did not change.
    bool storePosition(float position);
    void notify(int32_t code, void* event);
    // The position the pointer gives in the mouse mode; a press starts a drag.
    float pointerPosition(int32_t x, int32_t y, int32_t modifiers, bool press);
    float rotaryPosition(int32_t x, int32_t y) const;
    // The value the reset gesture gives for the button event; false when it gives none.
    bool resetValue(const QX::UIA::MouseButtonEvent& event, float& value) const;
    bool keyResetValue(float& value) const;
    int handleKey(const QX::UIA::KeyEvent& key, void* record);
    void fitToPicture();
    // The handle's rectangle in handle mode (empty without a picture).
    Rect handleRect() const;

    PanelItem mBackground;
    DETAIL::ResourceRef<PictureManager> mPicture;
    float mPosition = 0.0f;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    uint32_t mSteps = 1;
    bool mFramesMode = false;
    bool mVertical = true;
    bool mKeyboard = false;
    bool mDisabledFrame = false;
    int32_t mMouseMode = kDrag;
    float mSensitivity = 1.0f;
    int32_t mTrackMargin = 8;
    uint32_t mCentreX = 2;
    uint32_t mCentreY = 2;
    bool mFreeRotation = false;
    float mFineFactor = 0.2f;
    float mDefault = 0.0f;
    int32_t mResetGesture = kResetZeroOnDoubleClick;
    float mDragStart = 0.0f;
    int32_t mLastCoordinate = 0;
};

} // namespace QX::KGL
