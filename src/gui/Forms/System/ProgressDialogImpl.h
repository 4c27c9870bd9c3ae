// The progress state of the progress dialog: one job runs on a worker thread and reports text,
// total and position, and reads the cancel flag between its steps; the user interface shows the
// reports. The worker never touches a control: its reports are stored in atomics (the text behind
// a change count) that the dialog's timer tick applies on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tessorn::gui {

class ProgressDialogImpl;

// A job that runs on the worker thread. Before the run the dialog hands it the progress state, which
// it reports through and whose cancel flag it reads between its steps.
class ProgressDialogJob {
public:
    virtual ~ProgressDialogJob() = default;
    virtual void Run() = 0;
    ProgressDialogImpl* progress = nullptr;
};

// What the user interface shows of the reports, taken at once.
struct ProgressReports {
    std::string text;
    std::int32_t position = 0;
    std::int32_t total = 0;
    bool cancelable = true;
};

class ProgressDialogImpl {
public:
    ProgressDialogImpl();
    virtual ~ProgressDialogImpl();
    ProgressDialogImpl(const ProgressDialogImpl&) = delete;
    ProgressDialogImpl& operator=(const ProgressDialogImpl&) = delete;

    // The job's reports; any thread.
    virtual void SetTotal(std::int32_t total);
    virtual void SetCancelable(bool cancelable);
    virtual void SetText(const std::string& text);
    virtual void SetPosition(std::int32_t position);
    // Position plus delta, compared as unsigned numbers: a result at or above the total becomes
    // total - 1 (0 with a total of 0).
    void Step(std::int32_t delta);

    // Hands this state to the job and runs it (nothing without a job).
    void RunJob();
    void Finish() { mFinished.store(true, std::memory_order_release); }
    void Cancel() { mCancelRequested.store(true, std::memory_order_release); }

    void SetJob(ProgressDialogJob* job) { mpJob = job; }
    ProgressDialogJob* GetJob() const { return mpJob; }
    bool IsCancelRequested() const { return mCancelRequested.load(std::memory_order_acquire); }
    bool IsFinished() const { return mFinished.load(std::memory_order_acquire); }
    bool IsCancelable() const { return mCancelable.load(std::memory_order_acquire); }
    std::int32_t GetPosition() const { return mPosition.load(std::memory_order_acquire); }
    std::int32_t GetTotal() const { return mTotal.load(std::memory_order_acquire); }
    std::string GetText() const;
    // The reports as they stand; true when they changed since the last call.
    bool TakeReports(ProgressReports& reports);

    // The user interface's events: the timer tick (2) closes the dialog once the job has finished
    // (and is left unhandled, so the dialog sees it too); a close request (1000009) or a cancel
    // request (1000010) may close only while cancelable, and cancels the job then (handled). Other
    // events are not handled.
    int HandleEvent(int code, void* data);

    // The worker thread: RunJob, then Finish. Start at the normal priority; join waits without a
    // time limit and deletes it.
    bool StartWorker();
    void JoinWorker();
    bool HasWorker() const { return mpWorker != nullptr; }

protected:
    // The dialog's side: end the modal run; apply the reports to the controls (timer tick).
    virtual void CloseDialog() {}
    virtual void ApplyReports() {}
    // A new run starts with neither flag.
    void ResetFlags();

private:
    class MyThread;

    ProgressDialogJob* mpJob = nullptr;
    mutable std::mutex mTextLock; // the text only; held for a copy
    std::string mText;
    std::atomic<std::int32_t> mPosition{0};
    std::atomic<std::int32_t> mTotal{0};
    std::atomic<bool> mCancelable{true};
    std::atomic<bool> mCancelRequested{false};
    std::atomic<bool> mFinished{false};
    std::atomic<std::uint32_t> mChanges{0};
    std::uint32_t mChangesTaken = ~0u;
    std::unique_ptr<MyThread> mpWorker;
};

} // namespace tessorn::gui
