#include "StructureViewHooks.h"

#include "ModView.h"
#include "StructViewBase.h"
#include "ViewCommands.h"
#include "WiringHooks.h"

StructureView* structurehooks::ShownStructureView(TSModul& structure) {
    return StructViewBase::Of(structure);
}

void InstallStructureViewHooks() {
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.shownStructureView = structurehooks::ShownStructureView;
    InstallWiringHooks(hooks);
    SetModuleViewHooks(hooks);
    ModView::InstallInStructureWindows();
}
