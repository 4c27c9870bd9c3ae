/*
 * The child controls pass an event to their form-library base first and then to SelectOnPress,
 * which turns a left press into a selection of the owning view and so overrides the base's answer
 * with 1. Faces come from TintedFace, get their frame and border settings and are then set as the
 * background, so a colour change means calling SetColours again. The spin field adds a drag that
 * starts on a selecting press, holds the mouse grab and reports positions to its listeners until a
 * button event or a cancelled grab ends it.
 */
#include "TessornPanelControls.h"

#include "CtrlView.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "PanelPicture.h"
#include "SharedBmp.h"
#include "TSModul.h"

#include <algorithm>
#include <cmath>

namespace panelcontrols {

// The picture is requested on behalf of the instrument that owns the view's module, or of the
// module itself when it has no owning instrument. A view without a module passes a null client.
IBmp* TintedFace(const CtrlView& view, int32_t pictureId, uint32_t base, uint32_t indicator) {
    const TSModul* module = view.GetModule();
    const void* client = module != nullptr && OwningInstrument(*module) != nullptr
                             ? static_cast<const void*>(OwningInstrument(*module))
                             : static_cast<const void*>(module);
    return TBmpManager::GetTintedPicture(pictureId, client, base, indicator);
}

// The type of record depends on code, so the code is checked before the cast. Callers also rely on
// true meaning that view and record were non-null and that record is a MouseButtonEvent.
bool SelectOnPress(CtrlView* view, int code, void* record) {
    if (view == nullptr || code != QX::UIA::kEventMouseButton || record == nullptr) return false;
    const auto& e = *static_cast<const QX::UIA::MouseButtonEvent*>(record);
    if (e.button != 1 || e.action != 1) return false;
    if ((e.modifiers & kAddToSelection) != 0) {
        view->SetSelected(!view->IsSelected(), false);
    } else {
        // A click into a selected element keeps the others selected (they may be dragged together).
        view->SetSelected(true, !view->IsSelected());
    }
    // A view without a module is still selected and the press still counts as handled; only the
    // properties windows keep their object.
    if (view->GetModule() != nullptr) view->SelectObject();
    return true;
}

} // namespace panelcontrols

using namespace panelcontrols;

// --- The menu ---

TessornPanelMenu::TessornPanelMenu(CtrlView* view, int32_t id) : mpView(view) {
    setId(id);
    setBehaviour(kImmediate);
    setFont(kFont);
    setTextAlignment(0);
    setTextVerticalAlignment(0);
    setBackgroundMode(QX::KGL::PanelItem::kModeResizablePicture);
    setTopMargin(1);
    setLeftMargin(4);
    setRightMargin(17);
    setPressedFrames(true);
    setShowSelectedCaption(true);
    setLeftButtonOnly(true);
    getMenu().setFontId(kFont);
    getMenu().setColours(0xd04c4c4cu, 0xc0ffffffu, 0xc0000000u, 0xc0ffffffu);
}

void TessornPanelMenu::SetColours(uint32_t base, uint32_t indicator) {
    if (mpView == nullptr) return;
    IBmp* face = TintedFace(*mpView, kMenuFace, base, indicator);
    // Without a picture the previous background stays in place.
    if (face == nullptr) return;
    // Two frames (up, pressed); the ends keep their width, the middle stretches.
    face->setTransparent(true);
    face->setFrameCount(2);
    face->setTopBottomBorders(false);
    face->setLeftRightBorders(true);
    face->setLeftBorder(4);
    face->setRightBorder(16);
    setBackgroundPicture(face);
}

int TessornPanelMenu::handleEvent(int code, void* record) {
    const int answer = QX::KGL::ButtonMenuControl::handleEvent(code, record);
    return SelectOnPress(mpView, code, record) ? 1 : answer;
}

// --- The list box ---

TessornPanelList::TessornPanelList(CtrlView* view, int32_t id) : mpView(view) {
    setId(id);
    setHeaderFont(kFont);
    setRowFont(kFont);
    // Column 0 is the only one given a width and a title. Its 10 is provisional, since FitRowWidth
    // replaces it on layout.
    widths.fill(-1);
    widths[0] = 10;
    titles[0] = "Item";
    setHeaderHidden(true);
    setSortByHeaderClick(false);
    // One row selected at a time.
    setSelectionMode(1);
    setPaneBackgroundColour(0);
    setBorderWidth(2);
}

void TessornPanelList::SetColours(uint32_t base, uint32_t indicator) {
    (void)base;
    (void)indicator;
    invalidate(0);
}

void TessornPanelList::SelectRow(int32_t i) {
    // The upper bound matters too: an index left over from a longer list leaves the current
    // selection untouched instead of clearing it.
    if (i < 0 || i >= getRowCount()) return;
    clearSelection(false);
    selectRow(i, true, false, false);
    scrollToRow(i, false);
}

void TessornPanelList::layout(const QX::KGL::Rect& rect) {
    // The base must lay out first, because FitRowWidth reads the viewport.
    QX::KGL::ListControl::layout(rect);
    FitRowWidth();
}

void TessornPanelList::FitRowWidth() {
    // A viewport from 10 to 110 gives a column of 97. One narrower than 4 pixels gives 1, so the
    // width never reaches zero or below.
    widths[0] = std::max(getViewport().right - getViewport().left - 3, 1);
    invalidate(0);
}

int TessornPanelList::handleEvent(int code, void* record) {
    const int answer = QX::KGL::ListControl::handleEvent(code, record);
    return SelectOnPress(mpView, code, record) ? 1 : answer;
}

// Draws the ground and a two-pixel frame, then lets the base draw its content on top; the other
// order would paint over the rows.
void TessornPanelList::drawContent(QX::UIA::Picture& picture) {
    const QX::KGL::Rect& r = getRect();
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    // Below 3 pixels in either direction the inner lines, w - 2 and h - 2 long, would have no
    // length left.
    if (mpView != nullptr && w >= 3 && h >= 3) {
        const uint32_t shadow = mpView->Colour(CtrlView::PanelShadow);
        const uint32_t light = mpView->Colour(CtrlView::PanelLight);
        picture.fillArea(r.left, r.top, w, h, mpView->Colour(CtrlView::FieldShade));
        picture.drawHLine(r.left, r.top, w, shadow);
        picture.drawVLine(r.left, r.top, h, shadow);
        // The light lines start one pixel in, so the top right and bottom left corners keep the
        // shadow colour. With w = 20 the top line is 20 long and the bottom one 19.
        picture.drawHLine(r.left + 1, r.bottom - 1, w - 1, light);
        picture.drawVLine(r.right - 1, r.top + 1, h - 1, light);
        // The second ring lies one pixel inside the first and has one colour on all four sides.
        const uint32_t grey = mpView->Colour(CtrlView::DeepGrey);
        picture.drawHLine(r.left + 1, r.top + 1, w - 2, grey);
        picture.drawHLine(r.left + 1, r.bottom - 2, w - 2, grey);
        picture.drawVLine(r.left + 1, r.top + 1, h - 2, grey);
        picture.drawVLine(r.right - 2, r.top + 1, h - 2, grey);
    }
    QX::KGL::ListControl::drawContent(picture);
}

// --- The spin field ---

TessornPanelSpin::TessornPanelSpin(CtrlView* view, int32_t id) : mpView(view) {
    setId(id);
    setBackgroundMode(QX::KGL::PanelItem::kModeResizablePicture);
    setFont(kFont);
    setTopMargin(3);
    setLeftMargin(4);
    setRightMargin(4);
    setBottomMargin(1);
}

void TessornPanelSpin::SetColours(uint32_t base, uint32_t indicator) {
    if (mpView == nullptr) return;
    IBmp* face = TintedFace(*mpView, kSpinFace, base, indicator);
    if (face == nullptr) return;
    face->setTransparent(true);
    face->setLeftRightBorders(true);
    face->setLeftBorder(4);
    face->setRightBorder(4);
    setBackgroundPicture(face);
}

// Adding 0.5 before truncating rounds to the nearest step. With start 3, 10 entries, resolution
// 100 and dy 25, the start scales to 30, moves to 55, and 0.5 + 5.5 gives position 6. The
// resolution is thus the number of pixels for the whole range; values below 1 count as 1, which
// avoids a division by zero.
int32_t TessornPanelSpin::DragPosition(int32_t start, int32_t dy, int32_t entries, int32_t resolution) {
    if (entries <= 0) return start;
    const double n = std::max(resolution, 1);
    const double e = entries;
    const int64_t u0 = TruncToInt(0.5 + static_cast<double>(start) / e * n);
    const int64_t u = std::clamp<int64_t>(u0 + dy, 0, static_cast<int64_t>(n));
    const int32_t position = TruncToInt(0.5 + e * static_cast<double>(u) / n);
    return std::clamp(position, 0, entries);
}

void TessornPanelSpin::EndDrag() {
    // The negative start position is what IsDragging tests. It is cleared before the grab is
    // released, so an event raised by the release would find the drag already over.
    mStartPosition = -1;
    if (hasMouseGrab()) releaseMouseGrab();
}

// The order of the tests carries the drag's states: cancelled grab, move during a drag, button
// event that ends a drag, and last the press that starts one. During a drag a button event
// therefore never selects or restarts.
int TessornPanelSpin::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    const int answer = QX::KGL::LabelControl::handleEvent(code, record);
    if (code == QX::KGL::kEventGrabCancelled) {
        EndDrag();
        return 1;
    }
    if (code == kEventMouseMove && record != nullptr && IsDragging()) {
        const auto& move = *static_cast<const MouseMoveEvent*>(record);
        TSModul* module = mpView != nullptr ? mpView->GetModule() : nullptr;
        const int32_t entries = module != nullptr ? ControlEntryCount(*module) : 0;
        // Over no entries there is nothing to walk to.
        if (module == nullptr || entries <= 0) return 1;
        // Screen y grows downwards, so start minus current is positive for an upward move. The
        // difference is taken in 64 bits and limited before narrowing, so extreme coordinates
        // cannot overflow.
        const int64_t dy = static_cast<int64_t>(mStartY) - move.y;
        const int32_t position = DragPosition(
            mStartPosition, static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN / 2, INT32_MAX / 2)),
            entries, module->GetMouseResolution());
        // The position is computed from the drag's start on each move, not from the last report,
        // so rounding does not build up. Listeners are notified even when the position has not
        // changed.
        QX::KGL::SwitchEvent event{code, record, position};
        notifyListeners(QX::KGL::kNotifyValueChanged, &event, false);
        return 1;
    }
    if (code != kEventMouseButton || record == nullptr) return answer;
    if (IsDragging()) {
        EndDrag();
        return 1;
    }
    if (!SelectOnPress(mpView, code, record)) return answer;
    const auto& press = *static_cast<const MouseButtonEvent*>(record);
    TSModul* module = mpView->GetModule();
    // SelectOnPress returned true, so mpView is not null here. A negative display value is raised
    // to 0, because a negative start would read as no drag.
    mStartPosition = module != nullptr ? std::max(module->GetDisplayValue(), 0) : 0;
    mStartY = press.y;
    // With the grab, moves outside the field still reach it and the drag can go on beyond its
    // edges.
    grabMouse();
    return 1;
}

// --- The step buttons ---

TessornPanelButton::TessornPanelButton(CtrlView* view, int32_t id, int32_t pictureId)
    : mpView(view), mPictureId(pictureId) {
    setId(id);
    setBehaviour(kAutoRepeat);
    setMode(false);
    setLeftButtonOnly(true);
}

void TessornPanelButton::SetColours(uint32_t base, uint32_t indicator) {
    // The picture id given at construction decides the face, so one class serves differently drawn
    // buttons.
    if (mpView == nullptr) return;
    IBmp* face = TintedFace(*mpView, mPictureId, base, indicator);
    if (face == nullptr) return;
    face->setTransparent(true);
    face->setFrameCount(2);
    face->setLeftRightBorders(false);
    setBackgroundMode(QX::KGL::PanelItem::kModePicture);
    setBackgroundPicture(face);
    setPressedFrames(true);
}

int TessornPanelButton::handleEvent(int code, void* record) {
    const int answer = QX::KGL::SwitchControl::handleEvent(code, record);
    return SelectOnPress(mpView, code, record) ? 1 : answer;
}

// --- The text field ---

TessornPanelTextEdit::TessornPanelTextEdit(CtrlView* view, int32_t id) : mpView(view) {
    setId(id);
    setBackgroundMode(0);
    setOptionFlag(true);
    // The field lies inside its view's own frame: the pane keeps no border of its own around the
    // text (a low field would clip it).
    setBorderWidth(0);
    // The font and the top and bottom margins are starting values; TextView::UpdateChildren
    // replaces them to suit its frame.
    setFont(kFont);
    setLeftMargin(2);
    setRightMargin(2);
    setTopMargin(1);
    setBottomMargin(1);
}

int TessornPanelTextEdit::handleEvent(int code, void* record) {
    const int answer = QX::KGL::TextEditControl::handleEvent(code, record);
    return SelectOnPress(mpView, code, record) ? 1 : answer;
}
