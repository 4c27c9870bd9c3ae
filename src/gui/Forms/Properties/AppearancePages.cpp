/*
 * Property pages translate between a module's stored view settings and the controls that show
 * them. RefreshAll carries data from the model to the controls, and onControlEvent carries it back
 * by wrapping the new value in a command object and handing it to Execute. Each override calls its
 * base class first, and an event the base reports as handled goes no further. Settings are kept
 * per panel, so pages read PanelData(1) and PanelData(2) and the current view selector, and a
 * switch can show state 2 when the panels disagree. Text typed into grid cells goes through the
 * parsers in the appearance namespace before a command is built.
 */
#include "AppearancePages.h"

#include "CtrlViewData.h"
#include "CtrlViewDataCommands.h"
#include "DocumentAccess.h"
#include "GridParams.h"
#include "ListControl_KGL.h"
#include "PopupMenu_KGL.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "ViewParamsCommands.h"
#include "ZoomParams.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Passed to a command in place of GetViewSelector() where a setting is written to the two panels
// together, such as the control size or the text alignment.
constexpr int32_t kBoth = PropertiesStackedForm::kBothPanels;

// The getter and setter pairs from here on are plain functions so that CtrlViewDataCmd and
// CtrlViewDataBoolCmd can take them as arguments. Both halves of a pair handed to a command must
// address the same property.
int32_t Style(const CtrlViewData& d) {
    return d.GetStyle();
}
void SetStyle(CtrlViewData& d, int32_t v) {
    d.SetStyle(v);
}
int32_t FrameStyle(const CtrlViewData& d) {
    return d.GetFrameStyle();
}
void SetFrameStyle(CtrlViewData& d, int32_t v) {
    d.SetFrameStyle(v);
}
int32_t SizeStyle(const CtrlViewData& d) {
    return d.GetSizeStyle();
}
void SetSizeStyle(CtrlViewData& d, int32_t v) {
    d.SetSizeStyle(v);
}
int32_t Orientation(const CtrlViewData& d) {
    return d.GetOrientation();
}
void SetOrientation(CtrlViewData& d, int32_t v) {
    d.SetOrientation(v);
}
// The boolean pairs turn the stored integer into a bool on reading and write exactly 1 or 0.
bool OptionBit3(const CtrlViewData& d) {
    return d.GetOptionBit3() != 0;
}
void SetOptionBit3(CtrlViewData& d, bool on) {
    d.SetOptionBit3(on ? 1 : 0);
}
// The three "Off" pairs work on hidden flags, so they carry the opposite sense of the page's
// visibility switches. Callers pass !on: a switch turned on writes false here and thereby 0 into
// the hidden flag.
bool LabelOff(const CtrlViewData& d) {
    return d.IsLabelHidden() != 0;
}
void SetLabelOff(CtrlViewData& d, bool on) {
    d.SetLabelHidden(on ? 1 : 0);
}
bool ValueOff(const CtrlViewData& d) {
    return d.IsValueHidden() != 0;
}
void SetValueOff(CtrlViewData& d, bool on) {
    d.SetValueHidden(on ? 1 : 0);
}
bool PictureOff(const CtrlViewData& d) {
    return d.IsPictureHidden() != 0;
}
void SetPictureOff(CtrlViewData& d, bool on) {
    d.SetPictureHidden(on ? 1 : 0);
}

// The state of a menu choice (the chosen item's index) or of a switch.
bool EventValue(int32_t code, const void* data, int32_t& value) {
    // The payload is cast without a type check, so callers must first make sure that the event
    // comes from a menu or a switch. On false, value keeps what it held before.
    if (code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    value = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
    return true;
}

// A field's final value, rounded half away from zero, within the field's range.
bool FinalInteger(const QX::KGL::Control* control, const void* data, int32_t& value) {
    return properties::ValueOfEvent<QX::KGL::ValueEditControl>(control, data, value);
}

// A null control or one that is not a button menu is passed over, because dynamic_cast then yields
// null. Callers can therefore hand in the result of Wired() directly.
void Select(QX::KGL::Control* control, int32_t item) {
    if (auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(control)) menu->setValue(item);
}

// The menu shows no choice: no item selected, an empty caption.
void ClearMenu(QX::KGL::Control* control) {
    auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(control);
    if (menu == nullptr) return;
    menu->setValue(-1);
    menu->setTextString("");
}

// Puts text that is not a number into a numeric field, which ShowCommonSize needs for its "?".
void ShowText(QX::KGL::Control* control, const char* text) {
    if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(control)) field->setText(text);
}

} // namespace

// --- Cell texts ----------------------------------------------------------------------------------

namespace appearance {

namespace {
// The whole text as a finite number; false for anything else (leading blanks, trailing characters,
// NaN, infinities, an empty text).
bool WholeNumber(const std::string& text, double& value) {
    // strtod skips leading white space by itself, so " 5" would pass the end check below unless it
    // is turned away here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) return false;
    // strtod sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // from an earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // For "12a" the end pointer stops at the "a", short of the text's end, so the text is refused.
    // "1e999" overflows and sets ERANGE, while "inf" and "nan" parse completely and are caught by
    // isfinite.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}
// The whole text as a 32-bit integer (digits only after an optional sign).
bool WholeInteger(const std::string& text, int32_t& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) return false;
    errno = 0;
    char* end = nullptr;
    // long long has at least 64 bits, so "3000000000" parses and is then refused by the range
    // check below; casting it straight to int32_t would yield some other number. "1.5" fails
    // earlier, since parsing stops at the point.
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    if (parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}
} // namespace

// Turns the text of a step cell into a step, with negative numbers raised to zero. On false the
// caller's step is untouched.
bool GridStepOfText(const std::string& text, float& step) {
    double value = 0.0;
    // The magnitude is tested before the cast because converting a double beyond float's range is
    // undefined. The test also comes before the clamp, so "-3" becomes 0 but "-1e39" is refused
    // like "1e39".
    if (!WholeNumber(text, value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
    step = value < 0.0 ? 0.0f : static_cast<float>(value);
    return true;
}

// Levels below 1 are raised rather than refused: "0" and "-5" both give 1. Text that is no 32-bit
// integer, such as "2.5", returns false and leaves level unchanged.
bool GridLevelOfText(const std::string& text, int32_t& level) {
    int32_t value = 0;
    if (!WholeInteger(text, value)) return false;
    level = value < 1 ? 1 : value;
    return true;
}

// Integers outside 0 to 255 are clamped, so "300" gives 255 and "-1" gives 0. A number too large
// for 32 bits is refused instead of clamped, because WholeInteger fails first.
bool ColourComponentOfText(const std::string& text, int32_t& component) {
    int32_t value = 0;
    if (!WholeInteger(text, value)) return false;
    component = value < 0 ? 0 : value > 255 ? 255 : value;
    return true;
}

} // namespace appearance

// --- Switches and lists --------------------------------------------------------------------------

PrpAppearSwitchBaseForm::PrpAppearSwitchBaseForm(PropertiesAppearanceForm* owner, int32_t panelSelectId,
                                                 int32_t visibilityId, int32_t styleMenuId, int32_t sizeId,
                                                 int32_t knobSizeId, std::initializer_list<int32_t> wired)
    : PrpAppearBaseForm(owner, panelSelectId, wired), mVisibility(this, visibilityId), mSize(this, sizeId),
      mKnobSize(this, knobSizeId), mStyleMenuId(styleMenuId) {}

void PrpAppearSwitchBaseForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    if (GetTarget() == nullptr) return;
    // When the panels hold different styles no single item would be true, so the menu is emptied
    // instead of showing one panel's style.
    if (PanelsDiffer(Style)) {
        ClearMenu(Wired(mStyleMenuId));
        return;
    }
    const int32_t style = ChosenValue(Style);
    // This is the reverse of the kStyles table in onControlEvent, and the two must change
    // together. Style 131072 selects item 2, and a stored value outside the three listed ones
    // falls back to item 0.
    Select(Wired(mStyleMenuId), style == 65536 ? 1 : style == 131072 ? 2 : style == 262144 ? 3 : 0);
}

bool PrpAppearSwitchBaseForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    int32_t item = 0;
    if (GetTarget() == nullptr || controlId != mStyleMenuId || !EventValue(code, data, item)) return false;
    static const struct {
        int32_t style;
        const char* name;
    } kStyles[] = {{0, "Set Buttons"}, {65536, "Set Menu"}, {131072, "Set List"}, {262144, "Set Spin"}};
    // The item is an index into kStyles, so it must be checked first. An index outside the table,
    // such as the -1 of a cleared menu, is consumed without running a command.
    if (item >= 0 && item < 4)
        Execute(std::make_unique<CtrlViewDataCmd>(GetTarget(), GetViewSelector(), kStyles[item].style,
                                                  kStyles[item].name, Style, SetStyle));
    return true;
}

void PrpAppearListForm::RefreshAll() {
    PrpAppearSwitchBaseForm::RefreshAll();
    if (GetTarget() == nullptr) return;
    // The switch is the inverse of the stored bit: entries count as shown while option bit 3 is 0.
    ShowChosenSwitch(kShowEntries, [](const CtrlViewData& d) { return d.GetOptionBit3() == 0 ? 1 : 0; });
    // This switch mirrors the bit 0x10 of the flags word and is written by a command of its own
    // rather than through a getter and setter pair.
    ShowChosenSwitch(kOneToggle, [](const CtrlViewData& d) { return (d.GetFlags() & 0x10) != 0 ? 1 : 0; });
}

bool PrpAppearListForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearSwitchBaseForm::onControlEvent(controlId, code, data)) return true;
    int32_t state = 0;
    // The id test stands before SwitchState, so an event from another control is never decoded as
    // a switch.
    if (GetTarget() == nullptr || (controlId != kShowEntries && controlId != kOneToggle) ||
        !SwitchState(controlId, code, data, state))
        return false;
    // Passing state == 0 keeps the inversion of RefreshAll: turning the switch on gives state 1,
    // hence false, which clears the option bit.
    if (controlId == kShowEntries)
        Execute(std::make_unique<CtrlViewDataBoolCmd>(GetTarget(), GetViewSelector(), state == 0,
                                                      "Set Entries", OptionBit3, SetOptionBit3));
    else
        Execute(std::make_unique<ListOneToggleCmd>(GetTarget(), GetViewSelector(), state != 0));
    return true;
}

// --- Lamps and pictures --------------------------------------------------------------------------

namespace {
// "Has Frame" of the lamps: frame style 8 on one panel; with both chosen, panel A's when the two
// panels agree on having a frame style at all, else state 2.
int32_t LampFrameState(const CtrlViewData* a, const CtrlViewData* b, int32_t selector) {
    // A result of -1 means that the panel data needed for an answer is absent, and both lamp pages
    // then leave their switch as it is.
    if (selector == 1 || selector == 2) {
        const CtrlViewData* d = selector == 1 ? a : b;
        return d == nullptr ? -1 : d->GetFrameStyle() == 8 ? 1 : 0;
    }
    if (a == nullptr || b == nullptr) return -1;
    // Only zero against non-zero counts as a difference. Styles 0 and 8 give 2, while 8 on panel A
    // with 16 on panel B gives 1, and the reverse gives 0.
    if ((a->GetFrameStyle() == 0) != (b->GetFrameStyle() == 0)) return 2;
    return a->GetFrameStyle() == 8 ? 1 : 0;
}
} // namespace

void PrpAppearLampForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    const int32_t state = LampFrameState(PanelData(1), PanelData(2), GetViewSelector());
    if (state >= 0) ShowState(kHasFrame, state);
}

bool PrpAppearLampForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    int32_t state = 0;
    if (GetTarget() == nullptr || !SwitchState(kHasFrame, code, data, state) || controlId != kHasFrame)
        return false;
    // On stores frame style 8 and off stores 0, so switching off also replaces a style other than
    // 8.
    Execute(std::make_unique<CtrlViewDataCmd>(GetTarget(), GetViewSelector(), state != 0 ? 8 : 0,
                                              "Set Lamp Frame", FrameStyle, SetFrameStyle));
    return true;
}

// Works from the same LampFrameState as PrpAppearLampForm, and its handler issues the same
// command, so a change to the meaning of the lamp frame concerns both pages.
void PrpAppearLampRGBForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    const int32_t state = LampFrameState(PanelData(1), PanelData(2), GetViewSelector());
    if (state >= 0) ShowState(kHasFrame, state);
}

bool PrpAppearLampRGBForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    int32_t state = 0;
    if (GetTarget() == nullptr || controlId != kHasFrame || !SwitchState(kHasFrame, code, data, state))
        return false;
    Execute(std::make_unique<CtrlViewDataCmd>(GetTarget(), GetViewSelector(), state != 0 ? 8 : 0,
                                              "Set Lamp Frame", FrameStyle, SetFrameStyle));
    return true;
}

void PrpAppearPictureForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    const CtrlViewData* a = PanelData(1);
    const CtrlViewData* b = PanelData(2);
    const int32_t selector = GetViewSelector();
    if (selector == 1 || selector == 2) {
        // With one panel chosen the switch shows option bit 3 rather than the frame style, the
        // same property that onControlEvent writes through SetOptionBit3.
        if (const CtrlViewData* d = PanelData(selector)) ShowState(kHasFrame, d->GetOptionBit3());
        return;
    }
    if (a == nullptr || b == nullptr) return;
    ShowState(kHasFrame, (a->GetFrameStyle() == 0) != (b->GetFrameStyle() == 0) ? 2 : a->GetOptionBit3());
}

bool PrpAppearPictureForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    int32_t state = 0;
    if (GetTarget() == nullptr || controlId != kHasFrame || !SwitchState(kHasFrame, code, data, state))
        return false;
    Execute(std::make_unique<CtrlViewDataBoolCmd>(GetTarget(), GetViewSelector(), state != 0,
                                                  "Set Frame Visibility", OptionBit3, SetOptionBit3));
    return true;
}

// --- Texts ---------------------------------------------------------------------------------------

void PrpAppearSingleTextForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    const CtrlViewData* a = PanelData(1);
    // The menus are filled from panel A alone. That is enough for values set on this page, because
    // onControlEvent writes frame and alignment to both panels.
    if (a == nullptr) return;
    switch (a->GetFrameStyle()) {
    case 0:
        Select(Wired(kFrame), 0);
        break;
    case 8:
        Select(Wired(kFrame), 1);
        break;
    case 16:
        Select(Wired(kFrame), 2);
        break;
    // A frame style without a menu item leaves the menu at its present selection; the alignment
    // switch below treats unknown styles the same way.
    default:
        break;
    }
    switch (a->GetStyle()) {
    case 0:
        Select(Wired(kAlignment), 0);
        break;
    case 65536:
        Select(Wired(kAlignment), 1);
        break;
    case 131072:
        Select(Wired(kAlignment), 2);
        break;
    default:
        break;
    }
}

bool PrpAppearSingleTextForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    int32_t item = 0;
    if (GetTarget() == nullptr || (controlId != kFrame && controlId != kAlignment) ||
        !EventValue(code, data, item))
        return false;
    // Both menus have three items, and the products below are meaningful only for 0 to 2. Other
    // indices are consumed without a command.
    if (item < 0 || item > 2) return true;
    // Both panels, whatever the page's choice.
    if (controlId == kFrame)
        Execute(std::make_unique<CtrlViewDataCmd>(GetTarget(), kBoth, item * 8, "Set Text Frame Style",
                                                  FrameStyle, SetFrameStyle));
    else
        Execute(std::make_unique<CtrlViewDataCmd>(GetTarget(), kBoth, item * 65536, "Set Text Alignment",
                                                  Style, SetStyle));
    RefreshAll();
    return true;
}

// --- Meters --------------------------------------------------------------------------------------

namespace {
// View data that is not a MeterViewData counts as having 0 segments, so callers need no type check
// of their own.
int32_t Segments(const CtrlViewData& d) {
    const auto* meter = dynamic_cast<const MeterViewData*>(&d);
    return meter != nullptr ? meter->GetMeterSize() : 0;
}
} // namespace

void PrpAppearMeterForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    if (GetTarget() == nullptr) return;
    const int32_t horizontal =
        ChosenValue([](const CtrlViewData& d) { return d.GetOrientation() != 0 ? 1 : 0; });
    // A negative result leaves both switches alone. State 2 is shown on both, and otherwise the
    // vertical switch gets the complement, so 1 on the horizontal one means 0 on the vertical one.
    if (horizontal >= 0) {
        ShowState(kHorizontal, horizontal);
        ShowState(kVertical, horizontal == 2 ? 2 : 1 - horizontal);
    }
    const int32_t selector = GetViewSelector();
    const CtrlViewData* a = PanelData(1);
    const CtrlViewData* b = PanelData(2);
    if (selector == 1 || selector == 2) {
        if (const CtrlViewData* d = PanelData(selector))
            ShowNumber(kSegments, static_cast<float>(Segments(*d)));
    } else if (a != nullptr && b != nullptr) {
        const bool oneZero = (Segments(*a) == 0) != (Segments(*b) == 0);
        ShowNumber(kSegments, oneZero ? 2.0f : static_cast<float>(Segments(*a)));
    }
}

bool PrpAppearMeterForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    TSModul* target = GetTarget();
    if (target == nullptr) return false;
    // Value changes of the segment field end here even when FinalInteger yields nothing, so an
    // intermediate value is consumed without a command.
    if (controlId == kSegments && code == QX::KGL::kNotifyValueChanged) {
        int32_t segments = 0;
        if (FinalInteger(Wired(kSegments), data, segments))
            Execute(std::make_unique<MeterViewDataCtrlSizeCmd>(target, GetViewSelector(), segments));
        return true;
    }
    int32_t state = 0;
    if ((controlId != kHorizontal && controlId != kVertical) || !SwitchState(controlId, code, data, state))
        return false;
    // The two switches are opposites, so one comparison covers four cases. Horizontal on and
    // vertical off both give true; horizontal off and vertical on both give false.
    const bool horizontal = (controlId == kHorizontal) == (state != 0);
    // Horizontal is stored as 64 and vertical as 0, while RefreshAll reads any non-zero
    // orientation as horizontal.
    const int32_t value = horizontal ? 64 : 0;
    const int32_t selector = GetViewSelector();
    // The group carries the name of the chosen direction, and the command inside has a neutral
    // one. The lambda copies target, selector and value, so it does not depend on this function's
    // locals.
    ExecuteGroup(horizontal ? "Set Meter Horizontal Orientation" : "Set Meter Vertical Orientation",
                 [this, target, selector, value] {
                     Execute(std::make_unique<CtrlViewDataCmd>(
                         target, selector, value, "Set Meter Orientation", Orientation, SetOrientation));
                 });
    // The user operated one switch of the pair, so reading the orientation back brings the other
    // one into line.
    RefreshAll();
    return true;
}

// --- XY fields -----------------------------------------------------------------------------------

void PrpAppearXYForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    TSModul* target = GetTarget();
    if (target == nullptr) return;
    // Object type, cursor type and fade belong to the module's XY parameters rather than to a
    // panel, so they are skipped when the module has none. The size switch below still follows the
    // panels.
    if (const TXYViewParams* params = XYViewParamsOf(*target)) {
        const int32_t object = params->GetObjectType();
        // A stored type beyond the menu's selects nothing and is kept.
        if (object >= 0 && object <= 8)
            Select(Wired(kObjectType), object);
        else
            ClearMenu(Wired(kObjectType));
        Select(Wired(kCursorType), params->GetCursorType());
        ShowNumber(kFade, static_cast<float>(params->GetFade()));
    }
    ShowChosenSwitch(kSmall, [](const CtrlViewData& d) { return d.GetSizeStyle() == 4 ? 1 : 0; });
}

bool PrpAppearXYForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    TSModul* target = GetTarget();
    if (target == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    const TXYViewParams* params = XYViewParamsOf(*target);
    int32_t value = 0;
    switch (controlId) {
    case kObjectType:
        // The value is compared with the stored one so that choosing the current item again runs
        // no command. The event counts as handled in either case.
        if (params != nullptr && EventValue(code, data, value) && value >= 0 && value <= 8 &&
            value != params->GetObjectType())
            Execute(std::make_unique<SetXYObjectTypeCmd>(target, value));
        return true;
    case kCursorType:
        if (params != nullptr && EventValue(code, data, value) && value >= 0 && value <= 5 &&
            value != params->GetCursorType())
            Execute(std::make_unique<SetXYCursorTypeCmd>(target, value));
        return true;
    case kFade: {
        float fade = 0.0f;
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(Wired(kFade));
        if (params == nullptr || field == nullptr || data == nullptr) return true;
        const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
        // Events not marked final are dropped, so a value still being changed creates no command.
        // FloatFromField is given the field's own limits, and its refusal also ends the handling.
        if (!event.final ||
            !properties::FloatFromField(event.value, field->getMinimum(), field->getMaximum(), fade))
            return true;
        // Cut toward zero.
        const auto percent = static_cast<int32_t>(fade);
        // The comparison uses the cut value: 12.9 becomes 12, and if 12 is already stored nothing
        // is executed.
        if (percent != params->GetFade()) Execute(std::make_unique<SetXYFadeTimeCmd>(target, percent));
        return true;
    }
    case kSmall:
        // Size style 4 stands for the small form and 0 for the normal one. RefreshAll tests for
        // exactly 4, so another stored style shows the switch as off.
        if (SwitchState(kSmall, code, data, value))
            Execute(std::make_unique<CtrlViewDataCmd>(target, GetViewSelector(), value != 0 ? 4 : 0,
                                                      "Set Label/Value Size", SizeStyle, SetSizeStyle));
        return true;
    default:
        return false;
    }
}

// --- Tables --------------------------------------------------------------------------------------

namespace {

// OnLoad stores the row number as row data, which is later cast to DisplayGrid. The texts must
// therefore stand in the order of that enumeration's numeric values.
constexpr const char* kGridRowTexts[3] = {"  X", "  Y", "Value"};

// The graph menu lists "Fill" fourth and "2D Color" sixth: item and stored mode swap 3 and 5.
int32_t SwapThreeAndFive(int32_t v) {
    // The swap is its own inverse, so the same function serves both directions: stored mode 5
    // selects item 3, and picking item 3 stores 5. Other numbers pass unchanged.
    return v == 3 ? 5 : v == 5 ? 3 : v;
}

// The returned pointer refers to a grid inside the module's table parameters, so the caller does
// not own it. It is null when the module has no such parameters or when the number cast to
// DisplayGrid matches no case.
TGridParams* GridOf(TSModul& module, DisplayGrid grid) {
    TArrayViewParams* table = TableViewParamsOf(module);
    if (table == nullptr) return nullptr;
    switch (grid) {
    case DisplayGrid::X:
        return &table->GetXGrid();
    case DisplayGrid::Y:
        return &table->GetRowGrid();
    case DisplayGrid::Value:
        return &table->GetValueAxisGrid();
    }
    return nullptr;
}

// The shortest text that reads back as the same float.
std::string StepText(float step) {
    char text[48];
    // Nine significant digits are enough to reproduce any finite float, so the loop ends with an
    // exact text at the latest there. 0.1f already stops at six digits as "0.1", whereas one third
    // needs eight, "0.33333334".
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(step));
        if (std::strtof(text, nullptr) == step) break;
    }
    return text;
}

// Both panels' sizes in a field: the common one, or "?".
void ShowCommonSize(const CtrlViewData* a, const CtrlViewData* b, bool width, QX::KGL::Control* control) {
    // Both panels are needed, whichever one the page has chosen, because the size commands write
    // to both. With widths 100 and 120 the field shows "?", with 100 and 100 it shows the number.
    if (a == nullptr || b == nullptr || control == nullptr) return;
    const int32_t va = width ? a->GetCtrlSize().x : a->GetCtrlSize().y;
    const int32_t vb = width ? b->GetCtrlSize().x : b->GetCtrlSize().y;
    if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(control)) {
        if (va == vb)
            field->setValue(static_cast<float>(va), false, 0, nullptr, true);
        else
            ShowText(field, "?");
    }
}

} // namespace

PrpAppearArrayForm::PrpAppearArrayForm(PropertiesAppearanceForm* owner)
    : PrpAppearBaseForm(owner, 4,
                        {kLabel, kXAlign, kWidth, kGraph, kPicture, kValue, kVisible, kHScroll, kVScroll,
                         kYAlign, kXAutoFit, kYAutoFit, kValueAutoFit, kGridList, kXGrid, kYGrid, kValueGrid,
                         kHeight, kSmall}) {}

void PrpAppearArrayForm::OnLoad() {
    // Readiness is sampled before the base call, since that call may change it and the first load
    // could then no longer be told apart.
    const bool first = !isAppearanceReady();
    PrpAppearBaseForm::OnLoad();
    auto* list = WiredAs<QX::KGL::ListControl>(kGridList);
    // The row count is a second guard: a list that already has rows must not receive the three
    // grid rows again.
    if (!first || list == nullptr || list->getRowCount() > 0) return;
    const char* titles[6] = {"Grid", "Step", "Sz1", "Sz2", "Sz3", "Sz4"};
    // Column 0 names the grid and cannot be edited. Column 1 holds the step and columns 2 to 5
    // hold levels 0 to 3, a layout that RefreshAll and CellEdited both rely on.
    for (int32_t column = 0; column < 6; ++column) {
        list->titles[static_cast<std::size_t>(column)] = titles[column];
        list->widths[static_cast<std::size_t>(column)] = column == 0 ? 28 : 24;
        list->editable[static_cast<std::size_t>(column)] = column == 0 ? 0 : 1;
    }
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t index = list->addRow();
        list->setCellText(index, 0, kGridRowTexts[row], nullptr);
        // The row data ties a row to its grid, and later lookups go through it instead of assuming
        // that the row index is the grid.
        list->setRowData(index, row);
    }
}

void PrpAppearArrayForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    TSModul* target = GetTarget();
    if (target == nullptr) return;
    if (TArrayViewParams* table = TableViewParamsOf(*target)) {
        Select(Wired(kGraph), SwapThreeAndFive(table->GetDisplayStyle()));
        ShowState(kHScroll, table->GetHScrollVisible() != 0 ? 1 : 0);
        ShowState(kVScroll, table->GetVScrollVisible() != 0 ? 1 : 0);
        ShowState(kXGrid, table->GetXGrid().IsEnabled() != 0 ? 1 : 0);
        ShowState(kYGrid, table->GetRowGrid().IsEnabled() != 0 ? 1 : 0);
        ShowState(kValueGrid, table->GetValueAxisGrid().IsEnabled() != 0 ? 1 : 0);
        if (auto* list = WiredAs<QX::KGL::ListControl>(kGridList)) {
            for (int32_t row = 0; row < list->getRowCount() && row < 3; ++row) {
                const TGridParams* grid = GridOf(*target, static_cast<DisplayGrid>(list->getRowData(row)));
                if (grid == nullptr) continue;
                // A disabled grid shows dashes in place of its stored numbers. The leading blank
                // in " -" makes both cell parsers refuse it, so ending an edit on an unchanged
                // dash alters nothing.
                if (grid->IsEnabled() == 0) {
                    for (int32_t column = 1; column <= 5; ++column)
                        list->setCellText(row, column, " -", nullptr);
                    continue;
                }
                list->setCellText(row, 1, StepText(grid->GetStep()).c_str(), nullptr);
                // Level 0 goes to column 2 and level 3 to column 5; CellEdited undoes the offset
                // with column - 2.
                for (int32_t level = 0; level < 4; ++level)
                    list->setCellText(row, level + 2, std::to_string(grid->GetLevel(level)).c_str(), nullptr);
            }
            list->invalidate(0);
        }
        ShowState(kXAutoFit, table->GetXZoom().IsAutoFit() != 0 ? 1 : 0);
        ShowNumber(kXAlign, table->GetXZoom().GetAlign());
        ShowState(kYAutoFit, table->GetRowZoom().IsAutoFit() != 0 ? 1 : 0);
        ShowNumber(kYAlign, table->GetRowZoom().GetAlign());
        ShowState(kValueAutoFit, table->GetValueZoom().IsAutoFit() != 0 ? 1 : 0);
    }
    const CtrlViewData* a = PanelData(1);
    const CtrlViewData* b = PanelData(2);
    ShowCommonSize(a, b, true, Wired(kWidth));
    ShowCommonSize(a, b, false, Wired(kHeight));
    // Panel A speaks for both here because the picture command writes both panels. Label, value,
    // visibility and size below follow the page's panel choice instead.
    if (a != nullptr) ShowState(kPicture, a->IsPictureHidden() != 0 ? 0 : 1);
    ShowChosenSwitch(kVisible, [](const CtrlViewData& d) { return d.IsVisible() ? 1 : 0; });
    ShowChosenSwitch(kLabel, [](const CtrlViewData& d) { return d.IsLabelHidden() != 0 ? 0 : 1; });
    ShowChosenSwitch(kValue, [](const CtrlViewData& d) { return d.IsValueHidden() != 0 ? 0 : 1; });
    ShowChosenSwitch(kSmall, [](const CtrlViewData& d) { return d.GetSizeStyle() == 4 ? 1 : 0; });
}

// Reads the edited text back from the list, since the caller passes just the row and column, and
// turns it into a step or level command for the grid named by the row data.
void PrpAppearArrayForm::CellEdited(int32_t row, int32_t column) {
    TSModul* target = GetTarget();
    auto* list = WiredAs<QX::KGL::ListControl>(kGridList);
    if (target == nullptr || list == nullptr || row < 0 || row >= list->getRowCount()) return;
    const auto grid = static_cast<DisplayGrid>(list->getRowData(row));
    const QX::KGL::ListControl::Row* cells = list->getRow(row);
    // Column 0 is the grid's name and has no value behind it. The upper limit also keeps column -
    // 2 within levels 0 to 3.
    if (cells == nullptr || column < 1 || column > 5) return;
    const std::string& text = cells->texts[static_cast<std::size_t>(column)];
    if (column == 1) {
        float step = 0.0f;
        // Refused text is still standing in the cell, so RefreshAll is called to overwrite it with
        // the stored value; the level branch does the same.
        if (!appearance::GridStepOfText(text, step)) {
            RefreshAll();
            return;
        }
        Execute(std::make_unique<SetGridBasisCmd>(target, grid, step));
    } else {
        int32_t level = 0;
        if (!appearance::GridLevelOfText(text, level)) {
            RefreshAll();
            return;
        }
        Execute(std::make_unique<SetGridCmd>(target, grid, level, column - 2));
    }
}

// Works in three stages: the grid list with its own notification code, then the size fields, graph
// menu and alignment fields, and last the on/off switches. An id that the first switch statement
// does not know falls through to the second.
bool PrpAppearArrayForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    TSModul* target = GetTarget();
    if (target == nullptr) return false;
    if (controlId == kGridList) {
        if (code != QX::KGL::kNotifyCellEditEnded || data == nullptr) return false;
        const auto& event = *static_cast<const QX::KGL::ListEvent*>(data);
        CellEdited(event.row, event.column);
        return true;
    }
    if (code != QX::KGL::kNotifyValueChanged || Wired(controlId) == nullptr) return false;
    const int32_t selector = GetViewSelector();
    TArrayViewParams* table = TableViewParamsOf(*target);
    int32_t value = 0;
    switch (controlId) {
    case kWidth:
    case kHeight:
        // The last argument tells the command which dimension to set, 1 for the width and 0 for
        // the height. The new size goes to both panels, matching ShowCommonSize.
        if (FinalInteger(Wired(controlId), data, value))
            Execute(
                std::make_unique<CtrlViewDataCtrlSizeCmd>(target, kBoth, value, controlId == kWidth ? 1 : 0));
        return true;
    case kGraph:
        // The range is checked on the menu's numbering, but the comparison and the command use the
        // stored numbering. Item 3 is therefore compared with and saved as mode 5.
        if (table != nullptr && EventValue(code, data, value) && value >= 0 && value <= 5 &&
            SwapThreeAndFive(value) != table->GetDisplayStyle())
            Execute(std::make_unique<ArrayGraphCmd>(target, SwapThreeAndFive(value)));
        return true;
    case kXAlign:
    case kYAlign: {
        float align = 0.0f;
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(Wired(controlId));
        if (table == nullptr || field == nullptr || data == nullptr) return true;
        const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
        if (!event.final ||
            !properties::FloatFromField(event.value, field->getMinimum(), field->getMaximum(), align))
            return true;
        // Rounding comes before the comparisons so that a fraction which rounds to the stored
        // alignment causes no command. Halves go away from zero: 2.5 becomes 3 and -2.5 becomes
        // -3.
        align = std::round(align);
        if (controlId == kXAlign && align != table->GetXZoom().GetAlign())
            Execute(std::make_unique<XAlignCmd>(target, align));
        if (controlId == kYAlign && align != table->GetRowZoom().GetAlign())
            Execute(std::make_unique<YAlignCmd>(target, align));
        return true;
    }
    default:
        break;
    }
    // The remaining ids are treated as switches, and an event that SwitchState cannot read is
    // reported as unhandled.
    if (!SwitchState(controlId, code, data, value)) return false;
    const bool on = value != 0;
    switch (controlId) {
    case kPicture:
        // The command sets a hidden flag, hence !on; the label and value cases below invert for
        // the same reason. Unlike them, the picture ignores the selector and changes both panels.
        Execute(std::make_unique<CtrlViewDataBoolCmd>(target, kBoth, !on, "Set Picture Visibility",
                                                      PictureOff, SetPictureOff));
        break;
    case kHScroll:
        Execute(std::make_unique<HScrollVisibleCmd>(target, on));
        break;
    case kVScroll:
        Execute(std::make_unique<VScrollVisibleCmd>(target, on));
        break;
    case kXAutoFit:
        Execute(std::make_unique<XAutoFitCmd>(target, on));
        break;
    case kYAutoFit:
        Execute(std::make_unique<YAutoFitCmd>(target, on));
        break;
    case kValueAutoFit:
        Execute(std::make_unique<ValueAutoFitCmd>(target, on));
        break;
    case kXGrid:
        // The grid commands take the switch's integer state rather than the bool, and the
        // DisplayGrid argument picks which of the three grids it applies to.
        Execute(std::make_unique<EnableGridCmd>(target, DisplayGrid::X, value));
        break;
    case kYGrid:
        Execute(std::make_unique<EnableGridCmd>(target, DisplayGrid::Y, value));
        break;
    case kValueGrid:
        Execute(std::make_unique<EnableGridCmd>(target, DisplayGrid::Value, value));
        break;
    case kVisible:
        Execute(std::make_unique<CtrlViewDataVisibleCmd>(target, selector, on, "Set Control Visibility"));
        break;
    case kLabel:
        Execute(std::make_unique<CtrlViewDataBoolCmd>(target, selector, !on, "Set Label Visibility", LabelOff,
                                                      SetLabelOff));
        break;
    case kValue:
        Execute(std::make_unique<CtrlViewDataBoolCmd>(target, selector, !on, "Set Value Visibility", ValueOff,
                                                      SetValueOff));
        break;
    case kSmall:
        Execute(std::make_unique<CtrlViewDataCmd>(target, selector, on ? 4 : 0, "Set Label/Value Size",
                                                  SizeStyle, SetSizeStyle));
        break;
    default:
        return false;
    }
    return true;
}

// --- Tape decks ----------------------------------------------------------------------------------

void PrpAppearTapeForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    TSModul* target = GetTarget();
    if (target == nullptr) return;
    // The scroll bar setting lives in the waveform parameters and not in the panel data, so the
    // switch is left untouched when the module has no such parameters.
    if (const TWaveformViewParams* wave = WaveformParamsOf(*target))
        ShowState(kScrollBar, wave->GetHScrollVisible() != 0 ? 1 : 0);
    ShowCommonSize(PanelData(1), PanelData(2), true, Wired(kWidth));
    ShowCommonSize(PanelData(1), PanelData(2), false, Wired(kHeight));
    ShowChosenSwitch(kSmall, [](const CtrlViewData& d) { return d.GetSizeStyle() == 4 ? 1 : 0; });
}

bool PrpAppearTapeForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    TSModul* target = GetTarget();
    // Checking the notification code here serves the whole switch statement below, so other
    // notifications remain unhandled even for known ids.
    if (target == nullptr || code != QX::KGL::kNotifyValueChanged || Wired(controlId) == nullptr)
        return false;
    int32_t value = 0;
    switch (controlId) {
    case kWidth:
    case kHeight:
        // A size that is not final yet is consumed without a command, because returning false
        // would report the event as unhandled.
        if (FinalInteger(Wired(controlId), data, value))
            Execute(
                std::make_unique<CtrlViewDataCtrlSizeCmd>(target, kBoth, value, controlId == kWidth ? 1 : 0));
        return true;
    case kScrollBar:
        if (SwitchState(controlId, code, data, value))
            Execute(std::make_unique<TapeHScrollVisibleCmd>(target, value != 0));
        return true;
    case kSmall:
        // The size switch follows the page's panel choice, whereas width and height above go to
        // both panels and the scroll bar belongs to the module.
        if (SwitchState(controlId, code, data, value))
            Execute(std::make_unique<CtrlViewDataCmd>(target, GetViewSelector(), value != 0 ? 4 : 0,
                                                      "Set Label/Value Size", SizeStyle, SetSizeStyle));
        return true;
    default:
        return false;
    }
}
