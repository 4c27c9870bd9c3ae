// GraphView and DelayGraphView: the panel views of the curves that modules compute for themselves,
// the Scope's trace and the curves of envelopes, filters, equalisers and shapers (GraphView), and
// the Cloud Delay's ring with the markers of its last grain (DelayGraphView). The module's graph
// routine fills the view's column buffer, one height per pixel column (pixels above the bottom of
// the curve area); each column is drawn as fill, curve line and background. The views take no
// input beyond what every panel control takes. They compute their curve anew on every tick of the
// form's timer and redraw only when it changed. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"

#include <cstdint>
#include <vector>

class CtrlViewData;
class DelayGraphViewData;
class GraphViewData;

class GraphViewBase : public TessornKGLControl<CtrlView> {
public:
    // The anchor (layer) of the view's control in its form.
    static constexpr int32_t kAnchor = 4;
    // The widest curve buffer kept: wider stored sizes draw their first columns only.
    static constexpr int32_t kMaxColumns = 1 << 16;
    // A column that holds no value (NaN counts as such too).
    static constexpr float kNoValue = 3.4028235e38f;
    // Fixed colours: the frame, the Scope's level dots and the delay graph's two markers.
    static constexpr uint32_t kBlack = 0xff000000u;
    static constexpr uint32_t kLightGrey = 0xffc0c0c0u;
    static constexpr uint32_t kLightGreen = 0xffc0ffc0u;
    static constexpr uint32_t kWhite = 0xffffffffu;

    ~GraphViewBase() override;

    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    // The common relayout, then the column buffer sized to the width.
    void OnValueChanged() override;
    // The curve area (2, 2, width + 2, height + 2).
    void LayoutGraphic() override;
    // The curve area with its 2-pixel frame.
    void ComputeBounds() override;

    // Fills the columns through the module's graph routine (every column -1.0 without one); true
    // when a column differs from what the buffer held.
    bool RefreshColumns();
    // One tick of the timer: the columns anew, and a redraw when they changed. True when it
    // redrew.
    bool Poll();

    // The form-library control: the graph joins its form's timer while attached.
    void attach(QX::KGL::Form* form) override;
    void detach() override;
    int handleEvent(int code, void* record) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    const std::vector<float>& GetColumns() const { return mColumns; }

    // Draws column x of the area with bottom b and top t (one above the area), h pixels high: the
    // column's height v, the previous column's u, filled with `fill` below the curve. Exposed for
    // the tests.
    static void DrawColumn(IDrawContext& context, int32_t x, int32_t b, int32_t t, int32_t h, float v,
                           float u, const uint32_t& fill, const uint32_t& line, const uint32_t& background);
    // Whether a column's height is a value (not NaN, not kNoValue).
    static bool HasValue(float v);

protected:
    GraphViewBase(TSModul* module, CtrlViewData& data);
    // Whether the curve area is shown (the delay graph hides it with the picture-hidden bit).
    virtual bool ShowsCurve() const { return true; }
    // The columns and what else the kind draws inside the curve area.
    virtual void DrawCurve(IDrawContext& context);
    // Draws every column with a fill colour (the line and background are the instrument's).
    void DrawColumns(IDrawContext& context, const uint32_t& fill);
    // The frame: black one pixel outside the area, the sunken edge around it.
    void DrawFrame(IDrawContext& context);

    CtrlViewData* mpData;
    std::vector<float> mColumns;
    // The routine writes here first, so that a change of any column is seen.
    std::vector<float> mScratch;

private:
    void SizeColumns();

    bool mPolling = false;
    bool mTimerJoined = false;
};

// Scope, envelopes, filters, equalisers and shapers (control kind 7).
class GraphView : public GraphViewBase {
public:
    GraphView(int32_t panel, TessornKGLControlContainer* parent, GraphViewData& data);

protected:
    void DrawCurve(IDrawContext& context) override;
};

// The Cloud Delay (control kind 19): the ring oldest frames left, without fill, with the last
// grain's delay in light green and its end in white.
class DelayGraphView : public GraphViewBase {
public:
    DelayGraphView(int32_t panel, TessornKGLControlContainer* parent, DelayGraphViewData& data);

    void OnValueChanged() override;
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    // The column of a marker at fraction p of the ring (1 the oldest, at the left) over `width`
    // columns; -1 for no column (no width, p not a number).
    static int32_t MarkerColumn(float p, int32_t width);

protected:
    bool ShowsCurve() const override;
    void DrawCurve(IDrawContext& context) override;
};
