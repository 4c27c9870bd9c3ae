// The "LevelMonitor" control (also made under the old name "levelMonitor.dll"): a meter drawn as
// frames of one multi-frame picture. The picture's frames form a first strip, chosen by the level
// relative to the range, and a second strip drawn over it.
#pragma once

#include "Control_KGL.h"
#include "ResourceRef_KGL.h"

#include <cstdint>

namespace QX::KGL {

class LevelMonitorControl : public Control {
public:
    static const char* Name() { return "LevelMonitor"; }
    static Control* Create() { return new LevelMonitorControl; }
    // Under its name and the old plug-in name.
    static void Register();

    LevelMonitorControl() = default;
    // Without a form the picture has no manager to go back to; attached controls release at detach.
    ~LevelMonitorControl() override = default;

    // The picture's transparency; transparent without a picture.
    bool isTransparent() const override;
    // Loads the picture, splits its frames into the two strips and takes one frame's size.
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    // Versions 2 and 3; any other fails. Version 3 is written.
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;

    // A new id replaces the picture (loaded at once when the form has a picture manager).
    void setPicture(int32_t pictureId);
    // A change that moves a frame index redraws.
    void setRange(uint32_t range);
    void setLevel(uint32_t level);
    // The frame indices from the levels; true when either changed. A range of 0 shows the first
    // frames.
    bool updateFrames();

    int32_t getPictureId() const { return mPicture.getId(); }
    uint32_t getFirstFrameCount() const { return mFirstCount; }
    uint32_t getSecondFrameCount() const { return mSecondCount; }
    uint32_t getRange() const { return mRange; }
    uint32_t getLevel() const { return mLevel; }
    int32_t getFirstIndex() const { return mFirstIndex; }
    int32_t getSecondIndex() const { return mSecondIndex; }

private:
    DETAIL::ResourceRef<PictureManager> mPicture;
    uint32_t mFirstCount = 0;
    uint32_t mSecondCount = 0;
    uint32_t mRange = 255;
    uint32_t mLevel = 0;
    // No operation changes it: the second strip shows its first frame.
    uint32_t mSecondLevel = 0;
    int32_t mFirstIndex = 0;
    int32_t mSecondIndex = 0;
};

} // namespace QX::KGL
