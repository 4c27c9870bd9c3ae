/*
 * Checks the searches of the file name collection by the element they hand out and by the position
 * they leave behind. Most cases set the types by hand and need no files, because the comparison
 * uses the stored handle. The lookup of Unknown elements is the exception and works on a temporary
 * folder in which just one of the named files is created. Several calls in a row share one
 * position, so their order is part of each test.
 */
#include "Files/FileNameColl_GP.h"

#include "Files/FileTypeManager_GP.h"
#include "Files/FilesTestSupport_test.h"

#include <gtest/gtest.h>

using QX::GP::FileName;
using QX::GP::FileNameColl;
using QX::GP::FileTypeGroupHandle;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

namespace {

FileTypeHandle standard(int index) {
    return FileTypeManager::getStandardType(index);
}
FileTypeGroupHandle group(int index) {
    return FileTypeManager::getGroup(index);
}

// The constructor leaves a file name untyped whatever its extension, so the type is set explicitly
// and may differ from what the extension suggests.
FileName typed(const std::string& path, FileTypeHandle type) {
    FileName n(path);
    n.setFileType(type);
    return n;
}

class FileNameCollTest : public ::testing::Test {
protected:
    // The handles are fetched from the registry, so it has to be started before a test asks for
    // one.
    void SetUp() override { files_test::startRegistry(); }
};

TEST_F(FileNameCollTest, FindNextOfType) {
    const FileTypeHandle wav = standard(QX::GP::kStandardTypeWav);
    FileNameColl coll;
    coll.push_back(typed("C:\\a.mid", standard(QX::GP::kStandardTypeMidi)));
    coll.push_back(typed("C:\\b.wav", wav));
    coll.push_back(typed("C:\\c.wav", wav));
    // The position runs 0, 2, 3: index 0 is skipped, b.wav at index 1 leaves 2, and c.wav at index
    // 2 leaves 3, the size of the collection.
    std::size_t pos = 0;
    FileName out;
    ASSERT_TRUE(coll.findNextOfType(wav, pos, out));
    EXPECT_EQ(out.path(), "C:\\b.wav");
    EXPECT_EQ(out.fileType(), wav);
    EXPECT_EQ(pos, 2u);
    ASSERT_TRUE(coll.findNextOfType(wav, pos, out));
    EXPECT_EQ(out.path(), "C:\\c.wav");
    EXPECT_EQ(pos, 3u);
    EXPECT_FALSE(coll.findNextOfType(wav, pos, out));
    EXPECT_EQ(pos, 3u);
    pos = 0;
    // A failed search also moves the position, here from 0 to 3, so it must be reset before
    // another search from the start.
    EXPECT_FALSE(coll.findNextOfType(standard(QX::GP::kStandardTypeGif), pos, out));
    EXPECT_EQ(pos, 3u);
    pos = 7; // beyond the end
    EXPECT_FALSE(coll.findNextOfType(wav, pos, out));
    EXPECT_EQ(pos, 3u);
}

TEST_F(FileNameCollTest, AnyTypeAndContains) {
    FileNameColl coll;
    coll.push_back(typed("C:\\a.gif", standard(QX::GP::kStandardTypeGif)));
    coll.push_back(typed("C:\\b.aif", standard(QX::GP::kStandardTypeAiff)));
    // This text gives a file name with a null type, which is not the same as the Unknown type.
    coll.push_back(FileName("C:\\none"));
    const FileTypeHandle audio[] = {standard(QX::GP::kStandardTypeWav), standard(QX::GP::kStandardTypeAiff)};
    const FileTypeHandle midi[] = {standard(QX::GP::kStandardTypeMidi)};
    std::size_t pos = 0;
    FileName out;
    ASSERT_TRUE(coll.findNextOfAnyType(std::begin(audio), std::end(audio), pos, out));
    EXPECT_EQ(out.path(), "C:\\b.aif");
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(coll.findNextOfAnyType(std::begin(audio), std::end(audio), pos, out));
    EXPECT_EQ(pos, 3u);

    EXPECT_TRUE(coll.containsAnyType(std::begin(audio), std::end(audio)));
    EXPECT_FALSE(coll.containsAnyType(std::begin(midi), std::end(midi)));
    EXPECT_TRUE(coll.containsType(standard(QX::GP::kStandardTypeGif)));
    EXPECT_TRUE(coll.containsType(FileTypeHandle())); // the untyped element
    EXPECT_FALSE(coll.containsType(standard(QX::GP::kStandardTypeWav)));
    EXPECT_TRUE(coll.containsGroup(group(QX::GP::kStandardGroupAudio)));
    EXPECT_FALSE(coll.containsGroup(group(QX::GP::kStandardGroupMidi)));
    EXPECT_FALSE(coll.containsGroup(FileTypeGroupHandle())); // all files: the Unknown type only
    // The stored Unknown type is a member of the group of all files, whereas the null type of
    // C:\none is not.
    coll.push_back(typed("C:\\x.txt", standard(QX::GP::kStandardTypeUnknown)));
    EXPECT_TRUE(coll.containsGroup(FileTypeGroupHandle()));
    // An empty collection has no element to compare, so even the null handle that matched above is
    // not found.
    EXPECT_FALSE(FileNameColl().containsType(FileTypeHandle()));
}

// An element of the Unknown type also matches a group through the type of its extension, when
// the file exists; it is handed out as it is.
TEST_F(FileNameCollTest, FindNextOfGroupLooksUpUnknownFiles) {
    files_test::TempFolder folder;
    folder.makeFile("found.aif");
    const FileTypeHandle unknown = standard(QX::GP::kStandardTypeUnknown);
    FileNameColl coll;
    // Unknown like found.aif and with the same extension, but never created, so the lookup yields
    // no audio type and the search passes over it.
    coll.push_back(typed(folder.path("missing.aif"), unknown));
    coll.push_back(typed(folder.path("x.mid"), standard(QX::GP::kStandardTypeMidi)));
    coll.push_back(typed(folder.path("found.aif"), unknown));
    // This file is not created either; its stored type is a member of the audio group, so no
    // lookup is needed.
    coll.push_back(typed(folder.path("typed.wav"), standard(QX::GP::kStandardTypeWav)));

    std::size_t pos = 0;
    FileName out;
    ASSERT_TRUE(coll.findNextOfGroup(group(QX::GP::kStandardGroupAudio), pos, out));
    EXPECT_EQ(out.fileName(), "found.aif");
    EXPECT_EQ(out.fileType(), unknown);
    // Indexes 0 and 1 are passed over and the match is at index 2, which leaves 3; typed.wav at
    // index 3 then leaves 4.
    EXPECT_EQ(pos, 3u);
    ASSERT_TRUE(coll.findNextOfGroup(group(QX::GP::kStandardGroupAudio), pos, out));
    EXPECT_EQ(out.fileName(), "typed.wav");
    EXPECT_FALSE(coll.findNextOfGroup(group(QX::GP::kStandardGroupAudio), pos, out));
    EXPECT_EQ(pos, 4u);

    pos = 0;
    // The Unknown element at index 0 is tried first and fails its lookup, then x.mid matches by
    // its stored type.
    ASSERT_TRUE(coll.findNextOfGroup(group(QX::GP::kStandardGroupMidi), pos, out));
    EXPECT_EQ(out.fileName(), "x.mid");
    // The group of all files holds the Unknown type: the first Unknown element.
    pos = 0;
    ASSERT_TRUE(coll.findNextOfGroup(FileTypeGroupHandle(), pos, out));
    EXPECT_EQ(out.fileName(), "missing.aif");
    // containsGroup does not look extensions up.
    FileNameColl unknowns;
    // Copying found.aif keeps its Unknown type, so the element that findNextOfGroup accepted for
    // this group is put to containsGroup unchanged.
    unknowns.push_back(coll[2]);
    EXPECT_FALSE(unknowns.containsGroup(group(QX::GP::kStandardGroupAudio)));
}

} // namespace
