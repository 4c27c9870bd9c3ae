// The processing chain of the audio thread: once per sample frame, every module's audio routine is
// called on its voice memory, in processing order.
//
// The chain is machine code written at generation: one near or far call per entry, with the entry's
// voice memory as the argument, in one stack frame, so that a frame costs N direct calls and no
// loop. The code is written into read-write memory that is then made execute-read; on Windows its
// unwind data is registered, so that an exception thrown inside a routine leaves the chain and
// reaches the caller of `Run`. The plain loop over the entries is kept as the other form: the engine
// can run either, and both give the same results.
//
// An `AudioLoop` is immutable once built. A rebuild generates a new object while the audio thread
// may still run the old one; the owner swaps the pointer and releases the old object once the audio
// thread no longer runs it. Generation allocates; `Run` never does.
#pragma once

#include "ChainEmitter.h"
#include "RoutineTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class AudioLoopForm : std::uint8_t {
    Generated, // machine code (the loop where this build cannot generate code)
    Loop,      // a loop over the entries
};

struct AudioLoopOptions {
    AudioLoopForm form = AudioLoopForm::Generated;
    // Calls every routine through a register (mov rax, address; call rax) even where a near call
    // would reach it.
    bool farCallsOnly = false;
};

class AudioLoop {
public:
    // An empty chain: running it does nothing.
    AudioLoop() noexcept;
    // The chain of routines[i] called on records[i], for i in order. Both lists have the same
    // length; no routine is null. Throws std::invalid_argument for bad lists, std::bad_alloc when
    // the code memory cannot be had.
    AudioLoop(std::span<const AudioRoutine> routines, std::span<TModuleMem* const> records,
              AudioLoopOptions options = {});
    ~AudioLoop();
    AudioLoop(const AudioLoop&) = delete;
    AudioLoop& operator=(const AudioLoop&) = delete;

    // Runs every entry once, in order. An exception thrown by a routine leaves here; the entries
    // after it do not run in that frame.
    void Run() const {
        if (mChain != nullptr) {
            mChain();
            return;
        }
        for (const ChainEntry& entry : mEntries)
            entry.routine(entry.record);
    }

    std::size_t Count() const noexcept { return mEntries.size(); }
    // True when Run executes generated code.
    bool IsGenerated() const noexcept { return mChain != nullptr; }
    std::size_t NearCalls() const noexcept { return mLayout.nearCalls; }
    std::size_t FarCalls() const noexcept { return mLayout.farCalls; }
    // The generated machine code (empty for the loop form).
    std::span<const std::uint8_t> Code() const noexcept { return {mBlock, mLayout.codeBytes}; }

private:
    // Platform part (AudioLoop_WIN32.cpp, AudioLoop_HOST.cpp).
    // Whether this build generates code, and the calling convention it generates for.
    static bool CanGenerate() noexcept;
    static const ChainAbi& NativeAbi() noexcept;
    // Bytes reserved after the code for its unwind data.
    static std::size_t UnwindReserve() noexcept;
    // Read-write memory of at least bytes, preferably where near calls from anywhere in it reach
    // lowest..highest. Throws std::bad_alloc. The bytes actually reserved are returned in reserved.
    static std::uint8_t* AllocateWritable(std::size_t bytes, std::uintptr_t lowest, std::uintptr_t highest,
                                          std::size_t& reserved);
    // Writes the unwind data after the code, makes the block execute-read and registers the unwind
    // data; answers the registration handle. Throws std::runtime_error when the system refuses.
    static void* Seal(std::uint8_t* block, std::size_t reserved, const ChainLayout& layout);
    // Undoes Seal (registration may be null) and frees the block.
    static void Release(std::uint8_t* block, std::size_t reserved, void* registration) noexcept;

    std::vector<ChainEntry> mEntries;
    void (*mChain)() = nullptr;
    std::uint8_t* mBlock = nullptr;
    std::size_t mReserved = 0;
    void* mRegistration = nullptr;
    ChainLayout mLayout;
};

// The entry point under which the chain calls a vector kernel. Kernels that carry patch markers
// could be trimmed of their own prologue and epilogue; the kernels of this program are compiled
// functions without markers, so every kernel is used as it is: the result is the kernel itself. No
// code is read, searched or written, and no page protection is changed.
AudioRoutine GetAndModifyAudioFunktion(AudioRoutine kernel) noexcept;
