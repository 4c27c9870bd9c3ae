/*
 * Carries out what a user asks of an instrument or ensemble panel window: it builds the context
 * menus, answers whether commands are enabled or checked, and executes them. A menu choice becomes
 * a command id that goes to HandleCommand, which hands the larger jobs to the methods below it.
 * The window's module leads to everything else: its ensemble, the ensemble's observer as
 * controller, and the owning instrument, and any of these may be null. Deleting controls or an
 * instrument and muting go through the ensemble's UndoManager, while locks are set directly. An
 * instrument deleted from its own window is just noted, and DeletePendingInstrument finishes the
 * job later.
 */
#include "PanelWindowCore.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "DocumentObserver.h"
#include "TFileName.h"
#include "ModuleCommands.h"
#include "SwitchCommands.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "TessornKGLControlBase.h"
#include "TreeWalk.h"
#include "WindowViewCore.h"

#include <algorithm>
#include <memory>

namespace {

// HandleCommand serves three questions with one switch: do it, is it enabled, is it checked. The
// last two answer through the value pointer.
constexpr int32_t kPanelPhaseExecute = 0;
constexpr int32_t kPanelPhaseEnabled = 1;
constexpr int32_t kPanelPhaseChecked = 2;
// Modules of this type are deleted with the selection, but the audio and view steps of
// DeleteSelectedControls pass them over.
constexpr int32_t kPanelVoiceSpreaderType = 520;

// The controller is the ensemble's observer, provided it is a TTessorn. Null comes back for a
// module without an ensemble and for another kind of observer, so callers test it before use.
TTessorn* PanelControllerOf(const TSModul& module) {
    const TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// Decides whether MIDI Learn and Set to Default are enabled, through SelectionHoldsValueControl.
bool PanelIsValueControlType(int32_t type) {
    return type == 20 || type == 22 || type == 23 || type == 24 || type == 25;
}

PanelMenuLine PanelLine(const char* text, int32_t id) {
    return PanelMenuLine{text, id};
}

PanelMenuLine PanelSeparator() {
    return PanelMenuLine{};
}

} // namespace

// The shower may be empty; both menu methods then return false and show nothing.
PanelWindowCore::PanelWindowCore(WindowViewCore& view, int32_t kind, MenuShower shower)
    : mView(view), mKind(kind), mShower(std::move(shower)) {
    mView.SetMargins(TArea(kMargin, kMargin, kMargin, kMargin));
}

TSModul& PanelWindowCore::GetModule() const {
    return mView.GetModule();
}

// Protecting and unprotecting have separate ids, so each choice sets a definite state and does not
// flip whatever is current. Inserting an instrument is offered while the ensemble is unprotected.
std::vector<PanelMenuLine> PanelWindowCore::EnsemblePanelMenuLines(bool ensembleProtected) {
    std::vector<PanelMenuLine> lines{PanelLine("Automatic Layout", kAutomaticLayout), PanelSeparator(),
                                     PanelLine("Snapshots", kSnapshots), PanelSeparator()};
    if (!ensembleProtected) {
        lines.push_back(PanelLine("Insert Instrument", PanelMenuLine::kInsertInstrumentMenu));
        lines.push_back(PanelSeparator());
    }
    lines.push_back(PanelLine("Sav&e Ensemble As...", kSaveAs));
    lines.push_back(ensembleProtected ? PanelLine("Set Unprotected", kUnprotect)
                                      : PanelLine("Set Protected", kProtect));
    lines.insert(lines.end(), {PanelSeparator(), PanelLine("Ensemble &Structure", kStructure),
                               PanelLine("Ensemble Pr&operties", kProperties)});
    return lines;
}

// Both captions carry the same id, because the command flips the lock. The caption therefore has
// to be chosen from the state at the moment the menu opens.
std::vector<PanelMenuLine> PanelWindowCore::InstrumentPanelMenuLines(bool panelLocked) {
    std::vector<PanelMenuLine> lines;
    if (panelLocked)
        lines = {PanelLine("Snapshots", kSnapshots), PanelSeparator(), PanelLine("Unlock Panel", kLockPanel),
                 PanelSeparator()};
    else
        lines = {PanelLine("Lock Panel", kLockPanel), PanelSeparator()};
    lines.insert(lines.end(), {PanelLine("Save Instrument As...", kSaveAs), PanelSeparator(),
                               PanelLine("Instrument Structure", kStructure),
                               PanelLine("Instrument Properties", kProperties)});
    return lines;
}

// A panel that cannot be edited still offers the two value commands, but not duplicating or
// deleting.
std::vector<PanelMenuLine> PanelWindowCore::SelectionMenuLines(bool editable) {
    std::vector<PanelMenuLine> lines{PanelLine("MIDI Learn", kMidiLearn),
                                     PanelLine("Set to Default", kSetToDefault), PanelSeparator()};
    if (editable) {
        lines.push_back(PanelLine("Duplicate selected Controls", kDuplicate));
        lines.push_back(PanelLine("Delete selected Controls", kDelete));
    }
    return lines;
}

bool PanelWindowCore::IsEnsembleProtected() const {
    const TEnsemble* ensemble = EnsembleOf(GetModule());
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

// A panel without an owning instrument counts as editable here, whereas EditGuard refuses when it
// finds no instrument. This answer shapes the selection menu; EditGuard decides whether the
// command runs.
bool PanelWindowCore::IsEditingAllowed() const {
    if (mKind == kEnsemblePanel) return !IsEnsembleProtected();
    const TInstr* instrument = OwningInstrument(GetModule());
    return instrument == nullptr || !instrument->IsPanelLocked();
}

// True means that the menu was shown, even if the user picked nothing; false means that there is
// no shower.
bool PanelWindowCore::PanelMenu(const TPoint& point) {
    if (!mShower) return false;
    std::vector<PanelMenuLine> lines;
    if (mKind == kEnsemblePanel) {
        lines = EnsemblePanelMenuLines(IsEnsembleProtected());
    } else {
        const TInstr* instrument = OwningInstrument(GetModule());
        lines = InstrumentPanelMenuLines(instrument != nullptr && instrument->IsPanelLocked());
    }
    const int32_t chosen = mShower(lines, point);
    if (chosen > 0) {
        int32_t value = 1;
        // The view gets the command first, and this class handles it when the view declines.
        // SelectionMenu skips that step and calls HandleCommand here directly.
        if (!mView.HandleCommand(chosen, kPanelPhaseExecute, &value))
            HandleCommand(chosen, kPanelPhaseExecute, &value);
    }
    return true;
}

bool PanelWindowCore::SelectionMenu(const TPoint& point) {
    if (!mShower) return false;
    const int32_t chosen = mShower(SelectionMenuLines(IsEditingAllowed()), point);
    if (chosen > 0) {
        int32_t value = 1;
        HandleCommand(chosen, kPanelPhaseExecute, &value);
    }
    return true;
}

// Commands on an ensemble panel act on the instrument the controller holds as current, since the
// panel itself does not single one out. The result is null when there is no such instrument or no
// controller.
TInstr* PanelWindowCore::CommandInstrument() const {
    if (mKind == kInstrumentPanel) return OwningInstrument(GetModule());
    const TTessorn* controller = PanelControllerOf(GetModule());
    return controller != nullptr ? controller->GetCurrentInstrument() : nullptr;
}

// Two locks can forbid an edit: the instrument's own, and on an ensemble panel also the
// ensemble's. An unlocked instrument in a protected ensemble can thus be edited from its own panel
// but not from the ensemble panel.
bool PanelWindowCore::EditGuard() const {
    const TInstr* instrument = CommandInstrument();
    if (instrument == nullptr || instrument->IsPanelLocked()) return false;
    return mKind != kEnsemblePanel || !IsEnsembleProtected();
}

bool PanelWindowCore::SelectionHoldsValueControl() const {
    std::vector<TSModul*> selected;
    mView.CollectSelectedModules(selected, false);
    return std::any_of(selected.begin(), selected.end(),
                       [](const TSModul* module) { return PanelIsValueControlType(ModuleTypeOf(*module)); });
}

// True means that the id is known, not that anything was done: a command blocked by a lock or a
// missing controller still answers true. The value is written for the enabled and checked
// questions alone, and a command that has no answer to one leaves it as the caller set it, so the
// caller has to supply the default.
bool PanelWindowCore::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t scratch = 0;
    // A caller that just executes may pass null; the scratch variable lets the cases below write
    // without testing.
    if (value == nullptr) value = &scratch;
    TSModul& module = GetModule();
    TEnsemble* ensemble = EnsembleOf(module);
    TTessorn* controller = PanelControllerOf(module);
    const bool execute = phase == kPanelPhaseExecute;
    const bool enabled = phase == kPanelPhaseEnabled;
    const bool checked = phase == kPanelPhaseChecked;
    switch (id) {
    case kCut:
    case kCopy:
    case kPaste:
        // No selected control keeps a table clipboard here.
        if (enabled) *value = 0;
        return true;
    case kDelete:
    case kDuplicate:
        if (enabled) *value = EditGuard() ? 1 : 0;
        // The guard is asked again at execution, because the command can arrive without an enabled
        // query before it, for example from a menu.
        if (execute && EditGuard() && !mLeftButtonDown) {
            if (id == kDelete)
                DeleteSelectedControls();
            else
                DuplicateSelectedControls();
        }
        return true;
    case kSelectAll:
        if (execute) {
            if (TInstr* instrument = CommandInstrument()) instrument->SelectAllControls();
        }
        return true;
    case kSaveAs:
        if (execute) SaveStructureAs(controller, &module);
        return true;
    case kSetToDefault:
        if (enabled) *value = SelectionHoldsValueControl() ? 1 : 0;
        if (execute && ensemble != nullptr) ensemble->ResendAllValues();
        return true;
    case kMidiLearn:
        if (enabled) *value = SelectionHoldsValueControl() ? 1 : 0;
        if (checked) *value = ensemble != nullptr && ensemble->IsMidiLearnOn() ? 1 : 0;
        if (execute && controller != nullptr) controller->ToggleMidiLearn();
        return true;
    case kAutomaticLayout:
        if (checked) *value = controller != nullptr && controller->IsAutomaticLayout() ? 1 : 0;
        if (execute && controller != nullptr) controller->ToggleAutomaticLayout();
        return true;
    case kToggleLock:
        if (execute) ToggleLock();
        return true;
    case kProperties:
        if (execute && controller != nullptr) controller->SelectObject(&module, true);
        return true;
    case kStructure:
    case kStructure2:
        if (execute) TSModul::OpenStructure(module, 0);
        return true;
    case kParentPanel:
        if (enabled) *value = ParentOf(module) != nullptr ? 1 : 0;
        if (execute && ParentOf(module) != nullptr) TSModul::OpenPanel(*ParentOf(module), 0);
        return true;
    case kOpenInstrument:
        if (execute) OpenInstrumentFile();
        return true;
    case kSnapshots:
        // Shows the snapshots of the instrument that owns the top structure, also when the command
        // comes from the panel of another instrument.
        if (execute && controller != nullptr && ensemble != nullptr && TopStructure(*ensemble) != nullptr)
            controller->ShowSnapshotsOf(0, OwningInstrument(*TopStructure(*ensemble)), true);
        return true;
    case kProtect:
    case kUnprotect:
        // The two ids share this line: kProtect locks and kUnprotect unlocks, and repeating either
        // keeps the state.
        if (execute && ensemble != nullptr) ensemble->SetPanelLocked(id == kProtect);
        return true;
    case kLockPanel:
        // The top structure's own panel is left out here, as its lock belongs to the ensemble and
        // is changed by kProtect, kUnprotect or ToggleLock.
        if (execute && (ensemble == nullptr || TopStructure(*ensemble) != &module)) {
            if (TInstr* instrument = OwningInstrument(module))
                instrument->SetPanelLocked(!instrument->IsPanelLocked());
        }
        return true;
    case kMute:
        if (checked) *value = IsModuleMuted(module) ? 1 : 0;
        // The new state is fixed when the command is built, so the undo step holds a definite
        // value and not a flip.
        if (execute && ensemble != nullptr)
            ensemble->GetUndoManager().Execute(std::make_unique<SetMuteCmd>(&module, !IsModuleMuted(module)));
        return true;
    default:
        return false;
    }
}

// Takes a child off both the container and the hosting form. The id and the form test are read
// before the container lets go of the child, and the form's entry is removed last.
void PanelWindowCore::RemoveChild(TessornKGLControlBase* child, bool redraw) {
    if (child == nullptr) return;
    QX::KGL::Control& control = child->GetControl();
    const int32_t id = control.getId();
    // Compares the control itself and not just the id, so that another control registered under
    // the same id is not taken off the form.
    const bool onForm = mView.getControl(id) == &control;
    mView.ClearHintSource();
    // The qualified name calls the container's version directly and so bypasses any override in
    // the view.
    mView.TessornKGLControlContainer::RemoveChild(child, redraw);
    if (onForm) mView.removeControlById(id);
}

// The point goes from view to content coordinates before it is snapped, so the grid applies to the
// content and not to the scrolled window. If the module's data is not an InstrData nothing is
// stored, yet the answer is still true.
bool PanelWindowCore::SetInsertPoint(const TPoint& viewPoint) {
    TPoint point = mView.ToContent(viewPoint.x, viewPoint.y);
    mView.SnapPoint(point);
    if (auto* holder = dynamic_cast<InstrData*>(ControlDataOf(GetModule()))) holder->SetInsertPoint(point);
    return true;
}

// The insert point is stored first and does not depend on a controller; selecting the module and
// making its instrument current do.
bool PanelWindowCore::SelectPanelModule(const TPoint& viewPoint) {
    SetInsertPoint(viewPoint);
    if (TTessorn* controller = PanelControllerOf(GetModule())) {
        controller->SelectObject(&GetModule(), false);
        controller->SetCurrentInstrument(OwningInstrument(GetModule()));
    }
    return true;
}

// A module with a structure opens it; any other is selected with true, the same call that the
// Properties command makes. Either way the module ends up selected through the final call with
// false.
bool PanelWindowCore::OpenPanelStructure() {
    TSModul& module = GetModule();
    TTessorn* controller = PanelControllerOf(module);
    if (IsStructureType(ModuleTypeOf(module)))
        TSModul::OpenStructure(module, 0);
    else if (controller != nullptr)
        controller->SelectObject(&module, true);
    if (controller != nullptr) controller->SelectObject(&module, false);
    return true;
}

std::vector<TSModul*> PanelWindowCore::CollectSelected() const {
    std::vector<TSModul*> selected;
    mView.CollectSelectedModules(selected, false);
    return selected;
}

// False means that nothing was selected. The selection is copied at the start, because deleting
// modules changes it while the loops still need the full list.
bool PanelWindowCore::DeleteSelectedControls() {
    const std::vector<TSModul*> selected = CollectSelected();
    if (selected.empty()) return false;
    TSModul& own = GetModule();
    TEnsemble* ensemble = EnsembleOf(own);
    if (ensemble == nullptr) return true;
    if (selected.size() == 1 && ModuleTypeOf(*selected.front()) == MT_Instrument) {
        // The instrument's own box alone: from its own window the deletion waits until the event
        // is over, for the window goes with the instrument.
        if (selected.front() == &own)
            ensemble->SetInstrumentToDelete(&own);
        else
            DeleteInstrument(*selected.front());
        return true;
    }
    UndoManager& undo = ensemble->GetUndoManager();
    {
        // The group makes one undo step of all that follows. The inner braces end it before the
        // selection changes below.
        const UndoGroup group(undo, "Delete Controls");
        for (size_t i = 0; i < selected.size(); ++i) {
            if (ModuleTypeOf(*selected[i]) == kPanelVoiceSpreaderType) continue;
            // The flag is true for the last module of the list: three ordinary controls give
            // false, false, true.
            undo.Execute(std::make_unique<ModulAudioDeQueueCommand>(selected[i], i + 1 == selected.size()));
        }
        // Instruments inside a deleted macro leave the open views in the same step.
        std::vector<TSModul*> instruments;
        if (TSModul* top = TopStructure(*ensemble)) top->CollectInstrumentModules(instruments);
        for (TSModul* instrument : instruments) {
            bool inside = false;
            for (const TSModul* up = ParentOf(*instrument); up != nullptr && !inside; up = ParentOf(*up))
                inside = IsModuleSelected(*up) &&
                         std::find(selected.begin(), selected.end(), up) != selected.end();
            if (inside && ModuleTypeOf(*instrument) != kPanelVoiceSpreaderType)
                undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(instrument, false, true));
        }
        // Each module leaves the views before it is deleted. This loop comes after the search for
        // instruments, which needs the parent links still in place.
        for (TSModul* module : selected) {
            if (ModuleTypeOf(*module) != kPanelVoiceSpreaderType)
                undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(module, false, true));
            ModulDeleteCommand::doDelete(ensemble, module, true);
        }
    }
    // The deleted controls were the selection, so the panel's own module takes their place.
    if (TTessorn* controller = PanelControllerOf(own)) controller->SelectObject(&own, false);
    return true;
}

// Does nothing for a module without a parent, which keeps the top structure from being deleted,
// nor for one that is not an instrument. The top structure is fetched beforehand, since it becomes
// the selection at the end.
void PanelWindowCore::DeleteInstrument(TSModul& instrument) {
    TEnsemble* ensemble = EnsembleOf(instrument);
    if (ensemble == nullptr || ParentOf(instrument) == nullptr || ModuleTypeOf(instrument) != MT_Instrument)
        return;
    TSModul* top = TopStructure(*ensemble);
    // Its windows (and those of the instruments and macros inside) close: the history keeps the
    // module, which nothing shows any more.
    instrument.ClosePanelsRecursive();
    instrument.CloseStructureWindowsRecursive();
    UndoManager& undo = ensemble->GetUndoManager();
    {
        const UndoGroup group(undo, "Delete Instrument");
        undo.Execute(std::make_unique<ModulAudioDeQueueCommand>(&instrument, true));
        undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(&instrument, false, true));
        ModulDeleteCommand::doDelete(ensemble, &instrument, true);
    }
    if (TTessorn* controller = ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
        controller != nullptr && top != nullptr)
        controller->SelectObject(top, false);
}

// Has to be called once the event that made the request is over. The request is cleared before
// anything else, so it is dropped even when it can no longer be carried out.
void PanelWindowCore::DeletePendingInstrument(TEnsemble& ensemble) {
    TSModul* pending = ensemble.GetInstrumentToDelete();
    ensemble.SetInstrumentToDelete(nullptr);
    TSModul* top = TopStructure(ensemble);
    if (pending == nullptr || top == nullptr) return;
    // Only a module that is still in the tree: an undo since the request may have taken it out.
    bool inTree = false;
    // Compares addresses alone, so the pending pointer is not dereferenced unless the walk finds
    // that module in the tree.
    treewalk::Walk(top, [&](TSModul& module) { inTree = inTree || &module == pending; });
    if (inTree) DeleteInstrument(*pending);
}

// The selection is cut into runs of neighbours with one parent. Parents P, P, Q, P give the runs 0
// to 1, 2 and 3, so P duplicates twice; the list is not sorted first. False means that nothing was
// selected.
bool PanelWindowCore::DuplicateSelectedControls() {
    const std::vector<TSModul*> selected = CollectSelected();
    if (selected.empty()) return false;
    // Runs of modules with the same parent are duplicated together.
    size_t start = 0;
    while (start < selected.size()) {
        TSModul* parent = ParentOf(*selected[start]);
        size_t end = start + 1;
        while (end < selected.size() && ParentOf(*selected[end]) == parent)
            ++end;
        // Modules without a parent have nowhere to put a copy and are skipped as a run.
        if (parent != nullptr) {
            const std::vector<TSModul*> run(selected.begin() + static_cast<std::ptrdiff_t>(start),
                                            selected.begin() + static_cast<std::ptrdiff_t>(end));
            parent->Duplicate(&run);
        }
        start = end;
    }
    return true;
}

// The ensemble and the controller are tested before the dialog opens, so the user is not asked for
// a file that could not be loaded. Cancelling leaves everything as it was.
void PanelWindowCore::OpenInstrumentFile() {
    TSModul& module = GetModule();
    const TEnsemble* ensemble = EnsembleOf(module);
    TTessorn* controller = PanelControllerOf(module);
    if (ensemble == nullptr || controller == nullptr) return;
    QX::GP::FileName file;
    if (!ShowOpenFileDialog(ObserverOf(*ensemble), "Open Instrument", file, kFileKindIsm)) return;
    controller->OpenStructureFile(&module, file, 1);
}

// Which lock flips depends on the instrument the command is aimed at. For the top instrument it is
// the ensemble's lock, for any other the instrument's own.
void PanelWindowCore::ToggleLock() {
    TSModul& module = GetModule();
    TEnsemble* ensemble = EnsembleOf(module);
    if (ensemble == nullptr) return;
    TInstr* instrument = CommandInstrument();
    if (instrument == nullptr) return;
    TSModul* top = TopStructure(*ensemble);
    const bool topInstrument = top != nullptr && OwningInstrument(*top) == instrument;
    if (topInstrument) {
        const TTessorn* controller = PanelControllerOf(module);
        const bool topSelected = top != nullptr && IsModuleSelected(*top);
        // From an instrument panel the flip goes ahead at once. From an ensemble panel with a
        // controller the top structure must be selected too, otherwise nothing happens.
        if (mKind == kInstrumentPanel || topSelected || controller == nullptr)
            ensemble->SetPanelLocked(!ensemble->IsPanelLocked());
        return;
    }
    // While the ensemble is locked, the lock of a single instrument stays as it is.
    if (!ensemble->IsPanelLocked()) instrument->SetPanelLocked(!instrument->IsPanelLocked());
}
