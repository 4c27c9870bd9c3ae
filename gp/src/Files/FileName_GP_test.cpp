/*
 * Checks how a path text is split into volume, directory, base name and extension, how the kind
 * follows from the parts present, and how each setter changes the joined path. The tests build
 * names from literal texts and read the parts back. The registry is started first because
 * directory and volume names carry standard types that are looked up there. The lead-byte test is
 * shared by the whole class, so the test that swaps it also puts the previous one back.
 */
#include "Files/FileName_GP.h"

#include "Files/FileTypeManager_GP.h"
#include "Files/FilesTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

using QX::GP::FileName;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

namespace {

FileTypeHandle standard(int index) {
    return FileTypeManager::getStandardType(index);
}

class FileNameTest : public ::testing::Test {
protected:
    void SetUp() override { files_test::startRegistry(); }
};

// One row of the parse table. The directory keeps its separators and the extension its dot, so
// volume, directory, base name and extension joined in that order give the path again.
struct ParseCase {
    const char* input;
    const char* path; // stored path after the separators are normalised
    const char* volume;
    const char* directory;
    const char* baseName;
    const char* extension;
    // 0 nothing, 1 file, 2 directory, 3 volume. A base name makes a file; without one, a directory
    // part makes a directory, so "C:\" is 2 while "C:" is 3.
    int kind;
    bool valid; // answer of assignRaw on an empty name
};

TEST_F(FileNameTest, ParseTable) {
    // The extension starts at the last dot of the last part, unless that dot comes first:
    // "x.tar.gz" gives "x.tar" and ".gz", but ".hidden" is base name as a whole. A dot in a folder
    // does not count, as "C:\v1.2\file" shows.
    const ParseCase cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt", 1, true},
        {"C:/Data/song.WAV", "C:\\Data\\song.WAV", "C:", "\\Data\\", "song", ".WAV", 1, true},
        {"a/b\\c.d", "a\\b\\c.d", "", "a\\b\\", "c", ".d", 1, true},
        {"\\\\server\\share\\x.y", "\\\\server\\share\\x.y", "\\\\server\\share", "\\", "x", ".y", 1, true},
        {"\\\\srv\\share\\dir\\a.txt", "\\\\srv\\share\\dir\\a.txt", "\\\\srv\\share", "\\dir\\", "a", ".txt",
         1, true},
        {"//srv/share/a", "\\\\srv\\share\\a", "\\\\srv\\share", "\\", "a", "", 1, true},
        {"\\\\srv\\share", "\\\\srv\\share", "\\\\srv\\share", "", "", "", 3, true},
        {"\\\\srv\\share\\", "\\\\srv\\share\\", "\\\\srv\\share", "\\", "", "", 2, true},
        {".hidden", ".hidden", "", "", ".hidden", "", 1, false}, // no folder
        {"D:\\music\\.hidden", "D:\\music\\.hidden", "D:", "\\music\\", ".hidden", "", 1, true},
        {"..\\up", "..\\up", "", "..\\", "up", "", 1, true},
        {"C:\\dir\\", "C:\\dir\\", "C:", "\\dir\\", "", "", 2, true},
        {"C:\\dir\\noext", "C:\\dir\\noext", "C:", "\\dir\\", "noext", "", 1, true},
        {"D:\\music\\x.tar.gz", "D:\\music\\x.tar.gz", "D:", "\\music\\", "x.tar", ".gz", 1, true},
        {"C:\\x\\a..b", "C:\\x\\a..b", "C:", "\\x\\", "a.", ".b", 1, true},
        {"C:\\v1.2\\file", "C:\\v1.2\\file", "C:", "\\v1.2\\", "file", "", 1, true},
        {"C:", "C:", "C:", "", "", "", 3, true},
        {"C:\\", "C:\\", "C:", "\\", "", "", 2, true},
        {"", "", "", "", "", "", 0, true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const FileName n(c.input);
        EXPECT_EQ(n.path(), c.path);
        EXPECT_EQ(n.volume(), c.volume);
        EXPECT_EQ(n.directory(), c.directory);
        EXPECT_EQ(n.baseName(), c.baseName);
        EXPECT_EQ(n.extension(), c.extension);
        EXPECT_EQ(n.kind(), c.kind);
        // The folder part and the file part must join to the whole path, also for volumes and the
        // empty name.
        EXPECT_EQ(n.getDirectoryPath() + n.fileName(), n.path());
        // assignRaw keeps the kind the object already has and validates against it, so each row
        // needs a fresh name without a kind.
        FileName raw;
        EXPECT_EQ(raw.assignRaw(c.input), c.valid);
    }
}

TEST_F(FileNameTest, DirectoriesAndVolumesCarryTheirStandardTypes) {
    EXPECT_EQ(FileName("C:\\dir\\").fileType(), standard(QX::GP::kStandardTypeDirectory));
    EXPECT_EQ(FileName("C:").fileType(), standard(QX::GP::kStandardTypeVolume));
    // Parsing does not look the extension up: a .wav file has a null type until one is set.
    EXPECT_TRUE(FileName("C:\\dir\\f.wav").fileType().isNull());

    FileName v;
    // The same text parsed by the constructor is a directory; setVolume makes it a volume and
    // drops the '\' from the volume part.
    v.setVolume("C:\\");
    EXPECT_EQ(v.kind(), QX::GP::kKindVolume);
    EXPECT_EQ(v.volume(), "C:");
    EXPECT_EQ(v.path(), "C:\\"); // a volume's path is left as given
    EXPECT_EQ(v.fileType(), standard(QX::GP::kStandardTypeVolume));
}

// Parts longer than the limit are never cut (a cut directory names another folder): the name
// keeps them whole and fails validation.
TEST_F(FileNameTest, OverlongPartsAreKeptWholeAndInvalid) {
    // The limit itself still passes, and one character more fails.
    const std::string limit(FileName::kMaxPartLength, 'n');
    const std::string over(FileName::kMaxPartLength + 1, 'n');
    // 1 + 200 + 1 + 100 + 1 = 303 characters. The directory is measured as one part with its
    // separators, not folder by folder.
    const std::string longDir = "\\" + std::string(200, 'd') + "\\" + std::string(100, 'e') + "\\";
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"C:\\x\\" + limit + ".txt", true},
        {"C:\\x\\" + over + ".txt", false},        // base name
        {"C:\\x\\f." + over, false},               // extension
        {"C:" + longDir + "f.txt", false},         // directory
        {"\\\\" + over + "\\share\\f.txt", false}, // volume
        {"C:" + longDir, false},                   // directory name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        FileName n;
        EXPECT_EQ(n.assignRaw(c.text), c.valid);
        EXPECT_EQ(n.path(), c.text);
        EXPECT_EQ(n.getDirectoryPath() + n.fileName(), c.text);
    }
    FileName n("C:" + longDir + "f.txt");
    EXPECT_EQ(n.directory(), longDir);
    std::string element;
    // The answer is the index of the '\' before the last folder: the leading '\' is at 0, the 200
    // letters at 1 to 200, so this one is at 201.
    EXPECT_EQ(n.getPathElement(-1, element, true), 201);
    EXPECT_EQ(element, std::string(100, 'e'));
}

TEST_F(FileNameTest, AssignKeepsKindAndValidationFollowsIt) {
    FileName n("D:\\music\\a.wav");
    ASSERT_EQ(n.kind(), QX::GP::kKindFile);
    // The kind stays file although the new text ends in a folder, so validation fails; the parts
    // are taken over all the same.
    EXPECT_FALSE(n.assignRaw("D:\\music\\")); // a file name needs a base name
    EXPECT_EQ(n.kind(), QX::GP::kKindFile);
    EXPECT_EQ(n.directory(), "\\music\\");

    FileName d("D:\\music\\");
    // Under the kept directory kind "x.txt" is not refused: the path is closed with '\' and the
    // name stays a directory.
    EXPECT_TRUE(d.assignRaw("D:\\music\\x.txt"));
    EXPECT_EQ(d.kind(), QX::GP::kKindDirectory);
    EXPECT_EQ(d.path(), "D:\\music\\x.txt\\"); // a directory name always ends with '\'
    EXPECT_EQ(d.fileType(), standard(QX::GP::kStandardTypeDirectory));

    FileName v("C:");
    EXPECT_FALSE(v.assignRaw("C:\\x.txt")); // only a file may have an extension
    EXPECT_EQ(v.kind(), QX::GP::kKindVolume);
    // A false answer does not mean the name is unchanged: the parts of the refused text are
    // stored.
    EXPECT_EQ(v.extension(), ".txt");
}

TEST_F(FileNameTest, ChangingParts) {
    FileName n;
    // A name without a kind becomes a directory here; the slashes are turned and the closing '\'
    // is added.
    n.setParentDirectory("C:/tmp/sub");
    EXPECT_EQ(n.path(), "C:\\tmp\\sub\\");
    EXPECT_EQ(n.kind(), QX::GP::kKindDirectory);
    EXPECT_EQ(n.fileType(), standard(QX::GP::kStandardTypeDirectory));

    // A file name turns the directory into a file, and the directory type has to go with the old
    // kind.
    n.setFileName("loop.wav");
    EXPECT_EQ(n.path(), "C:\\tmp\\sub\\loop.wav");
    EXPECT_EQ(n.kind(), QX::GP::kKindFile);
    EXPECT_TRUE(n.fileType().isNull());

    // Without a leading '\' none is added, so the path is relative to the drive's current folder;
    // just the closing '\' is supplied.
    n.setDirectory("x/y");
    EXPECT_EQ(n.path(), "C:x\\y\\loop.wav");
    n.setDirectory("\\x\\y\\");
    EXPECT_EQ(n.path(), "C:\\x\\y\\loop.wav");
    EXPECT_EQ(n.kind(), QX::GP::kKindFile);

    n.setVolume("E:");
    EXPECT_EQ(n.path(), "E:\\x\\y\\loop.wav");
    n.setBaseName("take");
    EXPECT_EQ(n.path(), "E:\\x\\y\\take.wav");
    // "aif" gets its dot here, and ".mid" below does not get a second one.
    n.setExtension("aif", false);
    EXPECT_EQ(n.path(), "E:\\x\\y\\take.aif");
    n.setExtension(".mid", true);
    EXPECT_EQ(n.path(), "E:\\x\\y\\take.mid");
    EXPECT_EQ(n.extension(), ".mid");

    FileName d("D:\\music\\");
    d.setFileName("loop.wav");
    EXPECT_EQ(d.path(), "D:\\music\\loop.wav");
    EXPECT_EQ(d.kind(), QX::GP::kKindFile);
    EXPECT_TRUE(d.fileType().isNull());

    FileName v("C:");
    // Gaining a directory part moves the name from volume to directory, hence the closing '\' in
    // "C:data\".
    v.setDirectory("data");
    EXPECT_EQ(v.kind(), QX::GP::kKindDirectory);
    EXPECT_EQ(v.path(), "C:data\\");

    n.clear();
    EXPECT_TRUE(n.isEmpty());
    EXPECT_EQ(n.kind(), QX::GP::kKindNothing);
    EXPECT_TRUE(n.fileType().isNull());
    EXPECT_EQ(n.directory(), "");
}

TEST_F(FileNameTest, FileTypeAndTypeExtension) {
    FileName n("D:\\a\\take.txt");
    EXPECT_TRUE(n.setFileType(standard(QX::GP::kStandardTypeWav)));
    // The type is already set, so the second call reports no change.
    EXPECT_FALSE(n.setFileType(standard(QX::GP::kStandardTypeWav)));
    EXPECT_FALSE(n.addTypeExtension()); // it had an extension
    EXPECT_EQ(n.path(), "D:\\a\\take.wav");
    EXPECT_EQ(n.fileType(), standard(QX::GP::kStandardTypeWav));

    FileName u("D:\\a\\take");
    // Without a type there is no extension to take, and the wildcard ".*" is added.
    EXPECT_TRUE(u.addTypeExtension());
    EXPECT_EQ(u.path(), "D:\\a\\take.*");

    FileName aiff("D:\\a\\beat");
    aiff.setFileType(standard(QX::GP::kStandardTypeAiff));
    // The name had no extension yet, so the one of its type is added and the answer is true.
    EXPECT_TRUE(aiff.addTypeExtension());
    EXPECT_EQ(aiff.path(), "D:\\a\\beat.aif");
}

TEST_F(FileNameTest, CopyKeepsKindAndType) {
    FileName n("D:\\music\\a.wav");
    n.setFileType(standard(QX::GP::kStandardTypeWav));
    FileName copy(n);
    EXPECT_EQ(copy, n);
    EXPECT_EQ(copy.fileType(), n.fileType());
    EXPECT_EQ(copy.kind(), QX::GP::kKindFile);
    FileName other;
    other = n;
    EXPECT_EQ(other.baseName(), "a");
    EXPECT_EQ(other.fileType(), n.fileType());
    // Assigning a name to itself must not lose its parts.
    other = *&other;
    EXPECT_EQ(other.path(), "D:\\music\\a.wav");

    FileName k("D:\\music\\a.wav");
    // The text now looks like a directory but the kind is still file. A copy must take the kind
    // over, since parsing the text again would give a directory.
    k.assign("D:\\music\\"); // kind 1 kept: parts as parsed
    FileName kc(k);
    EXPECT_EQ(kc.kind(), QX::GP::kKindFile);
}

TEST_F(FileNameTest, CompareAndEquality) {
    const FileName a("c:\\A.WAV");
    // comparePath ignores case, while == does not. Both work on the stored path, so "c:/A.WAV"
    // equals "c:\A.WAV".
    EXPECT_EQ(a.comparePath("C:\\a.wav"), 0);
    EXPECT_FALSE(a == FileName("C:\\a.wav"));
    EXPECT_TRUE(a == FileName("c:/A.WAV"));
    EXPECT_LT(a.comparePath("c:\\b.wav"), 0);
}

TEST_F(FileNameTest, PathElements) {
    const FileName n("C:\\a\\b\\f.txt");
    std::string e;
    // Positions are indices of '\' in the directory "\a\b\": 0, 2 and 4. Going forwards, the
    // answer is the separator after the element and is passed back in for the next one; after 4
    // nothing follows, so the answer is -1.
    int p = n.getPathElement(0, e, false);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(e, "a");
    p = n.getPathElement(p, e, false);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(e, "b");
    EXPECT_EQ(n.getPathElement(p, e, false), -1);
    EXPECT_EQ(n.getPathElement(-1, e, false), -1);

    // Going backwards, -1 means start at the end, and the answer is the separator before the
    // element: 2 for "b", then 0 for "a".
    p = n.getPathElement(-1, e, true);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(e, "b");
    p = n.getPathElement(p, e, true);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(e, "a");
    EXPECT_EQ(n.getPathElement(p, e, true), -1);

    e = "unchanged";
    EXPECT_EQ(FileName("C:\\f.txt").getPathElement(0, e, false), -1);
    EXPECT_EQ(FileName().getPathElement(0, e, true), -1);
    EXPECT_EQ(e, "unchanged");
    // A volume has no folders, so its own text is handed out together with -1. A caller cannot
    // take -1 as proof that the element was left alone.
    EXPECT_EQ(FileName("D:").getPathElement(0, e, false), -1);
    EXPECT_EQ(e, "D:");
}

TEST_F(FileNameTest, ConvertSlashesAndUNCSplit) {
    std::string s = "a/b/c";
    FileName::convertSlashes(s, QX::GP::kKindFile);
    EXPECT_EQ(s, "a\\b\\c");
    // The directory kind adds the closing '\', and a second call must not add another.
    FileName::convertSlashes(s, QX::GP::kKindDirectory);
    EXPECT_EQ(s, "a\\b\\c\\");
    FileName::convertSlashes(s, QX::GP::kKindDirectory);
    EXPECT_EQ(s, "a\\b\\c\\");

    std::string volume = "x";
    // On failure the output is emptied, so the old "x" does not survive.
    EXPECT_FALSE(FileName::splitUNCServer("C:\\a", volume));
    EXPECT_EQ(volume, "");
    // A server without a share is accepted, and the whole text is the volume.
    EXPECT_TRUE(FileName::splitUNCServer("\\\\srv", volume));
    EXPECT_EQ(volume, "\\\\srv");
    // Either slash is recognised, but the volume is copied as written: this split does not
    // normalise.
    EXPECT_TRUE(FileName::splitUNCServer("\\/srv/share/x", volume));
    EXPECT_EQ(volume, "\\/srv/share");
}

// Shift-JIS: 0x81-0x9f and 0xe0-0xfc lead a two-byte character whose second byte may be '\'.
bool shiftJisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

TEST_F(FileNameTest, DoubleByteTrailBytesAreNotSeparators) {
    // The setter hands back the test it replaces. Names parsed from here on use the Shift-JIS rule
    // until it is restored.
    const FileName::LeadByteTest previous = FileName::setLeadByteTest(&shiftJisLead);
    const std::string table = "\x95\x5c"; // a character whose trail byte is '\'
    // 0x95 lies in 0x81-0x9f, so the 0x5c after it belongs to the character and does not end a
    // folder.
    FileName f("C:\\d\\" + table);
    EXPECT_EQ(f.directory(), "\\d\\");
    EXPECT_EQ(f.baseName(), table);
    EXPECT_EQ(f.kind(), QX::GP::kKindFile);

    FileName d;
    d.setParentDirectory("C:\\" + table);
    EXPECT_EQ(d.path(), "C:\\" + table + "\\");
    EXPECT_EQ(d.directory(), "\\" + table + "\\");

    FileName u("\\\\s" + table + "v\\share\\a.txt");
    EXPECT_EQ(u.volume(), "\\\\s" + table + "v\\share");
    // EXPECT goes on after a failure, so this line is still reached and later tests get the
    // previous rule.
    FileName::setLeadByteTest(previous);

    // The same bytes under the previous rule: 0x5c is a separator again, the text ends in a
    // folder, and no base name is left.
    FileName plain("C:\\d\\" + table);
    EXPECT_EQ(plain.baseName(), "");
}

} // namespace
