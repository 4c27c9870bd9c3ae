/*
 * Turns menu events into questions to the virtual HandleCommand, which derived classes answer; the
 * event number alone decides how data is cast, so the two must match.
 */
#include "TessornCmdHandler.h"

#include "Events_UIA.h"

int32_t TessornCmdHandler::HandleUiEvent(int32_t event, void* data) {
    if (data == nullptr) return 0;
    if (event == QX::UIA::kEventCommand) {
        const int32_t id = static_cast<const QX::UIA::CommandEvent*>(data)->commandId;
        int32_t enabled = 1;
        // An unknown id stops here too, before anything runs.
        if (!HandleCommand(id, kPhaseEnabled, &enabled) || enabled == 0) return 0;
        int32_t unused = 0;
        return HandleCommand(id, kPhaseExecute, &unused) ? 1 : 0;
    }
    if (event == QX::UIA::kEventMenuItemUpdate) {
        auto* item = static_cast<QX::UIA::MenuEvent*>(data);
        if (item->menu == nullptr) return 0;
        int32_t enabled = 1;
        if (!HandleCommand(item->commandId, kPhaseEnabled, &enabled)) return 0;
        item->enable(enabled != 0);
        int32_t checked = 0;
        // An id not answered here keeps its check mark unchanged.
        if (HandleCommand(item->commandId, kPhaseChecked, &checked)) item->check(checked != 0);
        return 1;
    }
    return 0;
}
