// ArrayView: the panel control of the two table modules (Audio Table, Event Table). It is the
// waveform display extended to two dimensions: the one-dimensional styles show the row the row
// zoom starts at as a curve, the two-dimensional styles ("2D Color", "Multi Line") all rows. The
// mouse tools, the table commands of the control's menu, the table's keys and the visible range
// sent out of the module's outputs 7 to 10 are TableEditing's; the view hands it the pointer in
// wave-area coordinates and draws what changed. AudioArrayView and EventArrayView differ only in
// the panel data that make them and in reading the read and write positions. UI thread only.
#pragma once

#include "TableEditing.h"
#include "WaveformView.h"

#include <cstdint>
#include <vector>

class AudioArrayViewData;
class EventArrayViewData;

class ArrayView : public WaveformView {
public:
    ArrayView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data);
    ~ArrayView() override;

    // --- The table tools (points in view coordinates) ---
    virtual void DrawDown1D(const TPoint& point, int32_t modifiers);
    virtual void DrawDown2D(const TPoint& point, int32_t modifiers);
    virtual void DrawDrag1D(const TPoint& point, int32_t modifiers);
    virtual void DrawDrag2D(const TPoint& point, int32_t modifiers);
    virtual void DrawUp1D(const TPoint& point, int32_t modifiers);
    virtual void DrawUp2D(const TPoint& point, int32_t modifiers);
    virtual void SelectPanelAreaOnDoubleClick(const TPoint& point, int32_t modifiers);
    virtual void ScaleDown(const TPoint& point);
    // The read and write positions of a voice (a negative voice: the instrument's last played
    // one) as cell indexes.
    virtual void GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) = 0;
    // The row zoom shows all rows; true when it changed.
    virtual bool FitRows();
    // The table's keys (the module selected, its panel locked); 0 whatever the key.
    virtual int32_t OnKey(int32_t key);
    float QuantizeDrawValue(float value) const { return mEditing.QuantizeDrawValue(value); }
    void ShowPosition(int32_t column, int32_t row, float value) { mEditing.ShowPosition(column, row, value); }
    TableEditing& GetEditing() { return mEditing; }

    // --- Overrides ---
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    void ShowTableName() override;
    void CopyData() override;
    void CutData() override;
    void PasteData() override;
    void TrimSelection() override;
    void ShowRangeText() override;
    void OnValueChanged() override;
    int32_t ContextMenu(const TPoint& point) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    void OnWaveDown(const TPoint& point, int32_t modifiers) override;
    void OnWaveDrag(const TPoint& point, int32_t modifiers) override;
    void OnWaveUp(const TPoint& point, int32_t modifiers) override;
    void OnWaveDoubleClick(const TPoint& point, int32_t modifiers) override;
    void VScrollDoubleClick() override;
    void RenderAll() override;
    WaveDataReader* GetDataReader() override;
    bool HasData() const override;
    int32_t GetDataLength() const override;
    float GetSampleRate() const override;
    float GetZeroValue() const override;
    float GetMaximumValue() const override;
    float GetMinimumValue() const override;
    bool UpdateMapping() override;
    void ShowSelectionText() override;
    // In the two-dimensional styles: the marker lists follow the module's voice count.
    void Update() override;
    // The markers: in the one-dimensional styles the last played voice's, on the shown row only;
    // in the two-dimensional styles every voice's, each a cell-high rectangle one pixel wide.
    bool UpdateMarkers() override;
    void DrawMarkers(IDrawContext& context) override;
    TArea GetMarkerRegion() const override;
    // In the two-dimensional styles the vertical bar shows and moves the row zoom (row 0 at the
    // bar's top); with one row its thumb fills the bar and a drag fits the rows.
    void ComputeYThumb() override;
    void ScrollY(float fraction) override;
    // In the two-dimensional styles the horizontal lines are the rows' grid.
    bool BuildYGridTable() override;
    // The shown row read at column positions spread over each pixel, through the table's
    // interpolation and clip settings (positions beyond the table wrap or clamp as reads do).
    bool SampleColumns(int32_t width) override;

    // A marker of the two-dimensional styles: the pixel it was drawn at and the pixel it goes to,
    // in wave-area coordinates; (-1, -1) for none.
    struct Marker {
        TPoint drawn{-1, -1};
        TPoint now{-1, -1};
    };
    const std::vector<Marker>& GetReadMarkers() const { return mReadMarkers; }
    const std::vector<Marker>& GetWriteMarkers() const { return mWriteMarkers; }

private:
    // The shown row's values for the one-dimensional styles.
    class RowReader : public WaveDataReader {
    public:
        explicit RowReader(ArrayView& view) : mView(view) {}
        void Begin() override;
        float Read(int32_t index, int32_t channel) override;

    private:
        ArrayView& mView;
        int32_t mRow = 0;
    };

    TPoint Local(const TPoint& point) const;
    // After a tool or command: what it changed drawn.
    void Follow();
    bool IsTwoDimensional() const;
    // Both marker lists take the count; new entries mark nothing.
    void ResizeMarkers(int32_t voices);
    // The wave-area rectangle of a two-dimensional marker at the pixel (empty when outside).
    TArea MarkerArea(const TPoint& pixel) const;

    TableEditing mEditing;
    RowReader mReader;
    std::vector<Marker> mReadMarkers;
    std::vector<Marker> mWriteMarkers;
    int32_t mVoiceCount = 0;
    // The rows' start, span and origin the row grid was built for.
    float mRowGridMapping[3] = {-1.0f, -1.0f, -1.0f};
};

class AudioArrayView : public ArrayView {
public:
    AudioArrayView(int32_t panel, TessornKGLControlContainer* parent, AudioArrayViewData& data);
    void GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) override;
};

class EventArrayView : public ArrayView {
public:
    EventArrayView(int32_t panel, TessornKGLControlContainer* parent, EventArrayViewData& data);
    void GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) override;
};

// Reads the table module's four position inputs of the voice and makes cell indexes of them.
void ReadTablePositions(TSModul& module, float& readX, float& readY, float& writeX, float& writeY,
                        int32_t voice);

// Has the tables tell the panel views of their modules of new file names and changed values.
void InstallTablePanelHook();
