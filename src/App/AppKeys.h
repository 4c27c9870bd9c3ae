// The keys the application object turns into actions before any window sees them: the computer
// keyboard as a piano (no modifier, or Shift among them), Numpad 0 for the audio switch, Space for
// the clock, and Shift+F5 and Shift+F6 to hide the browser and the snapshot window. A chord that is
// one of the application's shortcuts (the menu bar's accelerators) is left to its command.
#pragma once

#include "Events_UIA.h"
#include "TEnsemble.h"

#include <functional>

class TTessorn;

// What those keys do.
class IAppKeyActions {
public:
    // Whether the key value (a chord with its modifier bits) is a shortcut of a command.
    virtual bool IsCommandChord(int32_t keyValue) = 0;
    // Offers the key to the computer keyboard (down: pressed); true when it played or ended a note.
    virtual bool PlayComputerKey(const QX::UIA::KeyEvent& key, bool down) = 0;
    virtual void ToggleStopAudio() = 0;
    virtual void ClockStart() = 0;
    virtual void ClockStop() = 0;
    virtual void HideBrowserWindow() = 0;
    virtual void HideSnapshotWindow() = 0;

protected:
    ~IAppKeyActions() = default;
};

// The key codes the rules test.
constexpr int32_t kAppKeySpace = 19;
constexpr int32_t kAppKeyNumpad0 = 144;
constexpr int32_t kAppKeyF5 = 165;
constexpr int32_t kAppKeyF6 = 166;

// A key-down (1100, first press only) or key-up (1101) event through the rules; true when one of
// them took it. A command's chord and every other event are left alone.
bool HandleApplicationKey(IAppKeyActions& actions, int code, const QX::UIA::KeyEvent& key);

// The computer keyboard's key of an event: the key's position (its value's code when it has none),
// as the layout's character, with the event's Shift, Ctrl and Alt; code 0 for a key that is no
// character of the layout.
TEnsemble::QwertyKey ComputerKeyOf(const QX::UIA::KeyEvent& key);

// The actions over the main controller and its ensemble; the commands' chords are those the lookup
// holds (the application's accelerator table).
class ControllerKeyActions final : public IAppKeyActions {
public:
    using ChordLookup = std::function<bool(int32_t keyValue)>;
    ControllerKeyActions(TTessorn& controller, ChordLookup commandChords)
        : mController(controller), mCommandChords(std::move(commandChords)) {}
    bool IsCommandChord(int32_t keyValue) override;
    bool PlayComputerKey(const QX::UIA::KeyEvent& key, bool down) override;
    void ToggleStopAudio() override;
    void ClockStart() override;
    void ClockStop() override;
    void HideBrowserWindow() override;
    void HideSnapshotWindow() override;

private:
    TTessorn& mController;
    ChordLookup mCommandChords;
};
