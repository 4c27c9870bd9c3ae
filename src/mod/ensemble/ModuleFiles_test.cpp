// Instrument and macro files: the backup copy beside an overwritten file, saves that fail without
// costing the previous file, the load's failure report, the preferences and the file types.
#include "ModuleFiles.h"

#include "EditTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "MessageRecorder.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "SafeFileSave.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TFileName.h"
#include "TInOut.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Named: the test files are compiled in batches, where another file's helpers may share a name.
namespace modulefilestest {

namespace fs = std::filesystem;
using tessorn::testing::recordedMessages;

// A folder of its own per test, removed at the end; the platform's file types started.
class ModuleFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture stops the file-type manager in TearDown only if it started it here;
        // otherwise a manager that was already running stays up for its other users.
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes_ = true;
        }
        // The counter is shared by all tests of the process, so two tests never get the same
        // folder even though the seed stays the same during a run.
        static std::atomic<int> counter{0};
        folder_ =
            fs::temp_directory_path() /
            ("tessorn_module_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + std::to_string(counter++));
        // The counter begins at 0 in each run, so an interrupted run with the same seed may have
        // left a folder of this name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The preference belongs to the class, not to a module, so a test that changes it would
        // affect later tests; TearDown puts this value back.
        backups_ = TSModul::GetCreateBackups();
    }
    void TearDown() override {
        TSModul::SetCreateBackups(backups_);
        fs::remove_all(folder_);
        if (startedTypes_) QX::GP::FileTypeManager::exit();
    }

    std::string PathOf(const std::string& file) const { return (folder_ / file).string(); }
    // The platform's name of the file in the folder, as the program's file names give it.
    QX::GP::FileName NameOf(const std::string& file) const {
        TFileName name;
        name.SetPath(TStr(PathOf(file).c_str()));
        QX::GP::FileName platform = name.GetFileName();
        // The type is set to Unknown whatever the extension, so the names do not depend on the
        // module file types being registered.
        platform.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
        return platform;
    }
    void Put(const std::string& file, const std::string& contents) const {
        // The stream is a temporary that closes at the end of the statement, so the contents are
        // in the file before the next call reads it.
        std::ofstream(PathOf(file), std::ios::binary) << contents;
    }
    std::string Contents(const std::string& file) const {
        std::ifstream in(PathOf(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every file of the folder with its contents.
    std::map<std::string, std::string> Folder() const {
        // The map sorts by name, which makes comparisons independent of the order in which the
        // directory is listed. A subfolder appears as "<folder>" and is not descended into.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string file = entry.path().filename().string();
            files[file] = entry.is_regular_file() ? Contents(file) : std::string("<folder>");
        }
        return files;
    }

    fs::path folder_;
    int backups_ = 0;
    bool startedTypes_ = false;
};

std::function<void(TFile&)> Writing(const std::string& text) {
    // The text is captured by value, because the returned function runs after the argument is
    // gone.
    return [text](TFile& file) { file.WriteBytes(text.data(), static_cast<int32_t>(text.size())); };
}

using Files = std::map<std::string, std::string>;

// Each case gives the folder before the save, the preference and the whole folder expected
// afterwards, so a stray temporary file or a wrongly deleted neighbour fails the comparison as
// well.
TEST_F(ModuleFileFolder, ASaveKeepsOrDropsTheBackupCopyAsThePreferenceSays) {
    struct Case {
        const char* name;
        Files before;
        int createBackups;
        Files after;
    };
    const Case cases[] = {
        {"new file", {}, 0, {{"Bass.ism", "new"}}},
        {"new file, backups kept", {}, 1, {{"Bass.ism", "new"}}},
        {"over a file", {{"Bass.ism", "old"}}, 0, {{"Bass.ism", "new"}}},
        {"over a file, backups kept",
         {{"Bass.ism", "old"}},
         1,
         {{"Bass.ism", "new"}, {"Backup of Bass.ism", "old"}}},
        {"older backup replaced",
         {{"Bass.ism", "old"}, {"Backup of Bass.ism", "older"}},
         1,
         {{"Bass.ism", "new"}, {"Backup of Bass.ism", "old"}}},
        {"older backup and file replaced",
         {{"Bass.ism", "old"}, {"Backup of Bass.ism", "older"}},
         0,
         {{"Bass.ism", "new"}}},
        // No backup is made for a new file, and none is deleted.
        {"new file beside an older backup",
         {{"Backup of Bass.ism", "older"}},
         0,
         {{"Bass.ism", "new"}, {"Backup of Bass.ism", "older"}}},
        {"other files stay",
         {{"Bass.ism.tmp", "mine"}, {"Lead.ism", "lead"}},
         0,
         {{"Bass.ism", "new"}, {"Bass.ism.tmp", "mine"}, {"Lead.ism", "lead"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied between cases; otherwise the backup of one case would count as the
        // older backup of the next.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const auto& [file, contents] : c.before)
            Put(file, contents);
        TSModul::SetCreateBackups(c.createBackups);
        SaveFileWithBackup(NameOf("Bass.ism"), Writing("new"), false);
        EXPECT_EQ(Folder(), c.after);
        EXPECT_TRUE(recordedMessages().empty());
    }
}

// Makes a save fail at three points, on opening, while writing and on closing, with backups off
// and on. All three come before the backup step, so even the older backup must survive.
TEST_F(ModuleFileFolder, AFailedSaveLeavesThePreviousFilesWhole) {
    // /dev/full is a Linux device that refuses written data for lack of space. Where it does not
    // exist, the case that needs it is skipped.
    const bool deviceFull = fs::exists("/dev/full");
    struct Failure {
        const char* name;
        const char* target;
        std::function<void(TFile&)> writer;
        const char* message; // the start of the failure's text
    };
    const std::vector<Failure> failures = {
        {"folder that does not exist", "missing/Bass.ism", Writing("new"), "Can not open file '"},
        {"write fails", "Bass.ism",
         [](TFile& file) {
             // Some data is written before the throw, so the temporary file is already partly
             // filled when the save is given up.
             file << 1 << TStr("part of the data");
             throw std::logic_error(TFile::WriteErrorText(file.GetFileName()));
         },
         "Error while writing file '"},
        // The writer's data goes to a device that takes nothing: the close fails.
        {"close fails", "Bass.ism",
         [](TFile& file) {
             QX::GP::FileName full("/dev/full");
             full.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
             // Opens the stream it was given on the device instead. The few bytes written next fit
             // in the buffer, so the error appears when the stream is closed and not at the write.
             file.OpenForWriting(full);
             file << 1 << TStr("held back by the runtime until the close");
         },
         "Error while writing file '"},
    };
    const Files before = {{"Bass.ism", "old"}, {"Backup of Bass.ism", "older"}};
    for (const Failure& failure : failures) {
        if (std::string(failure.name) == "close fails" && !deviceFull) continue;
        for (int createBackups : {0, 1}) {
            SCOPED_TRACE(std::string(failure.name) + ", backups " + std::to_string(createBackups));
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            for (const auto& [file, contents] : before)
                Put(file, contents);
            TSModul::SetCreateBackups(createBackups);
            try {
                SaveFileWithBackup(NameOf(failure.target), failure.writer, false);
                ADD_FAILURE() << "the failed save looked complete";
            } catch (const std::logic_error& e) {
                // Searching backwards from position 0 can match only at the start, so this tests
                // for a prefix; the path that follows differs from run to run.
                EXPECT_EQ(std::string(e.what()).rfind(failure.message, 0), 0u) << e.what();
            }
            EXPECT_EQ(Folder(), before);
            // The flag must be down after a failure, or a later RemoveBackupFile could delete the
            // older backup.
            EXPECT_FALSE(TSModul::BackupWasMade());
        }
    }
}

// Checks the text that SaveModuleFile puts around a lower failure: its own line with the path, two
// line breaks, then the cause.
TEST_F(ModuleFileFolder, SaveModuleFileReportsAFailedWriteWithTheFilesPath) {
    edittest::EditStructure s;
    TSModul* macro = s.Create(MT_Macro);
    TFileName file;
    file.SetFileName(NameOf("missing/Bass.mdl"));
    // The expected text below is built from this path, so the test first makes sure that TFileName
    // hands back the name it was given.
    ASSERT_EQ(file.GetFileName().path(), NameOf("missing/Bass.mdl").path());
    try {
        SaveModuleFile(*macro, file);
        ADD_FAILURE() << "a save into a missing folder looked complete";
    } catch (const std::logic_error& e) {
        const std::string text = e.what();
        const std::string head =
            "Error while writing " + file.GetFileName().path() + " !\n\nCan not open file '";
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    }
    // Neither the missing folder nor a temporary file was created on the way.
    EXPECT_TRUE(Folder().empty());
}

TEST_F(ModuleFileFolder, ABackupThatCannotBeMadeIsToldAndTheSaveGoesOn) {
    // A folder under the backup's name cannot be deleted as a file.
    fs::create_directories(folder_ / "Backup of Bass.ism" / "inside");
    // The blocking folder stays in place for both rounds, while Bass.ism is written anew in each.
    // The interactive round expects one box, the batch round none.
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch job" : "interactive");
        tessorn::testing::clearRecordedMessages();
        Put("Bass.ism", "old");
        TSModul::SetCreateBackups(0);
        SaveFileWithBackup(NameOf("Bass.ism"), Writing("new"), batch);
        EXPECT_EQ(Contents("Bass.ism"), "new");
        EXPECT_TRUE(fs::is_directory(folder_ / "Backup of Bass.ism" / "inside"));
        // The two entries are Bass.ism and the blocking folder, so no temporary file is left
        // behind.
        EXPECT_EQ(Folder().size(), 2u);
        if (batch) {
            EXPECT_TRUE(recordedMessages().empty());
            continue;
        }
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "Couldn't create backup-file \"" +
                                                  NameOf("Backup of Bass.ism").path() +
                                                  "\" because it already exists and cannot be deleted!\n");
        EXPECT_EQ(recordedMessages()[0].buttons, QX::GP::kButtonsOk);
    }
}

// Loading through the structure's insertion of a module file.
class ModuleFileLoad : public ModuleFileFolder {
protected:
    void SetUp() override {
        ModuleFileFolder::SetUp();
        // The loader is installed for the whole process; the earlier set of functions is kept here
        // and put back in TearDown.
        before_ = GetModuleTreeIO();
        InstallModuleFileLoader();
        s.ensemble.mpObserver = &controller;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so the controller goes before the structure.
        // Detaching it here keeps the ensemble from pointing to a destroyed observer.
        s.ensemble.mpObserver = nullptr;
        SetModuleTreeIO(before_);
        ModuleFileFolder::TearDown();
    }
    // Inserts the file into the top structure; the messages it showed.
    TSModul* Insert(const std::string& file) {
        // Cleared before each insertion, so the recorded messages afterwards belong to this one
        // alone.
        tessorn::testing::clearRecordedMessages();
        TFileName name;
        name.SetFileName(NameOf(file));
        return s.top->InsertStructureFile(name, 0);
    }

    struct BatchController : enstest::RecordingController {
        // Keeps the lines in the order reported, in place of the log that a batch job would write.
        void ReportBatchError(const char* line) override { log.push_back(line); }
        std::vector<std::string> log;
    };
    ModuleTreeIO before_;
    edittest::EditStructure s;
    BatchController controller;
};

// Tries files that fail at different depths: not there, cut within the head, a foreign head, and a
// full head with no module behind it. Each must give one box and leave the structure and its
// history unchanged.
TEST_F(ModuleFileLoad, AFileThatCannotBeReadIsReportedAndInsertsNothing) {
    const std::string head(ModuleTreeStreamHead.begin(), ModuleTreeStreamHead.end());
    struct Case {
        const char* name;
        const char* file;
        std::string contents;
        bool exists;
        std::string cause; // the failure's text after the line break; empty: any
    };
    const Case cases[] = {
        {"missing", "Gone.mdl", "", false,
         "Can not open file '" + NameOf("Gone.mdl").path() + "' for reading!"},
        {"empty", "Empty.mdl", "", true, "Not a valid  file !"},
        {"3 of 5 head bytes", "Short.ism", head.substr(0, 3), true, "Not a valid  file !"},
        {"other head", "Other.mdl", "\x3A\x01\x02\x00\x00", true, "Not a valid  file !"},
        {"head alone", "Head.mdl", head, true, "Not a valid  file !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) Put(c.file, c.contents);
        const int children = s.top->mNumChildren;
        const int steps = s.undo().GetStepCount();
        EXPECT_EQ(Insert(c.file), nullptr);
        EXPECT_EQ(s.top->mNumChildren, children);
        EXPECT_EQ(s.undo().GetStepCount(), steps);
        // The stream pass is over even when the file could not be opened; a pass left running
        // would carry over into the next load.
        EXPECT_FALSE(s.ensemble.IsStreamPassStarted());
        ASSERT_EQ(recordedMessages().size(), 1u);
        const std::string expected = "Error while reading " + NameOf(c.file).path() + " !\n";
        const std::string& text = recordedMessages()[0].text;
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        if (!c.cause.empty()) {
            // The start is clamped to the text's length because substr throws when it begins past
            // the end; a text that is too short then fails the comparison instead of ending the
            // test.
            EXPECT_EQ(text.substr(std::min(expected.size(), text.size())), c.cause);
        }
        EXPECT_GT(text.size(), expected.size()) << "the failure's own text follows";
        // The file is closed: it can be removed.
        if (c.exists) {
            // Some platforms, such as Windows, can refuse to delete a file that is still open, so
            // this would show a stream left open by the failed load.
            EXPECT_TRUE(fs::remove(folder_ / c.file));
        }
    }
    // In a batch job the log takes the failure, and no box is shown.
    controller.batch = true;
    EXPECT_EQ(Insert("Gone.mdl"), nullptr);
    EXPECT_TRUE(recordedMessages().empty());
    // The line holds the path and a fixed text, without the cause that the box shows.
    EXPECT_EQ(controller.log, std::vector<std::string>{NameOf("Gone.mdl").path() + " read error!"});
}

std::vector<char> BytesOfFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Saves a small macro, loads it and saves it again, expecting the same bytes. In between, a copy
// saved with a wire into its input shows that the load drops that wire.
TEST_F(ModuleFileLoad, AMacroSavesLoadsAndSavesAgainByteForByteWithItsInputsLeftOpen) {
    TSModul* macro = s.Create(MT_Macro);
    TSModul* in = edittest::AddTerminal(s, macro, MT_In);
    TSModul* adder = s.Create(macro, MT_Adder);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    s.Wire(in, 0, adder, 0);
    s.Wire(adder, 0, out, 0);
    macro->Rename(TStr("Bass"));

    TFileName bass;
    bass.SetFileName(NameOf("Bass.mdl"));
    SaveModuleFile(*macro, bass);
    const std::vector<char> written = BytesOfFile(folder_ / "Bass.mdl");
    // More than the head must be there, which also keeps the comparison below from running past
    // the end of the file.
    ASSERT_GT(written.size(), ModuleTreeStreamHead.size());
    EXPECT_TRUE(std::equal(ModuleTreeStreamHead.begin(), ModuleTreeStreamHead.end(), written.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

    // Saved with a wire into its input, loaded without it.
    TSModul* feed = s.Create(MT_Constant);
    s.Wire(feed, 0, macro, 0);
    ASSERT_NE(macro->mppInPort[0]->mpSource, nullptr);
    TFileName wired;
    wired.SetFileName(NameOf("Wired.mdl"));
    SaveModuleFile(*macro, wired);
    // The differing bytes show that the wire is recorded in the file, so the open input found
    // after loading is the loader's doing and not something the save left out.
    EXPECT_NE(BytesOfFile(folder_ / "Wired.mdl"), written);
    const int children = s.top->mNumChildren;
    TSModul* loaded = Insert("Wired.mdl");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(recordedMessages().empty());
    EXPECT_EQ(s.top->mNumChildren, children + 1);
    EXPECT_EQ(loaded->mNumChildren, macro->mNumChildren);
    // One In terminal gives the macro one input port. That port must have no source and both its
    // source indices at -1, as DisconnectOwnInputs leaves them.
    ASSERT_EQ(loaded->mNumInPorts, 1);
    EXPECT_EQ(loaded->mppInPort[0]->mpSource, nullptr);
    EXPECT_EQ(loaded->mppInPort[0]->mSourceChild, -1);
    EXPECT_EQ(loaded->mppInPort[0]->mSourceOutput, -1);

    // Loaded and saved again over the same file, the backup kept: the same bytes, and the backup
    // holds the first file.
    loaded = Insert("Bass.mdl");
    ASSERT_NE(loaded, nullptr);
    TSModul::SetCreateBackups(1);
    SaveModuleFile(*loaded, bass);
    EXPECT_EQ(BytesOfFile(folder_ / "Bass.mdl"), written);
    EXPECT_EQ(BytesOfFile(folder_ / "Backup of Bass.mdl"), written);
    // The three files are Bass.mdl, its backup and Wired.mdl.
    EXPECT_EQ(Folder().size(), 3u);
}

// An inserted macro's ports come through the history: undo takes them out, redo puts the same
// ports back with their terminals' wires; a file cut anywhere inserts nothing and leaves nothing
// in the history.
TEST_F(ModuleFileLoad, AnInsertedMacrosPortsComeBackOnRedoAndACutFileLeavesNoStep) {
    TSModul* macro = s.Create(MT_Macro);
    TSModul* in = edittest::AddTerminal(s, macro, MT_In);
    TSModul* adder = s.Create(macro, MT_Adder);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    s.Wire(in, 0, adder, 0);
    s.Wire(adder, 0, out, 0);
    TFileName file;
    file.SetFileName(NameOf("Ports.mdl"));
    SaveModuleFile(*macro, file);
    const std::vector<char> bytes = BytesOfFile(folder_ / "Ports.mdl");
    // Building the macro left steps in the history. They are dropped so that the counts below
    // start from 0 and the insertion is step 1.
    s.undo().Clear();

    const int children = s.top->mNumChildren;
    {
        // The group closes at the end of the block and joins what the insertion records into one
        // step, so a single Undo takes back the whole macro.
        UndoGroup group(s.undo(), "Open Macro");
        ASSERT_NE(Insert("Ports.mdl"), nullptr);
    }
    // The inserted macro is the last child, so its index is the number of children before the
    // insertion.
    TSModul* loaded = s.top->mppChild[children];
    ASSERT_EQ(loaded->mNumInPorts, 1);
    ASSERT_EQ(loaded->mNumOutPorts, 1);
    // The port addresses are kept to show that Redo brings back the same objects; equal copies
    // would not pass the comparisons below.
    TInPort* input = loaded->mppInPort[0];
    TOutPort* output = loaded->mppOutPort[0];
    EXPECT_EQ(s.undo().GetStepCount(), 1);
    // The second round undoes a state that Redo made, which would show ports or wires that survive
    // just one round trip.
    for (int round = 0; round < 2; ++round) {
        s.ensemble.Undo();
        EXPECT_EQ(s.top->mNumChildren, children);
        EXPECT_EQ(loaded->mNumInPorts, 0);
        EXPECT_EQ(loaded->mNumOutPorts, 0);
        s.ensemble.Redo();
        ASSERT_EQ(s.top->mNumChildren, children + 1);
        ASSERT_EQ(loaded->mNumChildren, 3);
        EXPECT_EQ(loaded->mppInPort[0], input);
        EXPECT_EQ(loaded->mppOutPort[0], output);
        // The children keep the order in which they were created: 0 is the In terminal, 1 the
        // adder, 2 the Out terminal. The two checks follow the wires from 0 to 1 and from 1 to 2.
        EXPECT_EQ(loaded->mppChild[1]->mppInPort[0]->mpSource, loaded->mppChild[0]->mppOutPort[0]);
        EXPECT_EQ(loaded->mppChild[2]->mppInPort[0]->mpSource, loaded->mppChild[1]->mppOutPort[0]);
    }

    // Cut after the macro's ports were read, inside its children, and at many places before.
    int failures = 0;
    // The first cut leaves the head alone, and each later one keeps 13 bytes more, so the file
    // ends at many different points of the tree.
    for (std::size_t cut = ModuleTreeStreamHead.size(); cut < bytes.size(); cut += 13) {
        SCOPED_TRACE(cut);
        Put("Cut.mdl", std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        {
            UndoGroup group(s.undo(), "Open Macro");
            if (Insert("Cut.mdl") != nullptr) continue;
        }
        ++failures;
        EXPECT_EQ(s.top->mNumChildren, children + 1);
        EXPECT_EQ(s.undo().GetStepCount(), 1);
        // Undo must take out the macro inserted earlier. If the failed load had left a step of its
        // own, Undo would use that one up and the child count would not drop.
        s.ensemble.Undo();
        EXPECT_EQ(s.top->mNumChildren, children);
        s.ensemble.Redo();
        EXPECT_EQ(s.top->mNumChildren, children + 1);
    }
    // Allows for one or two cuts near the end that still load. With 1000 bytes and a head of 5
    // there are 77 cuts, and 1000 / 13 - 2 is 74, so at least 75 must fail.
    EXPECT_GT(failures, static_cast<int>(bytes.size() / 13) - 2);
}

// An inserted macro file is adapted as a paste is: its old 2x2 switch becomes a macro, and its
// Send, whose name the structure's instrument has taken, is renamed.
TEST_F(ModuleFileLoad, AnInsertedMacroHasItsOldSwitchesConvertedAndItsSendsAdapted) {
    TSModul* bus = s.Create(MT_Send);
    bus->mName = "Bus";
    // Undone and redone, the Send is listed by the instrument.
    s.ensemble.Undo();
    s.ensemble.Redo();
    // A precondition: unless the instrument lists this Send, the name in the file would meet no
    // conflict and need no renaming.
    ASSERT_NE(s.top->mpInstr->FindSendByName(TStr("Bus")), nullptr);

    TSModul* macro = s.Create(MT_Macro);
    TSModul* old = s.Create(macro, MT_Switch2x2);
    old->mName = "Old";
    TSModul* send = s.Create(macro, MT_Send);
    // Both Sends are now called "Bus", and this is the name that goes into the file.
    send->mName = "Bus";
    TFileName file;
    file.SetFileName(NameOf("Switches.mdl"));
    SaveModuleFile(*macro, file);

    TSModul* loaded = Insert("Switches.mdl");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(recordedMessages().empty());
    std::vector<int> types;
    TSModul* loadedSend = nullptr;
    TSModul* converted = nullptr;
    // The children are found by type and not by index, since the conversion may change their
    // order.
    for (int i = 0; i < loaded->mNumChildren; ++i) {
        TSModul* child = loaded->mppChild[i];
        types.push_back(child->mType);
        if (child->mType == MT_Send) loadedSend = child;
        if (child->mType == MT_Macro) converted = child;
    }
    EXPECT_EQ(std::count(types.begin(), types.end(), MT_Switch2x2), 0);
    ASSERT_NE(converted, nullptr) << "the old switch is replaced by a macro";
    // The macro that stands in for the switch takes over its name.
    EXPECT_STREQ(converted->mName.GetText(), "Old");
    ASSERT_NE(loadedSend, nullptr);
    EXPECT_STRNE(loadedSend->mName.GetText(), "Bus");
    // The name conflict is settled on the inserted side; the Send that was there first keeps its
    // name.
    EXPECT_STREQ(bus->mName.GetText(), "Bus");
}

TEST(ModuleFileTypes, TheApplicationRegistersThemUnderTheirNames) {
    const bool startTypes = !QX::GP::FileTypeManager::isStarted();
    if (startTypes) {
        ASSERT_TRUE(QX::GP::FileTypeManager::init());
    }
    // The mark identifies the types added up to endRegistration, so they can be removed together
    // at the end of the test.
    const auto mark = QX::GP::FileTypeManager::beginRegistration();
    RegisterModuleFileTypes();
    QX::GP::FileTypeManager::endRegistration(mark);
    struct Case {
        const char* extension;
        const char* name;
        const char* plural;
    };
    // The first extension is in capitals although the type is registered as "ens", so the lookup
    // has to ignore case.
    for (const Case& c : {Case{"ENS", "Ensemble", "Ensembles"}, Case{"ism", "Instrument", "Instruments"},
                          Case{"mdl", "Macro", "Macros"}}) {
        const QX::GP::FileType* type = QX::GP::FileTypeManager::findTypeByExtension(c.extension).get();
        ASSERT_NE(type, nullptr) << c.extension;
        EXPECT_EQ(type->name(), c.name);
        EXPECT_EQ(type->pluralName(), c.plural);
    }
    EXPECT_EQ(QX::GP::FileTypeManager::findTypeByExtension("ism").get()->extensions(),
              std::vector<std::string>{"ism"});
    QX::GP::FileTypeManager::removeRegistration(mark);
    // After the removal the lookup still returns a type, the standard one for unknown files, so
    // the result can be used without a null check.
    EXPECT_EQ(QX::GP::FileTypeManager::findTypeByExtension("mdl").get()->name(), "Unknown");
    if (startTypes) QX::GP::FileTypeManager::exit();
}

TEST(ModuleFileSettings, BothPreferencesAreWrittenToTheStore) {
    using QX::GP::Registry;
    // A store that is already open is used and left open; one created here is destroyed at the
    // end.
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Module File Test", "Tsn4"));
    }
    Registry* store = Registry::instance();
    ASSERT_NE(store, nullptr);
    const int backups = TSModul::GetCreateBackups();
    const int reload = TSModul::GetReloadLastEns();
    store->deleteValue("CreateBackups", false);
    store->deleteValue("ReloadLastEns", false);
    // Drops the values held by the class, so the getters below have to go back to the store, where
    // both entries were just deleted, and give the defaults.
    TSModul::FreeClassSettings();
    EXPECT_EQ(TSModul::GetCreateBackups(), 0) << "the default";
    EXPECT_EQ(TSModul::GetReloadLastEns(), 1) << "the default";

    // Both values are the opposite of the defaults 0 and 1, so a preference that was not written
    // would show when read back.
    TSModul::SetCreateBackups(1);
    TSModul::SetReloadLastEns(0);
    SaveModuleFileSettings();
    // The fallback -1 is neither of the two values, so a missing entry cannot pass for a written
    // one.
    EXPECT_EQ(GetSettingInt("CreateBackups", -1), 1);
    EXPECT_EQ(GetSettingInt("ReloadLastEns", -1), 0);
    // Without this the getters could answer from the values set above and would prove nothing
    // about the store.
    TSModul::FreeClassSettings();
    EXPECT_EQ(TSModul::GetCreateBackups(), 1);
    EXPECT_EQ(TSModul::GetReloadLastEns(), 0);

    store->deleteValue("CreateBackups", false);
    store->deleteValue("ReloadLastEns", false);
    // Put back after the entries are deleted, so later tests find the preferences as they were
    // before this one.
    TSModul::SetCreateBackups(backups);
    TSModul::SetReloadLastEns(reload);
    if (ownStore) Registry::destroy();
}

} // namespace modulefilestest
