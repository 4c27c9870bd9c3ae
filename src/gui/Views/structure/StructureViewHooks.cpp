#include "StructureViewHooks.h"

#include "ModView.h"
#include "StructViewBase.h"
#include "ViewCommands.h"
#include "WiringHooks.h"

StructureView* structurehooks::ShownStructureView(TSModul& structure) {
    return StructViewBase::Of(structure);
}

void structurehooks::MakeBox(StructViewBase& view, TSModul& child) {
    ModView::MakeInWindow(view, child);
}

void InstallStructureViewHooks() {
    StructViewBase::SetBoxMaker(structurehooks::MakeBox);
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.shownStructureView = structurehooks::ShownStructureView;
    InstallWiringHooks(hooks);
    SetModuleViewHooks(hooks);
    ModView::InstallMenuFlagsQuery();
}
