/*
 * Drives the shell's real open dialog with synthetic keystrokes and checks what FileDialog makes
 * of the answer. The dialog blocks inside run, so a timer subscription made beforehand carries out
 * the steps from within the dialog's own message loop: find the window, read its filter and title,
 * focus the name field, type the name, press Enter. What the steps see is kept in locals and
 * checked after run returns. Without a display the test is skipped.
 */
#include "UiaTestProgram_test.h"

#include "FileDialog_UIA.h"
#include "GuiTest_WIN32.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;
using gui::Key;

// Runs the given step on each application timer tick until it answers true, then the next one.
struct TickSteps : EventTarget {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    int ticks = 0;
    std::function<void()> onTooLong;
    int handleEvent(int code, void*) override {
        // Zero leaves other events unhandled.
        if (code != kEventTimer) return 0;
        // Still running long after the last step: the test fails instead of hanging.
        if (++ticks == 75 && onTooLong) onTooLong();
        // At most one step runs per tick, which gives the dialog time to process messages in
        // between. A step that answers false is tried again on the next tick.
        if (next < steps.size() && steps[next]()) ++next;
        return 1;
    }
};

// Presses and releases each key in turn through SendInput, leaving the messages to the running loop.
bool send(std::initializer_list<Key> keys) {
    std::vector<INPUT> inputs;
    for (const Key& key : keys)
        for (bool up : {false, true}) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key.virtualKey;
            input.ki.wScan = key.scan;
            input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(input);
        }
    // SendInput returns how many events it inserted; fewer than two per key means that part of the
    // input was blocked.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

TEST(FileDialogWin32, TheRealOpenDialogTakesATypedNameAndEnter) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
    StartedProgram program;
    ASSERT_TRUE(program.started);
    gui::Watchdog dog{120, "TheRealOpenDialogTakesATypedNameAndEnter"};
    ASSERT_TRUE(QX::GP::FileTypeManager::init());

    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    const std::string folder = std::string(temp) + "uia-open-dialog\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    // The file has to exist, because the open dialog is run with OFN_FILEMUSTEXIST and would not
    // close on an unknown name.
    const std::string file = folder + "take.wav";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("RIFF", f);
    std::fclose(f);

    FileDialog dialog;
    dialog.addFileType(QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio));
    dialog.addFileType(QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAll));
    dialog.chosenType = QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav);
    // The initial name is a folder only, so the typed "take.wav" is resolved against it.
    dialog.initial.assign(folder);
    dialog.initial.setDirectory(dialog.initial.directory());
    dialog.setTitle("Pick a take");

    // Each key pairs a virtual key with its scan code, since send fills in both.
    constexpr Key kT{'T', 0x14}, kA{'A', 0x1E}, kK{'K', 0x25}, kE{'E', 0x12}, kDot{VK_OEM_PERIOD, 0x34},
        kW{'W', 0x11}, kV{'V', 0x2F}, kEnter{VK_RETURN, 0x1C};
    HWND box = nullptr;
    std::string filterShown, titleShown;
    bool typed = false;
    TickSteps steps;
    steps.steps = {
        [&] {
            // The window may not exist on the first ticks; this step repeats until it does.
            box = gui::findThreadDialog();
            return box != nullptr;
        },
        [&] {
            // The preselected filter is the WAV type's own entry.
            HWND types = GetDlgItem(box, cmb1);
            const LRESULT selected = SendMessageA(types, CB_GETCURSEL, 0, 0);
            char text[256] = {};
            if (selected >= 0) SendMessageA(types, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
            filterShown = text;
            char title[64] = {};
            GetWindowTextA(box, title, sizeof(title));
            titleShown = title;
            // The name goes into the file-name field of the foreground dialog.
            SetForegroundWindow(box);
            // The name field is a combo box in some dialog styles and a plain edit control in
            // others.
            HWND name = GetDlgItem(box, cmb13);
            if (!name) name = GetDlgItem(box, edt1);
            // TRUE says that the first parameter is a window handle. The message lets the dialog
            // move the focus itself and keep its default button in step.
            SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(name), TRUE);
            return true;
        },
        // The keys go through the dialog's own message loop, which runs its dialog-key handling.
        [&] {
            // The step goes on even if the input failed, so that the name is not typed twice; the
            // result is checked after the run. The Enter step, by contrast, repeats until its
            // input is accepted.
            typed = send({kT, kA, kK, kE, kDot, kW, kA, kV});
            return true;
        },
        [&] { return send({kEnter}); },
    };
    // Cancelling ends the modal loop, so run returns false and the test fails at its check of
    // chosen.
    steps.onTooLong = [&] {
        if (HWND open = gui::findThreadDialog()) PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    };
    // Must come before run, which does not return until the dialog closes.
    EventTimerSubscription* subscription = program.app().addTimerSubscription(&steps, 200, 1);
    const bool chosen = dialog.run(FileDialog::kOpen, nullptr);
    program.app().removeTimerSubscription(subscription);

    EXPECT_TRUE(typed);
    // This is the single type's entry, not the audio group's, which also contains *.wav.
    EXPECT_EQ(filterShown, "WAV Files (*.wav)");
    EXPECT_EQ(titleShown, "Pick a take");
    ASSERT_TRUE(chosen);
    const QX::GP::FileName& result = dialog.getResultName();
    EXPECT_EQ(result.comparePath(file), 0) << result.path();
    EXPECT_EQ(result.kind(), QX::GP::kKindFile);
    EXPECT_EQ(result.fileType(), QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
    QX::GP::FileTypeManager::exit();
}

} // namespace
