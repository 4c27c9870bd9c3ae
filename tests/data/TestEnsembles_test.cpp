// The committed test ensembles are what the builder writes today, and the program's ensemble
// reader and writer take each of them back unchanged.
#include "TestEnsembles.h"
#include "ToneAnalysis.h"

#include "MessageRecorder.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"
#include "TessornController.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TRealArray.h"
#include "ViewParams.h"
#include "Picture_UIA.h"

#include "Common/Init_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so no line-end translation can hide or invent a difference between two
// files. A file that can't be opened gives an empty string, which the callers assert against as
// "missing" before they compare.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives an empty string when the variable is unset, and the tests then skip instead of failing.
// The root is taken as it stands: "/src" becomes "/src/tests/data", or "Z:/src/tests/data" in a
// Windows build, so there it must be absolute and carry no drive letter of its own.
std::string CommittedFolder() {
    const char* root = std::getenv("TESSORN_TEST_DATA");
    if (root == nullptr) return {};
#ifdef _WIN32
    return std::string("Z:") + root + "/tests/data";
#else
    return std::string(root) + "/tests/data";
#endif
}

QX::GP::FileName PlatformName(const std::string& path) {
    TFileName name;
    name.SetPath(TStr(path.c_str()));
    return name.GetFileName();
}

// Gives the newest recorded message as the failure text of a load or save. The placeholder keeps
// back() from being called on an empty list.
std::string LastMessage() {
    const auto& messages = tessorn::testing::recordedMessages();
    return messages.empty() ? std::string("(no message)") : messages.back().text;
}

// The platform library and a settings store of the test's own, for the span of a test.
class Session {
public:
    // Starts the library first and the store second, and notes for each whether this object
    // started it. A library or store that was already there when the session began is left running
    // by the destructor.
    Session() {
        // The flag becomes true only when the library was not yet started and init succeeded, so a
        // failed init is not paired with an exit.
        mStartedLibrary =
            !QX::GP::isStarted() && QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
        mOwnStore = QX::GP::Registry::instance() == nullptr &&
                    QX::GP::Registry::create("Tessorn 4 Test Ensembles Test", "Tsn4");
    }
    // Undoes the constructor in reverse: the store goes first, while the library is still up. The
    // tests declare their Session before their controllers and ensembles, so those are destroyed
    // before this runs.
    ~Session() {
        if (mOwnStore) QX::GP::Registry::destroy();
        if (mStartedLibrary) QX::GP::exit();
    }

private:
    bool mStartedLibrary = false;
    bool mOwnStore = false;
};

// The module of the type among the structure's children, or null.
TSModul* ChildOfType(TSModul* structure, int type) {
    // Looks at direct children and returns the first match in child order, without descending into
    // nested structures. The structure itself must not be null.
    for (int i = 0; i < structure->mNumChildren; ++i)
        if (structure->mppChild[i]->mType == type) return structure->mppChild[i];
    return nullptr;
}

// Whether the input is wired from the output of the module.
bool WiredFrom(TSModul* to, int input, TSModul* from, int output) {
    // A null module or an index beyond the port count gives false, so a module that a lookup did
    // not find shows up as a failed expectation and not as a crash. The wire is compared by port
    // identity: the input's source pointer must be that very output port.
    return to != nullptr && from != nullptr && input < to->mNumInPorts && output < from->mNumOutPorts &&
           to->mppInPort[input]->mpSource == from->mppOutPort[output];
}

// Makes two byte comparisons for an ensemble: the committed file against a freshly built one, then
// the committed file against itself after a load and a save. The first catches a changed builder
// or writer, the second catches data that the reader drops or the writer alters.
TEST(TestEnsembles, TheCommittedFilesAreWhatTheBuilderWritesAndReadBackUnchanged) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    const fs::path folder = fs::temp_directory_path() / "tessorn_test_ensembles";
    // The folder name is fixed, so leftovers of an earlier run are cleared first; otherwise a
    // stale file could stand in for one the builder no longer writes.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The committed folder is passed as the inputs folder because the sample is read from there;
    // the fresh temporary folder holds none. This runs before the Session exists, so WriteAll
    // starts and ends the library and store for its own span.
    ASSERT_EQ(testensembles::WriteAll(folder.string(), committed), "");

    Session session;
    for (const std::string& name : testensembles::Names()) {
        SCOPED_TRACE(name);
        const std::string file = committed + "/" + name;
        const std::string stored = Bytes(file);
        ASSERT_FALSE(stored.empty()) << "missing: " << file;
        // The comparison is wrapped in EXPECT_TRUE so that a mismatch prints the hint below and
        // not the binary contents of both files.
        EXPECT_TRUE(Bytes((folder / name).string()) == stored)
            << "the builder writes another " << name << ": run make_test_ensembles on tests/data";

        // Read as the program opens a file: the windows saved as open open again.
        testensembles::OpenWindows windows;
        TessornController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        // Must come before the screen set is applied, since that is what opens the saved windows
        // through this object.
        controller.SetModuleWindows(&windows);
        ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(file))) << LastMessage();
        controller.ApplyScreenSet(0, true);
        // The copy goes to the temporary folder under a name of its own, for example "again
        // sine-note.ens", so neither the committed file nor the builder's output is overwritten.
        const std::string again = (folder / ("again " + name)).string();
        ASSERT_TRUE(controller.SaveEnsembleFile(PlatformName(again))) << LastMessage();
        EXPECT_TRUE(Bytes(again) == stored) << "read and written back, " << name << " changed";
        controller.SetModuleWindows(nullptr);
    }

    // The sine ensemble as read: the instrument's voice and the Audio Out it feeds on both channels.
    TessornController controller;
    // No window layer is attached to this second controller, as the checks below read just the
    // modules and their wires.
    ASSERT_TRUE(controller.CreateEnsemble());
    ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kSineNote)))
        << LastMessage();
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    TSModul* instrument = ChildOfType(top, MT_Instrument);
    TSModul* out = ChildOfType(top, MT_AudioOut);
    ASSERT_NE(instrument, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(instrument->mName.GetText(), "Sine");
    // Both inputs of the Audio Out are compared with the same output 0: the instrument is mono and
    // is fed to the two channels alike.
    EXPECT_TRUE(WiredFrom(out, 0, instrument, 0));
    EXPECT_TRUE(WiredFrom(out, 1, instrument, 0));
    TSModul* pitch = ChildOfType(instrument, MT_NotePitch);
    TSModul* gate = ChildOfType(instrument, MT_Gate);
    TSModul* envelope = ChildOfType(instrument, MT_ADSREnv);
    TSModul* sine = ChildOfType(instrument, MT_Sine);
    TSModul* voices = ChildOfType(instrument, MT_AudioVoiceCombiner);
    TSModul* terminal = ChildOfType(instrument, MT_Out);
    EXPECT_TRUE(WiredFrom(sine, 0, pitch, 0));
    EXPECT_TRUE(WiredFrom(envelope, 0, gate, 0));
    EXPECT_TRUE(WiredFrom(sine, 1, envelope, 0));
    EXPECT_TRUE(WiredFrom(voices, 0, sine, 0));
    EXPECT_TRUE(WiredFrom(terminal, 0, voices, 0));
    // Reached only when no ASSERT has returned from the test earlier. After such a failure the
    // written files stay in place for inspection, and the next run clears them at its start.
    fs::remove_all(folder);
}

// The module of the name among the structure's children, or null.
TSModul* ChildNamed(TSModul* structure, const char* name) {
    // Compares the whole name, case included, and returns the first match among the direct
    // children. Controls inside an instrument are reached by nesting two calls, as in
    // ChildNamed(ChildNamed(top, "Meter"), "Text"), where the inner call has to find its module.
    for (int i = 0; i < structure->mNumChildren; ++i)
        if (std::string(structure->mppChild[i]->mName.GetText()) == name) return structure->mppChild[i];
    return nullptr;
}

// The library files are what the builder writes, and each opens into a structure as the Insert
// menus open it: the empty instrument into the ensemble, the macro (its terminals and the low pass
// wired between them) into an instrument.
TEST(TestEnsembles, TheLibraryFilesAreWhatTheBuilderWritesAndOpenIntoAStructure) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    const fs::path folder = fs::temp_directory_path() / "tessorn_test_library";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(testensembles::WriteAll(folder.string(), committed), "");
    Session session;
    // Unlike the ensembles, these files are not saved again after reading; they are compared with
    // the builder's output here and opened into a structure below.
    for (const std::string& name : testensembles::LibraryNames()) {
        SCOPED_TRACE(name);
        const std::string stored = Bytes(committed + "/" + name);
        ASSERT_FALSE(stored.empty()) << "missing: " << committed << "/" << name;
        EXPECT_TRUE(Bytes((folder / name).string()) == stored)
            << "the builder writes another " << name << ": run make_test_ensembles on tests/data";
    }

    TessornController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    TSModul* voice =
        controller.OpenStructureFile(top, PlatformName(committed + "/" + testensembles::kVoiceInstrument), 1);
    ASSERT_NE(voice, nullptr) << LastMessage();
    EXPECT_EQ(voice->mType, MT_Instrument);
    EXPECT_STREQ(voice->mName.GetText(), "Voice");
    // Has to be checked before the macro is opened, because that is inserted into this same
    // instrument and gives it a child.
    EXPECT_EQ(voice->mNumChildren, 0);
    EXPECT_EQ(voice->mNumInPorts + voice->mNumOutPorts, 0);

    TSModul* filter =
        controller.OpenStructureFile(voice, PlatformName(committed + "/" + testensembles::kFilterMacro), 1);
    ASSERT_NE(filter, nullptr) << LastMessage();
    EXPECT_EQ(filter->mType, MT_Macro);
    EXPECT_STREQ(filter->mName.GetText(), "Filter");
    EXPECT_EQ(filter->mNumInPorts, 1);
    EXPECT_EQ(filter->mNumOutPorts, 1);
    TSModul* in = ChildOfType(filter, MT_In);
    TSModul* lowPass = ChildOfType(filter, MT_OnePoleFilter);
    TSModul* out = ChildOfType(filter, MT_Out);
    ASSERT_TRUE(in != nullptr && lowPass != nullptr && out != nullptr);
    // The signal enters the low pass at its input 1 and leaves at its output 1, so index 0 would
    // be the wrong port on either side.
    EXPECT_TRUE(WiredFrom(lowPass, 1, in, 0));
    EXPECT_TRUE(WiredFrom(out, 0, lowPass, 1));
    fs::remove_all(folder);
}

TEST(TestEnsembles, TheKnobPanelEnsembleOpensItsPanelWindowWithThreeKnobsOnPanelA) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    Session session;
    testensembles::OpenWindows windows;
    TessornController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    controller.SetModuleWindows(&windows);
    ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kKnobPanel)))
        << LastMessage();
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    TSModul* instrument = ChildOfType(top, MT_Instrument);
    ASSERT_NE(instrument, nullptr);
    // Loading alone opens no window; that is the work of ApplyScreenSet below. Stamps are handed
    // out from 1, so 0 stands for a window that is not open.
    EXPECT_EQ(windows.OpeningStamp(*instrument, ModuleWindowKind::kPanel), 0);
    controller.ApplyScreenSet(0, true);
    EXPECT_NE(windows.OpeningStamp(*instrument, ModuleWindowKind::kPanel), 0) << "the panel window opens";
    EXPECT_EQ(windows.OpeningStamp(*top, ModuleWindowKind::kPanel), 0);

    TSModul* envelope = ChildOfType(instrument, MT_AREnv);
    TSModul* amplifier = ChildOfType(instrument, MT_Mixer);
    struct Knob {
        const char* name;
        TSModul* to;
        int input;
    };
    // Listed from left to right as they stand on the panel; the loop relies on this order for its
    // position check. The envelope's input 0 is not in the table because the gate feeds it.
    const Knob knobs[] = {{"Level", amplifier, 0}, {"Attack", envelope, 1}, {"Release", envelope, 2}};
    // Right edge of the knob before. Starting from 0 also keeps the first knob off the panel's
    // left edge. With the 4-pixel grid checked below, a knob that ends at 60 needs its successor
    // at 64 or further right.
    int right = 0;
    for (const Knob& k : knobs) {
        SCOPED_TRACE(k.name);
        TSModul* knob = ChildNamed(instrument, k.name);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->mType, MT_Fader);
        EXPECT_TRUE(WiredFrom(k.to, k.input, knob, 0));
        // Index 1 selects the view data of panel A, here and in the other tests.
        const CtrlViewData* a = knob->mpCtrlData->GetData(1);
        EXPECT_EQ(a->mFlags & CtrlViewData::kStyleMask, 0) << "knob style";
        EXPECT_TRUE(a->IsVisible());
        EXPECT_GT(a->mArea.left, right) << "side by side, apart";
        EXPECT_EQ(a->mArea.left % 4, 0);
        EXPECT_EQ(a->mArea.top % 4, 0);
        right = a->mArea.right;
    }
    EXPECT_LE(right, 400) << "inside the panel window";
    controller.SetModuleWindows(nullptr);
}

TEST(TestEnsembles, ThePanelControlsEnsembleOpensSixPanelsWithItsControlsOnPanelA) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    Session session;
    testensembles::OpenWindows windows;
    TessornController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    controller.SetModuleWindows(&windows);
    ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kPanelControls)))
        << LastMessage();
    controller.ApplyScreenSet(0, true);
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;

    // Each control by its instrument and name: its type, its display style on panel A and the
    // number of positions or entries it offers.
    struct Control {
        const char* instrument;
        const char* name;
        int type;
        int32_t style;
        int32_t entries;
    };
    // The style value depends on the type: for a list, 0 is buttons, 0x10000 the menu, 0x20000 the
    // list box and 0x40000 the spin style. The last column is 0 for the button, the lamp and the
    // level meter, whose entries are not counted.
    const Control controls[] = {
        {"Button", "Toggle", MT_Button, 0, 0},         {"Switch", "Route", MT_Switch, 0, 3},
        {"Lists", "Buttons", MT_List, 0, 3},           {"Lists", "Menu", MT_List, 0x10000, 3},
        {"List Box", "List", MT_List, 0x20000, 3},     {"List Box", "Spin", MT_List, 0x40000, 3},
        {"Meter", "Text", MT_MultiText, 0x10000, 3},   {"Meter", "Lamp", MT_Lamp, 0x10000, 0},
        {"Meter", "Level", MT_MeterLevel, 0x10000, 0}, {"Receive", "Source", MT_Receive, 0x20000, 2},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(std::string(c.instrument) + "/" + c.name);
        TSModul* instrument = ChildNamed(top, c.instrument);
        ASSERT_NE(instrument, nullptr);
        EXPECT_EQ(instrument->mType, MT_Instrument);
        EXPECT_NE(windows.OpeningStamp(*instrument, ModuleWindowKind::kPanel), 0) << "the panel window opens";
        TSModul* control = ChildNamed(instrument, c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->mType, c.type);
        const CtrlViewData* a = control->mpCtrlData->GetData(1);
        EXPECT_TRUE(a->IsVisible());
        EXPECT_EQ(a->GetFlags() & CtrlViewData::kStyleMask, c.style);
        EXPECT_GE(a->mArea.left, 4);
        EXPECT_GE(a->mArea.top, 24) << "below the box's header";
        // Stays 0 for types that none of the branches below handles, which matches their table
        // rows. A switch has no entry list: its positions are its input ports, so "Route" with
        // three inputs counts 3.
        int32_t entries = 0;
        if (c.type == MT_Switch) entries = control->mNumInPorts;
        // The cast is to a reference, so control data of another class throws and fails the test
        // at once instead of giving a null pointer.
        if (c.type == MT_List)
            entries =
                static_cast<int32_t>(dynamic_cast<const ListCtrlData&>(*control->mpCtrlData).mEntries.size());
        if (c.type == MT_MultiText)
            entries =
                static_cast<int32_t>(dynamic_cast<const TextCtrlData&>(*control->mpCtrlData).mTexts.size());
        if (c.type == MT_Receive) entries = control->GetReceiveList()->CountUsed().shown;
        EXPECT_EQ(entries, c.entries);
    }
    EXPECT_EQ(ChildNamed(ChildNamed(top, "Button"), "Toggle")->GetButtonMode(), 3) << "a toggle";
    const auto& texts =
        dynamic_cast<const TextCtrlData&>(*ChildNamed(ChildNamed(top, "Meter"), "Text")->mpCtrlData);
    // Entries are numbered from 0, so 2 is the last of the three texts.
    EXPECT_STREQ(texts.GetEntry(2).GetText(), "Third");
    const ReceiveTerminalCtrlData* receive =
        ChildNamed(ChildNamed(top, "Receive"), "Source")->GetReceiveList();
    EXPECT_TRUE(receive->Contains(TStr("Left")));
    EXPECT_TRUE(receive->Contains(TStr("Right")));

    // The displays follow signals: the envelope lights the lamp, the voices heard feed the meter,
    // the note's pitch chooses the text.
    TSModul* meter = ChildNamed(top, "Meter");
    EXPECT_TRUE(WiredFrom(ChildNamed(meter, "Lamp"), 0, ChildOfType(meter, MT_AREnv), 0));
    EXPECT_TRUE(WiredFrom(ChildNamed(meter, "Level"), 0, ChildOfType(meter, MT_AudioVoiceCombiner), 0));
    EXPECT_TRUE(WiredFrom(ChildNamed(meter, "Text"), 0, ChildOfType(meter, MT_NotePitch), 0));

    // The meter's instrument is heard on both channels of the Audio Out.
    TSModul* out = ChildOfType(top, MT_AudioOut);
    EXPECT_TRUE(WiredFrom(out, 0, meter, 0));
    EXPECT_TRUE(WiredFrom(out, 1, meter, 0));
    controller.SetModuleWindows(nullptr);
}

// A controller without user interface, whose ensemble starts no timer.
class BatchController : public TessornController {
public:
    bool IsBatchMode() const override { return true; }
};

// Largest absolute sample in the half-open range from "from" up to "to". The range is cut at the
// end of the samples, and an empty range gives 0, which would satisfy a silence check; the callers
// therefore assert the length first.
float Peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(TestEnsembles, TheKnobPanelEnsemblePlaysANoteAtItsPitchAndNothingAtLevelZero) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    Session session;
    // Each level gets a controller, ensemble and engine host of its own, so no sound or state
    // carries over between the runs. The levels are knob steps of 1 dB from -127 dB: step 115 is
    // -127 + 115 = -12 dB, the saved setting, and step 0 is -127 dB.
    for (int level : {115, 0}) {
        SCOPED_TRACE(level);
        BatchController controller;
        TEnsemble ensemble{&controller};
        TAudioIO& audio = TAudioIO::AttachNew(ensemble);
        OfflineEngineHost host{audio, 2, 2};
        ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kKnobPanel)))
            << LastMessage();
        TSModul* instrument = ChildOfType(ensemble.mpTopModule, MT_Instrument);
        ASSERT_NE(instrument, nullptr);
        TSModul* knob = ChildNamed(instrument, "Level");
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->GetDisplayValue(), 115) << "as saved";
        ensemble.UpdateProcessing();
        // Comes after the saved value has been checked. In the first run it sets the step that the
        // knob already has, so the sound is that of the file as saved.
        knob->SetControlStep(level, false, false);

        constexpr int kRate = 44100;
        // A note-on for key 69, the A at 440 Hz, with velocity 100 at frame 0. No note-off
        // follows, so the note is held for the whole second.
        host.QueueMidi(0, 0x90, 69, 100);
        host.Render(kRate, 512);
        const std::vector<float>& out = host.Output(0);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kRate));
        if (level == 0) {
            // The whole second is compared with exactly 0, attack included, so even a faint leak
            // through the amplifier fails here.
            EXPECT_EQ(Peak(out, 0, kRate), 0.0f) << "level 0 is silence";
        } else {
            EXPECT_GT(Peak(out, kRate / 2, kRate), 0.1f);
            // Drops the first 4410 frames, a tenth of a second, so that the onset of the note
            // doesn't disturb the frequency measurement.
            const std::vector<float> held(out.begin() + kRate / 10, out.end());
            EXPECT_NEAR(testensembles::StrongestFrequency(held, kRate), testensembles::NoteFrequency(69),
                        0.5);
        }
    }
}

TEST(TestEnsembles, TheSineNoteEnsemblePlaysAHeldNoteAtItsPitchUntilItsRelease) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    Session session;
    BatchController controller;
    TEnsemble ensemble{&controller};
    TAudioIO& audio = TAudioIO::AttachNew(ensemble);
    OfflineEngineHost host{audio, 2, 2};
    ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kSineNote)))
        << LastMessage();
    ensemble.UpdateProcessing();

    // Middle C held for one second, then a second after its release.
    constexpr int kRate = 44100;
    host.QueueMidi(0, 0x90, 60, 80);
    // The note-off is queued before rendering and falls on frame 44100, the middle of the two
    // seconds. The peak is then measured from 0.5 to 1 s, the pitch from 0.1 to 1 s and the
    // silence from 1.5 to 2 s, which leaves the release half a second to die away.
    host.QueueMidi(kRate, 0x80, 60, 0);
    host.Render(2 * kRate, 512);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        const std::vector<float>& out = host.Output(channel);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(2 * kRate));
        EXPECT_GT(Peak(out, kRate / 2, kRate), 0.1f) << "the held note is not heard";
        const std::vector<float> held(out.begin() + kRate / 10, out.begin() + kRate);
        // Half a hertz is narrow enough to tell a wrong key: middle C is near 261.6 Hz and the
        // next semitone lies about 15.5 Hz above it.
        EXPECT_NEAR(testensembles::StrongestFrequency(held, kRate), testensembles::NoteFrequency(60), 0.5);
        EXPECT_LT(Peak(out, 3 * kRate / 2, 2 * kRate), 0.001f) << "the note goes on after its release";
    }
}

TEST(TestEnsembles, TheDisplayViewsEnsembleOpensFourPanelsWithTheirDisplaysOnPanelA) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    Session session;
    testensembles::OpenWindows windows;
    TessornController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    controller.SetModuleWindows(&windows);
    ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kDisplayViews)))
        << LastMessage();
    controller.ApplyScreenSet(0, true);
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;

    // Each display by its instrument and name: its type, visible on panel A below the box's header.
    const struct {
        const char* instrument;
        const char* name;
        int type;
    } displays[] = {{"Table", "Values", MT_EventTable},
                    {"Envelope", "ADSR", MT_ADSREnv},
                    {"XY", "Field", MT_XY},
                    {"Sampler", "Wave", MT_Sampler}};
    for (const auto& d : displays) {
        SCOPED_TRACE(std::string(d.instrument) + "/" + d.name);
        TSModul* instrument = ChildNamed(top, d.instrument);
        ASSERT_NE(instrument, nullptr);
        EXPECT_NE(windows.OpeningStamp(*instrument, ModuleWindowKind::kPanel), 0) << "the panel window opens";
        TSModul* display = ChildNamed(instrument, d.name);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->mType, d.type);
        const CtrlViewData* a = display->mpCtrlData->GetData(1);
        EXPECT_TRUE(a->IsVisible());
        EXPECT_GE(a->mArea.top, 24) << "below the box's header";
    }

    // The table: one row of 64 zeros from -1 to 1, drawn with the mouse (mode 1).
    TSModul* values = ChildNamed(ChildNamed(top, "Table"), "Values");
    // An ASSERT, because the lines below dereference the table; the same holds for the sample map
    // and its single entry further down.
    ASSERT_NE(values->mpTable, nullptr);
    EXPECT_EQ(values->mpTable->mX, 64);
    EXPECT_EQ(values->mpTable->mY, 1);
    EXPECT_EQ(values->mpTable->mMinimum, -1.0f);
    EXPECT_EQ(values->mpTable->mMaximum, 1.0f);
    for (int x = 0; x < values->mpTable->mX; ++x)
        EXPECT_EQ(values->mpTable->At(x, 0), 0.0f) << x;
    EXPECT_EQ(dynamic_cast<EventArrayViewData&>(*values->mpCtrlData->GetData(1)).Params()->GetMouseMode(), 1);

    // The XY field plots at audio rate with the trace kept and no cross-hair, over 0 to 1.
    TSModul* field = ChildNamed(ChildNamed(top, "XY"), "Field");
    const TXYViewParams* plot = dynamic_cast<XYViewData&>(*field->mpCtrlData->GetData(1)).Params();
    EXPECT_EQ(plot->GetObjectType(), 8);
    EXPECT_EQ(plot->GetCursorType(), 0);
    EXPECT_EQ(plot->GetFade(), 100);
    EXPECT_EQ(plot->GetXMin(), 0.0f);
    EXPECT_EQ(plot->GetXMax(), 1.0f);
    EXPECT_EQ(plot->GetYMin(), 0.0f);
    EXPECT_EQ(plot->GetYMax(), 1.0f);
    for (int axis = 0; axis < 2; ++axis)
        EXPECT_NE(field->mppInPort[axis]->mpSource, nullptr) << "input " << axis << " is fed";

    // The sampler: the sample of half a second at 44100 Hz, carried by the file; the stored zoom
    // shows samples 0 to 2000.
    TSModul* sampler = ChildNamed(ChildNamed(top, "Sampler"), "Wave");
    ASSERT_NE(sampler->mpSampleMap, nullptr);
    ASSERT_EQ(sampler->mpSampleMap->GetNumEntries(), 1);
    TAudioFileBuf* sample = sampler->mpSampleMap->GetEntryAt(0)->GetAudioData();
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->HasData());
    // Compares the file name without its folder, so the check doesn't depend on where the sample
    // lay when the ensemble was built.
    EXPECT_EQ(sample->GetFileName().fileName(), testensembles::kSample);
    TWaveformViewParams* wave = dynamic_cast<SamplerViewData&>(*sampler->mpCtrlData->GetData(1)).Params();
    EXPECT_EQ(wave->GetXZoom().GetPosition(), 0.0f);
    // At 44100 Hz, 2000 samples are about 45 ms, roughly a tenth of the half-second sample, so a
    // view reset to the full length would fail here.
    EXPECT_EQ(wave->GetXZoom().GetSpan(), 2000.0f);
    controller.SetModuleWindows(nullptr);
}

TEST(TestEnsembles, TheDisplayViewsEnsembleFeedsItsXYFieldACircleHeardOnBothChannels) {
    const std::string committed = CommittedFolder();
    if (committed.empty()) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
    Session session;
    BatchController controller;
    TEnsemble ensemble{&controller};
    TAudioIO& audio = TAudioIO::AttachNew(ensemble);
    OfflineEngineHost host{audio, 2, 2};
    ASSERT_TRUE(controller.LoadEnsembleFile(PlatformName(committed + "/" + testensembles::kDisplayViews)))
        << LastMessage();
    ensemble.UpdateProcessing();
    // The field's panel-A view takes the points that the audio routine plots, as the view on the
    // open panel does.
    TSModul* field = ChildNamed(ChildNamed(ensemble.mpTopModule, "XY"), "Field");
    ASSERT_NE(field, nullptr);
    auto& plotted = dynamic_cast<XYViewData&>(*field->mpCtrlData->GetData(1));
    // Must be attached before rendering, or the points plotted meanwhile would not reach this
    // view. The slot returned names the view in the later draw and detach calls.
    const int32_t slot = plotted.AttachPlotView();
    ASSERT_GE(slot, 0);

    // No note: the field's inputs (heard on the left and the right channel) run from the start, a
    // sine and a cosine of one pitch about 0.5: every frame lies 0.4 from the field's middle.
    constexpr int kRate = 44100;
    host.Render(kRate / 10, 512);
    const std::vector<float>& x = host.Output(0);
    const std::vector<float>& y = host.Output(1);
    ASSERT_EQ(x.size(), static_cast<std::size_t>(kRate / 10));
    ASSERT_EQ(y.size(), x.size());
    // Just the largest deviation is kept, so a bad signal gives one message with its worst frame
    // and not thousands. The index starts at 0, a valid frame because the length was asserted
    // above.
    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Distance from the middle (0.5, 0.5), less the radius 0.4. The frame (0.9, 0.5) gives 0.4
        // - 0.4 = 0; the frame (0.7, 0.7) gives about 0.283 - 0.4, a deviation of 0.117 that
        // fails.
        const double off =
            std::fabs(std::hypot(static_cast<double>(x[i]) - 0.5, static_cast<double>(y[i]) - 0.5) - 0.4);
        if (off > worst) {
            worst = off;
            worstAt = i;
        }
    }
    EXPECT_LT(worst, 0.004) << "frame " << worstAt << ": (" << x[worstAt] << ", " << y[worstAt] << ")";
    // The points go round: both waves swing over their whole range.
    const auto [xLow, xHigh] = std::minmax_element(x.begin(), x.end());
    const auto [yLow, yHigh] = std::minmax_element(y.begin(), y.end());
    EXPECT_NEAR(*xLow, 0.1f, 0.01f);
    EXPECT_NEAR(*xHigh, 0.9f, 0.01f);
    EXPECT_NEAR(*yLow, 0.1f, 0.01f);
    EXPECT_NEAR(*yHigh, 0.9f, 0.01f);

    // The plotted points drawn into a field of 150 by 150 pixels lie on the circle of 60 pixels
    // about its middle, within a pixel, all round.
    constexpr uint32_t kBackground = 0xff123456u;
    QX::UIA::Picture picture;
    picture.create(150, 150);
    // Fills the picture with one known colour, so that a pixel counts as plotted when it differs
    // from it. The expected radius is 0.4 of the 150 pixels, which is 60.
    picture.fill(kBackground);
    EXPECT_GT(plotted.DrawPlotPoints(slot, picture), 0) << "nothing was plotted";
    int onCircle = 0;
    bool quarters[4] = {};
    for (int row = 0; row < 150; ++row)
        for (int column = 0; column < 150; ++column) {
            if (picture.getPixel(column, row) == kBackground) continue;
            ++onCircle;
            // Measures from the pixel's centre to the middle at 75. Pixel (135, 74) gives dx 60.5
            // and dy -0.5, about 60.5 from the middle and within tolerance; column 136 in that row
            // would be about 61.5 away and fail.
            const double dx = column + 0.5 - 75.0;
            const double dy = row + 0.5 - 75.0;
            EXPECT_NEAR(std::hypot(dx, dy), 60.0, 1.0) << "pixel (" << column << ", " << row << ")";
            // The left half adds 1 and the rows above the middle add 2, so pixel (26, 110), with
            // dx -48.5 and dy 35.5, marks quarter 1. The half-pixel offset keeps dx and dy from
            // being 0, so a pixel belongs to exactly one quarter.
            quarters[(dx < 0 ? 1 : 0) + (dy < 0 ? 2 : 0)] = true;
        }
    // A closed circle of radius 60 drawn one pixel thin takes about 340 pixels, so 300 leaves room
    // for a few gaps but not for a missing arc of any size.
    EXPECT_GT(onCircle, 300);
    for (bool quarter : quarters)
        EXPECT_TRUE(quarter) << "a quarter of the circle is missing";
    // Gives the slot back after the last drawing call, while the field's view data still exists.
    plotted.DetachPlotView(slot);
}

} // namespace
