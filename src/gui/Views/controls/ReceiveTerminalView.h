// ReceiveTerminalView: the panel switch of a Receive terminal. Its entries are the Sends the
// Receive may listen to, as its holder (ReceiveTerminalCtrlData) lists them; only the entries
// switched on and usable are shown, and they are the switch's positions. The view keeps no copy of
// the list: every question reads the holder anew, so the panel follows the list at its next
// relayout. Its record is a ReceiveTerminalViewData (one per panel). UI thread only.
#pragma once

#include "SwitchView.h"

#include <cstdint>
#include <string>

class ReceiveTerminalCtrlData;
class ReceiveTerminalViewData;

class ReceiveTerminalView : public SwitchView {
public:
    ReceiveTerminalView(int32_t panel, TessornKGLControlContainer* parent, ReceiveTerminalViewData& data);

    // The whole list, shown or not.
    int32_t GetEntryCount() const override;
    // The shown entries.
    int32_t GetPositionCount() const override;
    std::string GetEntryLabel(int32_t i) const override;
    // Switched on and usable.
    bool IsEntryShown(int32_t i) const override;

private:
    // The module's list; null without one.
    const ReceiveTerminalCtrlData* List() const;
};
