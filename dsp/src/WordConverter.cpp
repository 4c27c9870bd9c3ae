/*
 * Converts blocks of samples through one function pointer, taken from a table filled at compile
 * time. A description of the two sides is reduced to a word and a layout each, ConversionIndex
 * turns these into a number, and setConversion fetches the routine stored under it. The same
 * function numbers the table and the lookups, so both move together when the numbering changes.
 * Inside a routine Format reads and writes samples, Rule changes their values and Convert walks
 * the frames, with words and layouts fixed as template arguments.
 */
#include "WordConverter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "FloatToInt.h"

namespace QX::DSP {

namespace {

// PlacePair casts the numbers 0 to 4 to this type, so a word added here also needs the 5s there
// and the 25 pairs of kRoutines changed.
enum class Word { k8, k16, k24, k32, kFloat };
// The layout of a side; the numbers enter the routine index.
enum Layout { kMono = 0, kInterleaved = 1, kTwoBuffers = 2 };

// Storage of a word and its value while it is converted: integers as int32_t (24-bit in the
// upper three bytes), floats as float. Indexes count samples.
template <Word W> struct Format {
    using Stored =
        std::conditional_t<W == Word::k8, int8_t, std::conditional_t<W == Word::k16, int16_t, int32_t>>;
    using Value = int32_t;
    static constexpr std::size_t kBytes = sizeof(Stored);
    static Value load(const void* p, std::ptrdiff_t i) { return static_cast<const Stored*>(p)[i]; }
    static void store(void* p, std::ptrdiff_t i, Value v) {
        static_cast<Stored*>(p)[i] = static_cast<Stored>(v);
    }
};

template <> struct Format<Word::k24> {
    using Value = int32_t;
    static constexpr std::size_t kBytes = 3;
    static Value load(const void* p, std::ptrdiff_t i) {
        const uint8_t* b = static_cast<const uint8_t*>(p) + 3 * i;
        // The shifts are unsigned and the word's sign bit lands in bit 31, so no sign extension is
        // needed: the bytes FF FF 7F give 0x7FFFFF00 and 00 00 80 give -2^31.
        return static_cast<int32_t>(uint32_t{b[0]} << 8 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 24);
    }
    static void store(void* p, std::ptrdiff_t i, Value v) {
        uint8_t* b = static_cast<uint8_t*>(p) + 3 * i;
        const uint32_t u = static_cast<uint32_t>(v);
        b[0] = static_cast<uint8_t>(u >> 8);
        b[1] = static_cast<uint8_t>(u >> 16);
        b[2] = static_cast<uint8_t>(u >> 24);
    }
};

template <> struct Format<Word::kFloat> {
    using Value = float;
    static constexpr std::size_t kBytes = 4;
    static Value load(const void* p, std::ptrdiff_t i) { return static_cast<const float*>(p)[i]; }
    static void store(void* p, std::ptrdiff_t i, Value v) { static_cast<float*>(p)[i] = v; }
};

// Integer word to float.
template <Word W>
constexpr float kToFloat = W == Word::k8    ? 1.0f / 128
                           : W == Word::k16 ? 1.0f / 32768
                                            : 0x1p-31f;
// Float to integer word, and the saturation limit of the product.
template <Word W> constexpr float kFromFloat = W == Word::k16 ? 32767.0f : 2147483392.0f;

template <Word W> int32_t FloatToWord(float x) {
    float v = x * kFromFloat<W>;
    // Must come before the limits: NaN compares false with both of them and would reach
    // TruncToInt.
    v = std::isnan(v) ? 0.0f : v;
    // The limit for 24 and 32 bits is 2^31 - 256, which a float holds exactly and whose upper
    // three bytes are 0x7FFFFF. The lower limit mirrors the upper one, so -1.0 gives -32767 in 16
    // bits.
    v = v > kFromFloat<W> ? kFromFloat<W> : v;
    v = v < -kFromFloat<W> ? -kFromFloat<W> : v;
    return TruncToInt(v);
}

// The value rules of a pair: one sample, and the mono sample of a stereo frame.
template <Word S, Word D> struct Rule {
    using In = typename Format<S>::Value;
    using Out = typename Format<D>::Value;
    // An unsupported pair reaches the static_assert, which fires only when this function is
    // instantiated; PlacePair keeps such pairs out. 24-bit to 16-bit keeps the upper two bytes and
    // so rounds down: -1 stays -1.
    static Out one(In v) {
        if constexpr (S == D)
            return v;
        else if constexpr (D == Word::kFloat)
            return static_cast<float>(v) * kToFloat<S>;
        else if constexpr (S == Word::kFloat)
            return FloatToWord<D>(v);
        else if constexpr (S == Word::k8 && D == Word::k16)
            return v * 256;
        else if constexpr (S == Word::k24 && D == Word::k16)
            return v >> 16;
        else
            static_assert(S == D, "no value rule for this pair");
    }
    // Float to 24-bit averages first, because the sum of two converted values near 2^31 would
    // overflow int32_t. 24-bit to 16-bit halves each channel before adding, so 3 and 3 give 1 + 1
    // = 2, while the last branch gives 3 for two 16-bit values of 3.
    static Out mix(In left, In right) {
        if constexpr (D == Word::kFloat)
            return (one(left) + one(right)) * 0.5f;
        else if constexpr (S == Word::kFloat && D != Word::k16)
            return one((left + right) * 0.5f);
        else if constexpr (S == Word::k24 && D == Word::k16)
            return one(left) / 2 + one(right) / 2;
        else
            return (one(left) + one(right)) / 2; // integers: truncated toward zero
    }
};

// Copies the frames of one buffer as they are.
void CopyFrames(const void* src, std::ptrdiff_t srcOffset, void* dst, std::ptrdiff_t dstOffset,
                std::ptrdiff_t frames, std::size_t frameBytes) {
    // A negative count must stop here, since its product with the unsigned frameBytes would become
    // a huge length.
    if (frames <= 0) return;
    // memmove lets source and destination overlap, which the converting routines rule out by their
    // __restrict pointers.
    std::memmove(static_cast<uint8_t*>(dst) + dstOffset * frameBytes,
                 static_cast<const uint8_t*>(src) + srcOffset * frameBytes, frames * frameBytes);
}

// One routine: the frames of one pair of words and layouts.
template <Word S, Layout LS, Word D, Layout LD>
void Convert(const void* const* src, std::ptrdiff_t srcOffset, void* const* dst, std::ptrdiff_t dstOffset,
             std::ptrdiff_t frames) {
    using In = Format<S>;
    using Out = Format<D>;
    using R = Rule<S, D>;
    // The second pointers are read only for two buffers, here and in the other branch, so a
    // one-buffer side can pass an array of a single pointer.
    if constexpr (S == D && LS == LD) {
        const std::size_t frameBytes = In::kBytes * (LS == kInterleaved ? 2 : 1);
        CopyFrames(src[0], srcOffset, dst[0], dstOffset, frames, frameBytes);
        if constexpr (LS == kTwoBuffers) CopyFrames(src[1], srcOffset, dst[1], dstOffset, frames, frameBytes);
    } else {
        // Sample-indexed views of the buffers, starting at the first frame.
        constexpr std::ptrdiff_t srcStride = LS == kInterleaved ? 2 : 1;
        constexpr std::ptrdiff_t dstStride = LD == kInterleaved ? 2 : 1;
        // Offsets are frames, so an interleaved side advances two words for each: 16-bit stereo
        // from frame 1 puts a at byte 4 and b at byte 6, and frame i is then index 2 * i from
        // either pointer.
        const uint8_t* __restrict a =
            static_cast<const uint8_t*>(src[0]) + srcOffset * srcStride * In::kBytes;
        const uint8_t* __restrict b =
            LS == kTwoBuffers ? static_cast<const uint8_t*>(src[1]) + srcOffset * In::kBytes : a + In::kBytes;
        uint8_t* __restrict p = static_cast<uint8_t*>(dst[0]) + dstOffset * dstStride * Out::kBytes;
        uint8_t* __restrict q =
            LD == kTwoBuffers ? static_cast<uint8_t*>(dst[1]) + dstOffset * Out::kBytes : p + Out::kBytes;
        for (std::ptrdiff_t i = 0; i < frames; ++i) {
            if constexpr (LS == kMono) {
                const auto v = R::one(In::load(a, i));
                Out::store(p, dstStride * i, v);
                if constexpr (LD != kMono) Out::store(q, dstStride * i, v);
            } else {
                const auto left = In::load(a, srcStride * i);
                const auto right = In::load(b, srcStride * i);
                if constexpr (LD == kMono) {
                    Out::store(p, i, R::mix(left, right));
                } else {
                    Out::store(p, dstStride * i, R::one(left));
                    Out::store(q, dstStride * i, R::one(right));
                }
            }
        }
    }
}

// Stands at index 0, so a new converter can be called without a null test.
void ConvertNothing(const void* const*, std::ptrdiff_t, void* const*, std::ptrdiff_t, std::ptrdiff_t) {}

// The routine index of a pair of words and layouts, 0 where none is defined. The device form
// adds float to 24-bit; 32-bit integer words only ever come from it.
constexpr int ConversionIndex(Word s, int ls, Word d, int ld, bool deviceForm) {
    using enum Word;
    const auto is = [&](Word a, Word b) { return s == a && d == b; };
    // Two numbering schemes are in use. Here the destination layout counts in threes: interleaved
    // to two buffers is 1 + 1 + 6 = 8. In float to 16-bit the source layout does: interleaved to
    // interleaved is 62 + 3 + 1 = 66.
    if (is(k8, kFloat)) return 1 + ls + 3 * ld;
    if (is(k16, kFloat)) return 19 + ls + 3 * ld;
    if (is(k24, kFloat)) {
        if (ld == kInterleaved) return 0;
        const int first = ls == kMono ? 37 : ls == kTwoBuffers ? 39 : 41;
        return first + (ld == kTwoBuffers ? 1 : 0);
    }
    if (is(k32, kFloat)) return ls == kMono && ld == kMono ? 43 : 0;
    if (is(kFloat, k16)) return 62 + 3 * ls + ld;
    // Without the device form this pair falls through to the final 0, the routine that converts
    // nothing.
    if (is(kFloat, k24) && deviceForm) {
        if (ls == kMono && ld == kMono) return 80;
        if (ls == kMono && ld == kTwoBuffers) return 81;
        if (ls == kTwoBuffers && ld == kMono) return 82;
        return 0;
    }
    if (is(kFloat, k32)) return ls == kMono && ld == kMono ? 83 : 0;
    if (is(k8, k16)) return 84 + ls + 3 * ld;
    if (is(k8, k8)) return 93 + ls + 3 * ld;
    if (is(k16, k16)) return 102 + ls + 3 * ld;
    if (is(k24, k16)) return 120 + 3 * ls + ld;
    // Unequal layouts get a number as well, such as 129 + 3 + 2 = 134 for interleaved to two
    // buffers, but its table slot is null and setConversion then keeps the routine it had.
    if (is(k24, k24)) return 129 + 3 * ls + ld;
    if (is(kFloat, kFloat)) return 138 + ls + 3 * ld;
    return 0;
}

// 24-bit words are copied between equal layouts only.
constexpr bool HasRoutine(Word s, int ls, Word d, int ld) {
    return ConversionIndex(s, ls, d, ld, true) > 0 && !(s == Word::k24 && d == Word::k24 && ls != ld);
}

using RoutineTable = std::array<ConversionRoutine, WordConverter::kConversionCount>;

template <int Pair, int... Layouts> constexpr void PlacePair(RoutineTable& table) {
    // Pair counts source words in steps of five: 9 is 16-bit to float. Layouts does the same in
    // steps of three: 5 is interleaved to two buffers.
    constexpr Word s = static_cast<Word>(Pair / 5);
    constexpr Word d = static_cast<Word>(Pair % 5);
    (
        [&] {
            constexpr int ls = Layouts / 3;
            constexpr int ld = Layouts % 3;
            // The discarded branch is not instantiated, so Convert is built only for pairs that
            // Rule can handle.
            if constexpr (HasRoutine(s, ls, d, ld))
                table[ConversionIndex(s, ls, d, ld, true)] =
                    &Convert<s, static_cast<Layout>(ls), d, static_cast<Layout>(ld)>;
        }(),
        ...);
}

template <int... Pairs> constexpr RoutineTable MakeTable(std::integer_sequence<int, Pairs...>) {
    RoutineTable table{};
    table[0] = &ConvertNothing;
    (PlacePair<Pairs, 0, 1, 2, 3, 4, 5, 6, 7, 8>(table), ...);
    return table;
}

// Every routine by its index; null where an index has none.
constexpr RoutineTable kRoutines = MakeTable(std::make_integer_sequence<int, 25>{});

Word WordOf(int bits, bool isFloat) {
    switch (bits) {
    case 8:
        return Word::k8;
    case 16:
        return Word::k16;
    case 24:
        return Word::k24;
    default:
        // Only 32 gets here, as both callers test IsWordSize first; without that test 12 bits
        // would pass as a 32-bit word.
        return isFloat ? Word::kFloat : Word::k32;
    }
}

int LayoutOf(int channels, bool interleaved) {
    return channels == 1 ? kMono : interleaved ? kInterleaved : kTwoBuffers;
}

bool IsWordSize(int bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

WordConverter::WordConverter() : mRoutine(kRoutines[0]) {}

WordConverter::WordConverter(int srcChannels, bool srcInterleaved, bool srcFloat, int srcBits,
                             int dstChannels, bool dstInterleaved, bool dstFloat, int dstBits)
    : WordConverter() {
    // The delegated constructor has put routine 0 in place, which remains if the selection names
    // an index without a routine.
    selectConversion(srcChannels, srcInterleaved, srcFloat, srcBits, dstChannels, dstInterleaved, dstFloat,
                     dstBits);
}

void WordConverter::setConversion(int index) {
    // The range is tested before the table is read, and the null test keeps mRoutine callable.
    if (index < 0 || index >= kConversionCount || kRoutines[index] == nullptr) return;
    mRoutine = kRoutines[index];
}

void WordConverter::selectConversion(int srcChannels, bool srcInterleaved, int srcBits, int dstChannels,
                                     bool dstInterleaved, int dstBits) {
    if (!IsWordSize(srcBits) || !IsWordSize(dstBits)) return setConversion(0);
    // Passing true for both words makes 32 bits mean float, so k32 does not arise in this form.
    setConversion(ConversionIndex(WordOf(srcBits, true), LayoutOf(srcChannels, srcInterleaved),
                                  WordOf(dstBits, true), LayoutOf(dstChannels, dstInterleaved), false));
}

void WordConverter::selectConversion(int srcChannels, bool srcInterleaved, bool srcFloat, int srcBits,
                                     int dstChannels, bool dstInterleaved, bool dstFloat, int dstBits) {
    if (!IsWordSize(srcBits) || !IsWordSize(dstBits)) return setConversion(0);
    setConversion(ConversionIndex(WordOf(srcBits, srcFloat), LayoutOf(srcChannels, srcInterleaved),
                                  WordOf(dstBits, dstFloat), LayoutOf(dstChannels, dstInterleaved), true));
}

} // namespace QX::DSP
