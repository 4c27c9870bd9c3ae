/*
 * Answers the switch's questions about its entries from the module's control data. Every answer
 * goes through List, so without a module, or with control data of another type, the counts are 0,
 * labels are empty and no entry is shown.
 */
#include "ReceiveTerminalView.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"

ReceiveTerminalView::ReceiveTerminalView(int32_t panel, TessornKGLControlContainer* parent,
                                         ReceiveTerminalViewData& data)
    : SwitchView(panel, parent, data) {}

const ReceiveTerminalCtrlData* ReceiveTerminalView::List() const {
    const TSModul* module = GetModule();
    return module != nullptr ? dynamic_cast<const ReceiveTerminalCtrlData*>(ControlDataOf(*module)) : nullptr;
}

int32_t ReceiveTerminalView::GetEntryCount() const {
    const ReceiveTerminalCtrlData* list = List();
    return list != nullptr ? list->CountUsed().total : 0;
}

int32_t ReceiveTerminalView::GetPositionCount() const {
    const ReceiveTerminalCtrlData* list = List();
    return list != nullptr ? list->CountUsed().shown : 0;
}

std::string ReceiveTerminalView::GetEntryLabel(int32_t i) const {
    const ReceiveTerminalCtrlData* list = List();
    return list != nullptr ? std::string(list->GetLabel(i).GetText()) : std::string();
}

bool ReceiveTerminalView::IsEntryShown(int32_t i) const {
    const ReceiveTerminalCtrlData* list = List();
    // Either value being zero hides the entry, yet it keeps its index and still counts in
    // GetEntryCount: four entries, one off and one unusable, give two positions.
    return list != nullptr && list->GetState(i) != 0 && list->GetUse(i) != 0;
}
