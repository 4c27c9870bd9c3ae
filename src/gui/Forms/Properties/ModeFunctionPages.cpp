/*
 * Shows and edits the pages of modules that have a mode, a crossfade curve, sampler flags, a macro
 * file or a tape deck. The mode menu page is the common base for delays, ladder filters and Sample
 * Lookup: derived pages supply the item names and extra controls, handle their own events first
 * and pass the rest down. Most edits go to Submit as commands built from the target's present
 * state, whereas the tape deck page calls the deck directly. OnLoad wires controls once, and
 * RefreshAll reads the module again after an edit or a change of target.
 */
#include "ModeFunctionPages.h"

#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "FunctionPageSupport.h"
#include "LabelControl_KGL.h"
#include "ModeCommands.h"
#include "ModuleSettingCommands.h"
#include "ModuleTypeId.h"
#include "PopupMenu_KGL.h"
#include "SampleFileCommands.h"
#include "SwitchControl_KGL.h"
#include "TAudioFileMap.h"
#include "TMessageText.h"
#include "TRecordBuffer.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <cmath>
#include <exception>
#include <memory>
#include <string>

using namespace function_pages;

namespace mode_pages {

// The position in the list is the mode number stored in the module, so the order must not change.
// The same number reads differently by type: mode 1 is "No Interpolation" on a Multi-Tap Delay but
// "Linear Interpolation" on the others.
std::vector<const char*> DelayQualityItems(int32_t typeId) {
    if (typeId == MT_MultiTapDelay)
        return {"No Interpolation, Controlrate", "No Interpolation", "Linear Interpolation"};
    return {"No Interpolation", "Linear Interpolation", "High Quality Interpolation"};
}

// Gives the mode number a curve switch stands for, or -1 for any other control, which lets the
// event handler use it as its filter as well.
int32_t CurveOfSwitch(int32_t controlId) {
    switch (controlId) {
    case PrpCurveForm::kNone:
        return 3;
    case PrpCurveForm::kLinear:
        return 0;
    case PrpCurveForm::kSine:
        return 1;
    default:
        return -1;
    }
}

// Refuses infinity and NaN and leaves ms untouched then. Other values are limited to 0 through
// 3600000 ms, one hour, before the fraction is cut off: 1.2345 s gives 1234, -2 s gives 0 and 5000
// s gives 3600000. Limiting first keeps the conversion to an integer within range.
bool DeckMillisecondsOf(float seconds, int32_t& ms) {
    if (!std::isfinite(seconds)) return false;
    const double wanted = static_cast<double>(seconds) * 1000.0;
    ms = TruncToInt(std::fmin(std::fmax(wanted, 0.0), 3600000.0));
    return true;
}

void ShowSwitch(QX::KGL::Form& form, int32_t id, bool on) {
    properties::ShowValue(form.getControl(id), static_cast<int32_t>(on ? 1 : 0));
}

// Does nothing when the form has no such control or the control is not a label.
void ShowLabel(QX::KGL::Form& form, int32_t id, const std::string& text) {
    if (auto* label = dynamic_cast<QX::KGL::LabelControl*>(form.getControl(id))) label->setTextString(text);
}

// An event without data reads as off, so callers that would submit a command check data themselves
// first.
bool SwitchOn(const void* data) {
    return data != nullptr && static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0;
}

// Null when the module belongs to no ensemble or the ensemble's observer is not a TTessorn; the
// caller must test for it.
TTessorn* ControllerOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

} // namespace mode_pages

using namespace mode_pages;

// ---------------------------------------------------------------------------------------------
// The mode menu

void PrpModeMenuForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The flag guards the whole block, so WireOwn of a derived page runs once and needs no check
    // of its own.
    if (mWired) return;
    mWired = true;
    mpMode = WireControl<QX::KGL::ButtonMenuControl>(*this, kMode, this);
    FillModeMenu();
    WireOwn();
}

// An empty list leaves the menu as it was. Each item's id is its index, so a choice arrives in the
// event as the mode number itself.
void PrpModeMenuForm::FillModeMenu() {
    const std::vector<const char*> items = ModeItems();
    if (mpMode == nullptr || items.empty()) return;
    QX::KGL::PopupMenu& menu = mpMode->getMenu();
    menu.clear();
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem(items[i], items[i], static_cast<intptr_t>(i));
}

void PrpModeMenuForm::ShowMode() {
    if (mpMode != nullptr && GetTarget() != nullptr) mpMode->setValue(GetTarget()->GetMode());
}

// Returns true for its own event even when nothing is recorded: no data, a number outside 0 to 3,
// or the mode already set. Derived pages call this last, after their own controls.
bool PrpModeMenuForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || controlId != kMode || code != QX::KGL::kNotifyValueChanged) return false;
    if (data == nullptr) return true;
    const int32_t chosen = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
    const int32_t old = module->GetMode();
    if (chosen < 0 || chosen > 3 || chosen == old) return true;
    // The derived page decides which of the two commands stores the mode; both take the old and
    // the new number.
    if (UsesQualityCommand())
        Submit(*module, std::make_unique<SetQualityTypeCmd>(module, old, chosen));
    else
        Submit(*module, std::make_unique<SetInterpolTypeCmd>(module, old, chosen));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Delays

namespace mode_pages {

// These four functions adapt the int32_t delay settings to the long values of the page's number
// handlers.
long DelayPageLength(TSModul& module) {
    return DelayBufferLength(module);
}
void SetDelayPageLength(TSModul& module, long value) {
    SetDelayBufferLength(module, static_cast<int32_t>(value));
}
long DelayPageVoice(TSModul& module) {
    return DelaySaveVoice(module);
}
void SetDelayPageVoice(TSModul& module, long value) {
    SetDelaySaveVoice(module, static_cast<int32_t>(value));
}

} // namespace mode_pages

PrpFuncDelayForm::PrpFuncDelayForm()
    : mBufferLength(this, kBufferLength, "Change Delay Buffer Size", mode_pages::DelayPageLength,
                    mode_pages::SetDelayPageLength) {}

// Without a target the single delay's names are used, so the menu can be filled in OnLoad before a
// module is set.
std::vector<const char*> PrpFuncDelayForm::ModeItems() const {
    return DelayQualityItems(GetTarget() != nullptr ? ModuleTypeOf(*GetTarget()) : MT_SingleDelay);
}

void PrpFuncDelayForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    // The Multi-Tap Delay names its modes otherwise: the menu follows the type shown.
    FillModeMenu();
    // Comes after the refill, because refilling clears the items that the shown mode refers to.
    ShowMode();
}

PrpFuncGCloudDelayForm::PrpFuncGCloudDelayForm()
    : mSelectedVoice(this, kSelectedVoice, "Change Selected Voice", mode_pages::DelayPageVoice,
                     mode_pages::SetDelayPageVoice),
      mBufferLength(this, kBufferLength, "Change Delay Buffer Size", mode_pages::DelayPageLength,
                    mode_pages::SetDelayPageLength) {}

// The type is fixed here, so the items from OnLoad stay right and RefreshAll need not refill the
// menu as the other delay page does.
std::vector<const char*> PrpFuncGCloudDelayForm::ModeItems() const {
    return DelayQualityItems(MT_CloudDelay);
}

void PrpFuncGCloudDelayForm::WireOwn() {
    WireControl<QX::KGL::SwitchControl>(*this, kSaveAudio, this);
}

void PrpFuncGCloudDelayForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    ShowMode();
}

// The save switch acts as a button: its event value is not read, and every change event starts the
// save. Anything else goes to the mode menu's handler.
bool PrpFuncGCloudDelayForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module != nullptr && controlId == kSaveAudio && code == QX::KGL::kNotifyValueChanged) {
        SaveAudioFileAs(*module);
        return true;
    }
    return PrpModeMenuForm::onControlEvent(controlId, code, data);
}

void PrpFuncRampOscForm::RefreshAll() {
    ShowMode();
}

// ---------------------------------------------------------------------------------------------
// Ladder filters

void PrpFuncLadderForm::WireOwn() {
    WireControl<QX::KGL::SwitchControl>(*this, kDistortion, this);
}

// Distortion is one bit of the module's mode flags, separate from the mode number the menu shows.
void PrpFuncLadderForm::RefreshAll() {
    ShowMode();
    if (GetTarget() != nullptr)
        ShowSwitch(*this, kDistortion, (GetTarget()->GetModeFlags() & TSModul::kF1Variant) != 0);
}

bool PrpFuncLadderForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module != nullptr && controlId == kDistortion && code == QX::KGL::kNotifyValueChanged) {
        // The refresh below also runs without data, so the switch ends up showing the module's
        // flag either way.
        if (data != nullptr) Submit(*module, std::make_unique<SetFilterDistortedCmd>(module, SwitchOn(data)));
        RefreshAll();
        return true;
    }
    return PrpModeMenuForm::onControlEvent(controlId, code, data);
}

// ---------------------------------------------------------------------------------------------
// Sample Lookup

void PrpFuncScrubForm::WireOwn() {
    WireControl<QX::KGL::SwitchControl>(*this, kOpen, this);
    WireControl<QX::KGL::SwitchControl>(*this, kStoreSound, this);
}

// The sample map may be null, which is treated like a map without a file name: the label then
// reads "<empty>". Only the file name is shown, without its directory.
void PrpFuncScrubForm::RefreshAll() {
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowSwitch(*this, kStoreSound, (module->GetModeFlags() & TSModul::kF1StoreSamples) != 0);
    ShowMode();
    const TAudioFileMap* map = SampleMapOf(*module);
    const std::string name = map != nullptr ? map->GetFileName().fileName() : std::string();
    ShowLabel(*this, kFileName, name.empty() ? "<empty>" : name);
}

// The open switch works as a button and ignores the event's value, while the store switch passes
// its on or off state to a command. Both refresh the page afterwards, since the file label or the
// flag may have changed.
bool PrpFuncScrubForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged)
        return PrpModeMenuForm::onControlEvent(controlId, code, data);
    if (controlId == kOpen) {
        samplefiles::OpenAudioFile(*module, true);
        RefreshAll();
        return true;
    }
    if (controlId == kStoreSound) {
        if (data != nullptr)
            Submit(*module, std::make_unique<SamplerSetStoreAudioCmd>(module, SwitchOn(data)));
        RefreshAll();
        return true;
    }
    return PrpModeMenuForm::onControlEvent(controlId, code, data);
}

// ---------------------------------------------------------------------------------------------
// Samplers

void PrpSamplerFlagsForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    // Either pointer can stay null, and the other methods then leave that flag alone, so a page
    // may offer just one of the two switches.
    mpOscillatorMode = WireControl<QX::KGL::SwitchControl>(*this, kOscillatorMode, this);
    mpNoStereo = WireControl<QX::KGL::SwitchControl>(*this, kNoStereo, this);
}

// The derived page decides through RefreshesHandlers whether the base refresh runs too. The two
// flags come from different places: a bit of the mode flags and the sampler state flag.
void PrpSamplerFlagsForm::RefreshAll() {
    if (RefreshesHandlers()) PropertiesForm::RefreshAll();
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    if (mpOscillatorMode != nullptr)
        ShowSwitch(*this, kOscillatorMode, (module->GetModeFlags() & TSModul::kF1OscillatorMode) != 0);
    if (mpNoStereo != nullptr) ShowSwitch(*this, kNoStereo, module->GetSamplerStateFlag() != 0);
}

// A control id counts only if its switch was wired. An event for a wired switch without data
// records nothing but still refreshes the page.
bool PrpSamplerFlagsForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    if (controlId == kOscillatorMode && mpOscillatorMode != nullptr) {
        if (data != nullptr) Submit(*module, std::make_unique<SetOscillatorModeCmd>(module, SwitchOn(data)));
    } else if (controlId == kNoStereo && mpNoStereo != nullptr) {
        if (data != nullptr) Submit(*module, std::make_unique<SetStereoAsMonoCmd>(module, SwitchOn(data)));
    } else {
        return false;
    }
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Crossfade curves

PrpFuncRelayM1Form::PrpFuncRelayM1Form()
    : mWrap(
          this, 4, "Relay Wrap Mode", [](TSModul& m) { return static_cast<long>(m.GetWrapMode()); },
          [](TSModul& m, long value) { m.SetWrapMode(static_cast<int32_t>(value)); }) {}

// The "none" switch is wired just on pages that offer it; RefreshAll and onControlEvent ask
// HasNone too, so the three stay in step.
void PrpCurveForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    if (HasNone()) WireControl<QX::KGL::SwitchControl>(*this, kNone, this);
    WireControl<QX::KGL::SwitchControl>(*this, kLinear, this);
    WireControl<QX::KGL::SwitchControl>(*this, kSine, this);
}

void PrpCurveForm::RefreshAll() {
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    PropertiesForm::RefreshAll();
    // With mode 1, for instance, the sine switch goes on and the others off. Mode 2 matches no
    // switch, and mode 3 matches one only where HasNone is true.
    const int32_t curve = module->GetMode();
    // A curve no switch stands for leaves the switches as they are.
    if (CurveOfSwitch(kLinear) != curve && CurveOfSwitch(kSine) != curve && (!HasNone() || curve != 3))
        return;
    for (int32_t id : {kNone, kLinear, kSine})
        if (id != kNone || HasNone()) ShowSwitch(*this, id, CurveOfSwitch(id) == curve);
}

// The control's id alone picks the curve, so the switches act as a radio group. Clicking the curve
// already set records nothing, and the refresh sets the switches from the module again.
bool PrpCurveForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    (void)data;
    TSModul* module = GetTarget();
    const int32_t curve = CurveOfSwitch(controlId);
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || curve < 0 ||
        (controlId == kNone && !HasNone()))
        return false;
    if (curve != module->GetMode()) Submit(*module, std::make_unique<SetXFadeCurveCmd>(module, curve));
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Macro

void PrpFuncMacroForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    WireControl<QX::KGL::SwitchControl>(*this, kSave, this);
    WireControl<QX::KGL::SwitchControl>(*this, kEnableLoops, this);
}

void PrpFuncMacroForm::RefreshAll() {
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowLabel(*this, kFileName, StructureFileName(*module));
    // The module stores the opposite of what the switch says, an "off" flag, hence the negation
    // here and in the event handler.
    ShowSwitch(*this, kEnableLoops, !AreEventLoopsOff(*module));
}

bool PrpFuncMacroForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    if (controlId == kSave) {
        // Without a controller there is nothing to save through, and the event still counts as
        // handled.
        if (TTessorn* controller = mode_pages::ControllerOf(*module)) SaveStructureAs(controller, module);
        return true;
    }
    if (controlId != kEnableLoops) return false;
    // The command runs through the manager itself rather than Submit, so a null manager means no
    // change at all; the refresh then puts the switch back.
    UndoManager* manager = properties::UndoManagerOf(*module);
    if (manager != nullptr && data != nullptr) {
        // Turning the switch on gives false here, because the command takes the "off" state.
        const bool loopsOff = !SwitchOn(data);
        properties::RunCommandGroup(*manager, "Enable Event Loops", [&] {
            manager->Execute(std::make_unique<SetEnableEventLoopsCmd>(module, loopsOff));
        });
    }
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tape decks

void PrpFuncTapedeckForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    WireControl<QX::KGL::ValueEditControl>(*this, kMaxSize, this);
    WireControl<QX::KGL::TextEditControl>(*this, kFileName, this);
    for (int32_t id : {kMemory, kStream, kNewFile, kSelectFile, kSave, kSaveAs, kLoad})
        WireControl<QX::KGL::SwitchControl>(*this, id, this);
}

// The handlers are refreshed even without a deck; the controls read from the deck then keep what
// they show.
void PrpFuncTapedeckForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    TSModul* module = GetTarget();
    TRecordBuffer* deck = module != nullptr ? TapeDeckOf(*module) : nullptr;
    if (deck == nullptr) return;
    if (auto* name = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kFileName)))
        name->setTextString(deck->GetFileName().fileName());
    ShowLabel(*this, kDirectory, deck->GetFileName().directory());
    const bool disk = deck->IsDiskMode();
    // Memory and stream are two views of one flag, so exactly one of the switches is on after each
    // refresh.
    ShowSwitch(*this, kMemory, !disk);
    ShowSwitch(*this, kStream, disk);
    // The deck counts in milliseconds and the field in seconds: 2500 ms shows as 2.5.
    properties::ShowValue(getControl(kMaxSize), static_cast<float>(deck->GetLengthMs()) * 0.001f);
}

// Works on the deck directly and submits no command here. Several actions depend on the deck's
// mode: a new file needs disk mode, while setting the size, saving and loading need memory mode.
// In the wrong mode these leave the deck alone.
bool PrpFuncTapedeckForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    TRecordBuffer* deck = module != nullptr ? TapeDeckOf(*module) : nullptr;
    if (deck == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    // Taken before the switch statement, so every case tests the mode the deck had when the event
    // arrived.
    const bool memory = !deck->IsDiskMode();
    switch (controlId) {
    case kMemory:
        deck->SetDiskMode(false);
        break;
    case kStream:
        deck->SetDiskMode(true);
        break;
    case kSelectFile:
        deck->ChooseFile();
        break;
    case kNewFile:
        if (!memory) deck->NewFile();
        break;
    case kMaxSize: {
        if (!memory) {
            // Returns at once, because the RefreshAll at the end would write the deck's length
            // over this 0.
            properties::ShowValue(getControl(kMaxSize), 0.0f);
            return true;
        }
        int32_t ms = 0;
        const auto* event = static_cast<const QX::KGL::ValueEditEvent*>(data);
        if (event == nullptr || !DeckMillisecondsOf(event->value, ms)) return true;
        // A length the deck refuses by throwing is reported in a message box and goes no further;
        // the refresh below then shows the length the deck really has.
        try {
            deck->SetLengthMs(ms);
        } catch (const std::exception& failure) {
            MessageBoxText(failure.what(), 0);
        }
        break;
    }
    case kSave:
        if (memory) deck->SaveToOwnFile();
        break;
    case kSaveAs:
        if (memory) samplefiles::SaveModuleAudioFile(*module);
        break;
    case kLoad:
        // Loads again from the deck's own file, so a deck without a file name has nothing to load.
        if (memory && deck->HasFileName()) deck->Load(deck->GetFileName());
        break;
    default:
        return false;
    }
    RefreshAll();
    return true;
}
