// The structure side of the model's view hooks (ModuleViewHooks): the open structure window of a
// structure, in which the model makes the views of ports and wires, and those views themselves
// (WiringHooks.h); the module boxes that the model's view data makes, redraws, moves, lays out and
// takes away (ModViewData); a module's box dropped when the module is shown anew or hidden, and
// its moves (the other views' moves keep the operations installed before). UI thread only.
#pragma once

class StructureView;
class TSModul;

// Installs the structure operations, with the port and wire views (InstallWiringHooks), into the
// model's view hooks (the others stay as they are), and the boxes' menu flags
// (ModView::InstallMenuFlagsQuery). Runs at the program's start; again changes nothing.
void InstallStructureViewHooks();

namespace structurehooks {
// The open structure window of the structure; null when none is open.
StructureView* ShownStructureView(TSModul& structure);
// The module's box leaves its window: to be made anew (released) or for good (hidden).
void ReleaseViews(TSModul& module);
void HideViews(TSModul& module);
} // namespace structurehooks
