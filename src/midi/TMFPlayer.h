// TMFPlayer: a Standard MIDI File read into memory and played in time with the ensemble's clock.
//
// Load reads the tracks' events (all tracks one after another), the tempo map and the track table.
// Once per sample frame the audio controller hands the clock position to StepWhenDue; when the
// due time has come, Step sends every event of the current position (tempo changes first, then
// the tracks in order) to the target and schedules the next position. The player remembers the
// notes it has started so that stopping, rewinding or the end of the song releases them.
//
// Time units: a tick is the file's unit (division ticks per quarter note); a clock unit is a 24th
// of a quarter note, the unit of the clock position.
//
// Threads: Step and GetDueTime run on the audio thread; Reset, Locate and AllNotesOff on whichever
// thread changes the clock or the song position; Load on the user-interface thread. Load never
// changes the arrays under a running step: it clears the atomic "loaded" flag, waits until no step,
// locate or reset is inside them, replaces them whole and sets the flag again. The others only
// enter the arrays while the flag is set, and never wait.
#pragma once

#include "Files/FileName_GP.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IMidiFileTarget;

// One message of a track: its absolute tick (from the start of its track), the status and the data
// bytes (0 where the message has none).
struct MFEvent {
    int32_t tick = -1;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// A track's events in the common event array: the first, the next to send and the last (first - 1
// for a track without events).
struct MFTrack {
    int32_t first = 0;
    int32_t next = 0;
    int32_t last = -1;
};

// A tempo change: the tick and the tempo in beats per minute.
struct MFTempo {
    int32_t tick = 0;
    float bpm = 0.0f;
};

class TMFPlayer {
public:
    static constexpr int32_t kNoteSlots = 32;
    // The position after the last event: no more events are due.
    static constexpr int32_t kNoPosition = 999999999;

    explicit TMFPlayer(IMidiFileTarget& target);
    TMFPlayer(const TMFPlayer&) = delete;
    TMFPlayer& operator=(const TMFPlayer&) = delete;
    virtual ~TMFPlayer();

    // Sends the events due at the position, then schedules the next position; at the song's end
    // rewinds (loop switch on) or releases the sounding notes. Returns at once while no file is
    // loaded or playback is off.
    virtual void Step();
    // Releases the sounding notes; position and tempo index 0, every track at its first event. The
    // due time is kept.
    virtual void Rewind();
    // Position and tempo index 0, every track at its first event, then the sounding notes released.
    virtual void Reset();
    virtual void AllNotesOff();
    virtual void ClockStarted();
    // Moves the song to the clock position (clock units).
    virtual void Locate(int32_t clockPosition);
    // Reads the file; 1 on success. A failure shows its message through the message sink and leaves
    // the player empty.
    virtual int32_t Load(const QX::GP::FileName& name);
    virtual float GetDueTime() const { return mDueTime.load(std::memory_order_acquire); }
    virtual float GetClocksPerTick() const { return mClocksPerTick; }
    virtual void ScheduleNext();
    virtual void SetDivision(int32_t division);
    virtual int32_t IsLooping() const { return mLoop; }
    // Stores the switch; when the loop count is not 0 it becomes 0 and the answer is 1, else 0.
    virtual int32_t SetLooping(int32_t on);
    virtual int32_t IgnoresTempo() const { return mIgnoreTempo; }
    virtual void SetIgnoreTempo(int32_t on) { mIgnoreTempo = on; }

    // The audio controller's call once per sample frame, after the clock has advanced: one Step
    // when the due time is not after the clock position.
    void StepWhenDue(float clockPosition) {
        if (GetDueTime() <= clockPosition) Step();
    }

    // The length of a message with its status byte: -1 below 0x80; 2 for 0xC0 to 0xDF, 0xF1 and
    // 0xF3; 1 above 0xF3; 3 for the others.
    static int32_t DataByteCount(int32_t status);
    // An unsigned big-endian integer of 1 to 4 bytes and a variable-length quantity (at most five
    // bytes) from data at pos, which they advance; a read past end throws std::runtime_error.
    static uint32_t ReadBigEndian(const uint8_t* data, std::size_t end, std::size_t& pos, int bytes);
    static uint32_t ReadVarLen(const uint8_t* data, std::size_t end, std::size_t& pos);

    // Inspection.
    bool IsLoaded() const { return mLoaded.load(std::memory_order_acquire); }
    int32_t GetPosition() const { return mPosition; }
    int32_t GetSongLength() const { return mSongLength; }
    int32_t GetDivision() const { return mDivision; }
    int32_t GetLoopCount() const { return mLoopCount; }
    int32_t GetTrackCount() const { return mTrackCount; }
    const std::vector<MFEvent>& GetEvents() const { return mEvents; }
    const std::vector<MFTempo>& GetTempoMap() const { return mTempos; }
    // Notes sent and not yet released.
    int32_t CountSoundingNotes() const;

private:
    // Enters the arrays while a file is loaded (false: leave them alone); Leave ends the stay.
    bool Enter();
    void Leave() { mUsers.fetch_sub(1, std::memory_order_release); }
    // The loop switch is on and the song has a length (a song of length 0 would restart in every
    // frame: it plays once).
    bool Loops() const { return mLoop != 0 && mSongLength > 0; }
    // The work of the public operations, inside Enter/Leave.
    void ScheduleNextInside();
    void RewindTracks();
    // Releases the notes and puts position, tempo index and tracks back to the start.
    void RestartSong();
    // Releases every note sent and not released (slots first, then the notes beyond them).
    void ReleaseNotes();
    void RememberNote(const MFEvent& event);
    void ForgetNote(const MFEvent& event);
    void Send(const MFEvent& event);
    // Reads the file into the arrays given; throws std::runtime_error with the reason.
    struct Song;
    static void ReadSong(const std::vector<uint8_t>& bytes, Song& song);

    IMidiFileTarget& mTarget;
    int32_t mIgnoreTempo = 0;
    int32_t mLoop = 0;
    int32_t mLoopCount = 0;
    int32_t mPosition = 0;
    int32_t mTrackCount = 0;
    int32_t mNextTempo = 0;
    int32_t mTempoCount = 0;
    int32_t mSongLength = 0;
    int32_t mDivision = 0;
    std::vector<MFEvent> mEvents;
    std::vector<MFTempo> mTempos;
    std::vector<MFTrack> mTracks;
    MFEvent mNotes[kNoteSlots];
    // Notes sent while every slot was in use, counted by channel and note number.
    uint16_t mExtraNotes[16][128] = {};
    int32_t mExtraNoteCount = 0;
    float mClocksPerTick = 1000.0f;
    std::atomic<float> mDueTime{0.0f};
    std::atomic<bool> mLoaded{false};
    // Steps, locates and resets inside the arrays now.
    std::atomic<int32_t> mUsers{0};
};
