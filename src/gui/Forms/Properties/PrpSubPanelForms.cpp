/*
 * Shows and edits the look of a panel control, which is kept in one record for each of panels A
 * and B. On a refresh, a form reads a property from both records, and the panelshow functions turn
 * the two values and the view selector into the state of a switch. On a control event, a form
 * checks its target and the event, then executes an undoable command, in most cases for the panels
 * in Mask(). The colour form always writes both panels and takes its chooser from a single static
 * that all its instances share.
 */
#include "PrpSubPanelForms.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "CtrlViewDataCommands.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "ModuleTypeTable.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "ValueEditControl_KGL.h"

#include <cmath>
#include <utility>

namespace panelshow {

int32_t MaskOf(int32_t selector) {
    if (selector == 1) return 1;
    if (selector == 2) return 2;
    return 3;
}

// With both panels selected, A on and B off gives 2, while A and B both off gives 0. With selector
// 1 the same pair gives 1, because B is not looked at.
int32_t SwitchState(int32_t selector, bool a, bool b) {
    switch (MaskOf(selector)) {
    case 1:
        return a ? 1 : 0;
    case 2:
        return b ? 1 : 0;
    default:
        return a == b ? (a ? 1 : 0) : 2;
    }
}

// For both panels with a = 4 and b = 2, the switches of values 4 and 2 get `mixed` and the switch
// of value 0 gets 0. `mixed` plays no part when one panel is selected or the two agree.
int32_t GroupState(int32_t selector, int32_t a, int32_t b, int32_t value, int32_t mixed) {
    switch (MaskOf(selector)) {
    case 1:
        return a == value ? 1 : 0;
    case 2:
        return b == value ? 1 : 0;
    default:
        if (a == b) return a == value ? 1 : 0;
        return a == value || b == value ? mixed : 0;
    }
}

bool Differs(int32_t selector, int32_t a, int32_t b) {
    return MaskOf(selector) == 3 && a != b;
}

} // namespace panelshow

namespace {

// The records' values on both panels (a panel without a record reads as panel A's).
template <class T>
std::pair<T, T> BothValues(const CtrlViewData* a, const CtrlViewData* b,
                           const std::function<T(const CtrlViewData&)>& value) {
    // At least one record must be non-null, since both results are read through a dereference; the
    // callers return early when neither exists. Using the one record twice makes the two values
    // equal, so a missing panel never shows as a difference.
    const CtrlViewData* first = a != nullptr ? a : b;
    const CtrlViewData* second = b != nullptr ? b : a;
    return {value(*first), value(*second)};
}

// The value a final number field event gives a size, rounded to the nearest integer with halves to
// even; false for drag steps and refused values.
bool SizeOfEvent(const QX::KGL::Control* control, const void* data, int32_t& out) {
    const auto* field = dynamic_cast<const QX::KGL::ValueEditControl*>(control);
    if (field == nullptr || data == nullptr) return false;
    const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
    float value = 0.0f;
    if (!event.final ||
        !properties::FloatFromField(event.value, field->getMinimum(), field->getMaximum(), value))
        return false;
    // With the default rounding mode 40.5 becomes 40 and 41.5 becomes 42. Rounding comes before
    // the truncation, which by itself would turn 41.9 into 41.
    out = TruncToInt(std::nearbyint(value));
    return true;
}

// The inverse of the pairing in kSizeIds and kSizeClasses below: switch 1 stores 4, switch 4
// stores 2 and switch 5 stores 0. Both must change together, or a press would light a different
// switch than the one pressed.
int32_t SizeClassOfSwitch(int32_t id) {
    return id == 1 ? 4 : id == 4 ? 2 : 0;
}

// The type form also uses these ids, with its own values 0, 1 and 2, so a change here reaches
// beyond the size forms.
constexpr int32_t kSizeIds[3] = {1, 4, 5};
constexpr int32_t kSizeClasses[3] = {4, 2, 0};

} // namespace

// --- PrpPanelForm ---

const CtrlViewData* PrpPanelForm::Panel(int32_t panel) const {
    const TSModul* module = GetTarget();
    const ICtrlData* data = module != nullptr ? ControlDataOf(*module) : nullptr;
    return data != nullptr ? data->GetData(panel) : nullptr;
}

// Tries the new size on each selected record without storing it. The other dimension stays that
// record's own, so panels with different heights are each tested with their own height. If
// FitCtrlSize brings a typed 500 back to a width the record already has, that panel counts as
// unchanged; one changed panel is enough for true.
bool PrpPanelForm::SizeChanges(int32_t size, bool width) const {
    const int32_t mask = Mask();
    for (int32_t panel : {1, 2}) {
        const CtrlViewData* record = Panel(panel);
        // The panel numbers 1 and 2 are also the bits of the mask, so mask 3 lets both through.
        if (record == nullptr || (mask & panel) == 0) continue;
        const TPoint now = record->GetCtrlSize();
        if (record->FitCtrlSize(width ? TPoint(size, now.y) : TPoint(now.x, size)) != now) return true;
    }
    return false;
}

// Without any record the switch keeps the state it had, as there is no value to show.
void PrpPanelForm::ShowSwitch(int32_t id, const std::function<bool(const CtrlViewData&)>& on) const {
    const CtrlViewData* a = Panel(1);
    const CtrlViewData* b = Panel(2);
    if (a == nullptr && b == nullptr) return;
    const auto [va, vb] = BothValues<bool>(a, b, on);
    ShowState(id, panelshow::SwitchState(GetViewSelector(), va, vb));
}

void PrpPanelForm::ShowGroup(const int32_t* ids, const int32_t* values, int32_t count,
                             const std::function<int32_t(const CtrlViewData&)>& value, int32_t mixed) const {
    const CtrlViewData* a = Panel(1);
    const CtrlViewData* b = Panel(2);
    if (a == nullptr && b == nullptr) return;
    const auto [va, vb] = BothValues<int32_t>(a, b, value);
    // Every switch of the group is written, so one that was lit before is cleared when its value
    // no longer applies.
    for (int32_t i = 0; i < count; ++i)
        ShowState(ids[i], panelshow::GroupState(GetViewSelector(), va, vb, values[i], mixed));
}

void PrpPanelForm::ShowPanelNumber(int32_t id,
                                   const std::function<int32_t(const CtrlViewData&)>& value) const {
    auto* field = WiredAs<QX::KGL::ValueEditControl>(id);
    const CtrlViewData* a = Panel(1);
    const CtrlViewData* b = Panel(2);
    if (field == nullptr || (a == nullptr && b == nullptr)) return;
    const auto [va, vb] = BothValues<int32_t>(a, b, value);
    const int32_t mask = Mask();
    // Panel B's number is used only when B alone is selected; otherwise the field gets A's. The
    // "?" has to come after this call, as it replaces the text of the number just set.
    field->setValue(static_cast<float>(mask == 2 ? vb : va), false, 0, nullptr, true);
    if (panelshow::Differs(GetViewSelector(), va, vb)) field->setText("?");
}

// --- PrpSubColorForm ---

namespace {
// A function-local static, created on first use and empty until SetChooser fills it. While it is
// empty, ChooseCustomColour falls back to ChooseColourOverForm.
PrpSubColorForm::Chooser& ColourChooser() {
    static PrpSubColorForm::Chooser chooser;
    return chooser;
}
} // namespace

// Handing back the previous chooser lets a caller put it back afterwards; passing an empty one
// restores the fallback.
PrpSubColorForm::Chooser PrpSubColorForm::SetChooser(Chooser chooser) {
    return std::exchange(ColourChooser(), std::move(chooser));
}

void PrpSubColorForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    // The scheme is the part of the style above the low 16 bits: 131072 >> 16 is 2, which lights
    // switch 5. The custom scheme 327680 gives 5, which matches none of these values, so all five
    // switches go dark.
    const int32_t values[5] = {0, 1, 2, 3, 4};
    // The colour group shows 1 on each scheme either panel has.
    ShowGroup(
        kColourSwitches, values, 5, [](const CtrlViewData& d) { return d.GetStyle() >> 16; }, 1);
}

bool PrpSubColorForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    if (controlId == 19 || controlId == 20) {
        ChooseCustomColour(controlId == 19);
        return true;
    }
    // The new switch state is not consulted, so pressing a lit colour chooses it again. The
    // position in kColourSwitches is the scheme: switch 11 is at index 3 and sends 196608, which
    // the refresh shifts back to 3.
    for (int32_t index = 0; index < 5; ++index) {
        if (controlId != kColourSwitches[index]) continue;
        Execute(std::make_unique<LampBiViewDataChooseDesignColorCmd>(
            module, PropertiesStackedForm::kBothPanels, index * 65536));
        // Lights the pressed switch and clears the other four, which also relights a switch that
        // its own press had turned off.
        for (int32_t other = 0; other < 5; ++other)
            ShowState(kColourSwitches[other], other == index ? 1 : 0);
        return true;
    }
    return false;
}

void PrpSubColorForm::ChooseCustomColour(bool on) {
    TSModul* module = GetTarget();
    const auto* lamp = dynamic_cast<const LampBiViewData*>(Panel(1));
    if (module == nullptr || lamp == nullptr) return;
    if (QX::KGL::Control* button = Wired(on ? 19 : 20); button != nullptr && button->hasKeyFocus())
        button->setKeyFocus(false);
    // The preset comes from panel A's record alone, although the chosen colour is written to both
    // panels.
    const uint32_t initial = on ? lamp->mOnColour : lamp->mOffColour;
    TEnsemble* ensemble = EnsembleOf(*module);
    TTessorn* controller = ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
    // Cleared before the chooser opens, so that a set flag afterwards can only mean that the
    // properties were cleared in the meantime.
    if (controller != nullptr) controller->ResetPropertiesCleared();
    uint32_t colour = initial;
    const bool chosen =
        ColourChooser() ? ColourChooser()(*this, colour) : ChooseColourOverForm(*this, colour);
    if (!chosen) return;
    // The window may have let go of the module while the chooser was open.
    if (controller != nullptr && controller->PropertiesWereCleared()) {
        controller->ResetPropertiesCleared();
        return;
    }
    // Confirming the preset colour unchanged records no step.
    if (colour == initial) return;
    const int32_t both = PropertiesStackedForm::kBothPanels;
    // The three commands run as one named group: the scheme becomes custom, the colour is stored
    // as the on or off colour, and the style is set to 327680 on both panels.
    ExecuteGroup(on ? "Set On Color" : "Set Off Color", [&] {
        UndoManager* manager = properties::UndoManagerOf(*module);
        if (manager == nullptr) return;
        manager->Execute(std::make_unique<LampBiViewDataChooseDesignColorCmd>(module, both, kCustomScheme));
        manager->Execute(std::make_unique<LampBiViewDataChooseColorCmd>(module, both, colour, on));
        manager->Execute(std::make_unique<CtrlViewDataCmd>(
            module, both, kCustomScheme, "Set Color", [](const CtrlViewData& d) { return d.GetStyle(); },
            [](CtrlViewData& d, int32_t style) { d.SetStyle(style); }));
    });
    RefreshAll();
}

// --- PrpSubPanelSelectForm ---

void PrpSubPanelSelectForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    const int32_t selector = GetViewSelector();
    const int32_t ids[3] = {23157, 23158, 23159};
    const int32_t selectors[3] = {1, 2, PropertiesStackedForm::kBothPanels};
    // Unlike MaskOf, which takes any other selector as both panels, this form leaves its switches
    // as they are when the selector is none of the three.
    bool known = false;
    for (int32_t s : selectors)
        known = known || s == selector;
    if (!known) return;
    for (int32_t i = 0; i < 3; ++i)
        if (auto* control = dynamic_cast<QX::KGL::SwitchControl*>(getControl(ids[i])))
            control->setState(selectors[i] == selector ? 1 : 0);
}

// --- Sizes ---

void PrpSubSizeKnobForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    // With both panels selected, A at class 4 and B at class 0, switches 1 and 5 show 2 and switch
    // 4 shows 0.
    ShowGroup(kSizeIds, kSizeClasses, 3, [](const CtrlViewData& d) { return d.GetSizeStyle(); });
}

bool PrpSubSizeKnobForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    // The switch's size whatever its new state: pressing the current size again records a step.
    Execute(std::make_unique<CtrlViewDataCmd>(
        module, Mask(), SizeClassOfSwitch(controlId), "Set Size",
        [](const CtrlViewData& d) { return d.GetSizeStyle(); },
        [](CtrlViewData& d, int32_t style) { d.SetSizeStyle(style); }));
    // Rewrites all three switches from the records, so the previous size goes dark and the pressed
    // switch stays lit even if the press had turned it off.
    RefreshAll();
    return true;
}

void PrpSubSizeSetDefaultForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    ShowGroup(kSizeIds, kSizeClasses, 3, [](const CtrlViewData& d) { return d.GetDefaultSize(); });
}

bool PrpSubSizeSetDefaultForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    Execute(std::make_unique<CtrlViewDataDefaultSizeCmd>(module, Mask(), SizeClassOfSwitch(controlId)));
    RefreshAll();
    return true;
}

void PrpSubSizeFaderForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    ShowPanelNumber(1, [](const CtrlViewData& d) { return d.GetCtrlSize().x; });
}

bool PrpSubSizeFaderForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || controlId != 1 || code != QX::KGL::kNotifyValueChanged || Wired(1) == nullptr)
        return false;
    int32_t length = 0;
    // The last argument 1 names the width, since the length of a fader is kept in x. The event
    // counts as handled even when the value is refused, is a drag step or changes nothing.
    if (SizeOfEvent(Wired(1), data, length) && SizeChanges(length, true))
        Execute(std::make_unique<CtrlViewDataCtrlSizeCmd>(module, Mask(), length, 1));
    return true;
}

void PrpSubSizeXYForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    ShowPanelNumber(1, [](const CtrlViewData& d) { return d.GetCtrlSize().x; });
    ShowPanelNumber(5, [](const CtrlViewData& d) { return d.GetCtrlSize().y; });
}

bool PrpSubSizeXYForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || (controlId != 1 && controlId != 5) || code != QX::KGL::kNotifyValueChanged ||
        Wired(controlId) == nullptr)
        return false;
    int32_t size = 0;
    // Control 1 edits the width and control 5 the height. The same choice must go to SizeChanges
    // and to the command, or the test would be made on the other dimension.
    if (SizeOfEvent(Wired(controlId), data, size) && SizeChanges(size, controlId == 1))
        Execute(std::make_unique<CtrlViewDataCtrlSizeCmd>(module, Mask(), size, controlId == 1 ? 1 : 0));
    return true;
}

// --- SubType ---

namespace {

// 0 knob, 1 horizontal fader, 2 vertical fader, -1 another kind.
int32_t TypeOf(const CtrlViewData& d) {
    // The kind must match exactly: style 65536 with orientation bit 64 set gives 1, and without
    // that bit 2. The result -1 equals none of the group's values, so such a control lights no
    // switch.
    const int32_t kind = d.GetStyle();
    if (kind == 0) return 0;
    if (kind != PrpSubTypeForm::kFaderKind) return -1;
    return (d.GetOrientation() & PrpSubTypeForm::kHorizontal) != 0 ? 1 : 2;
}

} // namespace

void PrpSubTypeForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    const int32_t values[3] = {0, 1, 2};
    ShowGroup(kSizeIds, values, 3, TypeOf);
}

bool PrpSubTypeForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    struct Choice {
        const char* group;
        int32_t orientation;
        const char* orientationName;
        int32_t kind;
        const char* kindName;
    };
    // The orientation is written as a whole, not as a single bit: choosing the knob or the
    // vertical fader stores 0, so a former horizontal fader leaves no 64 behind.
    static constexpr Choice kKnob{"Knob", 0, "Set Vert", 0, "Set Knob"};
    static constexpr Choice kFaderX{"Fader X", kHorizontal, "Set Horz", kFaderKind, "Set Fader "};
    static constexpr Choice kFaderY{"Fader Y", 0, "Set Vert", kFaderKind, "Set Fader"};
    const Choice& choice = controlId == 1 ? kKnob : controlId == 4 ? kFaderX : kFaderY;
    const int32_t mask = Mask();
    ExecuteGroup(choice.group, [&] {
        UndoManager* manager = properties::UndoManagerOf(*module);
        if (manager == nullptr) return;
        manager->Execute(std::make_unique<CtrlViewDataCmd>(
            module, mask, choice.orientation, choice.orientationName,
            [](const CtrlViewData& d) { return d.GetOrientation(); },
            [](CtrlViewData& d, int32_t value) { d.SetOrientation(value); }));
        manager->Execute(std::make_unique<CtrlViewDataCmd>(
            module, mask, choice.kind, choice.kindName, [](const CtrlViewData& d) { return d.GetStyle(); },
            [](CtrlViewData& d, int32_t value) { d.SetStyle(value); }));
    });
    RefreshAll();
    return true;
}

// --- SubSwitch ---

namespace {

bool HasOneToggle(const CtrlViewData& d) {
    return (d.GetFlags() & SwitchOneToggleCmd::kOneToggleBit) != 0;
}

} // namespace

void PrpSubSwitchForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    // The option bit means hidden, so the switch shows its inverse, and the handler below passes
    // !on: switching on stores 0.
    ShowSwitch(2, [](const CtrlViewData& d) { return d.GetOptionBit3() == 0; });
    ShowSwitch(4, HasOneToggle);
}

bool PrpSubSwitchForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    const bool on = state != 0;
    if (controlId == 2) {
        Execute(std::make_unique<CtrlViewDataBoolCmd>(
            module, Mask(), !on, "Set Port Labels",
            [](const CtrlViewData& d) { return d.GetOptionBit3() != 0; },
            [](CtrlViewData& d, bool hidden) { d.SetOptionBit3(hidden ? 1 : 0); }));
    } else {
        Execute(std::make_unique<SwitchOneToggleCmd>(module, Mask(), on));
    }
    return true;
}

// --- Visibility ---

namespace {

bool LabelHidden(const CtrlViewData& d) {
    return d.IsLabelHidden() != 0;
}
bool ValueHidden(const CtrlViewData& d) {
    return d.IsValueHidden() != 0;
}
bool PictureHidden(const CtrlViewData& d) {
    return d.IsPictureHidden() != 0;
}

// The visibility switches that "SubVisibility" and the forms derived from it share: executes the
// command of the switch and answers true, or false for another control.
bool SubmitVisibility(TSModul& module, int32_t mask, int32_t controlId, bool on,
                      const std::function<void(std::unique_ptr<BaseCommand>)>& execute) {
    // Cases 1, 4 and 3 store a hidden flag and therefore take !on, while case 5 stores visibility
    // itself and takes `on` directly. Mixing these up would invert the switch against what the
    // refresh shows.
    switch (controlId) {
    case 1:
        execute(std::make_unique<CtrlViewDataBoolCmd>(
            &module, mask, !on, "Set Label Visibility", LabelHidden,
            [](CtrlViewData& d, bool h) { d.SetLabelHidden(h ? 1 : 0); }));
        return true;
    case 4:
        execute(std::make_unique<CtrlViewDataBoolCmd>(
            &module, mask, !on, "Set Value Visibility", ValueHidden,
            [](CtrlViewData& d, bool h) { d.SetValueHidden(h ? 1 : 0); }));
        return true;
    case 3: {
        // A tape deck's picture is one on both panels.
        const int32_t panels =
            IsTapeDeckType(ModuleTypeOf(module)) ? PropertiesStackedForm::kBothPanels : mask;
        execute(std::make_unique<CtrlViewDataBoolCmd>(
            &module, panels, !on, "Set Picture Visibility", PictureHidden,
            [](CtrlViewData& d, bool h) { d.SetPictureHidden(h ? 1 : 0); }));
        return true;
    }
    case 5:
        execute(std::make_unique<CtrlViewDataVisibleCmd>(&module, mask, on, "Set Control Visibility"));
        return true;
    default:
        return false;
    }
}

} // namespace

void PrpSubVisibleForm::RefreshAll() {
    PrpPanelForm::RefreshAll();
    // The checks let derived forms with fewer controls reuse this refresh: the label form wires 1,
    // 5 and 6, so 4 and 3 are skipped there.
    if (Wired(1) != nullptr) ShowSwitch(1, [](const CtrlViewData& d) { return !LabelHidden(d); });
    if (Wired(4) != nullptr) ShowSwitch(4, [](const CtrlViewData& d) { return !ValueHidden(d); });
    if (Wired(3) != nullptr) ShowSwitch(3, [](const CtrlViewData& d) { return !PictureHidden(d); });
    if (Wired(5) != nullptr) ShowSwitch(5, [](const CtrlViewData& d) { return d.IsVisible(); });
}

bool PrpSubVisibleForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    return SubmitVisibility(*module, Mask(), controlId, state != 0,
                            [this](std::unique_ptr<BaseCommand> command) { Execute(std::move(command)); });
}

void PrpSubVisibleLabelForm::RefreshAll() {
    PrpSubVisibleForm::RefreshAll();
    // Only class 4 counts as small. Class 2 shows as off just like 0, and switching off stores 0.
    ShowSwitch(6, [](const CtrlViewData& d) { return d.GetSizeStyle() == 4; });
}

bool PrpSubVisibleLabelForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    // The other switches go to the base handler, which reads the state again from the same event.
    if (controlId != 6) return PrpSubVisibleForm::onControlEvent(controlId, code, data);
    Execute(std::make_unique<CtrlViewDataCmd>(
        module, Mask(), state != 0 ? 4 : 0, "Set Label/Value Size",
        [](const CtrlViewData& d) { return d.GetSizeStyle(); },
        [](CtrlViewData& d, int32_t style) { d.SetSizeStyle(style); }));
    return true;
}

void PrpSubVisibleMtrForm::RefreshAll() {
    PrpSubVisibleForm::RefreshAll();
    // Paired by position with kSizeClasses: 16 is class 4, 17 is class 2 and 23 is class 0. The
    // handler repeats this pairing and must agree with it.
    const int32_t ids[3] = {16, 17, 23};
    ShowGroup(ids, kSizeClasses, 3, [](const CtrlViewData& d) { return d.GetSizeStyle(); });
}

bool PrpSubVisibleMtrForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    // The size switches are handled here because SubmitVisibility answers false for their ids.
    if (controlId != 16 && controlId != 17 && controlId != 23)
        return PrpSubVisibleForm::onControlEvent(controlId, code, data);
    const int32_t size = controlId == 16 ? 4 : controlId == 17 ? 2 : 0;
    Execute(std::make_unique<CtrlViewDataCmd>(
        module, Mask(), size, "Set Label/Value Size", [](const CtrlViewData& d) { return d.GetSizeStyle(); },
        [](CtrlViewData& d, int32_t style) { d.SetSizeStyle(style); }));
    RefreshAll();
    return true;
}
