/*
 * Checks the registry through its public functions: the standard tables, lookup by extension, an
 * application scope from opening to removal, the types of files on disk, and a stop followed by a
 * restart. Because the registry is process-wide, the fixture starts it before each test, and
 * afterwards removes the scope the test left in mAppScope and starts the registry again. Handles
 * are compared by identity, so expected handles are read from the registry itself.
 */
#include "Files/FileTypeManager_GP.h"

#include "Files/FileName_GP.h"
#include "Files/FilesTestSupport_test.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using QX::GP::FileName;
using QX::GP::FileTypeGroupHandle;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

namespace {

FileTypeHandle standard(int index) {
    return FileTypeManager::getStandardType(index);
}

class FileTypeManagerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can rely
    // on a started registry.
    void SetUp() override { files_test::startRegistry(); }
    void TearDown() override {
        // Leave the registry as the next test expects it: started, no scope of a test left.
        if (mAppScope) FileTypeManager::removeRegistration(*mAppScope);
        files_test::startRegistry();
    }
    // Opens, fills and closes a scope of the test, removed at the end of the test.
    template <typename Fill> FileTypeManager::RegistrationMark appScope(Fill fill) {
        const auto mark = FileTypeManager::beginRegistration();
        fill();
        FileTypeManager::endRegistration(mark);
        mAppScope = mark;
        return mark;
    }
    // Holds one mark, so a test can use appScope once; a second call would overwrite the first
    // mark, and TearDown could not remove that scope.
    std::optional<FileTypeManager::RegistrationMark> mAppScope;
};

TEST_F(FileTypeManagerTest, StandardTypes) {
    // Rows follow the standard indexes. The order of the extensions counts too, as the first is
    // the default.
    struct Row {
        const char* name;
        const char* plural;
        std::vector<std::string> extensions;
    } const rows[] = {
        {"Unknown", "All Files", {"*"}},
        {"Directory", "Directories", {"*"}},
        {"Volume", "Volumes", {"*"}},
        {"WAV File", "WAV Files", {"wav"}},
        {"AIFF File", "AIFF Files", {"aif", "aiff"}},
        {"SD2 File", "SD2 Files", {"sd2"}},
        {"MIDI File", "MIDI Files", {"mid"}},
        {"Executable File", "Executable Files", {"exe", "com"}},
        {"Dynamic Link Library", "Dynamic Link Libraries", {"dll"}},
        {"GIF File", "GIF Files", {"gif"}},
        {"Bitmap File", "Bitmap Files", {"bmp"}},
        {"Picture File", "Picture Files", {"pic"}},
    };
    for (int i = 0; i < QX::GP::kStandardTypeCount; ++i) {
        SCOPED_TRACE(i);
        const FileTypeHandle t = standard(i);
        // Ends the test on a null handle, since the following lines go through its pointer.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->name(), rows[i].name);
        EXPECT_EQ(t->pluralName(), rows[i].plural);
        EXPECT_EQ(t->extensions(), rows[i].extensions);
        // Every type has a group of its own, of the same names, led by the type.
        const FileTypeGroupHandle own(t);
        ASSERT_TRUE(own);
        EXPECT_EQ(own, t->group());
        EXPECT_EQ(own->name(), rows[i].name);
        EXPECT_EQ(own->pluralName(), rows[i].plural);
        ASSERT_FALSE(own->members().empty());
        EXPECT_EQ(own->members().front(), t);
    }
    EXPECT_TRUE(standard(-1).isNull());
    EXPECT_TRUE(standard(QX::GP::kStandardTypeCount).isNull());
    // The null handle stands for Unknown, whose one extension is "*".
    EXPECT_EQ(FileTypeManager::defaultExtension(FileTypeHandle()), "*");
    EXPECT_EQ(FileTypeManager::defaultExtension(standard(QX::GP::kStandardTypeAiff)), "aif");
}

TEST_F(FileTypeManagerTest, StandardGroups) {
    using V = std::vector<FileTypeHandle>;
    // Members are compared in the order they were added. Sample and Bitmap are empty because init
    // gives them no types.
    struct Row {
        const char* name;
        const char* plural;
        V members;
    } const rows[] = {
        {"Unknown", "All Files", V{standard(0)}},
        {"Audio File", "Audio Files", V{standard(3), standard(4)}},
        {"Sample File", "Sample Files", V{}},
        {"Bitmap File", "Bitmap Files", V{}},
        {"Midi Sequence", "Midi Sequences", V{standard(6)}},
    };
    for (int i = 0; i < QX::GP::kStandardGroupCount; ++i) {
        SCOPED_TRACE(i);
        const FileTypeGroupHandle g = FileTypeManager::getGroup(i);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->name(), rows[i].name);
        EXPECT_EQ(g->pluralName(), rows[i].plural);
        EXPECT_EQ(g->members(), rows[i].members);
    }
    EXPECT_EQ(FileTypeManager::getGroup(0), standard(0)->group());
    // Two groups are named "Bitmap File": the empty standard group, and the own group of the
    // Bitmap type, which holds that type. Their names agree but their handles differ.
    EXPECT_NE(FileTypeManager::getGroup(QX::GP::kStandardGroupBitmap),
              standard(QX::GP::kStandardTypeBitmap)->group());
    EXPECT_EQ(FileTypeManager::groupOrAll(FileTypeGroupHandle()), FileTypeManager::getGroup(0));
    EXPECT_EQ(FileTypeGroupHandle(FileTypeHandle()), FileTypeManager::getGroup(0));
    EXPECT_TRUE(FileTypeManager::getGroup(5).isNull());
}

TEST_F(FileTypeManagerTest, TypesByExtension) {
    // The rows cover differing case, second extensions ("aiff", "COM") and texts that no entry
    // equals: "txt", the empty text and "wa", which is only the start of "wav".
    struct Row {
        const char* extension;
        int first;  // findTypeByExtension
        int unique; // findUniqueTypeByExtension, -1 for the null handle
    } const rows[] = {
        {"wav", 3, 3},   {"WAV", 3, 3}, {"AIF", 4, 4}, {"aiff", 4, 4}, {"Aiff", 4, 4}, {"sd2", 5, 5},
        {"mid", 6, 6},   {"exe", 7, 7}, {"COM", 7, 7}, {"dll", 8, 8},  {"gif", 9, 9},  {"bmp", 10, 10},
        {"pic", 11, 11}, {"txt", 0, 0}, {"", 0, 0},    {"wa", 0, 0},   {"*", 0, -1}, // Unknown, Directory,
                                                                                     // Volume
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.extension);
        EXPECT_EQ(FileTypeManager::findTypeByExtension(r.extension), standard(r.first));
        EXPECT_EQ(FileTypeManager::findUniqueTypeByExtension(r.extension),
                  r.unique < 0 ? FileTypeHandle() : standard(r.unique));
    }
}

TEST_F(FileTypeManagerTest, ApplicationScope) {
    FileTypeHandle text, other;
    FileTypeGroupHandle docs;
    const auto mark = appScope([&] {
        // A second opening while the first scope is open is refused; adding still works.
        const auto refused = FileTypeManager::beginRegistration();
        EXPECT_EQ(refused.depth, -1);
        EXPECT_EQ(refused.typeCount, -1);
        EXPECT_EQ(refused.groupCount, -1);
        text = FileTypeManager::addType("Text File", "Text Files", "txt", "TEXT");
        other = FileTypeManager::addType("Wave Take", "Wave Takes", "take", "TAKE");
        // Differs from the standard "wav" only in case, so that text now has two matching entries.
        FileTypeManager::addExtension(other, "WAV");
        docs = FileTypeManager::addGroup("Document", "Documents");
        FileTypeManager::addTypeToGroup(text, docs);
        // Puts a type of this scope into a group of the library's scope, the case in which
        // removeRegistration has to clean up a group that stays.
        FileTypeManager::addTypeToGroup(text, FileTypeManager::getGroup(QX::GP::kStandardGroupSample));
        FileTypeManager::endRegistration(refused); // ignored
    });
    EXPECT_EQ(mark.depth, 1);
    EXPECT_EQ(mark.typeCount, QX::GP::kStandardTypeCount);
    // Twelve own groups plus Audio, Sample, Bitmap and Midi, 16 in all; group 0 is Unknown's own
    // and adds none.
    EXPECT_EQ(mark.groupCount, QX::GP::kStandardTypeCount + 4);
    ASSERT_TRUE(text);
    ASSERT_TRUE(docs);
    EXPECT_EQ(FileTypeManager::findTypeByExtension("TXT"), text);
    EXPECT_EQ(docs->members(), std::vector<FileTypeHandle>{text});
    // "wav" now belongs to two types: the first registered wins, no type is unique.
    EXPECT_EQ(FileTypeManager::findTypeByExtension("wav"), standard(QX::GP::kStandardTypeWav));
    EXPECT_TRUE(FileTypeManager::findUniqueTypeByExtension("wav").isNull());

    // Nothing is added outside a scope.
    EXPECT_TRUE(FileTypeManager::addType("Late", "Lates", "late", "LATE").isNull());
    EXPECT_TRUE(FileTypeManager::addGroup("Late", "Lates").isNull());

    // The library's scope cannot be removed while the application's is registered.
    FileTypeManager::removeRegistration(0, 0, 0);
    // Two scopes are registered, so depth is 2, and the 0 + 1 of the mark just passed does not
    // match it.
    EXPECT_TRUE(standard(0));
    EXPECT_EQ(FileTypeManager::findTypeByExtension("wav"), standard(QX::GP::kStandardTypeWav));
    // A mark that is not the most recent scope's is refused too.
    FileTypeManager::removeRegistration(mark.depth + 1, mark.typeCount, mark.groupCount);
    EXPECT_EQ(FileTypeManager::findTypeByExtension("txt"), text);

    FileTypeManager::removeRegistration(mark);
    // The mark is used up; emptying the optional keeps TearDown from passing it a second time.
    mAppScope.reset();
    EXPECT_EQ(FileTypeManager::findTypeByExtension("txt"), standard(0));
    // The "WAV" entry went away with its type, which leaves a single match again.
    EXPECT_EQ(FileTypeManager::findUniqueTypeByExtension("wav"), standard(QX::GP::kStandardTypeWav));
    // A standard group that was given an application type no longer holds it.
    EXPECT_TRUE(FileTypeManager::getGroup(QX::GP::kStandardGroupSample)->members().empty());
    // The next scope starts at the same depth again.
    const auto again = FileTypeManager::beginRegistration();
    // The removal took the depth from 2 back to 1.
    EXPECT_EQ(again.depth, 1);
    EXPECT_EQ(again.typeCount, QX::GP::kStandardTypeCount);
    FileTypeManager::endRegistration(again);
    FileTypeManager::removeRegistration(again);
}

TEST_F(FileTypeManagerTest, TypeOfFile) {
    files_test::TempFolder folder;
    folder.makeFile("beat.AIFF");
    folder.makeFile("notes.txt");
    folder.makeFile("plain");

    FileName beat(folder.path("beat.AIFF"));
    EXPECT_TRUE(FileTypeManager::getTypeOfFile(beat));
    EXPECT_EQ(beat.fileType(), standard(QX::GP::kStandardTypeAiff));
    EXPECT_FALSE(FileTypeManager::getTypeOfFile(beat)); // unchanged

    FileName notes(folder.path("notes.txt"));
    // No type has "txt", so the lookup gives Unknown, a real type and not the null handle; setting
    // it counts as a change.
    EXPECT_TRUE(FileTypeManager::getTypeOfFile(notes));
    EXPECT_EQ(notes.fileType(), standard(0));

    FileName plain(folder.path("plain"));
    // Without an extension there is no lookup, so the type stays null and does not become Unknown.
    EXPECT_FALSE(FileTypeManager::getTypeOfFile(plain));
    EXPECT_TRUE(plain.fileType().isNull());

    FileName missing(folder.path("missing.wav"));
    EXPECT_FALSE(FileTypeManager::getTypeOfFile(missing));
    EXPECT_TRUE(missing.fileType().isNull());

    // A directory name already has its type; the call turns down its kind and leaves that type in
    // place.
    FileName dir = folder.dir();
    EXPECT_FALSE(FileTypeManager::getTypeOfFile(dir));
    EXPECT_EQ(dir.fileType(), standard(QX::GP::kStandardTypeDirectory));

    // An extension of two types leaves the name alone.
    appScope([] { FileTypeManager::addType("Other AIFF", "Other AIFFs", "aiff", "AIF2"); });
    // A new name is needed, since beat already carries the AIFF type. The lookup now meets two
    // "aiff" entries and answers null.
    FileName again(folder.path("beat.AIFF"));
    EXPECT_FALSE(FileTypeManager::getTypeOfFile(again));
    EXPECT_TRUE(again.fileType().isNull());
}

// Stopping releases everything and forgets the old handles; a restart begins afresh, also when
// the application failed to remove its scope.
TEST_F(FileTypeManagerTest, ExitAndRestart) {
    // This scope gets closed but not removed, so exit meets depth 2, cannot remove the library's
    // scope by its mark and has to clear the vectors directly.
    const auto mark = FileTypeManager::beginRegistration();
    ASSERT_TRUE(FileTypeManager::addType("Left Over", "Left Overs", "left", "LEFT"));
    FileTypeManager::endRegistration(mark);

    FileTypeManager::exit();
    EXPECT_FALSE(FileTypeManager::isStarted());
    EXPECT_TRUE(standard(QX::GP::kStandardTypeDirectory).isNull());
    EXPECT_TRUE(FileTypeManager::getGroup(0).isNull());
    // While the registry is stopped a directory name gets the null type; after the restart below
    // the same text gets Directory.
    EXPECT_EQ(FileName("C:\\dir\\").fileType(), FileTypeHandle());
    EXPECT_TRUE(FileTypeManager::addType("No", "Nos", "no", "NONO").isNull());
    FileTypeManager::exit(); // a second stop does nothing

    ASSERT_TRUE(FileTypeManager::init());
    EXPECT_TRUE(FileTypeManager::init());
    EXPECT_EQ(FileTypeManager::findTypeByExtension("left"), standard(0));
    EXPECT_EQ(FileName("C:\\dir\\").fileType(), standard(QX::GP::kStandardTypeDirectory));
    const auto fresh = FileTypeManager::beginRegistration();
    // Shows that exit brought the depth back to 0: init raises it to 1, and the new scope takes
    // that value.
    EXPECT_EQ(fresh.depth, 1);
    EXPECT_EQ(fresh.typeCount, QX::GP::kStandardTypeCount);
    FileTypeManager::endRegistration(fresh);
    FileTypeManager::removeRegistration(fresh);

    // This time only the library's scope is registered, so exit can remove it by its mark before
    // clearing the rest.
    FileTypeManager::exit();
    ASSERT_TRUE(FileTypeManager::init());
    EXPECT_EQ(FileTypeManager::findTypeByExtension("aiff"), standard(QX::GP::kStandardTypeAiff));
}

} // namespace
