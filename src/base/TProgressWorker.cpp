/*
 * Turns the percentages of nested jobs into positions of one progress object. A worker reports
 * either into a target it does not own, scaled to its range, or into its own object, which runs
 * from 0 to 100; setting a target destroys the own object. StartProgress or a parent's range comes
 * first, then SetProgress is called repeatedly, and its answer tells the job to stop. Without
 * either object SetProgress only records the value.
 */
#include "TProgressWorker.h"

#include "FloatToInt.h"

#include <algorithm>
#include <climits>

namespace {

// Clamps instead of wrapping: a range from INT32_MIN to INT32_MAX has the span 4294967295, which
// becomes 2147483647.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

void TProgress::Set(int32_t position) {
    if (position != position_) {
        position_ = position;
        // A direct Set also moves the step position, so the next Step continues from there.
        stepPosition_ = position;
    }
}

void TProgress::Step() {
    // Compared before the increment, so that a maximum of INT32_MAX cannot overflow.
    stepPosition_ = stepPosition_ >= maximum_ ? minimum_ : stepPosition_ + 1;
    Set(stepPosition_);
}

IProgress* CreateProgress(TStr, TStr, int32_t minimum, int32_t maximum, int32_t) {
    return new TProgress(minimum, maximum);
}

TProgressWorker::~TProgressWorker() {
    ReleaseProgress();
}

// With from_ 20 and span_ 40, 50 percent gives 50 * 40 / 100 + 20 = 40. The integer division drops
// fractions.
int32_t TProgressWorker::MapPercent(int32_t a) const {
    // In 64 bits: a range in large units (bytes, frames) must not overflow.
    return Saturate(static_cast<int64_t>(a) * span_ / 100 + from_);
}

void TProgressWorker::AdoptRange(const TProgressWorker* parent, int32_t a, int32_t b) {
    // A worker cannot be its own parent: it would report into the progress it destroys.
    if (parent == nullptr || parent == this || IsCancelled()) return;
    // A parent's own object runs from 0 to 100, so there a and b already are positions and need no
    // mapping. A parent with neither object leaves this worker unchanged.
    if (parent->target_ != nullptr)
        SetParent(parent->target_, parent->MapPercent(a), parent->MapPercent(b));
    else if (parent->ownProgress_ != nullptr)
        SetParent(parent->ownProgress_, a, b);
}

void TProgressWorker::SetParentRange(const TProgressRange& range) {
    SetParent(range.target, range.from, range.to);
}

void TProgressWorker::SetParent(IProgress* target, int32_t from, int32_t to) {
    // The target is only borrowed and must outlive its use here. A null target leaves the own
    // progress alive but still sets the range.
    target_ = target;
    if (target != nullptr) ReleaseProgress();
    from_ = from;
    to_ = to;
    span_ = Saturate(static_cast<int64_t>(to) - from);
}

void TProgressWorker::EndProgress() {
    ReleaseProgress();
    // The range values stay, but reports to an own object do not use them. With the target gone,
    // StartProgress can create one again.
    target_ = nullptr;
}

void TProgressWorker::SetProgressText(const std::string& text) {
    title_.Assign(text.data(), static_cast<int>(text.size()));
}

void TProgressWorker::SetProgressTextStr(TStr text) {
    title_ = text;
}

void TProgressWorker::Cancel() {
    // Relaxed order is enough for a lone flag; it does not make other data written before it
    // visible to the working thread.
    cancelled_.store(1, std::memory_order_relaxed);
}

void TProgressWorker::ResetCancel() {
    cancelled_.store(0, std::memory_order_relaxed);
}

void TProgressWorker::DelegateRange(IProgressWorker* child, int32_t a, int32_t b) {
    if (child == nullptr || child == this || IsCancelled()) return;
    if (target_ != nullptr)
        child->SetParent(target_, MapPercent(a), MapPercent(b));
    else if (ownProgress_ != nullptr)
        child->SetParent(ownProgress_, a, b);
}

void TProgressWorker::StartProgress(bool keepExisting) {
    if (IsCancelled() || target_ != nullptr) return;
    if (keepExisting && ownProgress_ != nullptr) return;
    ReleaseProgress();
    ownProgress_ = CreateProgress(title_, TStr(), 0, 100, 1);
}

bool TProgressWorker::SetProgress(float percent) {
    if (IsCancelled()) return true;
    // Holds the worker's own percentage, even when the target receives a scaled position: 25
    // percent of the range 20 to 60 stores 25 and sets 30.
    lastValue_ = TruncToInt(percent);
    if (target_ != nullptr) {
        // The span times the percent in float, the hundredth and the offset in double.
        const float scaled = static_cast<float>(span_) * percent;
        target_->Set(TruncToInt(static_cast<double>(from_) + static_cast<double>(scaled) * 0.01));
    } else if (ownProgress_ != nullptr) {
        ownProgress_->Set(lastValue_);
    }
    return false;
}

void TProgressWorker::ReleaseProgress() {
    if (ownProgress_ != nullptr) {
        IProgress* progress = ownProgress_;
        // Cleared before Destroy, so the member never points to a destroyed object and a repeated
        // call does nothing.
        ownProgress_ = nullptr;
        progress->Destroy();
    }
}
