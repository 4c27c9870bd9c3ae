/*
 * Checks loading, writing and saving of the directory settings against a store created for each
 * test. The folders, colours, libraries and shared tables under test belong to the whole process,
 * so a test has to begin unloaded, and the fixture's final save frees whatever is still loaded.
 * Tests put values into the store or change the loaded folders in memory, then compare what the
 * load made of them or what the save left behind. Expected folders pass through the same file-name
 * class as the real ones, so both sides are spelt alike.
 */
#include "DirectorySettings.h"

#include "ModuleFileTypes_test.h"
#include "InstrumentLibrary.h"
#include "ModuleFiles.h"
#include "SharedTables.h"
#include "System/Registry_GP.h"
#include "TFileName.h"
#include "TStr.h"

#include "Common/Init_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

// A store of the test's own without any of the twelve values, and the folders put away after it.
class DirectorySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the store's name, which keeps the tests from reading each
        // other's values.
        store = QX::GP::Registry::createStore(std::string("TessornDirs_") + info->name());
        // Both scopes are cleared because the load falls back from the user's value to the
        // machine's; a leftover in either would take the place of a default.
        for (int i = 0; i < kDirectoryCount; ++i) {
            store->deleteValue(DirectorySettingName(static_cast<DirectoryId>(i)), false);
            store->deleteValue(DirectorySettingName(static_cast<DirectoryId>(i)), true);
        }
        // With an earlier load still in force, LoadDirectorySettings would return at once and the
        // test would see the old folders.
        ASSERT_FALSE(AreDirectorySettingsLoaded());
    }
    // Frees the process-wide state even when a failed assertion ended the test early. After a test
    // that has already saved, this call does nothing.
    void TearDown() override { SaveDirectorySettings(store.get()); }

    std::string Folder(DirectoryId id) const {
        const QX::GP::FileName* name = Directory(id);
        // "(null)" means that no folder object exists, whereas an empty text means a loaded folder
        // without a value.
        return name ? name->getDirectoryPath() : "(null)";
    }
    std::string Stored(DirectoryId id) const {
        std::string value;
        // Reads only the user's scope, where the save writes. The fallback "(absent)" tells a
        // value never written from one written as empty text.
        store->readString(DirectorySettingName(id), "(absent)", &value, QX::GP::kScopeUser);
        return value;
    }
    // The folder as the file-name class gives it back after setting it.
    static std::string AsFolder(const std::string& text) {
        QX::GP::FileName name;
        name.setDirectory(text);
        return name.getDirectoryPath();
    }
    // A folder as the preferences' folder dialog hands it back.
    static QX::GP::FileName Picked(const std::string& text) {
        QX::GP::FileName name;
        name.setDirectory(text);
        return name;
    }
    static std::string ProgramFolder() {
        return AsFolder(GetApplicationFileName()->GetDirectory().GetText());
    }

    std::unique_ptr<QX::GP::Registry> store;
};

TEST_F(DirectorySettingsTest, AFirstRunTakesTheDefaultsAndTheExitWritesAllTwelve) {
    // The accessors give null for valid ids too until the load has made the objects.
    EXPECT_EQ(Directory(kInstrDir), nullptr);
    EXPECT_EQ(StandardColor(0), nullptr);
    LoadDirectorySettings(store.get());
    const std::string program = ProgramFolder();
    // The test program's own folder (build/<kind>/src/tessorn), read as plain text.
    const size_t last = program.find_last_not_of("/\\");
    ASSERT_NE(last, std::string::npos) << program;
    // For a folder ending in "/src/tessorn/", `last` is at the final "n" and `before` at the slash
    // ahead of "tessorn", so the piece between them is the folder's own name.
    const size_t before = program.find_last_of("/\\", last);
    EXPECT_EQ(program.substr(before + 1, last - before), "tessorn") << program;
    // The path must be absolute: it starts with a separator or has a drive letter and colon.
    EXPECT_TRUE(program[0] == '/' || program[0] == '\\' || program[1] == ':') << program;
    // The two work folders arrive here by a detour: they take the instrument and macro folders,
    // which have themselves fallen back to the program's folder.
    for (DirectoryId id : {kInstrDir, kMacroDir, kEnsWorkDir, kInstrWorkDir, kMacroWorkDir, kAudioWorkDir,
                           kTablePath, kAkaiPath, kImagePath})
        EXPECT_EQ(Folder(id), program) << DirectorySettingName(id);
    EXPECT_EQ(Folder(kTmpDir), AsFolder(GetTempFolderName()->GetDirectory().GetText()));
    EXPECT_EQ(Folder(kSnapShotFilesWorkDir), "");
    // The editor is a file, so its whole path is compared instead of its folder.
    EXPECT_EQ(Directory(kEditorPath)->path(), "");

    // A user's choice during the run is what the exit stores.
    Directory(kAudioWorkDir)->setDirectory(AsFolder(program + "Samples"));
    // Read back before the save, which frees the folder object.
    const std::string samples = Folder(kAudioWorkDir);
    SaveDirectorySettings(store.get());
    EXPECT_FALSE(AreDirectorySettingsLoaded());
    EXPECT_EQ(Directory(kInstrDir), nullptr);
    // 26 is the last valid index, so null here comes from the freed colours and not from the range
    // check.
    EXPECT_EQ(StandardColor(26), nullptr);
    for (int i = 0; i < kDirectoryCount; ++i) {
        const auto id = static_cast<DirectoryId>(i);
        // The snapshot folder and the editor are expected as "", not "(absent)": the exit writes
        // empty values as well.
        const std::string expected = id == kSnapShotFilesWorkDir || id == kEditorPath ? ""
                                     : id == kAudioWorkDir                            ? samples
                                     : id == kTmpDir ? AsFolder(GetTempFolderName()->GetDirectory().GetText())
                                                     : program;
        EXPECT_EQ(Stored(id), expected) << DirectorySettingName(id);
    }
}

TEST_F(DirectorySettingsTest, TheExitKeepsTheWorkFoldersThatTheProgramMovedDuringTheRun) {
    const std::string songs = AsFolder(ProgramFolder() + "Songs");
    const std::string chosen = AsFolder(ProgramFolder() + "Chosen");
    // The load remembers this text, and the save compares the store with it to notice a move.
    store->writeString("EnsWorkDir", AsFolder(ProgramFolder() + "Start"), false);
    LoadDirectorySettings(store.get());
    // Opening an ensemble moves its folder in the store; the preferences change another in memory.
    store->writeString("EnsWorkDir", songs, false);
    // Nothing was stored for this folder at the load, so the remembered text is empty and any text
    // found at the exit counts as a move.
    store->writeString("InstrWorkDir", songs, false);
    *Directory(kMacroWorkDir) = Picked(chosen);
    SaveDirectorySettings(store.get());
    EXPECT_EQ(Stored(kEnsWorkDir), songs);
    EXPECT_EQ(Stored(kInstrWorkDir), songs);
    // The store still had no value for this folder at the exit, so the one chosen in memory was
    // kept and written.
    EXPECT_EQ(Stored(kMacroWorkDir), chosen);
    EXPECT_EQ(Stored(kAudioWorkDir), ProgramFolder());

    // After the preferences wrote a folder, a later move in the store still counts.
    LoadDirectorySettings(store.get());
    *Directory(kEnsWorkDir) = Picked(chosen);
    // The write must also renew the remembered text. The second load read `songs`, left by the
    // first save; compared with that, the next move to `songs` would look like no change and
    // `chosen` would win.
    WriteDirectorySettings(store.get());
    store->writeString("EnsWorkDir", songs, false);
    SaveDirectorySettings(store.get());
    EXPECT_EQ(Stored(kEnsWorkDir), songs);
}

// Work folders take their default from the library folders read before them, so in DirectoryId
// kInstrDir and kMacroDir must stay ahead of their work folders.
TEST_F(DirectorySettingsTest, WorkFoldersFollowTheirLibraryAndTheMachineValuesCount) {
    const std::string instruments = AsFolder(ProgramFolder() + "Instruments");
    const std::string macros = AsFolder(ProgramFolder() + "Macros");
    const std::string editor = ProgramFolder() + "editor.exe";
    store->writeString("InstrDir", instruments, false);
    store->writeString("MacroDir", macros, true); // only the machine has it
    store->writeString("EnsWorkDir", "", false);  // empty: the default
    store->writeString("EditorPath", editor, false);
    LoadDirectorySettings(store.get());
    EXPECT_EQ(Folder(kInstrDir), instruments);
    EXPECT_EQ(Folder(kInstrWorkDir), instruments);
    EXPECT_EQ(Folder(kMacroDir), macros);
    EXPECT_EQ(Folder(kMacroWorkDir), macros);
    EXPECT_EQ(Folder(kEnsWorkDir), ProgramFolder());
    EXPECT_EQ(Directory(kEditorPath)->path(), editor);

    // A second load before the save changes nothing.
    QX::GP::FileName* before = Directory(kInstrDir);
    // A load that read the store again would now give "Other" and a new folder object; the pointer
    // and the text are both checked against that.
    store->writeString("InstrDir", AsFolder(ProgramFolder() + "Other"), false);
    LoadDirectorySettings(store.get());
    EXPECT_EQ(Directory(kInstrDir), before);
    EXPECT_EQ(Folder(kInstrDir), instruments);
    // The save writes only user values and would leave this machine value in the store.
    store->deleteValue("MacroDir", true);
}

// The Insert menus' libraries are read from the two library folders at the start and emptied at
// the exit.
TEST_F(DirectorySettingsTest, TheLoadReadsBothLibrariesAndTheSaveEmptiesThem) {
    namespace fs = std::filesystem;
    // The library is stopped at the end only if this test started it, since other tests in the
    // same process may rely on it.
    const bool startedLibrary = !QX::GP::isStarted();
    if (startedLibrary) {
        ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
    }
    RegisterModuleFileTypesOnce();
    const fs::path folder = fs::temp_directory_path() / "tessorn_directory_libraries";
    // Files left by a run that broke off would add entries and upset the counts below.
    fs::remove_all(folder);
    fs::create_directories(folder / "Instruments" / "Leads");
    fs::create_directories(folder / "Macros");
    // Saw.ism lies one level down to show that the search enters subfolders. Pad.ism among the
    // macros is the wrong type there and must not show up in the macro menu. The contents don't
    // matter, only the names.
    for (const fs::path& file :
         {folder / "Instruments" / "Pad.ism", folder / "Instruments" / "Leads" / "Saw.ism",
          folder / "Macros" / "Pair.mdl", folder / "Macros" / "Pad.ism"})
        std::ofstream(file) << "x";
    store->writeString("InstrDir", (folder / "Instruments").string(), false);
    store->writeString("MacroDir", (folder / "Macros").string(), false);

    LoadDirectorySettings(store.get());
    // Instruments are numbered from 10000, so two files take 10000 and 10001, and 10002 must find
    // nothing.
    const InstrumentMenuNode* first = InstrumentLibraryRoot().FindValue(10000);
    const InstrumentMenuNode* second = InstrumentLibraryRoot().FindValue(10001);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Numbered in the order the folder search meets them, which the file system decides.
    std::set<std::string> files{first->File().fileName(), second->File().fileName()};
    EXPECT_EQ(files, (std::set<std::string>{"Pad.ism", "Saw.ism"}));
    EXPECT_EQ(InstrumentLibraryRoot().FindValue(10002), nullptr);
    ASSERT_EQ(MacroLibraryRoot().Children().size(), 1u) << "macros only";
    // Macros have a number range of their own, starting at 8000.
    EXPECT_EQ(MacroLibraryRoot().Children()[0]->Value(), 8000);

    // Saved here and not left to TearDown, so that the emptied roots can be checked and the load
    // is undone before the library stops.
    SaveDirectorySettings(store.get());
    EXPECT_TRUE(InstrumentLibraryRoot().Children().empty());
    EXPECT_TRUE(MacroLibraryRoot().Children().empty());
    fs::remove_all(folder);
    if (startedLibrary) QX::GP::exit();
}

TEST_F(DirectorySettingsTest, TheStandardColoursInOrder) {
    LoadDirectorySettings(store.get());
    // A separate copy of the table, so that a changed or moved colour fails the test. Entries 0
    // and 17 hold the same value, and only their addresses can show that they are two cells.
    const uint32_t expected[kStandardColorCount] = {
        0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFC0C0C0, 0xFF800000, 0xFFFF0000, 0xFF008000,
        0xFF00C000, 0xFF00FF00, 0xFF000080, 0xFF0000FF, 0xFF808000, 0xFFFFFF00, 0xFF800080,
        0xFFFF00FF, 0xFF008080, 0xFF00FFFF, 0xFF000000, 0xFFBDBCB5, 0xFFFFA000, 0xFFFFD535,
        0xFFAF7F2E, 0xFF4C4C4C, 0xFF0A0046, 0xFFFF0000, 0xFF303030, 0xFF939393};
    for (int i = 0; i < kStandardColorCount; ++i) {
        ASSERT_NE(StandardColor(i), nullptr) << i;
        EXPECT_EQ(*StandardColor(i), expected[i]) << i;
    }
    // The indices just outside the range, -1 and 27, give null even while the colours are loaded.
    EXPECT_EQ(StandardColor(-1), nullptr);
    EXPECT_EQ(StandardColor(kStandardColorCount), nullptr);
    // Each colour has a cell of its own.
    EXPECT_NE(StandardColor(0), StandardColor(17));
}

// The load sets up the ensemble's shared tables and the save gives them back.
TEST_F(DirectorySettingsTest, TheLoadTakesTheSharedTablesAndTheSaveGivesThemBack) {
    // Tables left by an earlier test would make the check after the load pass without the load
    // having done anything.
    ExitSharedTables();
    ASSERT_FALSE(SharedTablesExist());
    LoadDirectorySettings(store.get());
    EXPECT_TRUE(SharedTablesExist());
    SaveDirectorySettings(store.get());
    EXPECT_FALSE(SharedTablesExist());
}

} // namespace
