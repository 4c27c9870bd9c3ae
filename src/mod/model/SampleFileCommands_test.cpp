// The sample players' file commands through the file chooser that answers in the user's place: the
// dialog each command asks, what the chosen file does to the map, and failures that leave the
// module playable.
#include "SampleFileCommands.h"

#include "EnsembleTestSupport_test.h"
#include "AnsweringChooser_test.h"
#include "MessageRecorder.h"
#include "Common/Message_GP.h"
#include "ModuleTypeId.h"
#include "SampleImportManager.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder of the audio files some tests need, or empty when the variable is not set, in which case
// those tests skip themselves. The null check is needed because a std::string must not be built
// from a null pointer.
std::string SoxWavs() {
    const char* folder = std::getenv("TESSORN_TABLE_WAVS");
    return folder != nullptr ? folder : "";
}

using choosertest::NameOf;

using choosertest::AnsweringChooser;

// Gives each test a fresh ensemble and an empty temporary folder. When the audio files are
// available, it holds a.wav in stereo and b.wav in mono, so the channel count alone tells which
// file an entry holds.
class SampleFileCommands : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        // The recorded messages outlive a single test, so old ones would spoil the checks for an
        // empty list.
        tessorn::testing::clearRecordedMessages();
        folder = fs::temp_directory_path() / "tessorn_sample_file_commands";
        // Removes what an interrupted run may have left behind; copying onto an existing file
        // would throw.
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (!SoxWavs().empty()) {
            fs::copy_file(fs::path(SoxWavs()) / "stereo16.wav", folder / "a.wav");
            fs::copy_file(fs::path(SoxWavs()) / "mono24.wav", folder / "b.wav");
        }
    }
    void TearDown() override { fs::remove_all(folder); }
    TSModul* Make(int type) {
        TSModul* module = ensemble.mpTopModule->CreateModule(type);
        return ensemble.mpTopModule->InsertIntoParent(module);
    }

    // Declared before the ensemble, which is given its address: members are destroyed in reverse
    // order, so the controller outlives the ensemble.
    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    fs::path folder;
    AnsweringChooser chooser;
};

// Runs each combination of type, replace flag and current entry through the dialog, then checks
// the title, the resulting map and that the module has its mode back.
TEST_F(SampleFileCommands, OpenAudioFileTitlesItsDialogAndAddsReplacesOrLoadsTheWholeMap) {
    if (SoxWavs().empty()) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    struct Case {
        const char* what;
        int type;
        bool replace;
        bool current; // the module has a current map entry (holding a.wav)
        bool answer;
        const char* title;
        // Entries expected at the end. Adding b.wav beside a.wav gives 2 entries with 1 mono,
        // replacing gives 1 and 1, and cancelling leaves a.wav alone, so 1 and 0.
        int32_t entries;
        int32_t monoEntries; // b.wav is mono, a.wav stereo
    };
    const Case cases[] = {
        {"add to a sampler", MT_Sampler, false, false, true, "Add Sample File", 1, 1},
        {"replace without a current entry adds", MT_Sampler, true, false, true, "Add Sample File", 1, 1},
        {"replace the current entry", MT_Sampler, true, true, true, "Replace Sample File", 1, 1},
        {"add beside the current entry", MT_SamplerLoop, false, true, true, "Add Sample File", 2, 1},
        {"a lookup loads a one-sample map", MT_Lookup, false, true, true, "Replace Sample File", 1, 1},
        {"cancelled", MT_Sampler, true, true, false, "Replace Sample File", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSModul* module = Make(c.type);
        ASSERT_NE(module->mpSampleMap, nullptr);
        // Read before the command, since the load changes the mode for a while and has to bring
        // this one back.
        const int mode = module->GetMode();
        if (c.current) {
            // Set directly, so the case starts with a current entry without going through the
            // dialog under test.
            module->mpSampleEntry = module->mpSampleMap->AddSampleFiles(NameOf(folder / "a.wav"));
            ASSERT_NE(module->mpSampleEntry.load(), nullptr);
        }
        // The chooser is shared by all cases, and the check below expects exactly one question
        // from this one.
        chooser.asked.clear();
        // An empty path stands for the user cancelling the dialog.
        chooser.answers = {c.answer ? folder / "b.wav" : fs::path()};
        // A lookup's whole map is replaced: the map asks before it discards its changed entries.
        if (c.type == MT_Lookup) tessorn::testing::answerNextMessage(QX::GP::kResultYes);
        EXPECT_EQ(samplefiles::OpenAudioFile(*module, c.replace), c.answer);
        // An ASSERT because the next lines index the first question, which would be out of bounds
        // if none was asked.
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_EQ(chooser.asked[0].title, c.title);
        EXPECT_EQ(chooser.asked[0].kind, FileChoice::kOpen);
        ASSERT_EQ(module->mpSampleMap->GetNumEntries(), c.entries);
        int32_t mono = 0;
        // The comparison adds 1 for a mono entry and 0 for a stereo one.
        for (int32_t i = 0; i < c.entries; ++i)
            mono += module->mpSampleMap->GetEntryAt(i)->GetAudioData()->GetAudioBuf()->GetNumChannels() == 1;
        EXPECT_EQ(mono, c.monoEntries);
        // Playable again, with the mode it had.
        EXPECT_EQ(module->mBusy, 0);
        EXPECT_EQ(module->GetMode(), mode);
        if (c.answer) {
            // Checked only after a choice, as a cancelled dialog leaves the folder alone.
            EXPECT_EQ(samplefiles::SampleFolder(), NameOf(folder / "b.wav").getDirectoryPath());
        }
    }
}

// An AIFF file under the ".aiff" name, chosen in the sampler's Add Sample File dialog, is opened
// as an AIFF file: the map's entry holds sox's samples and keeps the file's name.
TEST_F(SampleFileCommands, AnAiffNamedFileOpensIntoASampler) {
    if (SoxWavs().empty()) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    fs::copy_file(fs::path(SoxWavs()) / "stereo16.aiff", folder / "take.aiff");
    TSModul* sampler = Make(MT_Sampler);
    chooser.answers = {folder / "take.aiff"};
    ASSERT_TRUE(samplefiles::OpenAudioFile(*sampler, false));
    // The streamed text is evaluated only when the check fails, so the first message is not read
    // from an empty list.
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty()) << tessorn::testing::recordedMessages()[0].text;
    ASSERT_EQ(sampler->mpSampleMap->GetNumEntries(), 1);
    TAudioFileMapEntry* entry = sampler->mpSampleMap->GetEntryAt(0);
    IAudioBuf* samples = entry->GetAudioData()->GetAudioBuf();
    ASSERT_EQ(samples->GetNumChannels(), 2);
    ASSERT_EQ(samples->GetNumFrames(), 4);
    // Multiples of a quarter are exact both in 16-bit samples and in float, so the comparison
    // needs no tolerance.
    const float left[] = {0.5f, -0.5f, 0.25f, 0.0f};
    const float right[] = {0.0f, 0.5f, -0.25f, -1.0f};
    for (int32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(samples->GetSample(f, 0), left[f]) << f;
        EXPECT_EQ(samples->GetSample(f, 1), right[f]) << f;
    }
    EXPECT_EQ(entry->GetAudioData()->GetFileName().path(), NameOf(folder / "take.aiff").path());
}

// Refused types must return before the chooser is asked; a Sampler is asked, and cancelling gives
// false as well, so only the number of questions tells the two apart.
TEST_F(SampleFileCommands, MapFilesOpenOnlyForTheTypesThatTakeThem) {
    // The file is never created: no case gets as far as reading it.
    const fs::path map = folder / "none.map";
    for (int type : {MT_PitchFormer, MT_Lookup, MT_Scope}) {
        SCOPED_TRACE(type);
        chooser.asked.clear();
        chooser.answers = {map};
        EXPECT_FALSE(samplefiles::OpenSampleMapFile(*Make(type)));
        EXPECT_TRUE(chooser.asked.empty());
    }
    chooser.answers = {fs::path()};
    EXPECT_FALSE(samplefiles::OpenSampleMapFile(*Make(MT_Sampler)));
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Open Map File");
}

TEST_F(SampleFileCommands, ACorruptMapIsReportedAndLeavesTheModulePlayable) {
    const fs::path map = folder / "broken.map";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the command opens the file.
    std::ofstream(map, std::ios::binary) << "this is no sample map at all";
    TSModul* sampler = Make(MT_Sampler);
    const int mode = sampler->GetMode();
    chooser.answers = {map};
    EXPECT_FALSE(samplefiles::OpenSampleMapFile(*sampler));
    const auto& messages = tessorn::testing::recordedMessages();
    ASSERT_FALSE(messages.empty());
    // The command's text, then the reader's reason.
    const std::string head = "Couldn't load map " + NameOf(map).path() + ".\n";
    // Only the start is compared, because the reason after it comes from the reader. The length
    // check below then proves that some reason follows.
    EXPECT_EQ(messages.back().text.substr(0, head.size()), head);
    EXPECT_GT(messages.back().text.size(), head.size());
    EXPECT_EQ(sampler->mBusy, 0);
    EXPECT_EQ(sampler->GetMode(), mode);
}

// Both calls must stop before they suspend the module. The null entry is refused before the file
// name is used, so this also runs when a.wav was not copied.
TEST_F(SampleFileCommands, ReplaceWithoutAnEntryAndReloadOfAGrainCloudDoNothing) {
    TSModul* sampler = Make(MT_Sampler);
    EXPECT_FALSE(samplefiles::ReplaceSample(*sampler, NameOf(folder / "a.wav"), nullptr));
    EXPECT_EQ(sampler->mBusy, 0);
    TSModul* cloud = Make(MT_GrainCloud);
    const int mode = cloud->GetMode();
    samplefiles::ReloadAudioData(*cloud);
    EXPECT_EQ(cloud->GetMode(), mode);
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

// The import dialog as the user would end it: records the manager it was given, the title and
// what the controller's map editor had been told before the dialog ended.
struct RecordingImportRunner : SampleImportRunner {
    // Installs itself and keeps the runner that was there before, which the destructor puts back
    // so that later tests don't reach a dead object.
    explicit RecordingImportRunner(const enstest::RecordingController& controller)
        : controller(controller), before(SetSampleImportRunner(this)) {}
    ~RecordingImportRunner() { SetSampleImportRunner(before); }
    RecordingImportRunner(const RecordingImportRunner&) = delete;
    RecordingImportRunner& operator=(const RecordingImportRunner&) = delete;
    // Returns at once, as if the dialog had been closed. It keeps the manager's pointers rather
    // than the manager, which is a local of ImportSamples and gone once that returns.
    void RunModal(SampleImportManager& manager, const std::string& title) override {
        titles.push_back(title);
        managerModules.push_back(manager.GetModule());
        managerControllers.push_back(manager.GetController());
        // The number of editor updates seen so far; 0 here and 1 afterwards proves that the update
        // follows the dialog.
        updatesWhileShown.push_back(controller.mapEditorUpdates.size());
    }
    const enstest::RecordingController& controller;
    std::vector<std::string> titles;
    std::vector<TSModul*> managerModules;
    std::vector<DocumentObserver*> managerControllers;
    std::vector<std::size_t> updatesWhileShown;
    // Declared last, so the vectors already exist when its initialiser installs this object as the
    // runner.
    SampleImportRunner* before;
};

} // namespace

// Covers types at both ends of the sample player range and inside it, and types outside it, which
// must neither open the dialog nor update the editor.
TEST_F(SampleFileCommands, ImportSamplesShowsTheImportDialogForSamplePlayersThenUpdatesTheMapEditor) {
    RecordingImportRunner runner(controller);
    struct Case {
        int type;
        bool imports;
    };
    const Case cases[] = {
        {MT_Sampler, true},      {MT_PitchFormer, true},  {MT_GrainCloud, true}, {MT_Lookup, true},
        {MT_Tapedeck1Ch, false}, {MT_Tapedeck2Ch, false}, {MT_Scope, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TSModul* module = Make(c.type);
        runner.titles.clear();
        runner.managerModules.clear();
        runner.managerControllers.clear();
        runner.updatesWhileShown.clear();
        // Cleared after the module is made, so that only updates caused by the import are counted.
        controller.mapEditorUpdates.clear();
        samplefiles::ImportSamples(*module);
        if (!c.imports) {
            EXPECT_TRUE(runner.titles.empty());
            EXPECT_TRUE(controller.mapEditorUpdates.empty());
            continue;
        }
        ASSERT_EQ(runner.titles.size(), 1u);
        EXPECT_EQ(runner.titles[0], "Import");
        EXPECT_EQ(runner.managerModules[0], module);
        EXPECT_EQ(runner.managerControllers[0], &controller);
        // The map editor shows the module's map after the dialog ended, not before.
        EXPECT_EQ(runner.updatesWhileShown[0], 0u);
        ASSERT_EQ(controller.mapEditorUpdates.size(), 1u);
        EXPECT_EQ(controller.mapEditorUpdates[0], module);
    }
}

// With no runner installed the dialog step has no effect and reports nothing, yet the editor is
// still updated once, since ImportSamples does that whatever the dialog did.
TEST_F(SampleFileCommands, ImportSamplesWithoutAnInstalledDialogOnlyUpdatesTheMapEditor) {
    TSModul* sampler = Make(MT_Sampler);
    controller.mapEditorUpdates.clear();
    samplefiles::ImportSamples(*sampler);
    ASSERT_EQ(controller.mapEditorUpdates.size(), 1u);
    EXPECT_EQ(controller.mapEditorUpdates[0], sampler);
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}
