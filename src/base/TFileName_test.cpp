/*
 * Checks how file names are split, joined, stored and compared. The table-driven tests first try
 * SplitPath and SplitFileName alone, then the same rules as seen through a TFileName filled from a
 * path text, from a platform name or from a stream. Stored names are written to a MemoryFile,
 * rewound and read back, and two tests also compare the raw bytes, which fixes the file format.
 * Tests that need registered file types hold a TypesStarted for their whole run. The last tests
 * cover creation and the two folder names that the process shares.
 */
#include "TFileName.h"

#include "TInOut.h"

#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using QX::GP::FileName;

// Takes the length from the TStr rather than from a terminator, so a wrong length shows up in the
// comparison.
std::string Text(const TStr& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// Starts the file-type registry for a test when no one else has.
class TypesStarted {
public:
    // A registry that is already running is left alone and started_ stays false. If init fails,
    // started_ is false too, and the destructor then has nothing to stop.
    TypesStarted() {
        if (!QX::GP::FileTypeManager::isStarted()) started_ = QX::GP::FileTypeManager::init();
    }
    // Stops the registry only when this object started it. Declare the object first in a test:
    // locals are destroyed in reverse order, so the names made after it are gone before the
    // registry stops.
    ~TypesStarted() {
        if (started_) QX::GP::FileTypeManager::exit();
    }

private:
    bool started_ = false;
};

// One row for both split tests. SplitFileName has no folder output, so its rows leave directory
// null and that test must not read it.
struct SplitCase {
    const char* text;
    const char* directory; // SplitPath
    const char* base;
    int kind;
};

TEST(TFileName, SplitPath) {
    // The extension decides how a text is read: 'C:\Loops\kick.wav' ends in a known one and is cut
    // into folder, base and kind 4, while 'D:\Audio\take.flac' does not and becomes a folder as a
    // whole. 'notes' has no separator at all, so it stays a base name.
    const SplitCase cases[] = {
        {"C:\\Loops\\kick.wav", "C:\\Loops", "kick", kFileKindWav},
        {"C:\\Loops\\Drums", "C:\\Loops\\Drums", "", 0}, // no recognised extension: a folder
        {"C:\\Loops\\", "C:\\Loops", "", 0},
        {"C:kick.wav", "C:", "kick", kFileKindWav},
        {"kick.wav", "", "kick", kFileKindWav},
        {"notes", "", "notes", 0},
        {"D:\\Audio\\take.flac", "D:\\Audio\\take.flac", "", 0},
        {"a/b/c.MID", "a/b", "c", kFileKindMid},
        {"C:\\x/y\\z.txt", "C:\\x/y", "z", kFileKindTxt}, // the later of the two separators
        {"C:/x\\y/z.ssf", "C:/x\\y", "z", kFileKindSsf},
        {"\\\\server\\share\\set.ens", "\\\\server\\share", "set", kFileKindEns},
        {"", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The outputs start with values that no row expects, so an output that SplitPath forgets
        // to write fails the row, even where the expected result is empty or 0.
        TStr directory("old"), base("old");
        int kind = -1;
        SplitPath(TStr(c.text), &directory, &base, &kind);
        EXPECT_EQ(Text(directory), c.directory);
        EXPECT_EQ(Text(base), c.base);
        EXPECT_EQ(kind, c.kind);
        SplitPath(TStr(c.text), nullptr, nullptr, nullptr); // outputs may be left out
    }
}

TEST(TFileName, SplitFileName) {
    // Only the last extension counts: 'notes.v2.txt' loses '.txt' and keeps 'notes.v2', and
    // 'a.aif.bak' stays whole because 'bak' is not in the table. An unrecognised ending stays in
    // the base name, down to the lone dot of 'x.'.
    const SplitCase cases[] = {
        {"notes.v2.txt", nullptr, "notes.v2", kFileKindTxt},
        {"archive.sd2", nullptr, "archive.sd2", 0}, // sd2 is never recognised from a name
        {"take.xyz", nullptr, "take.xyz", 0},
        {"Song.ENS", nullptr, "Song", kFileKindEns},
        {"x.", nullptr, "x.", 0},
        {".ism", nullptr, "", kFileKindIsm},
        {"dir.wav\\file", nullptr, "dir.wav\\file", 0},
        {"a.ens", nullptr, "a", 1},
        {"a.mdl", nullptr, "a", 3},
        {"a.ism", nullptr, "a", 2},
        {"a.wav", nullptr, "a", 4},
        {"a.aif", nullptr, "a", 5},
        {"a.map", nullptr, "a", 7},
        {"a.dll", nullptr, "a", 13},
        {"a.exe", nullptr, "a", 14},
        {"a.qtf", nullptr, "a", 10},
        {"a.tga", nullptr, "a", 11},
        {"a.txt", nullptr, "a", 12},
        {"a.mid", nullptr, "a", 8},
        {"a.ssf", nullptr, "a", 9},
        {"a.aiff", nullptr, "a", kFileKindAif}, // the AIFF file type's other extension
        {"a.AIFF", nullptr, "a", kFileKindAif},
        {"a.aif.bak", nullptr, "a.aif.bak", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStr base;
        int kind = -1;
        SplitFileName(TStr(c.text), &base, &kind);
        EXPECT_EQ(Text(base), c.base);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(TFileName, PathsAndNames) {
    TFileName name;
    EXPECT_EQ(Text(name.GetPath()), "");
    EXPECT_EQ(name.GetKind(), 0);

    // The kind is found without regard to case, but only its code is kept, so 'Piano.MAP' is
    // written back as 'Piano.map'.
    name.SetPath(TStr("D:\\Maps\\Piano.MAP"));
    EXPECT_EQ(Text(name.GetDirectory()), "D:\\Maps");
    EXPECT_EQ(Text(name.GetName(false)), "Piano");
    EXPECT_EQ(name.GetKind(), kFileKindMap);
    EXPECT_EQ(Text(name.GetPath()), "D:\\Maps\\Piano.map"); // the extension from the table

    // The same object is used again: the folder, base name and kind of the Piano path must all
    // give way. With the base name now empty, GetPath adds no separator and the text comes back
    // unchanged.
    name.SetPath(TStr("D:\\Audio\\take.flac"));
    EXPECT_EQ(Text(name.GetDirectory()), "D:\\Audio\\take.flac");
    EXPECT_EQ(Text(name.GetName(true)), "");
    EXPECT_EQ(Text(name.GetPath()), "D:\\Audio\\take.flac");

    TFileName pad;
    pad.SetBaseName(TStr("pad"));
    EXPECT_EQ(Text(pad.GetName(true)), "pad");
    EXPECT_EQ(Text(pad.GetPath()), "pad"); // no folder: no separator
    pad.SetKind(kFileKindWav);
    EXPECT_EQ(Text(pad.GetName(true)), "pad.wav");
    EXPECT_EQ(Text(pad.GetName(false)), "pad");
    // An unknown code has the extension "", and GetName then leaves out the dot as well, giving
    // 'pad' and not 'pad.'.
    pad.SetKind(99); // outside the table: no extension, no harm
    EXPECT_EQ(Text(pad.GetName(true)), "pad");
    pad.SetKind(-1);
    EXPECT_EQ(Text(pad.GetName(true)), "pad");

    TFileName noBase;
    // A kind without a base name must not produce a bare '.wav', neither in the name nor behind
    // the folder in the path.
    noBase.SetKind(kFileKindWav);
    EXPECT_EQ(Text(noBase.GetName(true)), "");
    noBase.SetDirectory(TStr("C:\\A\\"));
    EXPECT_EQ(Text(noBase.GetPath()), "C:\\A");

    TFileName folder;
    // Just one trailing separator is removed, so a folder given with two of them keeps one.
    const std::pair<const char*, const char*> folders[] = {
        {"C:\\A\\", "C:\\A"}, {"C:\\A\\\\", "C:\\A\\"}, {"/tmp/", "/tmp"}, {"C:\\A", "C:\\A"}, {"", ""}};
    for (const auto& [in, out] : folders) {
        folder.SetDirectory(TStr(in));
        EXPECT_EQ(Text(folder.GetDirectory()), out) << in;
    }

    TFileName kinds;
    // The base name carries text that looks like an extension, to show that SetBaseName does not
    // split it and that SetKindFromExtension does not cut it off.
    kinds.SetBaseName(TStr("x.WAV"));
    kinds.SetKindFromExtension(TStr("WAV"));
    EXPECT_EQ(kinds.GetKind(), kFileKindWav);
    EXPECT_EQ(Text(kinds.GetName(false)), "x.WAV"); // the base name is not touched
    kinds.SetKindFromExtension(TStr(".Aif"));
    EXPECT_EQ(kinds.GetKind(), kFileKindAif);
    // An extension that is not recognised clears the kind: the code 5 left by '.Aif' must become
    // 0, not stay.
    kinds.SetKindFromExtension(TStr("sd2"));
    EXPECT_EQ(kinds.GetKind(), 0);
}

TEST(TFileName, TakesOverPlatformNames) {
    struct Case {
        const char* path;
        const char* directory;
        const char* base;
        int kind;
        const char* fullPath;
    };
    // A platform name already knows whether it means a file, so the results differ from SetPath:
    // 'E:\x\loop.ogg' and 'E:\x\noext' give the folder 'E:\x' and a base name here, where SetPath
    // would take the whole text as a folder. Only the trailing separator of 'E:\x\sub\' makes a
    // folder.
    const Case cases[] = {
        {"E:\\x\\loop.AIF", "E:\\x", "loop", kFileKindAif, "E:\\x\\loop.aif"},
        // The other spelling of the AIFF extension is kept: the path still names the file.
        {"E:\\x\\loop.aiff", "E:\\x", "loop", kFileKindAif, "E:\\x\\loop.aiff"},
        {"E:\\x\\loop.AIFF", "E:\\x", "loop", kFileKindAif, "E:\\x\\loop.aiff"},
        {"E:\\x\\loop.ogg", "E:\\x", "loop", 0, "E:\\x\\loop"}, // an extension outside the table is dropped
        {"E:\\x\\sub\\", "E:\\x\\sub", "", 0, "E:\\x\\sub"},
        {"E:\\x\\noext", "E:\\x", "noext", 0, "E:\\x\\noext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TFileName name;
        // Old contents that SetFileName has to replace. The row for 'E:\x\sub\' would otherwise
        // keep the base name 'old' and kind 3.
        name.SetBaseName(TStr("old"));
        name.SetKind(3);
        name.SetFileName(FileName(c.path));
        EXPECT_EQ(Text(name.GetDirectory()), c.directory);
        EXPECT_EQ(Text(name.GetName(false)), c.base);
        EXPECT_EQ(name.GetKind(), c.kind);
        EXPECT_EQ(Text(name.GetPath()), c.fullPath);
    }
}

TEST(TFileName, FillsPlatformNames) {
    TypesStarted types;
    TFileName name;
    name.SetPath(TStr("C:\\Loops\\kick.wav"));
    const FileName out = name.GetFileName();
    EXPECT_EQ(out.path(), "C:\\Loops\\kick.wav");
    EXPECT_EQ(out.kind(), QX::GP::kKindFile);
    EXPECT_EQ(out.fileType(), QX::GP::FileTypeManager::findTypeByExtension("wav"));
    // Needed beside the comparison above, which would also hold if both sides were the null type.
    EXPECT_FALSE(out.fileType().isNull());

    // A name that held a file before keeps nothing of it.
    FileName reused("C:\\Other\\old.mid");
    TFileName folder;
    folder.SetPath(TStr("D:\\Samples\\"));
    folder.FillFileName(reused);
    // The platform form of a folder ends with a separator, although TFileName keeps the folder
    // without one. The file name and file kind of 'old.mid' must be gone.
    EXPECT_EQ(reused.path(), "D:\\Samples\\");
    EXPECT_EQ(reused.kind(), QX::GP::kKindDirectory);

    // No folder: the empty name.
    TFileName bare;
    bare.SetBaseName(TStr("kick"));
    bare.FillFileName(reused);
    // The target still held 'D:\Samples\' from the step before, so this shows that it is emptied
    // and not just left alone.
    EXPECT_TRUE(reused.isEmpty());
    EXPECT_EQ(reused.kind(), QX::GP::kKindNothing);

    // Round trip through the platform name.
    TFileName back;
    back.SetFileName(out);
    EXPECT_TRUE(back.IsEqual(&name));
}

TEST(TFileName, StoredForm) {
    TFileName name;
    name.SetPath(TStr("C:\\A\\b.wav"));
    // Set so that the byte comparison below would reveal tags that were written by mistake.
    name.SetTags(5, 6);
    MemoryFile m;
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 256));
    m << name;
    // Each string is a four-byte length, low byte first, and its characters without a terminator;
    // the kind follows in four bytes. That makes 4 + 4 + 4 + 5 + 4 = 21 bytes. The length is
    // passed explicitly because the literal contains zero bytes, at the first of which a plain
    // std::string constructor would stop.
    EXPECT_EQ(std::string(static_cast<const char*>(m.getBlock()), static_cast<size_t>(m.getPosition())),
              std::string("\x04\0\0\0"
                          "C:\\A"
                          "\x05\0\0\0"
                          "b.wav"
                          "\x04\0\0\0",
                          21));

    // Writes and reads with the same order, once for each of the two settings, so lengths and kind
    // must survive both.
    for (int order : {0, 1}) {
        MemoryFile s;
        ASSERT_TRUE(s.create(QX::GP::kModeReadWrite, 0, 256));
        s.SetByteOrder(order);
        s << name;
        // Writing leaves the position behind the last byte, so reading must begin with a return to
        // the start.
        s.setPosition(0, QX::GP::kSeekStart);
        TFileName back;
        s >> back;
        EXPECT_TRUE(back.IsEqual(&name)) << order;
        EXPECT_FALSE(back.GetTags(nullptr, nullptr)); // tags are not stored
    }

    struct Case {
        const char* directory;
        const char* name;
        int32_t kind;
        const char* base;
        int32_t expectedKind;
        const char* path;
    };
    // The extension in the stored name wins over the stored kind: 'song.wav' with kind 1 reads as
    // kind 4. Without a recognised extension the stored kind is used if it lies in the table, so
    // 15 and -3 become 0. For kind 6 one '.sd2' is taken off the name, but not when nothing would
    // remain: '.sd2' stays the base name.
    const Case cases[] = {
        {"C:\\A\\", "song", 1, "song", 1, "C:\\A\\song.ens"},
        {"C:\\A", "song", 15, "song", 0, "C:\\A\\song"},
        {"C:\\A", "song", 0, "song", 0, "C:\\A\\song"},
        {"C:\\A", "song", -3, "song", 0, "C:\\A\\song"},
        {"C:\\A", "song.wav", 1, "song", 4, "C:\\A\\song.wav"}, // the name's extension comes first
        {"C:\\A", "take.aiff", 5, "take", 5, "C:\\A\\take.aiff"},
        {"C:\\A", "take.aiff", 0, "take", 5, "C:\\A\\take.aiff"},
        {"C:\\A", "", 4, "", 4, "C:\\A"},
        // sd2 comes only from the stored kind; its extension in the stored name is not doubled.
        {"C:\\A", "archive.sd2", 6, "archive", 6, "C:\\A\\archive.sd2"},
        {"C:\\A", "archive.SD2", 6, "archive", 6, "C:\\A\\archive.sd2"},
        {"C:\\A", "x.sd2.sd2", 6, "x.sd2", 6, "C:\\A\\x.sd2.sd2"},
        {"C:\\A", ".sd2", 6, ".sd2", 6, "C:\\A\\.sd2.sd2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile s;
        ASSERT_TRUE(s.create(QX::GP::kModeReadWrite, 0, 256));
        // Writes the three fields by hand in the order Read expects, which allows combinations
        // such as a name and a kind that disagree.
        s << TStr(c.directory) << TStr(c.name) << c.kind;
        s.setPosition(0, QX::GP::kSeekStart);
        TFileName read;
        read.Read(s);
        EXPECT_EQ(Text(read.GetName(false)), c.base);
        EXPECT_EQ(read.GetKind(), c.expectedKind);
        EXPECT_EQ(Text(read.GetPath()), c.path);
    }

    // An .aiff name is written as it was given and reads back equal, kind and all.
    TFileName aiff;
    aiff.SetPath(TStr("C:\\A\\take.AIFF"));
    EXPECT_EQ(Text(aiff.GetPath()), "C:\\A\\take.aiff");
    MemoryFile stored;
    ASSERT_TRUE(stored.create(QX::GP::kModeReadWrite, 0, 256));
    stored << aiff;
    // Here the bytes are 4 + 4 + 4 + 9 + 4 = 25. The name keeps its double f, while the kind is
    // the 5 that 'aif' has as well, so the spelling travels in the name alone.
    EXPECT_EQ(
        std::string(static_cast<const char*>(stored.getBlock()), static_cast<size_t>(stored.getPosition())),
        std::string("\x04\0\0\0"
                    "C:\\A"
                    "\x09\0\0\0"
                    "take.aiff"
                    "\x05\0\0\0",
                    25));
    stored.setPosition(0, QX::GP::kSeekStart);
    TFileName aiffBack;
    stored >> aiffBack;
    EXPECT_TRUE(aiffBack.IsEqual(&aiff));
    EXPECT_EQ(Text(aiffBack.GetPath()), "C:\\A\\take.aiff");

    // Save and load again: the sd2 name stays the same.
    TFileName sd2;
    // The folder, base name and kind are set one by one, because 'sd2' in a path text would not be
    // recognised.
    sd2.SetPath(TStr("C:\\A\\"));
    sd2.SetBaseName(TStr("archive"));
    sd2.SetKind(kFileKindSd2);
    // Each round reads back into the object it wrote from. If Read left the extension in the base
    // name, the path would gain another '.sd2' per round.
    for (int round = 0; round < 2; ++round) {
        MemoryFile s;
        ASSERT_TRUE(s.create(QX::GP::kModeReadWrite, 0, 256));
        sd2.Write(s);
        s.setPosition(0, QX::GP::kSeekStart);
        sd2.Read(s);
    }
    EXPECT_EQ(Text(sd2.GetPath()), "C:\\A\\archive.sd2");
}

TEST(TFileName, EqualityAssignmentAndTags) {
    TFileName a, b, c;
    a.SetPath(TStr("C:\\A\\b.ens"));
    b.SetPath(TStr("c:\\a\\B.ens"));
    c.SetPath(TStr("C:\\A\\b.ism"));
    EXPECT_TRUE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(&c));
    // Two spellings of the AIFF extension name two files; a new kind takes its own extension.
    TFileName aif, aiff;
    aif.SetPath(TStr("C:\\A\\b.aif"));
    aiff.SetPath(TStr("C:\\A\\b.aiff"));
    EXPECT_EQ(aiff.GetKind(), aif.GetKind());
    // The kinds are equal, so only the kept spelling can tell the two names apart.
    EXPECT_FALSE(aif.IsEqual(&aiff));
    TFileName copied;
    copied.Assign(&aiff);
    EXPECT_TRUE(copied.IsEqual(&aiff));
    EXPECT_EQ(Text(copied.GetPath()), "C:\\A\\b.aiff");
    // Setting the kind it already has still drops the kept spelling, so this call changes the path
    // from 'b.aiff' to 'b.aif'.
    copied.SetKind(kFileKindAif);
    EXPECT_EQ(Text(copied.GetPath()), "C:\\A\\b.aif");
    copied.SetKind(kFileKindWav);
    EXPECT_EQ(Text(copied.GetPath()), "C:\\A\\b.wav");
    TBase other;
    EXPECT_FALSE(a.IsEqual(&other));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_EQ(a.IsValid(), 1);

    int32_t x = 11, y = 12;
    EXPECT_FALSE(a.GetTags(&x, &y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);
    a.SetTags(3, 4);
    EXPECT_TRUE(a.GetTags(&x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // Tag a alone decides whether there are tags; the 9 in b does not count.
    a.SetTags(0, 9);
    EXPECT_FALSE(a.GetTags(&x, &y));

    // Gives the source real tags, so that the check after Assign can show that they stay behind.
    a.SetTags(7, 8);
    TFileName copy;
    IFileName& self = (copy = static_cast<const IFileName*>(&c));
    EXPECT_EQ(&self, &copy);
    EXPECT_TRUE(copy.IsEqual(&c));
    copy.Assign(&a);
    EXPECT_TRUE(copy.IsEqual(&a));
    EXPECT_FALSE(copy.GetTags(nullptr, nullptr)); // tags are not copied
    copy.Assign(&other);                          // not a file name: nothing changes
    EXPECT_TRUE(copy.IsEqual(&a));

    TFileName moved;
    moved.SetPath(TStr("D:\\x\\y.txt"));
    // Only the folder is taken from the other name; 'y.txt' stays.
    moved.CopyDirectory(&a);
    EXPECT_EQ(Text(moved.GetPath()), "C:\\A\\y.txt");
}

TEST(TFileName, CreatedAndFound) {
    EPtr<IFileName> name(CreateFileName());
    ASSERT_TRUE(name);
    EXPECT_EQ(Text(name->GetPath()), "");
    EXPECT_EQ(name->GetKind(), 0);
    // Goes down to the common base and back: the search must arrive at the same interface pointer
    // it started from.
    EXPECT_EQ(AsFileName(static_cast<IBase*>(name.Get())), name.Get());
    TBase plain;
    EXPECT_EQ(AsFileName(&plain), nullptr);
    EXPECT_EQ(AsFileName(nullptr), nullptr);
}

TEST(TFileName, ProcessFolders) {
    TypesStarted types;
    IFileName* temp = GetTempFolderName();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(GetTempFolderName(), temp);
    QX::GP::FileName system;
    ASSERT_TRUE(QX::GP::FileManager::getTempDirectory(system));
    TFileName expected;
    // The platform's answer passes through SetFileName so that both sides have lost their trailing
    // separator before they are compared.
    expected.SetFileName(system);
    EXPECT_EQ(Text(temp->GetDirectory()), Text(expected.GetDirectory()));
    EXPECT_FALSE(temp->GetDirectory().IsEmpty());
    EXPECT_TRUE(QX::GP::FileManager::directoryExists(temp->GetFileName()));

    IFileName* application = GetApplicationFileName();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(GetApplicationFileName(), application);
    EXPECT_EQ(Text(application->GetName(true)), "");
    EXPECT_EQ(application->GetKind(), 0);
    const TStr executable = ExecutablePath();
    const std::string folder = Text(application->GetDirectory());
    ASSERT_FALSE(folder.empty());
    const std::string path = Text(executable);
    // Leaves room for a separator and at least one character of the program's name, and keeps the
    // index used below inside the text.
    ASSERT_GT(path.size(), folder.size() + 1);
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    // A matching prefix is not enough: '/opt/app' also begins '/opt/apple/run'. The next character
    // must be a separator.
    EXPECT_TRUE(path[folder.size()] == '\\' || path[folder.size()] == '/') << path;
    EXPECT_TRUE(QX::GP::FileManager::exists(FileName(executable.GetText())));
}

} // namespace
