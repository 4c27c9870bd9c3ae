/*
 * Runs the preferences window's header and pages. BuildPages loads the forms through AddPage and
 * shows the header with the Directories page; a form that fails to load leaves its pointer null,
 * which the later steps test. The header's switches report to PrefsManager::OnControlChanged,
 * which picks the page, has ShowPage swap it with mpCurrent and has SelectButton light the
 * matching switch. The CPU page handles its own field and talks to the controller directly.
 * Controls are bound on the first updateAppearance that finds them, guarded by mBound.
 */
#include "PrefsManager.h"

#include "DirectorySettings.h"
#include "FloatToInt.h"
#include "PrefDirectoriesForm.h"
#include "PrefOptionsForm.h"
#include "PrefPageRules.h"
#include "SwitchControl_KGL.h"
#include "System/SystemInfo_GP.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

namespace tessorn::gui {

namespace {
// mSwitches uses the same order, so index i means the same switch in both arrays.
constexpr std::array<int32_t, 4> kHeaderSwitches = {PrefHeaderForm::kOptions, PrefHeaderForm::kCpuUsage,
                                                    PrefHeaderForm::kDirectories, PrefHeaderForm::kClose};
constexpr uint32_t kSwitchOnColour = 0xff8098b8;
constexpr uint32_t kSwitchOffColour = 0xffe8e8e8;
} // namespace

void ShowSwitchState(QX::KGL::SwitchControl& control, int32_t value) {
    control.setValue(value);
    control.setBackgroundColour(value != 0 ? kSwitchOnColour : kSwitchOffColour);
}

// ---------------------------------------------------------------------------------------------
// Header

void PrefHeaderForm::updateAppearance() {
    Form::updateAppearance();
    // Without controls mBound stays false, so a later call can still bind.
    if (mBound || getControls().empty()) return;
    mBound = true;
    for (std::size_t i = 0; i < kHeaderSwitches.size(); ++i) {
        mSwitches[i] = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kHeaderSwitches[i]));
        // The manager listens, not this form: a click goes straight to
        // PrefsManager::OnControlChanged.
        if (mSwitches[i] != nullptr) mSwitches[i]->addListener(&mManager);
    }
}

QX::KGL::SwitchControl* PrefHeaderForm::GetSwitch(int32_t controlId) const {
    for (std::size_t i = 0; i < kHeaderSwitches.size(); ++i)
        if (kHeaderSwitches[i] == controlId) return mSwitches[i];
    return nullptr;
}

void PrefHeaderForm::SelectButton(int32_t controlId) {
    // kClose is refused too, so it never turns the page switches off.
    if (controlId != kOptions && controlId != kCpuUsage && controlId != kDirectories) return;
    for (int32_t id : {kOptions, kCpuUsage, kDirectories})
        if (QX::KGL::SwitchControl* control = GetSwitch(id))
            ShowSwitchState(*control, id == controlId ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// CPU page

void PrefCpuForm::updateAppearance() {
    Form::updateAppearance();
    if (!getControls().empty()) OnOpen();
}

void PrefCpuForm::setEnabled(bool enabled) {
    Form::setEnabled(enabled);
    if (enabled && mBound) OnOpen();
}

void PrefCpuForm::OnOpen() {
    if (!mBound) {
        mBound = true;
        mpUsage = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kMaxUsage));
        if (mpUsage != nullptr) mpUsage->addListener(this);
        mpInfo = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kSystemInfo));
        if (mpInfo != nullptr) mpInfo->setOptionFlag(true);
    }
    DescribeCpu();
}

void PrefCpuForm::DescribeCpu() {
    if (mpUsage != nullptr)
        mpUsage->setValue(static_cast<float>(mController.GetMaxCpuUsage()), false, 0, nullptr, true);
    if (mpInfo != nullptr)
        mpInfo->setTextString(
            DescribeProcessors(QX::GP::SystemInfo::processorCount, QX::GP::SystemInfo::features));
}

bool PrefCpuForm::OnControlChanged(int32_t controlId, int32_t notification, void* data) {
    if (controlId != kMaxUsage || notification != QX::KGL::kNotifyValueChanged) return false;
    const auto* event = static_cast<const QX::KGL::ValueEditEvent*>(data);
    if (event == nullptr) return true;
    // The steps of a drag are applied too, not only the final value; 50.7 is passed on as 50.
    mController.SetMaxCpuUsage(TruncToInt(event->value));
    // The field shows what the audio controller kept.
    if (event->final) DescribeCpu();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Manager

PrefsManager::PrefsManager(TTessorn& controller) : mController(controller) {
    setOwnsForms(true);
}

PrefsManager::~PrefsManager() {
    // The forms hold this manager as their switches' listener: they go first.
    removeAllForms();
}

// The form must come from new. When its resource cannot be loaded it is deleted here, so the
// caller must drop its pointer.
bool PrefsManager::AddPage(QX::KGL::Form* form, int32_t formId, bool shown) {
    if (appendFormFromResource(form, formId, shown) >= 0) return true;
    delete form;
    return false;
}

void PrefsManager::BuildPages() {
    if (mBuilt) return;
    mpHeader = new PrefHeaderForm(*this);
    if (!AddPage(mpHeader, PrefHeaderForm::kFormId, true)) mpHeader = nullptr;
    mpCpu = new PrefCpuForm(mController);
    if (!AddPage(mpCpu, PrefCpuForm::kFormId, false)) mpCpu = nullptr;
    mpOptions = new PrefOptionsForm(mController);
    if (!AddPage(mpOptions, PrefOptionsForm::kFormId, false)) mpOptions = nullptr;
    mpDirectories = new PrefDirectoriesForm(mController);
    if (!AddPage(mpDirectories, PrefDirectoriesForm::kFormId, true)) mpDirectories = nullptr;
    // Matches the shown flags above: Directories is the one page added as shown. If it failed to
    // load, this is null and ShowPage has nothing to switch from.
    mpCurrent = mpDirectories;
    if (mpHeader != nullptr) mpHeader->SelectButton(PrefHeaderForm::kDirectories);
    mBuilt = true;
}

void PrefsManager::ShowPage(QX::KGL::Form* page) {
    // A null page is one that failed to load; the current page then stays.
    if (page == nullptr || page == mpCurrent) return;
    if (mpCurrent != nullptr)
        switchForms(mpCurrent, page);
    else
        setFormVisible(page, true);
    mpCurrent = page;
    page->setNeedsRedraw();
    if (getWindow() != nullptr) paintForms(getPicture(), false);
}

bool PrefsManager::OnControlChanged(int32_t controlId, int32_t notification) {
    if (notification != QX::KGL::kNotifyValueChanged) return false;
    QX::KGL::Form* page = nullptr;
    switch (controlId) {
    case PrefHeaderForm::kOptions:
        page = mpOptions;
        break;
    case PrefHeaderForm::kCpuUsage:
        page = mpCpu;
        break;
    case PrefHeaderForm::kDirectories:
        page = mpDirectories;
        break;
    case PrefHeaderForm::kClose:
        // Written before the dialog closes, and also when no dialog is set.
        WriteDirectorySettings();
        if (mpDialog != nullptr) CloseDialog();
        return true;
    default:
        return false;
    }
    ShowPage(page);
    // Needed even when the page did not change: the click itself toggles the switch, and this
    // turns it on again.
    if (mpHeader != nullptr) mpHeader->SelectButton(controlId);
    return true;
}

} // namespace tessorn::gui
