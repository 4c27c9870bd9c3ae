// TessornCmdHandler: the command interface of the main controller, its windows and views. A
// command id is answered in three phases: 0 runs it, 1 asks whether it is enabled, 2 whether it is
// checked. The default event handling turns the menu command and menu-item update events into
// these questions.
#pragma once

#include <cstdint>

class TessornCmdHandler {
public:
    enum Phase : int32_t {
        kPhaseExecute = 0,
        kPhaseEnabled = 1,
        kPhaseChecked = 2,
    };

    TessornCmdHandler() = default;
    TessornCmdHandler(const TessornCmdHandler&) = default;
    TessornCmdHandler& operator=(const TessornCmdHandler&) = default;
    virtual ~TessornCmdHandler() = default;

    // Nonzero when the handler knows the id. The caller presets the value: 1 before the enabled
    // question (the handler may clear it), 0 before the checked question (the handler may set it).
    virtual bool HandleCommand(int32_t id, int32_t phase, int32_t* value) = 0;

    // Event 1200 (a menu command) runs the command only when it is known and enabled; event 1201
    // (a menu item before its menu opens) enables or greys the item and checks or unchecks it.
    // Nonzero when the event was handled; other events are not.
    virtual int32_t HandleUiEvent(int32_t event, void* data);
};
