// The sub-forms of a panel control's look that the appearance pages embed: lamp colours, the panel
// choice, sizes, knob or fader, the switch options and the visibility of the control and its
// parts. The look is kept per panel, so every command carries the page's view selector as its
// panel mask (1 panel A, 2 panel B, 2147483647 both) and every switch shows the selected panels:
// with both panels selected and the panels differing a plain switch shows 2 (partly on), a group
// of exclusive switches shows 2 on each value either panel has, and a number field shows "?".
//
// UI thread only.
#pragma once

#include "PrpHandWiredForm.h"

#include <cstdint>
#include <functional>
#include <string>

class CtrlViewData;

namespace panelshow {

// The panel mask of the selector: 1 panel A, 2 panel B, 3 both (any selector that names neither
// panel alone).
int32_t MaskOf(int32_t selector);
// What a switch shows for an on/off property with the values of panel A and B.
int32_t SwitchState(int32_t selector, bool a, bool b);
// What the switch of `value` in a group of exclusive switches shows: 1 where the selected panels
// agree on it; where they differ `mixed` for a value either has, else 0.
int32_t GroupState(int32_t selector, int32_t a, int32_t b, int32_t value, int32_t mixed = 2);
// Whether a number field shows "?" (both panels selected and their numbers differ).
bool Differs(int32_t selector, int32_t a, int32_t b);

} // namespace panelshow

// The base of the panel sub-forms: the panel records of the target and the selector's mask.
class PrpPanelForm : public PrpHandWiredForm {
public:
    using PrpHandWiredForm::PrpHandWiredForm;

protected:
    // Panel A's record (panel 1) or panel B's (2); null for a module without panel data.
    const CtrlViewData* Panel(int32_t panel) const;
    int32_t Mask() const { return panelshow::MaskOf(GetViewSelector()); }
    // Shows the property (read on both records) on a plain switch; on is the value of `on`.
    void ShowSwitch(int32_t id, const std::function<bool(const CtrlViewData&)>& on) const;
    // Shows a group of exclusive switches: ids[i] stands for values[i].
    void ShowGroup(const int32_t* ids, const int32_t* values, int32_t count,
                   const std::function<int32_t(const CtrlViewData&)>& value, int32_t mixed = 2) const;
    // Shows a number of the records in a field, "?" when the selected panels differ.
    void ShowPanelNumber(int32_t id, const std::function<int32_t(const CtrlViewData&)>& value) const;
    // Whether the width (or the height) would change the control size of a selected panel, as the
    // record stores it: a value that changes nothing makes no step.
    bool SizeChanges(int32_t size, bool width) const;
};

// "SubColor": five design colours (1 red, 4 green, 5 blue, 11 yellow, 12 the indicator colour) and
// the custom on (19) and off (20) colours, always on both panels.
class PrpSubColorForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 21;
    static constexpr int32_t kColourSwitches[5] = {1, 4, 5, 11, 12};
    static constexpr int32_t kCustomScheme = 327680;
    // Runs the colour chooser over the form, preset to the colour; true with the chosen colour.
    using Chooser = std::function<bool(QX::KGL::Form& form, uint32_t& colour)>;

    PrpSubColorForm() : PrpPanelForm({1, 4, 5, 11, 12, 19, 20}) {}

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

    // Replaces the chooser (the system's colour dialog; the host has none) and answers the one
    // used before.
    static Chooser SetChooser(Chooser chooser);

private:
    void ChooseCustomColour(bool on);
};

// The system's colour chooser over the window that shows the form, preset to the colour; true with
// the chosen colour (alpha 255). The host has none (false).
bool ChooseColourOverForm(QX::KGL::Form& form, uint32_t& colour);

// "SubPanelSelect": shows the selector on 23157 (panel A), 23158 (panel B) and 23159 (both); the
// appearance page acts on these switches and the copy buttons.
class PrpSubPanelSelectForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 98;
    void RefreshAll() override;
};

// "SubSizeKnob" (size class by "Small" 1, "Medium" 4, "Big" 5) and "SubSizeDefault" (the default
// size of the same classes).
class PrpSubSizeKnobForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 18;
    PrpSubSizeKnobForm() : PrpPanelForm({1, 4, 5}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

class PrpSubSizeSetDefaultForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 113;
    PrpSubSizeSetDefaultForm() : PrpPanelForm({1, 4, 5}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubSizeFader": the length (1); "SubSizeXY": width (1) and height (5).
class PrpSubSizeFaderForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 19;
    PrpSubSizeFaderForm() : PrpPanelForm({1}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

class PrpSubSizeXYForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 85;
    PrpSubSizeXYForm() : PrpPanelForm({1, 5}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubType": "Knob" (1), "Horizontal Fader" (4), "Vertical Fader" (5), each one named group of
// the orientation and the kind.
class PrpSubTypeForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 20;
    static constexpr int32_t kFaderKind = 65536;
    static constexpr int32_t kHorizontal = 64;
    PrpSubTypeForm() : PrpPanelForm({1, 4, 5}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubSwitch": "Show Port Labels" (2) and "1 Toggle Button" (4).
class PrpSubSwitchForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 22;
    PrpSubSwitchForm() : PrpPanelForm({2, 4}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubVisibility": "Label" (1), "Value" (4), "Picture" (3) and "Visible" (5); a switch on means
// the part is shown (its hidden bit clear).
class PrpSubVisibleForm : public PrpPanelForm {
public:
    static constexpr int32_t kFormId = 17;
    PrpSubVisibleForm() : PrpPanelForm({1, 3, 4, 5}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

protected:
    PrpSubVisibleForm(std::initializer_list<int32_t> ids) : PrpPanelForm(ids) {}
};

// "SubVisibilityLabel": "Label" (1), "Visible" (5) and "Small Label" (6).
class PrpSubVisibleLabelForm : public PrpSubVisibleForm {
public:
    static constexpr int32_t kFormId = 120;
    PrpSubVisibleLabelForm() : PrpSubVisibleForm({1, 5, 6}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubVisibilityMtr": the four of "SubVisibility" and the label/value size "Small" (16), "Medium"
// (17), "Big" (23).
class PrpSubVisibleMtrForm : public PrpSubVisibleForm {
public:
    static constexpr int32_t kFormId = 136;
    PrpSubVisibleMtrForm() : PrpSubVisibleForm({1, 3, 4, 5, 16, 17, 23}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};
