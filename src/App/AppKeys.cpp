/*
 * Sorts key events into application actions in a fixed order. Releases and first presses get in,
 * command chords drop out, and the computer keyboard is offered the key before the fixed keys are
 * tried. The rules reach the program through IAppKeyActions alone; ControllerKeyActions carries
 * them out on the controller and, for notes, on its attached ensemble. The result tells the caller
 * whether the key was taken.
 */
#include "AppKeys.h"

#include "TTessorn.h"

namespace {

// The keypad bit is left out, so Numpad 0 with that bit set still counts as unmodified.
constexpr int32_t kModifierBits =
    QX::UIA::kShiftBit | QX::UIA::kCtrlBit | QX::UIA::kAltBit | QX::UIA::kWindowsKeyBit;
constexpr int32_t kKeyCodeMask = 0xFFFF;

// No modifier, or Shift among them: the computer keyboard may play the key.
bool ReachesComputerKeyboard(int32_t modifiers) {
    return modifiers == 0 || (modifiers & QX::UIA::kShiftBit) != 0;
}

// The layout's character of a key code of the window library (letters and digits are their own).
int32_t CharacterOf(int32_t keyCode) {
    switch (keyCode) {
    case 4:
        return '=';
    case 7:
        return '[';
    case 8:
        return ']';
    case 10:
        return ';';
    case 15:
        return ',';
    case 16:
        return '.';
    case 17:
        return '/';
    default:
        // Every other code gives 0: Space, 19, is neither listed nor in a range.
        return (keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z') ? keyCode : 0;
    }
}

} // namespace

TEnsemble::QwertyKey ComputerKeyOf(const QX::UIA::KeyEvent& key) {
    TEnsemble::QwertyKey qwerty;
    // Position 0 counts as a position; only a negative one falls back to the key value, whose
    // modifier bits the mask strips.
    qwerty.code = CharacterOf(key.physicalKey >= 0 ? key.physicalKey : key.keyValue & kKeyCodeMask);
    qwerty.shift = (key.keyValue & QX::UIA::kShiftBit) != 0;
    qwerty.ctrl = (key.keyValue & QX::UIA::kCtrlBit) != 0;
    qwerty.alt = (key.keyValue & QX::UIA::kAltBit) != 0;
    return qwerty;
}

bool HandleApplicationKey(IAppKeyActions& actions, int code, const QX::UIA::KeyEvent& key) {
    if (code != QX::UIA::kEventKeyUp && (code != QX::UIA::kEventKeyDown || !key.firstPress)) return false;
    // A shortcut's chord is its command, never a note: the window turns it into the command.
    if (actions.IsCommandChord(key.keyValue)) return false;
    const int32_t modifiers = key.keyValue & kModifierBits;
    // A release ends here whatever the answer, so letting go of Space or Numpad 0 never reaches
    // the rules below.
    if (code == QX::UIA::kEventKeyUp)
        return ReachesComputerKeyboard(modifiers) && actions.PlayComputerKey(key, false);
    // A key that plays nothing falls through: Shift+F5 is offered here first and then hides the
    // browser.
    if (ReachesComputerKeyboard(modifiers) && actions.PlayComputerKey(key, true)) return true;
    const int32_t keyCode = key.keyValue & kKeyCodeMask;
    // The modifiers are not tested, so Ctrl+Numpad 0 switches the audio too.
    if (keyCode == kAppKeyNumpad0) {
        actions.ToggleStopAudio();
        return true;
    }
    if (keyCode == kAppKeySpace) {
        // With any modifier the key is taken; only Ctrl among them stops the clock.
        if (modifiers == 0)
            actions.ClockStart();
        else if ((modifiers & QX::UIA::kCtrlBit) != 0)
            actions.ClockStop();
        return true;
    }
    // Equality, not a bit test: Ctrl+Shift+F5 matches nothing and stays untaken.
    if (modifiers == QX::UIA::kShiftBit) {
        if (keyCode == kAppKeyF5) {
            actions.HideBrowserWindow();
            return true;
        }
        if (keyCode == kAppKeyF6) {
            actions.HideSnapshotWindow();
            return true;
        }
    }
    return false;
}

bool ControllerKeyActions::IsCommandChord(int32_t keyValue) {
    // Calling an empty std::function throws, so without a lookup no chord counts as a command.
    return mCommandChords && mCommandChords(keyValue);
}

bool ControllerKeyActions::PlayComputerKey(const QX::UIA::KeyEvent& key, bool down) {
    // With no ensemble attached the key is not taken, and a press goes on to the other rules.
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr && ensemble->HandleQwertyKey(ComputerKeyOf(key), down);
}

void ControllerKeyActions::ToggleStopAudio() {
    mController.ToggleStopAudio();
}

void ControllerKeyActions::ClockStart() {
    mController.OnClockStart();
}

void ControllerKeyActions::ClockStop() {
    mController.OnClockStop();
}

void ControllerKeyActions::HideBrowserWindow() {
    mController.HideBrowserWindow();
}

void ControllerKeyActions::HideSnapshotWindow() {
    mController.HideSnapshotWindow();
}
