// The program's controller with the audio controller: the MIDI file beside an ensemble goes to the
// engine's player, an empty ensemble runs at control rate 400, and the recent list follows the
// files opened.

#include "TessornController.h"

#include "ModuleFileTypes_test.h"
#include "ControllerParts.h"
#include "Events_UIA.h"
#include "RecentFileList.h"

#include "FileChooser.h"
#include "MessageRecorder.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "ModuleWindows.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TMFPlayer.h"
#include "TSModul.h"
#include "TStr.h"

#include "Common/Init_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessorn::testing::recordedMessages;

// Goes through TFileName, so the tests hand the controller a path parsed by the program's own
// class.
QX::GP::FileName NameOf(const fs::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

// A Standard MIDI File of one track: one note.
void WriteMidiFile(const fs::path& path) {
    const unsigned char bytes[] = {'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                   0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                   60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Makes no window, and the recent list over the test's store.
struct RecentListParts : IControllerParts {
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind, TTessorn&) override { return nullptr; }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override {
        // Ownership goes to the caller, and `list` keeps a borrowed pointer that shows the list
        // was really made. `store` must be set before this runs.
        auto made = std::make_unique<RecentFileList>(store);
        list = made.get();
        return made;
    }
    QX::GP::Registry* store = nullptr;
    RecentFileList* list = nullptr;
};

// The program's controller that notes every ensemble it opens from a file.
struct NotingController : TessornController {
    // Notes the bare file name and then passes the call on; without that the recent list would
    // stay empty in these tests.
    void AddRecentFile(const QX::GP::FileName& file) override {
        opened.push_back(file.fileName());
        TessornController::AddRecentFile(file);
    }
    std::vector<std::string> opened;
};

// Gives each test an empty folder, an ensemble with the audio controller attached, and a recent
// list that starts empty.
class ProgramController : public ::testing::Test {
protected:
    void SetUp() override {
        // The library is started only if it is not running yet, and the flag makes TearDown shut
        // it down only in that case, so a start made elsewhere is left alone.
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            startedLibrary = true;
        }
        RegisterModuleFileTypesOnce();
        folder = fs::temp_directory_path() / "tessorn_program_controller";
        // Removes what an interrupted earlier run may have left, so no old MIDI file can sit
        // beside an ensemble.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        audio = &TAudioIO::AttachNew(*ensemble);
        // The store outlives a test: the list a previous test left behind is cleared.
        for (int i = 1; i <= 8; ++i)
            store->deleteValue(("File" + std::to_string(i)).c_str(), false);
        // The parts need the store and the controller needs the parts before CreateRecentFiles,
        // which has the parts build the list from that store.
        parts.store = store.get();
        controller.SetControllerParts(&parts);
        controller.CreateRecentFiles();
        ASSERT_NE(parts.list, nullptr);
        tessorn::testing::clearRecordedMessages();
    }
    void TearDown() override {
        fs::remove_all(folder);
        if (startedLibrary) QX::GP::exit();
    }

    std::unique_ptr<QX::GP::Registry> store = QX::GP::Registry::createStore("TessornProgramController");
    bool startedLibrary = false;
    fs::path folder;
    RecentListParts parts;
    NotingController controller;
    TEnsemble* ensemble = nullptr;
    TAudioIO* audio = nullptr;
};

TEST_F(ProgramController, TheMidiFileBesideAnEnsembleLoadsIntoTheEnginesPlayer) {
    // Set to a different rate first, so that the 400 below must come from loading the new
    // ensemble.
    audio->SetControlRate(1000);
    controller.LoadNewEnsembleFile();
    EXPECT_EQ(audio->GetControlRate(), 400);
    EXPECT_EQ(ensemble->GetSampleRate(), 44100);
    // Two ensembles are saved, but the MIDI file shares its base name with "Song" alone, so
    // "Plain" shows that a MIDI file elsewhere in the folder is not picked up.
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(folder / "Song.ens")));
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(folder / "Plain.ens")));
    WriteMidiFile(folder / "Song.mid");

    // Opened before "Song", while no MIDI file has been loaded, so the player must still be empty
    // afterwards.
    ASSERT_TRUE(controller.OpenEnsemble(NameOf(folder / "Plain.ens")));
    EXPECT_FALSE(controller.HasMidiFile());
    EXPECT_FALSE(audio->GetMidiFilePlayer()->IsLoaded());

    ASSERT_TRUE(controller.OpenEnsemble(NameOf(folder / "Song.ens")));
    EXPECT_TRUE(controller.HasMidiFile());
    EXPECT_TRUE(audio->GetMidiFilePlayer()->IsLoaded());
    // The division written in the test's MIDI file, which proves that this file was read.
    EXPECT_EQ(audio->GetMidiFilePlayer()->GetDivision(), 96);
    EXPECT_TRUE(recordedMessages().empty());
    // The hidden modules of the file reach the engine.
    EXPECT_EQ(ensemble->GetPlayerModule(), ensemble->mpTopModule->FindByType(MT_AudioIn));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(ensemble->GetPlayerModule(), nullptr);
}

TEST_F(ProgramController, SyncAndMidiFileCommandsSwitchTheEngine) {
    // Sends the id the way a menu or key command arrives and returns the controller's answer: 1
    // when the command was carried out, 0 when it was not available.
    const auto command = [&](int32_t id) {
        QX::UIA::CommandEvent event{id};
        return controller.HandleCommandState(QX::UIA::kEventCommand, &event);
    };
    // Asks for the check mark of a command without running it. The value starts at 0, so a command
    // that leaves it alone reads as unchecked.
    const auto checked = [&](int32_t id) {
        int32_t value = 0;
        controller.HandleCommand(id, TessornCmdHandler::kPhaseChecked, &value);
        return value;
    };
    // MIDI Clock Out on, then External Sync: the engine keeps only the one switched last.
    EXPECT_EQ(command(1153), 1);
    EXPECT_TRUE(audio->IsMidiClockOut());
    EXPECT_EQ(command(1152), 1);
    EXPECT_TRUE(audio->IsExternalSync());
    EXPECT_FALSE(audio->IsMidiClockOut());
    EXPECT_EQ(checked(1152), 1);
    EXPECT_EQ(checked(1153), 0);
    EXPECT_EQ(command(1153), 1);
    EXPECT_FALSE(audio->IsExternalSync());
    EXPECT_EQ(checked(1152), 0);
    EXPECT_EQ(checked(1153), 1);

    // Loop and Ignore Tempo Change wait for a MIDI file, then switch the engine's player.
    EXPECT_EQ(command(1157), 0);
    WriteMidiFile(folder / "Song.mid");
    ASSERT_TRUE(controller.LoadMidiFile(NameOf(folder / "Song.mid")));
    EXPECT_EQ(command(1157), 1);
    EXPECT_EQ(command(1158), 1);
    EXPECT_EQ(audio->GetMidiFilePlayer()->IsLooping(), 1);
    EXPECT_EQ(audio->GetMidiFilePlayer()->IgnoresTempo(), 1);
    EXPECT_EQ(checked(1157), 1);
    // The second 1158 switches the setting off again, so the command is a toggle and not a one-way
    // switch.
    EXPECT_EQ(command(1158), 1);
    EXPECT_EQ(audio->GetMidiFilePlayer()->IgnoresTempo(), 0);
    EXPECT_EQ(checked(1158), 0);
}

TEST_F(ProgramController, OpenedFilesLeadTheRecentListAndReopenFromIt) {
    controller.LoadNewEnsembleFile();
    for (const char* name : {"A.ens", "B.ens"})
        ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(folder / name)));
    // "A.ens" is opened twice. The second time it moves to the front instead of getting another
    // entry, which gives A, B and nothing in third place.
    ASSERT_TRUE(controller.OpenEnsemble(NameOf(folder / "A.ens")));
    ASSERT_TRUE(controller.OpenEnsemble(NameOf(folder / "B.ens")));
    ASSERT_TRUE(controller.OpenEnsemble(NameOf(folder / "A.ens")));
    const IRecentFiles* recent = controller.GetRecentFiles();
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->Entry(0), nullptr);
    ASSERT_NE(recent->Entry(1), nullptr);
    EXPECT_EQ(recent->Entry(0)->fileName(), "A.ens");
    EXPECT_EQ(recent->Entry(1)->fileName(), "B.ens");
    EXPECT_EQ(recent->Entry(2), nullptr) << "two files, two entries";

    // Entries count from 0, so 1 is "B.ens". Opening it from the list also brings it to the front,
    // and the list fetched earlier shows the change.
    EXPECT_TRUE(controller.OpenRecentEnsemble(1));
    EXPECT_EQ(controller.GetEnsemblePath().fileName(), "B.ens");
    ASSERT_NE(recent->Entry(0), nullptr);
    EXPECT_EQ(recent->Entry(0)->fileName(), "B.ens");
    // Index 2 is an empty place and 8 lies past the eight stored names. Both return false and
    // leave the current ensemble as it was.
    EXPECT_FALSE(controller.OpenRecentEnsemble(2)) << "no such entry";
    EXPECT_FALSE(controller.OpenRecentEnsemble(8));
    EXPECT_EQ(controller.GetEnsemblePath().fileName(), "B.ens");
}

TEST_F(ProgramController, TheCommandLineFileOpensOnceInTheRestore) {
    controller.LoadNewEnsembleFile();
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(folder / "Named.ens")));
    // Starts the note afresh, so what it holds later comes from the restore.
    controller.opened.clear();

    controller.SetCommandLineFile((folder / "Named.ens").string());
    ASSERT_TRUE(controller.RestoreFromSettings());
    // Compares the whole list, so a second opening of the same file during the restore would fail
    // here.
    EXPECT_EQ(controller.opened, (std::vector<std::string>{"Named.ens"}));
    EXPECT_EQ(controller.GetEnsemblePath().fileName(), "Named.ens");
    EXPECT_TRUE(controller.GetCommandLineFile().empty()) << "the name is used once";

    // A later start-up document without a name is a new ensemble.
    controller.OpenStartupFile();
    EXPECT_EQ(controller.opened.size(), 1u);
    EXPECT_NE(controller.GetEnsemblePath().fileName(), "Named.ens");
    EXPECT_TRUE(recordedMessages().empty());
}

// The windows the controller opens, noted (every window counts as closed).
struct NotedWindows : IModuleWindows {
    // A stamp of 0 tells the controller that the window is not open, so a request to show it
    // arrives at Open.
    int32_t OpeningStamp(TSModul&, ModuleWindowKind) const override { return 0; }
    // Notes the module's name, the window kind and the slot as one line of text, for example "Loop
    // Macro structure 0".
    void Open(TSModul& module, ModuleWindowKind kind, int32_t slot) override {
        opened.push_back(std::string(module.mName.GetText()) +
                         (kind == ModuleWindowKind::kStructure ? " structure " : " panel ") +
                         std::to_string(slot));
    }
    void Close(TSModul&, ModuleWindowKind) override {}
    void BringToFront(TSModul&, ModuleWindowKind) override {}
    void StorePlacement(TSModul&, ModuleWindowKind, TWndProperty&) override {}
    void ApplyPlacement(TSModul&, ModuleWindowKind, const TWndProperty&, bool) override {}
    std::vector<std::string> opened;
};

TEST_F(ProgramController, TheEventLoopWarningsYesSelectsTheModuleAndOpensTheStructureThatHoldsIt) {
    TSModul* top = ensemble->mpTopModule;
    controller.InsertModule(MT_Macro, top, 0);
    // A newly inserted module is the last child of its parent, which is how the macro and then the
    // adder are found.
    TSModul* macro = top->mppChild[top->mNumChildren - 1];
    macro->mName = TStr("Loop Macro");
    controller.InsertModule(MT_Adder, macro, 0);
    TSModul* adder = macro->mppChild[macro->mNumChildren - 1];
    // Cleared by hand, so the selection checked at the end must come from ShowModuleInStructure
    // and not from the insertion.
    adder->mSelected = 0;
    NotedWindows windows;
    controller.SetModuleWindows(&windows);
    controller.ShowModuleInStructure(adder);
    // A null module is ignored; the single entry expected below shows that it opened nothing.
    controller.ShowModuleInStructure(nullptr);
    // `windows` is local to the test while the controller lives on in the fixture, so the pointer
    // is taken back before it goes out of scope.
    controller.SetModuleWindows(nullptr);
    EXPECT_EQ(adder->mSelected, 1);
    // The adder sits inside the macro, so the structure to open is the macro's, not that of the
    // adder or the top module.
    EXPECT_EQ(windows.opened, std::vector<std::string>{"Loop Macro structure 0"});
}

} // namespace
