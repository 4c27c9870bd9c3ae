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
#include "WindowViewCore.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kPhaseExecute = 0;
constexpr int32_t kPhaseEnabled = 1;
constexpr int32_t kPhaseChecked = 2;
constexpr int32_t kVoiceSpreaderType = 520;

TTessorn* ControllerOf(const TSModul& module) {
    const TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

bool IsValueControlType(int32_t type) {
    return type == 20 || type == 22 || type == 23 || type == 24 || type == 25;
}

PanelMenuLine Line(const char* text, int32_t id) {
    return PanelMenuLine{text, id};
}

PanelMenuLine Separator() {
    return PanelMenuLine{};
}

} // namespace

PanelWindowCore::PanelWindowCore(WindowViewCore& view, int32_t kind, MenuShower shower)
    : mView(view), mKind(kind), mShower(std::move(shower)) {
    mView.SetMargins(TArea(kMargin, kMargin, kMargin, kMargin));
}

TSModul& PanelWindowCore::GetModule() const {
    return mView.GetModule();
}

std::vector<PanelMenuLine> PanelWindowCore::EnsemblePanelMenuLines(bool ensembleProtected) {
    std::vector<PanelMenuLine> lines{Line("Automatic Layout", kAutomaticLayout), Separator(),
                                     Line("Snapshots", kSnapshots), Separator()};
    if (!ensembleProtected) {
        lines.push_back(Line("Insert Instrument", PanelMenuLine::kInsertInstrumentMenu));
        lines.push_back(Separator());
    }
    lines.push_back(Line("Sav&e Ensemble As...", kSaveAs));
    lines.push_back(ensembleProtected ? Line("Set Unprotected", kUnprotect)
                                      : Line("Set Protected", kProtect));
    lines.insert(lines.end(), {Separator(), Line("Ensemble &Structure", kStructure),
                               Line("Ensemble Pr&operties", kProperties)});
    return lines;
}

std::vector<PanelMenuLine> PanelWindowCore::InstrumentPanelMenuLines(bool panelLocked) {
    std::vector<PanelMenuLine> lines;
    if (panelLocked)
        lines = {Line("Snapshots", kSnapshots), Separator(), Line("Unlock Panel", kLockPanel), Separator()};
    else
        lines = {Line("Lock Panel", kLockPanel), Separator()};
    lines.insert(lines.end(),
                 {Line("Save Instrument As...", kSaveAs), Separator(),
                  Line("Instrument Structure", kStructure), Line("Instrument Properties", kProperties)});
    return lines;
}

std::vector<PanelMenuLine> PanelWindowCore::SelectionMenuLines(bool editable) {
    std::vector<PanelMenuLine> lines{Line("MIDI Learn", kMidiLearn), Line("Set to Default", kSetToDefault),
                                     Separator()};
    if (editable) {
        lines.push_back(Line("Duplicate selected Controls", kDuplicate));
        lines.push_back(Line("Delete selected Controls", kDelete));
    }
    return lines;
}

bool PanelWindowCore::IsEnsembleProtected() const {
    const TEnsemble* ensemble = EnsembleOf(GetModule());
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

bool PanelWindowCore::IsEditingAllowed() const {
    if (mKind == kEnsemblePanel) return !IsEnsembleProtected();
    const TInstr* instrument = OwningInstrument(GetModule());
    return instrument == nullptr || !instrument->IsPanelLocked();
}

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
        if (!mView.HandleCommand(chosen, kPhaseExecute, &value)) HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

bool PanelWindowCore::SelectionMenu(const TPoint& point) {
    if (!mShower) return false;
    const int32_t chosen = mShower(SelectionMenuLines(IsEditingAllowed()), point);
    if (chosen > 0) {
        int32_t value = 1;
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

TInstr* PanelWindowCore::CommandInstrument() const {
    if (mKind == kInstrumentPanel) return OwningInstrument(GetModule());
    const TTessorn* controller = ControllerOf(GetModule());
    return controller != nullptr ? controller->GetCurrentInstrument() : nullptr;
}

bool PanelWindowCore::EditGuard() const {
    const TInstr* instrument = CommandInstrument();
    if (instrument == nullptr || instrument->IsPanelLocked()) return false;
    return mKind != kEnsemblePanel || !IsEnsembleProtected();
}

bool PanelWindowCore::SelectionHoldsValueControl() const {
    std::vector<TSModul*> selected;
    mView.CollectSelectedModules(selected, false);
    return std::any_of(selected.begin(), selected.end(),
                       [](const TSModul* module) { return IsValueControlType(ModuleTypeOf(*module)); });
}

bool PanelWindowCore::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t scratch = 0;
    if (value == nullptr) value = &scratch;
    TSModul& module = GetModule();
    TEnsemble* ensemble = EnsembleOf(module);
    TTessorn* controller = ControllerOf(module);
    const bool execute = phase == kPhaseExecute;
    const bool enabled = phase == kPhaseEnabled;
    const bool checked = phase == kPhaseChecked;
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
        if (execute && controller != nullptr && ensemble != nullptr && TopStructure(*ensemble) != nullptr)
            controller->ShowSnapshotsOf(0, OwningInstrument(*TopStructure(*ensemble)), true);
        return true;
    case kProtect:
    case kUnprotect:
        if (execute && ensemble != nullptr) ensemble->SetPanelLocked(id == kProtect);
        return true;
    case kLockPanel:
        if (execute && (ensemble == nullptr || TopStructure(*ensemble) != &module)) {
            if (TInstr* instrument = OwningInstrument(module))
                instrument->SetPanelLocked(!instrument->IsPanelLocked());
        }
        return true;
    case kMute:
        if (checked) *value = IsModuleMuted(module) ? 1 : 0;
        if (execute && ensemble != nullptr)
            ensemble->GetUndoManager().Execute(std::make_unique<SetMuteCmd>(&module, !IsModuleMuted(module)));
        return true;
    default:
        return false;
    }
}

bool PanelWindowCore::SetInsertPoint(const TPoint& viewPoint) {
    TPoint point = mView.ToContent(viewPoint.x, viewPoint.y);
    mView.SnapPoint(point);
    if (auto* holder = dynamic_cast<InstrData*>(ControlDataOf(GetModule()))) holder->SetInsertPoint(point);
    return true;
}

bool PanelWindowCore::SelectPanelModule(const TPoint& viewPoint) {
    SetInsertPoint(viewPoint);
    if (TTessorn* controller = ControllerOf(GetModule())) {
        controller->SelectObject(&GetModule(), false);
        controller->SetCurrentInstrument(OwningInstrument(GetModule()));
    }
    return true;
}

bool PanelWindowCore::OpenPanelStructure() {
    TSModul& module = GetModule();
    TTessorn* controller = ControllerOf(module);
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

bool PanelWindowCore::DeleteSelectedControls() {
    const std::vector<TSModul*> selected = CollectSelected();
    if (selected.empty()) return false;
    TSModul& own = GetModule();
    TEnsemble* ensemble = EnsembleOf(own);
    if (ensemble == nullptr) return true;
    // The instrument's own box alone: the instrument goes with its window, which the controller
    // closes; not from inside the window's own command.
    if (selected.size() == 1 && selected.front() == &own) return true;
    UndoManager& undo = ensemble->GetUndoManager();
    {
        const UndoGroup group(undo, "Delete Controls");
        for (size_t i = 0; i < selected.size(); ++i) {
            if (ModuleTypeOf(*selected[i]) == kVoiceSpreaderType) continue;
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
            if (inside && ModuleTypeOf(*instrument) != kVoiceSpreaderType)
                undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(instrument, false, true));
        }
        for (TSModul* module : selected) {
            if (ModuleTypeOf(*module) != kVoiceSpreaderType)
                undo.Execute(std::make_unique<RemoveFromVisibleViewsCommand>(module, false, true));
            ModulDeleteCommand::doDelete(ensemble, module, true);
        }
    }
    if (TTessorn* controller = ControllerOf(own)) controller->SelectObject(&own, false);
    return true;
}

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
        if (parent != nullptr) {
            const std::vector<TSModul*> run(selected.begin() + static_cast<std::ptrdiff_t>(start),
                                            selected.begin() + static_cast<std::ptrdiff_t>(end));
            parent->Duplicate(&run);
        }
        start = end;
    }
    return true;
}

void PanelWindowCore::OpenInstrumentFile() {
    TSModul& module = GetModule();
    const TEnsemble* ensemble = EnsembleOf(module);
    TTessorn* controller = ControllerOf(module);
    if (ensemble == nullptr || controller == nullptr) return;
    QX::GP::FileName file;
    if (!ShowOpenFileDialog(ObserverOf(*ensemble), "Open Instrument", file, kFileKindIsm)) return;
    controller->OpenStructureFile(&module, file, 1);
}

void PanelWindowCore::ToggleLock() {
    TSModul& module = GetModule();
    TEnsemble* ensemble = EnsembleOf(module);
    if (ensemble == nullptr) return;
    TInstr* instrument = CommandInstrument();
    if (instrument == nullptr) return;
    TSModul* top = TopStructure(*ensemble);
    const bool topInstrument = top != nullptr && OwningInstrument(*top) == instrument;
    if (topInstrument) {
        const TTessorn* controller = ControllerOf(module);
        const bool topSelected = top != nullptr && IsModuleSelected(*top);
        if (mKind == kInstrumentPanel || topSelected || controller == nullptr)
            ensemble->SetPanelLocked(!ensemble->IsPanelLocked());
        return;
    }
    if (!ensemble->IsPanelLocked()) instrument->SetPanelLocked(!instrument->IsPanelLocked());
}
