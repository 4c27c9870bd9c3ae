// WireView: one wire of the module model drawn in a structure window as a straight line from the
// wire point of an output's port box to that of an input's port box. It is selectable (raised above
// the boxes while selected), shows the live values at the wire's source as its hint and offers
// "Delete Wire" in its context menu. It never moves by itself: the module boxes at its ends lay it
// out again whenever they move (UpdateGeometry). UI thread only.
#pragma once

#include "TStr.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"

#include <cstdint>

class StructureView;
class Wire;

class WireViewBase : public TessornKGLControlBase {
public:
    static constexpr int32_t kDeleteWireCommand = 4000;
    // The free space above and below the line inside the rectangle.
    static constexpr int32_t kMargin = 6;
    static constexpr uint32_t kNormalColour = 0xFFF0F0F0u;
    static constexpr uint32_t kSelectedColour = 0xFF28F8F8u;
    // The layers (anchors) of a wire that is not selected and of a selected one.
    static constexpr int32_t kNormalAnchor = 2;
    static constexpr int32_t kSelectedAnchor = 5;
    // The voices the hint's shared minimum and maximum tables hold.
    static constexpr int32_t kHintVoices = 1024;

    explicit WireViewBase(Wire* wire);
    ~WireViewBase() override;

    Wire* GetWire() const { return mpWire; }
    bool IsRising() const { return mRising; }

    void SetSelected(bool select, bool exclusive) override;
    bool IsSelected() const override;
    // Selected while a module at either end is selected: the window does not count it itself.
    bool IsSelectedThroughOthers() const override { return FollowsSelectedModule(); }
    bool FollowsSelectedModule() const;
    bool IsLocked() const override { return true; }
    bool IsMovable() const override { return false; }
    void SelectObject() override {}
    bool OpensMenuOnRelease() const override { return true; }
    void Draw(IDrawContext& context, const TArea& update) override;
    bool GetInfoText(TStr& text, int32_t kind) override;
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    int32_t ContextMenu(const TPoint& point) override { return ShowContextMenu(point) ? 1 : 0; }
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override { return OnMouseDown(event); }
    void Detach() override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    int32_t HandleUiEvent(int32_t event, void* data) override { return HandleEvent(event, data); }

    // The rectangle from the two ports' wire points; nothing while a port has no box.
    void UpdateGeometry();
    // UpdateGeometry and a redraw (the model's placeWireView).
    void UpdatePosition();
    // The point (container coordinates) lies on the line.
    bool IsOnLine(const TPoint& point) const;
    bool ShowContextMenu(const TPoint& point);
    int32_t OnMouseDown(QX::UIA::MouseButtonEvent& event);
    // Mouse events off the line stay unhandled, so that what lies under the wire gets them.
    int32_t HandleEvent(int32_t event, void* data);
    // Notes the wire for deletion after the current event (not in a protected ensemble).
    void QueueForDeletion();
    // Raises the line above the boxes (selected) or lowers it below them.
    void RaiseLine();
    void LowerLine();

    // The hint's per-voice range tables, shared by every wire view.
    static float* HintMinimum();
    static float* HintMaximum();

private:
    Wire* mpWire;
    bool mRising = false;
    uint32_t* mpNormalColour;
    uint32_t* mpSelectedColour;
};

// A wire view with its control: made by the model's view hook for a wire (CreateWireViewIn).
class WireView : public TessornKGLControl<WireViewBase> {
public:
    explicit WireView(Wire* wire);
};

// Makes the wire's view, adds it to the structure window's content with redraw and lays it out.
WireView* CreateWireViewIn(StructureView& view, Wire& wire);
