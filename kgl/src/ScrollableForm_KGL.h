// A form whose controls lie on a content area that may be larger than the view the form occupies
// in its container: the form shows a window onto its content, with the scroll bars of the
// scrollable pane. To its container it has the size of its view, to its controls the size of its
// content; a content point p shows at view point p + scroll position.
#pragma once

#include "Form_KGL.h"
#include "ScrollablePane_KGL.h"

namespace QX::KGL {

class ScrollableForm : public Form, public DETAIL::ScrollablePane {
public:
    ScrollableForm();
    // Gives the pane's pictures back.
    ~ScrollableForm() override;

    // The form's background colour (the pane's colour setters are reached through the pane).
    using Form::setBackgroundColour;

    // Events go to the pane first; mouse events in the viewport (or to a control holding the grab)
    // reach the controls in content coordinates, those outside the viewport are swallowed.
    int handleEvent(int code, void* record) override;
    // The content size (kept at least at the form's minimum size when that is on).
    void setSize(const Size& size) override;
    // The view size.
    Size getSize() const override;
    // A new view size; with the minimum size on the content follows the view.
    void resize(const Size& size) override;
    void setViewSize(const Size& size) override;
    bool getOpaqueRegion(QX::GP::Region& out) override;
    void updateAppearance() override;
    void releaseAppearance() override;
    // In view coordinates, cut to the viewport (a full redraw gives the whole view).
    bool getDirtyRegion(QX::GP::Region& out) override;
    // The content through the viewport, then the bars; the region is in view coordinates.
    bool paint(QX::UIA::Picture& picture, const QX::GP::Region& update) override;
    void mapPointToScreen(TPoint& point) override;
    void mapPointToWindow(TPoint& point) override;
    void mapRectToScreen(Rect& rect) override;
    void mapRectToWindow(Rect& rect) override;
    // The control at the view point.
    Control* controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) override;
    // The content does not move its controls.
    void handleSizeChange(const Size& /*oldSize*/) override {}

    // As the pane's owner.
    void beginMouseCapture() override;
    bool hasMouseCapture() const override { return mPaneHasMouse; }
    void endMouseCapture() override;
    void getContentSize(int32_t& width, int32_t& height) const override;
    void invalidate() override { setNeedsRedraw(); }
    bool setItemPicture(PanelItem& item, int32_t pictureId) override;

    const Rect& getView() const { return mView; }
    // The content size (the form's own size).
    Size getContentSize() const { return Form::getSize(); }

private:
    // Sets the form's own size, kept at least at the minimum when that is on.
    void setContentSize(Size size);
    // The point moved by minus the scroll position while the form handles the event.
    int handleInContent(int code, void* record, int32_t& x, int32_t& y);

    Rect mView{0, 0, 200, 150};
    bool mPaneHasMouse = false;
};

} // namespace QX::KGL
