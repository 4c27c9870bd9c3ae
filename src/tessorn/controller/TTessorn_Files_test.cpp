// The controller's file operations on a batch-mode controller without windows: the file dialogs
// are answered through the file chooser, the boxes by the recording message sink.

#include "TTessorn.h"

#include "ModuleFileTypes_test.h"
#include "CtrlData.h"
#include "DragDrop_UIA.h"
#include "EnsembleTestSupport_test.h"
#include "Events_UIA.h"
#include "FileChooser.h"
#include "InstrumentLibrary.h"
#include "MessageRecorder.h"
#include "ModuleFiles.h"
#include "Settings.h"
#include "SrcVarConnection.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TStr.h"

#include "Common/Message_GP.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessorn::testing::answerNextMessage;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// ForgetSettings deletes these before and after each test of the fixture, so that no test sees
// what another one left. A test that writes a setting outside this list has to delete it itself,
// as the start test does with "ReloadLastEns".
constexpr const char* kSettings[] = {"InstallDir",   "LastEnsPath", "EnsWorkDir", "InstrWorkDir",
                                     "MacroWorkDir", "InstrDir",    "MacroDir"};

// Read in binary mode so that line ends are not translated and byte comparisons hold on Windows
// too. A file that cannot be opened gives an empty string, so two missing files would compare as
// equal: a caller that compares files must know that at least one of them has contents.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where two files first differ (-1: they are the same), so that a failure names a place, not the
// whole contents.
long FirstDifference(const std::string& a, const std::string& b) {
    // The form of mismatch with four iterators stops at the end of the shorter string. "ab"
    // against "abc" stops at place 2 with the right side not at its end, so the answer is 2; -1
    // needs both sides to be at their end.
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return left == a.end() && right == b.end() ? -1 : static_cast<long>(left - a.begin());
}

// A setting that is absent reads as the empty default, so a test that expects "" accepts a deleted
// setting as well as an emptied one.
std::string Setting(const char* name) {
    return GetSettingString(TStr(name), TStr("")).GetText();
}

// Answers each dialog with the next path (an empty path: cancel) and keeps what it was asked.
struct AnsweringChooser : FileChooser {
    // Registers itself for the lifetime of the object and keeps the chooser that was set before;
    // the destructor puts that one back. The registration does not belong to one controller, so
    // further controllers made inside a test are answered by the same object.
    AnsweringChooser() : before(SetFileChooser(this)) {}
    ~AnsweringChooser() { SetFileChooser(before); }
    // The registered pointer is the address of this one object, and the destructor of a copy would
    // put the earlier chooser back while the original is still in use.
    AnsweringChooser(const AnsweringChooser&) = delete;
    AnsweringChooser& operator=(const AnsweringChooser&) = delete;
    bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) override {
        // Recorded before the answer is looked at, so that a cancelled dialog counts as asked too.
        asked.push_back(choice);
        // With no answer left the dialog counts as cancelled. An unexpected question therefore
        // neither blocks the run nor reads from an empty list; it shows up in the size of asked.
        const fs::path answer = answers.empty() ? fs::path() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (answer.empty()) return false;
        // The file name is written only for a real answer; on a cancel the caller's value stays as
        // it was.
        chosen = enstest::PlatformNameOf(answer);
        return true;
    }
    std::vector<fs::path> answers;
    std::vector<FileChoice> asked;
    // Declared after the two lists because members are set up in this order: the lists exist by
    // the time the constructor registers the object.
    FileChooser* before;
};

// A controller whose MIDI player, recent-file list and bridge are replaced by plain records. Tests
// compare the lists and the count exactly, so an additional call fails a test just as a missing
// one does.
class FilesController : public enstest::RecordingOf<TTessorn> {
public:
    // Batch mode is the starting point. Tests of what a user gets to see switch it off on their
    // own controller before the step in question.
    FilesController() { batch = true; }
    bool LoadMidiFile(const QX::GP::FileName& file) override {
        // Reports success without opening the file, so a test needs no playable MIDI file, just
        // one with the right name.
        midiFiles.push_back(file.path());
        return true;
    }
    void AddRecentFile(const QX::GP::FileName& file) override { recent.push_back(file.path()); }
    void UpdateBridge() override { ++bridgeUpdates; }
    std::vector<std::string> midiFiles;
    std::vector<std::string> recent;
    int bridgeUpdates = 0;
};

// Gives each test its own folder, emptied settings and a controller with an empty ensemble. The
// members live longer than TearDown: the controller is destroyed after the folder and the settings
// are gone, and the chooser, declared before the controller, is destroyed after it.
class ControllerFiles : public enstest::FileTypesSuite {
protected:
    void SetUp() override {
        StartFileTypesAndStore("Tessorn 4 Files Test");
        // A failed ASSERT inside the called function leaves just that function. Without this check
        // the set-up would go on with file types or a settings store that did not start.
        if (HasFatalFailure()) return;
        ForgetSettings();
        // The name of the running test is part of the folder name, so that different tests do not
        // write into each other's files.
        folder = fs::temp_directory_path() /
                 ("tessorn_controller_files_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off can leave its folder behind. Tests that count the entries or
        // expect an empty folder would then fail for old files.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(controller.CreateEnsemble());
        // Both pointers are kept for the whole test. That works because New and Open fill the
        // attached ensemble and its top structure instead of replacing the objects; after Exit
        // neither pointer may be used.
        ensemble = controller.GetAttachedEnsemble();
        top = ensemble->mpTopModule;
        // Tests count messages from zero, so whatever the set-up recorded is dropped here.
        clearRecordedMessages();
    }
    void TearDown() override {
        // Deleted while the settings store is still running; the store is stopped last.
        ForgetSettings();
        fs::remove_all(folder);
        StopFileTypesAndStore();
    }
    static void ForgetSettings() {
        for (const char* name : kSettings)
            DeleteSetting(TStr(name));
    }

    QX::GP::FileName NameOf(const std::string& file) const { return enstest::PlatformNameOf(folder / file); }
    // An instrument in the top structure with a macro of two wired filters, as a user builds it.
    TSModul* BuildInstrument(TEnsemble& target, const char* name) {
        // Tests rely on the shape built here: the macro is child 0 of the instrument and holds two
        // filters as its children 0 and 1. Modules are created by the structure that is to hold
        // them and then inserted, and the pointer that the insert returns is the one used from
        // there on.
        TSModul* root = target.mpTopModule;
        TSModul* instrument = root->InsertIntoParent(root->CreateModule(MT_Instrument));
        instrument->mName = name;
        TSModul* macro = instrument->InsertIntoParent(instrument->CreateModule(MT_Macro));
        TSModul* first = macro->InsertIntoParent(macro->CreateModule(MT_TwoPoleFilter));
        TSModul* second = macro->InsertIntoParent(macro->CreateModule(MT_TwoPoleFilter));
        // One wire between the filters, so that the saved files hold a connection and not just
        // modules.
        second->mppInPort[2]->ConnectFrom(first->mppOutPort[2]);
        return instrument;
    }
    // An instrument whose first fader drives its second, linked by connection learning as the user
    // links them (the first picked, then the second connected).
    void BuildLinkedFaders(TEnsemble& target, const char* name) {
        // The function returns nothing because ASSERT_TRUE leaves by a plain return. The
        // instrument's children end up as macro, leader, follower, and HasFaderLink depends on the
        // leader coming before the follower.
        TSModul* instrument = BuildInstrument(target, name);
        TSModul* leader = instrument->InsertIntoParent(instrument->CreateModule(MT_Fader));
        TSModul* follower = instrument->InsertIntoParent(instrument->CreateModule(MT_Fader));
        TEnsCom* com = target.GetEnsCom();
        // The order decides the direction of the link: the source picked for learning becomes the
        // leader, and the one passed to Connect afterwards follows it.
        com->AddLearning(leader->mpSrcVar, true, true);
        ASSERT_TRUE(com->Connect(follower->mpSrcVar));
    }
    // Whether the instrument of that name has its first fader as the one leader of its second.
    static bool HasFaderLink(const TEnsemble& target, const char* name) {
        // Looks at the first instrument of that name and no further, so instruments to be told
        // apart need different names. Faders are searched among the direct children only, not
        // inside macros.
        const TSModul* root = target.mpTopModule;
        for (int i = 0; i < root->mNumChildren; ++i) {
            const TSModul* instrument = root->mppChild[i];
            if (std::string(instrument->mName.GetText()) != name) continue;
            std::vector<const TSModul*> faders;
            for (int k = 0; k < instrument->mNumChildren; ++k)
                if (instrument->mppChild[k]->mType == MT_Fader) faders.push_back(instrument->mppChild[k]);
            // With more or fewer than two faders there is no clear first and second, and the
            // indexes below would not be valid.
            if (faders.size() != 2) return false;
            const SrcVarConnection* leaders = faders[1]->mpSrcVar->mpLeaders.get();
            // Compares pointers and the whole list: a second leader fails the check, and so does a
            // link to the equal fader of another copy of the instrument.
            return leaders != nullptr && leaders->Connections() == std::vector<TSrcVar*>{faders[0]->mpSrcVar};
        }
        return false;
    }
    std::string LastMessage() const {
        // Returns "" when nothing was recorded, so it can be used in failure texts without a
        // check.
        return recordedMessages().empty() ? "" : recordedMessages().back().text;
    }

    fs::path folder;
    AnsweringChooser chooser;
    FilesController controller;
    TEnsemble* ensemble = nullptr;
    TSModul* top = nullptr;
};

// --- New ---

TEST_F(ControllerFiles, NewWithoutATemplateIsAnUntitledEnsembleWithItsHiddenModules) {
    struct Case {
        const char* name;
        bool installFolder;
    };
    // Both cases run on the same controller, and the second one sets the folder on top of what the
    // first left. The empty test folder serves as the install folder, so the template is looked
    // for and not found.
    for (const Case& c : {Case{"no install folder", false}, Case{"install folder without New.ens", true}}) {
        SCOPED_TRACE(c.name);
        if (c.installFolder) SetSettingString(TStr("InstallDir"), TStr(folder.string().c_str()));
        // Everything that New has to clear away is set up first: an instrument, a rate other than
        // 44100 and a state that counts as saved. Without MarkSaved, New could ask about unsaved
        // changes, and the check for no messages at the end would fail.
        BuildInstrument(*ensemble, "Old");
        ensemble->SetSampleRate(48000, true);
        ensemble->MarkSaved();
        ASSERT_TRUE(controller.OnNewEnsemble());
        EXPECT_EQ(controller.GetEnsemblePath().baseName(), "Untitled Ensemble");
        EXPECT_EQ(ensemble->GetSampleRate(), 44100);
        // Two children mean that "Old" is gone and the hidden input and output modules are there,
        // in this order. Other tests count on the 2 when they check for an untitled ensemble.
        ASSERT_EQ(top->mNumChildren, 2);
        EXPECT_EQ(top->mppChild[0]->mType, MT_AudioIn);
        EXPECT_EQ(top->mppChild[1]->mType, MT_AudioOut);
        // The ensemble keeps its own pointers to these modules; they have to name the new ones,
        // not modules from before New.
        EXPECT_EQ(ensemble->GetPlayerModule(), top->mppChild[0]);
        EXPECT_EQ(ensemble->GetOutputModule(), top->mppChild[1]);
        EXPECT_FALSE(ensemble->GetUndoManager().CanUndo()) << "the hidden modules are no step";
        EXPECT_EQ(controller.MainWindowTitleText(), "Tessorn 4 - Untitled Ensemble.ens");
        EXPECT_EQ(Setting("LastEnsPath"), "");
        EXPECT_TRUE(recordedMessages().empty()) << LastMessage();
    }
}

TEST_F(ControllerFiles, NewLoadsTheTemplateOfTheInstallFolder) {
    BuildInstrument(*ensemble, "Template");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("New.ens")));
    // InstallDir is not set yet, so this New finds no template. The "Template" instrument checked
    // further down can then come from the file alone, not from what was built above.
    controller.OnNewEnsemble(); // an untitled one first
    ASSERT_EQ(top->mNumChildren, 2);

    SetSettingString(TStr("InstallDir"), TStr(folder.string().c_str()));
    ASSERT_TRUE(controller.OnNewEnsemble());
    // One child and not three: the file was saved from the ensemble of the set-up, which had no
    // hidden modules, and New does not add them to a loaded template.
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_STREQ(top->mppChild[0]->mName.GetText(), "Template");
    EXPECT_EQ(controller.GetEnsemblePath().fileName(), "New.ens");
    // The stored path and the controller's last ensemble file are two separate memories. Loading a
    // template writes the first and leaves the second empty.
    EXPECT_EQ(Setting("LastEnsPath"), NameOf("New.ens").path());
    EXPECT_EQ(controller.GetLastEnsembleFile().kind(), QX::GP::kKindNothing)
        << "the template is no last file";
    EXPECT_EQ(controller.MainWindowTitleText(), "Tessorn 4 - New.ens");
}

// --- Save and Save As ---

TEST_F(ControllerFiles, SaveAsksForANameOnlyForTheTemplateUntitledOrFolderlessEnsembles) {
    struct Case {
        const char* name;
        QX::GP::FileName path;
        bool asks;
    };
    // A file name that was never given a directory, in contrast to NameOf, which puts the test
    // folder in front.
    QX::GP::FileName folderless;
    folderless.setFileName("Song.ens");
    const Case cases[] = {
        {"untitled", NameOf("Untitled Ensemble.ens"), true},
        {"the template", NameOf("New.ens"), true},
        {"a name without folder", folderless, true},
        {"new.ens in lower case", NameOf("new.ens"), false},
        {"a song", NameOf("Song.ens"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder. Otherwise the "Chosen.ens" or "Song.ens" of an
        // earlier case could satisfy the check that the file was written.
        fs::remove_all(folder);
        fs::create_directories(folder);
        BuildInstrument(*ensemble, "Lead");
        // GetEnsemblePath returns a reference, so the path can be set directly without a save or
        // an open that would touch the settings as well.
        controller.GetEnsemblePath() = c.path;
        chooser.asked.clear();
        // An answer is ready even when no question is expected. A wrong question would then go
        // through, and the size of asked shows it.
        chooser.answers = {folder / "Chosen.ens"};
        ASSERT_TRUE(controller.SaveEnsemble()) << LastMessage();
        EXPECT_EQ(chooser.asked.size(), c.asks ? 1u : 0u);
        const fs::path written = folder / (c.asks ? "Chosen.ens" : c.path.fileName());
        EXPECT_TRUE(fs::exists(written));
        EXPECT_EQ(controller.GetEnsemblePath(), c.asks ? NameOf("Chosen.ens") : c.path);
        EXPECT_TRUE(ensemble->IsSaved());
        // A plain Save to a known path does not write "LastEnsPath"; the way through Save As does.
        // That is why a song expects "" here and an untitled ensemble expects "Chosen.ens".
        EXPECT_EQ(Setting("LastEnsPath"), c.asks ? NameOf("Chosen.ens").path() : "");
        if (c.asks) {
            EXPECT_EQ(chooser.asked[0].title, "Save Ensemble As");
            EXPECT_EQ(chooser.asked[0].kind, FileChoice::kSave);
            EXPECT_EQ(controller.recent.back(), NameOf("Chosen.ens").path());
            EXPECT_EQ(controller.GetLastSavedPath(), NameOf("Chosen.ens"));
        }
        // The first three cases leave "LastEnsPath" set, and the cases after them expect it to be
        // empty.
        ForgetSettings();
    }
}

TEST_F(ControllerFiles, ACancelledSaveAsChangesNothingAndStopsThePendingNewOpenOrExit) {
    controller.OnNewEnsemble();
    // Set after New, which may change the setting itself. The word is no real path, so any write
    // to the setting shows.
    SetSettingString(TStr("LastEnsPath"), TStr("before"));
    BuildInstrument(*ensemble, "Unsaved");
    ensemble->SetUnsavedChange(true);
    const QX::GP::FileName path = controller.GetEnsemblePath();
    const std::string title = controller.MainWindowTitleText();
    ASSERT_EQ(title, "Tessorn 4 - Untitled Ensemble.ens *");

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; they get
        // the controller and the other file as arguments.
        bool (*run)(FilesController&, const QX::GP::FileName&);
    };
    const Case cases[] = {
        {"Save", [](FilesController& c, const QX::GP::FileName&) { return c.SaveEnsemble(); }},
        {"New", [](FilesController& c, const QX::GP::FileName&) { return c.OnNewEnsemble(); }},
        {"Open", [](FilesController& c, const QX::GP::FileName& other) { return c.OpenEnsemble(other); }},
        {"Exit", [](FilesController& c, const QX::GP::FileName&) { return c.AskSaveChanges(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerNextMessage(QX::GP::kResultYes); // save the changes first: the dialog is cancelled
        // The answer Yes leads to a save, the save of an untitled ensemble asks for a name, and
        // the empty path cancels that dialog. The false has to travel back through New, Open and
        // Exit, so that none of them goes on with the unsaved work.
        chooser.answers = {fs::path()};
        EXPECT_FALSE(c.run(controller, NameOf("Other.ens")));
        EXPECT_EQ(controller.GetEnsemblePath(), path);
        EXPECT_EQ(controller.MainWindowTitleText(), title);
        EXPECT_EQ(Setting("LastEnsPath"), "before");
        // Three are the two hidden modules of New and "Unsaved". Had New gone on it would leave 2,
        // and so would Open, because "Other.ens" does not exist and a failed load ends in an
        // untitled ensemble.
        EXPECT_EQ(top->mNumChildren, 3) << "the ensemble stays";
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST_F(ControllerFiles, AFailedWriteIsReportedAndKeepsPathAndPreviousFile) {
    BuildInstrument(*ensemble, "Lead");
    // A folder that does not exist.
    controller.GetEnsemblePath() = NameOf("gone/Song.ens");
    EXPECT_FALSE(controller.SaveEnsemble());
    ASSERT_EQ(recordedMessages().size(), 1u);
    const std::string head = "Error while writing " + NameOf("gone/Song.ens").path() + " !\n\n";
    // rfind with start 0 can match at the very beginning only, so this asks whether the message
    // starts with the head. The reason behind it may differ between systems and is checked just
    // for being there.
    EXPECT_EQ(LastMessage().rfind(head, 0), 0u) << LastMessage();
    EXPECT_GT(LastMessage().size(), head.size()) << "the reason follows";
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf("gone/Song.ens"));

#ifdef _WIN32
    // A previous file that is held open (without sharing its deletion) cannot be replaced: it stays
    // as it was, and neither the new file nor a backup is left beside it.
    std::ofstream(folder / "Held.ens", std::ios::binary) << "previous";
    clearRecordedMessages();
    controller.GetEnsemblePath() = NameOf("Held.ens");
    ensemble->SetUnsavedChange(true);
    // Declared outside the block so that the result can be checked after the reading stream has
    // closed and the file can be read again.
    bool saved = true;
    {
        std::ifstream held(folder / "Held.ens", std::ios::binary);
        ASSERT_TRUE(held.is_open());
        saved = controller.SaveEnsemble();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Contents(folder / "Held.ens"), "previous");
    // The one entry is "Held.ens" itself. The count also shows that the failed save into "gone"
    // above did not create that folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(LastMessage().rfind("Error while writing " + NameOf("Held.ens").path() + " !\n\n", 0), 0u)
        << LastMessage();
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf("Held.ens"));
    EXPECT_FALSE(ensemble->IsSaved());
#else
    // A folder that takes no new file: the previous file stays as it was.
    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    std::ofstream(locked / "Song.ens", std::ios::binary) << "previous";
    // The immutable flag also binds a privileged user, whom plain permission bits would not stop.
    // Setting it needs rights and a file system that knows it, so without them the rest of the
    // test is skipped; the missing folder has been checked by then.
    if (std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable folders here";
    clearRecordedMessages();
    ensemble->SetUnsavedChange(true);
    controller.GetEnsemblePath() = enstest::PlatformNameOf(locked / "Song.ens");
    // Both results are kept and the flag is taken off before the first check. An ASSERT that left
    // the test earlier would leave a folder that TearDown cannot delete.
    const bool saved = controller.SaveEnsemble();
    chooser.answers = {locked / "Other.ens"};
    const bool savedAs = controller.SaveEnsembleAs();
    std::system(("chattr -i '" + locked.string() + "'").c_str());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedAs);
    EXPECT_EQ(Contents(locked / "Song.ens"), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
    // One message for the Save and one for the Save As; the second names the newly chosen file,
    // although the ensemble keeps the old path.
    ASSERT_EQ(recordedMessages().size(), 2u);
    EXPECT_EQ(
        recordedMessages()[1].text.rfind(
            "Error while writing " + enstest::PlatformNameOf(locked / "Other.ens").path() + " !\n\n", 0),
        0u);
    EXPECT_EQ(controller.GetEnsemblePath(), enstest::PlatformNameOf(locked / "Song.ens"));
    EXPECT_FALSE(ensemble->IsSaved());
#endif
}

// --- Open ---

TEST_F(ControllerFiles, OpenSaveReopenSaveGivesTheSameBytes) {
    BuildInstrument(*ensemble, "Lead");
    BuildInstrument(*ensemble, "Bass");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("First.ens")));

    // Holds the names written so far: the first round reads "First.ens" and writes "Second.ens",
    // the second reads "Second.ens" and writes "Third.ens". The comparison is between the last
    // two, which both come from a loaded ensemble.
    std::vector<std::string> files;
    for (const char* next : {"Second.ens", "Third.ens"}) {
        const std::string previous = files.empty() ? "First.ens" : files.back();
        // A new controller for each round, so that nothing but the file carries the ensemble from
        // one round to the next.
        FilesController other;
        ASSERT_TRUE(other.CreateEnsemble());
        ASSERT_TRUE(other.OpenEnsemble(NameOf(previous))) << LastMessage();
        EXPECT_EQ(other.MainWindowTitleText(), "Tessorn 4 - " + previous);
        EXPECT_EQ(other.GetLastEnsembleFile(), NameOf(previous));
        EXPECT_EQ(Setting("LastEnsPath"), NameOf(previous).path());
        // Checked before the Save As, which adds an entry of its own to the recent files.
        EXPECT_EQ(other.recent, std::vector<std::string>{NameOf(previous).path()});
        chooser.answers = {folder / next};
        ASSERT_TRUE(other.SaveEnsembleAs()) << LastMessage();
        files.push_back(next);
    }
    const std::string second = Contents(folder / "Second.ens");
    // Contents gives "" for a file that is not there, so without this check two missing files
    // would pass as the same bytes.
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second, Contents(folder / "Third.ens"));
}

// A value-source link comes back from every load of an ensemble file: Open, New with its template,
// the silent load of a batch job and the load without dialogs. Each load numbers the value sources
// anew from 0 in tree order; saved after the load, a file has the same bytes as the one loaded.
TEST_F(ControllerFiles, EveryLoadBringsBackValueSourceLinksAndSavesTheSameBytes) {
    BuildLinkedFaders(*ensemble, "Linked");
    // Makes sure that the link exists before it is saved; otherwise a failure further down would
    // be blamed on the load.
    ASSERT_TRUE(HasFaderLink(*ensemble, "Linked"));
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("First.ens"))) << LastMessage();
    const fs::path install = folder / "install";
    fs::create_directories(install);
    using Load = std::function<bool(FilesController&, const QX::GP::FileName&)>;
    // The loads are std::function objects and not function pointers because the one for New
    // captures the install folder.
    struct Case {
        const char* name;
        Load load;
    };
    const Case cases[] = {
        {"Open", [](FilesController& c, const QX::GP::FileName& file) { return c.OpenEnsemble(file); }},
        {"New",
         [&](FilesController& c, const QX::GP::FileName& file) {
             // copy_file without options fails when the target exists, and from the second round
             // on the template of the round before is still there.
             fs::remove(install / "New.ens");
             fs::copy_file(QX::GP::FileSystem::nativePath(file.path()), install / "New.ens");
             SetSettingString(TStr("InstallDir"), TStr(install.string().c_str()));
             const bool made = c.OnNewEnsemble();
             DeleteSetting(TStr("InstallDir"));
             // New also succeeds without a template and then gives an untitled ensemble. The file
             // name proves that the template was really loaded.
             return made && c.GetEnsemblePath().fileName() == "New.ens";
         }},
        {"silent",
         [](FilesController& c, const QX::GP::FileName& file) { return c.LoadEnsembleFile(file, true); }},
        {"without dialogs",
         [](FilesController& c, const QX::GP::FileName& file) { return c.LoadEnsembleFile(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string previous = "First.ens";
        std::vector<std::string> saved;
        // Each round reads what the round before wrote: for "Open", "First.ens" gives "Open1.ens",
        // that gives "Open2.ens", and that "Open3.ens". A change that builds up over repeated
        // loads shows in the later rounds even if the first one is equal.
        for (int round = 1; round <= 3; ++round) {
            FilesController other;
            ASSERT_TRUE(other.CreateEnsemble());
            clearRecordedMessages();
            ASSERT_TRUE(c.load(other, NameOf(previous))) << LastMessage();
            EXPECT_TRUE(HasFaderLink(*other.GetAttachedEnsemble(), "Linked")) << "round " << round;
            const std::string next = std::string(c.name) + std::to_string(round) + ".ens";
            ASSERT_TRUE(other.SaveEnsembleFile(NameOf(next))) << LastMessage();
            saved.push_back(Contents(folder / next));
            previous = next;
        }
        // The sources were made in tree order: the numbers of the load are those of the first file.
        EXPECT_EQ(FirstDifference(saved[0], Contents(folder / "First.ens")), -1);
        EXPECT_EQ(FirstDifference(saved[1], saved[0]), -1);
        EXPECT_EQ(FirstDifference(saved[2], saved[1]), -1);
    }
}

// An instrument file opened twice into the ensemble it came from: each copy brings its own link,
// apart from the other's and from the instrument it was saved from, through a save and a load.
TEST_F(ControllerFiles, TheLinksOfOpenedInstrumentFilesStayApart) {
    BuildLinkedFaders(*ensemble, "Linked");
    TSModul* linked = top->mppChild[top->mNumChildren - 1];
    TFileName file;
    file.SetFileName(NameOf("Linked.ism"));
    ASSERT_TRUE(SaveModuleFile(*linked, file));
    // The first name is the instrument the file was saved from; the loop renames just the two
    // copies.
    const char* const names[] = {"Linked", "First copy", "Second copy"};
    for (const char* name : {names[1], names[2]}) {
        TSModul* opened = controller.OpenStructureFile(top, NameOf("Linked.ism"), 1);
        ASSERT_NE(opened, nullptr) << LastMessage();
        // Renamed at once because HasFaderLink stops at the first instrument of a name. With equal
        // names, the later checks would all look at the original.
        opened->mName = name;
    }
    for (const char* name : names)
        EXPECT_TRUE(HasFaderLink(*ensemble, name)) << name;
    // All three links go into one file, so the load has to keep three pairs of equal faders apart.
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens"))) << LastMessage();

    FilesController other;
    ASSERT_TRUE(other.CreateEnsemble());
    ASSERT_TRUE(other.OpenEnsemble(NameOf("Song.ens"))) << LastMessage();
    for (const char* name : names)
        EXPECT_TRUE(HasFaderLink(*other.GetAttachedEnsemble(), name)) << name;
}

TEST_F(ControllerFiles, AMidiFileBesideTheEnsembleGoesToThePlayer) {
    BuildInstrument(*ensemble, "Lead");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));
    // The same ensemble under a second name: the two files differ just in whether a MIDI file with
    // the same base name lies beside them.
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Plain.ens")));
    std::ofstream(folder / "Song.mid", std::ios::binary) << "MThd";

    // The ensemble without a MIDI file is opened first, while the list is still empty. In the
    // other order the entry of "Song.mid" would hide whether "Plain.ens" added one.
    ASSERT_TRUE(controller.OpenEnsemble(NameOf("Plain.ens")));
    EXPECT_TRUE(controller.midiFiles.empty());
    EXPECT_FALSE(controller.HasMidiFile());

    ASSERT_TRUE(controller.OpenEnsemble(NameOf("Song.ens")));
    ASSERT_EQ(controller.midiFiles.size(), 1u);
    EXPECT_EQ(controller.midiFiles[0], NameOf("Song.mid").path());
    EXPECT_TRUE(controller.HasMidiFile());
}

// "&Open..." asks in the ensemble folder for an ensemble file; a cancelled dialog changes nothing.
TEST_F(ControllerFiles, TheOpenCommandAsksInTheEnsembleFolderAndACancelChangesNothing) {
    BuildInstrument(*ensemble, "Song");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));
    controller.OnNewEnsemble();
    BuildInstrument(*ensemble, "Unsaved");
    // Keeps Open from asking about unsaved changes, so that the file dialog is the one thing the
    // user could answer here.
    ensemble->MarkSaved();
    SetSettingString(TStr("EnsWorkDir"), TStr(folder.string().c_str()));
    const QX::GP::FileName untitled = controller.GetEnsemblePath();

    chooser.answers = {fs::path()};
    EXPECT_FALSE(controller.OnOpenEnsemble());
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Open Ensemble...");
    EXPECT_EQ(chooser.asked[0].kind, FileChoice::kOpen);
    // Compared with the directory of a name built by NameOf, so that both sides have the
    // platform's form of the path and not the text that was put into the setting.
    EXPECT_EQ(chooser.asked[0].file.getDirectoryPath(), NameOf("Song.ens").getDirectoryPath());
    EXPECT_EQ(controller.GetEnsemblePath(), untitled);
    ASSERT_EQ(top->mNumChildren, 3) << "the hidden modules and the unsaved instrument";
    EXPECT_STREQ(top->mppChild[2]->mName.GetText(), "Unsaved");
    EXPECT_EQ(Setting("LastEnsPath"), "");
    EXPECT_TRUE(controller.recent.empty());

    chooser.answers = {folder / "Song.ens"};
    EXPECT_TRUE(controller.OnOpenEnsemble());
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf("Song.ens"));
    // The load replaces the contents: of the three modules from before, none is left, and the one
    // child is the instrument from the file.
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_STREQ(top->mppChild[0]->mName.GetText(), "Song");
}

TEST_F(ControllerFiles, AFailedLoadIsReportedAndLeavesAnUntitledEnsemble) {
    struct Case {
        const char* name;
        const char* file;
        std::string contents;
        bool exists;
    };
    const Case cases[] = {
        {"missing", "Gone.ens", "", false},
        {"not an ensemble", "Text.ens", "just some text", true},
        {"head alone", "Head.ens", std::string("\x3A\x01\x01\x00\x00", 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) std::ofstream(folder / c.file, std::ios::binary) << c.contents;
        BuildInstrument(*ensemble, "Before");
        ensemble->MarkSaved();
        clearRecordedMessages();
        EXPECT_FALSE(controller.OpenEnsemble(NameOf(c.file)));
        ASSERT_EQ(recordedMessages().size(), 1u);
        const std::string head = "Error while reading file " + NameOf(c.file).path() + ": \n";
        EXPECT_EQ(LastMessage().rfind(head, 0), 0u) << LastMessage();
        EXPECT_GT(LastMessage().size(), head.size()) << "the reason follows";
        EXPECT_EQ(controller.GetEnsemblePath().baseName(), "Untitled Ensemble");
        EXPECT_EQ(controller.MainWindowTitleText(), "Tessorn 4 - Untitled Ensemble.ens");
        // A failed load does not bring the previous ensemble back: "Before" is gone, and the
        // ensemble is as New without a template leaves it.
        ASSERT_EQ(top->mNumChildren, 2) << "only the hidden modules";
        EXPECT_EQ(top->mppChild[0]->mType, MT_AudioIn);
        EXPECT_EQ(Setting("LastEnsPath"), "");
        EXPECT_TRUE(controller.recent.empty());
    }
}

// A silent load (a batch job on the progress worker) asks nothing about missing audio files: the
// report goes to the batch log. The interactive load asks.
TEST_F(ControllerFiles, ASilentLoadLogsMissingAudioFilesInsteadOfAsking) {
    const fs::path wav = folder / "gone.wav";
    {
        // The buffer and its list live in a block of their own, so they are gone before the
        // sampler takes the file up.
        TAudioFileBufList scratch;
        TAudioFileBuf maker(nullptr, enstest::PlatformNameOf(wav), &scratch);
        maker.GetAudioBuf()->SetFormat(1, 0, 32, 1, 44100, 64, 4);
        maker.SetSource(kSourceFile);
        maker.Save(enstest::PlatformNameOf(wav));
    }
    TSModul* instrument = BuildInstrument(*ensemble, "Sampled");
    TSModul* sampler = instrument->InsertIntoParent(instrument->CreateModule(MT_Sampler));
    ASSERT_NE(sampler->mpSampleMap, nullptr);
    ASSERT_NE(sampler->mpSampleMap->AddSamples(enstest::PlatformNameOf(wav), 0, 127, 0, 127, 60), nullptr);
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Sampled.ens")));
    // Deleted after the save: the ensemble file still names the audio file, which can no longer be
    // found at the load.
    fs::remove(wav);

    struct Case {
        const char* name;
        bool silent;
        bool asks;
        bool logs;
    };
    for (const Case& c : {Case{"interactive", false, true, false}, Case{"silent", true, false, true}}) {
        SCOPED_TRACE(c.name);
        FilesController other;
        // Batch mode is off in both cases, so the difference between asking and logging comes from
        // the silent argument alone.
        other.batch = false;
        ASSERT_TRUE(other.CreateEnsemble());
        const fs::path log = folder / (std::string(c.name) + ".txt");
        other.OpenLogFile(enstest::PlatformNameOf(log));
        clearRecordedMessages();
        ASSERT_TRUE(other.LoadEnsembleFile(NameOf("Sampled.ens"), c.silent));
        // Closed before it is read below, so that everything written to the log is in the file.
        other.CloseLogFile();
        // Searches all the messages, because the question about the files need not be the only one
        // or the last.
        bool asked = false;
        for (const auto& message : recordedMessages())
            asked = asked || message.text.find("could not be found") != std::string::npos;
        EXPECT_EQ(asked, c.asks);
        // Works in both directions: the silent load must write the warning, and the interactive
        // one must not write it beside its question.
        EXPECT_EQ(Contents(log).find("WARNING: some audio files not found!") != std::string::npos, c.logs)
            << Contents(log);
    }
}

TEST_F(ControllerFiles, FilesDroppedOnTheMainWindowOpenTheirFirstEnsemble) {
    BuildInstrument(*ensemble, "Dropped");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));
    controller.OnNewEnsemble();
    std::ofstream(folder / "notes.txt") << "x";
    QX::UIA::DragDropFileNameData textOnly;
    textOnly.push_back(NameOf("notes.txt"));
    QX::UIA::DragDropFileNameData mixed;
    mixed.push_back(NameOf("notes.txt"));
    mixed.push_back(NameOf("Song.ens"));
    QX::UIA::EventTarget acceptor;

    // Sends event 1300 with these files and checks the target with the answer: the acceptor is
    // entered when the files are taken, and the target stays null when they are refused.
    auto over = [&](QX::UIA::DragDropFileNameData& names) {
        QX::UIA::DragDropEvent record;
        record.data = &names;
        const bool handled = controller.HandleMainWindowDrop(1300, &record, &acceptor);
        EXPECT_EQ(record.target, handled ? &acceptor : nullptr);
        return handled;
    };
    EXPECT_FALSE(over(mixed)) << "no drag runs";
    QX::UIA::DragDropInfo info;
    info.data = &mixed;
    QX::UIA::DragDropManager::startDrag(info);
    EXPECT_TRUE(over(mixed));
    // The running drag holds the list with the ensemble, yet the event with text files alone is
    // refused: the files of the event decide, and the drag just has to be running.
    EXPECT_FALSE(over(textOnly));
    QX::UIA::DragDropEvent other;
    other.data = &mixed;
    EXPECT_FALSE(controller.HandleMainWindowDrop(1302, &other, &acceptor));
    // Ended before the drops below: event 1301 is handled without a running drag, unlike 1300.
    QX::UIA::DragDropManager::endDrag();

    QX::UIA::DragDropEvent drop;
    drop.data = &textOnly;
    // A drop counts as handled even if it holds no ensemble; what shows that nothing was opened is
    // the path, not the return value.
    EXPECT_TRUE(controller.HandleMainWindowDrop(1301, &drop, &acceptor));
    EXPECT_EQ(controller.GetEnsemblePath().baseName(), "Untitled Ensemble");
    drop.data = &mixed;
    EXPECT_TRUE(controller.HandleMainWindowDrop(1301, &drop, &acceptor));
    // The ensemble is second in the list: files of other kinds before it are passed over.
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf("Song.ens"));
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_STREQ(top->mppChild[0]->mName.GetText(), "Dropped");
}

// The system's request to open a file (event 10003) opens ensembles only.
TEST_F(ControllerFiles, AnOpenRequestOpensAnEnsembleAndLeavesOtherFiles) {
    TSModul* requested = BuildInstrument(*ensemble, "Requested");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));
    TFileName file;
    file.SetFileName(NameOf("Solo.ism"));
    SaveModuleFile(*requested, file);
    std::ofstream(folder / "notes.txt") << "x";
    controller.OnNewEnsemble();
    // Taken after New, so it counts the hidden modules; the instrument file must not add to it,
    // although the Open command would insert it.
    const int32_t emptyCount = top->mNumChildren;

    for (const char* other : {"notes.txt", "Solo.ism"}) {
        SCOPED_TRACE(other);
        QX::GP::FileName name = NameOf(other);
        EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventOpenFile, &name), 0);
        EXPECT_EQ(controller.GetEnsemblePath().baseName(), "Untitled Ensemble");
        EXPECT_EQ(top->mNumChildren, emptyCount);
    }
    // The event may come without a name and then counts as not handled.
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventOpenFile, nullptr), 0);

    QX::GP::FileName song = NameOf("Song.ens");
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventOpenFile, &song), 1);
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf("Song.ens"));
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_STREQ(top->mppChild[0]->mName.GetText(), "Requested");
}

// An ensemble asked for from inside a window's event (a drop on a panel window, which the open
// closes) opens only when the main window's timer asks for it: the newest request, once.
TEST_F(ControllerFiles, ARequestedEnsembleOpensWhenThePendingOpenRuns) {
    BuildInstrument(*ensemble, "First");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("First.ens")));
    controller.OnNewEnsemble();
    BuildInstrument(*ensemble, "Second");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Second.ens")));
    controller.OnNewEnsemble();

    EXPECT_FALSE(controller.OpenPendingEnsemble()) << "nothing was asked for";
    controller.RequestEnsembleOpen(NameOf("First.ens"));
    // The second request replaces the first one, which is not opened later either: after one open
    // nothing is pending.
    controller.RequestEnsembleOpen(NameOf("Second.ens"));
    EXPECT_TRUE(controller.HasPendingEnsemble());
    EXPECT_EQ(controller.GetEnsemblePath().baseName(), "Untitled Ensemble") << "opened at the request";
    EXPECT_TRUE(controller.OpenPendingEnsemble());
    EXPECT_EQ(controller.GetEnsemblePath(), NameOf("Second.ens"));
    EXPECT_FALSE(controller.HasPendingEnsemble());
    EXPECT_FALSE(controller.OpenPendingEnsemble()) << "the request was opened twice";
}

// --- Load order ---

// What a load leaves: the device is asked for the stored rate (not by a silent load), every
// instrument takes its stored voice count, and the ensemble counts as saved until the next edit.
TEST_F(ControllerFiles, ALoadAppliesTheStoredRateAndVoiceCountsAndStartsUnchanged) {
    TSModul* lead = BuildInstrument(*ensemble, "Lead");
    lead->mpInstr->SetVoiceNumbers(6, -1, -1);
    // Different from the 44100 of a new ensemble, so the stored rate can be told from one that was
    // never applied.
    ensemble->SetSampleRate(48000, true);
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));

    struct Case {
        const char* name;
        bool silent;
    };
    for (const Case& c : {Case{"opened", false}, Case{"silent", true}}) {
        SCOPED_TRACE(c.name);
        FilesController other;
        ASSERT_TRUE(other.CreateEnsemble());
        TEnsemble& loaded = *other.GetAttachedEnsemble();
        ASSERT_TRUE(c.silent ? other.LoadEnsembleFile(NameOf("Song.ens"), true)
                             : other.OpenEnsemble(NameOf("Song.ens")))
            << LastMessage();
        // Counts this one rate because the device may have been asked for other rates on the way.
        // An open asks for 48000 exactly once; a silent load leaves the device alone, although its
        // ensemble also holds 48000.
        EXPECT_EQ(std::count(other.deviceRates.begin(), other.deviceRates.end(), 48000), c.silent ? 0 : 1);
        EXPECT_EQ(loaded.GetSampleRate(), 48000);
        EXPECT_EQ(other.GetFileOperation(), TTessorn::kFileOperationNone);
        // This is the top structure of the loaded ensemble and hides the fixture's member of the
        // same name.
        TSModul* top = loaded.mpTopModule;
        ASSERT_EQ(top->mNumChildren, 1);
        ASSERT_NE(top->mppChild[0]->mpInstr, nullptr);
        EXPECT_EQ(top->mppChild[0]->mpInstr->mVoices, 6);
        EXPECT_EQ(other.bridgeUpdates, c.silent ? 0 : 1);
        if (c.silent) continue;
        EXPECT_TRUE(loaded.IsSaved());
        EXPECT_EQ(other.MainWindowTitleText(), "Tessorn 4 - Song.ens");
        EXPECT_EQ(other.GetSelectedObject(), top);
        // The first edit after the load has to turn the saved state over, and the title must
        // follow it without another call.
        ASSERT_TRUE(other.InsertModule(MT_TwoPoleFilter, top->mppChild[0], 1));
        EXPECT_FALSE(loaded.IsSaved());
        EXPECT_EQ(other.MainWindowTitleText(), "Tessorn 4 - Song.ens *");
    }
}

// Opening an ensemble or the template resets the view state: MIDI learn ends, nothing stays selected.
TEST_F(ControllerFiles, ALoadResetsTheViewState) {
    BuildInstrument(*ensemble, "Template");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("New.ens")));
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));
    // With the install folder set, New loads "New.ens". Both cases therefore go through a load and
    // end with one instrument.
    SetSettingString(TStr("InstallDir"), TStr(folder.string().c_str()));
    struct Case {
        const char* name;
        bool (*run)(FilesController&, const QX::GP::FileName&);
    };
    const Case cases[] = {
        {"New", [](FilesController& c, const QX::GP::FileName&) { return c.OnNewEnsemble(); }},
        {"Open", [](FilesController& c, const QX::GP::FileName& song) { return c.OpenEnsemble(song); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switched on again for each case, because the case before has ended it.
        ensemble->SetMidiLearn(true);
        ASSERT_TRUE(c.run(controller, NameOf("Song.ens")));
        EXPECT_FALSE(ensemble->IsMidiLearnOn());
        ASSERT_EQ(top->mNumChildren, 1);
        EXPECT_EQ(top->mppChild[0]->mSelected, 0);
        EXPECT_TRUE(ensemble->IsSaved());
    }
}

// The start's document: the command-line file, else the last ensemble when the preference asks
// for it, else New; "LastEnsPath" is emptied first and the command-line file is used once.
TEST_F(ControllerFiles, TheStartOpensTheCommandLineFileOnceOrTheLastEnsembleOrNew) {
    TSModul* lead = BuildInstrument(*ensemble, "Lead");
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens")));
    TFileName file;
    file.SetFileName(NameOf("Solo.ism"));
    SaveModuleFile(*lead, file);
    file.SetFileName(NameOf("Pair.mdl"));
    SaveModuleFile(*lead->mppChild[0], file);

    struct Case {
        const char* name;
        std::string commandLine;
        bool reloadLast;
        const char* opened;     // base name of the ensemble file afterwards
        const char* instrument; // the top structure's instrument (besides the hidden modules), or ""
    };
    const std::string song = NameOf("Song.ens").path();
    // Rows two and three have the same stored path and differ in the preference alone. In row four
    // the preference is on, but a command-line file that is gone still leads to an untitled
    // ensemble and not to the last one. The macro comes out inside an instrument named after its
    // file, as a macro cannot stand in the top structure.
    const Case cases[] = {
        {"command line", song, false, "Song", "Lead"},
        {"last ensemble without the preference", "", false, "Untitled Ensemble", ""},
        {"last ensemble with the preference", "", true, "Song", "Lead"},
        {"a command-line file that is gone", NameOf("Gone.ens").path(), true, "Untitled Ensemble", ""},
        {"an instrument", NameOf("Solo.ism").path(), false, "Untitled Ensemble", "Solo"},
        {"a macro", NameOf("Pair.mdl").path(), false, "Untitled Ensemble", "Pair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesController other;
        ASSERT_TRUE(other.CreateEnsemble());
        clearRecordedMessages();
        // Written anew for each row, since the start empties it. It stays empty unless an ensemble
        // file is opened: the rows with an instrument or a macro end with "".
        SetSettingString(TStr("LastEnsPath"), TStr(song.c_str()));
        SetSettingInt(TStr("ReloadLastEns"), c.reloadLast ? 1 : 0);
        other.SetCommandLineFile(c.commandLine);
        other.OpenStartupFile();
        EXPECT_EQ(other.GetEnsemblePath().baseName(), c.opened);
        EXPECT_TRUE(other.GetCommandLineFile().empty());
        EXPECT_EQ(Setting("LastEnsPath"), std::string(c.opened) == "Song" ? song : "");
        EXPECT_TRUE(recordedMessages().empty()) << LastMessage();
        TSModul* top = other.GetAttachedEnsemble()->mpTopModule;
        std::vector<std::string> instruments;
        // Looks at instruments only, so the hidden modules of an untitled ensemble do not disturb
        // the comparison.
        for (int i = 0; i < top->mNumChildren; ++i)
            if (top->mppChild[i]->mType == MT_Instrument)
                instruments.push_back(top->mppChild[i]->mName.GetText());
        // The first character of "" is the ending zero, so a row without an instrument expects an
        // empty list and not a list with an empty name.
        EXPECT_EQ(instruments,
                  *c.instrument ? std::vector<std::string>{c.instrument} : std::vector<std::string>{});
        if (std::string(c.name) == "a macro") {
            ASSERT_EQ(instruments.size(), 1u);
            EXPECT_NE(top->FindByType(MT_Instrument)->FindByType(MT_Macro), nullptr) << "the macro inside";
        }
    }
    DeleteSetting(TStr("ReloadLastEns"));

    // Through the start: the file opens once.
    FilesController started;
    ASSERT_TRUE(started.CreateEnsemble());
    started.SetCommandLineFile(song);
    // Runs the start's document as part of the whole start. The recent files must hold exactly one
    // entry; a second open on the way would add another.
    ASSERT_TRUE(started.RestoreFromSettings());
    EXPECT_EQ(started.recent, std::vector<std::string>{song});
    EXPECT_EQ(started.GetEnsemblePath(), NameOf("Song.ens"));
    EXPECT_EQ(Setting("LastEnsPath"), song);
}

// The ensemble's decks go with it, the recorder deck first.
TEST_F(ControllerFiles, TheEnsembleDeletesItsRecorderDeckBeforeItsPlayerDeck) {
    struct Deck : IDeckStatus {
        Deck(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
        ~Deck() override { log.push_back(name); }
        void RefreshStatus() override {}
        std::vector<std::string>& log;
        const char* name;
    };
    std::vector<std::string> deleted;
    ensemble->SetDecks(std::make_unique<Deck>(deleted, "recorder"),
                       std::make_unique<Deck>(deleted, "player"));
    // Exit deletes the ensemble, so the fixture's ensemble and top pointers are not used after
    // this line.
    controller.Exit();
    EXPECT_EQ(deleted, (std::vector<std::string>{"recorder", "player"}));
    EXPECT_EQ(controller.GetAttachedEnsemble(), nullptr);
    std::unique_ptr<IDeckStatus> none;
    std::unique_ptr<IDeckStatus> player = std::make_unique<Deck>(deleted, "alone");
    // One of the two decks may be missing. The function takes the pointers by reference and leaves
    // the one it deleted empty, so that it cannot be deleted a second time.
    DeleteEnsembleDecks(player, none);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(deleted.back(), "alone");
}

// --- Instrument and macro files ---

TEST_F(ControllerFiles, AnInstrumentFileOpensAsOneUndoStepAndAFailedReadLeavesNoTrace) {
    TSModul* instrument = BuildInstrument(*ensemble, "Saved");
    TFileName file;
    file.SetFileName(NameOf("Saved.ism"));
    SaveModuleFile(*instrument, file);
    TSModul* macro = instrument->mppChild[0];
    file.SetFileName(NameOf("Pair.mdl"));
    SaveModuleFile(*macro, file);
    std::ofstream(folder / "Broken.ism", std::ios::binary) << "broken";
    UndoManager& undo = ensemble->GetUndoManager();
    // The instrument was built by hand before; after the clear, the step count of the open starts
    // from 0 and must be exactly 1.
    undo.Clear();

    // Through Open: the instrument goes into the top structure.
    const int before = top->mNumChildren;
    const int bridgeUpdates = controller.bridgeUpdates;
    ASSERT_TRUE(controller.OpenEnsemble(NameOf("Saved.ism")));
    ASSERT_EQ(top->mNumChildren, before + 1);
    EXPECT_EQ(controller.bridgeUpdates, bridgeUpdates + 1) << "the bridge shows the new instrument";
    // The opened instrument goes to the end of the children, so its index is the count from
    // before.
    TSModul* opened = top->mppChild[before];
    EXPECT_EQ(opened->mType, MT_Instrument);
    EXPECT_EQ(opened->mSelected, 1);
    EXPECT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(undo.GetUndoName(), "Open Instrument");
    EXPECT_EQ(Setting("InstrWorkDir"), NameOf("Saved.ism").getDirectoryPath());
    // Undo and redo have to move the whole instrument with its macro and wires as one step: the
    // count goes from 2 to 1 and back to 2.
    ensemble->Undo();
    EXPECT_EQ(top->mNumChildren, before);
    ensemble->Redo();
    EXPECT_EQ(top->mNumChildren, before + 1);

    // A macro: refused in the top structure, one step in an instrument.
    clearRecordedMessages();
    EXPECT_EQ(controller.OpenStructureFile(top, NameOf("Pair.mdl"), 1), nullptr);
    EXPECT_EQ(LastMessage(), "Error: It's not possible to open a Macro into the Ensemble-Structure!");
    EXPECT_EQ(top->mNumChildren, before + 1);
    // Counted for the instrument itself and not for its parent: the macro goes in beside the one
    // it was saved from, so 1 becomes 2.
    const int children = instrument->mNumChildren;
    TSModul* pair = controller.OpenStructureFile(instrument, NameOf("Pair.mdl"), 1);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->mNumChildren, 2);
    EXPECT_EQ(instrument->mNumChildren, children + 1);
    EXPECT_EQ(undo.GetUndoName(), "Open Macro");

    // A file that cannot be read: no module, no step, the reader's message (in a box when the
    // user opened it).
    controller.batch = false;
    clearRecordedMessages();
    // The step count alone would not show a step that replaced the last one; the name of the next
    // undo, still "Open Macro", is checked for that.
    const int steps = undo.GetStepCount();
    EXPECT_EQ(controller.OpenStructureFile(instrument, NameOf("Broken.ism"), 1), nullptr);
    EXPECT_EQ(instrument->mNumChildren, children + 1);
    EXPECT_EQ(undo.GetStepCount(), steps);
    EXPECT_EQ(undo.GetUndoName(), "Open Macro");
    EXPECT_EQ(recordedMessages().size(), 1u);
}

TEST_F(ControllerFiles, SaveStructureAsWritesInstrumentsAndMacrosAndTheTopGoesToSaveEnsembleAs) {
    TSModul* instrument = BuildInstrument(*ensemble, "Lead");
    SetSettingString(TStr("InstrWorkDir"), TStr(folder.string().c_str()));
    // One answer for each dialog in the order of the calls below: instrument, macro, whole
    // ensemble and a cancel.
    chooser.answers = {folder / "Chosen.ism", folder / "Pair.mdl", folder / "Whole.ens", fs::path()};
    SaveStructureAs(&controller, instrument);
    SaveStructureAs(&controller, instrument->mppChild[0]);
    SaveStructureAs(&controller, top);
    SaveStructureAs(&controller, instrument); // cancelled: nothing more
    ASSERT_EQ(chooser.asked.size(), 4u);
    EXPECT_EQ(chooser.asked[0].title, "Save Instrument");
    // The module has no file yet, so the suggestion is its name with the ending for instruments.
    // After the save the fourth dialog suggests "Chosen.ism" instead.
    EXPECT_EQ(chooser.asked[0].file.fileName(), "Lead.ism") << "named after the module in the work folder";
    EXPECT_EQ(chooser.asked[0].file.getDirectoryPath(), NameOf("Chosen.ism").getDirectoryPath());
    EXPECT_EQ(chooser.asked[1].title, "Save Macro");
    EXPECT_EQ(chooser.asked[2].title, "Save Ensemble As");
    EXPECT_EQ(chooser.asked[3].file.fileName(), "Chosen.ism") << "the file it came from";
    EXPECT_TRUE(fs::exists(folder / "Chosen.ism"));
    EXPECT_TRUE(fs::exists(folder / "Pair.mdl"));
    EXPECT_TRUE(fs::exists(folder / "Whole.ens"));
    // This setting was empty before: saving a macro notes its folder, apart from the folder for
    // instruments.
    EXPECT_EQ(Setting("MacroWorkDir"), NameOf("Pair.mdl").getDirectoryPath());

    // What was saved opens again.
    TSModul* copy = controller.OpenStructureFile(top, NameOf("Chosen.ism"), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mNumChildren, instrument->mNumChildren);
}

// --- Insert Module ---

TEST_F(ControllerFiles, InsertModuleRefusesPastTheStructureLimits) {
    TSModul* instrument = BuildInstrument(*ensemble, "Host");
    TSModul* macro = instrument->InsertIntoParent(instrument->CreateModule(MT_Macro));
    UndoManager& undo = ensemble->GetUndoManager();

    // In and Out terminals: each insert adds the structure's port with its terminal, one step.
    for (int k = 0; k < TSModul::kMaxPorts; ++k) {
        ASSERT_TRUE(controller.InsertModule(MT_In, macro, 1));
        ASSERT_TRUE(controller.InsertModule(MT_Out, macro, 1));
    }
    // The loop puts in 40 terminals of each kind, which makes 80 children. The limit counts the
    // ports of one direction, so 40 In terminals do not keep out the Out terminals.
    EXPECT_EQ(macro->mNumInPorts, 40);
    EXPECT_EQ(macro->mNumOutPorts, 40);
    EXPECT_EQ(undo.GetUndoName(), "Insert Module");
    ASSERT_TRUE(recordedMessages().empty()) << LastMessage();

    struct Refusal {
        int32_t type;
        std::string message;
    };
    for (const Refusal& r : {Refusal{MT_In, "No more In-Terminals in this module allowed."},
                             Refusal{MT_Out, "No more Out-Terminals in this module allowed."}}) {
        clearRecordedMessages();
        const int children = macro->mNumChildren;
        // The insert returns true although nothing was inserted: the result says that the command
        // was handled. The message and the unchanged counts are what show the refusal.
        EXPECT_TRUE(controller.InsertModule(r.type, macro, 1));
        EXPECT_EQ(LastMessage(), r.message);
        EXPECT_EQ(macro->mNumChildren, children);
        EXPECT_EQ(macro->mNumInPorts, 40);
        EXPECT_EQ(macro->mNumOutPorts, 40);
    }

    // Undo takes the last terminal with its port.
    ensemble->Undo();
    EXPECT_EQ(macro->mNumOutPorts, 39);
    EXPECT_EQ(macro->mNumChildren, 79);

    // Fills up from 79 to 128 with modules that need no port, so that the limit on children is
    // reached and not the one on terminals.
    while (macro->mNumChildren < TSModul::kMaxChildren)
        ASSERT_TRUE(controller.InsertModule(MT_TwoPoleFilter, macro, 1));
    clearRecordedMessages();
    EXPECT_TRUE(controller.InsertModule(MT_TwoPoleFilter, macro, 1));
    EXPECT_EQ(LastMessage(), "Too many modules. Maximum per Macro: 128.");
    EXPECT_EQ(macro->mNumChildren, 128);
}

// A Receive lists every Send of its instrument whichever came first, each switched on, and listens
// to the Send its position names; one undo takes the Receive and its list away.
TEST_F(ControllerFiles, InsertedSendsAndReceivesFindEachOther) {
    TSModul* instrument = BuildInstrument(*ensemble, "Host");
    const int children = instrument->mNumChildren;
    ASSERT_TRUE(controller.InsertModule(MT_Send, instrument, 1));
    ASSERT_TRUE(controller.InsertModule(MT_Send, instrument, 1));
    ASSERT_TRUE(controller.InsertModule(MT_Receive, instrument, 1));
    // This Send comes after the Receive and has to be added to a list that already exists, while
    // the two before had to be found when the Receive was inserted.
    ASSERT_TRUE(controller.InsertModule(MT_Send, instrument, 1));
    std::vector<TSModul*> sends;
    TSModul* receive = nullptr;
    for (int i = 0; i < instrument->mNumChildren; ++i) {
        TSModul* child = instrument->mppChild[i];
        if (child->mType == MT_Send) sends.push_back(child);
        if (child->mType == MT_Receive) receive = child;
    }
    ASSERT_EQ(sends.size(), 3u);
    ASSERT_NE(receive, nullptr);
    const ReceiveTerminalCtrlData* list = receive->GetReceiveList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->mEntries.size(), 3u);
    for (size_t i = 0; i < sends.size(); ++i) {
        // The list follows the order of the children, so entry 0 belongs to the first Send
        // inserted.
        EXPECT_EQ(list->mEntries[i].label, sends[i]->mName) << i;
        EXPECT_EQ(list->mEntries[i].state, 1) << i;
    }
    EXPECT_EQ(receive->mpSrcVar->GetNumEntries(), 3);
    // The control counts against the list: with 3 entries, step 3 is the first Send and not the
    // last.
    receive->SetControlStep(3, false, true);
    EXPECT_EQ(receive->mSendName, sends[0]->mName);
    ensemble->Undo(); // the last Send
    ensemble->Undo(); // the Receive
    // Two of the four inserts are left, the first two Sends; the second undo took the Receive
    // together with its list in one step.
    EXPECT_EQ(instrument->mNumChildren, children + 2);
}

// --- Libraries ---

TEST(InstrumentMenuNode, ChildrenSortByTheirBytesAndEqualKeysKeepTheirOrder) {
    InstrumentMenuNode root;
    auto file = [](const char* name) {
        QX::GP::FileName f;
        f.setFileName(name);
        return f;
    };
    root.AddChildSorted(file("Bass.ism"), 1);
    root.AddChildSorted(file("Arp.ism"), 2);
    root.AddChildSorted(file("bass.ism"), 3);
    root.AddChildSorted(file("Pads.ism"), 4);
    root.AddChildSorted(file("Pad.ism"), 5);
    root.AddChildSorted(file("Pad.ism"), 6);
    std::vector<int32_t> order;
    for (const auto& child : root.Children()) {
        order.push_back(child->Value());
        EXPECT_EQ(child->Depth(), 1);
        EXPECT_EQ(child->Parent(), &root);
    }
    // Upper case sorts before lower case, so "bass.ism" (3) comes last. "Pad.ism" (5 and 6) comes
    // before "Pads.ism" (4) because the dot is the smaller byte at the fourth place, and the two
    // equal names stay in the order in which they were added.
    EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 5, 6, 4, 3}));
    root.DeleteChildren();
    EXPECT_TRUE(root.Children().empty());
    EXPECT_EQ(root.Value(), -1);
}

TEST_F(ControllerFiles, LibrariesListUpToTwoThousandFilesFourFoldersDeep) {
    const fs::path library = folder / "library";
    const fs::path deep = library / "one" / "two" / "three" / "four" / "five";
    fs::create_directories(deep);
    // Names that differ in more than case: Windows folders do not tell Bass from bass.
    for (const char* name : {"Bass.ism", "Arp.ism", "bassline.ism", "readme.txt", "Pair.mdl"})
        std::ofstream(library / name) << "x";
    std::ofstream(library / "one" / "two" / "three" / "four" / "Four.ism") << "x";
    std::ofstream(deep / "Five.ism") << "x";

    RebuildInstrumentLibrary(library.string());
    const InstrumentMenuNode& root = InstrumentLibraryRoot();
    // Files by their bytes (upper case first); the folder by its directory text.
    std::vector<std::string> files;
    int topFolders = 0;
    for (const auto& child : root.Children()) {
        // Value 0 marks a folder; files have their id, which is above 0.
        if (child->Value() == 0)
            ++topFolders;
        else
            files.push_back(child->File().fileName());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"Arp.ism", "Bass.ism", "bassline.ism"}));
    EXPECT_EQ(topFolders, 1);
    // Ids by the order of the scan, one per file; Four.ism at depth 4, nothing from level five.
    std::vector<int32_t> ids;
    std::vector<const InstrumentMenuNode*> walk{&root};
    int folders = 0;
    const InstrumentMenuNode* four = nullptr;
    // Walks the tree with a list of nodes still to visit, without recursion. The root is not
    // counted because just the children are looked at. The walk meets the files in another order
    // than the scan did, so the ids are sorted before the comparison.
    while (!walk.empty()) {
        const InstrumentMenuNode* node = walk.back();
        walk.pop_back();
        for (const auto& child : node->Children()) {
            if (child->Value() == 0) ++folders;
            if (child->Value() > 0) ids.push_back(child->Value());
            if (child->File().fileName() == "Four.ism") four = child.get();
            walk.push_back(child.get());
        }
    }
    std::sort(ids.begin(), ids.end());
    // Four files in all: three in the library folder and "Four.ism". "Five.ism" lies one level too
    // deep, and its folder is not listed either.
    EXPECT_EQ(ids, (std::vector<int32_t>{10000, 10001, 10002, 10003}));
    EXPECT_EQ(folders, 4) << "one, two, three, four";
    ASSERT_NE(four, nullptr);
    // The root has depth 0 and the folders one to four have 1 to 4, so a file inside the fourth
    // has 5.
    EXPECT_EQ(four->Depth(), 5);

    // 2001 macros: the ids end at 9999.
    const fs::path macros = folder / "macros";
    fs::create_directories(macros);
    // One file more than the library takes. Ids for macros start at 8000, so 2000 files end at
    // 9999; one more would get 10000, the first id of the instruments.
    for (int i = 0; i < 2001; ++i)
        std::ofstream(macros / ("M" + std::to_string(10000 + i) + ".mdl")) << "x";
    RebuildMacroLibrary(macros.string());
    EXPECT_EQ(MacroLibraryRoot().Children().size(), 2000u);
    EXPECT_NE(MacroLibraryRoot().FindValue(9999), nullptr);
    // The two libraries are shared by the whole program and outlive the test, so they are emptied
    // for the tests that follow.
    MacroLibraryRoot().DeleteChildren();
    InstrumentLibraryRoot().DeleteChildren();
}

TEST_F(ControllerFiles, ALibraryCommandOpensItsFile) {
    TSModul* instrument = BuildInstrument(*ensemble, "Host");
    const fs::path macros = folder / "macros";
    fs::create_directories(macros);
    TFileName file;
    file.SetFileName(enstest::PlatformNameOf(macros / "Pair.mdl"));
    SaveModuleFile(*instrument->mppChild[0], file);
    SetSettingString(TStr("MacroDir"), TStr(macros.string().c_str()));
    // With no folder given, the library takes the one from the "MacroDir" setting written just
    // above.
    RebuildMacroLibrary("");

    const int children = instrument->mNumChildren;
    EXPECT_TRUE(controller.InsertFromFileMenu(8000, instrument));
    EXPECT_EQ(instrument->mNumChildren, children + 1);
    // The library holds one macro, so 8000 is the one valid id. 7999 lies just below, 8001 has no
    // file, and 10000 would be the first instrument, for which this test builds no library. None
    // of them may insert anything.
    for (int32_t id : {7999, 8001, 12000, 10000}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(controller.InsertFromFileMenu(id, instrument));
    }
    EXPECT_EQ(instrument->mNumChildren, children + 1);
    MacroLibraryRoot().DeleteChildren();
}

// --- Title ---

TEST_F(ControllerFiles, TheTitleShowsTheFileAndUnsavedChanges) {
    struct Case {
        const char* name;
        QX::GP::FileName path;
        bool changed;
        const char* title;
    };
    const Case cases[] = {
        {"no file", QX::GP::FileName(), false, "Tessorn 4"},
        {"no file, changed", QX::GP::FileName(), true, "Tessorn 4 *"},
        {"a song", NameOf("Song.ens"), false, "Tessorn 4 - Song.ens"},
        {"a song, changed", NameOf("Song.ens"), true, "Tessorn 4 - Song.ens *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.GetEnsemblePath() = c.path;
        // Comes before the change is set: the case before may have left the ensemble changed, and
        // in the other order every title would lack its star.
        ensemble->MarkSaved();
        if (c.changed) ensemble->SetUnsavedChange(true);
        EXPECT_EQ(controller.MainWindowTitleText(), c.title);
    }
}

} // namespace
