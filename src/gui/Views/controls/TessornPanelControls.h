// The small form-library controls that panel views embed as children: the pop-up menu, the list
// box, the spin field with its two step buttons (the switch and list views) and the text field (the
// text view). Each keeps the view that owns it (not owned) and adds two things to its form-library
// base: the panel's look (faces tinted in the instrument's panel colours, panel font 13) and the
// link back to the view, so that a click into the child also selects the panel element, and the
// spin field and step buttons report their values to the view. A child whose view is null does
// only its base's handling. UI thread only.
#pragma once

#include "ListControl_KGL.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "LabelControl_KGL.h"
#include "TextEditControl_KGL.h"

#include <cstdint>

class CtrlView;
class IBmp;

namespace panelcontrols {

// The panel font of the children's texts.
constexpr int32_t kFont = 13;
// The faces (resource pictures tinted in the panel and indicator colours).
constexpr int32_t kMenuFace = 104;
constexpr int32_t kSpinFace = 105;
constexpr int32_t kUpFace = 106;
constexpr int32_t kDownFace = 107;
// The modifier that adds to the selection rather than replacing it.
constexpr int32_t kAddToSelection = 0x20000000;

// The tinted face of the id for the view's instrument in the two colours; null when the resource
// does not load.
IBmp* TintedFace(const CtrlView& view, int32_t pictureId, uint32_t base, uint32_t indicator);

// After the base handled a left press (not a double click) into a child of the view: selects the
// view (with kAddToSelection it toggles only its own selection) and makes its module the object of
// the properties windows. False for every other event, and without a view.
bool SelectOnPress(CtrlView* view, int code, void* record);

} // namespace panelcontrols

// The pop-up menu of the menu style: a button showing the chosen entry, opening its menu on a press.
class TessornPanelMenu : public QX::KGL::ButtonMenuControl {
public:
    TessornPanelMenu(CtrlView* view, int32_t id);
    // The face tinted in the colours (two frames, stretched between fixed ends).
    void SetColours(uint32_t base, uint32_t indicator);
    int handleEvent(int code, void* record) override;

    CtrlView* GetView() const { return mpView; }

private:
    CtrlView* mpView;
};

// The list box of the list style: one row per entry, one selected.
class TessornPanelList : public QX::KGL::ListControl {
public:
    TessornPanelList(CtrlView* view, int32_t id);
    // Colours come from the view's palette when drawn; this only keeps the interface of the other
    // children.
    void SetColours(uint32_t base, uint32_t indicator);
    // Selects row i alone and scrolls it into view; a negative i does nothing.
    void SelectRow(int32_t i);
    // The rows span the pane (its width - 3).
    void layout(const QX::KGL::Rect& rect) override;
    void FitRowWidth();
    int handleEvent(int code, void* record) override;
    // The sunken frame under the rows.
    void drawContent(QX::UIA::Picture& picture) override;

    CtrlView* GetView() const { return mpView; }

private:
    CtrlView* mpView;
};

// The spin field: the chosen entry's label; dragging it up or down walks the positions, which it
// reports to its listener (100001 with a SwitchEvent carrying the position).
class TessornPanelSpin : public QX::KGL::LabelControl {
public:
    TessornPanelSpin(CtrlView* view, int32_t id);
    void SetColours(uint32_t base, uint32_t indicator);
    int handleEvent(int code, void* record) override;

    // The position a drag from the start position reaches after moving dy pixels up (negative:
    // down) over entries entries and a mouse resolution: the start scaled to the resolution, moved
    // by dy and limited to it, scaled back and limited to 0..entries. No entries: the start, as it
    // is (nothing to move to).
    static int32_t DragPosition(int32_t start, int32_t dy, int32_t entries, int32_t resolution);

    bool IsDragging() const { return mStartPosition >= 0; }
    CtrlView* GetView() const { return mpView; }

private:
    void EndDrag();

    CtrlView* mpView;
    int32_t mStartPosition = -1;
    int32_t mStartY = 0;
};

// A step button beside the spin field (auto-repeating while held).
class TessornPanelButton : public QX::KGL::SwitchControl {
public:
    TessornPanelButton(CtrlView* view, int32_t id, int32_t pictureId);
    void SetColours(uint32_t base, uint32_t indicator);
    int handleEvent(int code, void* record) override;

    int32_t GetPictureId() const { return mPictureId; }
    CtrlView* GetView() const { return mpView; }

private:
    CtrlView* mpView;
    int32_t mPictureId;
};

// The text field of the text view.
class TessornPanelTextEdit : public QX::KGL::TextEditControl {
public:
    TessornPanelTextEdit(CtrlView* view, int32_t id);
    int handleEvent(int code, void* record) override;

    CtrlView* GetView() const { return mpView; }

private:
    CtrlView* mpView;
};
