// TEnsCom: the ensemble's communication object. Here it holds the gliding list: the instrument
// modules whose morph glides, walked by the ensemble at every control-rate tick on the audio
// thread. The OSC connection router joins it with the OSC networking.
//
// The list is a fixed array of 32 entries with a count. The UI thread sets the busy flag around
// every change; the audio thread skips a tick while the flag is set, so it never sees a list that
// is being shifted.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class TEnsemble;
class TSModul;

class TEnsCom {
public:
    static constexpr int32_t kMaxGliding = 32;

    explicit TEnsCom(TEnsemble* ensemble) : mpEnsemble(ensemble) {}
    TEnsCom(const TEnsCom&) = delete;
    TEnsCom& operator=(const TEnsCom&) = delete;
    ~TEnsCom() = default;

    TEnsemble* GetEnsemble() const { return mpEnsemble; }

    // Enters the module unless it is listed or the list is full. Answers whether it is listed
    // afterwards.
    bool AddLearnModule(TSModul* module);
    // Removes the module, keeping the order of the rest; nothing when it is not listed.
    void RemoveLearnModule(const TSModul* module);
    // Empties the list and clears the busy flag.
    void ClearLearn();

    int32_t GetGlidingCount() const { return mCount.load(std::memory_order_acquire); }
    TSModul* GetGliding(int32_t index) const;
    bool IsGlidingBusy() const { return mBusy.load(std::memory_order_acquire); }

private:
    TEnsemble* mpEnsemble;
    std::array<std::atomic<TSModul*>, kMaxGliding> mGliding{};
    std::atomic<int32_t> mCount{0};
    std::atomic<bool> mBusy{false};
};
