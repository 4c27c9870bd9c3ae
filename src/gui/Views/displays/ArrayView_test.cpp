// The table views on a panel: both table kinds get theirs, the shown row read through the table's
// interpolation and wrap, the read and write markers of both kinds of style, the rows' scroll bar
// and grid, a real drag on a locked panel draws into
// the table as one "Table Undo" step, and the control's menu holds the table commands.
#include "ArrayView.h"

#include "CtrlViewData.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "PanelViewHooks.h"
#include "TArrayModParams.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using paneltest::PanelFixture;

// The read and write positions the views of the Event Table report, per voice (the last played
// voice for -1: entry 0).
struct Positions {
    float readX, readY, writeX, writeY;
};
std::vector<Positions>& PlacedPositions() {
    static std::vector<Positions> positions;
    return positions;
}

// An Event Table view whose positions come from PlacedPositions, as a module's inputs give them.
class PlacedMarkersView : public EventArrayView {
public:
    using EventArrayView::EventArrayView;
    void GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) override {
        const std::vector<Positions>& all = PlacedPositions();
        const auto i = static_cast<size_t>(std::max(voice, 0));
        const Positions p = i < all.size() ? all[i] : Positions{-100.0f, -100.0f, -100.0f, -100.0f};
        readX = p.readX, readY = p.readY, writeX = p.writeX, writeY = p.writeY;
    }
};

CtrlView* MakePlacedMarkersView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<EventArrayViewData*>(&record);
    return data != nullptr ? new PlacedMarkersView(panel, &container, *data) : nullptr;
}

class TablePanel : public PanelFixture {
protected:
    // A table module of the type with a table of x by y holding the column index in every row
    // (range 0 .. 100), its display of width x height at (20, 20) of panel A.
    ArrayView* ShowTable(int type, int32_t x, int32_t width, int32_t height, int32_t y = 1) {
        module = Create(type);
        auto* table = new TRealArray(&structure->ensemble);
        table->SetMaximum(100.0f);
        EXPECT_EQ(table->SetSize(x, y), 0);
        for (int32_t r = 0; r < y; ++r)
            for (int32_t i = 0; i < x; ++i)
                table->At(i, r) = static_cast<float>(i);
        module->SetTable(table);
        CtrlViewData* record = Record(module, 1);
        record->mDefaultWidth = width;
        record->mDefaultHeight = height;
        return dynamic_cast<ArrayView*>(Show(module, 1, TArea(20, 20, 20, 20)));
    }
    // A point of the wave area in form coordinates.
    static TPoint At(const ArrayView& view, int32_t x, int32_t y) {
        const TArea& a = view.GetWaveArea();
        return TPoint(view.GetPosition().x + a.left + x, view.GetPosition().y + a.top + y);
    }
    // The Event Table's views made as PlacedMarkersView while the test runs.
    void PlaceMarkers() {
        before = GetCtrlViewMaker(kEventTableKind);
        RegisterCtrlViewMaker(kEventTableKind, MakePlacedMarkersView);
    }
    void TearDown() override {
        if (before != nullptr) RegisterCtrlViewMaker(kEventTableKind, before);
        if (module != nullptr && module->mpMem == &memory) module->mpMem = nullptr;
        PlacedPositions().clear();
        PanelFixture::TearDown();
    }
    // The module gets a voice memory of the count (only its voice count is read here).
    void GiveVoices(int32_t voices) {
        memory.mNumVoices = voices;
        module->mpMem = &memory;
    }
    static constexpr int32_t kEventTableKind = 15;
    TSModul* module = nullptr;
    CtrlViewMaker before = nullptr;
    TModuleMem memory{};
};

TEST_F(TablePanel, BothTableKindsShowTheirTableView) {
    struct Case {
        int type;
        bool audio;
    } cases[] = {{MT_AudioTable, true}, {MT_EventTable, false}};
    for (const Case& c : cases) {
        ArrayView* view = ShowTable(c.type, 8, 160, 60);
        ASSERT_NE(view, nullptr) << c.type;
        EXPECT_EQ(dynamic_cast<AudioArrayView*>(view) != nullptr, c.audio);
        EXPECT_EQ(dynamic_cast<EventArrayView*>(view) != nullptr, !c.audio);
        EXPECT_TRUE(view->HasData());
        EXPECT_EQ(view->GetDataLength(), 8);
    }
}

// A press, a drag across the row and a release on a locked panel in the draw mode: the cells under
// the stroke change, and one "Table Undo" puts every value back.
TEST_F(TablePanel, ARealDragDrawsIntoTheTableAsOneUndoStep) {
    ArrayView* view = ShowTable(MT_EventTable, 8, 160, 60);
    ASSERT_NE(view, nullptr);
    Lock(true);
    TArrayViewParams* params = module->mpArrayViewParams;
    ASSERT_NE(params, nullptr);
    params->SetMouseMode(1);
    params->SetQuantize(0);
    view->Update();
    const TArea wave = view->GetWaveArea();
    ASSERT_GT(wave.Width(), 0);
    const std::vector<float> before(module->mpTable->mpValues, module->mpTable->mpValues + 8);
    const TPoint from = At(*view, 2, 2);
    const TPoint to = At(*view, wave.Width() - 3, 2);
    panelA->Press(from.x, from.y);
    panelA->Move((from.x + to.x) / 2, to.y);
    panelA->Move(to.x, to.y);
    panelA->Release(to.x, to.y);
    const std::vector<float> after(module->mpTable->mpValues, module->mpTable->mpValues + 8);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_GT(after[i], 90.0f) << i; // near the top of the range all along
    int32_t enabled = 1;
    ASSERT_TRUE(view->HandleCommand(4020, 1, &enabled));
    EXPECT_EQ(enabled, 1);
    int32_t ignored = 0;
    view->HandleCommand(4020, 0, &ignored);
    EXPECT_EQ(std::vector<float>(module->mpTable->mpValues, module->mpTable->mpValues + 8), before);
}

TEST_F(TablePanel, TheMenuHoldsTheTableCommands) {
    ArrayView* view = ShowTable(MT_EventTable, 8, 160, 60);
    ASSERT_NE(view, nullptr);
    Lock(true);
    view->ContextMenu(TPoint(5, 5));
    ASSERT_FALSE(panelA->shownMenus.empty());
    const std::vector<std::string>& texts = panelA->shownMenus.back().texts;
    for (const char* text :
         {"Table Draw Mode", "Load Data into Table...", "Next Y\t(Page Down)", "2D Color",
          "Snap Selection To Grid", "Insert Rows", "Table Undo", "Paste Data", "Show in Structure"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Duplicate"), texts.end());
    // The table lines are grouped into sub-menus, in order, between the modes and "Table Undo".
    std::vector<std::string> groups;
    std::string undoGroup = "?";
    std::string loadGroup;
    for (const auto& [text, group] : panelA->shownMenus.back().tree) {
        if (!group.empty() && (groups.empty() || groups.back() != group)) groups.push_back(group);
        if (text == "Table Undo") undoGroup = group;
        if (text == "Load Data into Table...") loadGroup = group;
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"File", "Show", "Graph", "View", "Select", "Process"}));
    EXPECT_EQ(undoGroup, "");
    EXPECT_EQ(loadGroup, "File");
}

// One row of 0, 1, 2, 3 over 160 pixels (40 a column): with interpolation along X the middle of
// column 0 reads 0.5, without it 0; scrolled to columns 2 to 6, the pixels past the table read the
// wrapped columns with the clip setting off and the last column with it on.
TEST_F(TablePanel, TheShownRowIsReadThroughTheInterpolationAndTheClipSetting) {
    struct Case {
        int32_t interpolation;
        int32_t clip;
        float start;
        int32_t pixel;
        float expected;
    } cases[] = {
        {0, 1, 0.0f, 20, 0.0f},  {1, 1, 0.0f, 20, 0.5f},
        {1, 1, 0.0f, 100, 2.5f}, {0, 0, 2.0f, 120, 1.0f}, // column 5 wraps to 1
        {0, 1, 2.0f, 120, 3.0f},                          // clamped to the last column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interpolation << " " << c.clip << " " << c.pixel);
        ArrayView* view = ShowTable(MT_EventTable, 4, 160, 60);
        ASSERT_NE(view, nullptr);
        module->mpArrayParams->mInterpolation = c.interpolation;
        module->mpArrayParams->mClip = c.clip;
        TZoomParams& x = module->mpArrayViewParams->GetXZoom();
        if (c.start > 0.0f) {
            x.SetAutoFit(0);
            x.SetAlign(0.0f);
            x.PlacePosition(c.start);
            x.PlaceSpan(4.0f);
        }
        view->SetChanged();
        view->Update();
        ASSERT_EQ(view->GetWaveArea().Width(), 160);
        ASSERT_GT(view->GetColumnMinima().size(), static_cast<size_t>(c.pixel));
        EXPECT_FLOAT_EQ(view->GetColumnMinima()[static_cast<size_t>(c.pixel)], c.expected);
        EXPECT_FLOAT_EQ(view->GetColumnMaxima()[static_cast<size_t>(c.pixel)], c.expected);
    }
}

// In a one-dimensional style only the last played voice's markers show, on their columns, and only
// while their row is the shown one.
TEST_F(TablePanel, OneDimensionalMarkersShowOnTheShownRowOnly) {
    PlaceMarkers();
    PlacedPositions() = {{2.0f, 1.0f, 3.0f, 1.0f}};
    ArrayView* view = ShowTable(MT_EventTable, 4, 160, 60, 2);
    ASSERT_NE(dynamic_cast<PlacedMarkersView*>(view), nullptr);
    TArrayViewParams* params = module->mpArrayViewParams;
    params->SetShowReadPosition(1);
    params->SetShowWritePosition(1);
    view->Update();
    // The shown row is the row zoom's start: the middle of the two rows fitted, row 1.
    ASSERT_EQ(params->GetRowZoom().GetStart(), 1.0f);
    EXPECT_EQ(view->GetPlaybackColumn(), 80);
    EXPECT_EQ(view->GetRecordingColumn(), 120);
    PlacedPositions() = {{2.0f, 0.0f, 3.0f, 1.5f}};
    EXPECT_TRUE(view->UpdateMarkers()) << "the read marker left the shown row";
    EXPECT_EQ(view->GetPlaybackColumn(), -1);
    EXPECT_EQ(view->GetRecordingColumn(), 120);
}

// In the two-dimensional styles every voice has its markers: a pixel wide and a row high at the
// cell's corner, repainted where they were and where they go.
TEST_F(TablePanel, TwoDimensionalMarkersFollowEveryVoice) {
    PlaceMarkers();
    PlacedPositions() = {{1.0f, 1.0f, 3.0f, 0.0f}, {2.0f, 3.0f, -1.0f, -1.0f}};
    ArrayView* view = ShowTable(MT_EventTable, 4, 160, 80, 4);
    ASSERT_NE(view, nullptr);
    GiveVoices(2);
    TArrayViewParams* params = module->mpArrayViewParams;
    params->SetDisplayStyle(3);
    params->SetShowReadPosition(1);
    params->SetShowWritePosition(1);
    view->OnValueChanged();
    ASSERT_EQ(view->GetWaveArea().Height(), 80);
    ASSERT_EQ(view->GetReadMarkers().size(), 2u);
    // 40 pixels a column, 20 a row.
    EXPECT_EQ(view->GetReadMarkers()[0].now, TPoint(40, 20));
    EXPECT_EQ(view->GetWriteMarkers()[0].now, TPoint(120, 0));
    EXPECT_EQ(view->GetReadMarkers()[1].now, TPoint(80, 60));
    const TArea region = view->GetMarkerRegion();
    const TArea& wave = view->GetWaveArea();
    EXPECT_EQ(region.left, wave.left + 40);
    EXPECT_EQ(region.top, wave.top + 0);
    EXPECT_EQ(region.bottom, wave.top + 80) << "the voice-1 marker is a row of 20 high at 60";
    EXPECT_EQ(region.right, wave.left + 121);
    // Hidden read markers leave the list's places empty.
    params->SetShowReadPosition(0);
    EXPECT_TRUE(view->UpdateMarkers());
    EXPECT_EQ(view->GetReadMarkers()[1].now, TPoint(-1, -1));
}

// The vertical bar of the two-dimensional styles shows the rows (row 0 at the bar's top): a real
// drag of the thumb by a quarter of the bar moves the rows by a quarter of the table; with one row
// the thumb fills the bar and dragging it fits the rows.
TEST_F(TablePanel, TheRowsScrollBarShowsAndMovesTheRows) {
    ArrayView* view = ShowTable(MT_EventTable, 4, 160, 80, 8);
    ASSERT_NE(view, nullptr);
    Lock(true);
    TArrayViewParams* params = module->mpArrayViewParams;
    params->SetDisplayStyle(3);
    params->SetVScrollVisible(1);
    TZoomParams& rows = params->GetRowZoom();
    rows.SetAutoFit(0);
    rows.SetAlign(0.0f);
    rows.PlacePosition(2.0f);
    rows.PlaceSpan(2.0f);
    view->OnValueChanged();
    const TArea bar = view->GetVScrollArea();
    ASSERT_GT(bar.Height(), 20);
    view->ComputeYThumb();
    const int32_t length = view->GetVBar().length;
    EXPECT_EQ(length - view->GetVBar().thumbLast, (length * 2 + 4) / 8) << "the thumb's top at row 2";
    EXPECT_EQ(length - view->GetVBar().thumbFirst, (length * 4 + 4) / 8) << "its bottom at row 4";

    const int32_t x = view->GetPosition().x + (bar.left + bar.right) / 2;
    const int32_t y = view->GetPosition().y + bar.top + (length * 3) / 8;
    panelA->Press(x, y);
    panelA->Move(x, y + length / 4);
    panelA->Release(x, y + length / 4);
    EXPECT_NEAR(rows.GetStart(), 4.0f, 0.2f);
    EXPECT_NEAR(rows.GetShownSpan(), 2.0f, 0.01f);

    ArrayView* single = ShowTable(MT_EventTable, 4, 160, 80, 1);
    ASSERT_NE(single, nullptr);
    TArrayViewParams* one = module->mpArrayViewParams;
    one->SetDisplayStyle(3);
    one->SetVScrollVisible(1);
    one->GetRowZoom().SetAutoFit(0);
    single->OnValueChanged();
    single->ComputeYThumb();
    EXPECT_EQ(single->GetVBar().thumbFirst, 0);
    EXPECT_EQ(single->GetVBar().thumbLast, single->GetVBar().length);
    const TArea oneBar = single->GetVScrollArea();
    const int32_t ox = single->GetPosition().x + (oneBar.left + oneBar.right) / 2;
    const int32_t oy = single->GetPosition().y + oneBar.top + oneBar.Height() / 2;
    panelA->Press(ox, oy);
    panelA->Move(ox, oy + 10);
    panelA->Release(ox, oy + 10);
    EXPECT_EQ(one->GetRowZoom().IsAutoFit(), 1);
}

// The rows' grid gives the horizontal lines of the two-dimensional styles: one every row at 10
// pixels a row, none between, and the picture shows them.
TEST_F(TablePanel, TheRowsGridDrawsALineAtEveryRow) {
    ArrayView* view = ShowTable(MT_EventTable, 4, 160, 80, 8);
    ASSERT_NE(view, nullptr);
    TArrayViewParams* params = module->mpArrayViewParams;
    params->SetDisplayStyle(3);
    TGridParams& grid = params->GetRowGrid();
    grid.SetEnabled(1);
    grid.SetStep(1.0f);
    // One line a row; the coarser levels have no line but at row 0.
    const int32_t multiples[] = {1, 100, 1000, 10000};
    for (int32_t i = 0; i < grid.GetLevelCount(); ++i)
        grid.SetLevel(i, multiples[i]);
    view->OnValueChanged();
    const TGridTable& lines = params->GetDisplayCache().valueGrid;
    ASSERT_GE(lines.Size(), 80);
    for (int32_t y : {10, 40, 70})
        EXPECT_EQ(lines.Level(y), 1) << y;
    for (int32_t y : {5, 15, 79})
        EXPECT_EQ(lines.Level(y), 0) << y;
    IBmp& picture = params->GetDisplayCache().sharedPicture;
    ASSERT_GT(picture.getWidth(), 30);
    const uint32_t* pixels = picture.getPixels();
    const int32_t w = picture.getWidth();
    // Column 0 holds 0 in every row: the same colour but on the lines.
    EXPECT_NE(pixels[10 * w + 5], pixels[15 * w + 5]);
    EXPECT_EQ(pixels[5 * w + 5], pixels[15 * w + 5]);
}

} // namespace
