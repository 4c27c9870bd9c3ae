/*
 * Connects three property pages, for an instrument, an ensemble and a module's info text, to the
 * document behind them. OnLoad finds a page's controls and registers the page as their listener,
 * RefreshAll copies the target's state into them, and onControlEvent turns a user's change into an
 * undoable command or a direct call on the controller, ensemble or audio engine. The number fields
 * of the first two pages work through get and set functions handed over in the constructors. The
 * target and its ensemble, observer and controller are looked up anew on use, and a missing one
 * ends the action quietly.
 */
#include "InstrumentPages.h"

#include "DocumentAccess.h"
#include "AudioProcessingLink.h"
#include "DocumentObserver.h"
#include "FunctionPageRules.h"
#include "FunctionPageSupport.h"
#include "IBase.h"
#include "InstrSettingCommands.h"
#include "LabelControl_KGL.h"
#include "ModuleSettingCommands.h"
#include "ModuleTypeTable.h"
#include "PopupMenu_KGL.h"
#include "SnapshotCommands.h"
#include "SwitchCommands.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace function_pages;
using namespace tessorn::gui;

namespace instrument_pages {

// The controls each page handles itself.
constexpr int32_t kInstrumentSwitches[] = {1, 2, 4, 5, 7, 8, 9, 10, 12, 15, 31, 33, 35, 38, 48, 52, 57, 60};
// A switch needs an entry here, which makes OnLoad add the page as its listener, and a case in
// onControlEvent, which otherwise returns false for it. The sample rate and control rate menus are
// wired separately because OnLoad also keeps pointers to them.
constexpr int32_t kEnsembleSwitches[] = {1, 2, 8, 9, 10, 13, 48, 50, 53, 57};

// Null in three cases: the module has no ensemble, the ensemble has no observer, or its observer
// is not a TTessorn. Callers test the result and then do nothing.
TTessorn* ControllerOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// Goes through the observer interface, so unlike ControllerOf it does not need the observer to be
// a TTessorn. A null result differs from any real instrument, so the snapshot master switch then
// shows off.
TInstr* TargetInstrumentOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    DocumentObserver* observer = ensemble != nullptr ? ObserverOf(*ensemble) : nullptr;
    return observer != nullptr ? observer->GetTargetInstrument() : nullptr;
}

// A missing control is accepted, so callers can pass the result of Switch() unchecked. The value
// is shown without a notification; with one, a refresh would come back through onControlEvent and
// record commands the user did not ask for.
void ShowSwitch(QX::KGL::SwitchControl* control, bool on) {
    if (control != nullptr) properties::ShowValue(control, static_cast<int32_t>(on ? 1 : 0));
}

void ShowFileName(QX::KGL::LabelControl* label, const TSModul& module) {
    if (label != nullptr) label->setTextString(StructureFileName(module));
}

// The group "Set Snapshot Master" for the instrument; when it already is the master the switch
// turns back on and nothing is recorded (the master cannot be switched off here).
void MakeSnapshotMaster(TSModul& module, TInstr& instrument, QX::KGL::SwitchControl* control) {
    if (TargetInstrumentOf(module) == &instrument) {
        ShowSwitch(control, true);
        return;
    }
    // Looked up before the group is opened: without an undo manager there is nothing to run the
    // command on, and the instrument stays as it is.
    UndoManager* manager = properties::UndoManagerOf(module);
    if (manager == nullptr) return;
    properties::RunCommandGroup(*manager, "Set Snapshot Master",
                                [&] { manager->Execute(std::make_unique<SnapMasterCommand>(&instrument)); });
}

// The group "Enable Event Loops": the command takes the event-loops-off flag, the switch's
// opposite.
void EnableEventLoops(TSModul& module, bool enable) {
    UndoManager* manager = properties::UndoManagerOf(module);
    if (manager == nullptr) return;
    properties::RunCommandGroup(*manager, "Enable Event Loops", [&] {
        manager->Execute(std::make_unique<SetEnableEventLoopsCmd>(&module, !enable));
    });
}

// From here to SetMasterLevel come the get and set functions the page constructors pass to their
// number fields. Both functions of a pair must use the same value type: float for tune, spread and
// level, long for the voice counts.
float OwnTune(TInstr& instrument) {
    return instrument.GetTune();
}
void SetOwnTune(TInstr& instrument, float tune) {
    instrument.SetOwnTune(tune);
}
float UnisonSpread(TInstr& instrument) {
    return instrument.GetUnisonSpread();
}
void SetUnisonSpread(TInstr& instrument, float value) {
    instrument.SetUnisonSpread(value);
}
// The count fields work in long while the instrument's setters take int32_t, hence the casts in
// this setter and the next two.
long UnisonVoices(TInstr& instrument) {
    return instrument.GetMaxUnison();
}
void SetUnisonVoices(TInstr& instrument, long value) {
    instrument.SetUnisonVoices(static_cast<int32_t>(value));
}
long MinUnisonVoices(TInstr& instrument) {
    return instrument.GetMinUnisonVoices();
}
void SetMinUnisonVoices(TInstr& instrument, long value) {
    instrument.SetMinUnisonVoices(static_cast<int32_t>(value));
}
long VoiceCount(TInstr& instrument) {
    return instrument.mVoices;
}
void SetVoiceCount(TInstr& instrument, long value) {
    instrument.SetVoiceCount(static_cast<int32_t>(value));
}
float MasterLevel(TInstr& instrument) {
    return instrument.GetMasterLevel();
}
void SetMasterLevel(TInstr& instrument, float value) {
    instrument.SetMasterLevel(value);
}

// Sixteen characters hold any int32_t: the longest, "-2147483648", takes 11 plus the terminator.
std::string Decimal(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace instrument_pages

using namespace instrument_pages;

// ---------------------------------------------------------------------------------------------
// Instrument

// The tune field shows and sets the instrument's own tune: undo then puts back the own tune it
// replaced (the effective tune adds the tunes of the instruments above).
PrpFuncInstrForm::PrpFuncInstrForm()
    : mUnisonSpread(this, kUnisonSpread, "Unison Spread", instrument_pages::UnisonSpread,
                    instrument_pages::SetUnisonSpread),
      mTune(this, kTune, "Tune", instrument_pages::OwnTune, instrument_pages::SetOwnTune),
      mMaxUnison(this, kMaxUnison, "Unison Voice Number", instrument_pages::UnisonVoices,
                 instrument_pages::SetUnisonVoices, true),
      mMinUnison(this, kMinUnison, "Min Unison Voice Number", instrument_pages::MinUnisonVoices,
                 instrument_pages::SetMinUnisonVoices, true),
      mVoices(this, kVoices, "Voice Number", instrument_pages::VoiceCount, instrument_pages::SetVoiceCount,
              true) {}

// Looks the control up on each call and gives null when the id is absent or belongs to another
// kind of control, which ShowSwitch tolerates.
QX::KGL::SwitchControl* PrpFuncInstrForm::Switch(int32_t id) const {
    return dynamic_cast<QX::KGL::SwitchControl*>(getControl(id));
}

void PrpFuncInstrForm::OnLoad() {
    PropertiesForm::OnLoad();
    // A repeated load must not add the page as listener a second time. With no controls yet,
    // mWired stays false, so a later call can still do the wiring.
    if (mWired || getControls().empty()) return;
    mWired = true;
    for (int32_t id : instrument_pages::kInstrumentSwitches)
        WireControl<QX::KGL::SwitchControl>(*this, id, this);
    // The label gets no listener: the page writes the file name to it and takes no input from it.
    mpFileName = dynamic_cast<QX::KGL::LabelControl*>(getControl(kFileName));
}

void PrpFuncInstrForm::RefreshAll() {
    TSModul* module = GetTarget();
    TInstr* instrument = module != nullptr ? OwningInstrument(*module) : nullptr;
    // Without a target or an owning instrument the controls keep what they last showed; the base
    // class's refresh is skipped too.
    if (instrument == nullptr) return;
    PropertiesForm::RefreshAll();
    ShowSwitch(Switch(kMute), IsModuleMuted(*module));
    ShowSwitch(Switch(kSolo), module->IsMonitored());
    ShowSwitch(Switch(kAutoVoiceReduction), HasAutoVoiceReduction(*module));
    ShowSwitch(Switch(kRecallByParent), instrument->mRecallByParent != 0);
    ShowSwitch(Switch(kRecallByMidi), instrument->mRecallByMidi != 0);
    ShowSwitch(Switch(kStoreByParent), instrument->mStoreByParent != 0);
    ShowSwitch(Switch(kOnlyIfChanged), instrument->mSnapOnlyIfChanged != 0);
    // The four switches act as one choice: the one whose mode equals the instrument's is on, the
    // others are off. Mode 4 turns on switch 31 alone, while mode 3 belongs to none of them and
    // leaves all four off.
    for (int32_t id : kVoiceAssignSwitches)
        ShowSwitch(Switch(id), VoiceAssignModeOfSwitch(id) == instrument->mVoiceAssignMode);
    ShowFileName(mpFileName, *module);
    ShowSwitch(Switch(kSnapshotMaster), TargetInstrumentOf(*module) == instrument);
    ShowSwitch(Switch(kPanelLock), instrument->IsPanelLocked());
    // The module stores the flag as "off", so it is inverted for display, matching the inversion
    // in EnableEventLoops.
    ShowSwitch(Switch(kEventLoops), !AreEventLoopsOff(*module));
}

// Returns true for a control id it knows, even if the action could not be carried out, for
// instance because there is no controller. False means that there is no instrument, that the code
// is not a value change, or that the id is not handled here.
bool PrpFuncInstrForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    TInstr* instrument = module != nullptr ? OwningInstrument(*module) : nullptr;
    if (instrument == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    // The notification carries the switch's new value, already toggled by the click. Missing data
    // counts as off.
    const bool state = data != nullptr && static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0;
    const int32_t on = state ? 1 : 0;
    switch (controlId) {
    case kOpenStructure:
        TSModul::OpenStructure(*module, 0);
        return true;
    case kOpenPanel:
        TSModul::OpenPanel(*module, 0);
        return true;
    case kSave:
        if (TTessorn* controller = ControllerOf(*module)) SaveStructureAs(controller, module);
        return true;
    case kShowSnapshots:
        if (TTessorn* controller = ControllerOf(*module)) controller->ShowSnapshotsOf(0, instrument, true);
        return true;
    case kPanelLock:
        // The ensemble's top module is left out: its lock is held by the ensemble, and the
        // ensemble page sets it there.
        if (!module->IsEnsembleRoot())
            Submit(*module, std::make_unique<SetPanelLockedCmd>(instrument, state));
        return true;
    case kSolo:
        Submit(*module, std::make_unique<SetSoloCmd>(module, state));
        return true;
    case kMute:
        Submit(*module, std::make_unique<SetMuteCmd>(module, state));
        return true;
    case kAutoVoiceReduction:
        Submit(*module, std::make_unique<SetAutoVoiceReductionCmd>(module, state));
        return true;
    case kOldest:
    case kReassign:
    case kNewest:
    case kNearest:
        // Recorded even when the mode stays: the switch pressed again turns back on.
        Submit(*module,
               std::make_unique<SetVoiceAssignCmd>(instrument, instrument->mVoiceAssignMode,
                                                   VoiceAssignModeOfSwitch(controlId)),
               "Voice Assign Mode");
        // Brings the other three switches in line with the new mode. Pressing "Newest" sets mode
        // 2, so 33 shows on and 35, 38 and 31 show off. If the command was dropped for want of an
        // undo manager, this puts the switches back to the unchanged mode.
        RefreshAll();
        return true;
    case kStoreByParent:
        // This command takes the present value beside the new one, so the field has to be read
        // before the command runs. SetSnapChangedCmd and SetSnapRecallByParentCmd take just the
        // new state.
        Submit(*module, std::make_unique<SetStoreByParentCmd>(instrument, instrument->mStoreByParent, on),
               "Store By Parent");
        return true;
    case kOnlyIfChanged:
        Submit(*module, std::make_unique<SetSnapChangedCmd>(instrument, state));
        return true;
    case kRecallByParent:
        Submit(*module, std::make_unique<SetSnapRecallByParentCmd>(instrument, state));
        return true;
    case kRecallByMidi:
        Submit(*module, std::make_unique<SetRecallByMidiCmd>(instrument, instrument->mRecallByMidi, on),
               "Recall By Midi");
        return true;
    case kSnapshotMaster:
        // The switch is passed along because the click may have turned it off, and the helper has
        // to turn it back on when this instrument is already the master.
        MakeSnapshotMaster(*module, *instrument, Switch(kSnapshotMaster));
        return true;
    case kEventLoops:
        EnableEventLoops(*module, state);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Ensemble

PrpFuncEnsForm::PrpFuncEnsForm()
    : mLevel(this, kLevel, "Master Level", instrument_pages::MasterLevel, instrument_pages::SetMasterLevel),
      mTune(this, kTune, "Tune", instrument_pages::OwnTune, instrument_pages::SetOwnTune) {}

QX::KGL::SwitchControl* PrpFuncEnsForm::Switch(int32_t id) const {
    return dynamic_cast<QX::KGL::SwitchControl*>(getControl(id));
}

void PrpFuncEnsForm::OnLoad() {
    PropertiesForm::OnLoad();
    // Listeners and the fixed control-rate menu are set up once, when the form first has controls.
    // The sample rates below are outside this block because they depend on the target and its
    // controller.
    if (!mWired && !getControls().empty()) {
        mWired = true;
        for (int32_t id : instrument_pages::kEnsembleSwitches)
            WireControl<QX::KGL::SwitchControl>(*this, id, this);
        mpFileName = dynamic_cast<QX::KGL::LabelControl*>(getControl(kFileName));
        mpSampleRate = WireControl<QX::KGL::ButtonMenuControl>(*this, kSampleRate, this);
        mpControlRate = WireControl<QX::KGL::ButtonMenuControl>(*this, kControlRate, this);
        if (mpControlRate != nullptr) {
            QX::KGL::PopupMenu& menu = mpControlRate->getMenu();
            menu.clear();
            // The rate doubles as the item's id, which is what onControlEvent reads back when an
            // item is chosen. The button's caption is not taken from the menu; RefreshAll sets it
            // from the engine's actual rate.
            for (int32_t rate : kControlRates)
                menu.addItem(Decimal(rate), nullptr, rate);
            mpControlRate->setShowSelectedCaption(false);
        }
    }
    FillSampleRates();
}

// Rebuilds the menu from scratch on each load and refresh, so it follows the controller's present
// list. Without a target, menu or ensemble it changes nothing.
void PrpFuncEnsForm::FillSampleRates() {
    TSModul* module = GetTarget();
    if (module == nullptr || mpSampleRate == nullptr) return;
    TEnsemble* ensemble = EnsembleOf(*module);
    if (ensemble == nullptr) return;
    QX::KGL::PopupMenu& menu = mpSampleRate->getMenu();
    menu.clear();
    if (TTessorn* controller = ControllerOf(*module)) {
        const std::vector<int32_t>& rates = controller->GetSampleRates();
        // Here the id is the position in the controller's list, not the rate as in the
        // control-rate menu. With rates 44100 and 48000 the second item has id 1, and choosing it
        // passes 1 to SelectSampleRate.
        for (size_t i = 0; i < rates.size(); ++i)
            menu.addItem(Decimal(rates[i]), nullptr, static_cast<intptr_t>(i));
    }
    mpSampleRate->setShowSelectedCaption(false);
    // The caption comes from the ensemble, so the current rate shows even when there is no
    // controller and the menu is empty.
    mpSampleRate->setText(Decimal(ensemble->GetSampleRate()).c_str());
}

void PrpFuncEnsForm::RefreshAll() {
    TSModul* module = GetTarget();
    TInstr* instrument = module != nullptr ? OwningInstrument(*module) : nullptr;
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (instrument == nullptr || ensemble == nullptr) return;
    PropertiesForm::RefreshAll();
    ShowSwitch(Switch(kMute), IsModuleMuted(*module));
    ShowSwitch(Switch(kRecallByMidi), instrument->mRecallByMidi != 0);
    ShowFileName(mpFileName, *module);
    // The lock is read from the ensemble, where onControlEvent sets it, and not from the
    // instrument as on the instrument page.
    ShowSwitch(Switch(kPanelLock), ensemble->IsPanelLocked());
    FillSampleRates();
    if (mpControlRate != nullptr) {
        const IAudioProcessing* engine = GetAudioProcessing(ensemble);
        // Without an audio engine there is no rate to show and the caption is blank. The temporary
        // string lives until the end of this call.
        mpControlRate->setText(engine != nullptr ? Decimal(engine->GetControlRate()).c_str() : "");
    }
    ShowSwitch(Switch(kSnapshotMaster), TargetInstrumentOf(*module) == instrument);
    ShowSwitch(Switch(kBpmBySnapshot), ensemble->GetBpmBySnapshot() != 0);
    ShowSwitch(Switch(kEventLoops), !AreEventLoopsOff(*module));
}

bool PrpFuncEnsForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    TInstr* instrument = module != nullptr ? OwningInstrument(*module) : nullptr;
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (instrument == nullptr || ensemble == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    // Kept as a number besides the on/off state because the two menus report the position of the
    // chosen item here.
    const int32_t value = data != nullptr ? static_cast<const QX::KGL::SwitchEvent*>(data)->value : 0;
    const bool state = value != 0;
    switch (controlId) {
    case kPanelLock:
        // Set directly on the ensemble, so unlike the instrument page's lock it leaves no undo
        // step. The observer is then told to update the toolbox.
        ensemble->SetPanelLocked(state);
        if (DocumentObserver* observer = ObserverOf(*ensemble)) observer->UpdateToolbox();
        return true;
    case kBpmBySnapshot:
        Submit(*module,
               std::make_unique<SetSetBPMBySnapshot>(ensemble, ensemble->GetBpmBySnapshot(), state ? 1 : 0),
               "Set BPM by Snapshot");
        return true;
    case kSnapshotMaster:
        MakeSnapshotMaster(*module, *instrument, Switch(kSnapshotMaster));
        return true;
    case kRecallByMidi:
        Submit(*module,
               std::make_unique<SetRecallByMidiCmd>(instrument, instrument->mRecallByMidi, state ? 1 : 0),
               "Recall By Midi");
        return true;
    case kEventLoops:
        EnableEventLoops(*module, state);
        return true;
    case kShowSnapshots:
        if (TTessorn* controller = ControllerOf(*module)) controller->ShowSnapshotsOf(0, instrument, true);
        return true;
    case kSave:
        if (TTessorn* controller = ControllerOf(*module)) controller->OnSaveEnsembleAs();
        return true;
    case kOpenPanel:
        TSModul::OpenPanel(*module, 0);
        return true;
    case kOpenStructure:
        TSModul::OpenStructure(*module, 0);
        return true;
    case kControlRate: {
        // The chosen item's id is the rate; not undoable, and nothing without an audio controller.
        IAudioProcessing* engine = GetAudioProcessing(ensemble);
        // The value is a position in the menu and must be turned into an item first: choosing
        // "400" reports 4, and the item at 4 has id 400.
        const QX::KGL::PopupMenuItem* item =
            mpControlRate != nullptr ? mpControlRate->getMenu().getItem(value) : nullptr;
        if (engine != nullptr && item != nullptr && item->id > 0)
            engine->SetControlRate(static_cast<int32_t>(item->id));
        // Runs even if no rate was set, so the caption returns to the rate the engine really uses.
        RefreshAll();
        return true;
    }
    case kSampleRate:
        if (TTessorn* controller = ControllerOf(*module)) controller->SelectSampleRate(value);
        return true;
    case kMute:
        Submit(*module, std::make_unique<SetMuteCmd>(module, state));
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Info

void PropertiesInfoForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The pointer also serves as the "already wired" mark: the listener is added once, and a load
    // that finds no text field leaves it null for the next attempt.
    if (mpText != nullptr) return;
    mpText = WireControl<QX::KGL::TextEditControl>(*this, kText, this);
    if (mpText != nullptr) mpText->setOptionFlag(true);
}

void PropertiesInfoForm::RefreshAll() {
    if (mpText == nullptr) return;
    TSModul* module = GetTarget();
    bool readOnly = true;
    if (module != nullptr) {
        mpText->setTextString(ModuleInfo(*module));
        const TModDat* data = module->GetModDat();
        // Editing needs both a data record and its infoEditable flag; a module without a record is
        // shown read-only.
        readOnly = data == nullptr || data->infoEditable == 0;
    } else {
        // Clears the previous module's text once there is no target; the look is then the
        // read-only one.
        mpText->setTextString(std::string());
    }
    const int32_t look = readOnly ? 1 : 0;
    // The look is applied when it differs from the last one applied, 1 for read-only and 0 for
    // editable. A font, ground or read-only state changed elsewhere would go unnoticed here until
    // the look switches.
    if (look == mReadOnlyLook) return;
    mReadOnlyLook = look;
    const InfoFieldLook fieldLook = InfoFieldLookFor(readOnly);
    mpText->setReadOnly(fieldLook.readOnly);
    mpText->setFont(fieldLook.font);
    mpText->setBackgroundColour(fieldLook.background);
}

bool PropertiesInfoForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || controlId != kText || code != QX::KGL::kNotifyValueChanged) return false;
    const auto* event = static_cast<const QX::KGL::TextEditEvent*>(data);
    // A notification without text is taken as handled and leaves the info alone. An empty text is
    // different: it goes on to the comparison and can clear the info.
    if (event == nullptr || event->text == nullptr) return true;
    const std::string old = ModuleInfo(*module);
    // Confirming an unchanged text records nothing, so the undo list gets no empty step.
    if (old != event->text)
        Submit(*module, std::make_unique<SetInfoCmd>(module, TStr(old.c_str()), TStr(event->text)),
               "Set Info");
    return true;
}
