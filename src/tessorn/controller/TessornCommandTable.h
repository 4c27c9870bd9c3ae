// The main controller's command table: one row per command of the main menu bar (MenuCommandId.h),
// a single id or a range of ids that one handler serves (the sample and control rates, the recent
// ensembles, the screen sets of each kind). A row of the controller says what the command does and
// when its item is enabled and checked; a row of another target names items that the controller
// leaves to the window or application that acts on them, and to which it answers "unknown".
#pragma once

#include <cstdint>

class TTessorn;

struct TessornCommand {
    using Run = void (*)(TTessorn& controller, std::int32_t index);
    using Query = bool (*)(TTessorn& controller, std::int32_t index);
    // Who acts on the command.
    enum Target : std::uint8_t {
        kController,  // TTessorn::HandleCommand, by the row's functions
        kApplication, // the application object or the frame window (Exit, the window arrangement)
        kNoTarget,    // nothing acts on it yet: the item is shown and stays without effect
    };
    std::int32_t first = 0; // the command id, or the first of the range
    std::int32_t last = 0;  // the last id of the range (first for a single id)
    Target target = kController;
    // The handler, with the id's place in the range (0 for a single id); null: the controller
    // knows the command and leaves the action to the window it was sent to.
    Run run = nullptr;
    // Whether the item is enabled; null: always.
    Query enabled = nullptr;
    // Whether the item is checked; null: never.
    Query checked = nullptr;

    bool Holds(std::int32_t id) const { return id >= first && id <= last; }
};
