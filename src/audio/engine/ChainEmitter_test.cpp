/*
 * Checks the emitter by reading its bytes back instead of running them. Each parameterized case
 * builds entries from made-up addresses, emits them into an ordinary buffer as if the code lay at
 * kCode, and passes the bytes to Decode, which recovers the calls without using the emitter's own
 * helpers. The recovered records, targets and call forms are then compared with the input and with
 * the reported layout. Separate tests cover rejected input and the reach of a whole block.
 */
#include "ChainEmitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One call as read back from the emitted bytes.
struct DecodedCall {
    std::uintptr_t record;
    std::uintptr_t target;
    bool nearForm;
};

// Starts at the highest byte and shifts it up, which undoes the little-endian order of the code.
std::uint64_t Read64(const std::uint8_t* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Assembled unsigned and converted at the end, so a set top bit yields a negative displacement.
std::int32_t Read32(const std::uint8_t* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | p[i];
    return static_cast<std::int32_t>(value);
}

// An independent reading of the function: frame set-up, the calls, frame release and ret. Any
// other byte sequence is a failure, described in why.
std::optional<std::vector<DecodedCall>> Decode(const std::vector<std::uint8_t>& code, std::size_t size,
                                               const ChainAbi& abi, std::uintptr_t codeAddress,
                                               std::string& why) {
    const std::uint8_t prologue[] = {0x48, 0x83, 0xEC, abi.frameBytes};
    const std::uint8_t epilogue[] = {0x48, 0x83, 0xC4, abi.frameBytes, 0xC3};
    // Nine bytes are the prologue of 4 and the epilogue of 5, the size of a chain without entries.
    if (size < 9 || std::memcmp(code.data(), prologue, 4) != 0) {
        why = "no sub rsp prologue";
        return std::nullopt;
    }
    std::vector<DecodedCall> calls;
    std::size_t at = 4;
    while (at < size) {
        // The shortest entry takes 15 bytes, so exactly five bytes left can only be the epilogue.
        if (size - at == 5) {
            if (std::memcmp(code.data() + at, epilogue, 5) != 0) {
                why = "bad epilogue at " + std::to_string(at);
                return std::nullopt;
            }
            return calls;
        }
        // 15 is the mov of 10 bytes plus a near call of 5; this check also keeps the reads up to
        // the end of a near call inside the function.
        if (size - at < 15 || code[at] != 0x48 || code[at + 1] != 0xB8 + abi.argumentRegister) {
            why = "no mov of the argument register at " + std::to_string(at);
            return std::nullopt;
        }
        DecodedCall call{};
        call.record = Read64(&code[at + 2]);
        at += 10;
        if (code[at] == 0xE8) {
            // The displacement counts from the instruction after the call. Widening it to 64 bits
            // with its sign before the unsigned addition lets a backward call wrap to the lower
            // address.
            const std::uintptr_t next = codeAddress + at + 5;
            call.target =
                next + static_cast<std::uintptr_t>(static_cast<std::int64_t>(Read32(&code[at + 1])));
            call.nearForm = true;
            at += 5;
        } else if (size - at >= 12 && code[at] == 0x48 && code[at + 1] == 0xB8 && code[at + 10] == 0xFF &&
                   code[at + 11] == 0xD0) {
            call.target = Read64(&code[at + 2]);
            call.nearForm = false;
            at += 12;
        } else {
            why = "no call at " + std::to_string(at);
            return std::nullopt;
        }
        calls.push_back(call);
    }
    // Reached when an entry ends exactly at size, leaving no bytes for the epilogue.
    why = "no epilogue";
    return std::nullopt;
}

// The address is only stored and compared, never called, so it need not point to code.
AudioRoutine FakeRoutine(std::uintptr_t address) {
    return reinterpret_cast<AudioRoutine>(address);
}

TModuleMem* FakeRecord(std::uintptr_t address) {
    return reinterpret_cast<TModuleMem*>(address);
}

// Pretended run address of the function; the bytes themselves stay in a vector elsewhere, so only
// displacements depend on it.
constexpr std::uintptr_t kCode = 0x140100000;
// The first call instruction of a chain starts after the prologue (4) and the first mov (10);
// a near displacement counts from the end of the call (5 more bytes).
constexpr std::uintptr_t kFirstCallEnd = kCode + 4 + 10 + 5;
// A signed 32-bit displacement runs from -2^31 to 2^31 - 1, so the backward reach is one byte
// longer than the forward reach.
constexpr std::uintptr_t kMaxForward = static_cast<std::uintptr_t>(std::numeric_limits<std::int32_t>::max());
constexpr std::uintptr_t kMaxBackward = std::uintptr_t{1} << 31;

struct EmitCase {
    const char* name;
    const ChainAbi* abi;
    std::vector<std::uintptr_t> routines;
    bool farCallsOnly;
    std::size_t nearCalls;
};

// The signed product is converted to unsigned before it is added, so a negative step would wrap to
// descending addresses.
std::vector<std::uintptr_t> Spread(std::uintptr_t first, std::intptr_t step, int count) {
    std::vector<std::uintptr_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + static_cast<std::uintptr_t>(step * i));
    return out;
}

class ChainEmitterLayout : public ::testing::TestWithParam<EmitCase> {};

// The records lie 0x100 apart, so a swapped or repeated record shows up as a wrong value at its
// index.
TEST_P(ChainEmitterLayout, CallsEveryRoutineOnItsRecordInOrder) {
    const EmitCase& c = GetParam();
    std::vector<ChainEntry> entries;
    for (std::size_t i = 0; i < c.routines.size(); ++i)
        entries.push_back({FakeRoutine(c.routines[i]), FakeRecord(0x7F0000001000 + 0x100 * i)});

    const std::size_t capacity = ChainEmitter::CapacityFor(entries.size());
    // The 16 extra bytes and the fill value expose writes past the function. Near chains also
    // leave unused capacity: 50 near entries take 4 + 50 * 15 + 5 = 759 of 1109 bytes, and the
    // rest must still hold 0xCC.
    std::vector<std::uint8_t> code(capacity + 16, 0xCC);
    const ChainLayout layout = ChainEmitter::Emit(*c.abi, entries, code.data(), kCode, c.farCallsOnly);

    ASSERT_LE(layout.codeBytes, capacity);
    for (std::size_t i = layout.codeBytes; i < code.size(); ++i)
        ASSERT_EQ(code[i], 0xCC) << "written past the function at " << i;
    EXPECT_EQ(layout.prologueBytes, 4u);
    // The epilogue is the last five bytes even without entries, where it starts at offset 4 of 9.
    EXPECT_EQ(layout.epilogueOffset, layout.codeBytes - 5);
    EXPECT_EQ(layout.nearCalls, c.nearCalls);
    EXPECT_EQ(layout.nearCalls + layout.farCalls, entries.size());

    std::string why;
    const auto calls = Decode(code, layout.codeBytes, *c.abi, kCode, why);
    ASSERT_TRUE(calls.has_value()) << why;
    ASSERT_EQ(calls->size(), entries.size());
    std::size_t nearSeen = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*calls)[i].record, reinterpret_cast<std::uintptr_t>(entries[i].record)) << "entry " << i;
        EXPECT_EQ((*calls)[i].target, c.routines[i]) << "entry " << i;
        nearSeen += (*calls)[i].nearForm ? 1 : 0;
    }
    // Counted from the decoded bytes, so the emitter's own counter is not the only evidence.
    EXPECT_EQ(nearSeen, c.nearCalls);
}

// The displacement cases have a single entry because kFirstCallEnd holds only for the first call.
// In MixedReach the second and fourth routines lie more than 2 GB from kCode, one above and one
// below, which leaves three near calls among five and shows that the form is chosen per entry.
const EmitCase kEmitCases[] = {
    {"Empty", &kWindowsX64Abi, {}, false, 0},
    {"WindowsRoutinesBelowTheCode", &kWindowsX64Abi, Spread(0x140001000, 0x40, 50), false, 50},
    {"SystemVRoutinesAboveTheCode", &kSystemVAbi, Spread(kCode + 0x200000, 0x40, 50), false, 50},
    {"WindowsFarCallsForced", &kWindowsX64Abi, Spread(0x140001000, 0x40, 50), true, 0},
    {"SystemVFarCallsForced", &kSystemVAbi, Spread(kCode + 0x200000, 0x40, 50), true, 0},
    {"LargestForwardDisplacement", &kWindowsX64Abi, {kFirstCallEnd + kMaxForward}, false, 1},
    {"OneByteBeyondForwardReach", &kWindowsX64Abi, {kFirstCallEnd + kMaxForward + 1}, false, 0},
    {"LargestBackwardDisplacement", &kSystemVAbi, {kFirstCallEnd - kMaxBackward}, false, 1},
    {"OneByteBeyondBackwardReach", &kSystemVAbi, {kFirstCallEnd - kMaxBackward - 1}, false, 0},
    {"MixedReach",
     &kWindowsX64Abi,
     {0x140001000, 0x7FFF00000000, 0x140002000, 0x1000, 0x140003000},
     false,
     3},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChainEmitterLayout, ::testing::ValuesIn(kEmitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChainEmitter, RejectsNullRoutinesAndTooManyEntries) {
    // The null routine comes second, so the check has to look past the first entry; that entry's
    // null record is no reason to reject it.
    const ChainEntry entries[] = {{FakeRoutine(0x140001000), nullptr}, {nullptr, FakeRecord(0x1000)}};
    std::vector<std::uint8_t> code(ChainEmitter::CapacityFor(2));
    EXPECT_THROW(ChainEmitter::Emit(kWindowsX64Abi, entries, code.data(), kCode, false),
                 std::invalid_argument);
    EXPECT_THROW(ChainEmitter::CapacityFor(ChainEmitter::kMaxEntries + 1), std::length_error);
}

// With start + 5 lying 0x7FFF0000 above the routine, the first call still reaches it. In a block
// of 0x1000 bytes the last call needs -0x7FFF0FFB, which fits; in one of 0x20000 bytes it needs
// -0x8000FFFB, which is below -2^31.
TEST(ChainEmitter, BlockReachCoversBothEndsOfTheBlock) {
    const std::uintptr_t routine = 0x140001000;
    EXPECT_TRUE(ChainEmitter::BlockReaches(routine + 0x1000, 0x10000, routine, routine + 0x100));
    // A block above the routine whose first call reaches it but whose last call would not.
    const std::uintptr_t start = routine + 0x7FFF0000 - 5;
    EXPECT_TRUE(ChainEmitter::NearCallReaches(start, routine));
    EXPECT_TRUE(ChainEmitter::BlockReaches(start, 0x1000, routine, routine));
    EXPECT_FALSE(ChainEmitter::BlockReaches(start, 0x20000, routine, routine));
    // Here the block is small, but both ends of the target range are too far away.
    EXPECT_FALSE(ChainEmitter::BlockReaches(routine, 0x10000, 0x1000, 0x7FFF00000000));
}

} // namespace
