#include "AppKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using QX::UIA::kAltBit;
using QX::UIA::kCtrlBit;
using QX::UIA::kShiftBit;
using QX::UIA::kWindowsKeyBit;

// Records every action; the computer keyboard plays every key it is offered; the chords of
// `commands` are shortcuts.
struct RecordingActions : IAppKeyActions {
    // The whole key value must match, modifier bits included: with plain Z in the set,
    // Ctrl+Shift+Z is still no command.
    bool IsCommandChord(int32_t keyValue) override { return commands.count(keyValue) != 0; }
    bool PlayComputerKey(const QX::UIA::KeyEvent&, bool down) override {
        // Logged before answering, so an offer that plays nothing still leaves its entry. That is
        // how the tables tell a key that was refused from one that was never offered.
        log.push_back(down ? "play down" : "play up");
        return plays;
    }
    void ToggleStopAudio() override { log.push_back("audio"); }
    void ClockStart() override { log.push_back("clock start"); }
    void ClockStop() override { log.push_back("clock stop"); }
    void HideBrowserWindow() override { log.push_back("hide browser"); }
    void HideSnapshotWindow() override { log.push_back("hide snapshots"); }
    std::vector<std::string> log;
    bool plays = true;
    // Empty unless a test fills it, and then no chord is a command.
    std::set<int32_t> commands;
};

constexpr int32_t kKeyZ = 'Z';

TEST(ApplicationKeys, KeyDownsReachTheirActionsByModifier) {
    struct Case {
        const char* name;
        int32_t keyValue;
        bool plays; // what the computer keyboard answers
        bool handled;
        std::vector<std::string> log;
    };
    // Rows with "play down" followed by another entry show the fall-through: the keyboard refuses
    // the key, then its own rule takes it. Rows with Ctrl, Alt or Windows but no Shift have no
    // "play down", because the keyboard is never asked.
    const Case cases[] = {
        {"Z", kKeyZ, true, true, {"play down"}},
        {"Shift+Z", kShiftBit | kKeyZ, true, true, {"play down"}},
        {"Ctrl+Shift+Z", kCtrlBit | kShiftBit | kKeyZ, true, true, {"play down"}},
        {"Ctrl+Z never reaches the keyboard", kCtrlBit | kKeyZ, true, false, {}},
        {"Alt+Z never reaches the keyboard", kAltBit | kKeyZ, true, false, {}},
        {"Z that plays no note", kKeyZ, false, false, {"play down"}},
        {"Numpad 0", kAppKeyNumpad0 | QX::UIA::kKeypadBit, false, true, {"play down", "audio"}},
        {"Ctrl+Numpad 0", kCtrlBit | kAppKeyNumpad0, false, true, {"audio"}},
        {"Space", kAppKeySpace, false, true, {"play down", "clock start"}},
        {"Ctrl+Space", kCtrlBit | kAppKeySpace, false, true, {"clock stop"}},
        {"Ctrl+Shift+Space", kCtrlBit | kShiftBit | kAppKeySpace, false, true, {"play down", "clock stop"}},
        {"Alt+Space is taken and does nothing", kAltBit | kAppKeySpace, false, true, {}},
        {"Shift+F5", kShiftBit | kAppKeyF5, false, true, {"play down", "hide browser"}},
        {"Shift+F6", kShiftBit | kAppKeyF6, false, true, {"play down", "hide snapshots"}},
        {"Shift+Ctrl+F5 does nothing", kShiftBit | kCtrlBit | kAppKeyF5, false, false, {"play down"}},
        {"Shift+Windows+F6 does nothing",
         kShiftBit | kWindowsKeyBit | kAppKeyF6,
         false,
         false,
         {"play down"}},
        {"F5 alone is the menu's", kAppKeyF5, false, false, {"play down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each row keeps the log from carrying over.
        RecordingActions actions;
        actions.plays = c.plays;
        // The fields are key value, position and first press. Position -1 means none; these rules
        // look only at the key value, so it has no effect here.
        const QX::UIA::KeyEvent key{c.keyValue, -1, true};
        EXPECT_EQ(HandleApplicationKey(actions, QX::UIA::kEventKeyDown, key), c.handled);
        // The answer alone would not do: Alt+Space is taken with an empty log, while a Z that
        // plays no note is untaken yet logs its offer.
        EXPECT_EQ(actions.log, c.log);
    }
}

TEST(ApplicationKeys, AChordThatIsAShortcutIsLeftToItsCommandAndNeverPlays) {
    constexpr int32_t kKeyS = 'S';
    // The shortcuts of this table; the computer keyboard would play every key.
    const std::set<int32_t> commands = {kCtrlBit | kShiftBit | kKeyS,
                                        kCtrlBit | kKeyS,
                                        kAppKeyF5,
                                        kShiftBit | kAppKeyF6,
                                        kAppKeyNumpad0,
                                        kAppKeySpace,
                                        kKeyZ};
    struct Case {
        const char* name;
        int code;
        int32_t keyValue;
        bool handled;
        std::vector<std::string> log;
    };
    const int down = QX::UIA::kEventKeyDown;
    const int up = QX::UIA::kEventKeyUp;
    // The claimed rows expect false and an empty log, since the command check comes before the
    // keyboard offer and before the fixed keys. It covers releases as well, so letting go of
    // Ctrl+Shift+S logs no "play up".
    const Case cases[] = {
        {"Ctrl+Shift+S is Save As", down, kCtrlBit | kShiftBit | kKeyS, false, {}},
        {"its release ends no note", up, kCtrlBit | kShiftBit | kKeyS, false, {}},
        {"Ctrl+Shift+Z is no shortcut: a low note", down, kCtrlBit | kShiftBit | kKeyZ, true, {"play down"}},
        {"Shift+S is no shortcut: a high note", down, kShiftBit | kKeyS, true, {"play down"}},
        {"S alone plays", down, kKeyS, true, {"play down"}},
        {"its release ends the note", up, kKeyS, true, {"play up"}},
        {"a plain letter that is a shortcut does not play", down, kKeyZ, false, {}},
        {"Shift+F6 as a shortcut is not the hiding key", down, kShiftBit | kAppKeyF6, false, {}},
        {"Shift+F5 still hides the browser",
         down,
         kShiftBit | kAppKeyF5,
         true,
         {"play down", "hide browser"}},
        {"Numpad 0 as a shortcut leaves audio alone", down, kAppKeyNumpad0, false, {}},
        {"Ctrl+Numpad 0 still switches audio", down, kCtrlBit | kAppKeyNumpad0, true, {"audio"}},
        {"Space as a shortcut leaves the clock alone", down, kAppKeySpace, false, {}},
        {"Ctrl+Space still stops the clock", down, kCtrlBit | kAppKeySpace, true, {"clock stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingActions actions;
        actions.commands = commands;
        // The computer keyboard plays the letters only.
        actions.plays = (c.keyValue & 0xFFFF) == kKeyS || (c.keyValue & 0xFFFF) == kKeyZ;
        // Only presses carry the first-press flag; a release gets through the event filter without
        // it.
        const QX::UIA::KeyEvent key{c.keyValue, -1, c.code == down};
        EXPECT_EQ(HandleApplicationKey(actions, c.code, key), c.handled);
        EXPECT_EQ(actions.log, c.log);
    }
}

TEST(ApplicationKeys, RepeatsAndOtherEventsAreLeftAloneAndKeyUpsEndNotes) {
    RecordingActions actions;
    // The third field is false, which marks a held key repeating. Without that check a held Space
    // would start the clock again on each repeat.
    const QX::UIA::KeyEvent repeat{kAppKeySpace, -1, false};
    EXPECT_FALSE(HandleApplicationKey(actions, QX::UIA::kEventKeyDown, repeat));
    // A character event is neither a press nor a release, so it stops at the same filter.
    EXPECT_FALSE(HandleApplicationKey(actions, QX::UIA::kEventChar, repeat));
    EXPECT_TRUE(actions.log.empty());

    // The first release has Shift and is offered to the keyboard; the second has Ctrl alone and is
    // turned away before the offer.
    EXPECT_TRUE(HandleApplicationKey(actions, QX::UIA::kEventKeyUp, {kShiftBit | kKeyZ, -1, false}));
    EXPECT_FALSE(HandleApplicationKey(actions, QX::UIA::kEventKeyUp, {kCtrlBit | kKeyZ, -1, false}));
    // A key-up that ends no note is not taken, and a released Space does not touch the clock.
    actions.plays = false;
    // The Space release is still offered and logged, but the refusal is returned directly instead
    // of falling through to the clock.
    EXPECT_FALSE(HandleApplicationKey(actions, QX::UIA::kEventKeyUp, {kAppKeySpace, -1, false}));
    // Two entries from three releases: Shift+Z and Space. The Ctrl+Z release left none.
    EXPECT_EQ(actions.log, (std::vector<std::string>{"play up", "play up"}));
}

TEST(ApplicationKeys, AnEventBecomesTheComputerKeyboardsKeyAtItsPosition) {
    struct Case {
        const char* name;
        int32_t keyValue;
        int32_t physicalKey;
        int32_t code;
        bool shift, ctrl, alt;
    };
    // Code and modifiers are worked out separately, so Shift+F5 gives code 0 and still reports
    // Shift. For Shift+Q without a position, the mask removes the Shift bit and leaves 'Q'. Numpad
    // 0 gives 0 because its code, 144, lies beyond 'Z', which is 90.
    const Case cases[] = {
        {"Z", 'Z', 'Z', 'Z', false, false, false},
        {"the position wins over the layout's letter", 'Y', 'Z', 'Z', false, false, false},
        {"no position: the key's own code", kShiftBit | 'Q', -1, 'Q', true, false, false},
        {"a digit with Ctrl and Alt", kCtrlBit | kAltBit | '2', '2', '2', false, true, true},
        {"the key right of 0", 4, 4, '=', false, false, false},
        {"[", 7, 7, '[', false, false, false},
        {"]", 8, 8, ']', false, false, false},
        {";", 10, 10, ';', false, false, false},
        {",", 15, 15, ',', false, false, false},
        {".", 16, 16, '.', false, false, false},
        {"/", 17, 17, '/', false, false, false},
        {"Space is no character", kAppKeySpace, kAppKeySpace, 0, false, false, false},
        {"Numpad 0 is not the digit", kAppKeyNumpad0 | QX::UIA::kKeypadBit, kAppKeyNumpad0, 0, false, false,
         false},
        {"F5", kShiftBit | kAppKeyF5, kAppKeyF5, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first-press flag is fixed at true because the conversion does not read it.
        const TEnsemble::QwertyKey key = ComputerKeyOf({c.keyValue, c.physicalKey, true});
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.shift, c.shift);
        EXPECT_EQ(key.ctrl, c.ctrl);
        EXPECT_EQ(key.alt, c.alt);
    }
}

} // namespace
