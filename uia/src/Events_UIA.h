// The numbered events of the UI library: codes, their parameter records and the modifier bits.
// A window, the application or any other event target receives an event as a code and a pointer to
// the record that the code fixes; every integer of a record is 32-bit signed.
#pragma once

#include <cstdint>
#include <string>

namespace QX::UIA {

class EventTimerSubscription;
class HMenu;
class DeviceContext;

enum EventCode : int {
    kEventTimer = 2,
    kEventMouseButton = 1000,
    kEventMouseMove = 1001,
    kEventMouseWheel = 1002,
    kEventKeyDown = 1100,
    kEventKeyUp = 1101,
    kEventChar = 1102,
    kEventCommand = 1200,
    kEventMenuItemUpdate = 1201,
    kEventMenuUpdate = 1202,
    kEventDragOver = 1300,
    kEventDrop = 1301,
    kEventDropPending = 1302,
    kEventDragLeave = 1303,
    kEventDragEnd = 1304,
    kEventAppActivated = 10000,
    kEventAppDeactivated = 10001,
    // Asked of the application before the exit command ends it: the record is a bool "may quit".
    kEventQueryQuit = 10002,
    // A request to open a file: the record is the platform file name (QX::GP::FileName).
    kEventOpenFile = 10003,
    kEventCreated = 1000000,
    kEventDestroyed = 1000001,
    kEventPaint = 1000002,
    kEventSize = 1000003,
    kEventBroughtToTop = 1000004,
    kEventActivated = 1000005,
    kEventDeactivated = 1000006,
    kEventCaptureLost = 1000007,
    kEventFocusLost = 1000008,
    kEventCloseRequest = 1000009,
    kEventCancelRequest = 1000010,
};

// Keyboard, command and menu events that a window does not handle go on to the application.
constexpr bool EventBubbles(int code) {
    return code >= 1100 && code <= 1299;
}

// Bits of a key value and of the mouse records' modifier field.
enum ModifierBit : int32_t {
    kKeypadBit = 0x00800000,
    kWindowsKeyBit = 0x01000000,
    kShiftBit = 0x10000000,
    kCtrlBit = 0x20000000,
    kAltBit = 0x40000000,
};
// Bits 16 to 23 of a key value carry key flags (the keypad bit among them); accelerators ignore them.
constexpr uint32_t kKeyFlagsMask = 0x00FF0000u;

// The command id of the program's File > Exit, which the application handles itself.
constexpr int kExitCommandId = 30002;

struct MouseButtonEvent {
    int32_t x, y, modifiers;
    int32_t button; // 1 left, 2 right, 4 middle
    int32_t action; // 1 pressed, 2 released, 3 double click
};
struct MouseMoveEvent {
    int32_t x, y, modifiers;
};
struct MouseWheelEvent {
    int32_t x, y, modifiers;
    int32_t delta; // one notch is WheelDelta, away from the user positive
};
struct KeyEvent {
    int32_t keyValue;    // key code with the keypad bit and the modifier bits
    int32_t physicalKey; // key code of the key's position, -1 without one
    bool firstPress;     // key pressed only: false for an auto-repeat
};
struct CharEvent {
    char character;
};
struct CommandEvent {
    int32_t commandId;
};
// The items of a menu as a menu event reaches them: the menu itself under Windows (HMenu), a
// recording stand-in in tests.
class MenuItems {
public:
    virtual bool getItemText(int commandId, std::string& text) const = 0;
    virtual bool setItemText(int commandId, const char* text) = 0;
    virtual void checkItem(int commandId, bool checked) = 0;
    virtual void enableItem(int commandId, bool enabled) = 0;

protected:
    ~MenuItems() = default;
};

struct MenuEvent {
    int32_t commandId; // -1 for the menu as a whole
    MenuItems* menu;   // valid during the event only
    // The item's label, keeping its shortcut text; its check mark; its enabled state.
    void setText(const char* label);
    void check(bool checked);
    void enable(bool enabled);
};
struct PaintEvent {
    DeviceContext* dc;
};
struct SizeEvent {
    int32_t maximized;
};
struct CloseRequest {
    bool mayClose; // preset true; a receiver that clears it keeps the window open
};
struct TimerEvent {
    EventTimerSubscription* subscription;
    int32_t interval;
};

// The wheel rotation of one notch.
constexpr int WheelDelta() {
    return 120;
}

} // namespace QX::UIA
