// BitmapView: the panel view of the picture modules. A Picture shows the frame of its picture that
// its record names; a Multi Picture shows the frame its value selects and is a two-dimensional
// controller as well: on a locked panel a drag over the picture sets its horizontal and vertical
// values (absolutely, or by the mouse's travel in incremental mode) and its button output is 1.0
// while the mouse is held. The picture and the frame live in the module's picture record, shared
// by both panels; the view keeps only the frame it shows and its drag state. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"

#include <cstdint>

class BitmapViewData;
class IBmp;
class TBitmapCtrlViewParams;

class BitmapView : public TessornKGLControl<CtrlView> {
public:
    // The frame flag of the record: a 2-pixel frame around the picture.
    static constexpr int32_t kFramed = 0x8;
    // The output slot that carries the mouse button.
    static constexpr int kButtonOutput = 2;
    // Drag phases: press, move, release.
    static constexpr int32_t kPhaseDown = 1;
    static constexpr int32_t kPhaseMove = -1;
    static constexpr int32_t kPhaseUp = 0;

    BitmapView(int32_t panel, TessornKGLControlContainer* parent, BitmapViewData& data);
    ~BitmapView() override;

    CtrlViewData* GetCtrlViewData() const override;
    // Bit 4 of a non-negative code takes a Picture's frame anew before the common handling.
    int32_t Notify(int32_t code) override;
    void Draw(IDrawContext& context, const TArea& update) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnMouseMove(QX::UIA::MouseMoveEvent& event) override;
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    int32_t OnFocusLost() override;
    // The picture area (0, 0, width, height), moved by (2, 2) when framed.
    void LayoutGraphic() override;
    // With the frame the area reaches 2 pixels past the picture on every side.
    void ComputeBounds() override;
    // The frame shown anew (a Multi Picture's from its value, a Picture's from its record).
    void RefreshState() override;

    // The form-library control: a Multi Picture follows its value on the form's timer.
    void attach(QX::KGL::Form* form) override;
    void detach() override;
    int handleEvent(int code, void* record) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    // One step of a drag at (x, y) from the picture's bottom-left corner, in the phase.
    void DragStep(int32_t x, int32_t y, int32_t phase);
    // The frame shown anew; true when it changed (then the view redraws).
    bool UpdateFrame();

    bool IsMultiPicture() const;
    bool IsFramed() const;
    int32_t GetShownFrame() const { return mFrame; }
    TBitmapCtrlViewParams* GetParams() const;
    IBmp* GetPicture() const;

private:
    // One axis of a drag step: the new value of the axis for the coordinate (absolute or by the
    // travel from the anchor), pinned to 0..1 with the anchor moved along; sent as a position.
    void DragAxis(int32_t c, int32_t& last, int32_t& anchor, float& start, int32_t extent, bool second);

    BitmapViewData* mpData;
    int32_t mFrame = 0;
    int32_t mLastX = -1;
    int32_t mLastY = -1;
    int32_t mAnchorX = 0;
    int32_t mAnchorY = 0;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    bool mCaptured = false;
    bool mTimerJoined = false;
};
