// The module-tree actions of the structure editor: selection with the wires that follow it,
// names and info texts with what mirrors them, showing and hiding a module's views, opening a
// module's default window and the ensemble's protection of the panels.
#include "TSModul.h"

#include "CtrlData.h"
#include "DocumentObserver.h"
#include "ModViewData.h"
#include "ModuleWindows.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TreeWalk.h"
#include "ViewCommands.h"
#include "Wire.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// These codes travel through UpdateStructureView, UpdatePanelViews and NotifyPanels. Selection and
// name changes go to both structure and panel views; the info text code goes to panel views only.
constexpr int32_t kViewSelection = 256;
constexpr int32_t kViewNameChanged = 1;
constexpr int32_t kViewTextInfo = 2;

// Null when the module has no ensemble or the ensemble has no observer, so each caller tests the
// result before using it.
DocumentObserver* ObserverOf(const TSModul& module) {
    return module.mpEnsemble != nullptr ? module.mpEnsemble->mpObserver : nullptr;
}

// Calls act(wire) for every wire in the parent's structure that belongs to the module: one that
// ends at one of its inputs or starts at one of its outputs.
template <class Act> void ForEachWireOf(TSModul& module, Act act) {
    // A wire is reached through the input it ends at, so the module's outgoing wires are found
    // only by going through the inputs of all its siblings. A module without a parent has no wires
    // to visit.
    TSModul* parent = module.mpParent;
    if (parent == nullptr) return;
    for (int c = 0; c < parent->mNumChildren; ++c) {
        TSModul* child = parent->mppChild[c];
        if (child == nullptr) continue;
        for (int i = 0; i < child->mNumInPorts; ++i) {
            TInPort* input = child->mppInPort[i];
            Wire* wire = input != nullptr ? input->mpWire : nullptr;
            if (wire == nullptr) continue;
            const TOutPort* source = wire->GetOutput();
            // One test with "or" calls act once per wire, even when the module feeds one of its
            // own inputs.
            if (child == &module || (source != nullptr && source->mpMod == &module)) act(*wire);
        }
    }
}

bool HasBox(const TSModul& module) {
    return module.mpModViewData != nullptr && module.mpModViewData->GetView() != nullptr;
}

void NotifyPanels(TSModul& module, int32_t code) {
    if (module.mpCtrlData == nullptr) return;
    module.mpCtrlData->GetData(1)->NotifyViews(code);
    module.mpCtrlData->GetData(2)->NotifyViews(code);
}

// The text read as a 32-bit float as a whole (no blanks, nothing after the number); false when it
// is not one.
bool ReadFloat(const TStr& text, float& value) {
    // strtof skips leading blanks by itself, so they are refused up front: " 5" is not a number
    // here. Value is written only on success.
    const std::string s(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    if (s.empty() || s.front() == ' ' || s.front() == '\t') return false;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const float read = std::strtof(s.c_str(), &end);
    // For "2x" the parse stops at the x, short of the end, and the text is refused; "1e99" is read
    // whole but overflows a float and fails through ERANGE.
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    value = read;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Selection

void TSModul::Select() {
    if (mSelected == 0) {
        // The flag changes before any view or observer is called, so a callback that reads it
        // finds the new state, and one that calls Select again does not repeat the notifications.
        mSelected = 1;
        if (mpModViewData != nullptr) mpModViewData->RefreshView();
        if (mpCtrlData != nullptr) {
            mpCtrlData->GetData(1)->RelayoutViews();
            mpCtrlData->GetData(2)->RelayoutViews();
        }
        UpdateStructureView(kViewSelection);
        NotifyPanels(*this, kViewSelection);
        if (DocumentObserver* observer = ObserverOf(*this)) {
            observer->NotifyBrowserModuleSelected(this);
            observer->SetCurrentInstrument(mpInstr);
        }
    }
    // Outside the test of mSelected on purpose: selecting a selected module notifies nobody but
    // marks its wires again, as one may have been deselected meanwhile.
    if (HasBox(*this)) ForEachWireOf(*this, [](Wire& wire) { wire.SetSelected(true); });
}

// The counterpart of Select, except that the observer's current instrument is left as it was.
void TSModul::Deselect() {
    if (mSelected != 0) {
        mSelected = 0;
        const ModuleViewHooks& hooks = GetModuleViewHooks();
        if (HasBox(*this) && hooks.lowerBox != nullptr) hooks.lowerBox(*mpModViewData->GetView());
        UpdateStructureView(kViewSelection);
        NotifyPanels(*this, kViewSelection);
        if (DocumentObserver* observer = ObserverOf(*this)) observer->NotifyBrowserModuleDeselected(this);
    }
    if (HasBox(*this)) ForEachWireOf(*this, [](Wire& wire) { wire.SetSelected(false); });
}

void TSModul::DeselectChildren() {
    treewalk::Walk(this, [this](TSModul& module) {
        // This module keeps its own selection; DeselectAll is the call that clears both.
        if (&module != this) module.Deselect();
    });
}

void TSModul::DeselectAll() {
    Deselect();
    DeselectChildren();
}

TSModul* TSModul::GetSingleSelectedModule() {
    TSModul* found = nullptr;
    int count = 0;
    treewalk::Walk(this, [&](TSModul& module) {
        if (module.mSelected == 0) return;
        found = &module;
        ++count;
    });
    // With several selected modules, found merely holds the last one visited, so it counts only
    // when the count is exactly one.
    return count == 1 ? found : nullptr;
}

TInstr* TSModul::GetSelectionInstrument() {
    TInstr* instrument = nullptr;
    // A separate flag, since a null instrument could also come from a selected module and cannot
    // stand for "nothing selected yet".
    bool any = false;
    bool mixed = false;
    treewalk::Walk(this, [&](TSModul& module) {
        if (module.mSelected == 0) return;
        // Each selected module is compared with the one before it, and mixed is never reset:
        // instruments X, Y, X still give null. With no selection the answer is this module's own
        // instrument.
        if (any && module.mpInstr != instrument) mixed = true;
        instrument = module.mpInstr;
        any = true;
    });
    if (!any) return mpInstr;
    return mixed ? nullptr : instrument;
}

// ---------------------------------------------------------------------------------------------
// Names and texts

void TSModul::SetName(const TStr& name) {
    if (name == mName) return;
    mName = name;
    if (mType == MT_Constant) {
        float value = 0.0f;
        // Typing a number into a Constant's name is how its value is set; other text leaves it.
        // The value renames the Constant after itself (SetRangeMin), which comes back here with
        // the value it holds already.
        if (ReadFloat(name, value) && value != GetRangeMin()) SetRangeMin(value);
    } else if (mType == MT_In && mpParent != nullptr) {
        // The terminal's index is the index of the parent's port: renaming the macro's second
        // input terminal, index 1, renames mppInPort[1]. With an index out of range or an empty
        // port slot, only the terminal's own name changes.
        if (mTerminalIndex >= 0 && mTerminalIndex < mpParent->mNumInPorts &&
            mpParent->mppInPort[mTerminalIndex])
            mpParent->mppInPort[mTerminalIndex]->SetName(name);
    } else if (mType == MT_Out && mpParent != nullptr) {
        if (mTerminalIndex >= 0 && mTerminalIndex < mpParent->mNumOutPorts &&
            mpParent->mppOutPort[mTerminalIndex])
            mpParent->mppOutPort[mTerminalIndex]->SetName(name);
    }
}

// SetName returns early for an unchanged name, but the views and the observer are told here
// regardless.
void TSModul::Rename(const TStr& name) {
    SetName(name);
    UpdateStructureView(kViewNameChanged);
    UpdatePanelViews(kViewNameChanged);
    DocumentObserver* observer = ObserverOf(*this);
    if (observer != nullptr) observer->NotifyModuleRenamed(this);
    if (!IsStructure()) return;
    // The cast gives null both for missing view data and for data of another kind, so either just
    // skips the title.
    if (auto* data = dynamic_cast<ModViewWithStructureData*>(mpModViewData)) data->SetTitle();
    IModuleWindows* windows = observer != nullptr ? observer->GetModuleWindows() : nullptr;
    // A panel window's title is updated only when its opening stamp is not zero.
    if (windows != nullptr && mpCtrlData != nullptr &&
        windows->OpeningStamp(*this, ModuleWindowKind::kPanel) != 0)
        windows->UpdateTitle(*this, ModuleWindowKind::kPanel);
}

void TSModul::SetInfo(const TStr& info) {
    if (info == mInfo) return;
    mInfo = info;
    if (mType == MT_In && mpParent != nullptr) {
        if (mTerminalIndex >= 0 && mTerminalIndex < mpParent->mNumInPorts &&
            mpParent->mppInPort[mTerminalIndex])
            mpParent->mppInPort[mTerminalIndex]->SetInfo(info);
    } else if (mType == MT_Out && mpParent != nullptr) {
        if (mTerminalIndex >= 0 && mTerminalIndex < mpParent->mNumOutPorts &&
            mpParent->mppOutPort[mTerminalIndex])
            mpParent->mppOutPort[mTerminalIndex]->SetInfo(info);
    } else if (mType == MT_Text) {
        UpdatePanelViews(kViewTextInfo);
    }
}

// ---------------------------------------------------------------------------------------------
// Views and windows

void TSModul::ShowViews() {
    if (mpCtrlData != nullptr) mpCtrlData->ShowBoth();
    if (mpModViewData != nullptr) mpModViewData->ShowInParentWindow();
}

void TSModul::HideViews() {
    if (mpCtrlData != nullptr) mpCtrlData->HideBoth();
    if (mpModViewData != nullptr) mpModViewData->RemoveView();
}

// Bit 1 selects panel data 1 and bit 2 panel data 2, so a mask of 3 sets both; a panel whose bit
// is clear keeps its visibility.
void TSModul::SetPanelVisibility(int32_t mask, bool visible) {
    if (mpCtrlData == nullptr) return;
    if ((mask & 1) != 0) mpCtrlData->GetData(1)->SetVisible(visible);
    if ((mask & 2) != 0) mpCtrlData->GetData(2)->SetVisible(visible);
}

void TSModul::ShowProperties(bool show) {
    DocumentObserver* observer = ObserverOf(*this);
    if (observer == nullptr) return;
    // Audio device modules lead to the shared settings instead, and show has no effect for them.
    if (IsAudioDeviceType(mType))
        observer->ShowAudioMidiSettings();
    else
        observer->SelectObject(this, show);
}

// Slot matters only for structures and show only for other modules.
void TSModul::OpenDefault(bool show, int32_t slot) {
    if (IsStructure())
        OpenStructure(*this, slot);
    else
        ShowProperties(show);
}

void TSModul::ApplyEnsembleProtection(bool isProtected) {
    treewalk::Walk(this, [isProtected](TSModul& module) {
        // Other modules carry an mpInstr too, so the type test limits the work to the instrument
        // modules themselves.
        if (module.mType != MT_Instrument || module.mpInstr == nullptr) return;
        if (isProtected)
            module.mpInstr->SetPanelLocked(true);
        else
            module.UpdatePanelViewsInInstrument();
    });
}
