// The audio controller as the module model calls it: entering and removing modules in the process
// lists, re-choosing a module's routine, applying a structure change, the player and output
// modules, the tempo, the control rate and the deck states, and whether audio runs.
//
// The controller lives in the audio engine, which builds on this library; it implements this
// interface and attaches itself to its ensemble. An ensemble without an attached controller
// behaves as one whose audio is stopped and that has nothing to enter modules into.
//
// An edit that changes in place a list or pointer that the audio thread reads (an event connection
// list, a voice memory's input table, a record's module) runs inside a TBlockHold: for its span no
// block touches the module model.
#pragma once

#include <cstdint>

class IDelayBuffer;
namespace QX::GP {
class FileName;
}
class TEnsemble;
class TSModul;
struct TModuleMem;

class IAudioProcessing {
public:
    IAudioProcessing() = default;
    IAudioProcessing(const IAudioProcessing&) = delete;
    IAudioProcessing& operator=(const IAudioProcessing&) = delete;
    virtual ~IAudioProcessing() = default;

    // Whether the audio thread processes blocks now: then a module's voice memory is never
    // changed in place but rebuilt and handed over between blocks.
    virtual bool IsAudioRunning() const = 0;
    // Enters the module into the process lists (a Unit Delay gets its second entry here).
    virtual void AddModule(TSModul& module) = 0;
    // Takes the voice memory out of the process lists; with rebuild a chain rebuild is requested.
    virtual void RemoveModule(TModuleMem* mem, bool rebuild) = 0;
    // Chooses the module's audio routine again and adds, replaces or removes its entry.
    virtual void UpdateModuleRoutines(TSModul& module, bool rebuild) = 0;
    // Applies the structure changes of the ensemble (between blocks, or at once when stopped).
    virtual void UpdateProcessing(TSModul* structure) = 0;
    virtual void SetPlayerModule(TSModul* module) = 0;
    virtual void SetOutputModule(TSModul* module) = 0;
    virtual void SendTempo() = 0;
    // The clock's tempo in beats per minute (0.0: none).
    virtual float GetTempo() const { return 0.0f; }
    virtual void SetTempo(float /*bpm*/) {}
    // Control-rate ticks per second; the setter takes 0 or less as the default rate and answers
    // the rate in use.
    virtual int32_t GetControlRate() const = 0;
    virtual int32_t SetControlRate(int32_t hz) = 0;
    virtual bool IsPlayerPlaying() const = 0;
    virtual bool IsRecorderRecording() const = 0;
    // Whether the device has an enabled channel for the index (direction 0 input, 1 output).
    virtual bool IsDeviceChannelEnabled(int direction, int channel) const = 0;
    // The audio input and output modules read anew which channels are enabled (after the audio
    // setup changed the routing); a controller without terminals has nothing to do.
    virtual void RefreshAudioTerminals() {}
    // The ensemble clock's song position in clock ticks, and the engine's CPU load in percent (what
    // the Song Position, Sync Clock and System Info routines send).
    virtual float GetSongPosition() const { return 0.0f; }
    virtual float GetCpuLoad() const { return 0.0f; }
    // The CPU limit in percent; the setter keeps it within 1 to 100. A controller without one
    // answers 100 and keeps nothing.
    virtual int32_t GetMaxUsage() const { return 100; }
    virtual void SetMaxUsage(int32_t /*percent*/) {}

    // What the ensemble, its instruments and modules ask of the engine besides the process lists.
    // A controller without a clock, a player or an output has nothing to do for them.

    // Gives the period and the control-rate spacing anew from the ensemble's sample rate.
    virtual void UpdateRateDependents() {}
    // The master level (dB) and the output gain it gives.
    virtual void SetMasterLevel(float /*levelDb*/, float /*gain*/) {}
    virtual float GetMasterLevelDb() const { return 0.0f; }
    // Whether the ensemble clock runs.
    virtual bool IsClockRunning() const { return false; }
    // The clock from the user interface: start (from the start), stop, song position in clocks.
    virtual void ClockStart(int32_t /*source*/, bool /*fromStart*/, bool /*resync*/) {}
    virtual void ClockStop() {}
    virtual void SetSongPosition(int32_t /*position*/, bool /*setClock*/) {}
    // Voices per group of the voice memories laid out from now on: 4 while the engine may run the
    // vector kernels, 1 where it never does (then no array is padded to a group of four).
    virtual int32_t GetVoiceGroupWidth() const { return 4; }
    // The processing-load measurement of every chain entry.
    virtual bool IsMeasuringCpu() const { return false; }
    // The module's place in the processing order (its input step's with second, a Unit Delay's
    // second entry), -1 when it has none; length receives the number of entries. A controller
    // without a process list answers -1 and 0.
    virtual int32_t FindInProcessList(const TSModul& /*module*/, bool /*second*/, int32_t& length) const {
        length = 0;
        return -1;
    }
    virtual void SetMeasureCpu(bool /*on*/) {}
    // The MIDI file player: loads a file (true on success; a failure shows its own message) and
    // its playback switch.
    virtual bool LoadMidiFile(const QX::GP::FileName& /*name*/) { return false; }
    virtual void SetMidiFilePlayback(bool /*on*/) {}
    // The player's loop and ignore-tempo-change switches; false without a player.
    virtual bool IsMidiFileLooping() const { return false; }
    virtual void SetMidiFileLooping(bool /*on*/) {}
    virtual bool IsIgnoringMidiFileTempo() const { return false; }
    virtual void SetIgnoreMidiFileTempo(bool /*on*/) {}
    // The voice memories told when the clock starts and stops.
    virtual void AddStartStopModule(TModuleMem* /*record*/) {}
    virtual void RemoveStartStopModule(TModuleMem* /*record*/) {}
    // A MIDI note for the player deck's start and stop modes that follow notes: on is a note-on of
    // velocity 1 or more, off a note-off or a note-on of velocity 0.
    virtual void PlayerFollowNote(bool /*on*/) {}
    // A MIDI system message (type = status bits 0-3: 2 song position, 8 clock, 10 start, 11
    // continue, 12 stop) moves the clock while it follows an external clock; answers whether the
    // message was handled. On the audio thread, or on the UI thread for the ensemble's own input.
    virtual bool HandleMidiSystemMessage(int32_t /*type*/, int32_t /*data1*/, int32_t /*data2*/) {
        return false;
    }

    // What an ensemble file keeps of the clock and the tape decks: the deck clock range and start in
    // quarter notes, the player's start and stop modes (1 with the clock, 2 on a MIDI note), the
    // restart switch and the two loop switches. A controller without decks keeps nothing.
    struct DeckSettings {
        int32_t syncLength = 0;
        int32_t syncStart = 0;
        int32_t playerStartMode = 0;
        int32_t playerStopMode = 0;
        int32_t restart = 0;
        int32_t recorderLoop = 0;
        int32_t playerLoop = 0;
    };
    virtual DeckSettings GetDeckSettings() const { return {}; }
    virtual void SetDeckSettings(const DeckSettings& /*settings*/) {}
    // Whether the clock follows an external MIDI clock.
    virtual bool FollowsExternalClock() const { return false; }
    // The two clock-sync switches: following an external MIDI clock, and sending MIDI clock as the
    // clock master. Switching one on switches the other off.
    virtual void SetExternalSync(bool /*on*/) {}
    virtual bool IsExternalSync() const { return false; }
    virtual void SetMidiClockOut(bool /*on*/) {}
    virtual bool IsMidiClockOut() const { return false; }
    // The shared audio buffers of the ensemble whose data a file of the structure (null: the whole
    // ensemble) would not carry; MarkUnsafeAudioData makes the structure's modules that use them
    // store the data with their records. A controller without audio files has none.
    virtual int32_t CountUnsafeAudioData(const TSModul* /*structure*/) const { return 0; }
    virtual void MarkUnsafeAudioData(const TSModul* /*structure*/) {}

    // A new delay buffer for the module, owned by the caller (IBase::Destroy): `voices` rings of
    // `size` milliseconds (sizeInMs) or frames at the ensemble's sample rate. Null when the memory
    // cannot be had; a controller without delay memory makes none.
    virtual IDelayBuffer* CreateDelayBuffer(TSModul& /*module*/, int32_t /*voices*/, int32_t /*size*/,
                                            bool /*sizeInMs*/) {
        return nullptr;
    }
    // Frames per device block (0 while none is known).
    virtual int32_t GetDeviceBlockFrames() const { return 0; }

    // Holding blocks off, on the UI thread: from HoldBlocks to the matching ReleaseBlocks no block
    // touches the module model. A block in progress is waited for; blocks that come meanwhile are
    // skipped (the audio thread never waits). Holds nest: only the outermost pair waits and lets
    // blocks run again. HoldBlocks answers false when a block did not end within about ten seconds
    // (the hold stands all the same). A controller without blocks of its own has nothing to hold.
    virtual bool HoldBlocks() { return true; }
    virtual void ReleaseBlocks() {}
};

// Holds the blocks of a controller off for the life of the object (see HoldBlocks); nothing
// without a controller.
class TBlockHold {
public:
    explicit TBlockHold(IAudioProcessing* controller)
        : mpController(controller), mHeld(controller == nullptr || controller->HoldBlocks()) {}
    // The controller attached to the ensemble.
    explicit TBlockHold(const TEnsemble* ensemble);
    ~TBlockHold() {
        if (mpController != nullptr) mpController->ReleaseBlocks();
    }
    TBlockHold(const TBlockHold&) = delete;
    TBlockHold& operator=(const TBlockHold&) = delete;

    // False when the block in progress did not end in time.
    bool IsHeld() const { return mHeld; }

private:
    IAudioProcessing* mpController;
    bool mHeld;
};

// The controller attached to the ensemble; null when none is.
IAudioProcessing* GetAudioProcessing(const TEnsemble* ensemble);
// Attaches (or, with null, detaches) the controller, on the UI thread while audio is stopped. The
// controller detaches itself before it is destroyed.
void SetAudioProcessing(const TEnsemble* ensemble, IAudioProcessing* controller);
// The controller's CreateDelayBuffer for the module's ensemble; null without a controller.
IDelayBuffer* CreateDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs);
// The controller's voice group width; 4 without a controller.
int32_t VoiceGroupWidth(const TEnsemble* ensemble);
// Whether the ensemble's audio runs (false without a controller).
bool IsAudioRunning(const TEnsemble* ensemble);
// Whether a device channel is enabled; without a controller nothing restricts the channels.
bool IsDeviceChannelEnabled(const TEnsemble* ensemble, int direction, int channel);
