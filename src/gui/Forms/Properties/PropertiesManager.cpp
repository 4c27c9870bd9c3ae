/*
 * Builds the properties window's pages, keeps them on the selected module and shows one of them at
 * a time. The header form and the manager both listen to the four page switches: the header
 * colours them, the manager brings the matching page forward in an inner stack. SetObject stores
 * the selection and passes it to every page, also when the pages are made later. Each change of
 * page or target ends in FitStackToPage, which adapts the heights from the shown page outwards.
 * The window position and the selected module's number travel to and from the ensemble through
 * StoreProperty and RestoreProperty.
 */
#include "PropertiesManager.h"

#include "PropertiesLabelForm.h"

#include "DocumentAccess.h"
#include "Events_UIA.h"
#include "InstrumentPages.h"
#include "WindowBase_UIA.h"
#include "LabelControl_KGL.h"
#include "ModuleCatalogue.h"
#include "PropertiesAppearanceForm.h"
#include "PropertiesFunctionForm.h"
#include "PropertiesSendReceiveForm.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"

#include <algorithm>

namespace tessorn::gui {

namespace {

// The order fixes the index of each switch in mSwitches, as SwitchIndex and OnLoad both go by it.
constexpr int32_t kPageSwitches[4] = {PropertiesSelectForm::kFunction, PropertiesSelectForm::kInfo,
                                      PropertiesSelectForm::kAppearance, PropertiesSelectForm::kSendReceive};

constexpr uint32_t kSwitchOnColour = 0xff8fa8c0;
constexpr uint32_t kSwitchOffColour = 0xffb0b8c0;

// Both listeners also use the -1 to recognise control ids that are not page switches.
int SwitchIndex(int32_t controlId) {
    for (int i = 0; i < 4; ++i)
        if (kPageSwitches[i] == controlId) return i;
    return -1;
}

// A page stack without pages yet: it keeps its target and selector, and shows nothing.
class EmptyPropertiesStack : public PropertiesStackedForm {
public:
    EmptyPropertiesStack() {
        QX::KGL::Form::setSize({PropertiesManager::kPageWidth, PropertiesManager::kPageHeight});
    }
    QX::KGL::Form* PageFor(TSModul*) override { return nullptr; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// PropertiesSelectForm

void PropertiesSelectForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The controls are taken once, however often OnLoad runs, so the listener is not added twice.
    // A load that yields no title control leaves the flag unset, and a later load can still take
    // them.
    if (!mTaken && getControl(kTitle) != nullptr) {
        mTaken = true;
        mpTitle = dynamic_cast<QX::KGL::LabelControl*>(getControl(kTitle));
        for (int i = 0; i < 4; ++i) {
            mSwitches[i] = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kPageSwitches[i]));
            if (mSwitches[i] != nullptr) mSwitches[i]->addListener(this);
        }
        deleteControlById(kRemoved);
    }
    // Each load returns to the info switch, which matches the page CreatePages makes current.
    if (mTaken) SetPageSwitch(kInfo);
}

std::string PropertiesSelectForm::GetTitle() const {
    return mpTitle != nullptr ? mpTitle->getText() : std::string();
}

QX::KGL::SwitchControl* PropertiesSelectForm::GetSwitch(int32_t controlId) const {
    const int i = SwitchIndex(controlId);
    return i >= 0 ? mSwitches[i] : nullptr;
}

void PropertiesSelectForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    if (mpTitle == nullptr) return;
    const TSModul* target = GetTarget();
    const std::string title =
        target != nullptr ? std::string(ModuleTypeName(*target).GetText()) + " - Properties" : "Properties";
    mpTitle->setTextString(title);
}

bool PropertiesSelectForm::onControlEvent(int32_t controlId, int32_t code, void*) {
    if (code != QX::KGL::kNotifyValueChanged || SwitchIndex(controlId) < 0) return false;
    SetPageSwitch(controlId);
    // The manager listens to the same switch and shows the page.
    return false;
}

void PropertiesSelectForm::updateAppearance() {
    WindowMoverFormImpl::updateAppearance();
    // The drag area is cut at the divider's top edge: with a divider at 20 its bottom becomes 20,
    // so the area reaches no further down than the title part.
    if (QX::KGL::Control* divider = getControl(kDivider)) {
        QX::KGL::Rect area = getDragArea();
        area.bottom = divider->getRect().top;
        setDragArea(area);
    }
}

int PropertiesSelectForm::handleEvent(int code, void* record) {
    if (mMoverDisabled) return PropertiesForm::handleEvent(code, record);
    return WindowMoverFormImpl::handleEvent(code, record);
}

void PropertiesSelectForm::SetPageSwitch(int32_t controlId) {
    if (SwitchIndex(controlId) < 0) return;
    // The switches have no pictures: their colour shows which one is on.
    const auto show = [](QX::KGL::SwitchControl* button, int32_t state) {
        if (button == nullptr) return;
        button->setState(state);
        button->setBackgroundColour(state != 0 ? kSwitchOnColour : kSwitchOffColour);
    };
    // The old switch goes off before the new one goes on, which leaves one lit. If mPageSwitch
    // names no page switch, GetSwitch gives null and `show` ignores it.
    if (mPageSwitch != controlId) show(GetSwitch(mPageSwitch), 0);
    show(GetSwitch(controlId), 1);
    mPageSwitch = controlId;
}

// ---------------------------------------------------------------------------------------------
// PropertiesManager

PropertiesManager::PropertiesManager(TTessorn& controller) : mController(controller) {
    // The container owns the forms appended to it, which is why Close calls removeAllForms and
    // then just clears its pointers.
    setOwnsForms(true);
    if (TEnsemble* ensemble = Ensemble()) ensemble->GetPlacements().current.properties.Load();
}

PropertiesManager::~PropertiesManager() {
    Close();
}

TEnsemble* PropertiesManager::Ensemble() const {
    return mController.GetAttachedEnsemble();
}

// A popup that exists but is hidden counts as closed.
bool PropertiesManager::IsOpen() const {
    return mpPopup != nullptr && IsPropertiesPopupShown(*mpPopup);
}

QX::UIA::WindowBase* PropertiesManager::GetWindow() const {
    return mpPopup != nullptr ? PropertiesPopupWindow(*mpPopup) : nullptr;
}

void PropertiesManager::Show(bool show) {
    if (mpPopup != nullptr) {
        ShowPropertiesPopup(*mpPopup, show);
        return;
    }
    // The pages are made even for a call that hides, so a selection can reach them before there is
    // a window. Repeated calls return at once.
    CreatePages();
    // The system window is made when it is first shown: hiding at the program's start comes
    // before the main window, which owns it, exists.
    if (!show) return;
    // The fixed position serves when no ensemble is attached.
    TPoint at(600, 200);
    if (TEnsemble* ensemble = Ensemble()) at = ensemble->GetPlacements().current.properties.GetPosition();
    mpPopup = CreatePropertiesPopup(*this, at.x, at.y);
    if (mpPopup != nullptr) ShowPropertiesPopup(*mpPopup, true);
}

void PropertiesManager::Close() {
    // The popup was created on this container, so it goes before the forms. The selection is kept:
    // the next Show makes new pages and CreatePages hands them mpObject again.
    if (mpPopup != nullptr) {
        DeletePropertiesPopup(mpPopup);
        mpPopup = nullptr;
    }
    if (mPagesCreated) {
        removeAllForms();
        mPagesCreated = false;
        mpHeader = nullptr;
        mpLabel = nullptr;
        mpStack = nullptr;
        mpFunction = nullptr;
        mpInfo = nullptr;
        mpAppearance = nullptr;
        mpSendReceive = nullptr;
        mpCurrent = nullptr;
    }
}

PropertiesStackedForm* PropertiesManager::MakeFunctionPage() {
    auto* stack = new PropertiesFunctionForm;
    // The qualified call sets the form's own size and bypasses any override of setSize.
    stack->QX::KGL::Form::setSize({kPageWidth, kPageHeight});
    return stack;
}

PropertiesForm* PropertiesManager::MakeInfoPage() {
    return new PropertiesInfoForm;
}

PropertiesForm* PropertiesManager::MakeLabelPage() {
    return new PropertiesLabelForm;
}

PropertiesStackedForm* PropertiesManager::MakeAppearancePage() {
    return new PropertiesAppearanceForm;
}

PropertiesStackedForm* PropertiesManager::MakeSendReceivePage() {
    auto* stack = new PropertiesSendReceiveForm;
    stack->QX::KGL::Form::setSize({kPageWidth, kPageHeight});
    return stack;
}

void PropertiesManager::PrepareForm(QX::KGL::Form& form, int32_t frmId, int32_t height) {
    // The pages load their resources from the controller's resource manager.
    if (form.getResourceManager() == nullptr) form.setResourceManager(mController.GetResourceManager());
    // An id of 0 stands for a form without a resource. A successful load ends here, and the height
    // given by the caller is then not used.
    if (frmId != 0 && form.loadFromResource(frmId)) return;
    // Without a resource (a stack, or a page whose resource is missing) the form keeps the
    // window's width and runs its load step.
    if (height > 0) form.setSize({kPageWidth, height});
    form.updateAppearance();
}

void PropertiesManager::AddForm(QX::KGL::Form* form, int32_t frmId, int32_t height) {
    // The form gets its size before it is appended, so the container lays out the final height.
    PrepareForm(*form, frmId, height);
    appendForm(form, true);
}

void PropertiesManager::AddStack(QX::KGL::StackedForm* stack) {
    stack->setParent(this);
    AddForm(stack, 0, kPageHeight);
}

void PropertiesManager::AddStackedPage(QX::KGL::Form* page, int32_t frmId, bool makeCurrent) {
    // A page that is itself a container gets the inner stack as its parent before its load step
    // runs.
    if (auto* stack = dynamic_cast<QX::KGL::FormContainer*>(page)) stack->setParent(mpStack);
    PrepareForm(*page, frmId, kPageHeight);
    mpStack->appendForm(page, false);
    if (!makeCurrent) return;
    mpStack->setFormVisible(page, true);
    mpCurrent = page;
}

void PropertiesManager::CreatePages() {
    if (mPagesCreated) return;
    mpHeader = new PropertiesSelectForm();
    AddForm(mpHeader, PropertiesSelectForm::kFormId, 0);
    // The switches exist once AddForm has loaded the header, so the manager can listen to them
    // from here on.
    for (int32_t id : kPageSwitches)
        if (QX::KGL::SwitchControl* button = mpHeader->GetSwitch(id)) button->addListener(this);

    mpLabel = MakeLabelPage();
    AddForm(mpLabel, kLabelForm, kLabelHeight);

    mpStack = new QX::KGL::StackedForm;
    mpStack->setOwnsForms(true);
    AddStack(mpStack);

    mpFunction = MakeFunctionPage();
    AddStackedPage(mpFunction, 0, false);
    mpInfo = MakeInfoPage();
    AddStackedPage(mpInfo, kInfoForm, true);
    mpAppearance = MakeAppearancePage();
    AddStackedPage(mpAppearance, 0, false);
    mpSendReceive = MakeSendReceivePage();
    AddStackedPage(mpSendReceive, 0, false);

    // Set before PassObject, which does nothing while the flag is false.
    mPagesCreated = true;
    // A selection made or cleared before the pages existed is delivered now. If there was neither,
    // the header alone gets a null target.
    if (mpObject != nullptr || mCleared)
        PassObject(mpObject);
    else
        mpHeader->SetTarget(nullptr, 0);
}

void PropertiesManager::SelectPage(int32_t switchId) {
    if (!mPagesCreated) return;
    QX::KGL::Form* page = nullptr;
    switch (switchId) {
    case PropertiesSelectForm::kFunction:
        page = mpFunction;
        break;
    case PropertiesSelectForm::kInfo:
        page = mpInfo;
        break;
    case PropertiesSelectForm::kAppearance:
        page = mpAppearance;
        break;
    case PropertiesSelectForm::kSendReceive:
        page = mpSendReceive;
        break;
    default:
        return;
    }
    // Choosing the current page again costs nothing; a page that differs may need another height,
    // hence the fit at the end.
    if (page == nullptr || page == mpCurrent) return;
    mpStack->setFormVisible(page, true);
    mpCurrent = page;
    FitStackToPage();
}

int32_t PropertiesManager::GetStackHeight() const {
    return mpStack != nullptr ? mpStack->getSize().height : 0;
}

void PropertiesManager::FitStackToPage() {
    if (!mPagesCreated || mpStack == nullptr) return;
    // The shown page: the current page of a stack, or the page itself. A stack has made its pages
    // as high as itself: the height a page needs is that of its lowest control and the margin.
    QX::KGL::Form* shown = mpCurrent;
    // When the current page is a stack, the controls to measure are those of the page it shows.
    if (auto* stack = dynamic_cast<QX::KGL::StackedForm*>(shown)) shown = stack->getCurrentPage();
    int32_t needed = 0;
    if (shown != nullptr)
        for (const QX::KGL::Control* control : shown->getControls())
            needed = std::max(needed, control->getRect().bottom + kPageMargin);
    // A lowest control ending at 700 needs 700 plus kPageMargin. If that is less than kPageHeight,
    // or the page has no controls, the height is kPageHeight.
    const int32_t height = std::max(kPageHeight, needed);
    // Done before the early return below: a short page has to grow even when the stack already has
    // the right height. A page that is higher is not shrunk.
    if (shown != nullptr && shown->getSize().height < height) shown->resize({kPageWidth, height});
    if (height == mpStack->getSize().height) return;
    // The stacks' own sizes only: their pages keep theirs.
    for (QX::KGL::Form* stack :
         {static_cast<QX::KGL::Form*>(mpFunction), static_cast<QX::KGL::Form*>(mpAppearance),
          static_cast<QX::KGL::Form*>(mpSendReceive)}) {
        if (stack == nullptr) continue;
        stack->QX::KGL::Form::setSize({kPageWidth, height});
        mpStack->formSizeChanged(stack);
    }
    // The sizes go from the inside out: first the three page stacks, then the stack around them,
    // and last this container is told to lay out again.
    mpStack->QX::KGL::Form::setSize({kPageWidth, height});
    formSizeChanged(mpStack);
}

bool PropertiesManager::OnControlEvent(int32_t controlId, int32_t code, void*) {
    if (code != QX::KGL::kNotifyValueChanged || SwitchIndex(controlId) < 0) return false;
    SelectPage(controlId);
    return true;
}

void PropertiesManager::SetObject(TSModul* module) {
    mpObject = module;
    if (module != nullptr) {
        // The number is stored beside the pointer so that Reload can look the module up without
        // reading through mpObject.
        mSelectedId = ModuleNumberOf(*module);
    } else {
        mSelectedId = -1;
        // Remembers that null was set on purpose, so pages made later are all given the null
        // target.
        mCleared = true;
        if (mpPopupContainer != nullptr) mpPopupContainer->hidePopup();
    }
    PassObject(module);
}

void PropertiesManager::PassObject(TSModul* module) {
    if (!mPagesCreated) return;
    mpHeader->SetTarget(module, 0);
    mpFunction->SetTarget(module, 0);
    mpLabel->SetTarget(module, 0);
    mpInfo->SetTarget(module, 0);
    mpAppearance->SetTarget(module, 0);
    mpSendReceive->SetTarget(module, 0);
    // Comes last because a new target can change which page the inner stacks show.
    FitStackToPage();
}

void PropertiesManager::Reload() {
    if (mpObject == nullptr) {
        PassObject(nullptr);
        return;
    }
    // The object must still be in the ensemble's tree: a module that left it is not read.
    TEnsemble* ensemble = Ensemble();
    TSModul* top = ensemble != nullptr ? TopStructure(*ensemble) : nullptr;
    // The stored number is looked up and the result compared with the pointer, which is not
    // dereferenced. If the number is gone or now belongs to another module, the selection is
    // cleared.
    if (top == nullptr || top->FindById(mSelectedId) != mpObject) {
        SetObject(nullptr);
        return;
    }
    PassObject(mpObject);
}

void PropertiesManager::StoreProperty(PropertiesManagerProperty& property) const {
    int32_t x = 0, y = 0;
    // The live window position comes first, then the ensemble's record. Without either, the
    // position already in `property` stays. The address test keeps a record from being assigned to
    // itself.
    if (mpPopup != nullptr && GetPropertiesPopupPosition(*mpPopup, x, y)) {
        property.SetPosition(TPoint(x, y));
    } else if (TEnsemble* ensemble = Ensemble()) {
        const PropertiesManagerProperty& record = ensemble->GetPlacements().current.properties;
        if (&record != &property) property.Assign(record, false);
    }
    property.SetVisible(IsOpen() ? 1 : 0);
    property.SetModuleId(mSelectedId);
    property.SetStored(true);
}

void PropertiesManager::RestoreProperty(const PropertiesManagerProperty& property) {
    if (!property.IsStored()) return;
    TEnsemble* ensemble = Ensemble();
    // Has to come before Show, which reads the position from this record when it creates the
    // popup. A popup that already exists is moved instead.
    if (ensemble != nullptr) ensemble->GetPlacements().current.properties.Assign(property, false);
    if (mpPopup != nullptr) {
        const TPoint at = property.GetPosition();
        MovePropertiesPopup(*mpPopup, at.x, at.y);
    }
    Show(property.GetVisible() != 0);
    // A stored number of -1 means no selection was saved, and the current one is left alone.
    if (property.GetModuleId() == -1 || ensemble == nullptr) return;
    TSModul* top = TopStructure(*ensemble);
    if (top == nullptr) return;
    TSModul* module = top->FindById(property.GetModuleId());
    // A number no longer in the tree falls back to the top structure. The pages exist by now,
    // because Show creates them for either value.
    if (mPagesCreated) SetObject(module != nullptr ? module : top);
}

void PropertiesManager::OnCloseRequest() {
    // The window is not closed here: the request goes to the controller, which toggles it.
    mController.TogglePropertiesWindow();
}

bool PropertiesManager::HandleWindowEvent(int code, void* record) {
    (void)record;
    if (code != QX::UIA::kEventCloseRequest) return false;
    OnCloseRequest();
    return true;
}

} // namespace tessorn::gui
