// XYView: the panel view of the XY control, a field with two values (the module's first and second
// value source) that the mouse and the arrow keys set together, a cross-hair at the current pair and
// a value line above the field with both values and their axis labels. With any of the module's
// first four inputs wired the field also draws, per voice, an object given by the four input values
// (two points) in one of the record's object types; types 8 to 10 are the points that the audio
// routine queues at audio rate into the record's ring of this view, drawn here on the form's timer.
// The field is an offscreen picture of the control size; the trace of the plotted points fades by
// the record's fade through the background's alpha. UI thread only.
#pragma once

#include "CtrlView.h"
#include "CtrlViewData.h"
#include "PanelPicture.h"
#include "TessornKGLControl.h"

#include <cstdint>
#include <vector>

class TXYViewParams;

class XYView : public TessornKGLControl<CtrlView>, public XYPlotTarget {
public:
    // The phases of a mouse action handed to SetFromMouse.
    enum MousePhase : int32_t { kMouseDown, kMouseDrag, kMouseUp };
    // The module's mouse output (list and slot).
    static constexpr int32_t kMouseOutput = 2;
    static constexpr uint32_t kCrossHairColour = 0xffffffffu;
    static constexpr uint32_t kValueLineColour = 0xffc0c0c0u;

    XYView(int32_t panel, TessornKGLControlContainer* parent, XYViewData& data);
    ~XYView() override;

    // --- CtrlView ---
    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnMouseMove(QX::UIA::MouseMoveEvent& event) override;
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    int32_t OnFocusLost() override;
    // The colours anew, the field picture resized to the control size and filled with the
    // background, and the mapping.
    void OnValueChanged() override;
    void LayoutGraphic() override;
    void LayoutValue() override;
    void ComputeBounds() override;

    // The object types the menu offers (0 to 8, "Pixel" to "Scope"; 9 to 11 stay as set) and the
    // incremental mode, each an undoable command.
    static constexpr int32_t kCmdObjectType = 4300;
    static constexpr int32_t kMenuObjectTypes = 9;
    static constexpr int32_t kCmdIncremental = 4310;
    void AddOwnMenuLines(std::vector<MenuLine>& lines) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;

    // One tick of the form's timer: the trace cleared and the picture redrawn when due, the queued
    // points drawn, the inputs and the cursor read; true when the view asked for a repaint.
    bool OnTimer();

    // --- Drawing into the field ---
    // Scales and offsets from the value sources' ranges and the field's size.
    void UpdateMapping();
    // A mouse point in field pixels (a from the left, b upward from the bottom row) in the phase.
    void SetFromMouse(int32_t a, int32_t b, MousePhase phase);
    void RedrawPicture();
    // The object of one voice from the values of inputs 1 to 4.
    void DrawObject(float i1, float i2, float i3, float i4);
    // Object types 8 to 10 fade: the field filled with the background, whose alpha the fade gives.
    void ClearTrace();
    // The texts of the value line: label, ": " and the value, per axis.
    void UpdateValueTexts();
    // The points of the ring (XYPlotTarget): nothing while the view rebuilds itself, with an empty
    // field or outside it.
    void PlotPoint(float x, float y) override;
    void PlotRgbPoint(float x, float y, uint32_t colour) override;
    void PlotArgbPoint(float x, float y, uint32_t colour) override;

    // --- The form-library control: the view joins its form's timer while attached ---
    void attach(QX::KGL::Form* form) override;
    void detach() override;
    int handleEvent(int code, void* record) override;

    // --- State, for the tests and the benchmark ---
    const IBmp& GetField() const { return mField; }
    IBmp& GetField() { return mField; }
    float GetXScale() const { return mXScale; }
    float GetYScale() const { return mYScale; }
    TPoint GetCursor() const { return mCursor; }
    const TStr& GetXText() const { return mXText; }
    const TStr& GetYText() const { return mYText; }
    int32_t GetPlotSlot() const { return mPlotSlot; }
    int32_t GetVoiceCount() const { return mVoices; }
    // The field pixel of a value pair as the plots place it (trunc of the mapped values).
    TPoint PlotPixel(float x, float y) const;

private:
    TXYViewParams* Params() const;
    bool HasField() const { return mField.getWidth() > 0 && mField.getHeight() > 0; }
    bool IsPlotType() const;
    void PaintBackground();
    void DrawCrossHair();
    void WritePixel(int32_t x, int32_t y, uint32_t colour);
    void ReadCursor();
    void ReadInputs(bool& changed);
    // The normalised value (0 to 1) of the X (false) or Y (true) value source.
    float Normalised(bool second) const;
    void ForgetMouse();
    void DrawValueLine(IDrawContext& context);
    void DrawOutline(IDrawContext& context, const TArea& rect, int32_t distance);

    XYViewData* mpData;
    IBmp mField;
    IBmp mScratch;
    float mXScale = 0.0f;
    float mXOffset = 0.0f;
    float mYScale = 0.0f;
    float mYOffset = 0.0f;
    double mXRange = 0.0;
    double mYRange = 0.0;
    int32_t mWidth1 = 0;
    int32_t mHeight1 = 0;
    TPoint mCursor;
    TPoint mDrawnCursor{-1, -1};
    int32_t mXPosition = 0;
    int32_t mYPosition = 0;
    int32_t mLastA = -1;
    int32_t mLastB = -1;
    int32_t mStartA = 0;
    int32_t mStartB = 0;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    bool mCaptured = false;
    int32_t mVoices = 0;
    std::vector<float> mInputs[4];
    uint32_t mMarkColour = 0xff000000u;
    uint32_t mTick = 1;
    uint32_t mRedrawGeneration = 0;
    uint32_t mClearGeneration = 0;
    int32_t mBusy = 0;
    int32_t mPlotSlot = -1;
    TStr mXText;
    TStr mYText;
    bool mTimerJoined = false;
};
