// The controller's services without a device: the question before closing an ensemble with
// changes, the batch log and the processing options.

#include "TTessorn.h"

#include "Common/Message_GP.h"
#include "EnsembleTestSupport_test.h"
#include "Files/FileTypeManager_GP.h"
#include "MessageRecorder.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "System/SystemInfo_GP.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TStr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace controllerservicestest {

namespace fs = std::filesystem;
using tessorn::testing::answerNextMessage;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// Removing the file here means a test starts without leftovers of an earlier run. It also means
// that each call deletes: asking again for a name in use takes its file away.
fs::path Scratch(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / "tessorn_controller_test";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    fs::remove(path);
    return path;
}

QX::GP::FileName NameOf(const fs::path& path) {
    return enstest::PlatformNameOf(path);
}

// A log is named by a platform file name as it stands: the model's file names read a name without
// one of their own extensions (".log") as a folder.
QX::GP::FileName LogNameOf(const fs::path& path) {
    return QX::GP::FileName(path.string());
}

// A controller whose save dialog answers the path the test gives (none: cancelled).
class SavingController : public TTessorn {
public:
    bool SaveFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) override {
        (void)title;
        // The kind is recorded before the answer is looked at, so a cancelled dialog leaves a
        // trace in types as well.
        types.push_back(fileType);
        if (answer.empty()) return false;
        name = NameOf(answer);
        return true;
    }
    fs::path answer;
    std::vector<int32_t> types;
};

class BeforeClose : public ::testing::Test {
protected:
    void SetUp() override {
        // The file types are shared by the whole process. Only a fixture that started them ends
        // them in TearDown, so types that were already running stay up.
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes = true;
        }
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        ASSERT_NE(ensemble, nullptr);
        // Messages recorded before this point, by other tests or by the set-up, would upset the
        // counts below.
        clearRecordedMessages();
    }
    void TearDown() override {
        if (startedTypes) QX::GP::FileTypeManager::exit();
    }
    bool startedTypes = false;
    SavingController controller;
    TEnsemble* ensemble = nullptr;
};

TEST_F(BeforeClose, AnUnchangedEnsembleClosesWithoutAQuestion) {
    ASSERT_TRUE(ensemble->IsSaved());
    EXPECT_TRUE(controller.AskSaveChanges());
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(BeforeClose, TheAnswerDecidesWhetherTheCallerGoesOn) {
    struct Case {
        int answer;
        bool goesOn;
        bool savedAfter;
    };
    // Cancel holds the caller back, No lets it go on with the change still unsaved, and Yes goes
    // on after writing the file.
    const Case cases[] = {
        {QX::GP::kResultCancel, false, false},
        {QX::GP::kResultNo, true, false},
        {QX::GP::kResultYes, true, true},
    };
    const fs::path file = Scratch("asked.ens");
    // With a path already set, Yes has a file to write to and needs no dialog; the empty types
    // after the loop confirm it.
    controller.GetEnsemblePath() = NameOf(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The file is removed and the change set again for each answer, so what is found
        // afterwards comes from that answer alone, whatever the order of the rows.
        fs::remove(file);
        ensemble->SetUnsavedChange(true);
        clearRecordedMessages();
        answerNextMessage(c.answer);
        EXPECT_EQ(controller.AskSaveChanges(), c.goesOn);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text,
                  "Save changes to " + controller.GetEnsemblePath().path() + " ?");
        EXPECT_EQ(recordedMessages()[0].buttons, QX::GP::kButtonsYesNoCancel);
        EXPECT_EQ(ensemble->IsSaved(), c.savedAfter);
        EXPECT_EQ(fs::exists(file), c.savedAfter);
    }
    // The dialog would have recorded a kind in types, even when cancelled.
    EXPECT_TRUE(controller.types.empty());
}

// The ensemble has no path here, so Yes leads to the save dialog. The first dialog has an empty
// answer and counts as cancelled, which must stop the caller although the user said Yes.
TEST_F(BeforeClose, AnUntitledEnsembleAsksForAFileAndACancelledDialogStops) {
    ensemble->SetUnsavedChange(true);
    answerNextMessage(QX::GP::kResultYes);
    EXPECT_FALSE(controller.AskSaveChanges());
    EXPECT_FALSE(ensemble->IsSaved());
    ASSERT_EQ(controller.types.size(), 1u);
    EXPECT_EQ(controller.types[0], kFileKindEns);

    // The change from the first half is still unsaved, so the question comes again without setting
    // it anew.
    controller.answer = Scratch("chosen.ens");
    answerNextMessage(QX::GP::kResultYes);
    EXPECT_TRUE(controller.AskSaveChanges());
    EXPECT_TRUE(ensemble->IsSaved());
    EXPECT_TRUE(fs::exists(controller.answer));
    // The chosen file becomes the path of the ensemble.
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf(controller.answer));
}

TEST(ControllerLog, LinesGoToTheOpenedFileUntilItIsClosed) {
    const fs::path file = Scratch("batch.log");
    {
        // Old content shows that opening truncates the file. The inner block closes this stream
        // first, so the text is on disk before the log opens.
        std::ofstream old(file);
        old << "an earlier run\n";
    }
    TTessorn controller;
    // No stream is open yet, so this line is dropped and must not turn up in the file later.
    controller.Log("before\n");
    controller.OpenLogFile(LogNameOf(file));
    ASSERT_TRUE(controller.HasLogStream());
    controller.Log("first\n");
    // A second open keeps the log that is open.
    controller.OpenLogFile(LogNameOf(Scratch("other.log")));
    controller.Log("second\n");
    std::stringstream flushed;
    // The file is read while the log still has it open; both lines are there because Log flushes
    // after each one.
    flushed << std::ifstream(file).rdbuf();
    EXPECT_EQ(flushed.str(), "first\nsecond\n");
    controller.CloseLogFile();
    EXPECT_FALSE(controller.HasLogStream());
    controller.Log("after\n");
    std::stringstream closed;
    closed << std::ifstream(file).rdbuf();
    EXPECT_EQ(closed.str(), "first\nsecond\n");
    EXPECT_FALSE(fs::exists(Scratch("other.log")));

    // A log that cannot be opened loses its lines quietly.
    controller.OpenLogFile(LogNameOf(Scratch("missing_folder") / "x.log"));
    // OpenLogFile keeps the stream even when its file did not open. Output to a failed stream
    // writes nothing and, by default, throws nothing, so Log and CloseLogFile need no check.
    controller.Log("lost\n");
    controller.CloseLogFile();
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

TEST(ControllerOptions, TheOverrideSettingOrTheProcessorChoosesVectorKernels) {
    using QX::GP::Registry;
    // A store that already exists is used as it is and left in place; only one created here is
    // destroyed at the end.
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Controller Test", "Tsn4"));
    }
    struct Case {
        int setting; // -1: no setting
        int optimization;
    };
    const int processor = (QX::GP::SystemInfo::features & QX::GP::SystemInfo::kSSE) != 0 ? 1 : 0;
    // The number is read as a set of bits, of which only the one worth 2 matters here: 11 is 8 + 2
    // + 1 and switches the kernels on, while 8 and 1 lack it.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 0}, {11, 1}, {-1, processor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // With no value stored, SetupOptimization reads its default of -1 and takes the
        // processor's own features instead.
        if (c.setting < 0)
            Registry::instance()->deleteValue("OptimizationOverride", false);
        else
            SetSettingInt("OptimizationOverride", c.setting);
        TTessorn controller;
        controller.SetupOptimization();
        EXPECT_EQ(controller.GetOptimization(), c.optimization);
        EXPECT_EQ(controller.GetVoiceGroupWidth(), c.optimization != 0 ? 4 : 1);
    }
    // No override may remain in a store that outlives this test.
    Registry::instance()->deleteValue("OptimizationOverride", false);
    if (ownStore) Registry::destroy();
}

} // namespace controllerservicestest
