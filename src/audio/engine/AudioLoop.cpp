/*
 * Builds the chain in a fixed order: check the lists, copy them into mEntries, allocate writable
 * memory near the routines, emit the code, seal it, and set mChain last. Run tests mChain, so
 * returning before that point leaves a usable chain that walks mEntries instead.
 */
#include "AudioLoop.h"

#include <algorithm>
#include <stdexcept>

AudioLoop::AudioLoop() noexcept = default;

AudioLoop::AudioLoop(std::span<const AudioRoutine> routines, std::span<TModuleMem* const> records,
                     AudioLoopOptions options) {
    if (routines.size() != records.size())
        throw std::invalid_argument("AudioLoop: routine and record lists differ in length");
    if (routines.size() > ChainEmitter::kMaxEntries)
        throw std::length_error("AudioLoop: too many chain entries");
    mEntries.reserve(routines.size());
    for (std::size_t i = 0; i < routines.size(); ++i) {
        if (routines[i] == nullptr) throw std::invalid_argument("AudioLoop: chain entry without a routine");
        mEntries.push_back({routines[i], records[i]});
    }
    // An empty chain needs no code: the loop over no entries does nothing.
    if (options.form != AudioLoopForm::Generated || mEntries.empty() || !CanGenerate()) return;

    std::uintptr_t lowest = reinterpret_cast<std::uintptr_t>(mEntries.front().routine);
    std::uintptr_t highest = lowest;
    for (const ChainEntry& entry : mEntries) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(entry.routine);
        lowest = std::min(lowest, address);
        highest = std::max(highest, address);
    }

    // Code and unwind data share one block, sized by capacity because the real code length is
    // known only after Emit.
    const std::size_t bytes = ChainEmitter::CapacityFor(mEntries.size()) + UnwindReserve();
    mBlock = AllocateWritable(bytes, lowest, highest, mReserved);
    try {
        mLayout = ChainEmitter::Emit(NativeAbi(), mEntries, mBlock, reinterpret_cast<std::uintptr_t>(mBlock),
                                     options.farCallsOnly);
        mRegistration = Seal(mBlock, mReserved, mLayout);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the block is freed here;
        // without a handle from Seal there is no registration to undo.
        Release(mBlock, mReserved, nullptr);
        throw;
    }
    mChain = reinterpret_cast<void (*)()>(mBlock);
}

AudioLoop::~AudioLoop() {
    // The loop form owns no block.
    if (mBlock != nullptr) Release(mBlock, mReserved, mRegistration);
}

AudioRoutine GetAndModifyAudioFunktion(AudioRoutine kernel) noexcept {
    return kernel;
}
