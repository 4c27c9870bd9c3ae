// The batch processing dialog on the run's X server, driven by real clicks from the steps of its
// modal loop: Start refuses a missing destination and a choice without a kind, the destination's
// browse switch asks the folder chooser from the source folder, and Start with the ensembles
// switched on converts the source folder under the progress dialog; the folders are stored when the
// dialog goes.
#include "UiaTestProgram_test.h"

#include "BatchProcDlg_WIN32.h"
#include "BatchTestSupport_test.h"
#include "DialogClickSteps_WIN32_test.h"
#include "FileDialog_UIA.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "KglGuiTest_WIN32_test.h"
#include "Init_KGL.h"
#include "MessageRecorder.h"
#include "ResourceManager_KGL.h"
#include "SwitchControl_KGL.h"
#include "System/Registry_GP.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"

#include "Files/FileManager_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace batch_dialog_gui_test {

namespace gui = tessorn::testing::gui;
using Step = std::function<bool()>;
using tessorn::gui::BatchProcDlg;
using tessorn::testing::recordedMessages;

// A file that does not exist reads as an empty string, so callers can poll for one that is still
// to be written. Binary mode keeps the line ends as they are on disk, which the exact comparison
// of the log relies on.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BatchDialogGui : public kgltest::KglGuiTest {
protected:
    BatchDialogGui() : KglGuiTest(120) {}
    void SetUp() override {
        KglGuiTest::SetUp();
        // Without a usable display nothing below is made. TearDown still runs then, with an empty
        // root and ownStore false, so it removes and destroys nothing of its own.
        if (!Ready()) return;
        batch_test::StartFileTypes();
        // A registry that already exists is used as it stands. Only one created here is destroyed
        // in TearDown.
        ownStore = QX::GP::Registry::instance() == nullptr;
        if (ownStore) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Batch Dialog Gui Test", "Tsn4"));
        }
        QX::GP::FileName temp;
        ASSERT_TRUE(QX::GP::FileManager::getTempDirectory(temp));
        // The process id keeps the folders of simultaneous runs apart. Each path ends with '\', as
        // FolderName needs and as the dialog's fields show it.
        root = temp.path() + "tessorn batch dialog " + std::to_string(GetCurrentProcessId()) + "\\";
        source = root + "songs\\";
        destination = root + "converted\\";
        for (const std::string& folder : {root, source, destination})
            ASSERT_TRUE(QX::GP::FileManager::createDirectory(batch_test::FolderName(folder)));
    }
    void TearDown() override {
        gui::pumpUntilIdle(20, 500);
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that is still held cannot fail
        // a finished test.
        std::filesystem::remove_all(root, ignored);
        if (ownStore) QX::GP::Registry::destroy();
        KglGuiTest::TearDown();
    }

    // Appends three steps (point, press, release). The form is asked for when the step runs, not
    // when it is added, and the dialog is held by reference, so it must outlive the steps.
    static void Click(std::vector<Step>& steps, BatchProcDlg& dialog, std::int32_t id) {
        gui::AddClickSteps(
            steps, dialog, [&dialog] { return dialog.GetForm(); }, id);
    }

    bool ownStore = false;
    std::string root, source, destination;
};

TEST_F(BatchDialogGui, StartChecksTheChoiceThenConvertsTheSourceFolderUnderTheProgressDialog) {
    TTessorn controller;
    controller.SetResourceManager(&resources);
    // The ensemble to convert, saved by the program.
    batch_test::SaveEnsembleWith(source + "Song.ens", "Lead");
    // This folder is never created, so the first Start stops at the destination check. Both
    // settings have to be written before the dialog is constructed, because its constructor reads
    // them.
    const std::string missing = root + "missing\\";
    QX::GP::Registry::instance()->writeString("BatchSrc", source, false);
    QX::GP::Registry::instance()->writeString("BatchDest", missing, false);

    std::vector<QX::UIA::FileDialogRequest> asked;
    // Answers in place of the folder chooser and records each request. The lambda refers to locals
    // of this test, so the previous seam is put back before they go.
    const QX::UIA::FileDialog::Seam before = QX::UIA::FileDialog::setSeam(
        [&](const QX::UIA::FileDialogRequest& request, QX::UIA::FileDialogAnswer& answer) {
            asked.push_back(request);
            // The answer has no trailing '\', while the field is later expected to show one:
            // "...\converted" must come back as "...\converted\".
            answer.path = destination.substr(0, destination.size() - 1);
            return true;
        });
    std::string shownSource, shownDestination, chosenDestination;
    bool tooLong = false;
    {
        // The inner scope ends the dialog's life before the checks, since its destructor is what
        // stores the folders read back at the end.
        BatchProcDlg dialog(controller);
        auto field = [&dialog](std::int32_t id) {
            return dynamic_cast<QX::KGL::TextEditControl*>(dialog.GetForm()->getControl(id))->getText();
        };
        // The count is the total since the test began, not since the last click: the second
        // refusal waits for 2 because the first box is still recorded.
        auto messages = [](std::size_t count) {
            return [count] { return recordedMessages().size() >= count; };
        };
        std::vector<Step> steps;
        steps.push_back([&] {
            shownSource = field(BatchProcDlg::kSourceText);
            shownDestination = field(BatchProcDlg::kDestinationText);
            return true;
        });
        Click(steps, dialog, BatchProcDlg::kStart);
        steps.push_back(messages(1));
        Click(steps, dialog, BatchProcDlg::kDestinationBrowse);
        // The field is read again on each attempt, so the text kept is the one from the attempt
        // that finds the chooser asked.
        steps.push_back([&] {
            chosenDestination = field(BatchProcDlg::kDestinationText);
            return !asked.empty();
        });
        Click(steps, dialog, BatchProcDlg::kStart);
        steps.push_back(messages(2));
        Click(steps, dialog, BatchProcDlg::kEnsembles);
        // Start reads the switch's value, so the next click must wait until this one has turned
        // the switch on.
        steps.push_back([&] {
            auto* ensembles = dynamic_cast<QX::KGL::SwitchControl*>(dialog.GetForm()->getControl(2));
            return ensembles->getValue() != 0;
        });
        Click(steps, dialog, BatchProcDlg::kStart);
        // The job has run and the progress dialog has gone.
        steps.push_back([&] {
            // Both conditions are needed: the log may already hold "Writing:" while the progress
            // dialog is still up. FindWindowA compares whole titles, so the "Batch Processing"
            // window does not count as "Processing".
            return ReadFile(destination + "BatchLog.txt").find("Writing:") != std::string::npos &&
                   FindWindowA(nullptr, "Processing") == nullptr;
        });
        steps.push_back([&] {
            gui::screenshotClient(static_cast<HWND>(dialog.getContent().getHandle()), "batch-processing",
                                  nullptr);
            return true;
        });
        Click(steps, dialog, BatchProcDlg::kCancel);
        // Has to exist before Run, which blocks until the dialog closes. If the steps do not get
        // through, the callback closes the dialog, so that the test fails instead of hanging.
        gui::ModalSteps modal(
            std::move(steps),
            [&dialog, &tooLong] {
                tooLong = true;
                dialog.close();
            },
            100, 60000);
        dialog.Run();
        EXPECT_TRUE(modal.finished());
    }
    QX::UIA::FileDialog::setSeam(before);
    EXPECT_FALSE(tooLong) << "closed by its Cancel switch";

    EXPECT_EQ(shownSource, source);
    EXPECT_EQ(shownDestination, missing);
    EXPECT_EQ(chosenDestination, destination);
    // Stops here unless there is exactly one request, because asked[0] is read next.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, QX::UIA::FileDialog::kFolder);
    EXPECT_EQ(asked[0].title.str(), std::string("Please choose where to copy the files"));
    EXPECT_EQ(asked[0].fileName, source.substr(0, source.size() - 1)) << "starts at the source folder";
    std::vector<std::string> texts;
    for (const auto& message : recordedMessages())
        texts.push_back(message.text);
    // The list is complete: the third Start added neither the warning about failed files nor the
    // message about a lost log.
    EXPECT_EQ(texts, (std::vector<std::string>{"Your destination folder does not exist!",
                                               "Please select at least one file type!"}))
        << "a clean run ends without the warning";
    EXPECT_EQ(ReadFile(destination + "BatchLog.txt"), "\n" + source + "\n\nSong.ens\t\tWriting: OK\n");
    // A missing file would read as size 0, so this also shows that the converted ensemble was
    // written.
    EXPECT_GT(ReadFile(destination + "Song.ens").size(), 64u);
    std::string stored;
    // The folder chosen by browsing has replaced the missing one that was stored before the dialog
    // opened.
    EXPECT_TRUE(QX::GP::Registry::instance()->readString("BatchDest", "", &stored, QX::GP::kScopeUser));
    EXPECT_EQ(stored, destination);
}

} // namespace batch_dialog_gui_test
