/*
 * Implements the panel box of an instrument or of the ensemble's top structure: a header strip
 * over an area that hosts the controls. The record mData holds the shown panel and the minimized
 * state, and every size passes through AdjustedRect before it reaches the base class, after which
 * the header is fitted again. Menu choices go through HandleCommand, which changes the record, the
 * instrument or the ensemble's controller. Drops rely on the drag over the box having set the
 * insert point. InstallInstrViewHooks registers the maker of these boxes and puts the place and
 * scroll handlers for controls in front of earlier hooks.
 */
#include "InstrView.h"

#include "ColourCells.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "InstrViewHeaderControl.h"
#include "PanelViewHooks.h"
#include "PanelPicture.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "ViewCommands.h"
#include "ViewGeometry.h"
#include "WindowViewCore.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kBoxInstrumentKind = 10;
// The phase tells HandleCommand what is wanted: carry the command out, or answer through the value
// whether it is enabled or checked.
constexpr int32_t kBoxPhaseExecute = 0;
constexpr int32_t kBoxPhaseEnabled = 1;
constexpr int32_t kBoxPhaseChecked = 2;
// Menu commands that the panel control's handler carries out.
constexpr int32_t kBoxCmdDelete = 1553;
constexpr int32_t kBoxCmdDuplicate = 1561;
constexpr int32_t kBoxCmdProperties = 4000;
constexpr int32_t kBoxCmdSaveStructure = 4006;
constexpr int32_t kBoxCmdOpenStructure = 4007;
constexpr int32_t kBoxCmdOpenPanel = 4008;
constexpr int32_t kBoxCmdSnapshots = 4013;
constexpr int32_t kBoxCmdProtect = 4014;
constexpr int32_t kBoxCmdUnprotect = 4015;
// Codes of a notification that concern the header.
constexpr int32_t kBoxHeaderCodes = 0x101;
// Either modifier keeps a press in OnLeftDown from making this box the sole selection.
constexpr uint32_t kBoxShiftBit = 0x10000000u;
constexpr uint32_t kBoxCtrlBit = 0x20000000u;

using BoxMenuLine = CtrlView::MenuLine;
// The id of -1 is below the positive ids that ContextMenu carries out, so a separator never runs a
// command.
constexpr BoxMenuLine kBoxSeparator = {nullptr, -1};

// Null when the module has no ensemble or the ensemble's observer is not a TTessorn, so callers
// test the result.
TTessorn* BoxControllerOf(const TSModul& module) {
    const TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// A module without an ensemble counts as unprotected.
bool BoxIsEnsembleProtected(const TSModul& module) {
    const TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

// Areas that do not overlap give an inverted result: 0 to 50 and 60 to 90 make left 60 and right
// 50. Callers test it with BoxIsEmptyArea before filling.
TArea BoxIntersection(const TArea& a, const TArea& b) {
    return TArea(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

bool BoxIsEmptyArea(const TArea& a) {
    return a.left >= a.right || a.top >= a.bottom;
}

bool BoxIsMacroFile(const QX::GP::FileName& name) {
    std::string extension = name.extension();
    // The leading dot is dropped so that the lookup gets the bare extension, whichever way the
    // file name reports it.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return FileKindOfExtension(TStr(extension.c_str())) == kFileKindMdl;
}

// Returns null for a record that is not an InstrViewData, since the box keeps a reference to that
// type for its whole life.
CtrlView* BoxMakeInstrView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<InstrViewData*>(&record);
    return data != nullptr ? new InstrView(panel, &container, *data) : nullptr;
}

// The moved control's record of the panel takes the position; its views follow. Moves of other
// kinds go to the hook that was there before.
void (*gBoxPreviousPlace)(TSModul&, int, int, TPoint, bool) = nullptr;

void BoxPlaceControl(TSModul& module, int kind, int panel, TPoint position, bool last) {
    if (kind != ModuleViewHooks::kControlView) {
        if (gBoxPreviousPlace != nullptr) gBoxPreviousPlace(module, kind, panel, position, last);
        return;
    }
    // Only the record of the given panel is changed; the control's position on the other panel is
    // a separate record.
    if (ICtrlData* holder = ControlDataOf(module)) holder->GetData(panel)->SetPosition(position, true);
}

} // namespace

InstrView::InstrView(int32_t panel, TessornKGLControlContainer* parent, InstrViewData& data)
    : TessornKGLSubFormControl<CtrlView>(data.mpModule), mData(data) {
    (void)panel;
    (void)parent;
    // The panel and parent arguments are not used: the box takes its module and shown panel from
    // the record, which must outlive it.
    mStyle = kStyleNoValue | kStyleNoCentre;
    // The margins are also the room that LayoutGraphic and the automatic layout keep right of and
    // below the controls. The top structure's box has none there, as it is just a header.
    SetMargins(IsTopStructureBox() ? TArea(8, kHeaderHeight, 0, 0) : TArea(8, 27, 8, 8));
}

InstrView::~InstrView() = default;

CtrlViewData* InstrView::GetCtrlViewData() const {
    return &mData;
}

bool InstrView::IsOnEnsemblePanel() const {
    const ICtrlData* holder = mData.mpHolder;
    // The holder keeps one record per panel number, and number 2 is the one on the ensemble panel.
    // A box with any other record, or with no holder, stands elsewhere.
    return holder != nullptr && holder->GetData(2) == &mData;
}

bool InstrView::IsTopStructureBox() const {
    const TSModul* module = GetModule();
    const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    // True just for the module that is the ensemble's top structure; a box without a module or
    // ensemble is an ordinary one.
    return ensemble != nullptr && TopStructure(*ensemble) == module;
}

bool InstrView::IsMinimized() const {
    return mData.IsMinimized();
}

int32_t InstrView::GetShownPanel() const {
    return mData.ShownPanel();
}

// --- The view ---

void InstrView::Draw(IDrawContext& context, const TArea& update) {
    const TPoint size = GetSize();
    const int32_t w = size.x;
    const int32_t h = size.y;
    const uint32_t& back = Colour(PanelBack);
    const TArea header = BoxIntersection(update, TArea(0, 0, w, kHeaderHeight));
    if (!BoxIsEmptyArea(header)) context.FillRect(header, back);
    // The content is skipped when the box is minimized, when the update ends within the header or
    // when the box is no taller than it.
    if (!IsMinimized() && update.bottom > kHeaderHeight && h > kHeaderHeight) {
        DrawContent(context, update, TArea(0, kHeaderHeight, w, h));
        context.MoveTo(w - 2, kHeaderHeight);
        context.LineTo(0, kHeaderHeight, Colour(PanelLight));
        context.LineTo(0, h - 1, Colour(PanelLight));
        context.MoveTo(0, h - 2);
        context.LineTo(w - 2, h - 2, Colour(PanelShadow));
        context.LineTo(w - 2, kHeaderHeight - 1, Colour(PanelShadow));
    }
    // The black edge comes last and is drawn for minimized boxes too. It takes the outermost row
    // and column, which is why the light and shadow lines above stop at w - 2 and h - 2.
    const uint32_t& shadow = SharedColourCell(kColourBlack);
    context.MoveTo(1, h - 1);
    context.LineTo(w - 1, h - 1, shadow);
    context.LineTo(w - 1, 0, shadow);
}

// Gives the picture behind the controls, or null when there is none or it has no extent. The mode
// stays 0 unless the instrument's panel is locked, so an unlocked panel shows the picture once at
// its own size whatever option is stored.
IBmp* InstrView::ContentPicture(int32_t& mode) const {
    mode = 0;
    const TSModul* module = GetModule();
    const TInstr* instrument = module != nullptr ? OwningInstrument(*module) : nullptr;
    if (instrument == nullptr) return nullptr;
    IBmp* picture = instrument->GetBackgroundPicture();
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return nullptr;
    if (instrument->IsPanelLocked()) {
        if (const auto* holder = dynamic_cast<const InstrData*>(mData.mpHolder))
            mode = holder->mPictureOption;
    }
    return picture;
}

void InstrView::DrawContent(IDrawContext& context, const TArea& update, const TArea& content) {
    int32_t mode = 0;
    IBmp* picture = ContentPicture(mode);
    // The panel colour shows where the picture leaves room or lets it through: a picture fitted
    // by its borders covers the content, one drawn once only its own size.
    const bool fitted = mode != 0 && picture != nullptr && picture->getBorderFlags() != 0;
    // An opaque picture of 200 by 100 drawn once in a content of 300 by 100 leaves 100 columns
    // bare, so the colour is filled first. In a content of 150 by 100 it covers everything and the
    // fill is saved.
    const bool fill =
        picture == nullptr || picture->isTransparent() ||
        (!fitted && (picture->GetWidth() < content.Width() || picture->GetHeight() < content.Height()));
    const TArea area = BoxIntersection(update, content);
    if (fill && !BoxIsEmptyArea(area)) context.FillRect(area, Colour(PanelBack));
    if (picture == nullptr) return;
    if (mode == 0) {
        // Once, clipped to the content.
        const TArea part(0, 0, std::min(picture->GetWidth(), content.Width()),
                         std::min(picture->GetHeight(), content.Height()));
        // The part is cut to the smaller of picture and content, so a large picture does not run
        // over the box's edges.
        context.DrawBitmap(picture, content.TopLeft(), 0, &part);
    } else {
        context.DrawBitmapInRect(content, picture, 0, nullptr);
    }
}

void InstrView::FollowLock() {
    const TSModul* module = GetModule();
    const TInstr* instrument = module != nullptr ? OwningInstrument(*module) : nullptr;
    const int32_t locked = instrument != nullptr && instrument->IsPanelLocked() ? 1 : 0;
    // A negative mSeenLock means that no state has been seen yet, so the first call only records.
    const bool changed = mSeenLock >= 0 && mSeenLock != locked;
    // Stored before the window is told, so a notification that comes back from OnPanelLockChanged
    // finds no further change and the calls do not repeat.
    mSeenLock = locked;
    if (changed) {
        if (auto* window = dynamic_cast<WindowViewCore*>(GetContainer())) window->OnPanelLockChanged();
    }
}

// The lock is checked on every notification, whatever its code. Codes made up only of header bits
// end here after the header is refreshed; a mixed code such as 0x103 refreshes the header and then
// goes to the base class whole.
int32_t InstrView::Notify(int32_t code) {
    FollowLock();
    if ((code & kBoxHeaderCodes) != 0) {
        if (mpHeader != nullptr) {
            mpHeader->invalidate(0xffffu);
            if (IInstrHeader* header = mpHeader->GetHeader()) header->RequestRefresh();
        }
        if ((code & ~kBoxHeaderCodes) == 0) return 0;
    }
    return TessornKGLSubFormControl<CtrlView>::Notify(code);
}

// Tells whether a point, in the parent's coordinates or relative to the box, hits it. The right
// and bottom edges are outside.
bool InstrView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    TPoint p = point;
    if (!relative) {
        const TPoint at = GetPosition();
        p = TPoint(point.x - at.x, point.y - at.y);
    }
    const TPoint size = GetSize();
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return false;
    // A selecting hit on the header is what lets a box be picked up. That works only on the
    // ensemble panel, and for the top structure's box only while automatic layout is off, because
    // the layout then decides its place.
    if (p.y < kHeaderHeight && code != kHitWhole && (code & kHitSelect) != 0) {
        if (!IsOnEnsemblePanel()) return false;
        if (!IsTopStructureBox()) return true;
        const TEnsemble* ensemble = EnsembleOf(*GetModule());
        return ensemble == nullptr || !ensemble->GetAutomaticLayout();
    }
    return true;
}

bool InstrView::IsLocked() const {
    const TSModul* module = GetModule();
    // On the ensemble panel the ensemble's protection decides, not the instrument's own panel
    // lock, so a box with a locked panel can still be moved there.
    if (module == nullptr || !IsOnEnsemblePanel()) return CtrlView::IsLocked();
    return BoxIsEnsembleProtected(*module);
}

// Builds the menu from the present state and carries the choice out at once. It returns 1 even
// when nothing was chosen, as the menu was shown, and 0 only without a module.
int32_t InstrView::ContextMenu(const TPoint& point) {
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    const bool protectedEnsemble = BoxIsEnsembleProtected(*module);
    std::vector<BoxMenuLine> lines;
    if (IsTopStructureBox()) {
        lines = {{"Automatic Layout", kCmdAutomaticLayout},
                 kBoxSeparator,
                 {"Ensemble Snapshots", kBoxCmdSnapshots},
                 kBoxSeparator,
                 {"Save Ensemble As...", kBoxCmdSaveStructure},
                 protectedEnsemble ? BoxMenuLine{"Set Unprotected", kBoxCmdUnprotect}
                                   : BoxMenuLine{"Set Protected", kBoxCmdProtect},
                 kBoxSeparator,
                 {"Ensemble Structure", kBoxCmdOpenStructure},
                 {"Ensemble Properties", kBoxCmdProperties}};
    } else {
        const TInstr* instrument = OwningInstrument(*module);
        const bool locked = instrument != nullptr && instrument->IsPanelLocked();
        // The line names the view that the command leads to, so panel 2 offers View A.
        lines = {GetShownPanel() == 2 ? BoxMenuLine{"View A", kCmdToggleView}
                                      : BoxMenuLine{"View B", kCmdToggleView},
                 IsMinimized() ? BoxMenuLine{"Restore View", kCmdToggleMinimized}
                               : BoxMenuLine{"Minimize View", kCmdToggleMinimized},
                 kBoxSeparator};
        if (locked) {
            lines.insert(lines.end(), {{"Snapshots", kBoxCmdSnapshots}, kBoxSeparator});
            // In a protected ensemble the unlock line is left out, so a locked panel cannot be
            // opened for editing from this menu.
            if (!protectedEnsemble)
                lines.insert(lines.end(), {{"Unlock Panel", kCmdToggleLock}, kBoxSeparator});
        } else {
            lines.insert(lines.end(), {{"Lock Panel", kCmdToggleLock},
                                       kBoxSeparator,
                                       {"Select All", kCmdSelectAll},
                                       {"Copy controls from other Panel", kCmdCopyFromOther},
                                       {"Copy controls to other Panel", kCmdCopyToOther},
                                       kBoxSeparator});
        }
        lines.push_back({"Save Instrument As...", kBoxCmdSaveStructure});
        if (!protectedEnsemble && IsOnEnsemblePanel())
            lines.insert(lines.end(),
                         {{"Duplicate Instrument", kBoxCmdDuplicate}, {"Delete Instrument", kBoxCmdDelete}});
        lines.push_back(kBoxSeparator);
        if (IsOnEnsemblePanel()) lines.push_back({"Instrument Panel Window", kBoxCmdOpenPanel});
        lines.insert(lines.end(), {{"Instrument Structure", kBoxCmdOpenStructure},
                                   kBoxSeparator,
                                   {"Instrument Properties", kBoxCmdProperties}});
    }
    const int32_t chosen = ShowMenuLines(lines, point);
    // Zero and negative results, a dismissed menu or a separator, run nothing.
    if (chosen > 0) {
        int32_t value = 1;
        HandleCommand(chosen, kBoxPhaseExecute, &value);
    }
    return 1;
}

// Returns true when the command was dealt with here, for a query as well as for execution. Ids
// that the box does not know go to CtrlView.
bool InstrView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t scratch = 0;
    // Callers may pass null; answers then go into the scratch variable.
    if (value == nullptr) value = &scratch;
    TSModul* module = GetModule();
    if (module == nullptr) return false;
    if (id == kCmdAutomaticLayout) {
        TTessorn* controller = BoxControllerOf(*module);
        if (phase == kBoxPhaseExecute && controller != nullptr) controller->ToggleAutomaticLayout();
        if (phase == kBoxPhaseChecked)
            *value = controller != nullptr && controller->IsAutomaticLayout() ? 1 : 0;
        return true;
    }
    if (id == kBoxCmdDelete && !IsTopStructureBox() && IsOnEnsemblePanel()) {
        // "Delete Instrument": the box alone is selected and the window deletes its instrument
        // after the event, whatever the instrument's own panel lock.
        const bool allowed = !BoxIsEnsembleProtected(*module);
        if (phase == kBoxPhaseEnabled) *value = allowed ? 1 : 0;
        // Execution checks the protection again, so a command sent without asking first whether it
        // is enabled has no effect in a protected ensemble.
        if (phase == kBoxPhaseExecute && allowed && GetContainer() != nullptr) {
            SetSelected(true, true);
            GetContainer()->SetPendingDelete(true);
        }
        return true;
    }
    // The box's remaining commands are taken as one unbroken range of ids. A new command needs an
    // id inside these bounds, or it never reaches the switch.
    if (id < kCmdToggleView || id > kCmdCopyFromOther) return CtrlView::HandleCommand(id, phase, value);
    if (phase == kBoxPhaseEnabled) {
        *value = 1;
        return true;
    }
    // Any other query, such as whether the command is checked, is answered with 0.
    if (phase != kBoxPhaseExecute) {
        *value = 0;
        return true;
    }
    const int32_t shown = GetShownPanel();
    // Panel 1 gives 2, and any other value gives 1.
    const int32_t other = shown == 1 ? 2 : 1;
    switch (id) {
    case kCmdToggleView:
        // The other layout, no longer minimized.
        mData.ShowPanel(other);
        break;
    case kCmdToggleMinimized:
        // The bit is flipped in the raw value, not in the shown panel's number, so one command
        // both minimizes and restores and the panel number is kept.
        mData.ShowPanel(
            static_cast<int32_t>(static_cast<uint32_t>(mData.mPanel) ^ InstrViewData::kMinimized));
        break;
    case kCmdSelectAll:
        if (TInstr* instrument = OwningInstrument(*module)) instrument->SelectAllControls();
        break;
    case kCmdToggleLock:
        if (TInstr* instrument = OwningInstrument(*module); instrument != nullptr && !IsTopStructureBox())
            instrument->SetPanelLocked(!instrument->IsPanelLocked());
        break;
    case kCmdCopyToOther:
        // The source panel comes first and the target second; copying from the other panel swaps
        // the two.
        if (ICtrlData* holder = ControlDataOf(*module)) holder->CopyBetweenPanels(shown, other, true);
        break;
    case kCmdCopyFromOther:
        if (ICtrlData* holder = ControlDataOf(*module)) holder->CopyBetweenPanels(other, shown, true);
        break;
    default:
        break;
    }
    return true;
}

int32_t InstrView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    // Controls inserted into the box go where the press fell.
    if (event.y >= kHeaderHeight) {
        // The point is snapped to the grid before it is stored, so inserted controls start
        // aligned.
        TPoint at(event.x, event.y);
        SnapPoint(at);
        if (auto* holder = dynamic_cast<InstrData*>(ControlDataOf(*module))) holder->SetInsertPoint(at);
    }
    // The base class handles the press first, and its answer decides below whether the box itself
    // gets selected.
    const int32_t handled = CtrlView::OnLeftDown(event);
    if (TTessorn* controller = BoxControllerOf(*module)) {
        controller->SelectObject(module, false);
        controller->SetCurrentInstrument(OwningInstrument(*module));
    }
    // A press that nothing else took, without Shift or Ctrl, selects the box alone. The press is
    // reported as handled in either case.
    if (handled == 0 && (static_cast<uint32_t>(event.modifiers) & (kBoxShiftBit | kBoxCtrlBit)) == 0)
        SetSelected(true, true);
    return 1;
}

int32_t InstrView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    // A double click on the header goes to the controller as a selection, one below it opens the
    // instrument's structure.
    if (event.y < kHeaderHeight) {
        if (TTessorn* controller = BoxControllerOf(*module)) controller->SelectObject(module, true);
    } else {
        TSModul::OpenStructure(*module, 0);
    }
    return 1;
}

// The header, a protected ensemble and a locked panel refuse everything. Otherwise one fitting
// entry is enough: of three files with one macro the drop is accepted, and OnDrop passes over the
// other two.
bool InstrView::AcceptsDrop(const QX::UIA::DragDropData* data, const TPoint& point) const {
    const TSModul* module = GetModule();
    if (data == nullptr || module == nullptr || point.y < kHeaderHeight) return false;
    const TInstr* instrument = OwningInstrument(*module);
    if (BoxIsEnsembleProtected(*module) || (instrument != nullptr && instrument->IsPanelLocked()))
        return false;
    if (const auto* names = dynamic_cast<const QX::UIA::DragDropFileNameData*>(data)) {
        return std::any_of(names->begin(), names->end(), BoxIsMacroFile);
    }
    if (const auto* modules = dynamic_cast<const ModuleTypesDragData*>(data)) {
        if (IsTopStructureBox()) return false;
        // Only module types that have a control can show something on a panel, so at least one
        // such type is needed.
        return std::any_of(modules->types.begin(), modules->types.end(),
                           [](int32_t type) { return ControlKindOfType(type) != 0; });
    }
    return false;
}

int32_t InstrView::OnDragOver(QX::UIA::DragDropEvent& event) {
    const TPoint point(event.x, event.y);
    if (!AcceptsDrop(event.data, point)) return 0;
    // Not null here, because AcceptsDrop refuses a box without a module.
    TSModul* module = GetModule();
    TPoint at = point;
    SnapPoint(at);
    if (auto* holder = dynamic_cast<InstrData*>(ControlDataOf(*module))) holder->SetInsertPoint(at);
    // Naming the box's control as the target marks it as the receiver of the drop.
    event.target = &GetControl();
    return 1;
}

int32_t InstrView::OnDrop(QX::UIA::DragDropEvent& event) {
    TSModul* module = GetModule();
    // The drop's point is not the box's: the drag over it placed the insert point.
    if (module == nullptr || event.data == nullptr) return 0;
    const TInstr* instrument = OwningInstrument(*module);
    // Protection and lock are tested here too, since the drop does not go through AcceptsDrop
    // again.
    if (BoxIsEnsembleProtected(*module) || (instrument != nullptr && instrument->IsPanelLocked())) return 0;
    TTessorn* controller = BoxControllerOf(*module);
    if (const auto* names = dynamic_cast<const QX::UIA::DragDropFileNameData*>(event.data)) {
        // The names are copied, so the loop does not depend on the drag data while files are being
        // opened. The module types below are handled the same way.
        const std::vector<QX::GP::FileName> files(names->begin(), names->end());
        for (const QX::GP::FileName& file : files)
            if (BoxIsMacroFile(file) && controller != nullptr) controller->OpenStructureFile(module, file, 2);
        return 1;
    }
    if (const auto* modules = dynamic_cast<const ModuleTypesDragData*>(event.data)) {
        if (IsTopStructureBox()) return 0;
        const std::vector<int32_t> types = modules->types;
        for (int32_t type : types)
            if (controller != nullptr) controller->InsertModule(type, module, 2);
        return 1;
    }
    return 0;
}

// Applies the size rules with the left and top edges kept: the top structure's box is always as
// high as its header, other boxes have at least kMinWidth, and a minimized box shrinks to its
// header. The width of the top structure's box is not limited.
TArea InstrView::AdjustedRect(const TArea& rect) const {
    TArea r = rect;
    if (IsTopStructureBox()) {
        r.bottom = r.top + kHeaderHeight;
        return r;
    }
    if (r.right - r.left < kMinWidth) r.right = r.left + kMinWidth;
    if (IsMinimized()) r.bottom = r.top + kHeaderHeight;
    return r;
}

void InstrView::SetSize(const TPoint& size) {
    // The rectangle starts at 0, 0, so its right and bottom edges are the adjusted width and
    // height.
    const TArea r = AdjustedRect(TArea(0, 0, size.x, size.y));
    TessornKGLSubFormControl<CtrlView>::SetSize(TPoint(r.right, r.bottom));
    PlaceHeader();
}

void InstrView::SetRect(const TArea& rect) {
    const TArea r = AdjustedRect(rect);
    // Compared after the adjustment, so a request that differs only in a height the box does not
    // allow changes nothing and causes no layout work.
    if (r == GetRect()) return;
    // The hosted form is resized along with the box, as the header and the controls are placed on
    // it.
    if (QX::KGL::Form* hosted = getHostedForm()) hosted->setSize({r.right - r.left, r.bottom - r.top});
    TessornKGLSubFormControl<CtrlView>::SetRect(r);
    PlaceHeader();
}

void InstrView::Detach() {
    // The controls' views go first: their controls live on the hosted form, which goes with the box.
    panelhooks::DestroyChildViews(*this);
    // The header sits on the hosted form, so the pointer must not be used after this. Clearing it
    // also lets attach make a new header, which it does only when there is none.
    mpHeader = nullptr;
    TessornKGLSubFormControl<CtrlView>::Detach();
}

void InstrView::attach(QX::KGL::Form* form) {
    TessornKGLSubFormControl<CtrlView>::attach(form);
    // Forgets the lock seen during an earlier attachment, so the call below records the present
    // state without telling the window of a change.
    mSeenLock = -1;
    FollowLock();
    QX::KGL::Form* hosted = getHostedForm();
    // Without a hosted form there is nothing to put the header on, and an existing header is not
    // made twice.
    if (hosted == nullptr || mpHeader != nullptr) return;
    mpHeader = new InstrViewHeaderControl(this);
    // Placed before it is added and shown, so it never appears at a wrong size.
    PlaceHeader();
    hosted->addControl(mpHeader);
    mpHeader->setVisible(true);
}

void InstrView::PlaceHeader() {
    if (mpHeader == nullptr) return;
    // One pixel narrower than the box, which leaves the last column to the black edge that Draw
    // puts there. A box of width 0 gives 0 and not -1.
    const int32_t width = std::max(GetSize().x - 1, 0);
    const QX::KGL::Rect& now = mpHeader->getRect();
    // The layout runs only when the rectangle differs, so repeated size calls cost nothing more.
    if (now.left != 0 || now.top != 0 || now.right != width || now.bottom != kHeaderHeight)
        mpHeader->layout({0, 0, width, kHeaderHeight});
}

void InstrView::LayoutLabel() {
    // The box has no label of its own; the header takes that part.
    mLabelArea = TArea();
}

void InstrView::LayoutGraphic() {
    // Starts from the record's stored area under the size rules, then grows it where controls need
    // more. FitSize afterwards takes the result as the box's size.
    const TArea r = AdjustedRect(mData.mArea);
    int64_t width = int64_t{r.right} - r.left;
    int64_t height = int64_t{r.bottom} - r.top;
    if (!IsTopStructureBox() && !IsMinimized()) {
        // The box holds its controls whole: a record smaller than they need (one of a box never
        // shown) grows to them, the margins kept, on the grid.
        const TArea margins = GetMargins();
        // An instrument box grows in each direction separately and never shrinks here. A control
        // ending at 117 with a margin of 8 needs 125, rounded up to 128; a record already 200 wide
        // stays at 200.
        for (const TessornKGLControlBase* child : GetChildren()) {
            const TArea c = child->GetRect();
            if (c.IsEmpty()) continue;
            width = std::max(width, (int64_t{c.right} + margins.right + 3) / 4 * 4);
            height = std::max(height, (int64_t{c.bottom} + margins.bottom + 3) / 4 * 4);
        }
    }
    constexpr int64_t kLargest = int64_t{1} << 20;
    // The limits keep the 64-bit sums within the 32-bit area and turn a negative extent from the
    // record into 0.
    mGraphicArea = TArea(0, 0, static_cast<int32_t>(std::clamp<int64_t>(width, 0, kLargest)),
                         static_cast<int32_t>(std::clamp<int64_t>(height, 0, kLargest)));
}

void InstrView::FitSize() {
    // Goes through SetSize, so the size rules apply once more and the header follows.
    SetSize(TPoint(mGraphicArea.right, mGraphicArea.bottom));
}

// --- The container of the controls ---

void InstrView::SnapPoint(TPoint& point) const {
    // The grid of the controls begins below the header, so the header's height is taken off for
    // snapping and put back after. A y of kHeaderHeight + 5 is snapped as 5.
    point.y -= kHeaderHeight;
    TessornKGLSubFormControl<CtrlView>::SnapPoint(point);
    point.y += kHeaderHeight;
}

void InstrView::GetExtent(TPoint& out) const {
    out = GetSize();
    // A minimized box reports only its header's height, whatever its size is at the moment.
    if (IsMinimized()) out.y = kHeaderHeight;
}

bool InstrView::RecordMovedChild(TessornKGLControlBase* view) {
    // The shown panel's number goes along, so the move is recorded for the panel on view.
    return panelhooks::RecordMovedChildOnce(*this, view, GetShownPanel());
}

namespace {

// The scroll handler found at installation. It gets the calls for kinds other than controls; with
// none, those calls do nothing.
void (*gBoxPreviousScroll)(TSModul&, int, int, TPoint) = nullptr;

// The window view that holds the view, through the boxes it sits in; null when none does.
WindowViewCore* BoxWindowOf(CtrlView* view) {
    TessornKGLControlContainer* container = view != nullptr ? view->GetContainer() : nullptr;
    // Climbs from container to container, because a control's view can sit in a box that sits in
    // the window. The limit of 64 steps ends the search even if the chain were to loop.
    for (int depth = 0; container != nullptr && depth < 64; ++depth) {
        if (auto* window = dynamic_cast<WindowViewCore*>(container)) return window;
        const auto* box = dynamic_cast<TessornKGLControlBase*>(container);
        container = box != nullptr ? box->GetContainer() : nullptr;
    }
    return nullptr;
}

// The panel window that shows the moved control's record of the panel scrolls by the offset (the
// first of the record's views that sits in one).
void BoxScrollPanel(TSModul& module, int kind, int panel, TPoint offset) {
    if (kind != ModuleViewHooks::kControlView) {
        if (gBoxPreviousScroll != nullptr) gBoxPreviousScroll(module, kind, panel, offset);
        return;
    }
    ICtrlData* holder = ControlDataOf(module);
    // Records exist for the two panels 1 and 2; any other number is ignored.
    if (holder == nullptr || (panel != 1 && panel != 2)) return;
    const CtrlViewData* record = holder->GetData(panel);
    if (record == nullptr) return;
    // Stops at the first view that sits in a window, so the offset is applied once even when both
    // views are on screen.
    for (CtrlView* view : {record->mpViewA, record->mpViewB}) {
        if (WindowViewCore* window = BoxWindowOf(view)) {
            window->ScrollContent(offset);
            return;
        }
    }
}

} // namespace

void InstallInstrViewHooks() {
    // A maker that is already registered for this kind is left in place.
    if (GetCtrlViewMaker(kBoxInstrumentKind) == nullptr)
        RegisterCtrlViewMaker(kBoxInstrumentKind, BoxMakeInstrView);
    ModuleViewHooks hooks = GetModuleViewHooks();
    // The comparison makes a second installation harmless. Without it the handler would save
    // itself as the previous one and call itself without end for kinds other than controls.
    if (hooks.place != BoxPlaceControl) {
        gBoxPreviousPlace = hooks.place;
        hooks.place = BoxPlaceControl;
    }
    if (hooks.scroll != BoxScrollPanel) {
        gBoxPreviousScroll = hooks.scroll;
        hooks.scroll = BoxScrollPanel;
    }
    // The hooks were changed in a local copy, so they take effect only when written back here;
    // fields not touched keep their earlier handlers.
    SetModuleViewHooks(hooks);
}
