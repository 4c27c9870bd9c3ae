// The "Switch" control: a button or switch drawn from the frames of one picture (normal, pressed,
// hover and disabled groups) with a caption on it. It is momentary, toggling, toggling on release,
// auto-repeating, immediate or a web link, and tells its listeners 100001 with a SwitchEvent.
#pragma once

#include "Control_KGL.h"
#include "Items_KGL.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace QX::KGL {

// The data of the switch's 100001: the event that caused it (1000, or 2 for a repeat) and the
// switch value.
struct SwitchEvent {
    int32_t code;
    void* event;
    int32_t value;
};

// Opens the link in the system's web browser; false when that failed (the host has no browser).
bool OpenLinkInBrowser(const std::string& link);

class SwitchControl : public Control {
public:
    enum Behaviour : int32_t {
        kPlain = 0,
        kButton = 1,
        kAutoRepeat = 2,
        kImmediate = 3,
        kToggleOnRelease = 4,
        kLink = 5,
    };

    static const char* Name() { return "Switch"; }
    static Control* Create() { return new SwitchControl; }

    SwitchControl();
    ~SwitchControl() override = default;

    int handleEvent(int code, void* record) override;
    bool isTransparent() const override { return getItem().PanelItem::isTransparent(); }
    void setEnabled(bool enabled) override;
    // Acquires the item's picture and font, then fits the size.
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    // Versions 5 to 10 are read; 10 is written.
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    // Whether a press that did not grab the mouse ends at once.
    virtual bool releaseWithoutFocus() { return true; }

    void setValue(int32_t value);
    void setState(int32_t value) { setValue(value); }
    // Whether a press toggles the value.
    void setMode(bool toggle) { mToggle = toggle; }
    void setBehaviour(int32_t behaviour) { mBehaviour = behaviour; }
    void setRepeatDelay(int32_t delay) { mRepeatDelay = delay; }
    void setRepeatInterval(int32_t interval) { mRepeatInterval = interval; }
    void setLeftButtonOnly(bool on) { mLeftOnly = on; }
    void setPressedFrames(bool on);
    // True deepens the press, false lifts it by one (not below 0).
    void setPressed(bool pressed);
    void setText(const char* text);
    void setTextString(const std::string& text);
    void setFont(int32_t id);
    void setTextAlignment(int32_t alignment);
    void setTextVerticalAlignment(int32_t alignment);
    void setBackgroundMode(int32_t mode);
    void setBackgroundColour(uint32_t argb);
    void setBackgroundPictureId(int32_t id);
    void setBackgroundPicture(QX::UIA::Picture* picture);
    void setLeftMargin(int32_t margin);
    void setRightMargin(int32_t margin);
    void setTopMargin(int32_t margin);
    void setBottomMargin(int32_t margin);
    // Ends a press (the event that ended it, or none): the grab released, a momentary value turned
    // back, the listeners told in the behaviours that report releases.
    void release(int32_t code, void* event);
    // The frame of the item's picture the state shows.
    int32_t getFrame() const;

    int32_t getValue() const { return mValue; }
    int32_t getBehaviour() const { return mBehaviour; }
    int32_t getFramesPerState() const { return mFramesPerState; }
    uint32_t getPressDepth() const { return mPressDepth; }
    bool isPressed() const { return mPressed; }
    bool isToggle() const { return mToggle; }
    bool isLeftButtonOnly() const { return mLeftOnly; }
    bool isSilent() const { return mSilent; }
    const std::string& getLink() const { return mLink; }
    const TextPanelItem& getItem() const { return mItem; }

protected:
    void setSilent(bool silent) { mSilent = silent; }
    // 100001 with a SwitchEvent of the code, the event and the value, unless silent.
    void notifyValue(int32_t code, void* event);

private:
    void computeFramesPerState();
    // The picture fit of the item, the frames per state and a redraw.
    void refit();
    void press(int32_t code, void* event, const QX::UIA::MouseButtonEvent& e);

    TextPanelItem mItem;
    int32_t mValue = 0;
    bool mToggle = true;
    bool mHoverFrames = false;
    bool mPressedFrames = false;
    bool mDisabledFrame = false;
    bool mLeftOnly = false;
    bool mSilent = false;
    bool mDoubleClickAsPress = false;
    int32_t mBehaviour = kPlain;
    std::string mLink;
    int32_t mRepeatDelay = 1;
    int32_t mRepeatInterval = 0;
    int32_t mTextOffsetX = 1;
    int32_t mTextOffsetY = 1;
    int32_t mFramesPerState = 1;
    uint32_t mPressDepth = 0;
    uint32_t mHoverDepth = 0;
    int32_t mRepeatCountdown = 0;
    bool mPressed = false;
};

} // namespace QX::KGL
