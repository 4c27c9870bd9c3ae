/*
 * Checks the requests FileDialog builds and the results it derives from answers, without showing a
 * dialog. The fixture installs a seam that copies each request into a vector and returns a
 * prepared answer, with confirm standing for the user's OK or Cancel. Most tests offer the same
 * three file type groups, so the expected filter indexes refer to one known list for opening and
 * one for saving. The file type registry is process-wide, as is the seam, so both are set up and
 * taken down around each test. The last test walks a group's extensions directly.
 */
#include "FileDialog_UIA.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QX::GP::FileTypeGroupHandle;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;
using QX::UIA::FileDialog;
using QX::UIA::FileDialogAnswer;
using QX::UIA::FileDialogRequest;
using QX::UIA::FileTypeExtensionIterator;

// The filter text as readable pairs: "description|pattern" for each filter.
std::vector<std::string> filters(const std::string& text) {
    // Each filter is a description and a pattern, both ending in a zero, and one more zero ends
    // the list. For "WAV\0*.wav\0\0" the pair ends at offset 9, the walk stops at offset 10, and
    // 10 + 1 equals the size of 11.
    std::vector<std::string> out;
    size_t at = 0;
    // Only a zero where a description should start ends the walk, so an empty pattern, as in
    // "Empties|", does not cut the list short.
    while (at < text.size() && text[at] != '\0') {
        const size_t descriptionEnd = text.find('\0', at);
        const size_t patternEnd = text.find('\0', descriptionEnd + 1);
        out.push_back(text.substr(at, descriptionEnd - at) + "|" +
                      text.substr(descriptionEnd + 1, patternEnd - descriptionEnd - 1));
        at = patternEnd + 1;
    }
    EXPECT_EQ(at + 1, text.size()) << "the list ends with one more zero";
    return out;
}

// A registry with the standard types and an "Ensembles" type of the program; the dialog's seam
// records each request and answers what the test says.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry must exist before a registration can begin.
        FileTypeManager::init();
        // The mark identifies the types added up to endRegistration, so that TearDown can remove
        // them together.
        mark = FileTypeManager::beginRegistration();
        ensemble = FileTypeManager::addType("Ensemble", "Ensembles", "ens", "TENS");
        empty = FileTypeManager::addType("Empty", "Empties", nullptr, "EMPT");
        FileTypeManager::endRegistration(mark);
        // The lambda holds a pointer to this fixture, so it must not stay installed after the
        // test.
        FileDialog::setSeam([this](const FileDialogRequest& request, FileDialogAnswer& a) {
            // A copy is kept, so the request can be examined after run has returned.
            requests.push_back(request);
            a = answer;
            // False plays a cancelled dialog, even though the answer has been filled in.
            return confirm;
        });
    }
    void TearDown() override {
        // The seam goes first, because it refers to the fixture that is about to be destroyed.
        FileDialog::setSeam(nullptr);
        FileTypeManager::removeRegistration(mark);
        FileTypeManager::exit();
    }
    static FileTypeGroupHandle audio() { return FileTypeManager::getGroup(QX::GP::kStandardGroupAudio); }
    static FileTypeGroupHandle all() { return FileTypeManager::getGroup(QX::GP::kStandardGroupAll); }
    static FileTypeHandle standard(int index) { return FileTypeManager::getStandardType(index); }
    // The order fixes the one-based filter indexes used in the tests. Opening gives 1 Ensembles, 2
    // Audio, 3 WAV, 4 AIFF, 5 All Files; saving gives 1 Ensemble, 2 WAV, 3 AIFF, 4 All Files.
    void offerEnsemblesAudioAndAll(FileDialog& dialog) {
        dialog.addFileType(FileTypeGroupHandle(ensemble));
        dialog.addFileType(audio());
        dialog.addFileType(all());
    }

    FileTypeManager::RegistrationMark mark;
    FileTypeHandle ensemble, empty;
    std::vector<FileDialogRequest> requests;
    FileDialogAnswer answer;
    bool confirm = true;
};

// The audio group has two types, so each also gets an entry of its own. Ensembles has a single
// type, whose entry would only repeat the group's, so it appears once.
TEST_F(FileDialogTest, OpenListsGroupsThenSingleTypesOfLargerGroupsThenAllFiles) {
    FileDialog dialog;
    offerEnsemblesAudioAndAll(dialog);
    dialog.setTitle("Open Ensemble");
    confirm = false;
    EXPECT_FALSE(dialog.run(FileDialog::kOpen, nullptr));
    ASSERT_EQ(requests.size(), 1u);
    const FileDialogRequest& r = requests[0];
    EXPECT_EQ(filters(r.filter), (std::vector<std::string>{
                                     "Ensembles (*.ens)|*.ens",
                                     "Audio Files (*.wav;*.aif;*.aiff)|*.wav;*.aif;*.aiff",
                                     "WAV Files (*.wav)|*.wav",
                                     "AIFF Files (*.aif;*.aiff)|*.aif;*.aiff",
                                     "All Files (*.*)|*.*",
                                 }));
    // The default extension comes from the first entry, without a dot.
    EXPECT_EQ(r.defaultExtension, "ens");
    // Zero means that no filter is preselected.
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_STREQ(r.title.c_str(), "Open Ensemble");
    EXPECT_TRUE(dialog.hasAllFiles());
    EXPECT_TRUE(dialog.getResultName().isEmpty());
}

// A saved file has one type, so the audio group's combined entry is dropped and its members are
// listed alone. All Files stays as the way to save without a type.
TEST_F(FileDialogTest, SaveListsEverySingleTypeByItsSingularName) {
    FileDialog dialog;
    offerEnsemblesAudioAndAll(dialog);
    confirm = false;
    dialog.run(FileDialog::kSave, nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(filters(requests[0].filter), (std::vector<std::string>{
                                               "Ensemble (*.ens)|*.ens",
                                               "WAV File (*.wav)|*.wav",
                                               "AIFF File (*.aif;*.aiff)|*.aif;*.aiff",
                                               "All Files (*.*)|*.*",
                                           }));
    EXPECT_FALSE(requests[0].title.hasText());
}

TEST_F(FileDialogTest, WildcardsAndTypesWithoutExtensionsGiveNoDefaultExtension) {
    FileDialog dialog;
    dialog.addFileType(FileTypeGroupHandle(empty)); // no extension: no entry text after its name
    dialog.addFileType(all());
    confirm = false;
    dialog.run(FileDialog::kOpen, nullptr);
    dialog.run(FileDialog::kSave, nullptr);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(filters(requests[0].filter), (std::vector<std::string>{"Empties|", "All Files (*.*)|*.*"}));
    EXPECT_EQ(filters(requests[1].filter), (std::vector<std::string>{"Empty|", "All Files (*.*)|*.*"}));
    // The first type has no extension and All Files only has a wildcard, so nothing can serve as
    // default.
    EXPECT_EQ(requests[0].defaultExtension, "");
    // Nothing offered: one empty filter.
    FileDialog bare;
    bare.run(FileDialog::kOpen, nullptr);
    ASSERT_EQ(requests.size(), 3u);
    // The length is given because a plain literal would end at its first zero and compare as
    // empty.
    EXPECT_EQ(requests[2].filter, std::string("\0\0\0", 3));
    EXPECT_EQ(requests[2].filterIndex, 0);
}

TEST_F(FileDialogTest, PreselectionByGroupOrTypeAndTheChosenIndexOfASave) {
    // Indexes count from one in the list for the kind. AIFF is 4 when opening but 3 when saving,
    // because the save list lacks the audio group's entry.
    struct Case {
        int kind;
        int preferredGroup; // standard group, -1 none
        int chosenType;     // standard type, -1 none
        int filterIndex;
    } cases[] = {
        {FileDialog::kOpen, QX::GP::kStandardGroupAudio, -1, 2},
        {FileDialog::kOpen, -1, QX::GP::kStandardTypeAiff, 4},
        // WAV is the audio group's first type and has an entry of its own: the later one wins.
        {FileDialog::kOpen, -1, QX::GP::kStandardTypeWav, 3},
        {FileDialog::kOpen, QX::GP::kStandardGroupAll, -1, 5},
        {FileDialog::kSave, -1, QX::GP::kStandardTypeAiff, 3},
        // A type that is not offered preselects nothing (the first filter).
        {FileDialog::kOpen, -1, QX::GP::kStandardTypeMidi, 0},
        {FileDialog::kSave, QX::GP::kStandardGroupMidi, -1, 0},
    };
    for (const Case& c : cases) {
        FileDialog dialog;
        offerEnsemblesAudioAndAll(dialog);
        if (c.preferredGroup >= 0) dialog.preferredGroup = FileTypeManager::getGroup(c.preferredGroup);
        if (c.chosenType >= 0) dialog.chosenType = standard(c.chosenType);
        confirm = false;
        // Emptied for each case, so that the first request belongs to the current one.
        requests.clear();
        dialog.run(c.kind, nullptr);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].filterIndex, c.filterIndex)
            << c.kind << " " << c.preferredGroup << " " << c.chosenType;
        // The type set beforehand is only an input: after a cancelled run it is null, not the old
        // preselection.
        EXPECT_TRUE(dialog.chosenType.isNull()) << "cleared while the dialog runs";
    }
}

// The chosen filter decides the type, and the typed name decides whether an extension is added.
// "song" with index 2 becomes "song.wav". "song." with index 3 becomes "song.aif": the dot is not
// doubled, and the first of the two AIFF extensions is taken. "song.txt" with index 1 keeps its
// name but still gets the ensemble type.
TEST_F(FileDialogTest, ASaveTakesTheChosenFiltersTypeAndAddsItsExtensionOnlyWhenNoneWasTyped) {
    struct Case {
        const char* typed;
        int filterIndex; // of the save list: ensemble, WAV, AIFF, All Files
        const char* result;
        int type; // standard type, -1 the ensemble type, -2 none
    } cases[] = {
        {"C:\\Docs\\song", 2, "C:\\Docs\\song.wav", QX::GP::kStandardTypeWav},
        {"C:\\Docs\\song.", 3, "C:\\Docs\\song.aif", QX::GP::kStandardTypeAiff},
        {"C:\\Docs\\song.txt", 1, "C:\\Docs\\song.txt", -1},
        // "All Files" has no type: the name stays as typed, without a type.
        {"C:\\Docs\\song", 4, "C:\\Docs\\song", -2},
        // An index the list does not have counts as no type.
        {"C:\\Docs\\song", 9, "C:\\Docs\\song", -2},
    };
    for (const Case& c : cases) {
        FileDialog dialog;
        offerEnsemblesAudioAndAll(dialog);
        answer = {c.typed, c.filterIndex};
        ASSERT_TRUE(dialog.run(FileDialog::kSave, nullptr)) << c.typed;
        QX::GP::FileName name;
        dialog.getFileName(name);
        EXPECT_EQ(name.path(), c.result) << c.typed << " " << c.filterIndex;
        EXPECT_EQ(name.kind(), QX::GP::kKindFile);
        const FileTypeHandle expected = c.type == -1   ? ensemble
                                        : c.type == -2 ? FileTypeHandle()
                                                       : standard(c.type);
        EXPECT_EQ(name.fileType(), expected) << c.typed << " " << c.filterIndex;
        // After a confirmed run the member holds the type of the chosen filter, null for All
        // Files.
        EXPECT_EQ(dialog.chosenType, expected);
        // A cancelled second run empties the result.
        confirm = false;
        EXPECT_FALSE(dialog.run(FileDialog::kSave, nullptr));
        EXPECT_TRUE(dialog.getResultName().isEmpty());
        // Restored, because the next case needs a confirmed run first.
        confirm = true;
    }
}

TEST_F(FileDialogTest, InitialNamesLongerThanTheBuffersAreRefused) {
    // This folder has 3 + 150 + 1 + 150 + 1 = 305 characters, too many for the path buffer even
    // without a file name.
    const std::string longFolder = "C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b') + "\\";
    // Here the folder has 3 + 240 + 1 = 244 characters and fits; with the 34 characters of the
    // file name in its case the path has 278 and does not.
    const std::string folder250 = "C:\\" + std::string(240, 'c') + "\\";
    struct Case {
        // An open request carries the folder with its trailing backslash and the file's full path
        // separately. A folder request carries its start in the file name, without the backslash,
        // so "C:\\" becomes "C:".
        std::string initial;
        bool isFile;
        std::string folder, file;      // open request
        std::string folderDialogStart; // folder request
    } cases[] = {
        {"C:\\Music\\take.wav", true, "C:\\Music\\", "C:\\Music\\take.wav", "C:\\Music"},
        {"C:\\Music\\", false, "C:\\Music\\", "", "C:\\Music"},
        {"C:\\", false, "C:\\", "", "C:"},
        // The folder fits, the file's full path does not: only the folder.
        {folder250 + std::string(30, 'f') + ".wav", true, folder250, "",
         folder250.substr(0, folder250.size() - 1)},
        // The folder alone is too long: neither.
        {longFolder + "x.wav", true, "", "", ""},
        {longFolder, false, "", "", ""},
    };
    for (const Case& c : cases) {
        FileDialog dialog;
        dialog.initial.assign(c.initial);
        // The same text is marked as a file or as a folder, since the two give different requests.
        if (c.isFile)
            dialog.initial.setFileName(dialog.initial.fileName());
        else
            dialog.initial.setDirectory(dialog.initial.directory());
        confirm = false;
        requests.clear();
        // Both kinds run on the same dialog: request 0 is the open dialog's, request 1 the folder
        // dialog's.
        dialog.run(FileDialog::kOpen, nullptr);
        dialog.run(FileDialog::kFolder, nullptr);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].initialFolder, c.folder) << c.initial;
        EXPECT_EQ(requests[0].fileName, c.file) << c.initial;
        EXPECT_EQ(requests[1].fileName, c.folderDialogStart) << c.initial;
        // Strictly less, because the terminator needs a place in the buffer as well.
        EXPECT_LT(requests[1].fileName.size(), FileDialog::kPathBufferSize);
    }
}

TEST_F(FileDialogTest, AFolderDialogGivesTheFolderWithTheDirectoryType) {
    FileDialog dialog;
    dialog.addFileType(audio()); // folder dialogs list no filters
    answer.path = "D:\\Samples\\Drums";
    ASSERT_TRUE(dialog.run(FileDialog::kFolder, nullptr));
    // The answer comes without a trailing backslash; the result gains one, which marks it as a
    // directory.
    EXPECT_EQ(dialog.getResultName().path(), "D:\\Samples\\Drums\\");
    EXPECT_EQ(dialog.getResultName().kind(), QX::GP::kKindDirectory);
    EXPECT_EQ(dialog.getResultName().fileType(), standard(QX::GP::kStandardTypeDirectory));
    EXPECT_TRUE(dialog.entries().empty());
    confirm = false;
    EXPECT_FALSE(dialog.run(FileDialog::kFolder, nullptr));
    EXPECT_TRUE(dialog.getResultName().isEmpty());
    // An unknown kind shows nothing.
    requests.clear();
    // The kinds are checked before the seam is asked, so no request is recorded.
    EXPECT_FALSE(dialog.run(3, nullptr));
    EXPECT_TRUE(requests.empty());
}

TEST_F(FileDialogTest, TheExtensionWalkSkipsTypesWithoutExtensions) {
    // The fixture's registration is replaced by one that also adds a group. Since mark is assigned
    // again, TearDown removes the new registration.
    FileTypeManager::removeRegistration(mark);
    mark = FileTypeManager::beginRegistration();
    ensemble = FileTypeManager::addType("Ensemble", "Ensembles", "ens", "TENS");
    empty = FileTypeManager::addType("Empty", "Empties", nullptr, "EMPT");
    const FileTypeGroupHandle group = FileTypeManager::addGroup("Mixed", "Mixed");
    // The type without extensions is put at the start, in the middle and at the end, so the walk
    // has to skip it when it begins, when it moves on and when it finishes.
    FileTypeManager::addTypeToGroup(empty, group);
    FileTypeManager::addTypeToGroup(standard(QX::GP::kStandardTypeAiff), group);
    FileTypeManager::addTypeToGroup(empty, group);
    FileTypeManager::addTypeToGroup(ensemble, group);
    FileTypeManager::addTypeToGroup(empty, group);
    FileTypeManager::endRegistration(mark);
    std::vector<std::string> walked;
    std::vector<FileTypeHandle> types;
    FileTypeExtensionIterator walk(group);
    for (; !walk.atEnd(); walk.next()) {
        walked.push_back(walk.extension());
        types.push_back(walk.type());
    }
    // The walk goes by extension, not by type: AIFF has two, so its type is seen twice in a row.
    EXPECT_EQ(walked, (std::vector<std::string>{"aif", "aiff", "ens"}));
    EXPECT_EQ(types, (std::vector<FileTypeHandle>{standard(QX::GP::kStandardTypeAiff),
                                                  standard(QX::GP::kStandardTypeAiff), ensemble}));
    walk.next(); // past the end stays at the end
    EXPECT_TRUE(walk.atEnd());
    // A null group has nothing to walk, so the iterator starts at its end.
    EXPECT_TRUE(FileTypeExtensionIterator(FileTypeGroupHandle()).atEnd());
}

} // namespace
