/*
 * Runs a window that shows a module's children as boxes: it answers commands, builds menus, takes
 * drops and edits the selection under undo. A menu choice goes to HandleCommand, which acts at
 * once or, for cut and delete, sets a pending flag that handleEvent works off after the base class
 * has handled the event. Window and insert point are reached through the structure's view data,
 * boxes through each child's. The free functions at the end do the clipboard and delete work. The
 * catalogue, mono, menu flag and folder hooks are shared by all windows and may be unset.
 */
#include "StructViewBase.h"

#include "AudioProcessingLink.h"
#include "DocumentAccess.h"
#include "DocumentObserver.h"
#include "DragDrop_UIA.h"
#include "Events_UIA.h"
#include "ModView.h"
#include "ModViewData.h"
#include "ModuleCommands.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "ModuleWindows.h"
#include "PopupMenu_KGL.h"
#include "SwitchCommands.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornKGLControlBase.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WireCommands.h"
#include "WndProperty.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

using namespace QX::UIA;

// Means that a menu closed without a choice. ShowMenuLines otherwise returns ids above 0, so the
// two cannot collide.
constexpr int32_t kNoChoice = -1;

// The drag codes as plain int, the type in which handleEvent and HandleDrop receive the event
// code.
constexpr int kEventDragOverCode = kEventDragOver;
constexpr int kEventDropCode = kEventDrop;

// The view data of the structure: its window, its insert point.
ModViewWithStructureData* StructureDataOf(const TSModul& structure) {
    // Null when the module has no view data or data of another class, so callers test the result
    // before using it.
    return dynamic_cast<ModViewWithStructureData*>(structure.GetModViewData());
}

using MenuLine = StructViewBase::MenuLine;

MenuLine StructLine(const char* text, int32_t id) {
    MenuLine line;
    line.text = text;
    line.id = id;
    return line;
}

MenuLine StructSeparator() {
    // Relies on a default MenuLine carrying the id MenuLine::kSeparator, which AddStructLines
    // tests for.
    return MenuLine{};
}

// Returns a copy of the child list without null entries. Callers that delete modules or run
// commands walk this copy, so changes to the structure's own list do not disturb their loops. The
// pointers are not owned and must not be used once their module is gone.
std::vector<TSModul*> StructChildren(const TSModul& structure) {
    std::vector<TSModul*> children;
    const int32_t count = ChildCountOf(structure);
    children.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (TSModul* child = ChildOf(structure, i)) children.push_back(child);
    return children;
}

bool IsChildSelected(const TSModul& module) {
    return IsModuleSelected(module);
}

// The box of a child offers mute (0x20) and mono (0x40); the boxes answer through their own hook.
StructViewBase::MenuFlagsQuery gMenuFlags = nullptr;

int32_t MenuFlagsOf(TSModul& child) {
    // With no query registered both bits are set, 0x20 | 0x40 = 0x60, so the child counts as
    // offering mute and mono.
    return gMenuFlags != nullptr ? gMenuFlags(child)
                                 : StructViewBase::kOffersMute | StructViewBase::kOffersMono;
}

// The tests of the mute and mono operations on one child.
enum class Selection { kToggleMute, kUnmute, kMute, kToggleMono, kPoly, kMono };

// Decides both whether a menu entry is enabled and which children its command touches, since
// AnyPassesTest and RunSelectionGroup share it. An unselected child fails every kind. The two
// toggle kinds do not look at the menu flags; the four directed kinds do, and they also require
// that the child's state would change.
bool PassesTest(Selection kind, TSModul& child) {
    if (!IsChildSelected(child)) return false;
    // Instruments are ruled out whatever IsMonoSwitchable would say, so no mono or poly operation
    // applies to them.
    const bool monoAllowed = ModuleTypeOf(child) != MT_Instrument && IsMonoSwitchable(child);
    switch (kind) {
    case Selection::kToggleMute:
        return true;
    case Selection::kUnmute:
        return IsModuleMuted(child) && (MenuFlagsOf(child) & StructViewBase::kOffersMute) != 0;
    case Selection::kMute:
        return !IsModuleMuted(child) && (MenuFlagsOf(child) & StructViewBase::kOffersMute) != 0;
    case Selection::kToggleMono:
        return monoAllowed;
    case Selection::kPoly:
        return monoAllowed && IsModuleMono(child) && (MenuFlagsOf(child) & StructViewBase::kOffersMono) != 0;
    case Selection::kMono:
        return monoAllowed && !IsModuleMono(child) && (MenuFlagsOf(child) & StructViewBase::kOffersMono) != 0;
    }
    return false;
}

// Stops at the first child that passes. An empty selection therefore gives false and disables the
// entry.
bool AnyPassesTest(Selection kind, const TSModul& structure) {
    for (TSModul* child : StructChildren(structure))
        if (PassesTest(kind, *child)) return true;
    return false;
}

// One undo group of mute or mono commands over the children that pass the test.
void RunSelectionGroup(TSModul& structure, Selection kind, const char* name) {
    TEnsemble* ensemble = EnsembleOf(structure);
    if (ensemble == nullptr) return;
    UndoManager& undo = ensemble->GetUndoManager();
    undo.BeginGroup(name);
    try {
        for (TSModul* child : StructChildren(structure)) {
            // The test sees the child's state at this moment. With A muted and B not muted, both
            // selected, kMute skips A and mutes B, while kToggleMute unmutes A and mutes B: each
            // child flips from its own state, not to a common one.
            if (!PassesTest(kind, *child)) continue;
            std::unique_ptr<BaseCommand> command;
            switch (kind) {
            case Selection::kToggleMute:
                command = std::make_unique<SetMuteCmd>(child, !IsModuleMuted(*child));
                break;
            case Selection::kUnmute:
                command = std::make_unique<SetMuteCmd>(child, false);
                break;
            case Selection::kMute:
                command = std::make_unique<SetMuteCmd>(child, true);
                break;
            case Selection::kToggleMono:
                command = StructViewBase::MakeMonoCommand(*child, !IsModuleMono(*child));
                break;
            case Selection::kPoly:
                command = StructViewBase::MakeMonoCommand(*child, false);
                break;
            case Selection::kMono:
                command = StructViewBase::MakeMonoCommand(*child, true);
                break;
            }
            // MakeMonoCommand gives null while no maker is registered; such a child keeps its
            // state and the loop goes on.
            if (command == nullptr) continue;
            undo.Execute(std::move(command));
        }
    } catch (...) {
        // An exception ends here and is not passed on. EndGroup below runs on this path as on the
        // normal one, so it stays paired with BeginGroup.
        undo.RollbackGroup();
    }
    undo.EndGroup();
}

// The instrument that every remaining selected child shares; the structure's own when none is
// selected or they differ.
TInstr* SelectionInstrument(const TSModul& structure) {
    TInstr* shared = nullptr;
    // Kept apart from the pointer because the first selected child's instrument may itself be
    // null, which must not be taken for "nothing seen yet".
    bool any = false;
    for (TSModul* child : StructChildren(structure)) {
        if (!IsChildSelected(*child)) continue;
        TInstr* instrument = OwningInstrument(*child);
        if (!any) {
            shared = instrument;
            any = true;
        } else if (shared != instrument) {
            return OwningInstrument(structure);
        }
    }
    // Two children in instrument 1 give instrument 1; one in 1 and one in 2 have already returned
    // the structure's own above. A shared null falls back to the structure's own here.
    return any && shared != nullptr ? shared : OwningInstrument(structure);
}

// Whether the module lies inside the child (the child is one of its ancestors).
bool LiesInside(const TSModul& module, const TSModul& child) {
    // The walk starts at the parent, so a module does not lie inside itself. The delete code
    // depends on this to treat a selected child apart from the instruments below it.
    for (const TSModul* up = ParentOf(module); up != nullptr; up = ParentOf(*up))
        if (up == &child) return true;
    return false;
}

void StopAudioOf(TTessorn* controller) {
    if (controller != nullptr) controller->StopAudio();
}

void StartAudioOf(TTessorn* controller) {
    if (controller != nullptr) controller->StartAudio();
}

void UpdateProcessingOf(TSModul& structure) {
    if (IAudioProcessing* engine = GetAudioProcessing(EnsembleOf(structure)))
        engine->UpdateProcessing(&structure);
}

void SelectSnapshotInstrumentOf(TSModul& structure, TTessorn* controller) {
    if (controller != nullptr) controller->ShowSnapshotsOf(0, OwningInstrument(structure), false);
}

// The file kind of a dropped or chosen name (by its extension).
int32_t DroppedFileKind(const QX::GP::FileName& name) {
    std::string extension = name.extension();
    // A leading dot is cut off, so ".abc" and "abc" are looked up alike.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return FileKindOfExtension(TStr(extension.c_str()));
}

// Menu lines into the form library's menu: submenus' entries follow their caption as plain items.
void AddStructLines(QX::KGL::PopupMenu& menu, const std::vector<MenuLine>& lines) {
    for (const MenuLine& line : lines) {
        // The submenu test comes first, so a line with entries is not itself read as a separator
        // or item, whatever its id. Entries from any depth land in the same flat menu.
        if (!line.submenu.empty()) {
            AddStructLines(menu, line.submenu);
        } else if (line.id == MenuLine::kSeparator) {
            menu.addSeparator();
        } else {
            menu.addItem(line.text, nullptr, line.id);
        }
    }
}

// One set of hooks serves all structure windows. Each may be null, and the code that uses them
// checks: the results are then no catalogue lines, no mono command and no starting folder.
StructViewBase::CatalogueMaker gCatalogue = nullptr;
StructViewBase::MonoCommandMaker gMonoCommand = nullptr;
StructViewBase::FolderQuery gFolders = nullptr;

void SetStructureInsertPoint(const TSModul& structure, const TPoint& point) {
    if (ModViewWithStructureData* data = StructureDataOf(structure)) data->SetInsertPoint(point);
}

TPoint StructureInsertPoint(const TSModul& structure) {
    const ModViewWithStructureData* data = StructureDataOf(structure);
    // Without view data the default point is returned, so callers need no test of their own.
    return data != nullptr ? data->GetInsertPoint() : ModViewWithStructureData::kDefaultInsertPoint;
}

// The open window's placement into record 0 of the structure's current bank.
void StoreStructureWindowPlacement(TSModul& structure) {
    const TEnsemble* ensemble = EnsembleOf(structure);
    DocumentObserver* observer = ensemble != nullptr ? ObserverOf(*ensemble) : nullptr;
    IModuleWindows* windows = observer != nullptr ? observer->GetModuleWindows() : nullptr;
    TWndProperty* record = OpeningPlacement(structure, ModuleWindowKind::kStructure, 0);
    // Both sides are needed: the window list that can read the placement and the record that takes
    // it. If either is lacking, nothing is written.
    if (windows == nullptr || record == nullptr) return;
    windows->StorePlacement(structure, ModuleWindowKind::kStructure, *record);
}

bool IsCatalogueType(int32_t type) {
    return ControlKindOfType(type) >= 0 && type >= 0;
}

} // namespace

// ---- construction ----

StructViewBase::StructViewBase(TSModul& structure, TTessorn* controller)
    : WindowViewCore(structure, controller) {
    setBackgroundColour(kBackground);
    // The qualified name reaches the scroll pane's own version, even where a class in between
    // hides it.
    QX::KGL::DETAIL::ScrollablePane::setBackgroundColour(kBackground);
    setDrawMode(0);
    // The structure's view data makes the boxes in this window from now on.
    if (ModViewWithStructureData* data = StructureDataOf(structure)) data->AttachWindow(this);
}

StructViewBase::~StructViewBase() {
    // Queued wires are dropped here, not deleted: if the window goes before the next flush, the
    // wires stay in the document.
    mPendingWires.clear();
    // The boxes leave while the window is whole: each lets go of its wires and its view data.
    for (TSModul* child : StructChildren(GetStructure())) {
        ModViewData* data = child->GetModViewData();
        if (data == nullptr || data->GetView() == nullptr) continue;
        // FindBoxOf lets through only a box whose container is this window, so a view that sits in
        // another container is left alone.
        if (FindBoxOf(*child) != nullptr) data->RemoveView();
    }
    ModViewWithStructureData* data = StructureDataOf(GetStructure());
    // Detaches only while this window is still the registered one. If another window has attached
    // to the same structure since, its registration must survive.
    if (data != nullptr && data->GetWindowView() == this) data->DetachWindow();
}

StructViewBase* StructViewBase::Of(const TSModul& structure) {
    const ModViewWithStructureData* data = StructureDataOf(structure);
    // Also null when the registered window is of another class.
    return data != nullptr ? dynamic_cast<StructViewBase*>(data->GetWindowView()) : nullptr;
}

bool StructViewBase::IsTopStructure() const {
    const TEnsemble* ensemble = EnsembleOf(GetStructure());
    // Compares identity, not type. A structure without an ensemble counts as not being the top
    // one.
    return ensemble != nullptr && TopStructure(*ensemble) == &GetStructure();
}

void StructViewBase::SetMenuFlagsQuery(MenuFlagsQuery query) {
    gMenuFlags = query;
}

void StructViewBase::SetInsertCatalogue(CatalogueMaker maker) {
    gCatalogue = maker;
}

void StructViewBase::SetMonoCommandMaker(MonoCommandMaker maker) {
    gMonoCommand = maker;
}

std::unique_ptr<BaseCommand> StructViewBase::MakeMonoCommand(TSModul& module, bool mono) {
    // The caller owns the command and must allow for null.
    return gMonoCommand != nullptr ? gMonoCommand(module, mono) : nullptr;
}

void StructViewBase::CreateChildView(TSModul& child) {
    if (ModViewData* data = child.GetModViewData()) data->CreateView(*this);
}

TessornKGLControlBase* StructViewBase::FindBoxOf(const TSModul& child) const {
    const ModViewData* data = child.GetModViewData();
    TessornKGLControlBase* box = data != nullptr ? data->GetView() : nullptr;
    // A view in another container is reported as no box, which keeps callers from acting on a box
    // that this window does not hold.
    return box != nullptr && box->GetContainer() == this ? box : nullptr;
}

void StructViewBase::CreateChildViews() {
    ModViewWithStructureData* data = StructureDataOf(GetStructure());
    // PopulateWindow is told no window, so the test makes sure that the registered one is this one
    // before boxes are made.
    if (data != nullptr && data->GetWindowView() == this) data->PopulateWindow();
}

// ---- commands ----

bool StructViewBase::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    // Stands in for a null value pointer, so the answer can be written below without further
    // tests.
    int32_t ignored = 0;
    int32_t& answer = value != nullptr ? *value : ignored;
    // Cleared first, so an unknown id or an execute call leaves 0 behind unless the base class
    // writes something else.
    answer = 0;
    if (WindowViewCore::HandleCommand(id, phase, value)) return true;
    TSModul& structure = GetStructure();
    TEnsemble* ensemble = EnsembleOf(structure);
    const bool execute = phase == kPhaseExecute;
    // Holds unless a case asks a test of its own. Entries without one, such as Cut or the
    // mono/poly toggle, report enabled even with nothing selected.
    bool enabled = true;
    switch (id) {
    case kOpenMacro:
        if (execute) OpenMacroFile();
        break;
    case kOpenInstrument:
        if (execute) OpenInstrumentFile();
        break;
    case kPaste:
        if (execute)
            PasteClipboard();
        else
            enabled = CanPaste();
        break;
    case kCut:
        if (execute) CutSelection();
        break;
    case kCopy:
        if (execute) CopySelection();
        break;
    case kDelete:
        if (execute) DeleteSelection();
        break;
    case kDuplicate:
        if (execute) DuplicateSelection();
        break;
    case kSelectAll:
        if (execute) SelectAll();
        break;
    case kSaveAs:
        if (execute && GetController() != nullptr) SaveStructureAs(GetController(), &structure);
        break;
    case kShowInStructure:
        if (execute)
            ShowInParentStructure();
        else
            enabled = !IsTopStructure();
        break;
    case kShowPanel:
    case kShowPanel2:
        if (execute) ShowPanel();
        break;
    case kProperties:
        if (execute && GetController() != nullptr) GetController()->SelectObject(&structure, true);
        break;
    case kMuteUnmute:
        if (execute) ToggleMuteOfSelection(structure);
        break;
    case kUnmuteSelection:
        if (execute)
            UnmuteSelection(structure);
        else
            enabled = CanUnmuteSelection();
        break;
    case kMuteSelection:
        if (execute)
            MuteSelection(structure);
        else
            enabled = CanMuteSelection();
        break;
    case kMonoPoly:
        if (execute) ToggleMonoOfSelection(structure);
        break;
    case kSetSelectionToPoly:
        if (execute)
            SetSelectionToPoly(structure);
        else
            enabled = CanSetSelectionToPoly();
        break;
    case kSetSelectionToMono:
        if (execute)
            SetSelectionToMono(structure);
        else
            enabled = CanSetSelectionToMono();
        break;
    case kSetProtected:
    case kSetUnprotected:
        // One case serves both ids: the comparison is true for kSetProtected and false for
        // kSetUnprotected.
        if (execute && ensemble != nullptr) ensemble->SetPanelLocked(id == kSetProtected);
        break;
    default:
        // Returning false hands the id on to the derived class, which then decides about its
        // insert ranges.
        return false;
    }
    // Only the enabled phase writes an answer here; after an execute call the value stays 0.
    if (phase == kPhaseEnabled) answer = enabled ? 1 : 0;
    return true;
}

namespace {

bool IsStructureProtected(const TSModul& structure) {
    const TEnsemble* ensemble = EnsembleOf(structure);
    // While this is true, copy, cut, delete, duplicate and paste return without doing their work.
    // A structure without an ensemble counts as unprotected.
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

} // namespace

void StructViewBase::CopySelection() {
    TSModul& structure = GetStructure();
    if (IsStructureProtected(structure)) return;
    try {
        // When this throws, it has already discarded the clipboard and started the audio again, so
        // only the message is left to do here.
        CopySelectionToClipboard(structure, GetController());
    } catch (const std::exception& failure) {
        MessageOk(std::string("Copying structure failed!\n") + failure.what());
    }
}

void StructViewBase::CutSelection() {
    TSModul& structure = GetStructure();
    // Protection is tested first because the terminal test shows a message. Testing for terminals
    // here also prevents a second message: the copy would refuse with one, and the delete armed
    // below with another.
    if (IsStructureProtected(structure) || SelectionHasAudioTerminal(structure)) return;
    try {
        CopySelectionToClipboard(structure, GetController());
    } catch (const std::exception& failure) {
        MessageOk(std::string("Copying structure failed!\n") + failure.what());
        // Without this return a failed copy would still remove the modules, with nothing on the
        // clipboard to restore them from.
        return;
    }
    // The modules go only after a copy that did not throw. The flag is worked off by
    // FlushPendingDelete, not here.
    SetPendingDelete(true);
}

void StructViewBase::DeleteSelection() {
    TSModul& structure = GetStructure();
    if (IsStructureProtected(structure) || SelectionHasAudioTerminal(structure)) return;
    // Only arms the delete. handleEvent carries it out once the base class is done with the event,
    // so boxes do not vanish under the handler that led here.
    SetPendingDelete(true);
}

void StructViewBase::DuplicateSelection() {
    DuplicateSelectionOf(GetStructure(), GetController());
}

bool StructViewBase::CanPaste() const {
    return CanPasteInto(GetStructure());
}

void StructViewBase::PasteClipboard() {
    PasteClipboardInto(GetStructure(), GetController());
}

void StructViewBase::SelectAll() {
    for (TSModul* child : StructChildren(GetStructure()))
        SetModuleSelected(*child, true);
}

void StructViewBase::ShowInParentStructure() {
    TSModul& structure = GetStructure();
    TSModul* parent = ParentOf(structure);
    if (IsTopStructure() || parent == nullptr) return;
    // Selecting this module first makes it stand out among its siblings when the parent's window
    // opens.
    SetModuleSelected(structure, true);
    TSModul::OpenStructure(*parent, 0);
}

void StructViewBase::ShowPanel() {
    TSModul& structure = GetStructure();
    // A module such as a macro is selected before the panel opens; an instrument's selection state
    // is left as it was.
    if (ModuleTypeOf(structure) != MT_Instrument) SetModuleSelected(structure, true);
    TSModul::OpenPanel(structure, 0);
}

namespace {

// The open dialog for a structure file into the structure; the chosen folder becomes the last
// used one.
void OpenStructureFileInto(TSModul& structure, TTessorn* controller, const char* title, int32_t kind,
                           QX::GP::FileName* folder) {
    const TEnsemble* ensemble = EnsembleOf(structure);
    if (ensemble == nullptr || controller == nullptr) return;
    QX::GP::FileName file;
    // The dialog works on a copy, so cancelling leaves the remembered folder unchanged.
    if (folder != nullptr) file = *folder;
    if (!ShowOpenFileDialog(ObserverOf(*ensemble), title, file, kind)) return;
    controller->OpenStructureFile(&structure, file, 1);
    // Runs after the file has been opened, so the selection as it stands then decides the current
    // instrument.
    controller->SetCurrentInstrument(SelectionInstrument(structure));
    if (folder != nullptr) folder->assign(file.getDirectoryPath());
}

} // namespace

void StructViewBase::OpenMacroFile() {
    // The folder hook is asked with true for macros and false for instruments, which lets each
    // kind remember its own folder. Null means no starting folder and nothing to remember.
    OpenStructureFileInto(GetStructure(), GetController(), "Open Macro", kFileKindMdl,
                          gFolders != nullptr ? gFolders(true) : nullptr);
}

void StructViewBase::OpenInstrumentFile() {
    OpenStructureFileInto(GetStructure(), GetController(), "Open Instrument", kFileKindIsm,
                          gFolders != nullptr ? gFolders(false) : nullptr);
}

void StructViewBase::SetFileFolders(FolderQuery folders) {
    gFolders = folders;
}

bool StructViewBase::CanUnmuteSelection() const {
    return AnyPassesTest(Selection::kUnmute, GetStructure());
}

bool StructViewBase::CanMuteSelection() const {
    return AnyPassesTest(Selection::kMute, GetStructure());
}

bool StructViewBase::CanSetSelectionToPoly() const {
    return AnyPassesTest(Selection::kPoly, GetStructure());
}

bool StructViewBase::CanSetSelectionToMono() const {
    return AnyPassesTest(Selection::kMono, GetStructure());
}

// ---- events ----

int StructViewBase::handleEvent(int code, void* record) {
    // Boxes get their events inside this call. Both delete queues wait until it returns, because
    // deleting sooner could destroy a box whose handler is still running.
    const int handled = WindowViewCore::handleEvent(code, record);
    const bool wires = FlushPendingWireDeletes();
    // Called separately and not joined to the wire flush with ||, which would skip the module
    // delete whenever wires had been deleted.
    const bool modules = FlushPendingDelete();
    if (wires || modules) UpdateProcessingOf(GetStructure());
    // Drops are tried last, and only for events that the base class left unhandled.
    if (handled != 0) return handled;
    return HandleDrop(code, record);
}

void StructViewBase::AddPendingWireDelete(TInPort* input, TOutPort* output) {
    // Only notes the pair. The ports are not owned and must still exist when the queue is flushed
    // after the event.
    mPendingWires.emplace_back(input, output);
}

bool StructViewBase::FlushPendingWireDeletes() {
    if (mPendingWires.empty()) return false;
    TEnsemble* ensemble = EnsembleOf(GetStructure());
    while (!mPendingWires.empty()) {
        const auto wire = mPendingWires.front();
        // The pair leaves the list before DeleteWire runs, so a nested flush would find only the
        // remaining ones. Without an ensemble the list is emptied all the same.
        mPendingWires.erase(mPendingWires.begin());
        if (ensemble != nullptr) ensemble->DeleteWire(wire.first, wire.second, true);
    }
    return true;
}

bool StructViewBase::FlushPendingDelete() {
    if (!GetPendingDelete()) return false;
    // Cleared before the work starts: if the delete leads to another event, for instance through
    // its message box, a nested flush must not start a second delete.
    SetPendingDelete(false);
    return DeleteSelectedModulesAndWires(GetStructure(), GetController());
}

// ---- the background and the selection ----

TPoint StructViewBase::InsertPointOf(const TSModul& structure) {
    return StructureInsertPoint(structure);
}

TPoint StructViewBase::SnappedContentPoint(const TPoint& viewPoint) const {
    TPoint point = ToContent(viewPoint.x, viewPoint.y);
    // Snapping comes after the conversion because the grid belongs to the content. Snapping the
    // view point would make the result depend on how far the window is scrolled.
    SnapPoint(point);
    return point;
}

bool StructViewBase::OnBackgroundRightPress(const TPoint& point) {
    SetStructureInsertPoint(GetStructure(), SnappedContentPoint(point));
    return true;
}

bool StructViewBase::OnBackgroundClick(const TPoint& point, bool alt) {
    TSModul& structure = GetStructure();
    SetStructureInsertPoint(structure, SnappedContentPoint(point));
    (void)alt;
    if (TTessorn* controller = GetController()) {
        controller->SelectObject(&structure, false);
        controller->SetCurrentInstrument(OwningInstrument(structure));
    }
    return true;
}

bool StructViewBase::OnBackgroundDoubleClick(const TPoint& /*point*/) {
    TSModul& structure = GetStructure();
    // Goes one level up where there is a parent; a structure without one opens its panel instead.
    if (ParentOf(structure) != nullptr)
        ShowInParentStructure();
    else
        TSModul::OpenPanel(structure, 0);
    return true;
}

void StructViewBase::OnRightPress(QX::UIA::MouseButtonEvent& event) {
    OnBackgroundRightPress(TPoint(event.x, event.y));
}

bool StructViewBase::OnLeftPress(QX::UIA::MouseButtonEvent& event) {
    return OnBackgroundClick(TPoint(event.x, event.y), (event.modifiers & kAltBit) != 0);
}

bool StructViewBase::OnDoubleClick(QX::UIA::MouseButtonEvent& event) {
    return OnBackgroundDoubleClick(TPoint(event.x, event.y));
}

std::vector<MenuLine> StructViewBase::InsertCatalogueLines(bool instrumentsOnly) {
    // Gives an empty list while no maker is registered, and callers must cope with that.
    return gCatalogue != nullptr ? gCatalogue(instrumentsOnly) : std::vector<MenuLine>();
}

std::vector<MenuLine> StructViewBase::BackgroundMenuLines() const {
    const TSModul& structure = GetStructure();
    std::vector<MenuLine> lines;
    // Protection removes just the editing lines. The save, panel and property lines of an
    // instrument or macro follow in either case.
    if (!IsStructureProtected(structure)) {
        lines = InsertCatalogueLines(false);
        lines.push_back(StructLine("Paste", kPaste));
        lines.push_back(StructSeparator());
        lines.push_back(StructLine("Select All", kSelectAll));
    }
    const int32_t type = ModuleTypeOf(structure);
    if (type == MT_Instrument) {
        lines.push_back(StructLine("Save Instrument As...", kSaveAs));
        lines.push_back(StructSeparator());
        lines.push_back(StructLine("Instrument Panel Window", kShowPanel));
        lines.push_back(StructLine("Show in Structure", kShowInStructure));
        lines.push_back(StructSeparator());
        lines.push_back(StructLine("Instrument Properties", kProperties));
    } else if (type == MT_Macro) {
        lines.push_back(StructLine("Save Macro As...", kSaveAs));
        lines.push_back(StructSeparator());
        lines.push_back(StructLine("Show in Panel", kShowPanel));
        lines.push_back(StructLine("Show in Structure", kShowInStructure));
        lines.push_back(StructSeparator());
        lines.push_back(StructLine("Macro Properties", kProperties));
    }
    return lines;
}

std::vector<MenuLine> StructViewBase::SelectionMenuLines() {
    return {StructLine("Set Selection to Poly", kSetSelectionToPoly),
            StructLine("Set Selection to Mono", kSetSelectionToMono),
            StructLine("Un-Mute Selection", kUnmuteSelection),
            StructLine("Mute Selection", kMuteSelection),
            StructSeparator(),
            StructLine("Cut Selection", kCut),
            StructLine("Copy Selection", kCopy),
            StructLine("Duplicate Selection", kDuplicate),
            StructLine("Delete Selection", kDelete)};
}

bool StructViewBase::ShowBackgroundMenu(const TPoint& point) {
    // BackgroundMenuLines is virtual, so the ensemble's window gets its own lines through this
    // same code. The menu returns an id, and the command runs only afterwards, through the virtual
    // HandleCommand.
    const int32_t chosen = ShowMenuLines(BackgroundMenuLines(), point);
    if (chosen != kNoChoice) {
        int32_t value = 0;
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

bool StructViewBase::ShowSelectionMenu(const TPoint& point) {
    const int32_t chosen = ShowMenuLines(SelectionMenuLines(), point);
    if (chosen != kNoChoice) {
        int32_t value = 0;
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

int32_t StructViewBase::ShowMenuLines(const std::vector<MenuLine>& lines, const TPoint& point) {
    QX::KGL::PopupMenu menu;
    AddStructLines(menu, lines);
    const int32_t chosen = TrackPopupMenu(&menu, this, point.x, point.y);
    // Results of 0 or below count as no choice, so a line with id 0 never runs a command.
    return chosen > 0 ? chosen : kNoChoice;
}

bool StructViewBase::AddMovedChild(TessornKGLControlBase* box) {
    ModulMoveCommand* move = GetMoveCommand();
    TSModul* module = box != nullptr ? box->GetModule() : nullptr;
    // Without a move in progress, or for a box without a module, nothing is recorded. The result
    // is true in either case.
    if (move == nullptr || module == nullptr) return true;
    const TArea rect = box->GetRect();
    move->AddEntry(module, ModuleViewHooks::kStructureBox, 0, TPoint(rect.left, rect.top));
    return true;
}

// ---- the window ----

void StructViewBase::OnWindowClosing() {
    // Has to run while the window is still open, because the placement is taken from it.
    StoreStructureWindowPlacement(GetStructure());
}

// ---- drops ----

int StructViewBase::HandleDrop(int code, void* record) {
    // The code is checked before the cast below, since other events come with records of other
    // types.
    if ((code != kEventDragOverCode && code != kEventDropCode) || record == nullptr) return 0;
    auto& drag = *static_cast<DragDropEvent*>(record);
    const bool top = IsTopStructure();
    // File data takes precedence; module types count only when this pointer is null. If neither
    // cast succeeds, nothing is accepted and the event stays unhandled.
    const auto* files =
        drag.format == kFileNameDragFormat ? dynamic_cast<const DragDropFileNameData*>(drag.data) : nullptr;
    const auto* types = dynamic_cast<const ModuleTypesDragData*>(drag.data);
    // Used by the acceptance test and again by the drop loop, so both judge a name alike. In the
    // top structure an instrument file passes and a macro file does not; below it both pass.
    const auto acceptsFile = [top](const QX::GP::FileName& name) {
        const int32_t kind = DroppedFileKind(name);
        return kind == kFileKindIsm || (kind == kFileKindMdl && !top);
    };
    bool accepted = false;
    if (files != nullptr)
        accepted = std::any_of(files->begin(), files->end(), acceptsFile);
    else if (types != nullptr)
        accepted = !top;
    // One fitting file is enough. If an instrument and a macro file are dropped together on the
    // top structure, the drop is taken and the loop below opens just the instrument.
    if (!accepted) return 0;
    TSModul& structure = GetStructure();
    if (code == kEventDragOverCode) {
        // The insert point follows the pointer during the drag. The drop does not set it again, so
        // its first insert uses the point stored by the last drag-over.
        SetStructureInsertPoint(structure, SnappedContentPoint(TPoint(drag.x, drag.y)));
        drag.target = GetDropTarget();
        return 1;
    }
    TTessorn* controller = GetController();
    // The drop still counts as handled without a controller, though nothing is inserted.
    if (controller == nullptr) return 1;
    if (files != nullptr) {
        for (const QX::GP::FileName& name : *files)
            if (acceptsFile(name)) controller->OpenStructureFile(&structure, name, 1);
        return 1;
    }
    bool first = true;
    for (const int32_t type : types->types) {
        if (!first) {
            // The stored point moves by kDropStep right and down before each further type, so the
            // new boxes do not cover one another. If nothing else moves the point, three types
            // land at (x, y), one step further and two steps further.
            const TPoint at = StructureInsertPoint(structure);
            SetStructureInsertPoint(structure, TPoint(at.x + kDropStep, at.y + kDropStep));
        }
        first = false;
        if (IsCatalogueType(type)) controller->InsertModule(type, &structure, 1);
    }
    return 1;
}

// ---- operations on a structure ----

bool SelectionHasAudioTerminal(TSModul& structure) {
    for (TSModul* child : StructChildren(structure)) {
        if (!IsChildSelected(*child)) continue;
        if (IsAudioDeviceType(ModuleTypeOf(*child))) {
            // The test has a visible effect: it reports the first audio device module among the
            // selected children. It therefore suits commands, not questions about whether an entry
            // is enabled.
            MessageOkId(StructViewBase::kAudioTerminalMessage);
            return true;
        }
    }
    return false;
}

bool CanPasteInto(const TSModul& structure) {
    const TEnsemble* ensemble = EnsembleOf(structure);
    if (ensemble == nullptr || !ensemble->IsClipboardFilled()) return false;
    // The top structure takes the clipboard only if it holds nothing but instruments. A copied
    // instrument together with a macro can go into another structure, but not there.
    return TopStructure(*ensemble) != &structure || ensemble->IsClipboardInstrOnly();
}

void PasteClipboardInto(TSModul& structure, TTessorn* controller) {
    TEnsemble* ensemble = EnsembleOf(structure);
    if (ensemble == nullptr || IsStructureProtected(structure) || !ensemble->IsClipboardFilled()) return;
    // Audio stops before the structure changes and starts again at the end, also after a failure
    // caught below.
    StopAudioOf(controller);
    try {
        MemoryFile& stream = ensemble->GetClipboardStream();
        // Reading starts at the beginning for each paste; without the rewind a second paste would
        // go on where the first one stopped.
        stream.setPosition(0, QX::GP::kSeekStart);
        structure.Paste(stream, 1);
        UpdateProcessingOf(structure);
    } catch (const std::exception& failure) {
        // Content that could not be pasted is discarded, so it is not tried again.
        ensemble->DestroyClipboard();
        MessageOk(std::string("Pasting structure failed!\n") + failure.what());
    }
    SelectSnapshotInstrumentOf(structure, controller);
    StartAudioOf(controller);
}

void CopySelectionToClipboard(TSModul& structure, TTessorn* controller) {
    if (SelectionHasAudioTerminal(structure)) return;
    TEnsemble* ensemble = EnsembleOf(structure);
    if (ensemble == nullptr) return;
    StopAudioOf(controller);
    bool any = false;
    bool instrumentsOnly = true;
    // The selection is examined before the clipboard is touched. With nothing selected, the
    // earlier clipboard content stays.
    for (TSModul* child : StructChildren(structure)) {
        if (!IsChildSelected(*child)) continue;
        any = true;
        // One selected module of another type is enough to clear the flag that CanPasteInto later
        // reads for the top structure.
        if (ModuleTypeOf(*child) != MT_Instrument) instrumentsOnly = false;
    }
    if (any) {
        try {
            ensemble->ClearClipboard();
            ensemble->SetClipboardInstrOnly(instrumentsOnly);
            if (controller != nullptr) controller->SaveScreenSetOfStructures(0);
            MemoryFile& stream = ensemble->GetClipboardStream();
            structure.CopySelection(stream);
            // Set only after the whole selection has been written, so a failure midway does not
            // leave a partial stream marked as filled.
            ensemble->SetClipboardFilled(true);
            stream.setPosition(0, QX::GP::kSeekStart);
        } catch (...) {
            ensemble->DestroyClipboard();
            // Audio must start here because the throw below skips the last line of the function.
            // The exception goes on to the caller, where copy and cut turn it into a message.
            StartAudioOf(controller);
            throw;
        }
    }
    StartAudioOf(controller);
}

void DuplicateSelectionOf(TSModul& structure, TTessorn* controller) {
    // Protection is tested first, so a protected structure returns without the audio terminal
    // message.
    if (IsStructureProtected(structure) || SelectionHasAudioTerminal(structure)) return;
    structure.Duplicate();
    SelectSnapshotInstrumentOf(structure, controller);
}

void DequeueSelectedModules(TSModul& structure) {
    TEnsemble* ensemble = EnsembleOf(structure);
    if (ensemble == nullptr) return;
    std::vector<TSModul*> selected;
    for (TSModul* child : StructChildren(structure))
        if (IsChildSelected(*child)) selected.push_back(child);
    UndoManager& undo = ensemble->GetUndoManager();
    for (size_t i = 0; i < selected.size(); ++i) {
        // Voice spreaders are passed over here, as they are in the delete code when modules are
        // taken out of the visible views.
        if (ModuleTypeOf(*selected[i]) == MT_VoiceSpreader) continue;
        undo.Execute(std::make_unique<ModulAudioDeQueueCommand>(selected[i], i + 1 == selected.size()));
    }
}

bool DeleteSelectedModulesAndWires(TSModul& structure, TTessorn* controller) {
    bool deleted = false;
    TEnsemble* ensemble = EnsembleOf(structure);
    // The exits go through this lambda, so the current instrument is set anew even when nothing
    // was deleted. It captures by reference and returns the value that deleted has at the time of
    // the call.
    const auto finish = [&] {
        if (controller != nullptr) controller->SetCurrentInstrument(SelectionInstrument(structure));
        return deleted;
    };
    if (SelectionHasAudioTerminal(structure) || ensemble == nullptr) return finish();
    // Fixes which children are visited. The loops below walk this list backwards while modules
    // leave the structure.
    const std::vector<TSModul*> children = StructChildren(structure);
    const auto hasSelectedWire = [](const TSModul& child) {
        for (int32_t i = 0; i < InputCountOf(child); ++i) {
            TInPort* input = nullptr;
            TOutPort* output = nullptr;
            if (SelectedInputWire(child, i, input, output)) return true;
        }
        return false;
    };
    const bool anything = std::any_of(children.rbegin(), children.rend(), [&](TSModul* child) {
        return IsChildSelected(*child) || hasSelectedWire(*child);
    });
    // Leaves before a group is opened, so a delete with nothing selected adds no empty group to
    // the undo history.
    if (!anything) return finish();
    UndoManager& undo = ensemble->GetUndoManager();
    undo.BeginGroup("Delete Modules/Wires");
    try {
        structure.SetEnsemblePending();
        // Dequeuing comes before the first delete, while the modules named by these commands are
        // still in the structure.
        DequeueSelectedModules(structure);
        std::vector<TSModul*> instruments;
        // Starts from the top structure's list and filters it with LiesInside, which finds
        // instruments at any depth below a selected child and not just its direct children.
        if (TSModul* top = TopStructure(*ensemble)) top->CollectInstrumentModules(instruments);
        std::vector<TSModul*> doomed;
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (!IsChildSelected(**child)) continue;
            for (auto at = instruments.begin(); at != instruments.end();) {
                if (LiesInside(**at, **child)) {
                    doomed.push_back(*at);
                    // Removing the entry puts each instrument into doomed once and shortens the
                    // later passes. erase returns the following element, so only the other branch
                    // advances the iterator.
                    at = instruments.erase(at);
                } else {
                    ++at;
                }
            }
        }
        // Instruments inside selected children leave the views before anything is deleted, since
        // their pointers may not outlive the child that holds them. The selected children
        // themselves are not in this list; the next loop treats them.
        for (TSModul* instrument : doomed)
            if (ModuleTypeOf(*instrument) != MT_VoiceSpreader)
                undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(instrument, true, false));
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            TSModul& module = **child;
            if (IsChildSelected(module)) {
                if (ModuleTypeOf(module) != MT_VoiceSpreader)
                    undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(&module, true, false));
                ModulDeleteCommand::doDelete(ensemble, &module, true);
                // The module must not be read after its delete, so the wire scan below is for
                // children that stay.
                continue;
            }
            // A wire ends at an input, so looking at the inputs is enough to find the selected
            // wires between the remaining children.
            for (int32_t i = 0; i < InputCountOf(module); ++i) {
                TInPort* input = nullptr;
                TOutPort* output = nullptr;
                if (SelectedInputWire(module, i, input, output))
                    DeleteWireCommands(ensemble, input, output, true);
            }
        }
        // The next free value-source number counts over the modules that remain.
        if (TEnsCom* com = ensemble->GetEnsCom()) com->RecountIds();
        // Comes after the deletes, since the object selected until now may be one of the modules
        // that are gone.
        if (controller != nullptr) controller->SelectObject(&structure, false);
        deleted = true;
    } catch (...) {
        // The exception stops here and the result becomes false. handleEvent then updates the
        // processing only if the wire queue had work of its own.
        undo.RollbackGroup();
        deleted = false;
    }
    undo.EndGroup();
    // By now the selected modules are gone, so the current instrument follows from what is still
    // selected or else from the structure itself.
    return finish();
}

void ToggleMuteOfSelection(TSModul& structure) {
    // Flips each selected child, whether or not its box offers mute in its menu flags.
    RunSelectionGroup(structure, Selection::kToggleMute, "Mute");
}

void UnmuteSelection(TSModul& structure) {
    // Uses the same test as CanUnmuteSelection, so the command touches exactly the kind of
    // children that enabled its entry. If none passes, no command is run.
    RunSelectionGroup(structure, Selection::kUnmute, "Unmute Selection");
}

void MuteSelection(TSModul& structure) {
    RunSelectionGroup(structure, Selection::kMute, "Mute Selection");
}

void ToggleMonoOfSelection(TSModul& structure) {
    // Covers selected children that are mono switchable and not instruments. A mixed selection
    // stays mixed, with the two states exchanged.
    RunSelectionGroup(structure, Selection::kToggleMono, "Mono");
}

void SetSelectionToPoly(TSModul& structure) {
    RunSelectionGroup(structure, Selection::kPoly, "Set Selection to Poly");
}

void SetSelectionToMono(TSModul& structure) {
    // With one poly and one mono child selected, both switchable and offering mono, a single
    // command is issued: the child that is already mono fails the test.
    RunSelectionGroup(structure, Selection::kMono, "Set Selection to Mono");
}
