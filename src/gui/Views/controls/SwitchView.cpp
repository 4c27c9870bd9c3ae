/*
 * Maps a module's position onto drawn buttons, a menu, a list or a spin field, and the user's
 * input back onto a position. OnValueChanged settles the button count, LayoutGraphic sizes the
 * graphic area from it, and UpdateChildren creates and fills the child of the current style inside
 * that area. Input comes in through OnLeftDown for the buttons and controlChanged for the
 * children; both hand a position to Choose, which sets the module's step. ShowPosition goes the
 * other way and reads the module's position into the child. Rows and positions are tied by row =
 * positions - position.
 */
#include "SwitchView.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "ListControl_KGL.h"
#include "PanelPicture.h"
#include "SharedBmp.h"
#include "TSModul.h"
#include "TessornPanelControls.h"

#include <algorithm>

namespace {

// The distance between two buttons of the column (their pictures' frame heights).
constexpr int32_t kBigPitch = 15;
// ButtonPositionAt divides by these pitches while Draw steps by the picture's frame height, so the
// two must agree or a click picks another button than the one under the mouse.
constexpr int32_t kSmallPitch = 12;
// The text of position 0.
constexpr const char* kOffText = "Off";

} // namespace

// The record is kept by address, not copied, so it has to outlive the view's use of it.
SwitchView::SwitchView(int32_t panel, TessornKGLControlContainer* parent, SwitchViewData& data)
    : TessornKGLSubFormControl<CtrlView>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
}

SwitchView::~SwitchView() {
    // The children live on the hosted form, which goes with the control; they stop reporting here.
    for (QX::KGL::Control* child :
         std::initializer_list<QX::KGL::Control*>{mpMenu, mpList, mpSpin, mpDown, mpUp})
        if (child != nullptr) child->removeListener(this);
}

CtrlViewData* SwitchView::GetCtrlViewData() const {
    return mpData;
}

// --- The entries ---

int32_t SwitchView::GetEntryCount() const {
    return GetModule() != nullptr ? InputCountOf(*GetModule()) : 0;
}

std::string SwitchView::GetEntryLabel(int32_t i) const {
    return GetModule() != nullptr ? InputName(*GetModule(), i) : std::string();
}

// Counts k down at each shown entry, so hidden ones take no row. With entries 0, 1 and 2 and entry
// 1 hidden, k = 1 gives entry 2 and k = 2 gives -1.
int32_t SwitchView::ShownEntry(int32_t k) const {
    if (k < 0) return -1;
    const int32_t count = GetEntryCount();
    for (int32_t i = 0; i < count; ++i) {
        if (!IsEntryShown(i)) continue;
        if (k-- == 0) return i;
    }
    return -1;
}

int32_t SwitchView::GetStyle() const {
    return GetDataFlags() & CtrlViewData::kStyleMask;
}

bool SwitchView::AllowsOff() const {
    return GetModule() != nullptr && AllowsOffPosition(*GetModule());
}

int32_t SwitchView::ReadPosition() const {
    return GetModule() != nullptr ? GetModule()->GetDisplayValue() : 0;
}

// --- Layout ---

void SwitchView::OnValueChanged() {
    // The clamp bounds the loops over buttons and keeps the column's height small: 4096 frames of
    // 15 pixels make 61440.
    const int32_t positions = std::clamp(GetPositionCount(), 0, kMaxButtons);
    // One toggle needs at least two positions. A switch with a single position also has one
    // button, but that button goes between 1 and 0, so FrameOfButton and OnLeftDown tell the two
    // cases apart.
    mOneToggle = GetStyle() == SwitchViewData::kStyleButtons && positions > 1 &&
                 (GetDataFlags() & SwitchViewData::kOneToggle) != 0;
    mButtons = mOneToggle ? 1 : positions;
    // Both fields are in place before the base class goes on, since LayoutGraphic takes the
    // column's height from mButtons.
    CtrlView::OnValueChanged();
}

void SwitchView::LayoutGraphic() {
    const int32_t style = GetStyle();
    const bool big = GetSizeClass() == kSizeBig;
    if (style == SwitchViewData::kStyleButtons) {
        TSModul* module = GetModule();
        const void* client = module != nullptr && OwningInstrument(*module) != nullptr
                                 ? static_cast<const void*>(OwningInstrument(*module))
                                 : static_cast<const void*>(module);
        mpButtons = TBmpManager::GetTintedPicture(big ? kBigButtons : kSmallButtons, client,
                                                  Colour(PanelBack), Colour(Indicator));
        // Without a picture both stay 0, the area has no size and Draw leaves the buttons out.
        int32_t w = 0;
        int32_t h = 0;
        if (mpButtons != nullptr) {
            mpButtons->setFrameCount(kFrames);
            mpButtons->setTransparent(true);
            w = mpButtons->getFrameWidth();
            h = mpButtons->getFrameHeight();
        }
        mGraphicArea = TArea(0, 0, w, h * mButtons);
        if ((GetDataFlags() & SwitchViewData::kNoEntryLabels) == 0) {
            const int32_t font = big ? kFontLabel : kFontLabelSmall;
            int32_t widest = 0;
            for (int32_t b = 0; b < mButtons; ++b) {
                const int32_t entry = ShownEntry(b);
                if (entry < 0) break;
                widest = std::max(widest, TextWidth(font, TStr(GetEntryLabel(entry).c_str())));
            }
            // Moves the buttons right of the widest label, to a multiple of 4 that leaves a gap of
            // 4 to 7 pixels: a width of 20 gives 24, a width of 21 gives 29 & ~3 = 28.
            mGraphicArea.OffsetX(widest % 4 == 0 ? widest + 4 : (widest + 8) & ~3);
        }
        return;
    }
    const TPoint size = mpData->GetCtrlSize();
    // A negative stored size becomes 0 and a huge one 1048576, so the area is not inverted and
    // sums of coordinates stay far from overflow.
    const int32_t width = std::clamp(size.x, 0, 1 << 20);
    if (style == SwitchViewData::kStyleMenu || style == SwitchViewData::kStyleSpin)
        mGraphicArea = TArea(0, 0, width, kRowHeight);
    else if (style == SwitchViewData::kStyleList)
        mGraphicArea = TArea(0, 0, width, std::clamp(size.y, 0, 1 << 20));
}

void SwitchView::ComputeBounds() {
    // The bounds start at 0 and not at the graphic's left edge, so the labels left of the buttons
    // belong to the view and take clicks too.
    mBounds = TArea(0, 0, std::max(mGraphicArea.right, 0), std::max(mGraphicArea.bottom, 0));
}

// Needs a hosted form; UpdateChildren returns before it creates a child when there is none.
void SwitchView::AddFormChild(QX::KGL::Control* control) {
    getHostedForm()->addControl(control);
    control->addListener(this);
    control->setVisible(true);
}

// Listening ends before the removal, so a child on its way out cannot call controlChanged. Without
// a hosted form, or when the form does not give the control back, nothing is deleted here and just
// the pointer is cleared.
template <class C> void SwitchView::DropChild(C*& child) {
    if (child == nullptr) return;
    child->removeListener(this);
    if (QX::KGL::Form* hosted = getHostedForm()) {
        if (QX::KGL::Control* removed = hosted->removeControlById(child->getId())) delete removed;
    }
    child = nullptr;
}

// The button style matches none of the three tests, so under it the view keeps no child.
void SwitchView::RemoveUnusedChildren(int32_t style) {
    if (style != SwitchViewData::kStyleMenu) DropChild(mpMenu);
    if (style != SwitchViewData::kStyleList) DropChild(mpList);
    if (style != SwitchViewData::kStyleSpin) {
        DropChild(mpSpin);
        DropChild(mpDown);
        DropChild(mpUp);
    }
}

void SwitchView::UpdateChildren() {
    const int32_t style = GetStyle();
    // Comes before the form check, so that no pointer to a child of the former style survives the
    // change.
    RemoveUnusedChildren(style);
    if (getHostedForm() == nullptr) return;
    // Children take input while the panel is locked; on an unlocked panel a click into one selects
    // the control instead.
    const bool enabled = IsLocked();
    const uint32_t base = Colour(PanelBack);
    const uint32_t indicator = Colour(Indicator);
    const TArea& g = mGraphicArea;
    const int32_t positions = std::clamp(GetPositionCount(), 0, kMaxButtons);
    if (style == SwitchViewData::kStyleMenu) {
        // An existing child is kept and refilled, so that repeated updates do not put a second
        // control with the same id on the form.
        if (mpMenu == nullptr) {
            mpMenu = new TessornPanelMenu(this, kMenuId);
            AddFormChild(mpMenu);
        }
        mpMenu->SetColours(base, indicator);
        mpMenu->setEnabled(enabled);
        mpMenu->layout({g.left, g.top, g.right, g.bottom});
        mpMenu->getMenu().clear();
        // k outlives the loop because Off takes the number after the last entry: with three
        // entries Off is 3, which controlChanged turns into position 3 - 3 = 0.
        int32_t k = 0;
        for (; k < positions; ++k) {
            const int32_t entry = ShownEntry(k);
            if (entry < 0) break;
            mpMenu->getMenu().addItem(GetEntryLabel(entry), nullptr, k);
        }
        if (AllowsOff()) mpMenu->getMenu().addItem(kOffText, nullptr, k);
    } else if (style == SwitchViewData::kStyleList) {
        if (mpList == nullptr) {
            mpList = new TessornPanelList(this, kListId);
            AddFormChild(mpList);
        }
        mpList->setEnabled(enabled);
        mpList->layout({g.left, g.top, g.right, g.bottom});
        mpList->clear();
        for (int32_t k = 0; k < positions; ++k) {
            const int32_t entry = ShownEntry(k);
            if (entry < 0) break;
            mpList->setCellText(mpList->addRow(), 0, GetEntryLabel(entry).c_str(), nullptr);
        }
        if (AllowsOff()) mpList->setCellText(mpList->addRow(), 0, kOffText, nullptr);
        mpList->FitRowWidth();
    } else if (style == SwitchViewData::kStyleSpin) {
        if (mpSpin == nullptr) {
            mpSpin = new TessornPanelSpin(this, kSpinId);
            AddFormChild(mpSpin);
        }
        if (mpDown == nullptr) {
            mpDown = new TessornPanelButton(this, kDownId, panelcontrols::kDownFace);
            AddFormChild(mpDown);
        }
        if (mpUp == nullptr) {
            mpUp = new TessornPanelButton(this, kUpId, panelcontrols::kUpFace);
            AddFormChild(mpUp);
        }
        // Laid out from the right, with two buttons 14 wide. For an area from 0 to 100 the down
        // button spans 85 to 99, the up button 71 to 85 and the field 0 to 71.
        const int32_t h = g.Height();
        mpDown->layout({g.right - 15, g.top, g.right - 1, g.top + h});
        mpUp->layout({g.right - 29, g.top, g.right - 15, g.top + h});
        mpSpin->layout({g.left, g.top, g.right - 29, g.top + h});
        for (auto* child : std::initializer_list<QX::KGL::Control*>{mpSpin, mpDown, mpUp})
            child->setEnabled(enabled);
        mpSpin->SetColours(base, indicator);
        mpDown->SetColours(base, indicator);
        mpUp->SetColours(base, indicator);
    }
}

void SwitchView::ShowPosition() {
    const int32_t positions = GetPositionCount();
    const int32_t p = ReadPosition();
    // With three positions, position 3 is row 0, position 1 is row 2, and position 0 is row 3,
    // where Off stands if allowed.
    const int32_t k = positions - p;
    if (mpMenu != nullptr) {
        // A position beyond the entries falls back to the Off row: position 5 of 3 gives k = -2,
        // which is shown as 3.
        const bool known = k >= 0 && k < mpMenu->getMenu().getItemCount();
        const int32_t shown = known ? k : positions;
        if (shown != positions || AllowsOff()) {
            mpMenu->setValue(shown);
        } else {
            // This menu has no Off item to select, so the selection is cleared and the text
            // written directly.
            mpMenu->getMenu().setSelectedIndex(-1);
            mpMenu->setText(kOffText);
        }
    }
    if (mpList != nullptr && positions != 0) {
        // Without off there is no row at k = positions, so the selection is cleared instead.
        if (k != positions || AllowsOff())
            mpList->SelectRow(k);
        else
            mpList->clearSelection(false);
    }
    if (mpSpin != nullptr && positions != 0) {
        // A position outside 1 to positions reads Off; one whose entry is not shown gives an empty
        // text.
        const int32_t entry = k >= 0 && k < positions ? ShownEntry(k) : -1;
        mpSpin->setTextString(k >= 0 && k < positions ? (entry >= 0 ? GetEntryLabel(entry) : std::string())
                                                      : std::string(kOffText));
    }
}

void SwitchView::Detach() {
    // The hosted form takes the children with it.
    for (QX::KGL::Control* child :
         std::initializer_list<QX::KGL::Control*>{mpMenu, mpList, mpSpin, mpDown, mpUp})
        if (child != nullptr) child->removeListener(this);
    // Cleared so that the getters return no stale child and a later UpdateChildren makes new ones.
    mpMenu = nullptr;
    mpList = nullptr;
    mpSpin = nullptr;
    mpDown = nullptr;
    mpUp = nullptr;
    TessornKGLSubFormControl<CtrlView>::Detach();
}

bool SwitchView::isTransparent() const {
    // The one opaque case is a list box without the module's label, where nothing stands beside
    // the list.
    return !((GetDataFlags() & CtrlViewData::kNoLabel) != 0 && GetStyle() == SwitchViewData::kStyleList);
}

// --- Drawing ---

int32_t SwitchView::FrameOfButton(int32_t b) const {
    const int32_t p = ReadPosition();
    // For a lone button the frame adds 1 for on and 2 for pressed. One toggle over four entries
    // gives frame 1 at position 4, 3 while pressed there, and 0 at position 1.
    if (mButtons == 1) {
        const bool on = mOneToggle ? p >= 2 : p >= 1;
        return (on ? 1 : 0) + (mPressed ? 2 : 0);
    }
    // In a column just the lit button shows the press. Of three buttons, position 3 lights b = 0;
    // position 0 would be b = 3, so none is lit.
    if (b != mButtons - p) return 0;
    return mPressed ? 3 : 1;
}

void SwitchView::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    // The other styles paint through their children. A missing picture leaves the entry labels out
    // too, since its frame height spaces them.
    if (GetStyle() != SwitchViewData::kStyleButtons || mpButtons == nullptr) return;
    const int32_t height = mpButtons->getFrameHeight();
    if ((GetDataFlags() & SwitchViewData::kNoEntryLabels) == 0) {
        IFnt& font = PanelFont(GetSizeClass() == kSizeBig ? kFontLabel : kFontLabelSmall);
        for (int32_t b = 0; b < mButtons; ++b) {
            const int32_t entry = ShownEntry(b);
            if (entry < 0) break;
            context.DrawText(TPoint(mBounds.left, mBounds.top + 3 + b * height), TArea(), font, nullptr,
                             TStr(GetEntryLabel(entry).c_str()));
        }
    }
    if ((GetDataFlags() & CtrlViewData::kNoGraphic) != 0 || !mGraphicArea.Intersects(update)) return;
    for (int32_t b = 0; b < mButtons; ++b)
        context.DrawBitmap(mpButtons, TPoint(mGraphicArea.left, mGraphicArea.top + b * height),
                           FrameOfButton(b), nullptr);
}

// --- Mouse ---

bool SwitchView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    // For these codes the button style answers for its whole bounds, labels included. A code with
    // the low 31 bits all set is left to the base class.
    if (GetStyle() == SwitchViewData::kStyleButtons && (code & 0x7fffffff) != 0x7fffffff &&
        (code & (kHitSelect | kHitRightPress | kHitDrag)) != 0) {
        TPoint p = point;
        // mBounds is relative to the view, so a panel point has the view's position taken off
        // first.
        if (!relative) {
            const TPoint at = GetPosition();
            p = TPoint(p.x - at.x, p.y - at.y);
        }
        if (mBounds.Contains(p)) return true;
    }
    return CtrlView::HitTest(code, point, relative);
}

int32_t SwitchView::ButtonPositionAt(int32_t y) const {
    if (y < mGraphicArea.top || y >= mGraphicArea.bottom) return 0;
    const int32_t pitch = GetSizeClass() == kSizeBig ? kBigPitch : kSmallPitch;
    // Counted from the bottom, because position 1 is the last entry. With three big buttons from 0
    // to 45, y = 20 gives 25 / 15 + 1 = 2, the middle button.
    return (mGraphicArea.bottom - y) / pitch + 1;
}

int32_t SwitchView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftDown(event);
    if (GetStyle() != SwitchViewData::kStyleButtons || !IsLocked() ||
        !mBounds.Contains(TPoint(event.x, event.y)))
        return common;
    // The grab brings the release to OnLeftUp even when the mouse has left the view by then.
    grabMouse();
    mCaptured = true;
    // Set before Choose, so that a redraw caused by the module's change already shows the pressed
    // frame.
    mPressed = true;
    const int32_t p = ReadPosition();
    const int32_t positions = GetPositionCount();
    int32_t position = -1;
    // With one position the button swaps 0 and 1. With four, position 4, 3 or 2 goes to 1, and 1
    // or 0 goes to 4.
    if (mButtons <= 1) {
        if (positions <= 1)
            position = p != 0 ? 0 : 1;
        else
            position = p > 1 ? 1 : positions;
    } else {
        position = ButtonPositionAt(event.y);
        // Outside the column of buttons (on the labels' row above them) nothing is chosen.
        if (position < 1 || position > positions) position = -1;
        // The lit button goes off only where off is allowed.
        if (position == p) position = AllowsOff() ? 0 : -1;
    }
    // -1 means no choice: the module is left alone, though the press is still shown.
    if (position >= 0) Choose(position);
    Notify(kNotifyState);
    return 1;
}

int32_t SwitchView::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftUp(event);
    if (GetStyle() != SwitchViewData::kStyleButtons) return common;
    // A release and a loss of focus share one clean-up, so either may come first or alone.
    OnFocusLost();
    return 1;
}

int32_t SwitchView::OnFocusLost() {
    CtrlView::OnFocusLost();
    if (mCaptured) {
        // Lowered before the release of the grab, so that a focus loss raised by it does not
        // release twice.
        mCaptured = false;
        releaseMouseGrab();
    }
    if (mPressed) {
        mPressed = false;
        Notify(kNotifyState);
    }
    return 1;
}

// --- The children ---

void SwitchView::Choose(int32_t position) {
    TSModul* module = GetModule();
    if (module == nullptr || position < 0) return;
    if (position == 0 && !AllowsOff()) {
        Notify(kNotifyState);
        return;
    }
    module->SetControlStep(position, true, ModuleTypeOf(*module) == kSnapshotType);
}

// Menu and list report rows, so with three positions row 0 becomes position 3 and the Off row 0.
// The spin field reports a position as it is. A step button reports none, so the next position is
// worked out from the module. Other ids and codes, or missing data, return false.
bool SwitchView::controlChanged(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetModule();
    if (module == nullptr) return false;
    const int32_t positions = GetPositionCount();
    int32_t position = -1;
    if (controlId == kMenuId && code == QX::KGL::kNotifyValueChanged && data != nullptr) {
        position = positions - static_cast<const QX::KGL::SwitchEvent*>(data)->value;
    } else if (controlId == kListId && code == QX::KGL::kNotifyRowSelected && data != nullptr) {
        position = positions - static_cast<const QX::KGL::ListEvent*>(data)->row;
    } else if (controlId == kSpinId && code == QX::KGL::kNotifyValueChanged && data != nullptr) {
        position = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
    } else if ((controlId == kDownId || controlId == kUpId) && code == QX::KGL::kNotifyValueChanged) {
        position = SteppedControlPosition(*module, controlId == kDownId ? -1 : 1);
    } else {
        return false;
    }
    // A row past the Off row ends here: row 4 of three positions gives -1.
    if (position < 0) return false;
    Choose(position);
    return true;
}

// --- ListView ---

ListView::ListView(int32_t panel, TessornKGLControlContainer* parent, ListViewData& data)
    : SwitchView(panel, parent, data) {}

// Null without a module or when its control data is of another type; both callers then answer as
// for an empty list.
const ListCtrlData* ListView::Entries() const {
    return GetModule() != nullptr ? dynamic_cast<const ListCtrlData*>(ControlDataOf(*GetModule())) : nullptr;
}

int32_t ListView::GetEntryCount() const {
    const ListCtrlData* entries = Entries();
    // Capped before the cast, so that a huge size cannot turn into a negative count.
    return entries != nullptr ? static_cast<int32_t>(std::min<size_t>(entries->mEntries.size(), INT32_MAX))
                              : 0;
}

std::string ListView::GetEntryLabel(int32_t i) const {
    const ListCtrlData* entries = Entries();
    if (entries == nullptr) return std::string();
    const TStr& label = entries->GetEntry(i).label;
    return std::string(label.GetText(), static_cast<size_t>(label.GetLength()));
}
