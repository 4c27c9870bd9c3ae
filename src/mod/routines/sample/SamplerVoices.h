// The sample players Sampler (220), Sampler FM (221), Sampler Loop (222) and Sample Lookup (227):
// their per-voice records, the sample voice that walks through a sample of the module's map, the
// pitch, trigger and gate inputs, and the per-frame routines.
//
// The record lies in the module's value slots, one 32-bit cell per field and voice (structure of
// arrays: every field is a per-voice array, padded to whole voice groups). A 64-bit reference (the
// map entry, the channel data) takes two adjacent cells. The audio outputs keep their slots (16 and
// 17), the length keeps the value of event output 0 (slot 0). All four types share one layout;
// each reads the fields it needs.
//
// The records change only between blocks: the module binds them (BindStates) while the audio
// engine holds its blocks. The audio thread never dereferences a map entry while it plays: the
// entry's loop points, frame count and channel data are copied into the record when it is bound.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

class TSModul;
class TAudioFileMapEntry;

// The fields of a voice record (slot numbers).
struct SamplerState {
    enum Field : int {
        mLen = 0,             // length of the entry in ms, the value of event output 0
        mEntry = 1,           // the entry played (two cells), null without one
        mData = 3,            // frame 0 of channel 0 of the entry (two cells), SilentSample without one
        mDataR = 5,           // frame 0 of channel 1, or of channel 0 for one-channel audio (two cells)
        mNumFrames = 7,       // int32: frames of the entry; 1 without entry
        mFramesPerMs = 8,     // the entry's sample rate x 0.001; 1.0 without entry
        mVoice = 9,           // int32: the voice of the record
        mPitch = 10,          // last pitch (semitones)
        mReverse = 11,        // int32: the entry's reverse option
        mFrac = 12,           // fraction of the read position
        mPos = 13,            // int32: integer frame of the read position
        mSignedRate = 14,     // mRate with the sign of the direction
        mRate = 15,           // frames per hertz and output sample
        mOutL = 16,           // audio output (L)
        mOutR = 17,           // audio output R
        mRestL = 18,          // declick rests
        mRestR = 19,          //
        mPitchHz = 20,        // frequency of mPitch
        mIncrement = 21,      // mPitchHz x mSignedRate
        mDirection = 22,      // int32: +1, -1, 0 stopped
        mLoopOn = 23,         // int32
        mAlternate = 24,      // int32
        mOscMode = 25,        // int32: the module's "Oscillator Mode"
        mLoopStart = 26,      // int32
        mLoopEnd = 27,        // int32, exclusive
        mGate = 28,           // last gate or trigger value
        mVelocity = 29,       // int32: velocity of the trigger's map lookup
        mLoopInRelease = 30,  // int32
        mLoopPeriod = 31,     // the module's sample period
        mSelKey = 32,         // Sampler Loop: note and velocity of the last lookup (floats)
        mSelVelocity = 33,    //
        mEntryLoopStart = 34, // int32: the entry's loop start (frames), copied when bound
        mEntryLoopEnd = 35,   // int32: the entry's loop end
        kSlots = 36,
    };
};
// The Sampler Loop's and the Sample Lookup's names for their fields.
struct SamplerLoopState : SamplerState {
    static constexpr int mDataL = mData;
};
struct SampleLookupState : SamplerState {
    static constexpr int mDataL = mData;
};

// Event-function ids of the inputs.
inline constexpr std::int32_t kPitchId = 129;
inline constexpr std::int32_t kSamplerTrigId = 130;
inline constexpr std::int32_t kSamplerFmTrigId = 131;
inline constexpr std::int32_t kSamplerLoopGateId = 132;

// Audio inputs (index in the memory's input table).
enum SamplerInput : int { kInA = 0, kInF = 1, kInSt = 2, kInSel = 3, kInLS = 4, kInLL = 5, kInPos = 1 };

// Lookups on the shared exponential table: c = x scale + offset, k = c rounded; above knot 2399
// the last entry, below 0 the value 0, else entry[k] + (c - k) d[k].
float LookupExp2(float x, float scale, float offset);
// 2^(x/12).
float SemitoneRatio(float semitones);
// 440 x 2^((p - 69)/12) Hz.
float PitchToHz(float pitch);
// 10^(dB/20).
float DecibelsToGain(float decibels);
// The PitchTable of the sample players: the shared exponential table.
const float* PitchTable();

// A note or velocity for the map lookup: truncated toward zero, as its absolute value, at most 127;
// NaN gives 0 and values beyond the integer range 127.
std::int32_t MapNumber(float value);

// Set-up readings of the module, made at the routines' top level (SampleRoutinePicks.cpp):
// the module's interpolation quality (bits 0-1 of its mode; 3: no routine).
int QualityBits(const TSModul& module);
// The module's map holds an entry with two or more channels.
bool StereoMap(const TSModul& module);
// A Sampler Loop whose F input (port 3) is connected.
bool FmWired(const TSModul& module);

// Zero frames that a voice without entry reads.
extern const float SilentSample[16];

// Binds every voice record of the module to its map: the entry for the voice's note and velocity,
// its data and loop, the module's sample period and oscillator mode. A playing voice keeps its
// direction and position (clamped into the new sample). Sampler FM, Sampler Loop and Sample Lookup
// send the entry's length. Call while no block runs. BindStates takes the module's sample rate and
// oscillator mode (SampleStateBinding.cpp); BindSamplerRecords binds the memory with them, from the
// sample map of its record's copy.
void BindStates(TSModul& module);
void BindSamplerRecords(TModuleMem& mem, double sampleRate, bool oscillatorMode);

// The per-frame routine of the module (by type, quality, stereo map and wired F), null for quality 3
// and for a memory without the record (SampleRoutinePicks.cpp); PickSamplerForm is the choice by the
// values themselves (null for a type not served here and for quality 3).
AudioRoutine PickSamplerRoutine(const TSModul& module, bool poly);
AudioRoutine PickSamplerForm(std::int32_t type, int quality, bool stereo, bool fm, bool poly);

// The event routines of P (129), Trig (130, 131) and G (132) (rows of SampleEventRows()).
void OnPitch(TModuleMem* mem, std::int32_t voice, float value);
void OnSamplerTrigger(TModuleMem* mem, std::int32_t voice, float value);
void OnSamplerFmTrigger(TModuleMem* mem, std::int32_t voice, float value);
void OnSamplerLoopGate(TModuleMem* mem, std::int32_t voice, float value);

// Readings for the views: the play position of the voice (-1.0 without frames) and its loop markers
// (-1 outside the sample), of the module's memory or of a memory itself.
float GetSamplerPlayPosition(const TSModul& module, int voice);
void GetSamplerLoopMarkers(const TSModul& module, int voice, std::int32_t& start, std::int32_t& end);
float SamplerPlayPosition(const TModuleMem* mem, int voice);
void SamplerLoopMarkers(const TModuleMem* mem, int voice, std::int32_t& start, std::int32_t& end);
