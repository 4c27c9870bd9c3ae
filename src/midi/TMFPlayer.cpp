/*
 * Parses a Standard MIDI File into flat arrays and plays them back one due position at a time.
 * Load fills a separate Song, moves its arrays into the player and then raises mLoaded; Step,
 * Locate, Reset and Rewind touch the arrays between Enter and Leave, the pair that keeps Load out.
 * Step sends what lies on mPosition, and ScheduleNextInside then picks the earliest pending tick
 * and turns it into the due time. Note starts are remembered until a matching release, so
 * ReleaseNotes can end the rest.
 */
#include "TMFPlayer.h"

#include "MidiFileTarget.h"
#include "TInOut.h"
#include "TMessageText.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr unsigned kMsgNotMidiFile = 20740;     // "Not a Standard Midi File!"
constexpr unsigned kMsgNotEnoughMemory = 20741; // "Not enough memory"
constexpr unsigned kMsgReadError = 20742;       // "Error while reading midi file $1!\n$2"

constexpr int32_t kKindNoteOff = 0;
constexpr int32_t kKindNoteOn = 1;

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinued = 0xF7;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint32_t kHeaderBytes = 6;

// Drops the top bit, which is set in every status byte: 0xB2 gives 11 & 7 = 3, and ChannelOf gives
// 2.
int32_t KindOf(uint8_t status) {
    return (status >> 4) & 7;
}

int32_t ChannelOf(uint8_t status) {
    return status & 0x0F;
}

[[noreturn]] void Fail(const char* reason) {
    throw std::runtime_error(reason);
}

// The rest of the chunk after pos must hold count bytes.
void Need(std::size_t pos, std::size_t end, uint64_t count) {
    // pos > end is tested first, since end - pos is unsigned and would wrap; comparing with the
    // difference also avoids an overflow in pos + count.
    if (pos > end || count > end - pos) Fail("The file ends before its data.");
}

} // namespace

// What Load reads before it hands the arrays to the player.
struct TMFPlayer::Song {
    int32_t division = 0;
    int32_t length = 0;
    std::vector<MFEvent> events;
    std::vector<MFTempo> tempos;
    std::vector<MFTrack> tracks;
};

TMFPlayer::TMFPlayer(IMidiFileTarget& target) : mTarget(target) {}

TMFPlayer::~TMFPlayer() = default;

// Counts the caller in before it looks at mLoaded. Load does the reverse, clearing the flag and
// then reading the count, so at least one side sees the other; testing the flag first would let
// Load find no users while a step is about to enter. A true answer must be matched by one Leave.
bool TMFPlayer::Enter() {
    mUsers.fetch_add(1, std::memory_order_seq_cst);
    if (mLoaded.load(std::memory_order_seq_cst)) return true;
    Leave();
    return false;
}

int32_t TMFPlayer::DataByteCount(int32_t status) {
    if (status < 0x80) return -1;
    if ((status >= 0xC0 && status <= 0xDF) || status == 0xF1 || status == 0xF3) return 2;
    if (status > 0xF3) return 1;
    return 3;
}

uint32_t TMFPlayer::ReadBigEndian(const uint8_t* data, std::size_t end, std::size_t& pos, int bytes) {
    Need(pos, end, static_cast<uint64_t>(bytes));
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | data[pos++];
    return value;
}

// Takes seven bits per byte, highest first, until a byte with bit 7 clear: 0x81 0x40 gives 1 * 128
// + 64 = 192.
uint32_t TMFPlayer::ReadVarLen(const uint8_t* data, std::size_t end, std::size_t& pos) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        Need(pos, end, 1);
        const uint8_t byte = data[pos++];
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

void TMFPlayer::ReadSong(const std::vector<uint8_t>& bytes, Song& song) {
    const uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t pos = 0;
    // The caller has checked the tag.
    pos = 4;
    const uint32_t headerLength = ReadBigEndian(data, size, pos, 4);
    if (headerLength < kHeaderBytes) Fail("The file header is too short.");
    Need(pos, size, headerLength);
    const std::size_t headerEnd = pos + headerLength;
    ReadBigEndian(data, headerEnd, pos, 2); // format: tracks are read alike in every format
    const uint32_t trackCount = ReadBigEndian(data, headerEnd, pos, 2);
    const uint32_t division = ReadBigEndian(data, headerEnd, pos, 2);
    if (division == 0) Fail("The file gives 0 ticks per quarter note.");
    if ((division & 0x8000) != 0) Fail("The file counts time in SMPTE frames, which is not supported.");
    pos = headerEnd;
    song.division = static_cast<int32_t>(division);
    // Every track takes at least a chunk header.
    if (static_cast<uint64_t>(trackCount) * 8 > size - pos) Fail("The file ends before its last track.");
    song.tracks.resize(trackCount);

    uint8_t running = 0;
    for (MFTrack& track : song.tracks) {
        track.first = static_cast<int32_t>(song.events.size());
        ReadBigEndian(data, size, pos, 4); // chunk tag
        const uint32_t chunkLength = ReadBigEndian(data, size, pos, 4);
        Need(pos, size, chunkLength);
        // Reads inside the track are bounded by its own chunk, so an event's length cannot reach
        // into the next track.
        const std::size_t end = pos + chunkLength;
        int64_t tick = 0;
        bool ended = false;
        while (!ended) {
            if (pos >= end) Fail("A track ends without its end-of-track event.");
            tick += ReadVarLen(data, end, pos);
            // Ticks stay below kNoPosition, which is thus free to mean that no event is left.
            if (tick > kNoPosition - 1) Fail("A track is too long.");
            const uint8_t first = static_cast<uint8_t>(ReadBigEndian(data, end, pos, 1));
            if (first == kSysEx || first == kSysExContinued) {
                const uint32_t length = ReadVarLen(data, end, pos);
                Need(pos, end, length);
                pos += length;
            } else if (first == kMetaEvent) {
                const uint8_t type = static_cast<uint8_t>(ReadBigEndian(data, end, pos, 1));
                const uint32_t length = ReadVarLen(data, end, pos);
                Need(pos, end, length);
                if (type == kMetaEndOfTrack && length == 0) {
                    ended = true;
                } else if (type == kMetaTempo && length == 3) {
                    // The division below is an integer one and gives whole beats per minute:
                    // 500000 gives 120, 461538 gives 130.
                    const uint32_t microseconds = ReadBigEndian(data, end, pos, 3);
                    // A tempo of 0 microseconds per quarter note has no tempo: it is ignored.
                    if (microseconds != 0)
                        song.tempos.push_back(
                            {static_cast<int32_t>(tick), static_cast<float>(60000000u / microseconds)});
                } else {
                    pos += length;
                }
            } else {
                MFEvent event;
                event.tick = static_cast<int32_t>(tick);
                // Running status: a byte below 0x80 here means that the previous status applies
                // again, as when 0x90 60 100 is followed by a delta and 60 0.
                if (first >= 0x80) {
                    running = first;
                } else {
                    if (running == 0) Fail("A message has no status.");
                    --pos; // the byte is the first data byte
                }
                event.status = running;
                const int32_t count = DataByteCount(running);
                if (count >= 2) event.data1 = static_cast<uint8_t>(ReadBigEndian(data, end, pos, 1));
                if (count >= 3) event.data2 = static_cast<uint8_t>(ReadBigEndian(data, end, pos, 1));
                // Deltas are not negative, so ticks rise or stay equal within a track; Locate's
                // binary search relies on that order.
                song.events.push_back(event);
            }
        }
        // The end event's tick counts, so silence after the last message belongs to the song, and
        // the longest track sets the length.
        song.length = std::max(song.length, static_cast<int32_t>(tick));
        track.last = static_cast<int32_t>(song.events.size()) - 1;
        track.next = track.first;
        pos = end; // bytes after the end-of-track event belong to the chunk
    }
}

// Empties the player first and fills it last, so each early return leaves it empty. The remembered
// notes are not cleared: those of the old song can still be released afterwards.
int32_t TMFPlayer::Load(const QX::GP::FileName& name) {
    // Nothing steps, locates or resets inside the arrays while they are replaced.
    mLoaded.store(false, std::memory_order_seq_cst);
    // Waits for callers that entered before the flag went down; reading 0 also makes their writes
    // visible before the fields are overwritten.
    while (mUsers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    mEvents = {};
    mTempos = {};
    mTracks = {};
    mTrackCount = 0;
    mTempoCount = 0;
    mSongLength = 0;
    mPosition = 0;
    mNextTempo = 0;
    mLoopCount = 0;

    Song song;
    try {
        std::vector<uint8_t> bytes;
        {
            TFile file;
            file.OpenForReading(name);
            const int64_t size = file.RemainingBytes();
            if (size < 0 || size > INT32_MAX) Fail("The file cannot be read.");
            bytes.resize(static_cast<std::size_t>(size));
            if (size > 0 && file.Read(bytes.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size))
                Fail("The file cannot be read.");
            file.Close();
        }
        if (bytes.size() < 4 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) {
            MessageOkId(kMsgNotMidiFile);
            return 0;
        }
        ReadSong(bytes, song);
    } catch (const std::bad_alloc&) {
        // This handler stands before the general one because bad_alloc is itself a std::exception
        // and would otherwise be shown as a reading error.
        MessageOkId(kMsgNotEnoughMemory);
        return 0;
    } catch (const std::exception& failure) {
        TMessageText message(kMsgReadError);
        message.SetArg(1, TStr(name.path().c_str()));
        message.SetArg(2, TStr(failure.what()));
        MessageOkMsg(message);
        return 0;
    }

    SetDivision(song.division);
    mDivision = song.division;
    mSongLength = song.length;
    mTrackCount = static_cast<int32_t>(song.tracks.size());
    mTempoCount = static_cast<int32_t>(song.tempos.size());
    mEvents = std::move(song.events);
    mTempos = std::move(song.tempos);
    mTracks = std::move(song.tracks);
    // Must come last: a caller that sees true relies on all the fields above being complete.
    mLoaded.store(true, std::memory_order_seq_cst);
    return 1;
}

void TMFPlayer::SetDivision(int32_t division) {
    // A division of 96 gives 0.25 clock units per tick; 0 or less keeps the previous factor.
    if (division > 0) mClocksPerTick = 24.0f / static_cast<float>(division);
}

void TMFPlayer::Send(const MFEvent& event) {
    mTarget.SendMidiEvent(KindOf(event.status), ChannelOf(event.status), event.data1, event.data2);
}

// A slot is free when its data2, the velocity, is 0. Step passes only note starts with a velocity
// above 0, so a stored event marks its slot as used. With all slots taken, the note is counted by
// channel and number instead.
void TMFPlayer::RememberNote(const MFEvent& event) {
    for (MFEvent& slot : mNotes) {
        if (slot.data2 == 0) {
            slot = event;
            return;
        }
    }
    // ReadSong accepts data bytes above 0x7F, so the mask keeps the index inside the 128 counters.
    uint16_t& count = mExtraNotes[ChannelOf(event.status)][event.data1 & 0x7F];
    if (count < UINT16_MAX) {
        ++count;
        ++mExtraNoteCount;
    }
}

// Takes away one start per release, from the slots first and then from the counters, so a note
// started twice needs two releases. A release that matches nothing changes nothing.
void TMFPlayer::ForgetNote(const MFEvent& event) {
    const int32_t channel = ChannelOf(event.status);
    for (MFEvent& slot : mNotes) {
        if (slot.data2 != 0 && ChannelOf(slot.status) == channel && slot.data1 == event.data1) {
            slot.data2 = 0;
            return;
        }
    }
    uint16_t& count = mExtraNotes[channel][event.data1 & 0x7F];
    if (count > 0) {
        --count;
        --mExtraNoteCount;
    }
}

// Marks each note as done when its note-off is sent, so a second call sends nothing. It uses none
// of the song's arrays and therefore needs no Enter.
void TMFPlayer::ReleaseNotes() {
    for (MFEvent& slot : mNotes) {
        if (slot.data2 != 0) {
            mTarget.SendMidiEvent(kKindNoteOff, ChannelOf(slot.status), slot.data1, 0);
            slot.data2 = 0;
        }
    }
    if (mExtraNoteCount == 0) return;
    for (int32_t channel = 0; channel < 16; ++channel) {
        for (int32_t note = 0; note < 128; ++note) {
            for (uint16_t& count = mExtraNotes[channel][note]; count > 0; --count)
                mTarget.SendMidiEvent(kKindNoteOff, channel, note, 0);
        }
    }
    mExtraNoteCount = 0;
}

int32_t TMFPlayer::CountSoundingNotes() const {
    int32_t count = mExtraNoteCount;
    for (const MFEvent& slot : mNotes)
        count += slot.data2 != 0 ? 1 : 0;
    return count;
}

void TMFPlayer::Step() {
    if (!mTarget.IsPlaybackOn() || !Enter()) return;
    // A looping song restarts when its end is due: the notes sounding until then are released and
    // the events of tick 0 of the next pass go out in this step (those at the song length never do).
    const bool looping = Loops();
    if (looping && mPosition >= mSongLength) {
        ++mLoopCount;
        RestartSong();
    }
    while (mNextTempo < mTempoCount && mTempos[static_cast<std::size_t>(mNextTempo)].tick == mPosition) {
        // The index moves on even when the tempo is ignored; otherwise its tick would stay pending
        // and hold the song at this position.
        if (mIgnoreTempo == 0) mTarget.SetTempo(mTempos[static_cast<std::size_t>(mNextTempo)].bpm);
        ++mNextTempo;
    }
    // No track has a pending event before mPosition, because scheduling picks the smallest pending
    // tick, so a test for equality misses none.
    for (MFTrack& track : mTracks) {
        while (track.next <= track.last && mEvents[static_cast<std::size_t>(track.next)].tick == mPosition) {
            const MFEvent& event = mEvents[static_cast<std::size_t>(track.next)];
            Send(event);
            const int32_t kind = KindOf(event.status);
            if (kind == kKindNoteOn && event.data2 != 0)
                RememberNote(event);
            else if (kind == kKindNoteOff || kind == kKindNoteOn)
                ForgetNote(event);
            ++track.next;
        }
    }
    ScheduleNextInside();
    // Without loop the notes still sounding are released with the last events of the song.
    if (!looping && mPosition == kNoPosition) ReleaseNotes();
    Leave();
}

void TMFPlayer::RewindTracks() {
    for (MFTrack& track : mTracks)
        track.next = track.first;
}

void TMFPlayer::RestartSong() {
    ReleaseNotes();
    mPosition = 0;
    mNextTempo = 0;
    RewindTracks();
}

void TMFPlayer::Rewind() {
    if (Enter()) {
        RestartSong();
        Leave();
    } else {
        ReleaseNotes();
        mPosition = 0;
        mNextTempo = 0;
    }
}

// Loop count and due time stay as they are, so a Locate is needed to make the first step due at a
// new clock position.
void TMFPlayer::Reset() {
    mPosition = 0;
    mNextTempo = 0;
    if (Enter()) {
        RewindTracks();
        Leave();
    }
    ReleaseNotes();
}

void TMFPlayer::AllNotesOff() {
    ReleaseNotes();
}

void TMFPlayer::ClockStarted() {}

void TMFPlayer::ScheduleNext() {
    if (!mTarget.IsPlaybackOn() || !Enter()) return;
    ScheduleNextInside();
    Leave();
}

void TMFPlayer::ScheduleNextInside() {
    int32_t next =
        mNextTempo < mTempoCount ? mTempos[static_cast<std::size_t>(mNextTempo)].tick : kNoPosition;
    for (const MFTrack& track : mTracks) {
        if (track.next <= track.last)
            next = std::min(next, mEvents[static_cast<std::size_t>(track.next)].tick);
    }
    // In a loop the song's end is a due position of its own, so that Step gets a turn there to
    // restart.
    if (Loops()) next = std::min(next, mSongLength);
    mPosition = next;
    // The clock runs on through the passes, so finished ones are added: with length 96, loop count
    // 2 and next 48 the due tick is 240, or 60 clock units at division 96.
    const int64_t ticks = Loops() ? next + static_cast<int64_t>(mLoopCount) * mSongLength : next;
    mDueTime.store(static_cast<float>(ticks) * mClocksPerTick, std::memory_order_release);
}

void TMFPlayer::Locate(int32_t clockPosition) {
    if (!Enter()) return;
    if (mSongLength > 0) {
        const int64_t t = std::max<int64_t>(0, static_cast<int64_t>(clockPosition) * mDivision / 24);
        // In a song of 96 ticks, t = 250 gives loop count 2 and, when looping, position 58.
        mLoopCount = static_cast<int32_t>(std::min<int64_t>(t / mSongLength, INT32_MAX));
        mPosition = static_cast<int32_t>(mLoop != 0 ? t % mSongLength : std::min<int64_t>(t, kNoPosition));
        for (MFTrack& track : mTracks) {
            const auto begin = mEvents.begin() + track.first;
            const auto end = mEvents.begin() + (track.last + 1);
            // Finds the first event at or after the position, so events exactly on it are still
            // sent; past the last one the track is done.
            const auto at = std::lower_bound(begin, end, mPosition,
                                             [](const MFEvent& e, int32_t tick) { return e.tick < tick; });
            track.next = static_cast<int32_t>(at - mEvents.begin());
        }
        int32_t index = 0;
        while (index < mTempoCount && mTempos[static_cast<std::size_t>(index)].tick < mPosition)
            ++index;
        mNextTempo = index;
        // The last change before the position set the tempo that holds there, and Step will not
        // come across it again.
        if (index > 0) mTarget.SetTempo(mTempos[static_cast<std::size_t>(index) - 1].bpm);
        // Makes a step due at this clock position; it sends what lies there or just schedules what
        // follows.
        mDueTime.store(static_cast<float>(clockPosition), std::memory_order_release);
    }
    Leave();
}

int32_t TMFPlayer::SetLooping(int32_t on) {
    mLoop = on;
    if (mLoopCount != 0) {
        mLoopCount = 0;
        return 1;
    }
    return 0;
}
