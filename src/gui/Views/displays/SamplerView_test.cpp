// Sampler and tape-deck views: the settings both impose on the shared record, what each shows
// without data (a sampler without a sample, a new tape with nothing recorded), and edits of a
// selection beyond the recorded length.
#include "SamplerView.h"

#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "TessornCmdHandler.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

namespace {

using paneltest::PanelFixture;

// Gives the tests a suite name of their own; what they use comes from PanelFixture.
struct WaveDisplayPanel : PanelFixture {};

TEST_F(WaveDisplayPanel, BothDisplaysImposeTheirSettingsAndShowNoDataWithoutASampleOrATape) {
    // The deck has data of length 0, because HasData asks for a buffer and not for recorded
    // frames. The sampler has no buffer, so its 44100 is the fallback rate, while the deck's is
    // read from its buffer.
    const struct Case {
        int type;
        int32_t mouseMode;
        float rate;
        bool hasData;
    } cases[] = {{MT_Sampler, 0, 44100.0f, false}, {MT_Tapedeck1Ch, 2, 44100.0f, true}};
    for (const Case& c : cases) {
        TSModul* module = Create(c.type);
        auto* view = dynamic_cast<WaveformView*>(Show(module, 1, TArea(10, 10, 10, 10)));
        ASSERT_NE(view, nullptr) << c.type;
        view->Update();
        TWaveformViewParams& params = view->GetParams();
        EXPECT_EQ(params.GetMouseMode(), c.mouseMode) << c.type;
        EXPECT_EQ(params.GetDisplayStyle(), 1) << c.type;
        EXPECT_EQ(params.GetShowWritePosition(), 0) << c.type;
        EXPECT_NE(params.GetXZoom().IsAutoFit(), 0) << c.type;
        EXPECT_NE(params.GetValueZoom().IsAutoFit(), 0) << c.type;
        EXPECT_EQ(params.GetUnits().GetUnitType(), 2) << c.type;
        EXPECT_EQ(view->HasData(), c.hasData) << c.type;
        EXPECT_EQ(view->GetDataLength(), 0) << c.type;
        EXPECT_EQ(view->GetSampleRate(), c.rate) << c.type;
        // Painting has to get through a length of 0 as well.
        panelA->Paint();
    }
}

TEST_F(WaveDisplayPanel, ATapeWithNothingRecordedIsLeftAsItIsByTheEdits) {
    TSModul* deck = Create(MT_Tapedeck1Ch);
    auto* view = dynamic_cast<TapedeckView*>(Show(deck, 1, TArea(10, 10, 10, 10)));
    ASSERT_NE(view, nullptr);
    // The selection is put straight into the parameters, 10 frames long over a tape of length 0.
    view->GetParams().SetSelectionX(0, 10);
    for (int32_t id : {TapedeckView::kCmdCopyData, TapedeckView::kCmdCutData, TapedeckView::kCmdPasteData}) {
        int32_t value = 0;
        EXPECT_TRUE(view->HandleCommand(id, TessornCmdHandler::kPhaseExecute, &value)) << id;
    }
    // Cut would have emptied the selection if a frame had been removed or the start lay on the
    // tape. Neither happens at length 0, so both start and length survive the three commands.
    EXPECT_EQ(view->GetParams().GetSelectionStart(), 0);
    EXPECT_EQ(view->GetParams().GetSelectionLength(), 10);
    EXPECT_EQ(view->GetDataLength(), 0);
}

} // namespace
