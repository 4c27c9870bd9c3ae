#include "TEnsCom.h"

bool TEnsCom::AddLearnModule(TSModul* module) {
    if (module == nullptr) {
        return false;
    }
    const int32_t count = mCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (mGliding[i].load(std::memory_order_relaxed) == module) {
            return true;
        }
    }
    if (count >= kMaxGliding) {
        return false;
    }
    mBusy.store(true, std::memory_order_release);
    mGliding[count].store(module, std::memory_order_relaxed);
    mCount.store(count + 1, std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
    return true;
}

void TEnsCom::RemoveLearnModule(const TSModul* module) {
    const int32_t count = mCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (mGliding[i].load(std::memory_order_relaxed) != module) {
            continue;
        }
        // The audio thread removes finished glides itself (the busy flag is clear then, and it walks
        // from the end); the flag is only raised when nobody has raised it.
        const bool raised = !mBusy.exchange(true, std::memory_order_acq_rel);
        for (int32_t j = i + 1; j < count; ++j) {
            mGliding[j - 1].store(mGliding[j].load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        mGliding[count - 1].store(nullptr, std::memory_order_relaxed);
        mCount.store(count - 1, std::memory_order_release);
        if (raised) {
            mBusy.store(false, std::memory_order_release);
        }
        return;
    }
}

void TEnsCom::ClearLearn() {
    mBusy.store(true, std::memory_order_release);
    for (auto& entry : mGliding) {
        entry.store(nullptr, std::memory_order_relaxed);
    }
    mCount.store(0, std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
}

TSModul* TEnsCom::GetGliding(int32_t index) const {
    if (index < 0 || index >= mCount.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return mGliding[index].load(std::memory_order_acquire);
}
