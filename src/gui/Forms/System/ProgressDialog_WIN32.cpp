/*
 * Shows a worker's progress in a modal form and returns the dialog's result. The first Run sets up
 * the controls; each Run then clears the flags, subscribes the timer, starts the worker and blocks
 * in show. The Cancel switch only sets the cancel flag, so the dialog stays up until a tick finds
 * the job finished. A granted close request can end the dialog while the job still runs, which is
 * why Run joins the worker before it returns.
 */
#include "ProgressDialog_WIN32.h"

#include "Form_KGL.h"
#include "LabelControl_KGL.h"
#include "LevelMonitorControl_KGL.h"

namespace tessorn::gui {

namespace {
// A finished job waits for the next tick, so the dialog can stay up about a second longer.
constexpr int kTickMs = 1000;
} // namespace

ProgressDialog::ProgressDialog(QX::KGL::ManagerContainer* parentContainer, QX::KGL::FormManager* formManager,
                               bool owns)
    : QX::KGL::Dialog(parentContainer, formManager, owns), mpForm(new QX::KGL::Form) {}

ProgressDialog::~ProgressDialog() {
    if (mpTimer != nullptr) unsubscribeTimer(mpTimer);
    // Joined here, while the dialog's own members still exist; the base destructor then finds no
    // worker.
    JoinWorker();
    if (mpCancel != nullptr) mpCancel->removeListener(this);
    if (getHandle() != nullptr) destroy();
    // A form the manager never took is ours.
    if (!mFormTaken) delete mpForm;
}

void ProgressDialog::SetFormIds(std::int32_t form, std::int32_t label, std::int32_t bar,
                                std::int32_t cancel) {
    mFormId = form;
    mLabelId = label;
    mBarId = bar;
    mCancelId = cancel;
}

void ProgressDialog::SetUp() {
    if (mFormId != 0) {
        QX::KGL::FormManager& manager = *getFormManager();
        manager.setOwnsForms(true);
        // A negative result leaves the form with this object, and the destructor deletes it.
        mFormTaken = manager.appendFormFromResource(mpForm, mFormId, true) >= 0;
    }
    if (mLabelId != 0) mpLabel = dynamic_cast<QX::KGL::LabelControl*>(mpForm->getControl(mLabelId));
    if (mBarId != 0) mpBar = dynamic_cast<QX::KGL::LevelMonitorControl*>(mpForm->getControl(mBarId));
    if (mCancelId != 0) {
        mpCancel = mpForm->getControl(mCancelId);
        if (mpCancel != nullptr) mpCancel->addListener(this);
    }
    mSetUp = true;
    ProgressReports reports;
    TakeReports(reports);
    if (mpBar != nullptr) {
        // Decided here and not in Show: for a visible bar the total must be set before the first
        // Run.
        mpBar->setVisible(reports.total != 0);
        mpBar->setEnabled(reports.total != 0);
    }
    Show(reports);
}

void ProgressDialog::Show(const ProgressReports& reports) {
    if (mpBar != nullptr) {
        if (reports.total != 0) mpBar->setRange(static_cast<std::uint32_t>(reports.total));
        mpBar->setLevel(static_cast<std::uint32_t>(reports.position));
    }
    if (mpCancel != nullptr) {
        mpCancel->setVisible(reports.cancelable);
        mpCancel->setEnabled(reports.cancelable);
    }
    if (mpLabel != nullptr) mpLabel->setTextString(reports.text);
}

void ProgressDialog::ApplyReports() {
    ProgressReports reports;
    // mSetUp is tested first so that reports are not marked as taken before the controls can show
    // them.
    if (mSetUp && TakeReports(reports)) Show(reports);
}

int ProgressDialog::Run(const QX::UIA::WindowDescription& description, QX::UIA::WindowBase* parent) {
    if (!mSetUp) SetUp();
    // A new run starts neither cancelled nor finished.
    ResetFlags();
    mpTimer = subscribeTimer(kTickMs, 0);
    // Started only after ResetFlags: a short job could otherwise have its finish erased, and no
    // tick would close the dialog.
    if (!StartWorker()) {
        if (mpTimer != nullptr) unsubscribeTimer(mpTimer);
        mpTimer = nullptr;
        return 0;
    }
    QX::UIA::WindowDescription copy = description;
    // A style of 0 becomes 0x28, and one with both 0x04 and 0x10 stays as it is.
    if ((copy.style & 0x04) == 0) copy.style |= 0x08;
    if ((copy.style & 0x10) == 0) copy.style |= 0x20;
    if (parent != nullptr) {
        copy.parent = parent;
        copy.flags |= QX::UIA::WindowDescription::kParent;
    }
    show(copy, QX::UIA::Dialog::kModal);
    if (mpTimer != nullptr) unsubscribeTimer(mpTimer);
    mpTimer = nullptr;
    JoinWorker();
    return static_cast<int>(getResult());
}

int ProgressDialog::handleEvent(int code, void* data) {
    // Close and cancel requests end here, while the tick returns 0 and goes on to the base dialog.
    if (ProgressDialogImpl::HandleEvent(code, data) != 0) return 1;
    return QX::KGL::Dialog::handleEvent(code, data);
}

bool ProgressDialog::controlChanged(std::int32_t controlId, std::int32_t code, void*) {
    if (mCancelId == 0 || controlId != mCancelId || code != QX::KGL::kNotifyValueChanged) return false;
    Cancel();
    return true;
}

} // namespace tessorn::gui
