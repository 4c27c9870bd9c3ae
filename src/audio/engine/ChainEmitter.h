// Writes the machine code of a processing chain: one x86-64 function without arguments that calls
// a list of routines in order, each with its own record as its only argument, and returns.
//
// The emitter only writes bytes; where they live and how they become executable is the business of
// `AudioLoop`. It is neutral to the operating system: the calling convention comes in as a
// `ChainAbi`, so the same logic serves the Windows program and the host build.
//
// Layout of the function (N entries):
//   48 83 EC ff                 sub rsp, frameBytes       prologue
//   per entry, near form:
//     48 B8+a <record, 8 bytes> mov <argument register>, record
//     E8 <rel32>                call routine
//   per entry, far form (the routine lies beyond a 32-bit displacement, or far calls are forced):
//     48 B8+a <record, 8 bytes> mov <argument register>, record
//     48 B8 <routine, 8 bytes>  mov rax, routine
//     FF D0                     call rax
//   48 83 C4 ff                 add rsp, frameBytes       epilogue
//   C3                          ret
// No register but RAX and the argument register is touched between the calls, and both are
// volatile in either convention, so the function saves no register of its caller.
#pragma once

#include "RoutineTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The calling convention of the generated function and of the routines it calls.
struct ChainAbi {
    // Register number of the first integer argument (x86-64 encoding: 1 = RCX, 7 = RDI).
    std::uint8_t argumentRegister;
    // Stack the function reserves below its return address. It is 8 modulo 16, so that the stack
    // is 16-byte aligned at every call, and it covers the home space the callee may write.
    std::uint8_t frameBytes;
};

// Windows x64: first argument in RCX; 32 bytes of home space for the callee, plus 8 for alignment.
inline constexpr ChainAbi kWindowsX64Abi{1, 40};
// System V AMD64 (the host build): first argument in RDI; no home space, 8 bytes for alignment.
inline constexpr ChainAbi kSystemVAbi{7, 8};

// One call of the chain: the routine and the record it is called with.
struct ChainEntry {
    AudioRoutine routine;
    TModuleMem* record;
};

// What the emitter wrote.
struct ChainLayout {
    std::size_t codeBytes = 0;      // bytes of the function, from the prologue to the ret
    std::size_t prologueBytes = 0;  // bytes of the frame set-up at the start
    std::size_t epilogueOffset = 0; // offset of the add rsp that begins the epilogue
    std::size_t nearCalls = 0;      // entries written in the near form
    std::size_t farCalls = 0;       // entries written in the far form
};

class ChainEmitter {
public:
    static constexpr std::size_t kPrologueBytes = 4;
    static constexpr std::size_t kEpilogueBytes = 5;
    static constexpr std::size_t kNearEntryBytes = 15;
    static constexpr std::size_t kFarEntryBytes = 22;
    // The most entries one chain takes (its code then stays far below 4 GB, the limit of the
    // offsets in the unwind tables).
    static constexpr std::size_t kMaxEntries = std::size_t{1} << 24;

    // Bytes that are always enough for the function of count entries (count <= kMaxEntries).
    static std::size_t CapacityFor(std::size_t count);

    // Whether a 5-byte near call whose first byte lies at callAddress reaches target.
    static bool NearCallReaches(std::uintptr_t callAddress, std::uintptr_t target);

    // Whether every near call written anywhere in the block [block, block + bytes) reaches every
    // address from lowest to highest.
    static bool BlockReaches(std::uintptr_t block, std::size_t bytes, std::uintptr_t lowest,
                             std::uintptr_t highest);

    // Writes the function for the entries into out, which must hold CapacityFor(entries.size())
    // bytes; the function will run at codeAddress (the address of out[0] once it is executable).
    // Throws std::length_error beyond kMaxEntries, std::invalid_argument for a null routine.
    static ChainLayout Emit(const ChainAbi& abi, std::span<const ChainEntry> entries, std::uint8_t* out,
                            std::uintptr_t codeAddress, bool farCallsOnly);
};
