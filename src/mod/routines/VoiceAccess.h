// One body for the monophonic and the polyphonic form of an audio routine.
//
// A routine's logic is written once, as a `Step` over one voice, against a voice accessor: v[s] is
// value slot s of the voice, v.In(k) the current value of audio input k, and v.Send(...) stores an
// event output and passes it on. MonoVoice reads a one-voice memory (the values themselves, each
// input pointing at one float); PolyVoice reads voice `voice` of a memory of several voices (one
// array per slot and per input). MonoForm and PolyForm turn a kernel into the two AudioRoutines:
// the polyphonic form is a loop over the voices, in voice order, around the same step.
//
// A kernel is a struct with
//     template <class V> static void Step(const V& v, TModuleMem& mem);
// It writes only the slots it changes: event routines may write other slots of the same voice at
// any moment from another thread, and a whole-record write-back would lose their values.
#pragma once

#include "EventForwarding.h"
#include "TModuleMem.h"

#include <emmintrin.h>

#include <concepts>
#include <cstdint>
#include <cstring>

// A slot that holds a 32-bit integer in the float's place (counters, stages, flags).
inline std::int32_t IntOf(const float& slot) {
    std::int32_t value;
    std::memcpy(&value, &slot, sizeof value);
    return value;
}
inline void SetInt(float& slot, std::int32_t value) {
    std::memcpy(&slot, &value, sizeof value);
}

// A 64-bit reference in two adjacent cells (low half first).
template <class T, class V> T* RefOf(const V& v, int slot) {
    const std::uint64_t low = static_cast<std::uint32_t>(IntOf(v[slot]));
    const std::uint64_t high = static_cast<std::uint32_t>(IntOf(v[slot + 1]));
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(low | high << 32));
}
template <class T, class V> void SetRef(const V& v, int slot, T* ref) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ref));
    SetInt(v[slot], static_cast<std::int32_t>(static_cast<std::uint32_t>(address)));
    SetInt(v[slot + 1], static_cast<std::int32_t>(static_cast<std::uint32_t>(address >> 32)));
}

// An integer word of a state layout: the 32-bit integer stored in float slot `Slot`, read and
// written only through this accessor.
template <int Slot> struct IntWord {
    static constexpr int kSlot = Slot;
    template <class V> static std::int32_t Get(const V& v) { return IntOf(v[Slot]); }
    template <class V> static void Set(const V& v, std::int32_t value) { SetInt(v[Slot], value); }
};

// Copies a float as its 32-bit pattern (negative zero and NaN payloads unchanged).
inline void CopyFloatBits(float* to, const float* from) {
    std::memcpy(to, from, sizeof(float));
}

// Whether an input's cell is one of the shared zero buffer's: the input is unconnected.
inline bool IsUnconnected(const float& cell) {
    const auto address = reinterpret_cast<std::uintptr_t>(&cell);
    const auto first = reinterpret_cast<std::uintptr_t>(ZeroBuffer);
    return address >= first && address < first + sizeof ZeroBuffer;
}

// The only voice of a one-voice memory.
struct MonoVoice {
    TModuleMem& mem;
    float* values;
    const float* const* inputs;

    float& operator[](int slot) const { return values[slot]; }
    const float& In(int input) const { return *inputs[input]; }
    int Voice() const { return 0; }
    // Stores the value of event output `list` in `slot` and sends it to every voice of every
    // target of the list (through the forwarding's loop, depth and mute guards).
    void Send(int slot, int list, float value) const {
        values[slot] = value;
        ForwardEventAllVoices(&mem, list, &values[slot]);
    }
};

// One voice of a memory of several voices.
struct PolyVoice {
    TModuleMem& mem;
    float* const* outputs;
    const float* const* inputs;
    int voice;

    float& operator[](int slot) const { return outputs[slot][voice]; }
    const float& In(int input) const { return inputs[input][voice]; }
    int Voice() const { return voice; }
    // Stores the value at this voice and sends it to the same voice of every target of the list.
    void Send(int slot, int list, float value) const {
        outputs[slot][voice] = value;
        ForwardEvent(&mem, list, voice, &outputs[slot][voice]);
    }
};

// Two voices at a time in the two lanes of SSE2 doubles, for steps that compute in double
// precision without events or state carried between samples. A lane step is written with the same
// operations in the same order as a one-voice step would be, so that every lane's result is bit for
// bit that one-voice result; choices are masks and blends, never branches on a voice's data. With
// `Two` false only lane 0 is a voice (a one-voice memory, the last voice of an odd count): lane 1
// computes on zeros and is not stored.
template <bool Two> inline __m128d LoadLanes(const float* p) {
    if constexpr (Two)
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    else
        return _mm_cvtps_pd(_mm_load_ss(p));
}
// Two float stores rather than one 64-bit store: a float store cannot change the slot and input
// pointers, which then stay in registers across the voice loop.
template <bool Two> inline void StoreLanes(float* p, __m128d x) {
    const __m128 narrow = _mm_cvtpd_ps(x);
    _mm_store_ss(p, narrow);
    if constexpr (Two) _mm_store_ss(p + 1, _mm_shuffle_ps(narrow, narrow, 1));
}
// The float bits themselves of two voices (lane 1 zero unless Two), in the low lanes of floats.
template <bool Two> inline __m128 LoadFloatLanes(const float* p) {
    if constexpr (Two)
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    else
        return _mm_load_ss(p);
}
template <bool Two> inline void StoreFloatLanes(float* p, __m128 x) {
    _mm_store_ss(p, x);
    if constexpr (Two) _mm_store_ss(p + 1, _mm_shuffle_ps(x, x, 1));
}
// b in the lanes where `mask` is set, a elsewhere.
inline __m128d SelectLanes(__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_andnot_pd(mask, a), _mm_and_pd(mask, b));
}
inline __m128 SelectFloatLanes(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_andnot_ps(mask, a), _mm_and_ps(mask, b));
}
inline __m128d AbsLanes(__m128d x) {
    return _mm_andnot_pd(_mm_set1_pd(-0.0), x);
}

// Voices `voice` and `voice + 1` (only `voice` unless Two) of a memory of several voices.
template <bool Two> struct PolyLanes {
    static constexpr int kHalves = 1;
    static constexpr int kVoices = Two ? 2 : 1;
    const float* const* inputs;
    float* const* outputs;
    int voice;

    __m128d In(int input) const { return LoadLanes<Two>(inputs[input] + voice); }
    __m128d Slot(int slot) const { return LoadLanes<Two>(outputs[slot] + voice); }
    void Put(int slot, __m128d x) const { StoreLanes<Two>(outputs[slot] + voice, x); }
    // The float bits of an input and of a slot, unconverted.
    __m128 InBits(int input) const { return LoadFloatLanes<Two>(inputs[input] + voice); }
    __m128 SlotBits(int slot) const { return LoadFloatLanes<Two>(outputs[slot] + voice); }
    void PutBits(int slot, __m128 x) const { StoreFloatLanes<Two>(outputs[slot] + voice, x); }
};

// The voice of a one-voice memory in lane 0.
struct MonoLanes {
    static constexpr int kHalves = 1;
    static constexpr int kVoices = 1;
    const float* const* inputs;
    float* values;

    __m128d In(int input) const { return LoadLanes<false>(inputs[input]); }
    __m128d Slot(int slot) const { return LoadLanes<false>(values + slot); }
    void Put(int slot, __m128d x) const { StoreLanes<false>(values + slot, x); }
    __m128 InBits(int input) const { return LoadFloatLanes<false>(inputs[input]); }
    __m128 SlotBits(int slot) const { return LoadFloatLanes<false>(values + slot); }
    void PutBits(int slot, __m128 x) const { StoreFloatLanes<false>(values + slot, x); }
};

// Four floats as a four-voice step stores them, at any float's alignment. A store through __m128
// may alias any object, so after it the compiler would read the pointer tables again; this type
// aliases floats only.
typedef float FourFloats __attribute__((vector_size(16), aligned(4)));

// Voices `voice` to `voice + 3` of a memory of several voices: the float bits of an input or a slot
// in the four lanes of one vector, for the lane steps that take four voices at a time (their
// double-precision work runs on the two halves, kHalves, each as a two-voice step would). kVoices
// of every accessor is the number of its lanes that hold voices.
struct PolyQuad {
    static constexpr int kHalves = 2;
    static constexpr int kVoices = 4;
    const float* const* inputs;
    float* const* outputs;
    int voice;

    __m128 InBits(int input) const { return _mm_loadu_ps(inputs[input] + voice); }
    __m128 SlotBits(int slot) const { return _mm_loadu_ps(outputs[slot] + voice); }
    void PutBits(int slot, __m128 x) const {
        *reinterpret_cast<FourFloats*>(outputs[slot] + voice) = reinterpret_cast<FourFloats>(x);
    }
};

// Half h of a group of float lanes widened to doubles: lanes 0 and 1, or (h = 1) lanes 2 and 3.
inline __m128d WidenHalf(__m128 x, int h) {
    return _mm_cvtps_pd(h == 0 ? x : _mm_movehl_ps(x, x));
}
// The two halves' double lanes as one group of floats (the high half only with kHalves 2).
template <int Halves> inline __m128 NarrowHalves(const __m128d (&x)[Halves]) {
    if constexpr (Halves == 1)
        return _mm_cvtpd_ps(x[0]);
    else
        return _mm_movelh_ps(_mm_cvtpd_ps(x[0]), _mm_cvtpd_ps(x[1]));
}
// The masks of the halves' double lanes as one mask of float lanes.
template <int Halves> inline __m128 FloatMaskOfHalves(const __m128d (&mask)[Halves]) {
    return _mm_shuffle_ps(_mm_castpd_ps(mask[0]), _mm_castpd_ps(mask[Halves - 1]), _MM_SHUFFLE(2, 0, 2, 0));
}

// A kernel with a lane step,
//     template <class L> __attribute__((always_inline)) static void Lanes(const L& v);
// (or Lanes(v, mem) when it reads the memory's settings)
// in place of the one-voice Step (inlined, so that the voice loop keeps its pointers in registers).
// A lane step may also take the memory, `Lanes(v, mem)`.
template <class Kernel>
concept LaneKernelWithMemory = requires(const MonoLanes& v, const TModuleMem& mem) {
    Kernel::Lanes(v, mem);
};
template <class Kernel>
concept LaneKernel = LaneKernelWithMemory<Kernel> || requires(const MonoLanes& v) {
    Kernel::Lanes(v);
};

// A lane kernel may add
//     static bool Runs(const TModuleMem& mem);
// false when the memory's layout gives it nothing to compute: both forms then return at once, and
// the voice loop runs without the test (and without reading the memory's pointer tables again).
template <class Kernel>
concept LaneKernelWithLayoutTest = requires(const TModuleMem& mem) {
    { Kernel::Runs(mem) } -> std::same_as<bool>;
};
template <class Kernel> inline bool LanesRun(const TModuleMem& mem) {
    if constexpr (LaneKernelWithLayoutTest<Kernel>)
        return Kernel::Runs(mem);
    else
        return true;
}

// A lane kernel written over the float groups of PolyQuad as well (InBits, SlotBits, PutBits and
// kHalves only) says so with
//     static constexpr bool kFourVoices = true;
// and the polyphonic form then runs it four voices at a time while four remain.
template <class Kernel>
concept FourVoiceKernel = LaneKernel<Kernel> && requires {
    requires Kernel::kFourVoices;
};

template <class Kernel, class L>
__attribute__((always_inline)) inline void RunLanes(const L& v, const TModuleMem& mem) {
    if constexpr (LaneKernelWithMemory<Kernel>)
        Kernel::Lanes(v, mem);
    else
        Kernel::Lanes(v);
}

template <class Kernel> void MonoForm(TModuleMem* mem) {
    if constexpr (LaneKernel<Kernel>) {
        if (LanesRun<Kernel>(*mem)) RunLanes<Kernel>(MonoLanes{mem->mppInputs, mem->mpOut}, *mem);
    } else {
        const MonoVoice v{*mem, mem->mpOut, mem->mppInputs};
        Kernel::Step(v, *mem);
    }
}

template <class Kernel> void PolyForm(TModuleMem* mem) {
    const int voices = mem->mNumVoices;
    float* const* outputs = mem->mppOut;
    const float* const* inputs = mem->mppInputs;
    if constexpr (LaneKernel<Kernel>) {
        if (!LanesRun<Kernel>(*mem)) return;
        int i = 0;
        if constexpr (FourVoiceKernel<Kernel>)
            for (; i + 3 < voices; i += 4)
                RunLanes<Kernel>(PolyQuad{inputs, outputs, i}, *mem);
        for (; i + 1 < voices; i += 2)
            RunLanes<Kernel>(PolyLanes<true>{inputs, outputs, i}, *mem);
        if (i < voices) RunLanes<Kernel>(PolyLanes<false>{inputs, outputs, i}, *mem);
    } else {
        for (int i = 0; i < voices; ++i) {
            const PolyVoice v{*mem, outputs, inputs, i};
            Kernel::Step(v, *mem);
        }
    }
}

// The storage of value slot `slot` for the voice an event routine was called with: the value
// itself in a one-voice memory (whatever the voice argument), voice `voice` of the slot's array
// otherwise. Null when the memory has no such slot or voice, so that a stray event is dropped.
inline float* EventSlot(TModuleMem* mem, int slot, std::int32_t voice) {
    if (mem == nullptr || slot < 0 || slot >= mem->mNumOut) return nullptr;
    if (mem->mpOut != nullptr) return mem->mpOut + slot;
    if (mem->mppOut == nullptr || voice < 0 || voice >= mem->mNumVoices) return nullptr;
    return mem->mppOut[slot] + voice;
}

// The slots of one voice as an event routine sees them. Valid() is false when the memory lacks the
// voice or any slot below `slots`; the routine then does nothing.
class EventVoice {
public:
    EventVoice(TModuleMem* mem, std::int32_t voice, int slots) : mem_(mem), voice_(voice) {
        valid_ = mem != nullptr && slots <= mem->mNumOut && EventSlot(mem, 0, voice) != nullptr;
    }
    bool Valid() const { return valid_; }
    float& operator[](int slot) const { return *EventSlot(mem_, slot, voice_); }
    TModuleMem& Mem() const { return *mem_; }
    std::int32_t Voice() const { return voice_; }
    // Stores the value of event output `list` in `slot` and passes it on: from a one-voice memory
    // to every voice of each target, from a memory of several voices to the same voice.
    void Send(int slot, int list, float value) const {
        float& out = (*this)[slot];
        out = value;
        if (mem_->mpOut != nullptr)
            ForwardEventAllVoices(mem_, list, &out);
        else
            ForwardEvent(mem_, list, voice_, &out);
    }

private:
    TModuleMem* mem_;
    std::int32_t voice_;
    bool valid_;
};

// The slots of the voice an event came in on, for a routine's own form: a monophonic routine
// serves only one-voice memories, a polyphonic one only memories of several voices. Invalid when
// the memory lacks the form, the voice or a slot below `slots`.
template <bool Poly> EventVoice VoiceOfForm(TModuleMem* mem, std::int32_t voice, int slots) {
    const bool oneVoice = mem != nullptr && mem->mpOut != nullptr;
    return EventVoice(oneVoice == !Poly ? mem : nullptr, voice, slots);
}

// Limits that a NaN cannot pass: the comparison is written so that NaN takes the bound, and a state
// computed from a limited value stays a number.
inline float LimitAbove(float x, float high) {
    return x <= high ? x : high;
}
inline float LimitBelow(float x, float low) {
    return x >= low ? x : low;
}
// low .. high; NaN gives low.
inline float LimitTo(float x, float low, float high) {
    return x >= low ? (x <= high ? x : high) : low;
}

// The single-precision float nearest to 1e-12, added to decaying states so that they settle at tiny
// values instead of denormal numbers.
inline constexpr float kAntiDenormal = 1e-12f;
