/*
 * Plays small MIDI files, built in memory or taken from a fixture folder, through a real TMFPlayer
 * and checks what reaches its target. FrameClock is both that target and the clock: Run advances
 * the position frame by frame and calls StepWhenDue, and each message is recorded with the frame
 * it arrived in. Tests write a file with Smf, With and Write, start it with LoadAndStart and then
 * compare the record or the player's state. Damaged files and loading during playback are covered
 * at the end.
 */
#include "TMFPlayer.h"

#include "MidiFileTarget.h"
#include "testing/MessageRecorder.h"
#include "src/base/TestFolders_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

// One recorded message; the defaulted comparison lets whole records be checked with EXPECT_EQ.
struct Sent {
    int64_t frame;
    int32_t kind, channel, data1, data2;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by its name and uses it to print a Sent in failure messages.
void PrintTo(const Sent& s, std::ostream* out) {
    *out << "{frame " << s.frame << ": " << s.kind << " " << s.channel << " " << s.data1 << " " << s.data2
         << "}";
}

// The audio controller's side of the player: a clock of 24 units per beat that advances once per
// sample frame at the tempo the file gives (120 BPM before it gives one), and a record of what the
// player sent, with the frame.
class FrameClock : public IMidiFileTarget {
public:
    void SendMidiEvent(int32_t kind, int32_t channel, int32_t data1, int32_t data2) override {
        sent.push_back({frame, kind, channel, data1, data2});
    }
    void SetTempo(float bpm) override {
        tempos.push_back(bpm);
        tempo = bpm;
    }
    bool IsPlaybackOn() const override { return playback; }

    // Frames from the current one on, each advancing the clock before the player is asked.
    void Run(TMFPlayer& player, int64_t frames) {
        // The loop counts with the member frame, so SendMidiEvent records the frame being run, and
        // a later Run carries on from there.
        for (int64_t end = frame + frames; frame < end; ++frame) {
            // At 120 BPM a frame adds 48 / 44100 clock units, so a beat of 24 units takes 22050
            // frames. A tempo set during a step takes effect from the next frame.
            position += tempo * 24.0 / 60.0 / kRate;
            player.StepWhenDue(static_cast<float>(position));
        }
    }

    std::vector<Sent> sent;
    std::vector<float> tempos;
    double tempo = 120.0;
    double position = 0.0;
    int64_t frame = 0;
    bool playback = true;
};

std::string FixtureFolder() {
    return testfolders::FromEnv("TESSORN_MIDI_FIXTURES");
}

// Each line holds frame, status and two data bytes; the status is split into kind and channel as
// the player does it. A file that cannot be opened gives an empty result.
std::vector<Sent> ReadExpected(const std::string& path) {
    std::vector<Sent> result;
    std::ifstream in(path);
    int64_t frame = 0;
    int32_t status = 0, d1 = 0, d2 = 0;
    while (in >> frame >> status >> d1 >> d2)
        result.push_back({frame, (status >> 4) & 7, status & 15, d1, d2});
    return result;
}

class MidiFilePlayerTest : public testfolders::ScratchFolderTest {
protected:
    MidiFilePlayerTest() : ScratchFolderTest("tmfplayer_") {}

    // Loads the file as the main controller does, then sets the song position to 0.
    int32_t LoadAndStart(const std::string& path) {
        // The first Reset releases notes of the previous song. Reset keeps the due time, so
        // Locate(0) is what makes a step due in the first frame; after a failed load it does
        // nothing.
        player.Reset();
        const int32_t ok = player.Load(QX::GP::FileName(path));
        player.Reset();
        player.Locate(0);
        return ok;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = testfolders::ForThisBuild((folder_ / name).string());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Declared before the player, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    FrameClock clock;
    TMFPlayer player{clock};
};

// A file of one format-1 header (division) and the tracks' bodies as given.
std::vector<uint8_t> Smf(int division, const std::vector<std::vector<uint8_t>>& tracks) {
    std::vector<uint8_t> out = {'M',
                                'T',
                                'h',
                                'd',
                                0,
                                0,
                                0,
                                6,
                                0,
                                1,
                                0,
                                static_cast<uint8_t>(tracks.size()),
                                static_cast<uint8_t>(division >> 8),
                                static_cast<uint8_t>(division)};
    for (const std::vector<uint8_t>& body : tracks) {
        const uint32_t n = static_cast<uint32_t>(body.size());
        out.insert(out.end(),
                   {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                    static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// Delta 0 followed by the end-of-track event, without which ReadSong refuses a track.
const std::vector<uint8_t> kEnd = {0, 0xFF, 0x2F, 0};

std::vector<uint8_t> With(std::vector<uint8_t> body, const std::vector<uint8_t>& tail = kEnd) {
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

// Compares playback with the expected lists that lie beside the fixture files: same messages, same
// order, and frames at most one apart.
TEST_F(MidiFilePlayerTest, MidoFilesPlayEveryMessageOnTheFrameOfItsTime) {
    const std::string folder = FixtureFolder();
    if (folder.empty())
        GTEST_SKIP() << "TESSORN_MIDI_FIXTURES is not set (the ctest fixture writes the files)";
    struct Case {
        const char* name;
        std::vector<float> tempos;
    };
    const Case cases[] = {{"format0", {130.0f}}, {"format1", {120.0f, 130.0f}}, {"running", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock fresh;
        TMFPlayer song(fresh);
        song.Reset();
        ASSERT_EQ(song.Load(QX::GP::FileName(folder + "/" + c.name + ".mid")), 1);
        song.Reset();
        song.Locate(0);
        const std::vector<Sent> expected = ReadExpected(folder + "/" + c.name + ".expected");
        ASSERT_FALSE(expected.empty());
        // Runs one second past the last expected message, so that surplus messages would show up
        // in the count.
        fresh.Run(song, expected.back().frame + 44100);
        ASSERT_EQ(fresh.sent.size(), expected.size()) << ::testing::PrintToString(fresh.sent);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            // The frame may differ by one, so it is checked apart and then overwritten to let the
            // other fields be compared exactly.
            Sent got = fresh.sent[i];
            EXPECT_NEAR(static_cast<double>(got.frame), static_cast<double>(expected[i].frame), 1.0);
            got.frame = expected[i].frame;
            EXPECT_EQ(got, expected[i]);
        }
        EXPECT_EQ(fresh.tempos, c.tempos);
        EXPECT_EQ(song.CountSoundingNotes(), 0);
    }
}

TEST_F(MidiFilePlayerTest, EventsOfOneTickGoOutInOneStepTrackByTrack) {
    // Tracks 1 to 3 each start a note at tick 10; track 2 has two events there (file order kept).
    const std::string path =
        Write("tick.mid", Smf(24, {With({10, 0x90, 60, 100, 20, 0x80, 60, 0}, {60, 0xFF, 0x2F, 0}),
                                   With({10, 0x91, 61, 100, 0, 0xB1, 7, 50, 20, 0x81, 61, 0}),
                                   With({10, 0x92, 62, 100, 20, 0x82, 62, 0})}));
    ASSERT_EQ(LoadAndStart(path), 1);
    // Division 24 makes one tick one clock unit. This step finds nothing at tick 0 and schedules
    // tick 10; the frame counter then stands at 1, the frame in the expected records.
    clock.Run(player, 1); // tick 0: the due time of the first events is set
    clock.sent.clear();
    player.Step();
    const std::vector<Sent> expected = {
        {1, 1, 0, 60, 100}, {1, 1, 1, 61, 100}, {1, 3, 1, 7, 50}, {1, 1, 2, 62, 100}};
    EXPECT_EQ(clock.sent, expected);
    EXPECT_EQ(player.GetPosition(), 30);
    EXPECT_EQ(player.CountSoundingNotes(), 3);
}

// Four sixteenths are 4 * 6 = 24 clock units, and 24 * 96 / 24 is tick 96. The note at tick 0 is
// passed over, and the note at tick 96 itself must still be sent by the next step.
TEST_F(MidiFilePlayerTest, ASongPositionPointerOfFourLocatesDivision96ToTick96) {
    const std::string path = Write(
        "spp.mid",
        Smf(96, {With({0, 0x90, 60, 100, 0x60, 0x90, 62, 100, 0x60, 0x90, 64, 100, 0x60, 0xB0, 1, 1}),
                 With({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x81, 0x40, 0xFF, 0x51, 3, 0x06, 0x9A, 0x12})}));
    ASSERT_EQ(LoadAndStart(path), 1);
    player.Reset();
    player.Locate(4 * 6); // the pointer's sixteenths in clock units
    EXPECT_EQ(player.GetPosition(), 96);
    EXPECT_EQ(player.GetDueTime(), 24.0f);
    // The tempo before the position (120 BPM at tick 0) is set; 130 BPM at 192 is still to come.
    EXPECT_EQ(clock.tempos, std::vector<float>{120.0f});
    player.Step();
    ASSERT_FALSE(clock.sent.empty());
    EXPECT_EQ(clock.sent.front(), (Sent{0, 1, 0, 62, 100}));
}

// Starts 40 notes at tick 0: 30 to 61 fill the 32 slots and 62 to 69 go to the counters. Two
// releases leave 38, and Reset must send a note-off for exactly those.
TEST_F(MidiFilePlayerTest, StopReleasesEveryNoteThePlayerSentBeyondThirtyTwo) {
    std::vector<uint8_t> body;
    for (uint8_t note = 30; note < 70; ++note)
        body.insert(body.end(), {0, 0x90, note, 90});
    // Note 31 is taken from a slot by a note-off, and note 65 from the counters by a note-on with
    // velocity 0.
    body.insert(body.end(), {0, 0x80, 31, 0, 0, 0x90, 65, 0}); // two are released by the file
    body.insert(body.end(), {96, 0xB0, 1, 1});                 // the song goes on
    ASSERT_EQ(LoadAndStart(Write("many.mid", Smf(96, {With(body)}))), 1);
    clock.Run(player, 1);
    EXPECT_EQ(player.CountSoundingNotes(), 38);
    clock.sent.clear();
    player.Reset(); // stopping playback
    ASSERT_EQ(clock.sent.size(), 38u);
    std::vector<int32_t> released;
    for (const Sent& s : clock.sent) {
        EXPECT_EQ(s.kind, 0);
        EXPECT_EQ(s.data2, 0);
        released.push_back(s.data1);
    }
    // Sorting keeps the order of the releases out of the comparison.
    std::sort(released.begin(), released.end());
    std::vector<int32_t> expected;
    for (int32_t note = 30; note < 70; ++note)
        if (note != 31 && note != 65) expected.push_back(note);
    EXPECT_EQ(released, expected);
    EXPECT_EQ(player.CountSoundingNotes(), 0);
}

// The song is 96 ticks long, which is four beats at division 24. In a loop, the step at tick 96
// restarts the song and sends tick 0 at once, so note 64 at the end is not reached.
TEST_F(MidiFilePlayerTest, LoopingRestartsBeforeTheEventsAtTheSongLength) {
    // Notes at ticks 0 and 48; the end of the track at 96 carries a note that a loop never sends.
    ASSERT_EQ(LoadAndStart(Write("loop.mid",
                                 Smf(24, {With({0, 0x90, 60, 100, 48, 0x90, 62, 100, 48, 0x90, 64, 100})}))),
              1);
    player.SetLooping(1);
    // The extra ten frames take the clock past the third restart, hence four starts of note 60 but
    // a loop count of 3.
    clock.Run(player, 3 * 22050 * 4 + 10); // three passes of four beats at 120 BPM, and a little
    int32_t starts60 = 0, starts64 = 0;
    for (const Sent& s : clock.sent) {
        starts60 += s.kind == 1 && s.data1 == 60 && s.data2 > 0;
        starts64 += s.kind == 1 && s.data1 == 64;
    }
    EXPECT_EQ(starts60, 4);
    EXPECT_EQ(starts64, 0);
    EXPECT_EQ(player.GetLoopCount(), 3);
    // The answer is 1 because the count of 3 is cleared; the second call finds it at 0 and answers
    // 0.
    EXPECT_EQ(player.SetLooping(1), 1);
    EXPECT_EQ(player.GetLoopCount(), 0);
    EXPECT_EQ(player.SetLooping(0), 0);
}

TEST_F(MidiFilePlayerTest, DamagedFilesEndInTheReadingErrorAndLeaveThePlayerEmpty) {
    // Mixes a tempo, a system exclusive message, running status and one-byte messages. Four events
    // remain, since tempo and system exclusive data are not stored as events, and the second track
    // ends last, at 10 + 96 = 106.
    const std::vector<uint8_t> good =
        Smf(96, {With({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xF0, 2, 1, 0xF7, 0, 0x90, 60, 100, 96, 60, 0}),
                 With({10, 0xC0, 3, 0x60, 0xE0, 0, 64})});
    ASSERT_EQ(LoadAndStart(Write("good.mid", good)), 1);
    EXPECT_EQ(player.GetEvents().size(), 4u);
    EXPECT_EQ(player.GetSongLength(), 106);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool readError; // false: "Not a Standard Midi File!"
    };
    std::vector<Case> cases = {
        {"division 0", Smf(0, {kEnd}), true},
        {"SMPTE division", Smf(0xE728, {kEnd}), true},
        {"no end of track", Smf(96, {{0, 0x90, 60, 100}}), true},
        {"data byte without status", Smf(96, {With({0, 60, 100})}), true},
        {"not MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6}, false},
    };
    std::vector<uint8_t> shortHeader = good;
    // Byte 7 is the low byte of the header length, which must be at least 6.
    shortHeader[7] = 2;
    cases.push_back({"header length 2", shortHeader, true});
    std::vector<uint8_t> longChunk = good;
    // Byte 21 is the low byte of the first track's length; 127 bytes are more than the rest of the
    // file holds.
    longChunk[21] = 0x7F;
    cases.push_back({"chunk beyond the file", longChunk, true});
    std::vector<uint8_t> moreTracks = good;
    // Byte 11 is the low byte of the track count: 255 tracks would need at least 2040 bytes of
    // chunk headers.
    moreTracks[11] = 0xFF;
    cases.push_back({"255 tracks", moreTracks, true});
    // Starts at four bytes so that the tag stays whole; a shorter file would get the other
    // message.
    for (std::size_t n = 4; n < good.size(); ++n)
        cases.push_back(
            {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (" " + std::to_string(c.bytes.size())));
        tessorn::testing::clearRecordedMessages();
        const std::string path = Write("bad.mid", c.bytes);
        EXPECT_EQ(LoadAndStart(path), 0);
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        const std::string& text = tessorn::testing::recordedMessages()[0].text;
        if (c.readError) {
            const std::string start =
                "Error while reading midi file " + QX::GP::FileName(path).path() + "!\n";
            EXPECT_EQ(text.rfind(start, 0), 0u) << text;
        } else {
            EXPECT_EQ(text, "Not a Standard Midi File!");
        }
        EXPECT_FALSE(player.IsLoaded());
        EXPECT_TRUE(player.GetEvents().empty());
        EXPECT_EQ(player.GetTrackCount(), 0);
        clock.Run(player, 10); // a step of an empty player sends nothing
    }
    // Holds because the good song was loaded but not run, so there was no note to release either.
    EXPECT_TRUE(clock.sent.empty());

    // Every byte flipped in turn: the load ends (loaded or refused), and what loaded plays.
    for (std::size_t i = 0; i < good.size(); ++i) {
        // The masks invert the whole byte, its top bit (status or data, more bytes or last byte)
        // and its lowest bit.
        for (const uint8_t mask : {0xFF, 0x80, 0x01}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= mask;
            tessorn::testing::clearRecordedMessages();
            const int32_t ok = LoadAndStart(Write("flip.mid", bad));
            // A load that succeeds shows no message and one that is refused shows exactly one.
            EXPECT_EQ(tessorn::testing::recordedMessages().size(), ok == 1 ? 0u : 1u) << i;
            clock.Run(player, 200);
        }
    }
}

// Only the third tempo event has three bytes and a value above 0: 500000 microseconds, or 120 BPM.
TEST_F(MidiFilePlayerTest, TempoZeroAndTempoEventsOfOtherLengthsAreIgnored) {
    ASSERT_EQ(LoadAndStart(Write("tempo.mid",
                                 Smf(96, {With({0, 0xFF, 0x51, 3, 0,    0,    0,    0, 0xFF, 0x51, 2, 1, 2,
                                                0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0x90, 1,    1})}))),
              1);
    ASSERT_EQ(player.GetTempoMap().size(), 1u);
    EXPECT_EQ(player.GetTempoMap()[0].bpm, 120.0f);
    EXPECT_EQ(player.GetEvents().size(), 1u);
    player.SetIgnoreTempo(1);
    clock.Run(player, 10);
    EXPECT_TRUE(clock.tempos.empty());
    // The song has length 0, so one step sends the note, finds nothing left and releases it.
    EXPECT_EQ(clock.sent.size(), 2u); // the note and its release at the end
}

// One thread loads two songs in turn while the other steps and locates without pause. What is
// checked is that each load succeeds and that the last song is complete.
TEST_F(MidiFilePlayerTest, LoadReplacesTheSongWhileTheAudioThreadSteps) {
    std::vector<uint8_t> shortBody, longBody;
    for (uint8_t i = 0; i < 4; ++i)
        shortBody.insert(shortBody.end(), {1, 0x90, i, 1});
    for (int i = 0; i < 400; ++i)
        longBody.insert(longBody.end(), {1, 0x90, static_cast<uint8_t>(i & 0x7F), 1});
    const std::string paths[] = {Write("short.mid", Smf(24, {With(shortBody)})),
                                 Write("long.mid", Smf(24, {With(longBody), With(longBody)}))};
    std::atomic<bool> done{false};
    // While it runs, only this thread makes the player call the clock, as Load sends nothing to
    // its target.
    std::thread audio([&] {
        // Steps and song positions as fast as they come (the player checks no clock here).
        for (int32_t i = 0; !done.load(std::memory_order_acquire); ++i) {
            player.Step();
            if (i % 97 == 0) player.Locate(i % 5000);
        }
    });
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(player.Load(QX::GP::FileName(paths[i % 2])), 1);
    done.store(true, std::memory_order_release);
    audio.join();
    // The last round, 199, is odd and loads the long song: two tracks of 400 notes.
    EXPECT_EQ(player.GetEvents().size(), 800u);
}

} // namespace
