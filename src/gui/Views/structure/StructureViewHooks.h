// The structure side of the model's view hooks (ModuleViewHooks): the open structure window of a
// structure, in which the model makes the views of ports and wires, and those views themselves
// (WiringHooks.h); a module's box made anew or taken away when the module is shown or hidden, and
// its moves (the other views' moves keep the operations installed before). UI thread only.
#pragma once

class StructViewBase;
class StructureView;
class TSModul;

// Installs the structure operations, with the port and wire views (InstallWiringHooks), into the
// model's view hooks (the others stay as they are), the module boxes as the structure windows'
// boxes (MakeBox) and their menu flags (ModView::InstallMenuFlagsQuery).
// Runs at the program's start; again changes nothing.
void InstallStructureViewHooks();

namespace structurehooks {
// The open structure window of the structure; null when none is open.
StructureView* ShownStructureView(TSModul& structure);
// The module's box in its parent's open window is made anew (shown), or taken away (hidden).
void ReleaseViews(TSModul& module);
void HideViews(TSModul& module);
// The box of a child module in the window (a module box with its port boxes).
void MakeBox(StructViewBase& view, TSModul& child);
} // namespace structurehooks
