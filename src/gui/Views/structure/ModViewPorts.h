// ModViewPorts: the port-box half of a module box (ModView derives from it). It owns the input and
// output port boxes of its module as children of the box, keeps them ordered by port index, lays
// them out and has the module's wires make their views. It also takes part in wiring: while the
// user drags a new wire from another module's port box with Ctrl held, the box offers its nearest
// port that fits, and for a module that grows blocks of ports (mixers, selectors) it previews a
// provisional block of ports at the pointer. A drop on a provisional port makes the block as the
// undo step "Create Ports" before the wire is made.
//
// The module box calls HandleWireDragEvent from its event handler for the drag events (1300, 1301,
// 1303, 1304), PurgeRemovedPortViews at the end of every event it handles, SyncPortViews when the
// module's ports changed (the model's update code -1), PlacePortViews when it lays itself out and
// UpdateWireViews when it moved. UI thread only.
#pragma once

#include "TArea.h"

#include <cstdint>
#include <vector>

class IPBlockDefinition;
class InPortView;
class OPBlockDefinition;
class OutPortView;
class PortView;
class StructureView;
class TessornKGLControlBase;
class TessornKGLControlContainer;
class TInPort;
class TOutPort;
class TSModul;

namespace QX::UIA {
struct DragDropEvent;
}

class ModViewPorts {
public:
    // view: the module box; children: its child container (both usually the box itself).
    ModViewPorts(TessornKGLControlBase& view, TessornKGLControlContainer& children);
    // DeletePortViews.
    virtual ~ModViewPorts();
    ModViewPorts(const ModViewPorts&) = delete;
    ModViewPorts& operator=(const ModViewPorts&) = delete;

    TessornKGLControlBase& GetBoxView() const { return mView; }
    TessornKGLControlContainer& GetBoxChildren() const { return mChildren; }
    TSModul* GetBoxModule() const;
    // Takes every port box off the box and deletes it. The module box calls it from its own
    // destructor, while it is still whole.
    void DeletePortViews();
    // The port boxes came or went or changed their indexes: places them (PlacePortViews) and lays
    // out the wires at the module's ports. A module box that sizes itself by its port boxes does
    // that first.
    virtual void PortViewsChanged();

    // ---- port boxes ----
    // A box for every input and output of the module (those that have one keep it).
    void CreatePortViews();
    // Boxes for the ports that have none, every box given its port's index.
    void CreateMissingPortViews();
    // After the module's port lists changed: boxes of ports that went are taken off, those of
    // new ports made, indexes renewed, the boxes placed and the wires of new ports drawn.
    void SyncPortViews();
    // Appends the box to its list and adds it to the box with redraw.
    void AddInPortView(InPortView* view);
    void AddOutPortView(OutPortView* view);
    // For each index from first + count - 1 down to first: boxes above it move down one, the box
    // of the index goes to the removal list.
    void RemoveInPortViews(int32_t count, int32_t first);
    void RemoveOutPortViews(int32_t count, int32_t first);
    // Takes the boxes of the removal lists off the module box and deletes them.
    void PurgeRemovedInPortViews();
    void PurgeRemovedOutPortViews();
    void PurgeRemovedPortViews() {
        PurgeRemovedInPortViews();
        PurgeRemovedOutPortViews();
    }
    InPortView* FindInPortView(int32_t index) const;
    OutPortView* FindOutPortView(int32_t index) const;
    // The box nearest to the height y (box coordinates) that can take a wire from the output (any
    // box when null); the one containing y first; null when none fits.
    InPortView* FindNearestInPortView(int32_t y, const TOutPort* output) const;
    OutPortView* FindNearestOutPortView(int32_t y, const TInPort* input) const;
    // Every box places itself by the numbers of input and output boxes.
    void PlacePortViews();
    int32_t GetInPortViewCount() const { return static_cast<int32_t>(mInViews.size()); }
    int32_t GetOutPortViewCount() const { return static_cast<int32_t>(mOutViews.size()); }
    const std::vector<InPortView*>& GetInPortViews() const { return mInViews; }
    const std::vector<OutPortView*>& GetOutPortViews() const { return mOutViews; }

    // ---- wires ----
    // The wire of every connected input makes its view in the structure window.
    void CreateWireViews();
    // Only wires without a view, each laid out at once.
    void CreateMissingWireViews();
    // Lays out the wires at every port of the module again (after the box moved).
    void UpdateWireViews();

    // ---- provisional blocks of a wire drag ----
    // Makes the provisional block of the block that port index i lies in (inputs or outputs; both
    // sides when the blocks grow together).
    void PreviewPortBlock(int32_t index, bool inputs);
    // Moves the provisional block to the block of index i.
    void MovePendingBlock(int32_t index, bool inputs);
    void DropPendingInBlock();
    void DropPendingOutBlock();
    // Drops both provisional blocks and forgets the drop targets.
    void CancelPendingPorts();
    // Makes the provisional blocks real as one step "Create Ports" and links the provisional boxes
    // to the new ports; false, with the provisional boxes dropped at once, when the module refused
    // the blocks or the step failed.
    bool CommitPendingPorts();
    bool CanGrowOutputsFor(const TInPort* input) const;
    bool CanGrowInputsFor(const TOutPort* output) const;
    int32_t GetPendingInFirst() const { return mPendingInFirst; }
    int32_t GetPendingInSize() const { return mPendingInSize; }
    int32_t GetPendingOutFirst() const { return mPendingOutFirst; }
    int32_t GetPendingOutSize() const { return mPendingOutSize; }
    InPortView* GetInDropTarget() const { return mpInDropTarget; }
    OutPortView* GetOutDropTarget() const { return mpOutDropTarget; }

    // The drag events of the module box (1300 over, 1301 drop, 1303 leave, 1304 end), the point in
    // box coordinates; true when taken. Other events answer false.
    bool HandleWireDragEvent(int32_t event, void* data);

private:
    bool DragOver(QX::UIA::DragDropEvent& event);
    bool Drop(QX::UIA::DragDropEvent& event);
    void DropPending(bool inputs);
    // Moves the provisional boxes of one side from their first index to another.
    template <class View>
    static void MoveRange(std::vector<View*>& views, int32_t from, int32_t to, int32_t size);

    TessornKGLControlBase& mView;
    TessornKGLControlContainer& mChildren;
    std::vector<InPortView*> mInViews;
    std::vector<OutPortView*> mOutViews;
    std::vector<InPortView*> mRemovedInViews;
    std::vector<OutPortView*> mRemovedOutViews;
    int32_t mPendingInFirst = 0;
    int32_t mPendingInSize = 0;
    int32_t mPendingOutFirst = 0;
    int32_t mPendingOutSize = 0;
    InPortView* mpInDropTarget = nullptr;
    OutPortView* mpOutDropTarget = nullptr;
    // This box accepted the running wire drag.
    bool mAcceptsDrag = false;
    // The provisional blocks are being made real.
    bool mCommitting = false;
};

// The block number of port index i in blocks of size s after f fixed ports.
int32_t PortBlockNumber(int32_t index, int32_t first, int32_t size);
