#include "StructureViewHooks.h"

#include "DocumentAccess.h"
#include "ModView.h"
#include "ModViewPorts.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "StructViewBase.h"
#include "TSModul.h"
#include "ViewCommands.h"
#include "WiringHooks.h"

StructureView* structurehooks::ShownStructureView(TSModul& structure) {
    return StructViewBase::Of(structure);
}

void structurehooks::MakeBox(StructViewBase& view, TSModul& child) {
    ModViewData* data = child.GetModViewData();
    if (ModuleTypeOf(child) == MT_VoiceSpreader) return;
    ModView* box = ModView::Create(child);
    if (box == nullptr) return;
    if (data != nullptr && !data->mArea.IsEmpty()) box->MoveTo(TPoint(data->mArea.left, data->mArea.top));
    view.AddChild(box, true);
    if (auto* ports = dynamic_cast<ModViewPorts*>(box)) {
        ports->CreatePortViews();
        ports->CreateWireViews();
    }
}

void InstallStructureViewHooks() {
    StructViewBase::SetBoxMaker(structurehooks::MakeBox);
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.shownStructureView = structurehooks::ShownStructureView;
    InstallWiringHooks(hooks);
    SetModuleViewHooks(hooks);
}
