// One body for the four forms of a vector kernel.
//
// A vector kernel computes one sample frame of a polyphonic module four voices at a time: lane k
// of voice group g is voice 4g + k in every input and per-voice array (16-byte aligned runs of
// mNumGroups x 4 floats). Its logic is written once, as a `Step` over one voice group, against a
// lane accessor: l.In(k) is the group of input k, l.Get(s) and l.Set(s, x) read and write the
// group of per-voice array s. The form templates turn a kernel into the four routines:
//
//   KernelCalcForm      every group in ascending order (the CPU-load measurement calls it)
//   Kernel2thru4Form    group 0 only (a module of 2 to 4 voices has exactly one group)
//   Kernel5thru8Form    groups 0 and 1, whatever the record says
//   KernelAnyForm       every group, at least one
//
// All forms run the same step, so a module continues bit for bit when its form changes between
// two frames. Lanes beyond mNumVoices are computed like the others from whatever their inputs hold
// and never feed a real voice.
//
// A kernel is a struct with
//     static void Step(const Lanes& l);
// or, for a kernel that may end the frame early,
//     static bool Step(const Lanes& l);   // false: the later groups are left for this frame
// or, for a kernel whose result runs across the groups (a sum over the voices),
//     static void Frame(TModuleMem& mem, std::size_t groups);
// which the forms call with the number of groups they cover (the calc form with none when the
// record has none). A kernel whose step sends events may add
//     static bool Quiet(const Lanes& l);  // false, with nothing written: this group needs Step
// which does a group's work when the group sends nothing and ends nothing: the forms run it on every
// group and go on out of line from the first group where it answers false (its step, then the later
// groups), so that the groups without events run in a loop without calls, with the pointer tables in
// registers and no registers saved for a call.
#pragma once

#include "ModuleRoutineTable.h"
#include "TModuleMem.h"

#include <emmintrin.h>

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

// Four floats as a step stores them. A store through __m128 may alias any object, so after it the
// compiler reads the memory's pointer tables again; this type aliases floats only, so the pointers,
// counts and offsets stay in registers across the stores of a step and from group to group.
typedef float FloatGroup __attribute__((vector_size(16)));

// The group of four lanes that a step works on.
struct Lanes {
    TModuleMem& mem;
    std::size_t offset; // first float of the group: 4 x group

    __m128 In(int input) const { return _mm_load_ps(mem.mppInputs[input] + offset); }
    __m128 Get(int array) const { return _mm_load_ps(mem.mppOut[array] + offset); }
    void Set(int array, __m128 value) const {
        *reinterpret_cast<FloatGroup*>(mem.mppOut[array] + offset) = reinterpret_cast<FloatGroup>(value);
    }
    __m128 Rate() const { return _mm_load_ps(mem.mpScratch); }
    // Voice of lane 0 of the group.
    int FirstVoice() const { return static_cast<int>(offset); }
    // The lanes whose voice is below mNumVoices: lane k where the first voice is below mNumVoices - k
    // (a bound the same for every group, formed once per call).
    __m128 RealVoices() const {
        const __m128i bound = _mm_sub_epi32(_mm_set1_epi32(mem.mNumVoices), _mm_setr_epi32(0, 1, 2, 3));
        return _mm_castsi128_ps(_mm_cmpgt_epi32(bound, _mm_set1_epi32(FirstVoice())));
    }
};

inline constexpr std::size_t kLanes = 4;

// Every form is compiled as one function with its step and the step's helpers inlined: a call per
// group would cost more than many steps and would make the compiler read the pointer tables again
// after it.
#define KERNEL_FORM __attribute__((flatten))

// Runs the step of one group; false when the kernel ends the frame there.
template <class Kernel> bool RunStep(const Lanes& l) {
    if constexpr (std::is_void_v<decltype(Kernel::Step(l))>) {
        Kernel::Step(l);
        return true;
    } else {
        return Kernel::Step(l);
    }
}

template <class Kernel>
concept FrameKernel = requires(TModuleMem& mem, std::size_t groups) {
    Kernel::Frame(mem, groups);
};

template <class Kernel>
concept QuietKernel = requires(const Lanes& l) {
    { Kernel::Quiet(l) } -> std::same_as<bool>;
};

// The groups from a group that sends (at `offset`) up to `end`, apart from the loop over the quiet
// groups: the sending step, then the quiet groups up to the next that sends, and so on.
template <class Kernel>
__attribute__((noinline)) KERNEL_FORM void RunFromSendingGroup(TModuleMem* mem, std::size_t offset,
                                                               std::size_t end) {
    for (;;) {
        if (!RunStep<Kernel>(Lanes{*mem, offset})) return;
        do {
            if ((offset += kLanes) == end) return;
        } while (Kernel::Quiet(Lanes{*mem, offset}));
    }
}

// Runs the groups from `offset` up to `end` (a multiple of four, above offset), or up to the group
// whose step ends the frame.
template <class Kernel> void RunGroups(TModuleMem& mem, std::size_t offset, std::size_t end) {
    if constexpr (QuietKernel<Kernel>) {
        // One quiet group a pass (two a pass measured slower at 64 voices). The call is the last of
        // the form, so a jump: the loop keeps nothing for after it.
        while (Kernel::Quiet(Lanes{mem, offset}))
            if ((offset += kLanes) == end) return;
        RunFromSendingGroup<Kernel>(&mem, offset, end);
    } else if constexpr (std::is_void_v<decltype(Kernel::Step(std::declval<const Lanes&>()))>) {
        // Two groups a pass: the loop's own count, compare and branch come once for two steps.
        if ((end - offset) / kLanes % 2 != 0) {
            Kernel::Step(Lanes{mem, offset});
            offset += kLanes;
        }
        for (; offset != end; offset += 2 * kLanes) {
            Kernel::Step(Lanes{mem, offset});
            Kernel::Step(Lanes{mem, offset + kLanes});
        }
    } else {
        do {
            if (!RunStep<Kernel>(Lanes{mem, offset})) return;
        } while ((offset += kLanes) != end);
    }
}

template <class Kernel> KERNEL_FORM void KernelCalcForm(TModuleMem* mem) {
    const std::size_t groups = mem->mNumGroups > 0 ? static_cast<std::size_t>(mem->mNumGroups) : 0;
    if constexpr (FrameKernel<Kernel>) {
        if (groups > 0) Kernel::Frame(*mem, groups);
    } else {
        if (groups > 0) RunGroups<Kernel>(*mem, 0, groups * kLanes);
    }
}

template <class Kernel> KERNEL_FORM void Kernel2thru4Form(TModuleMem* mem) {
    if constexpr (FrameKernel<Kernel>)
        Kernel::Frame(*mem, 1);
    else
        RunGroups<Kernel>(*mem, 0, kLanes);
}

template <class Kernel> KERNEL_FORM void Kernel5thru8Form(TModuleMem* mem) {
    if constexpr (FrameKernel<Kernel>)
        Kernel::Frame(*mem, 2);
    else
        RunGroups<Kernel>(*mem, 0, 2 * kLanes);
}

template <class Kernel> KERNEL_FORM void KernelAnyForm(TModuleMem* mem) {
    const std::size_t groups = mem->mNumGroups > 1 ? static_cast<std::size_t>(mem->mNumGroups) : 1;
    if constexpr (FrameKernel<Kernel>)
        Kernel::Frame(*mem, groups);
    else
        RunGroups<Kernel>(*mem, 0, groups * kLanes);
}

// The forms of a kernel, for a type's kernel column.
template <class Kernel>
inline constexpr KernelForms kKernelForms{&KernelCalcForm<Kernel>, &Kernel2thru4Form<Kernel>,
                                          &Kernel5thru8Form<Kernel>, &KernelAnyForm<Kernel>};
