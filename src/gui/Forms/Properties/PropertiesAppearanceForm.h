// The appearance page stack of the properties window and the base of its pages.
//
// The stack holds one page per kind of panel control (and the instrument, macro and ensemble
// pages), made once on its first appearance update, and shows the one AppearancePageFormFor
// chooses by the target's panel-control kind. Every page but the ensemble's derives from
// PrpAppearBaseForm, which adds the panel choice ("SubPanelSelect", form 98): which of the
// control's two panel records the page shows and edits (1 panel A, 2 panel B, 2147483647 both;
// the stack keeps the choice across targets) and the copy of one panel's appearance onto the
// other. With both panels chosen a switch whose panels differ shows state 2, a number "?".
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PrpHandWiredForm.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

class CtrlViewData;

// The form of the appearance page for a panel-control kind (0 to 21) of a module type; the
// ensemble's top module has its own page. Kind 0 and unknown kinds give the empty page (65).
int32_t AppearancePageFormFor(int32_t controlKind, int32_t moduleType, bool ensembleRoot);

class PropertiesAppearanceForm : public PropertiesStackedForm {
public:
    static constexpr int32_t kEmptyPage = 65;

    PropertiesAppearanceForm() = default;

    // The stacked form's own update; the first call builds the pages (the empty one shown).
    void updateAppearance() override { OnLoad(); }
    void OnLoad();
    // The page for the module's control kind; null only before the pages exist or for null.
    QX::KGL::Form* PageFor(TSModul* target) override;
    // The page loaded from the form, or null.
    QX::KGL::Form* GetPage(int32_t formId) const;

private:
    void Add(QX::KGL::Form* page, int32_t formId, bool shown);

    bool mPagesBuilt = false;
    std::map<int32_t, QX::KGL::Form*> mPages;
};

class PrpAppearBaseForm : public PrpHandWiredForm {
public:
    // The switches of the panel choice's sub-form.
    enum PanelSwitch : int32_t {
        kPanelA = 23157,
        kPanelB = 23158,
        kPanelBoth = 23159,
        kCopyAToB = 23160,
        kCopyBToA = 23161,
    };
    using Getter = std::function<int32_t(const CtrlViewData&)>;

    // The page's own wired controls follow the id of its panel-choice sub-form.
    PrpAppearBaseForm(PropertiesAppearanceForm* owner, int32_t panelSelectId,
                      std::initializer_list<int32_t> wired = {});

    // The base update; the first time after a load the page also listens to the five switches of
    // its panel choice.
    void OnLoad() override;
    // A panel switch chooses the panel (a new choice goes to every handler and sub-form and to the
    // stack); a copy switch copies the target's appearance from one panel to the other (a
    // structure's controls as one group). Other controls and events: not handled.
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    // The handlers and sub-forms (the page's own controls in the pages' overrides).
    void RefreshAll() override;

    PropertiesAppearanceForm* GetOwner() const { return mpOwner; }

protected:
    // The target's record of the panel (1 A, 2 B); null without one.
    const CtrlViewData* PanelData(int32_t panel) const;
    // The value on the chosen panel; with both chosen panel A's when the two agree, else `mixed`.
    // -1 without records.
    int32_t ChosenValue(const Getter& get, int32_t mixed = 2) const;
    // Whether both panels are chosen and their values differ.
    bool PanelsDiffer(const Getter& get) const;
    // A switch shows the chosen panel's on/off value (2 when both are chosen and differ).
    void ShowChosenSwitch(int32_t id, const Getter& isOn);

private:
    // Listens to the switches of the hosted panel choice once it is there.
    void ListenToPanelChoice();

    PropertiesAppearanceForm* mpOwner;
    SubFormEventHandler mPanelSelect;
    bool mListening = false;
};
