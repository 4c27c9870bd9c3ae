/*
 * Turns a list of routine and record pairs into the bytes of one callable function. Emit checks
 * the whole list, writes the prologue, then picks the near or far form for each entry from the
 * address where that entry's call will run, and closes with the epilogue. The same displacement
 * calculation decides whether a near call fits and gives the value written, so the two cannot
 * disagree. A caller sizes the buffer with CapacityFor before calling Emit. The functions keep no
 * state between calls.
 */
#include "ChainEmitter.h"

#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint8_t kRexW = 0x48;
constexpr std::uint8_t kMovImm64 = 0xB8; // + register number
constexpr std::uint8_t kRax = 0;

// Lowest byte first, as x86-64 reads immediates; writing single bytes also means out needs no
// alignment.
void Put64(std::uint8_t* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Displacement of a near call at callAddress to target (relative to the end of the 5-byte call).
std::int64_t NearDisplacement(std::uintptr_t callAddress, std::uintptr_t target) {
    // The unsigned difference wraps, so a target below the call turns negative in the cast: a call
    // at 0x140100000 to 0x140001000 gives -0xFF005.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(target) -
                                     static_cast<std::uint64_t>(callAddress + 5));
}

} // namespace

std::size_t ChainEmitter::CapacityFor(std::size_t count) {
    if (count > kMaxEntries) throw std::length_error("AudioLoop: too many chain entries");
    // Counts every entry in the far form, because the choice depends on addresses not known here;
    // two entries give 4 + 2 * 22 + 5 = 53.
    return kPrologueBytes + count * kFarEntryBytes + kEpilogueBytes;
}

bool ChainEmitter::NearCallReaches(std::uintptr_t callAddress, std::uintptr_t target) {
    const std::int64_t displacement = NearDisplacement(callAddress, target);
    return displacement >= std::numeric_limits<std::int32_t>::min() &&
           displacement <= std::numeric_limits<std::int32_t>::max();
}

bool ChainEmitter::BlockReaches(std::uintptr_t block, std::size_t bytes, std::uintptr_t lowest,
                                std::uintptr_t highest) {
    // A call needs five bytes, and the sum must not wrap around the address space.
    if (bytes < 5 || block + bytes < block) return false;
    // The displacement changes linearly with both addresses, so the four extreme pairs bound all
    // the others.
    const std::uintptr_t lastCall = block + bytes - 5;
    return NearCallReaches(block, lowest) && NearCallReaches(block, highest) &&
           NearCallReaches(lastCall, lowest) && NearCallReaches(lastCall, highest);
}

ChainLayout ChainEmitter::Emit(const ChainAbi& abi, std::span<const ChainEntry> entries, std::uint8_t* out,
                               std::uintptr_t codeAddress, bool farCallsOnly) {
    if (entries.size() > kMaxEntries) throw std::length_error("AudioLoop: too many chain entries");
    // Checked before the first byte is written, so a throw leaves out untouched.
    for (const ChainEntry& entry : entries)
        if (entry.routine == nullptr) throw std::invalid_argument("AudioLoop: chain entry without a routine");

    ChainLayout layout;
    std::size_t at = 0;

    // sub rsp, frameBytes
    out[at++] = kRexW;
    out[at++] = 0x83;
    out[at++] = 0xEC;
    // This instruction form sign-extends its 8-bit immediate, so frameBytes must stay below 128.
    out[at++] = abi.frameBytes;
    layout.prologueBytes = at;

    for (const ChainEntry& entry : entries) {
        // mov <argument register>, record
        out[at++] = kRexW;
        out[at++] = static_cast<std::uint8_t>(kMovImm64 + abi.argumentRegister);
        Put64(out + at, reinterpret_cast<std::uintptr_t>(entry.record));
        at += 8;

        const std::uintptr_t target = reinterpret_cast<std::uintptr_t>(entry.routine);
        // Based on codeAddress, not out, so the bytes may be written in one place and run in
        // another.
        const std::uintptr_t callAddress = codeAddress + at;
        if (!farCallsOnly && NearCallReaches(callAddress, target)) {
            // call rel32
            out[at++] = 0xE8;
            Put32(out + at, static_cast<std::uint32_t>(NearDisplacement(callAddress, target)));
            at += 4;
            ++layout.nearCalls;
        } else {
            // mov rax, routine; call rax
            out[at++] = kRexW;
            out[at++] = static_cast<std::uint8_t>(kMovImm64 + kRax);
            Put64(out + at, target);
            at += 8;
            out[at++] = 0xFF;
            out[at++] = 0xD0;
            ++layout.farCalls;
        }
    }

    // add rsp, frameBytes; ret
    layout.epilogueOffset = at;
    out[at++] = kRexW;
    out[at++] = 0x83;
    out[at++] = 0xC4;
    out[at++] = abi.frameBytes;
    out[at++] = 0xC3;
    layout.codeBytes = at;
    return layout;
}
