/*
 * Carries a job's progress from a worker thread to the user interface. Each setter stores its
 * value and then raises mChanges, and TakeReports compares that count with the one it last took.
 * Two flags carry the rest: the worker raises one when RunJob has returned and a timer tick
 * consumes it, while a granted close or cancel request raises the other for the job to read.
 * StartWorker refuses until the previous worker has been joined.
 */
#include "ProgressDialogImpl.h"

#include "Events_UIA.h"
#include "Threading/Thread_GP.h"

namespace tessorn::gui {

class ProgressDialogImpl::MyThread : public QX::GP::Thread {
public:
    explicit MyThread(ProgressDialogImpl& impl) : mImpl(impl) {}
    int run() override {
        // Without a job RunJob returns at once and Finish still follows, so the next tick can
        // close the dialog then too.
        mImpl.RunJob();
        mImpl.Finish();
        return 0;
    }

private:
    ProgressDialogImpl& mImpl;
};

ProgressDialogImpl::ProgressDialogImpl() = default;

ProgressDialogImpl::~ProgressDialogImpl() {
    // A worker still running would use this object: wait for it.
    JoinWorker();
}

void ProgressDialogImpl::SetTotal(std::int32_t total) {
    mTotal.store(total, std::memory_order_release);
    mPosition.store(0, std::memory_order_release);
    // Raised after both stores: a reader that sees the new count also sees the values, while a
    // count raised first could be taken together with the old ones.
    mChanges.fetch_add(1, std::memory_order_acq_rel);
}

void ProgressDialogImpl::SetCancelable(bool cancelable) {
    mCancelable.store(cancelable, std::memory_order_release);
    mChanges.fetch_add(1, std::memory_order_acq_rel);
}

void ProgressDialogImpl::SetText(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(mTextLock);
        mText = text;
    }
    mChanges.fetch_add(1, std::memory_order_acq_rel);
}

void ProgressDialogImpl::SetPosition(std::int32_t position) {
    mPosition.store(position, std::memory_order_release);
    mChanges.fetch_add(1, std::memory_order_acq_rel);
}

void ProgressDialogImpl::Step(std::int32_t delta) {
    const std::uint32_t total = static_cast<std::uint32_t>(GetTotal());
    // With total 100, position 50 and delta -60 the sum wraps to 4294967286 and ends at 99.
    std::uint32_t position = static_cast<std::uint32_t>(GetPosition()) + static_cast<std::uint32_t>(delta);
    if (position >= total) position = total == 0 ? 0 : total - 1;
    SetPosition(static_cast<std::int32_t>(position));
}

void ProgressDialogImpl::RunJob() {
    if (mpJob == nullptr) return;
    mpJob->progress = this;
    mpJob->Run();
}

std::string ProgressDialogImpl::GetText() const {
    std::lock_guard<std::mutex> hold(mTextLock);
    return mText;
}

bool ProgressDialogImpl::TakeReports(ProgressReports& reports) {
    // Read before the values: a report that lands during the copying leaves the count different,
    // so the next call returns true again.
    const std::uint32_t changes = mChanges.load(std::memory_order_acquire);
    reports.text = GetText();
    reports.total = GetTotal();
    reports.position = GetPosition();
    reports.cancelable = IsCancelable();
    const bool changed = changes != mChangesTaken;
    mChangesTaken = changes;
    return changed;
}

int ProgressDialogImpl::HandleEvent(int code, void* data) {
    if (code == QX::UIA::kEventTimer) {
        ApplyReports();
        // The exchange clears the flag, so one finish closes the dialog once.
        if (mFinished.exchange(false, std::memory_order_acq_rel)) CloseDialog();
        return 0;
    }
    if (code == QX::UIA::kEventCloseRequest || code == QX::UIA::kEventCancelRequest) {
        const bool cancelable = IsCancelable();
        if (data != nullptr) static_cast<QX::UIA::CloseRequest*>(data)->mayClose = cancelable;
        if (cancelable) Cancel();
        return 1;
    }
    return 0;
}

bool ProgressDialogImpl::StartWorker() {
    if (mpWorker) return false;
    mpWorker = std::make_unique<MyThread>(*this);
    if (mpWorker->start(QX::GP::ThreadDefinitions::kLevelNormal)) return true;
    // Dropped so that JoinWorker does not wait for a thread that never started.
    mpWorker.reset();
    return false;
}

void ProgressDialogImpl::JoinWorker() {
    if (!mpWorker) return;
    mpWorker->handle().join();
    mpWorker->handle().close();
    mpWorker.reset();
}

void ProgressDialogImpl::ResetFlags() {
    mCancelRequested.store(false, std::memory_order_release);
    mFinished.store(false, std::memory_order_release);
}

} // namespace tessorn::gui
