#include "StructureViewHooks.h"

#include "StructViewBase.h"
#include "ViewCommands.h"

StructureView* structurehooks::ShownStructureView(TSModul& structure) {
    return StructViewBase::Of(structure);
}

void InstallStructureViewHooks() {
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.shownStructureView = structurehooks::ShownStructureView;
    SetModuleViewHooks(hooks);
}
