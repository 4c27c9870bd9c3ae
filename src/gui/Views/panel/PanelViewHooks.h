// The panel side of the model's view hooks (ModuleViewHooks): how a panel-control record makes,
// notifies, places and removes the views that show it. A record's view is made by the maker that
// the table below holds for the panel-control kind of its module's type; kinds without a maker have
// no view (their records still make their children's views). UI thread only.
#pragma once

#include <cstdint>

class CtrlView;
class CtrlViewData;
class TessornKGLControlBase;
class TessornKGLControlContainer;

// Makes the view of the record for the panel (1 A, 2 B) that the container will hold; null when the
// record gets none. The view is not linked or placed yet.
using CtrlViewMaker = CtrlView* (*)(CtrlViewData& record, TessornKGLControlContainer& container,
                                    int32_t panel);

// Sets the maker of a panel-control kind (1 to 21); a null maker takes the kind's view away.
void RegisterCtrlViewMaker(int32_t kind, CtrlViewMaker maker);
// The kind's maker; null for kinds without one.
CtrlViewMaker GetCtrlViewMaker(int32_t kind);

// Installs the panel operations into the model's view hooks (the others stay as they are) and the
// makers of the kinds built here (faders and knobs, buttons, switches and lists, lamps, meters,
// texts, macro boxes, the snapshot selector and the Receive terminal). Runs at the program's
// start; again changes nothing.
void InstallPanelViewHooks();

// The hooks' operations, as the model calls them.
namespace panelhooks {
int32_t CreateViewIn(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel);
void DestroyView(CtrlView& view);
// The views of a box's children go, each through its record's hook (their controls live on the
// box's hosted form, which goes with the box).
void DestroyChildViews(TessornKGLControlContainer& box);
// A control moved inside a box enters the box's pending move step once, with its module, the
// panel the box shows and where it started. True: the move goes into the undo history.
bool RecordMovedChildOnce(TessornKGLControlContainer& box, TessornKGLControlBase* view, int32_t panel);
} // namespace panelhooks
