// The tape decks (Tapedeck 1-Ch 440, Tapedeck 2-Ch 441): record the audio input onto the module's
// tape (TRecordBuffer) and play it back, looped if asked, at a variable speed. In memory mode the
// deck writes and reads the tape's samples itself; in disk mode it hands blocks to the module's
// THDStreaming and takes its playback samples from it. Decks always run with one voice.
//
// The state is a record of value slots in the deck's one-voice memory. The audio routine runs on
// the audio thread and only copies; the event inputs (Rec, Play, Lp, Pse, Pos, Spd) change the
// state from whichever thread sends them; binding and releasing run on the UI thread while no
// block runs.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TFloatBuf;
class THDStreaming;
class TRecordBuffer;
class TSModul;

// What a deck binds to: its module's tape, disk stream and block buffer, the ensemble's sample rate
// (44100 below 1) and the engine's device block in frames (0 without an engine; the deck keeps it
// within kMinBlockFrames .. kMaxBlockFrames).
struct TapeDeckLinks {
    TRecordBuffer* tape;
    THDStreaming* stream;
    TFloatBuf* blockBuffer;
    std::int32_t ensembleRate;
    std::int32_t deviceBlockFrames;
};

struct TapeDeckState {
    enum Field : int {
        mRecOut = 0,           // event output values: Rec (list 0)
        mPlayOut = 1,          // Play (list 1)
        mWrapOut = 2,          // Wrp (list 2)
        mPauseOut = 3,         // Pse (list 3)
        mLen = 4,              // Len (list 4): tape length in ms
        mMem = 8,              // the deck's own TModuleMem, whose event outputs send (two cells)
        mOutL = 10,            // audio outputs: Out of 440, L of 441
        mOutR = 11,            // R of 441
        mBlockBuffer = 12,     // the module's second TFloatBuf, the disk block (two cells)
        mNumChannels = 14,     // int32: 1 or 2
        mRecordBuffer = 15,    // the module's TRecordBuffer (two cells)
        mStreaming = 17,       // the module's THDStreaming (two cells)
        mWritePos = 19,        // int32: next frame to write; in memory playback the play frame
        mStreamedFrames = 20,  // int32: frames handed to the stream since recording started
        mEndFrame = 21,        // int32: memory mode: the tape's frames; disk playback: the file's
        mRecordedFrames = 22,  // int32: frames of valid audio on the tape
        mRateRatio = 23,       // tape rate / ensemble rate
        mSampleRate = 24,      // the ensemble's rate
        mSpeed = 25,           // from Spd
        mAudioBuf = 26,        // the tape's audio buffer (two cells)
        mInMemory = 34,        // int32: 1 memory mode, 0 disk mode
        mDeckState = 35,       // int32: kIdle, kRecording, kPlaying
        mPause = 36,           // int32: non-zero while paused
        mStartMs = 37,         // Pos output after playback stops
        mStartPos = 38,        // play position (tape frames) after playback stops
        mRecShown = 43,        // int32: Rec 1.0 was sent
        mPlayShown = 47,       // int32: Play 1.0 was sent
        mPauseShown = 48,      // int32: Pse 1.0 was sent
        mLastLenMs = 49,       // int32: the length last sent on Len
        mLenStale = 50,        // int32: send Len again at the next frame
        mPlayPos = 52,         // double: play position in tape frames (two cells)
        mIncrement = 54,       // tape frames per output frame
        mBlockFrames = 55,     // int32: frames per disk block while recording
        mNextBlockFrames = 56, // int32: the block size to take after the current block
        mBlockChange = 59,     // int32: take mNextBlockFrames after the current block
        mLoop = 60,            // int32: playback loops
        mPosMs = 61,           // audio output Pos: position in ms
        kSlots = 64,
    };
    enum DeckState : std::int32_t { kIdle = 2, kRecording = 3, kPlaying = 4 };
    // Event output lists.
    enum Output : int { kRecList = 0, kPlayList = 1, kWrapList = 2, kPauseList = 3, kLenList = 4 };
    // Event input ids.
    enum Input : std::int32_t {
        kRecId = 119,
        kPlayId = 120,
        kLoopId = 121,
        kPauseId = 238,
        kPosId = 239,
        kSpdId = 247
    };
    // Frames per disk block: from the engine's block, within these limits.
    static constexpr std::int32_t kMinBlockFrames = 102;
    static constexpr std::int32_t kMaxBlockFrames = 12288;

    // Binds the state to the module's tape, block buffer and stream after they changed, and sends
    // the tape length when it changed.
    static void Bind(TSModul& module);
    // Takes the module's tape and its storage mode anew, then binds.
    static void Rebind(TSModul& module);
    // Before the tape changes: ends a recording, drops the disk job and resets the positions.
    // (The three take the module's links in SampleStateBinding.cpp and run TapeDeck::BindDeck,
    // RebindDeck and ReleaseDeck on its memory.)
    static void Release(TSModul& module);
};

namespace TapeDeck {

// The audio routine of the deck's channel count (monophonic form): the pick of the routine row
// (SampleRoutinePicks.cpp) and the choice by the count itself.
AudioRoutine PickTapeDeckAudio(const TSModul& module, bool poly);
AudioRoutine PickTapeDeckForm(int channels, bool poly);
// The state of a deck's memory bound to its links, bound again with its tape's storage mode taken
// anew, and released; see TapeDeckState.
void BindDeck(TModuleMem* mem, const TapeDeckLinks& links);
void RebindDeck(TModuleMem* mem, const TapeDeckLinks& links);
void ReleaseDeck(TModuleMem* mem);
// The event rows of the deck's inputs (Rec, Play, Loop, Pause, Pos, Spd), served ahead of the
// dispatchers (kSamplingListed) with one routine for both voice forms.
std::span<const EventRoutines> TapeDeckEventRows();

// Readings for the views: the recording position in frames (0 unless recording) and the play
// position in tape frames; -1.0 for a module without a deck state.
double RecordPosition(const TSModul& module);
double PlayPosition(const TSModul& module);
// Whether the deck is recording.
bool IsRecording(const TSModul& module);
// The same readings of a deck's memory (the module's forms, in SampleStateBinding.cpp, read its
// memory with them).
double DeckRecordPosition(TModuleMem* mem);
double DeckPlayPosition(TModuleMem* mem);
bool DeckIsRecording(TModuleMem* mem);

} // namespace TapeDeck
