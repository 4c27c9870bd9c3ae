// Code memory and unwind data of the generated chain on Windows x64.
#include "AudioLoop.h"

#include <windows.h>

#include <new>
#include <stdexcept>

namespace {

constexpr std::uintptr_t kGranularity = 0x10000; // allocation granularity of VirtualAlloc
constexpr int kSearchSteps = 4096;               // regions looked at while searching near memory

constexpr std::uintptr_t AlignUp(std::uintptr_t value, std::uintptr_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

constexpr std::uintptr_t AlignDown(std::uintptr_t value, std::uintptr_t alignment) {
    return value & ~(alignment - 1);
}

static_assert(
    kWindowsX64Abi.frameBytes % 16 == 8 && kWindowsX64Abi.frameBytes >= 40 &&
        kWindowsX64Abi.frameBytes <= 128,
    "the chain's frame keeps 16-byte alignment, holds the home space and fits one small allocation");

// Unwind operation that allocates 8 to 128 bytes of stack (size = 8 * info + 8).
constexpr std::uint8_t kUwopAllocSmall = 2;

// Layout of the unwind data after the code: UNWIND_INFO (4 header bytes and one 2-byte code,
// padded to an even number of codes) and the function table of one RUNTIME_FUNCTION.
constexpr std::size_t kUnwindInfoBytes = 8;
constexpr std::size_t UnwindInfoOffset(std::size_t codeBytes) {
    return AlignUp(codeBytes, 4);
}
constexpr std::size_t FunctionTableOffset(std::size_t codeBytes) {
    return UnwindInfoOffset(codeBytes) + kUnwindInfoBytes;
}

std::uint8_t* TryAllocateAt(std::uintptr_t address, std::size_t bytes) {
    return static_cast<std::uint8_t*>(
        VirtualAlloc(reinterpret_cast<void*>(address), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

// Free memory within near-call reach of lowest..highest, searched upwards and then downwards from
// the middle of the routines; null when none is found within the search limit.
std::uint8_t* AllocateNear(std::size_t bytes, std::uintptr_t lowest, std::uintptr_t highest) {
    const std::uintptr_t middle = lowest + (highest - lowest) / 2;
    MEMORY_BASIC_INFORMATION info;

    std::uintptr_t at = AlignUp(middle, kGranularity);
    for (int step = 0; step < kSearchSteps && ChainEmitter::BlockReaches(at, bytes, lowest, highest);
         ++step) {
        if (VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) == 0) break;
        const std::uintptr_t regionEnd = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (info.State == MEM_FREE) {
            const std::uintptr_t candidate = AlignUp(at, kGranularity);
            if (candidate + bytes <= regionEnd &&
                ChainEmitter::BlockReaches(candidate, bytes, lowest, highest))
                if (std::uint8_t* block = TryAllocateAt(candidate, bytes)) return block;
        }
        if (regionEnd <= at) break;
        at = regionEnd;
    }

    at = AlignDown(middle, kGranularity) - kGranularity;
    for (int step = 0;
         step < kSearchSteps && at >= kGranularity && ChainEmitter::BlockReaches(at, bytes, lowest, highest);
         ++step) {
        if (VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) == 0) break;
        if (info.State == MEM_FREE) {
            const std::uintptr_t regionEnd =
                reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
            if (at + bytes <= regionEnd)
                if (std::uint8_t* block = TryAllocateAt(at, bytes)) return block;
            at -= kGranularity;
        } else {
            // Skip the whole allocation that holds this address.
            const std::uintptr_t base =
                AlignDown(reinterpret_cast<std::uintptr_t>(info.AllocationBase), kGranularity);
            if (base < kGranularity) break;
            at = base - kGranularity;
        }
    }
    return nullptr;
}

} // namespace

bool AudioLoop::CanGenerate() noexcept {
    return true;
}

const ChainAbi& AudioLoop::NativeAbi() noexcept {
    return kWindowsX64Abi;
}

std::size_t AudioLoop::UnwindReserve() noexcept {
    return 4 + kUnwindInfoBytes + sizeof(RUNTIME_FUNCTION);
}

std::uint8_t* AudioLoop::AllocateWritable(std::size_t bytes, std::uintptr_t lowest, std::uintptr_t highest,
                                          std::size_t& reserved) {
    std::uint8_t* block = AllocateNear(bytes, lowest, highest);
    if (block == nullptr) block = TryAllocateAt(0, bytes);
    if (block == nullptr) throw std::bad_alloc();
    reserved = bytes;
    return block;
}

void* AudioLoop::Seal(std::uint8_t* block, std::size_t reserved, const ChainLayout& layout) {
    const ChainAbi& abi = NativeAbi();

    // UNWIND_INFO: version 1, no handler; the prologue is the one sub rsp of frameBytes.
    std::uint8_t* unwind = block + UnwindInfoOffset(layout.codeBytes);
    unwind[0] = 1 | (UNW_FLAG_NHANDLER << 3);
    unwind[1] = static_cast<std::uint8_t>(layout.prologueBytes);
    unwind[2] = 1;                                               // count of unwind codes
    unwind[3] = 0;                                               // no frame register
    unwind[4] = static_cast<std::uint8_t>(layout.prologueBytes); // the code applies after the prologue
    unwind[5] = static_cast<std::uint8_t>(kUwopAllocSmall | (((abi.frameBytes - 8) / 8) << 4));
    unwind[6] = 0;
    unwind[7] = 0;

    auto* table = reinterpret_cast<RUNTIME_FUNCTION*>(block + FunctionTableOffset(layout.codeBytes));
    table->BeginAddress = 0;
    table->EndAddress = static_cast<DWORD>(layout.codeBytes);
    table->UnwindData = static_cast<DWORD>(UnwindInfoOffset(layout.codeBytes));

    DWORD oldProtection = 0;
    if (!VirtualProtect(block, reserved, PAGE_EXECUTE_READ, &oldProtection))
        throw std::runtime_error("AudioLoop: the chain's code cannot be made executable");
    FlushInstructionCache(GetCurrentProcess(), block, reserved);
    if (!RtlAddFunctionTable(table, 1, reinterpret_cast<DWORD64>(block)))
        throw std::runtime_error("AudioLoop: the chain's unwind data cannot be registered");
    return table;
}

void AudioLoop::Release(std::uint8_t* block, std::size_t, void* registration) noexcept {
    if (registration != nullptr) RtlDeleteFunctionTable(static_cast<RUNTIME_FUNCTION*>(registration));
    VirtualFree(block, 0, MEM_RELEASE);
}
