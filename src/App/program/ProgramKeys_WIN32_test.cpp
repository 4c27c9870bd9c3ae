// The computer keyboard of the running program: letter keys play notes, and a chord that is a menu
// shortcut is its command, never a note. tessorn.exe is started with an ensemble on its command line
// and driven with real keys; what the notes did is read back from the file the program saved.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "RunningProgram_WIN32_test.h"
#include "ModuleWindows.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TStr.h"
#include "TessornController.h"
#include "WndProperty.h"

#include "Common/Init_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

// The notes of the keys: Z is the keyboard's first note, 48; with Ctrl+Shift the layout plays two
// octaves lower, and S is one semitone above Z, so Ctrl+Shift+S as a note would be 25.
constexpr int32_t kNoteOfZ = 48;
constexpr int32_t kNoteOfCtrlShiftS = 25;

// Runs the work with the platform library and a settings store of its own (not the program's), as
// the program's own readers and writers need them in this process.
void WithLibrary(const std::function<void()>& work) {
    const bool startedLibrary = !QX::GP::isStarted();
    if (startedLibrary) {
        ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
    }
    const bool ownStore = QX::GP::Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Program Test", "Tsn4"));
    }
    work();
    if (ownStore) QX::GP::Registry::destroy();
    if (startedLibrary) QX::GP::exit();
}

QX::GP::FileName NameOf(const fs::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

// The windows of a writer that has one structure window open, at the default placement.
class OpenStructureOf : public IModuleWindows {
public:
    explicit OpenStructureOf(TSModul& module) : mModule(module) {}
    int32_t OpeningStamp(TSModul& module, ModuleWindowKind kind) const override {
        return &module == &mModule && kind == ModuleWindowKind::kStructure ? 1 : 0;
    }
    void Open(TSModul&, ModuleWindowKind, int32_t) override {}
    void Close(TSModul&, ModuleWindowKind) override {}
    void BringToFront(TSModul&, ModuleWindowKind) override {}
    void StorePlacement(TSModul&, ModuleWindowKind, TWndProperty& record) override {
        record.SetDefault({0, 60, 60, 0, 0, 450, 300, 0});
    }
    void ApplyPlacement(TSModul&, ModuleWindowKind, const TWndProperty&, bool) override {}

private:
    TSModul& mModule;
};

// An ensemble with an instrument "Keys" (MIDI channel 1, the computer keyboard's) holding two toggle
// buttons whose remote input is a note: "Z" listens to the note of the Z key, "Low S" to the note
// Ctrl+Shift+S would play. Written by the program's own writer.
void WriteKeysEnsemble(const fs::path& file) {
    WithLibrary([&] {
        TessornController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        TSModul* root = controller.GetAttachedEnsemble()->mpTopModule;
        TSModul* keys = root->InsertIntoParent(root->CreateModule(MT_Instrument));
        ASSERT_NE(keys, nullptr);
        keys->mName = "Keys";
        for (const auto& [name, note] : {std::pair{"Z", kNoteOfZ}, std::pair{"Low S", kNoteOfCtrlShiftS}}) {
            TSModul* button = keys->InsertIntoParent(keys->CreateModule(MT_Button));
            ASSERT_NE(button, nullptr);
            button->mName = name;
            button->SetRemoteType(note, TInstr::kRemoteNote);
            button->SetRemote(note, true);
        }
        // Saved while the instrument's structure window was open: loading it opens the window again,
        // which then has the keyboard.
        OpenStructureOf windows(*keys);
        controller.SetModuleWindows(&windows);
        ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(file)));
        controller.SetModuleWindows(nullptr);
    });
}

// The value of each button of "Keys" in the ensemble file, read by the program's own reader: the
// button's name and its value, "(missing)" for a button not found.
std::string ButtonValues(const fs::path& file) {
    std::string values;
    WithLibrary([&] {
        TessornController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        ASSERT_TRUE(controller.OpenEnsemble(NameOf(file)));
        TSModul* root = controller.GetAttachedEnsemble()->mpTopModule;
        TSModul* keys = nullptr;
        for (int i = 0; i < root->mNumChildren; ++i)
            if (root->mppChild[i]->mName == TStr("Keys")) keys = root->mppChild[i];
        ASSERT_NE(keys, nullptr) << "no instrument Keys in " << file.string();
        for (const char* name : {"Z", "Low S"}) {
            const TSModul* button = nullptr;
            for (int i = 0; i < keys->mNumChildren; ++i)
                if (keys->mppChild[i]->mName == TStr(name)) button = keys->mppChild[i];
            values += std::string(name) + " ";
            values += button != nullptr && button->mpSrcVar != nullptr
                          ? std::to_string(button->mpSrcVar->mValue)
                          : std::string("(missing)");
            values += "; ";
        }
    });
    return values;
}

// Run as a ctest step of its own (program_keys): with the other program tests in one process, the
// session test's process did not end after its last step; the cause is not found yet.
TEST(ProgramKeysWin32, ALetterKeyPlaysANoteAndCtrlShiftSOpensSaveAsInsteadOfANote) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    const fs::path folder = fs::temp_directory_path() / "tessorn_program_keys";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path keys = folder / "Keys.ens";
    const fs::path savedAs = folder / "Played.ens";
    WriteKeysEnsemble(keys);
    ASSERT_TRUE(fs::exists(keys));
    ASSERT_EQ(ButtonValues(keys), "Z 0.000000; Low S 0.000000; ") << "both buttons start released";
    {
        // Made after the fixture and gone before the file is read back: the watchdog's thread never
        // meets the platform library.
        gui::Watchdog watchdog(300, "program-keys");

        // The file named on the command line is the start's document.
        RunningProgram run;
        ASSERT_EQ(run.startAndSettle(program, {keys.string()}), "");
        ASSERT_TRUE(run.waitForTitle("Tessorn 4 - Keys.ens")) << run.title();

        // The keys go to the structure window that the file opened, a window of the program.
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(gui::pumpUntil(
            [&] {
                GUITHREADINFO thread = {};
                thread.cbSize = sizeof thread;
                GetGUIThreadInfo(GetWindowThreadProcessId(run.main(), nullptr), &thread);
                if (ClassOf(thread.hwndFocus).rfind("QXMDIChildWindow", 0) == 0) return true;
                Sleep(50);
                return false;
            },
            kStepMs))
            << "the structure window does not have the keyboard" << run.windowList();
        // Z plays its note: the button listening to it toggles on. Then Ctrl+Shift+S, which the
        // keyboard would play two octaves lower, is File > Save Ensemble As.
        ASSERT_TRUE(run.pressKey('Z'));
        ASSERT_TRUE(run.pressChord({VK_CONTROL, VK_SHIFT}, 'S'));
        HWND dialog = run.waitForDialog("Save Ensemble As");
        ASSERT_NE(dialog, nullptr) << "no Save As dialog after Ctrl+Shift+S" << run.windowList();
        ASSERT_TRUE(run.toFront(dialog));
        ASSERT_TRUE(gui::typeText(savedAs.string()));
        ASSERT_TRUE(run.pressKey(VK_RETURN));
        ASSERT_TRUE(run.waitUntilGone(dialog)) << run.windowList();
        EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Played.ens")) << run.title();

        PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
        EXPECT_EQ(run.waitForEnd(), 0u);
    }

    // The saved file holds what the keys did: Z's note toggled its button, the chord played none.
    ASSERT_TRUE(fs::exists(savedAs));
    EXPECT_EQ(ButtonValues(savedAs), "Z 0.500000; Low S 0.000000; ");
    fs::remove_all(folder);
}

} // namespace
