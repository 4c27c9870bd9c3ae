// The program's file chooser on the run's X server: the module library asks through ChooseFile, the
// real system dialog opens, and keys typed into it decide the answer.
#include "TessornFileChooser_WIN32.h"
#include "TestFolders_test.h"

#include "Files/FileTypeManager_GP.h"
#include "GuiTest_WIN32.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace gui = tessorn::testing::gui;

// Puts the chooser under test into the module library's seam for the length of each test. Ask then
// drives one dialog from opening to closing and leaves the title and file type it saw in the
// members for the test to compare.
class TessornFileChooserGui : public testfolders::ScratchFolderTest {
protected:
    TessornFileChooserGui() : ScratchFolderTest("tessorn_chooser_") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The chooser that was installed is kept, because the seam outlives the fixture and must
        // not go on pointing at its member.
        before = SetFileChooser(&chooser);
    }
    void TearDown() override {
        SetFileChooser(before);
        ScratchFolderTest::TearDown();
    }

    // The folder's Windows path without a trailing separator, as the library remembers folders.
    std::string Folder() const { return folder_.string(); }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // Asks through the module library's seam while the steps type `typed` and then press `finalKey`
    // in the dialog; records the dialog's title and its selected file type.
    bool Ask(const FileChoice& choice, const std::string& typed, const gui::Key& finalKey,
             QX::GP::FileName& chosen) {
        HWND box = nullptr;
        // ChooseFile does not return while the dialog is open, so the steps are set up before the
        // call and run during it. The first one answers false until the dialog is found; the later
        // ones use the window it stored.
        gui::ModalSteps steps({
                                  [&] {
                                      box = gui::findThreadDialog();
                                      return box != nullptr;
                                  },
                                  [&] {
                                      char text[256] = {};
                                      GetWindowTextA(box, text, sizeof(text));
                                      titleShown = text;
                                      HWND types = GetDlgItem(box, cmb1);
                                      const LRESULT selected = SendMessageA(types, CB_GETCURSEL, 0, 0);
                                      // The buffer still holds the title. Clearing it keeps the
                                      // title from passing as the file type when nothing is
                                      // selected and CB_GETCURSEL gives a negative index.
                                      text[0] = 0;
                                      if (selected >= 0)
                                          SendMessageA(types, CB_GETLBTEXT, selected,
                                                       reinterpret_cast<LPARAM>(text));
                                      typeShown = text;
                                      SetForegroundWindow(box);
                                      HWND name = GetDlgItem(box, cmb13);
                                      // The name field is a combo box in some dialog templates and
                                      // a plain edit field in others, so the second identifier is
                                      // tried when the first finds nothing.
                                      if (name == nullptr) name = GetDlgItem(box, edt1);
                                      // The focus is moved by the dialog itself, which keeps its
                                      // default button in step; with TRUE the first parameter is
                                      // the handle of the control to focus.
                                      SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(name), TRUE);
                                      // Typing replaces a name the dialog starts with.
                                      SendMessageA(name, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
                                      // The selection is sent in both forms, one for a combo box
                                      // and one for an edit field, since the name field may be
                                      // either.
                                      SendMessageA(name, EM_SETSEL, 0, -1);
                                      return true;
                                  },
                                  [&] {
                                      typedAll = typed.empty() || gui::typeText(typed);
                                      // The step counts as done even when typing failed, so that
                                      // the final key is still sent and the dialog can close; the
                                      // failure is reported from typedAll after ChooseFile
                                      // returns.
                                      return true;
                                  },
                                  [&] {
                                      // The same key goes in twice, as a press and then its
                                      // release.
                                      return gui::queueKeys({{finalKey, false}, {finalKey, true}});
                                  },
                              },
                              [] {
                                  // Cancels a dialog that is still open, since ChooseFile would
                                  // otherwise keep the test waiting.
                                  if (HWND open = gui::findThreadDialog())
                                      PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
                              });
        const bool answer = ChooseFile(choice, chosen);
        EXPECT_TRUE(steps.finished());
        EXPECT_TRUE(typedAll);
        return answer;
    }

    TessornFileChooser chooser;
    FileChooser* before = nullptr;
    std::string titleShown, typeShown;
    bool typedAll = false;
};

constexpr gui::Key kEnter{VK_RETURN, 0x1C};
constexpr gui::Key kEscape{VK_ESCAPE, 0x01};

TEST_F(TessornFileChooserGui, OpenStartsInTheFolderAndOffersTheGroup) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
    gui::Watchdog dog{120, "OpenStartsInTheFolderAndOffersTheGroup"};
    // The file has to exist for the open dialog to accept its name.
    std::ofstream(PathOf("take.wav"), std::ios::binary) << "RIFF";
    const QX::GP::FileTypeGroupHandle audio = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
    FileChoice choice;
    choice.kind = FileChoice::kOpen;
    choice.title = "Open a Take";
    choice.folder = Folder();
    choice.group = audio;
    QX::GP::FileName chosen;
    // A bare name is typed, so the full path checked below also proves that the dialog started in
    // the given folder.
    ASSERT_TRUE(Ask(choice, "take.wav", kEnter, chosen));
    EXPECT_EQ(titleShown, "Open a Take");
    // The whole group is preselected.
    EXPECT_EQ(typeShown.rfind(audio->pluralName(), 0), 0u) << typeShown;
    EXPECT_EQ(chosen.comparePath(PathOf("take.wav")), 0) << chosen.path();
    EXPECT_EQ(chosen.fileType(), QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
}

TEST_F(TessornFileChooserGui, SaveStartsAtTheFileAndAddsTheTypesExtension) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
    gui::Watchdog dog{120, "SaveStartsAtTheFileAndAddsTheTypesExtension"};
    FileChoice choice;
    choice.kind = FileChoice::kSave;
    choice.title = "Save a Take";
    // The old file is never created; its path supplies the starting folder and a name, which the
    // typed one replaces.
    choice.file = QX::GP::FileName(PathOf("old.wav"));
    // The folder is not where the dialog starts when a file is given.
    choice.folder = std::filesystem::temp_directory_path().string();
    choice.group = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
    QX::GP::FileName chosen;
    // Typed without extension: the type's extension is added.
    ASSERT_TRUE(Ask(choice, "new", kEnter, chosen));
    EXPECT_EQ(titleShown, "Save a Take");
    // The bare name "new" ends up as new.wav beside old.wav, and not in the temporary folder given
    // as the choice's folder.
    EXPECT_EQ(chosen.comparePath(PathOf("new.wav")), 0) << chosen.path();
}

TEST_F(TessornFileChooserGui, EscapeCancelsAndLeavesTheNameAlone) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
    gui::Watchdog dog{120, "EscapeCancelsAndLeavesTheNameAlone"};
    for (FileChoice::Kind kind : {FileChoice::kOpen, FileChoice::kSave}) {
        SCOPED_TRACE(kind);
        FileChoice choice;
        choice.kind = kind;
        choice.title = "Cancelled";
        choice.folder = Folder();
        choice.group = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
        // The result starts out with a name, so that a cancelled dialog that cleared or replaced
        // it would be noticed.
        QX::GP::FileName chosen(PathOf("kept.wav"));
        // Nothing is typed here: Escape is the one key the dialog gets, and the answer must be
        // false for both kinds.
        EXPECT_FALSE(Ask(choice, "", kEscape, chosen));
        EXPECT_EQ(titleShown, "Cancelled");
        EXPECT_EQ(chosen.comparePath(PathOf("kept.wav")), 0) << chosen.path();
    }
}

} // namespace
