// Wire: one connection from an output port to an input port. The input makes it when it is
// connected and deletes it when it is disconnected; the output keeps a pointer to it beside each
// connected input. It is the model-side anchor of the wire drawn in a structure view: it holds the
// link to that view object and the wire's selection state.
#pragma once

#include <cstdint>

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
    virtual ~Wire() = default;

    TInPort* GetInput() const { return mpInput; }
    TOutPort* GetOutput() const { return mpOutput; }
    WireView* GetView() const { return mpView; }
    bool IsSelected() const { return mSelected != 0; }

    // Selecting an unselected wire sets the flag; deselecting clears it only while neither end
    // module is selected (a wire stays selected with a selected module). The drawn wire, when there
    // is one, is redrawn in its new state.
    void SetSelected(bool selected);

    // Forgets the drawn wire without touching it: called from the view's own destruction.
    void ClearView() { mpView = nullptr; }

private:
    TInPort* mpInput;
    TOutPort* mpOutput;
    WireView* mpView = nullptr; // the wire drawn in a structure view, null when none
    uint8_t mSelected = 0;
};
