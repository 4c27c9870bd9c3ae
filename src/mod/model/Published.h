// A value that the user-interface thread replaces while the audio thread reads it, without a lock.
//
// The value is never changed in place: the writer builds a new value and publishes it with one
// pointer store (release); a reader loads the pointer once (acquire) and reads a value that stays
// as it is for as long as the reader can hold it. A replaced value goes to the ensemble's
// deferred-release list and is freed only after the processing has been rebuilt; without an
// ensemble (no audio thread can read it) it is freed at once.
#pragma once

#include "PendingRelease.h"

#include <atomic>
#include <memory>

class TEnsemble;

// Hands the retired entry to the ensemble, or frees it at once without one.
void RetireAfterRebuild(TEnsemble* ensemble, std::unique_ptr<TPendingRelease> retired);

template <class V> class TPublished {
public:
    TPublished() : mCurrent(new V()) {}
    TPublished(const TPublished&) = delete;
    TPublished& operator=(const TPublished&) = delete;
    // The owner goes away only after the audio thread stopped using it.
    ~TPublished() { delete mCurrent.exchange(nullptr, std::memory_order_acq_rel); }

    // Any thread: the current value (never null).
    const V& Get() const { return *mCurrent.load(std::memory_order_acquire); }

    // User-interface thread: makes `next` the current value.
    void Publish(std::unique_ptr<V> next, TEnsemble* ensemble) {
        const V* old = mCurrent.exchange(next.release(), std::memory_order_acq_rel);
        RetireAfterRebuild(ensemble, std::make_unique<Retired>(old));
    }

private:
    class Retired : public TPendingRelease {
    public:
        explicit Retired(const V* value) : TPendingRelease(Kind::Object), mValue(value) {}

    private:
        std::unique_ptr<const V> mValue;
    };

    std::atomic<const V*> mCurrent;
};
