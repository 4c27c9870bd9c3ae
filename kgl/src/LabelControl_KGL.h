// The "Label" control: a text on a background (a colour or a picture frame) inside margins, drawn
// by a text panel item. It takes no input and sends no notifications; program code sets it.
#pragma once

#include "Control_KGL.h"
#include "Items_KGL.h"

#include <string>

namespace QX::KGL {

class LabelControl : public Control {
public:
    static const char* Name() { return "Label"; }
    static Control* Create() { return new LabelControl; }
    static void Register() { RegisterControlType(&Name, &Create); }

    // A plain-colour background (0xffb0b0b0), margins 1, no text, layer 0.
    LabelControl();
    ~LabelControl() override = default;

    // The background decides: an opaque colour or an opaque picture covers the rectangle.
    bool isTransparent() const override { return mItem.PanelItem::isTransparent(); }
    // The item takes its picture and font from the form's managers, then the rectangle fits.
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    // Version 1: the item; version 2 also the frame index. Version 2 is written.
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;

    // Each setter answers whether the value changed; a change fits the rectangle and redraws.
    bool setFont(int32_t fontId);
    bool setText(const char* text);
    bool setTextString(const std::string& text);
    bool setBackgroundMode(int32_t mode);
    bool setBackgroundColour(uint32_t argb);
    // A picture the caller keeps: shown in place of a stored id that was not loaded.
    void setBackgroundPicture(QX::UIA::Picture* picture);
    void setLeftMargin(int32_t margin);
    void setRightMargin(int32_t margin);
    void setTopMargin(int32_t margin);
    void setBottomMargin(int32_t margin);
    int32_t getLeftMargin() const { return mItem.getLeftMargin(); }
    const std::string& getText() const { return mItem.getText(); }
    // A picture background takes one frame's size (a scalable one on its fixed sides).
    void fitToBackground();

    const TextPanelItem& getItem() const { return mItem; }
    int32_t getFrameIndex() const { return mFrameIndex; }
    bool isHighlighted() const { return mHighlighted; }

protected:
    // Changes of the item's values: fit and redraw.
    void changed();

    TextPanelItem mItem;
    // Set by derived controls: the text drawn highlighted.
    bool mHighlighted = false;
    // The frame of the background picture that is drawn.
    int32_t mFrameIndex = 0;
};

} // namespace QX::KGL
