// Picture views: the picture area framed and unframed, the frame a Multi Picture's value selects
// and the one a Picture's record names, and real mouse input on a form: absolute and incremental
// drags of a Multi Picture, a drag pinned at the edge, a Picture and an
// unlocked panel that take no drag, the keys, and a control of an older file shown 4 pixels on.
#include "BitmapView.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "PanelRecordTestSupport_test.h"
#include "PanelTestSupport_test.h"
#include "PictureCommands.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Named, so that the unity build keeps the test files' helpers apart.
namespace bitmapviewtest {

using paneltest::FormPanel;
using paneltest::PanelFixture;

struct PicturePanel : PanelFixture {
    BitmapView* ShowPicture(TSModul* module, const TArea& rect = TArea(40, 40, 40, 40)) {
        return dynamic_cast<BitmapView*>(Show(module, 1, rect));
    }
    // A registered picture of `frames` frames of 16 x 10 pixels, frame i filled with colour i + 1.
    IBmp* Frames(int32_t frames) {
        auto picture = std::make_unique<IBmp>();
        EXPECT_TRUE(picture->create(16, 10 * frames));
        for (int32_t y = 0; y < 10 * frames; ++y)
            for (int32_t x = 0; x < 16; ++x)
                picture->setPixel(x, y, 0xff000000u | static_cast<uint32_t>(y / 10 + 1));
        picture->setFrameCount(frames);
        return TBmpManager::MakeRecord(std::move(picture), TStr("frames.tga"))->mpPicture.get();
    }
    // A point of the picture area in form coordinates, x from its left and y from its bottom.
    static TPoint At(const BitmapView& view, int32_t x, int32_t y) {
        const TArea& g = view.GetGraphicArea();
        return TPoint(view.GetPosition().x + g.left + x, view.GetPosition().y + g.bottom - 1 - y);
    }
    // The pixel of the painted panel at the view's picture point (x, y from the top-left).
    uint32_t Shown(const BitmapView& view, int32_t x, int32_t y) {
        const QX::UIA::Picture picture = panelA->Paint();
        const TArea& g = view.GetGraphicArea();
        return picture.getPixels()[(view.GetPosition().y + g.top + y) * FormPanel::kWidth +
                                   view.GetPosition().x + g.left + x];
    }
};

TEST_F(PicturePanel, TheFrameFlagPutsTwoPixelsAroundThePicture) {
    TSModul* module = Create(MT_Picture);
    BitmapView* view = ShowPicture(module);
    ASSERT_NE(view, nullptr);
    CtrlViewData* record = Record(module, 1);
    const int32_t noLabel = CtrlViewData::kNoLabel;
    const struct Case {
        int32_t flags;
        TPoint size;
        TArea graphic, bounds;
    } cases[] = {
        {noLabel, TPoint(32, 32), TArea(0, 0, 32, 32), TArea(0, 0, 32, 32)},
        {noLabel | BitmapView::kFramed, TPoint(32, 32), TArea(2, 2, 34, 34), TArea(0, 0, 36, 36)},
        {noLabel | BitmapView::kFramed, TPoint(10, 4), TArea(2, 2, 12, 6), TArea(0, 0, 14, 8)},
        {noLabel, TPoint(-5, 7), TArea(0, 0, 0, 7), TArea(0, 0, 0, 7)},
    };
    for (const Case& c : cases) {
        record->SetFlags(c.flags);
        record->SetCtrlSize(c.size);
        view->OnValueChanged();
        EXPECT_EQ(view->GetGraphicArea(), c.graphic) << c.flags << " " << c.size.x;
        EXPECT_EQ(view->GetBounds(), c.bounds) << c.flags << " " << c.size.x;
    }
}

// A Multi Picture shows the frame its value selects, found on the timer; a Picture the frame its
// record names, and undo of the index brings the old frame back.
TEST_F(PicturePanel, TheFrameShownFollowsTheValueOrTheRecord) {
    IBmp* four = Frames(4);
    TSModul* multi = Create(MT_MultiPicture);
    structure->undo().Execute(std::make_unique<SetBitmapBmpCmd>(multi, four));
    BitmapView* view = ShowPicture(multi);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Record(multi, 1)->GetCtrlSize(), TPoint(16, 10));
    const struct Case {
        float value;
        int32_t frame;
    } cases[] = {{1.0f, 3}, {0.0f, 0}, {0.5f, 2}, {0.3f, 1}};
    for (const Case& c : cases) {
        multi->mpSrcVar->mValue = c.value;
        int record = 0;
        panelA->form.handleEvent(QX::UIA::kEventTimer, &record);
        EXPECT_EQ(view->GetShownFrame(), c.frame) << c.value;
        EXPECT_EQ(Shown(*view, 3, 3), 0xff000000u | static_cast<uint32_t>(c.frame + 1)) << c.value;
    }

    TSModul* single = Create(MT_Picture);
    structure->undo().Execute(std::make_unique<SetBitmapBmpCmd>(single, four));
    BitmapView* still = ShowPicture(single, TArea(100, 40, 100, 40));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetShownFrame(), 0);
    structure->undo().Execute(std::make_unique<SetBitmapBmpCmd>(single, 2));
    EXPECT_EQ(still->GetShownFrame(), 2);
    EXPECT_EQ(Shown(*still, 3, 3), 0xff000003u);
    structure->undo().Undo();
    EXPECT_EQ(still->GetShownFrame(), 0);
}

// Absolute drags: the press jumps to the point (x over the width less one, y from the bottom); the
// release where the last move was changes nothing.
TEST_F(PicturePanel, AnAbsoluteDragSetsBothValues) {
    TSModul* module = Create(MT_MultiPicture);
    BitmapView* view = ShowPicture(module);
    ASSERT_NE(view, nullptr);
    Lock(true);
    const struct Step {
        int32_t phase, x, y;
        int32_t first, second;
    } steps[] = {
        {1, 31, 0, 127, 0},   {-1, 0, 31, 0, 127}, {-1, 15, 15, 61, 61},
        {-1, 60, -9, 127, 0}, {0, 60, -9, 127, 0},
    };
    for (const Step& s : steps) {
        const TPoint p = At(*view, s.x, s.y);
        if (s.phase == 1)
            panelA->Press(p.x, p.y);
        else if (s.phase == -1)
            panelA->Move(p.x, p.y);
        else
            panelA->Release(p.x, p.y);
        EXPECT_EQ(module->GetDisplayValue(), s.first) << s.phase << " " << s.x << "," << s.y;
        EXPECT_EQ(module->GetDisplayValue2(), s.second) << s.phase << " " << s.x << "," << s.y;
    }
}

// Incremental drags move by the mouse's travel over the mouse resolution; past the left edge the
// value stays 0 and the anchor moves with the mouse, so moving back right raises it at once.
TEST_F(PicturePanel, AnIncrementalDragMovesByTheTravelAndIsPinnedAtTheEdge) {
    TSModul* module = Create(MT_MultiPicture);
    BitmapView* view = ShowPicture(module);
    ASSERT_NE(view, nullptr);
    module->mpBitmapViewParams->SetIncremental(true);
    module->SetControlStep(20, false, true);
    module->SetControlStep2(50);
    Lock(true);
    TPoint p = At(*view, 10, 10);
    panelA->Press(p.x, p.y);
    EXPECT_EQ(module->GetDisplayValue(), 20) << "a press sets nothing";
    EXPECT_EQ(module->GetDisplayValue2(), 50);
    const struct Step {
        int32_t x, y;
        int32_t first, second;
    } steps[] = {{15, 13, 25, 53}, {-20, 13, 0, 53}, {-25, 13, 0, 53}, {-22, 13, 3, 53}, {-22, 300, 3, 127}};
    for (const Step& s : steps) {
        p = At(*view, s.x, s.y);
        panelA->Move(p.x, p.y);
        EXPECT_EQ(module->GetDisplayValue(), s.first) << s.x << "," << s.y;
        EXPECT_EQ(module->GetDisplayValue2(), s.second) << s.x << "," << s.y;
    }
    panelA->Release(p.x, p.y);
}

// A Picture takes no drag; a Multi Picture on an unlocked panel neither.
TEST_F(PicturePanel, APictureAndAnUnlockedPanelTakeNoDrag) {
    const struct Case {
        int type;
        bool locked;
    } cases[] = {{MT_Picture, true}, {MT_MultiPicture, false}};
    int32_t left = 40;
    for (const Case& c : cases) {
        TSModul* module = Create(c.type);
        BitmapView* view = ShowPicture(module, TArea(left, 40, left, 40));
        left += 60;
        ASSERT_NE(view, nullptr);
        Lock(c.locked);
        const int32_t before = module->GetDisplayValue();
        const TPoint p = At(*view, 31, 31);
        panelA->Press(p.x, p.y);
        panelA->Move(p.x - 10, p.y);
        panelA->Release(p.x - 10, p.y);
        EXPECT_EQ(module->GetDisplayValue(), before) << c.type;
        EXPECT_EQ(module->GetDisplayValue2(), 0) << c.type;
    }
}

// The keys of a selected Multi Picture on a locked panel: arrows by one, pages by ten, vertical
// unless Shift moves the pages horizontally.
TEST_F(PicturePanel, KeysStepEitherValue) {
    TSModul* module = Create(MT_MultiPicture);
    BitmapView* view = ShowPicture(module);
    ASSERT_NE(view, nullptr);
    Lock(true);
    SetModuleSelected(*module, true);
    module->SetControlStep(50, false, true);
    module->SetControlStep2(50);
    const int32_t shift = 0x10000000;
    const struct Case {
        int32_t key;
        int32_t first, second;
    } cases[] = {{0x81, 50, 51}, {0x82, 50, 50}, {0x83, 49, 50},         {0x84, 50, 50},
                 {0x18, 50, 60}, {0x19, 50, 50}, {0x18 | shift, 60, 50}, {0x19 | shift, 50, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormPanel::Key(*view, c.key), 0) << c.key;
        EXPECT_EQ(module->GetDisplayValue(), c.first) << c.key;
        EXPECT_EQ(module->GetDisplayValue2(), c.second) << c.key;
    }
}

// A picture control stored by a file of version 330 or older stands 4 pixels further right and
// down than its record says; newer ones where it says.
TEST_F(PicturePanel, AControlOfAVersion330FileShowsFourPixelsFurther) {
    // Panel A's record at (40, 48) of 20 x 10 with its picture record of those versions (colours,
    // frame style, three skipped words, two pictures without data), then panel B's record.
    const std::vector<int32_t> words = {1, 2, 2, 0, 40, 48, 60, 58, 20, 10, 0, 0, 0, 3, 0, 0,
                                        0, 0, 0, 0, 0,  0,  0,  2,  0,  0,  0, 0, 0, 0, 0};
    const std::vector<uint8_t> bytes = panelrecordtest::WriteWith([&](TInOut& m) {
        for (int32_t w : words)
            m << w;
    });
    const struct Case {
        int32_t version;
        TPoint at;
    } cases[] = {{330, TPoint(44, 52)}, {331, TPoint(40, 48)}};
    for (const Case& c : cases) {
        TSModul* module = Create(MT_Picture);
        module->mFileVersion = c.version;
        panelrecordtest::ReadWith(bytes, [&](TInOut& m) { module->mpCtrlData->Read(m, c.version); });
        CtrlViewData* record = Record(module, 1);
        const TArea area = record->mArea;
        record->CreateViewIn(*panelA, 1);
        shown.push_back(module);
        ASSERT_NE(record->mpViewA, nullptr);
        EXPECT_EQ(record->mpViewA->GetPosition(), c.at) << c.version;
        EXPECT_EQ(area.TopLeft(), c.at) << c.version;
    }
}

} // namespace bitmapviewtest
