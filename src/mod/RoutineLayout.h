// The two layouts of a voice memory as the routines see them, so that the logic of a routine is
// written once, as a step for one voice v, and the monophonic and polyphonic forms are the same
// step run over one or over every voice.
//
//   inputs:  mppInputs[k][v] in both layouts (one voice: the pointer addresses the source's single
//            float and v is 0; several voices: the source's per-voice array);
//   outputs: Out(mem, j)[v]: one voice: mpOutValues + j (v is 0); several voices: mppOutputs[j].
#pragma once

#include "TModuleMem.h"

#include <cstdint>
#include <cstring>

struct MonoLayout {
    static constexpr bool kPoly = false;
    static int Voices(const TModuleMem*) { return 1; }
    static float* Out(TModuleMem* mem, int j) { return mem->mpOutValues + j; }
};

struct PolyLayout {
    static constexpr bool kPoly = true;
    static int Voices(const TModuleMem* mem) { return mem->mNumVoices; }
    static float* Out(TModuleMem* mem, int j) { return mem->mppOutputs[j]; }
};

// An audio routine: Step::template Apply<Layout>(mem, v) for every voice of the layout.
template <class Layout, class Step>
void RunVoices(TModuleMem* mem)
{
    const int voices = Layout::Voices(mem);
    for (int v = 0; v < voices; ++v)
        Step::template Apply<Layout>(mem, v);
}

// Copies a float as its 32-bit pattern (negative zero and NaN payloads unchanged).
inline void CopyFloatBits(float* to, const float* from)
{
    std::memcpy(to, from, sizeof(float));
}
