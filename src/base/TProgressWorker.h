// Progress workers: long jobs report a percentage and can be cancelled.
//
// A worker either keeps its own progress object or reports into a range of someone else's, so that a
// job made of sub-jobs reports one continuous percentage: a parent hands a child the part a .. b
// percent of its own range, and the child's 0 .. 100 percent are mapped into it, to any depth.
//
// The progress calls run on the thread that does the work; the cancelled flag may be set from
// another thread.
#pragma once

#include "IBase.h"
#include "TStr.h"

#include <atomic>
#include <cstdint>
#include <string>

// A progress display.
class IProgress : public virtual IBase {
public:
    // The current position.
    virtual void Set(int32_t position) = 0;
    // An operation with one argument that the system's progress object ignores.
    virtual void Reserved(int32_t value) = 0;
    // Advances the position by one.
    virtual void Step() = 0;
};

// The system's plain progress object: it keeps the position only.
class TProgress : public TBase, public IProgress {
public:
    TProgress(int32_t minimum, int32_t maximum) : minimum_(minimum), maximum_(maximum) {}

    // Position and step position become the value when it differs from the position.
    void Set(int32_t position) override;
    void Reserved(int32_t) override {}
    // The step position advances, wrapping from beyond the maximum to the minimum; then Set with it.
    void Step() override;

    int32_t Minimum() const { return minimum_; }
    int32_t Maximum() const { return maximum_; }
    int32_t StepPosition() const { return stepPosition_; }
    int32_t Position() const { return position_; }

private:
    int32_t minimum_;
    int32_t maximum_;
    int32_t stepPosition_ = 0;
    int32_t position_ = 0;
};

// A new TProgress with the minimum and maximum, position 0, owned by the caller (usually through
// EPtr<IProgress>). Title, text and flags are not kept.
IProgress* CreateProgress(TStr title, TStr text, int32_t minimum, int32_t maximum, int32_t flags);

// A target range for a worker: the part from .. to of the target's units.
struct TProgressRange {
    TProgressRange(IProgress* target, int32_t from, int32_t to) : target(target), from(from), to(to) {}

    IProgress* target;
    int32_t from;
    int32_t to;
};

class TProgressWorker;

class IProgressWorker {
public:
    virtual ~IProgressWorker() = default;
    // Takes the part a .. b percent of the parent's range.
    virtual void AdoptRange(const TProgressWorker* parent, int32_t a, int32_t b) = 0;
    virtual void SetParentRange(const TProgressRange& range) = 0;
    // Reports into target (not owned) from .. to; a target replaces the worker's own progress.
    virtual void SetParent(IProgress* target, int32_t from, int32_t to) = 0;
    // Destroys the own progress and leaves the target.
    virtual void EndProgress() = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    virtual void SetProgressTextStr(TStr text) = 0;
    virtual void Cancel() = 0;
    virtual void ResetCancel() = 0;
    // Gives the child the part a .. b percent of this worker's range.
    virtual void DelegateRange(IProgressWorker* child, int32_t a, int32_t b) = 0;
};

// The worker side of a job; classes that do long work derive from it.
class TProgressWorker : public virtual IProgressWorker {
public:
    TProgressWorker() = default;
    // Owns its progress object: not copyable.
    TProgressWorker(const TProgressWorker&) = delete;
    TProgressWorker& operator=(const TProgressWorker&) = delete;
    // Destroys the own progress object.
    virtual ~TProgressWorker();

    void AdoptRange(const TProgressWorker* parent, int32_t a, int32_t b) override;
    void SetParentRange(const TProgressRange& range) override;
    void SetParent(IProgress* target, int32_t from, int32_t to) override;
    void EndProgress() override;
    void SetProgressText(const std::string& text) override;
    void SetProgressTextStr(TStr text) override;
    void Cancel() override;
    void ResetCancel() override;
    void DelegateRange(IProgressWorker* child, int32_t a, int32_t b) override;

    // Makes the own progress object (0 .. 100, with the title) unless the worker is cancelled or
    // reports into a target, or keepExisting is true and one exists; an existing one is replaced.
    void StartProgress(bool keepExisting);
    // Reports percent (0 .. 100) of the worker's range. Answers true, reporting nothing, when the
    // work was cancelled: the job checks the answer to stop.
    bool SetProgress(float percent);
    // Destroys the own progress object.
    void ReleaseProgress();

    IProgress* Target() const { return target_; }
    IProgress* OwnProgress() const { return ownProgress_; }
    int32_t From() const { return from_; }
    int32_t To() const { return to_; }
    int32_t Span() const { return span_; }
    // The last percentage reported, truncated.
    int32_t LastValue() const { return lastValue_; }
    const TStr& Title() const { return title_; }
    bool IsCancelled() const { return cancelled_.load(std::memory_order_relaxed) != 0; }

private:
    // The target position of percent a of this worker's range.
    int32_t MapPercent(int32_t a) const;

    IProgress* target_ = nullptr;
    IProgress* ownProgress_ = nullptr;
    int32_t from_ = 0;
    int32_t to_ = 100;
    int32_t span_ = 100;
    int32_t lastValue_ = 0;
    TStr title_;
    std::atomic<int32_t> cancelled_{0};
};
