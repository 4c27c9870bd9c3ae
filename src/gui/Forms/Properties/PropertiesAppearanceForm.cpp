/*
 * Chooses and fills the appearance page of the current target and carries out its panel choice.
 * The stack builds its pages on the first appearance update and keeps them in a map by form
 * number; PageFor turns the target's control kind into such a number and looks the page up. A page
 * shares the panel selector with its stack: a panel switch refreshes the page through SetTarget
 * and stores the selector in the owner, which hands it on with the next target. The value helpers
 * read one or both panel records according to that selector.
 */
#include "PropertiesAppearanceForm.h"

#include "AppearancePages.h"
#include "CtrlData.h"
#include "CtrlDataCommands.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "StructureAppearancePages.h"
#include "SubFormControl_KGL.h"
#include "SwitchControl_KGL.h"
#include "TSModul.h"

#include <memory>

// Several kinds share a page, so the result does not identify the kind: 3 and 14 both give 88.
// Only kind 7 looks at the module type and only kind 10 at the ensemble flag.
int32_t AppearancePageFormFor(int32_t controlKind, int32_t moduleType, bool ensembleRoot) {
    switch (controlKind) {
    case 1:
        return 86;
    case 2:
        return 87;
    case 3:
    case 14:
        return 88;
    case 4:
        return 89;
    case 5:
        return 123;
    case 6:
        return 90;
    case 7:
        // A scope of kind 7 gets 140; another module of kind 7 gets 91, the page kind 19 has for
        // every module type.
        return moduleType == MT_Scope ? 140 : 91;
    case 19:
        return 91;
    case 8:
        return 44;
    case 9:
        return 42;
    case 10:
        return ensembleRoot ? 142 : 41;
    case 11:
    case 12:
        return 92;
    case 13:
        return 119;
    case 15:
    case 16:
        return 43;
    case 17:
    case 18:
        return 126;
    case 20:
    case 21:
        return 124;
    default:
        return PropertiesAppearanceForm::kEmptyPage;
    }
}

// --- The stack ---------------------------------------------------------------------------------

void PropertiesAppearanceForm::Add(QX::KGL::Form* page, int32_t formId, bool shown) {
    if (page->getResourceManager() == nullptr) page->setResourceManager(getResourceManager());
    // A form that does not load leaves the page out.
    if (appendFormFromResource(page, formId, shown) < 0) {
        // A page that was not appended is deleted here and never enters the map, so PageFor falls
        // back to the empty page for its kinds.
        delete page;
        return;
    }
    // The map only finds pages by number; the stack owns them.
    mPages[formId] = page;
}

void PropertiesAppearanceForm::OnLoad() {
    QX::KGL::StackedForm::updateAppearance();
    if (mPagesBuilt) return;
    // Set before the pages are added, so an update arriving during the build returns above instead
    // of building a second set.
    mPagesBuilt = true;
    // Pages constructed with this stack as owner write a new panel choice back to it.
    Add(new PrpAppearArrayForm(this), PrpAppearArrayForm::kFormId, false);
    Add(new PrpAppearButtonForm(this), PrpAppearButtonForm::kFormId, false);
    Add(new PrpAppearInstrForm(this), PrpAppearInstrForm::kFormId, false);
    Add(new PrpAppearEnsForm, PrpAppearEnsForm::kFormId, false);
    Add(new PrpAppearKnobFaderForm(this), PrpAppearKnobFaderForm::kFormId, false);
    Add(new PrpAppearLampForm(this), PrpAppearLampForm::kFormId, false);
    Add(new PrpAppearLampRGBForm(this), PrpAppearLampRGBForm::kFormId, false);
    Add(new PrpAppearListForm(this), PrpAppearListForm::kFormId, false);
    Add(new PrpAppearMacroForm(this), PrpAppearMacroForm::kFormId, false);
    Add(new PrpAppearMeterForm(this), PrpAppearMeterForm::kFormId, false);
    Add(new PrpAppearPictureForm(this), PrpAppearPictureForm::kFormId, false);
    Add(new PrpAppearSingleTextForm(this), PrpAppearSingleTextForm::kFormId, false);
    Add(new PrpAppearSwitchForm(this), PrpAppearSwitchForm::kFormId, false);
    Add(new PrpAppearXYForm(this), PrpAppearXYForm::kFormId, false);
    Add(new PrpAppearSizeVisForm(this), PrpAppearSizeVisForm::kFormId, false);
    Add(new PrpAppearTapeForm(this), PrpAppearTapeForm::kFormId, false);
    Add(new PrpAppearScopeForm(this), PrpAppearScopeForm::kFormId, false);
    // Until the first target the empty page shows.
    Add(new PropertiesForm, kEmptyPage, true);
}

QX::KGL::Form* PropertiesAppearanceForm::GetPage(int32_t formId) const {
    const auto it = mPages.find(formId);
    return it != mPages.end() ? it->second : nullptr;
}

// Null before the build, which makes the stack's SetTarget keep its current page. A form number
// without a loaded page, say 140, ends at the empty page.
QX::KGL::Form* PropertiesAppearanceForm::PageFor(TSModul* target) {
    if (target == nullptr || !mPagesBuilt) return nullptr;
    const int32_t form =
        AppearancePageFormFor(ControlKindOf(*target), ModuleTypeOf(*target), target->IsEnsembleRoot());
    if (QX::KGL::Form* page = GetPage(form)) return page;
    return GetPage(kEmptyPage);
}

// --- The page base -----------------------------------------------------------------------------

PrpAppearBaseForm::PrpAppearBaseForm(PropertiesAppearanceForm* owner, int32_t panelSelectId,
                                     std::initializer_list<int32_t> wired)
    : PrpHandWiredForm(wired), mpOwner(owner), mPanelSelect(this, panelSelectId) {}

void PrpAppearBaseForm::OnLoad() {
    PrpHandWiredForm::OnLoad();
    ListenToPanelChoice();
}

void PrpAppearBaseForm::RefreshAll() {
    // The hosted panel choice may come after the page's own load.
    ListenToPanelChoice();
    PrpHandWiredForm::RefreshAll();
}

// Runs on load and on every refresh until the sub-form is hosted, then once more never: the flag
// keeps the page from being added as a listener twice.
void PrpAppearBaseForm::ListenToPanelChoice() {
    if (mListening) return;
    auto* host = dynamic_cast<QX::KGL::SubFormControl*>(mPanelSelect.GetControl());
    QX::KGL::Form* panels = host != nullptr ? host->getHostedForm() : nullptr;
    // Returns with the flag still false, so the next refresh tries again.
    if (panels == nullptr) return;
    for (int32_t id : {kPanelA, kPanelB, kPanelBoth, kCopyAToB, kCopyBToA})
        if (QX::KGL::Control* control = panels->getControl(id)) control->addListener(this);
    mListening = true;
}

bool PrpAppearBaseForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    (void)data;
    switch (controlId) {
    case kPanelA:
    case kPanelB:
    case kPanelBoth: {
        const int32_t selector = controlId == kPanelA   ? 1
                                 : controlId == kPanelB ? 2
                                                        : PropertiesStackedForm::kBothPanels;
        // SetTarget refreshes this page with the new selector, while the owner merely stores it;
        // the page is therefore not given its target a second time.
        if (selector != GetViewSelector()) {
            SetTarget(GetTarget(), selector);
            if (mpOwner != nullptr) mpOwner->SetViewSelector(selector);
        } else {
            // The switch the user toggled off shows the choice again.
            mPanelSelect.Refresh();
        }
        return true;
    }
    case kCopyAToB:
    case kCopyBToA: {
        TSModul* target = GetTarget();
        if (target == nullptr) return true;
        ICtrlData* data = ControlDataOf(*target);
        if (data == nullptr) return true;
        const int32_t from = controlId == kCopyAToB ? 1 : 2;
        // Gives the other panel: 3 - 1 = 2 and 3 - 2 = 1.
        const int32_t to = 3 - from;
        if (target->IsStructure())
            data->CopyBetweenPanels(from, to, true);
        else
            Execute(std::make_unique<CtrlDataCopyCmd>(target, from, to, false));
        return true;
    }
    default:
        return false;
    }
}

const CtrlViewData* PrpAppearBaseForm::PanelData(int32_t panel) const {
    if (GetTarget() == nullptr) return nullptr;
    const ICtrlData* data = ControlDataOf(*GetTarget());
    return data != nullptr ? data->GetData(panel) : nullptr;
}

// With both panels chosen, values 5 and 5 give 5, while 5 and 7 give `mixed`. A getter whose real
// values include -1 or `mixed` cannot be told apart from those answers; PanelsDiffer settles the
// second case.
int32_t PrpAppearBaseForm::ChosenValue(const Getter& get, int32_t mixed) const {
    const int32_t selector = GetViewSelector();
    if (selector == 1 || selector == 2) {
        const CtrlViewData* data = PanelData(selector);
        return data != nullptr ? get(*data) : -1;
    }
    const CtrlViewData* a = PanelData(1);
    const CtrlViewData* b = PanelData(2);
    if (a == nullptr || b == nullptr) return -1;
    return get(*a) == get(*b) ? get(*a) : mixed;
}

// A missing record counts as no difference, so false does not prove that both records exist.
bool PrpAppearBaseForm::PanelsDiffer(const Getter& get) const {
    if (GetViewSelector() == 1 || GetViewSelector() == 2) return false;
    const CtrlViewData* a = PanelData(1);
    const CtrlViewData* b = PanelData(2);
    return a != nullptr && b != nullptr && get(*a) != get(*b);
}

void PrpAppearBaseForm::ShowChosenSwitch(int32_t id, const Getter& isOn) {
    // Each value is reduced to 0 or 1 before the comparison, so 4 on panel A and 1 on panel B
    // agree as on. Only an on/off difference yields state 2.
    const int32_t state = ChosenValue([&isOn](const CtrlViewData& d) { return isOn(d) != 0 ? 1 : 0; });
    // Without records the state is -1 and the switch keeps what it showed.
    if (state >= 0) ShowState(id, state);
}
