// The program heard: tessorn.exe started with tests/data/sine-note.ens on its command line and a
// stored audio device (the settings that the Audio Setup dialog stores), a note played on it from
// the computer keyboard (a real key) and through its MIDI input (the loopback input port that
// TESSORN_MIDI_LOOPBACK asks for, fed through its mailslot as another program would feed it), and
// the note found at its pitch in what the PulseAudio null sink's monitor recorded, then silence
// after the note's end. The program_sound step (ksa/testdata/null_sink_run.py) runs these tests
// with the recording growing in the file that TESSORN_NULL_SINK_RAW names (16-bit stereo at
// 44100 Hz); without it they skip.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"
#include "tests/data/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tessorn::testing::program;

using SoundRun = SinkStepRun;

SoundRun Prerequisites() {
    return SinkStepPrerequisites("program_sound", "sine-note.ens");
}

// Starts the program with the ensemble and waits until it shows it, with the sink quiet; what went
// wrong, or empty.
std::string StartWithTheEnsemble(RunningProgram& run, const SoundRun& sound, const Recording& recording) {
    if (std::string failure = run.startAndSettle(sound.program, {sound.ensemble}); !failure.empty())
        return failure;
    if (run.deviceDialogShown())
        return "the program did not take the stored device: it showed the device dialog";
    if (!run.waitForTitle("Tessorn 4 - sine-note.ens")) return "the title reads " + run.title();
    if (!WaitForQuiet(recording)) return "the sink is not quiet before the note";
    return {};
}

// The note's frequency, printed with what it should be.
double PitchOf(const std::vector<int16_t>& note, int midiNote) {
    const std::vector<int16_t> analysed(note.begin() + kSettle, note.begin() + kSettle + kAnalysed);
    const double frequency = testensembles::StrongestFrequency(analysed, kRate);
    std::printf("the note is heard at %.2f Hz (note %d: %.2f Hz)\n", frequency, midiNote,
                testensembles::NoteFrequency(midiNote));
    return frequency;
}

TEST(ProgramSound, ANoteFromTheComputerKeyboardIsHeardAtItsPitch) {
    const SoundRun sound = Prerequisites();
    if (!sound.skip.empty()) GTEST_SKIP() << sound.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    const Recording recording(sound.raw);
    gui::Watchdog watchdog(400, "program-sound-keyboard");

    RunningProgram run;
    ASSERT_EQ(StartWithTheEnsemble(run, sound, recording), "");

    // Q held down plays middle C (note 60) on the keyboard's channel; the note sounds until Q goes up.
    const std::size_t before = recording.frames();
    ASSERT_TRUE(run.toFront(run.main()));
    const gui::Key q{'Q', static_cast<uint16_t>(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC))};
    ASSERT_TRUE(gui::queueKeys({{q, false}}));
    const std::vector<int16_t> note = WaitForNote(recording, before);
    ASSERT_TRUE(gui::queueKeys({{q, true}}));
    ASSERT_FALSE(note.empty()) << "no note in the recording after Q went down";
    EXPECT_NEAR(PitchOf(note, 60), testensembles::NoteFrequency(60), testensembles::NoteFrequency(60) * 0.01);
    EXPECT_TRUE(WaitForQuiet(recording)) << "the note went on after Q went up";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
}

TEST(ProgramSound, ANoteThroughTheMidiInputIsHeardAtItsPitch) {
    const SoundRun sound = Prerequisites();
    if (!sound.skip.empty()) GTEST_SKIP() << sound.skip;
    // The program lists the loopback input after the machine's MIDI inputs (under Wine here: none)
    // and opens it as the stored MIDI input.
    const std::string slot = "Tessorn Program Sound Test";
    ASSERT_TRUE(SetEnvironmentVariableA("TESSORN_MIDI_LOOPBACK", slot.c_str()));
    StoreDevice(static_cast<int>(midiInGetNumDevs()));
    if (HasFatalFailure()) return;
    const Recording recording(sound.raw);
    gui::Watchdog watchdog(400, "program-sound-midi");

    RunningProgram run;
    const std::string started = StartWithTheEnsemble(run, sound, recording);
    SetEnvironmentVariableA("TESSORN_MIDI_LOOPBACK", nullptr);
    ASSERT_EQ(started, "");
    LoopbackSender sender(slot);
    ASSERT_TRUE(sender.waitForPort()) << "the program did not open the loopback MIDI input";

    // A (note 69) on channel 1 through the driver's input, the device's ring and the bridge's timed
    // queue; it sounds until its note-off.
    const std::size_t before = recording.frames();
    ASSERT_TRUE(sender.send(0x90, 69, 100));
    const std::vector<int16_t> note = WaitForNote(recording, before);
    ASSERT_TRUE(sender.send(0x80, 69, 0));
    ASSERT_FALSE(note.empty()) << "no note in the recording after the note-on";
    EXPECT_NEAR(PitchOf(note, 69), 440.0, 4.4);
    EXPECT_TRUE(WaitForQuiet(recording)) << "the note went on after its note-off";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace
