// The preferences window's manager and pages over a controller with an ensemble and its audio
// controller, the forms loaded from the program's resources: the header's switches move between the
// pages, every page applies its changes at once, and the close switch writes the folders.
#include "PrefsManager.h"

#include "AnsweringChooser_test.h"
#include "DirectorySettings.h"
#include "EventForwarding.h"
#include "FileDialog_UIA.h"
#include "Files/FileManager_GP.h"
#include "Init_KGL.h"
#include "PopupMenu_KGL.h"
#include "PrefDirectoriesForm.h"
#include "PrefOptionsForm.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "System/Registry_GP.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace prefs_manager_test {

using tessorn::gui::PrefCpuForm;
using tessorn::gui::PrefHeaderForm;
using tessorn::gui::PrefOptionsForm;
using tessorn::gui::PrefsManager;

// ClearSettings deletes these together with the folder settings, before and after a test, so that
// no test sees what another one stored.
constexpr const char* kSettings[] = {"GlobalEventLoopDisabled", "Tool Windows Restore Window Settings",
                                     "Browser Restore Window Settings"};

// The window a manager shows its forms in: none here, only the resources.
struct NoWindowHost : QX::KGL::ManagerContainer {
    explicit NoWindowHost(QX::KGL::FormManager* manager) : ManagerContainer(nullptr, manager, false) {}
    QX::UIA::WindowBase* getWindow() override { return nullptr; }
    QX::UIA::EventTarget* getEventTarget() override { return nullptr; }
};

// Builds the real manager and its pages over a controller, without a dialog or a window. Tests act
// through the controls, by Click and Type, and then look at the ensemble, the audio controller,
// the folder settings or the registry to see what arrived there.
class PrefsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is one instance for the whole process. Only a fixture that created it
        // destroys it in TearDown; one that was there before is left alone.
        ownStore = QX::GP::Registry::instance() == nullptr;
        if (ownStore) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Preferences Test", "Tsn4"));
        }
        // Clearing comes before loading, so the folders do not start from values an interrupted
        // run left in the store.
        ClearSettings();
        LoadDirectorySettings();
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        // The ensemble has to exist before the audio controller can be attached to it, and both
        // before BuildPages, so that the pages have values to show.
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        audio = &TAudioIO::AttachNew(*ensemble);
        controller.SetResourceManager(&resources);
        host.setResourceManager(&resources);
        // The host carries the resources the forms are loaded from, so it is set before
        // BuildPages.
        manager.setHost(&host);
        manager.BuildPages();
        // The tests use these pointers unchecked; a form that failed to load would be null here
        // and ends the setup.
        ASSERT_NE(manager.GetHeader(), nullptr);
        ASSERT_NE(manager.GetDirectoriesPage(), nullptr);
        ASSERT_NE(manager.GetOptionsPage(), nullptr);
        ASSERT_NE(manager.GetCpuPage(), nullptr);
        // The fixture's address in the name keeps the folder apart from that of another fixture
        // alive in the same process.
        temp = std::filesystem::temp_directory_path() /
               ("tessorn prefs " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(temp / "library");
        // The editor field's rule asks only whether the file exists, so the content does not
        // matter.
        std::ofstream(temp / "editor.exe") << "MZ";
    }
    void TearDown() override {
        // The forms go while their host and the resources are still there, the same order the
        // dialog's destructor keeps.
        manager.removeAllForms();
        manager.setHost(nullptr);
        // This flag is global to the program and the options test turns it on; left on, it would
        // reach the tests that follow.
        SetGlobalEventLoopDisabled(false);
        resources.close();
        QX::KGL::ExitKGL();
        SaveDirectorySettings();
        // Clearing follows the save, so what the save has just written is removed again. It also
        // needs the registry and therefore comes before destroy.
        ClearSettings();
        if (ownStore) QX::GP::Registry::destroy();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(temp, ignored);
    }
    // The registry must exist: its instance is used without a check.
    static void ClearSettings() {
        QX::GP::Registry& store = *QX::GP::Registry::instance();
        for (const char* name : kSettings)
            store.deleteValue(name, false);
        for (int i = 0; i < kDirectoryCount; ++i)
            store.deleteValue(DirectorySettingName(static_cast<DirectoryId>(i)), false);
    }
    // Answers "(absent)" when the user's settings hold no such value, so that a missing value is
    // not mistaken for an empty one.
    static std::string Stored(const char* name) {
        std::string value;
        return QX::GP::Registry::instance()->readString(name, "", &value, QX::GP::kScopeUser) ? value
                                                                                              : "(absent)";
    }
    // Expected paths take the same way through FileName as the settings do, so both sides of a
    // comparison are written in the same form.
    static std::string FolderText(const std::filesystem::path& path) {
        QX::GP::FileName name;
        name.setParentDirectory(path.string());
        return name.getDirectoryPath();
    }
    static std::string FileText(const std::filesystem::path& path) {
        return QX::GP::FileName(path.string()).path();
    }
    // A press and a release of the left button on the control, as the form hands them on.
    static void Click(QX::KGL::Control* control) {
        // ASSERT only leaves this function, not the test that called it; it is also why Click and
        // Type return nothing.
        ASSERT_NE(control, nullptr);
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent event{1, 1, 0, 1, action};
            control->handleEvent(QX::UIA::kEventMouseButton, &event);
        }
    }
    // The text typed into the field and committed.
    static void Type(QX::KGL::TextEditControl* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        field->setTextString(text);
        field->commit(0, nullptr);
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The result
    // may therefore be null, and the callers assert it before use.
    template <class T> T* Control(QX::KGL::Form* form, int32_t id) {
        auto* control = dynamic_cast<T*>(form->getControl(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // The switch must be one of the four in the header; for another id GetSwitch gives null.
    int32_t SwitchValue(int32_t id) { return manager.GetHeader()->GetSwitch(id)->getValue(); }

    bool ownStore = false;
    QX::KGL::ResourceManager resources;
    TTessorn controller;
    TEnsemble* ensemble = nullptr;
    TAudioIO* audio = nullptr;
    // The manager keeps a reference to the controller and the host a pointer to the manager.
    // Declared in this order they are destroyed in reverse, so neither outlives what it refers to.
    PrefsManager manager{controller};
    NoWindowHost host{&manager};
    std::filesystem::path temp;
};

// Follows a click the whole way: the switch notifies the manager, which swaps the pages and then
// sets the three page switches. After each step exactly one page may be enabled and exactly one
// switch on.
TEST_F(PrefsManagerTest, TheHeaderSwitchesMoveBetweenThePages) {
    // Built: the Directories page shown with its switch on.
    EXPECT_EQ(manager.GetCurrentPage(), manager.GetDirectoriesPage());
    EXPECT_TRUE(manager.GetHeader()->isEnabled());
    EXPECT_TRUE(manager.GetDirectoriesPage()->isEnabled());
    EXPECT_FALSE(manager.GetOptionsPage()->isEnabled());
    EXPECT_FALSE(manager.GetCpuPage()->isEnabled());
    EXPECT_EQ(SwitchValue(PrefHeaderForm::kDirectories), 1);
    EXPECT_EQ(SwitchValue(PrefHeaderForm::kOptions), 0);

    struct Case {
        int32_t button;
        QX::KGL::Form* page;
    };
    // The last case selects the page already shown: it stays, and its switch stays on.
    for (const Case c : {Case{PrefHeaderForm::kCpuUsage, manager.GetCpuPage()},
                         Case{PrefHeaderForm::kOptions, manager.GetOptionsPage()},
                         Case{PrefHeaderForm::kDirectories, manager.GetDirectoriesPage()},
                         Case{PrefHeaderForm::kDirectories, manager.GetDirectoriesPage()}}) {
        Click(manager.GetHeader()->GetSwitch(c.button));
        EXPECT_EQ(manager.GetCurrentPage(), c.page) << c.button;
        // The old page has to be disabled as well as the new one enabled, so all three are looked
        // at after each click.
        for (QX::KGL::Form* page : {static_cast<QX::KGL::Form*>(manager.GetCpuPage()),
                                    static_cast<QX::KGL::Form*>(manager.GetOptionsPage()),
                                    static_cast<QX::KGL::Form*>(manager.GetDirectoriesPage())})
            EXPECT_EQ(page->isEnabled(), page == c.page) << c.button;
        for (int32_t id :
             {PrefHeaderForm::kCpuUsage, PrefHeaderForm::kOptions, PrefHeaderForm::kDirectories}) {
            EXPECT_EQ(SwitchValue(id), id == c.button ? 1 : 0) << c.button << " " << id;
            // Without pictures the colour shows the switch that is on.
            EXPECT_EQ(manager.GetHeader()->GetSwitch(id)->getItem().getColour() ==
                          manager.GetHeader()->GetSwitch(c.button)->getItem().getColour(),
                      id == c.button)
                << c.button << " " << id;
        }
    }
    // Other notifications and controls are not the manager's.
    EXPECT_FALSE(manager.OnControlChanged(PrefHeaderForm::kOptions, QX::KGL::kNotifyFocusChanged));
    // 99 is no switch of the header and takes the default branch, which answers false and leaves
    // the page alone.
    EXPECT_FALSE(manager.OnControlChanged(99, QX::KGL::kNotifyValueChanged));
    EXPECT_EQ(manager.GetCurrentPage(), manager.GetDirectoriesPage());
}

// Works on the page while the Directories page is the one shown: its controls are bound and filled
// from the start, and its listeners apply changes whether or not it is visible.
TEST_F(PrefsManagerTest, TheOptionsPageAppliesEachChangeAtOnce) {
    PrefOptionsForm* page = manager.GetOptionsPage();
    for (int32_t id : {13, 14, 15, 16})
        EXPECT_FALSE(page->getControl(id)->isVisible()) << id;

    // The undo field: final values rounded, a half to the even one; the steps of a drag change
    // nothing.
    auto* undo = Control<QX::KGL::ValueEditControl>(page, PrefOptionsForm::kUndoSteps);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->getValue(), static_cast<float>(ensemble->GetUndoLimit())) << "shows the limit";
    struct UndoCase {
        float value;
        bool final;
        int32_t limit;
    };
    // The cases build on each other. The third is not final, so the limit must still be the 2 that
    // the second one left, not 40.
    for (const UndoCase c : {UndoCase{2.6f, true, 3}, UndoCase{2.5f, true, 2}, UndoCase{40.0f, false, 2},
                             UndoCase{999.0f, true, 999}}) {
        // The first true makes the field notify its listeners as an edit would; the last argument
        // becomes the event's final flag.
        undo->setValue(c.value, true, 0, nullptr, c.final);
        EXPECT_EQ(ensemble->GetUndoLimit(), c.limit) << c.value;
    }

    // The four switches.
    const int backups = TSModul::GetCreateBackups(), reload = TSModul::GetReloadLastEns();
    // The expected value is the opposite of the one read before the click, because the fixture
    // does not set these module settings to a known state.
    Click(page->getControl(PrefOptionsForm::kCreateBackups));
    EXPECT_EQ(TSModul::GetCreateBackups(), backups == 0 ? 1 : 0);
    Click(page->getControl(PrefOptionsForm::kReloadLastEnsemble));
    EXPECT_EQ(TSModul::GetReloadLastEns(), reload == 0 ? 1 : 0);
    Click(page->getControl(PrefOptionsForm::kRestoreToolWindows));
    // The fixture has cleared this setting, so one click turns it on.
    EXPECT_TRUE(GetToolWindowsRestoreSetting());
    Click(page->getControl(PrefOptionsForm::kNoEventLoops));
    EXPECT_TRUE(controller.IsGlobalEventLoopDisabled());
    EXPECT_TRUE(IsGlobalEventLoopDisabled()) << "the event forwarding follows";
    // -1 is both the start value and the default, so a value that was never written cannot pass
    // for a stored 0 or 1.
    int stored = -1;
    QX::GP::Registry::instance()->readInt("GlobalEventLoopDisabled", -1, &stored, QX::GP::kScopeUser);
    EXPECT_EQ(stored, 1) << "written at once";
    // These two settings are static and outlive the fixture, so the values found at the start are
    // put back.
    TSModul::SetCreateBackups(backups);
    TSModul::SetReloadLastEns(reload);

    // The keyboard channel menu: "omni", "off", "1" to "16" over the setting 17, 0, 1 to 16.
    auto* channel = Control<QX::KGL::ButtonMenuControl>(page, PrefOptionsForm::kKeyboardChannel);
    ASSERT_NE(channel, nullptr);
    // Index 0 is omni and 1 is off, so channel 1 stands at 2 + 1 - 1 = 2.
    EXPECT_EQ(channel->getValue(), 2) << "channel 1 at start";
    struct ChannelCase {
        int32_t index;
        int32_t setting;
    };
    // Both special entries and both ends of the channel range: index 2 gives 2 - 2 + 1 = 1 and
    // index 17 gives 17 - 2 + 1 = 16.
    for (const ChannelCase c :
         {ChannelCase{0, 17}, ChannelCase{1, 0}, ChannelCase{2, 1}, ChannelCase{17, 16}}) {
        // Hands the control a menu choice directly, so no menu has to open. The control passes it
        // on to the page, which turns the index into the setting.
        QX::KGL::MenuChoiceRecord choice{0, nullptr, c.index, &channel->getMenu()};
        channel->controlChanged(PrefOptionsForm::kKeyboardChannel, QX::KGL::kNotifyValueChanged, &choice);
        EXPECT_EQ(ensemble->GetQwertyMidiChannel(), c.setting) << c.index;
    }
    // Shown again, the page shows what the settings hold.
    ensemble->SetQwertyMidiChannel(5);
    // The ensemble was changed behind the page's back. Enabling the page runs ShowValues, which
    // reads the setting again: channel 5 stands at index 2 + 5 - 1 = 6.
    page->setEnabled(false);
    page->setEnabled(true);
    EXPECT_EQ(channel->getValue(), 6);
}

// Follows a folder from the field into the live setting and from there into the registry. Typing
// and browsing change only the setting in memory; the store is written when the close switch is
// clicked.
TEST_F(PrefsManagerTest, FolderFieldsTakeOnlyWhatExistsAndTheCloseSwitchWritesThem) {
    tessorn::gui::PrefDirectoriesForm* page = manager.GetDirectoriesPage();
    // A reference to the live setting: the checks below see each change without fetching it again.
    // The old path is copied as text for the same reason.
    QX::GP::FileName& macros = *Directory(kMacroDir);
    const std::string oldMacros = macros.getDirectoryPath();
    QX::KGL::TextEditControl* field = page->GetField(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), oldMacros);

    const std::string missing = (temp / "no such folder").string();
    Type(field, missing);
    EXPECT_EQ(field->getText(), "DOESN'T EXIST: " + missing);
    EXPECT_EQ(macros.getDirectoryPath(), oldMacros);
    // The refusal message stays in the field only until the page is shown again, when the field is
    // filled from the unchanged setting.
    page->setEnabled(false);
    page->setEnabled(true);
    EXPECT_EQ(field->getText(), oldMacros) << "shown again: the folder as it was";

    Type(field, (temp / "library").string());
    EXPECT_EQ(macros.getDirectoryPath(), FolderText(temp / "library"));
    EXPECT_EQ(field->getText(), FolderText(temp / "library"));

    // The browse switch asks the folder dialog, starting in the folder; cancel changes nothing.
    std::vector<QX::UIA::FileDialogRequest> asked;
    std::string answer;
    // The replacement records each request and answers from the variable above, which it holds by
    // reference. An empty answer stands for cancel, so setting the variable between two clicks
    // changes the outcome.
    QX::UIA::FileDialog::Seam previous = QX::UIA::FileDialog::setSeam(
        [&](const QX::UIA::FileDialogRequest& request, QX::UIA::FileDialogAnswer& out) {
            asked.push_back(request);
            out.path = answer;
            return !answer.empty();
        });
    QX::GP::FileName& audioFolder = *Directory(kAudioWorkDir);
    const std::string oldAudio = audioFolder.getDirectoryPath();
    // The first click is cancelled, since the answer is still empty; the second one returns the
    // test's folder.
    Click(page->getControl(34));
    EXPECT_EQ(audioFolder.getDirectoryPath(), oldAudio);
    answer = temp.string();
    Click(page->getControl(34));
    // Put back before the next ASSERT, which may leave the test: the replacement refers to local
    // variables and must not stay installed after they are gone.
    QX::UIA::FileDialog::setSeam(previous);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, QX::UIA::FileDialog::kFolder);
    EXPECT_EQ(asked[0].title.str(), "Choose your Audio Files Folder...");
    EXPECT_EQ(audioFolder.getDirectoryPath(), FolderText(temp));
    EXPECT_EQ(page->GetField(3)->getText(), FolderText(temp));

    // The editor's field takes a file, never a folder; its switch asks the file dialog.
    QX::GP::FileName& editor = *Directory(kEditorPath);
    const std::string oldEditor = editor.path();
    // This folder exists, so the refusal comes from its being a folder and not from a missing
    // path.
    Type(page->GetField(8), temp.string());
    EXPECT_EQ(editor.path(), oldEditor);
    Type(page->GetField(8), (temp / "editor.exe").string());
    EXPECT_EQ(editor.path(), FileText(temp / "editor.exe"));
    {
        choosertest::AnsweringChooser chooser;
        chooser.answers = {temp / "other.exe"};
        Click(page->getControl(39));
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_EQ(chooser.asked[0].title, "Select Audio File Editor...");
        // The chooser is offered the current editor, the one typed just before, as its starting
        // file.
        EXPECT_EQ(chooser.asked[0].file.path(), FileText(temp / "editor.exe"));
    }
    EXPECT_EQ(editor.path(), FileText(temp / "other.exe"));

    // The close switch writes the folders into the user's settings.
    EXPECT_EQ(Stored("MacroDir"), "(absent)");
    // The manager was given no dialog, so the click writes the settings and closes nothing.
    Click(manager.GetHeader()->GetSwitch(PrefHeaderForm::kClose));
    EXPECT_EQ(Stored("MacroDir"), FolderText(temp / "library"));
    EXPECT_EQ(Stored("AudioWorkDir"), FolderText(temp));
    EXPECT_EQ(Stored("EditorPath"), FileText(temp / "other.exe"));
    // A folder that was not touched is written as well, with the value it has.
    EXPECT_EQ(Stored("InstrDir"), Directory(kInstrDir)->getDirectoryPath());
}

// The page only truncates; the limits 1 and 100 are kept by the audio controller. The field must
// therefore be filled again after a final value, or it would go on showing what was typed.
TEST_F(PrefsManagerTest, TheCpuPageKeepsTheLimitWithinOneToHundred) {
    PrefCpuForm* page = manager.GetCpuPage();
    auto* usage = Control<QX::KGL::ValueEditControl>(page, PrefCpuForm::kMaxUsage);
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->getValue(), static_cast<float>(audio->GetMaxUsage()));
    struct Case {
        float typed;
        int32_t kept;
    };
    // 0 is raised to 1 and 1000 lowered to 100. 50.7 becomes 50, where rounding would give 51.
    for (const Case c : {Case{0.0f, 1}, Case{1000.0f, 100}, Case{50.7f, 50}, Case{1.0f, 1}}) {
        usage->setValue(c.typed, true, 0, nullptr, true);
        EXPECT_EQ(audio->GetMaxUsage(), c.kept) << c.typed;
        EXPECT_EQ(usage->getValue(), static_cast<float>(c.kept)) << "the field shows what was kept";
    }
    auto* info = Control<QX::KGL::TextEditControl>(page, PrefCpuForm::kSystemInfo);
    ASSERT_NE(info, nullptr);
    // With start position 0, rfind can match only at the beginning, so this is a prefix test. The
    // count and the feature lines depend on the machine and are not compared.
    EXPECT_EQ(info->getText().rfind("Number of Processors: ", 0), 0u) << info->getText();
}

// The Preferences command runs the dialog through the program's parts, never in batch mode.
TEST_F(PrefsManagerTest, ThePreferencesCommandRunsTheDialogThroughTheParts) {
    // Stands in for the program's parts and records who asked for the dialog, so that no window
    // opens.
    struct Parts : IControllerParts {
        std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind, TTessorn&) override { return nullptr; }
        std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
        void RunPreferences(TTessorn& owner) override { runs.push_back(&owner); }
        std::vector<TTessorn*> runs;
    } parts;
    // Called with no parts set: it must simply return.
    controller.OnPreferences();
    controller.SetControllerParts(&parts);
    controller.OnPreferences();
    controller.SetBatchMode(true);
    controller.OnPreferences();
    controller.SetBatchMode(false);
    // The parts object is local while the controller belongs to the fixture, so it is detached
    // before it goes out of scope.
    controller.SetControllerParts(nullptr);
    // One entry for three calls: the first had no parts and the third ran in batch mode.
    EXPECT_EQ(parts.runs, std::vector<TTessorn*>{&controller});
}

} // namespace prefs_manager_test
