// Wire: one connection from an output port to an input port. The input makes it when it is
// connected and deletes it when it is disconnected; the output keeps a pointer to it beside each
// connected input. It is the model-side anchor of the wire drawn in a structure view: it holds the
// link to that view object and the wire's selection state.
#pragma once

#include <cstdint>

class StructureView;
class TInPort;
class TOutPort;
class WireView;

class Wire {
public:
    // The output is the one the signal really comes from: for a Voice Spreader source, the output
    // that feeds the Voice Spreader's first input.
    Wire(TInPort* input, TOutPort* output) : mpInput(input), mpOutput(output) {}
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;
    // Takes the drawn wire away (RemoveView).
    virtual ~Wire();

    TInPort* GetInput() const { return mpInput; }
    TOutPort* GetOutput() const { return mpOutput; }
    WireView* GetView() const { return mpView; }
    bool IsSelected() const { return mSelected != 0; }

    // Selecting an unselected wire sets the flag; deselecting clears it only while neither end
    // module is selected (a wire stays selected with a selected module). The drawn wire, when there
    // is one, is redrawn in its new state; a call that changes nothing draws nothing.
    void SetSelected(bool selected);

    // Makes the drawn wire in the structure view, once: nothing while the wire has one.
    void CreateView(StructureView& view);
    // CreateView in the structure view that shows the structure holding the input's module; nothing
    // while the wire has a drawn wire or that structure is not shown.
    void CreateViewInParent();
    // Passes an update request to the drawn wire; its answer, 0 without one.
    int UpdateView(int32_t a, int32_t b);
    // The drawn wire recomputes its line between its two port views; nothing without one.
    void PlaceView();
    // Takes the drawn wire out of its structure view and destroys it; nothing without one.
    void RemoveView();
    // Forgets the drawn wire without touching it: called from the view's own destruction.
    void ClearView() { mpView = nullptr; }

private:
    TInPort* mpInput;
    TOutPort* mpOutput;
    WireView* mpView = nullptr; // the wire drawn in a structure view, null when none
    uint8_t mSelected = 0;
};
