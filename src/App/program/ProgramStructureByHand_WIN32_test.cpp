// An instrument built by hand in the running program and heard: File > New, the empty instrument
// Voice from the library, then in its structure window, each from the background menu where the
// right click was: Note Pitch, Gate, an AR envelope, a Sine, an Audio Voice Combiner and an Out
// port; the wires dragged from output to input with real input (each one step "Create Wire"; a
// second drop on a joined pair takes the wire away), a selected module's wires shown selected
// with it, then in the ensemble's structure from the instrument's new output to both inputs of
// the Audio Out. Keys of the computer keyboard then play notes, which
// testdata/check_panel_notes.py finds at their pitch in the null sink's recording (panel-notes.txt
// beside it); the boxes have the sizes of their types and the finished structure is on the screen
// as in its back buffer and as kept in tests/data. The program_structure_by_hand step runs it.
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace structure_by_hand {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

// Down presses from the first item of an instrument's background menu to each entry ("Insert
// Module", then its group, then the entry; separators skipped).
// Groups: Panel 0, MIDI In 1, MIDI Out 2, Math 3, Signal Path 4, Oscillator 5, Sampler 6, Sequencer 7,
// LFO Envelope 8, Filter 9, Delay 10, Audio Modifier 11, Event Processing 12, Auxiliary 13, Terminal 14.
struct Part {
    const char* what;
    std::vector<int> path;
    POINT at;  // the box's top-left corner in the structure
    int width; // the box's size by its type and ports (0: not checked, its corner is a port's)
    int height;
};
const Part kNotePitch = {"Note Pitch", {0, 1, 0}, {16, 16}, 0, 0};
const Part kGate = {"Gate", {0, 1, 2}, {16, 48}, 0, 0};
const Part kEnvelope = {"AR envelope", {0, 8, 10}, {128, 48}, 88, 72};
const Part kSine = {"Sine", {0, 5, 13}, {240, 16}, 88, 56};
const Part kCombiner = {"Audio Voice Combiner", {0, 13, 2}, {352, 16}, 32, 40};
const Part kOutPort = {"Out Port", {0, 14, 1}, {352, 96}, 0, 0};

// Points inside the port boxes: an input box sits at the box's left edge, an output box at its
// right edge, each 16 high at its port's top (by the type's rule for its inputs and outputs).
POINT In(const Part& part, int top) {
    return POINT{part.at.x + 3, part.at.y + top + 8};
}
POINT Out(const Part& part, int width, int top) {
    return POINT{part.at.x + width - 4, part.at.y + top + 8};
}

// The name of a picture of the step: letters and digits kept, anything else a dash (the capture
// runs through a shell command, which an apostrophe would break).
std::string PictureName(const char* prefix, const char* what) {
    std::string name = prefix;
    for (const char* c = what; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '-';
    return name;
}

// The colour of a selected wire (0x00RRGGBB).
constexpr uint32_t kSelectedWire = 0x28f8f8;

// Whether a pixel of the colour lies within 4 pixels of the point (a wire's middle: its line may
// run a few pixels off the straight line between the pointer's ends).
bool ShowsColourNear(const gui::Image& image, POINT at, uint32_t colour) {
    for (int y = at.y - 4; y <= at.y + 4; ++y)
        for (int x = at.x - 4; x <= at.x + 4; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && image.at(x, y) == colour)
                return true;
    return false;
}

// Holds the key until the recording has the note, then lets it go and waits for quiet; the note's
// frames go to the notes file with its MIDI note.
bool PlayKey(const Recording& recording, char letter, int midiNote, std::ofstream& notes) {
    const std::size_t before = recording.frames();
    const gui::Key key{static_cast<uint16_t>(letter),
                       static_cast<uint16_t>(MapVirtualKeyA(static_cast<UINT>(letter), MAPVK_VK_TO_VSC))};
    if (!gui::queueKeys({{key, false}})) return false;
    const std::vector<int16_t> note = WaitForNote(recording, before);
    const std::size_t end = recording.frames();
    gui::queueKeys({{key, true}});
    if (note.empty()) return false;
    notes << midiNote << ' ' << end - note.size() << ' ' << end << '\n';
    return WaitForQuiet(recording);
}

TEST(ProgramStructureByHand, AnInstrumentWiredByHandPlaysItsKeys) {
    const SinkStepRun sink = SinkStepPrerequisites("program_structure_by_hand", nullptr);
    if (!sink.skip.empty()) GTEST_SKIP() << sink.skip;
    StructureSession session("structure_by_hand");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    const Recording recording(sink.raw);
    gui::Watchdog watchdog(580, "program-structure-by-hand");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";

    HWND ensemble = nullptr;
    ASSERT_EQ(session.newEnsemble(&ensemble), "");
    HWND ensemblePainter = session.painter(ensemble);
    ASSERT_NE(ensemblePainter, nullptr);
    const gui::Image empty = session.shown(ensemblePainter, "by-hand-new");
    const auto spot = EmptySpot(empty, 112, 80);
    ASSERT_TRUE(spot.has_value()) << "no empty place in the ensemble's structure";
    const POINT voiceAt = *spot;
    ASSERT_TRUE(session.click(ensemblePainter, voiceAt));
    ASSERT_TRUE(session.insertByKeys({2, 0})) << "Insert > Insert Instrument > voice" << run.windowList();
    const gui::Image withVoice = session.changedFrom(ensemblePainter, empty, "by-hand-voice");
    ASSERT_FALSE(withVoice.pixels.empty()) << "the instrument's box did not show";
    ASSERT_TRUE(session.doubleClick(ensemblePainter, POINT{voiceAt.x + 44, voiceAt.y + 20}));
    HWND voice = session.waitForWindow("Voice - Structure");
    ASSERT_NE(voice, nullptr) << "no window titled Voice - Structure" << ChildTitles(run.main());
    HWND painter = session.painter(voice);
    ASSERT_NE(painter, nullptr);

    // The modules, each from the background menu at its place.
    gui::Image picture = session.shown(painter, "by-hand-empty");
    for (const Part* part : {&kNotePitch, &kGate, &kEnvelope, &kSine, &kCombiner, &kOutPort}) {
        SCOPED_TRACE(part->what);
        HWND menu = session.rightClickMenu(painter, part->at);
        ASSERT_NE(menu, nullptr) << "no background menu" << run.windowList();
        ASSERT_TRUE(session.choose(menu, part->path));
        const gui::Image after = session.changedFrom(painter, picture, PictureName("by-hand-", part->what));
        ASSERT_FALSE(after.pixels.empty()) << "the module did not show";
        EXPECT_TRUE(BeginsAt(after, part->at)) << "the box does not begin where the right click was";
        if (part->width > 0) {
            const auto box = BoxAt(after, part->at);
            ASSERT_TRUE(box.has_value()) << "no box frame at the right click's point";
            EXPECT_EQ(box->width, part->width);
            EXPECT_EQ(box->height, part->height);
        }
        picture = after;
    }

    // The wires, output to input. The first is dropped twice more: the second drop takes it away
    // again (the structure looks as before it), the third makes it anew.
    struct WireCase {
        const char* what;
        POINT from, to;
    };
    const WireCase wires[] = {
        {"pitch to the sine's P", Out(kNotePitch, 88, 0), In(kSine, 4)},
        {"gate to the envelope's G", Out(kGate, 88, 0), In(kEnvelope, 4)},
        {"envelope to the sine's A", Out(kEnvelope, 88, 20), In(kSine, 20)},
        {"sine to the voice combiner", Out(kSine, 88, 12), In(kCombiner, 4)},
        {"voice combiner to the Out port", Out(kCombiner, 32, 4), In(kOutPort, 0)},
    };
    ASSERT_TRUE(session.click(painter, POINT{400, 300}));
    picture = session.shown(painter, "by-hand-unwired");
    bool first = true;
    for (const WireCase& w : wires) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(session.drag(painter, w.from, w.to));
        ASSERT_TRUE(session.click(painter, POINT{400, 300}));
        const gui::Image wired = session.changedFrom(painter, picture, PictureName("by-hand-wire-", w.what));
        ASSERT_FALSE(wired.pixels.empty()) << "the drag drew no wire";
        if (first) {
            ASSERT_TRUE(session.drag(painter, w.from, w.to));
            ASSERT_TRUE(session.click(painter, POINT{400, 300}));
            EXPECT_TRUE(session.becomes(painter, picture, "by-hand-wire-dropped-again"))
                << "a second drop on the joined pair did not take the wire away";
            ASSERT_TRUE(session.drag(painter, w.from, w.to));
            ASSERT_TRUE(session.click(painter, POINT{400, 300}));
            EXPECT_TRUE(session.becomes(painter, wired, "by-hand-wire-made-again"))
                << "the third drop made no wire";
            first = false;
        }
        picture = wired;
    }
    const gui::Image built = session.shown(painter, "by-hand-built");
    ExpectKeptPicture(session.data(), built, "structure-by-hand.png");

    // A click on the sine's box selects it, and its wires show in the selection's colour with it;
    // the other wires do not. A click on the background takes the selection away again.
    ASSERT_TRUE(session.click(painter, POINT{kSine.at.x + 44, kSine.at.y + 20}));
    const gui::Image selected = session.changedFrom(painter, built, "by-hand-sine-selected");
    ASSERT_FALSE(selected.pixels.empty()) << "the click on the sine showed no selection";
    struct WireSight {
        const char* what;
        POINT from, to;
        bool shown;
    };
    const WireSight sights[] = {
        {"pitch to the sine's P", Out(kNotePitch, 88, 0), In(kSine, 4), true},
        {"envelope to the sine's A", Out(kEnvelope, 88, 20), In(kSine, 20), true},
        {"sine to the voice combiner", Out(kSine, 88, 12), In(kCombiner, 4), true},
        {"gate to the envelope's G", Out(kGate, 88, 0), In(kEnvelope, 4), false},
        {"voice combiner to the Out port", Out(kCombiner, 32, 4), In(kOutPort, 0), false},
    };
    for (const WireSight& w : sights) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(
            ShowsColourNear(selected, POINT{(w.from.x + w.to.x) / 2, (w.from.y + w.to.y) / 2}, kSelectedWire),
            w.shown);
    }
    ASSERT_TRUE(session.click(painter, POINT{400, 300}));
    EXPECT_TRUE(session.becomes(painter, built, "by-hand-sine-deselected"))
        << "the click on the background left a selection";

    // In the ensemble's structure: the instrument's output (its box now has the port the Out port
    // made) to both inputs of the Audio Out, the tall box of 72 whose left edge an input breaks.
    const gui::Image ensembleNow = session.shown(ensemblePainter, "by-hand-ensemble");
    const FoundBox* audioOut = nullptr;
    const std::vector<FoundBox> boxes = FindBoxes(ensembleNow);
    for (const FoundBox& box : boxes)
        if (box.width == 72 && box.height > 56 && (audioOut == nullptr || box.leftEdge < audioOut->leftEdge))
            audioOut = &box;
    ASSERT_NE(audioOut, nullptr) << "no Audio Out box in the ensemble's structure";
    const POINT voiceOut = {voiceAt.x + 84, voiceAt.y + 20};
    gui::Image ensemblePicture = ensembleNow;
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        ASSERT_TRUE(
            session.drag(ensemblePainter, voiceOut, POINT{audioOut->x + 3, audioOut->y + 12 + 16 * channel}));
        const gui::Image wired =
            session.changedFrom(ensemblePainter, ensemblePicture, "by-hand-to-audio-out");
        ASSERT_FALSE(wired.pixels.empty()) << "no wire to the Audio Out";
        ensemblePicture = wired;
    }

    // Three keys, each heard at its note's pitch (checked after the run).
    const std::string notesPath =
        "Z:" +
        (fs::path(std::getenv("TESSORN_NULL_SINK_RAW")).parent_path() / "panel-notes.txt").generic_string();
    std::ofstream notes(notesPath, std::ios::trunc);
    ASSERT_TRUE(notes.good()) << "cannot write " << notesPath;
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the notes";
    ASSERT_TRUE(run.toFront(run.main()));
    EXPECT_TRUE(PlayKey(recording, 'Q', 60, notes)) << "no note for Q";
    EXPECT_TRUE(PlayKey(recording, 'E', 64, notes)) << "no note for E";
    EXPECT_TRUE(PlayKey(recording, 'T', 67, notes)) << "no note for T";
}

} // namespace structure_by_hand
