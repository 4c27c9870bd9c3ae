// Window property records: round trips, the independent writer's bytes
// (testdata/make_holder_records.py), the older layouts and a damaged-record sweep.
#include "WndProperty.h"

#include "PanelRecordTestSupport_test.h"
#include "RecordMutation_test.h"
#include "TInOut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace panelrecordtest;

// The placement of the fixture "panel_property_*".
PanelProperty FixturePlacement() {
    PanelProperty p;
    p.SetDefault({1, 50, 50, 50, 50, 500, 350, 7});
    p.SetStored(true);
    p.mOwnPanelCode = 1;
    p.mEnsemblePanelCode = 1002;
    p.mBoxPosition = TPoint(30, 40);
    p.mColumn = 2;
    p.mRow = 3;
    p.mAutoLayout = 1;
    p.mStoredMark = 1;
    return p;
}

TEST(WndPropertyTest, RecordsRoundTripByteIdentically) {
    TWndProperty stored;
    stored.SetDefault({3, 1, 2, 10, 20, 30, 40, 5});
    stored.SetStored(true);
    const PanelProperty panel = FixturePlacement();
    PanelProperty unstoredPanel;
    unstoredPanel.mStoredMark = 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t size;
        bool panel;
    };
    const Case cases[] = {
        {"stored window", WriteWith([&](TInOut& m) { stored.Write(m); }), 15 * 4, false},
        {"window without placement", WriteWith([&](TInOut& m) { TWndProperty().Write(m); }), 2 * 4, false},
        {"stored panel placement", WriteWith([&](TInOut& m) { panel.WritePanel(m); }), 24 * 4, true},
        {"panel placement without window", WriteWith([&](TInOut& m) { unstoredPanel.WritePanel(m); }), 11 * 4,
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes.size(), c.size) << c.what;
        PanelProperty copy;
        const auto left = ReadWith(c.bytes, [&](TInOut& m) {
            if (c.panel)
                copy.ReadPanel(m);
            else
                copy.Read(m);
        });
        EXPECT_EQ(left, 0) << c.what;
        const auto again = WriteWith([&](TInOut& m) {
            if (c.panel)
                copy.WritePanel(m);
            else
                copy.TWndProperty::Write(m);
        });
        if (c.panel) {
            EXPECT_EQ(again, c.bytes) << c.what;
        }
    }
    // A plain window record keeps its version 1; the derived record's base part carries 3.
    TWndProperty plain;
    ReadWith(cases[0].bytes, [&](TInOut& m) { plain.Read(m); });
    EXPECT_EQ(WriteWith([&](TInOut& m) { plain.Write(m); }), cases[0].bytes);
    EXPECT_EQ(plain.GetReadVersion(), 1);
    EXPECT_EQ(cases[2].bytes[9 * 4], 3);
}

TEST(WndPropertyTest, PanelPropertyMatchesTheIndependentWriter) {
    const PanelProperty p = FixturePlacement();
    EXPECT_EQ(WriteWith([&](TInOut& m) { p.WritePanel(m); }, 0), Fixture("panel_property_le.bin"));
    EXPECT_EQ(WriteWith([&](TInOut& m) { p.WritePanel(m); }, 1), Fixture("panel_property_be.bin"));
    PanelProperty copy;
    EXPECT_EQ(ReadWith(
                  Fixture("panel_property_be.bin"), [&](TInOut& m) { copy.ReadPanel(m); }, 1),
              0);
    EXPECT_EQ(copy.mEnsemblePanelCode, 1002);
    EXPECT_EQ(copy.GetRect(), TArea(50, 50, 500, 350));
    EXPECT_EQ(copy.GetExtraValue(), 7);
    EXPECT_EQ(copy.GetReadVersion(), 3);
}

TEST(WndPropertyTest, OlderLayoutsReadAsDescribed) {
    PanelProperty v2;
    v2.mAutoLayout = 5;
    EXPECT_EQ(ReadWith(Fixture("panel_property_v2.bin"), [&](TInOut& m) { v2.ReadPanel(m); }), 0);
    EXPECT_EQ(v2.mEnsemblePanelCode, 1001);
    EXPECT_EQ(v2.mBoxPosition, TPoint(7, 8));
    EXPECT_EQ(v2.mRow, 5);
    EXPECT_EQ(v2.mAutoLayout, 5);
    EXPECT_EQ(v2.mStoredMark, 1);
    EXPECT_EQ(v2.GetPosition(), TPoint(5, 6));

    PanelProperty v1;
    EXPECT_EQ(ReadWith(Fixture("panel_property_v1.bin"), [&](TInOut& m) { v1.ReadPanel(m); }), 0);
    EXPECT_EQ(v1.mStoredMark, 1);
    EXPECT_TRUE(v1.IsStored());
    EXPECT_EQ(v1.GetShowMode(), 2);
    EXPECT_EQ(v1.GetRect(), TArea(9, 9, 99, 99));

    // The headerless window layout: 13 values, and the record counts as stored.
    std::vector<uint8_t> body;
    for (int i = 1; i <= 13; ++i)
        body.insert(body.end(), {static_cast<uint8_t>(i), 0, 0, 0});
    TWndProperty w;
    EXPECT_EQ(ReadWith(body, [&](TInOut& m) { w.ReadBody(m); }), 0);
    EXPECT_TRUE(w.IsStored());
    EXPECT_EQ(w.GetRect(), TArea(2, 3, 4, 5));
    EXPECT_EQ(w.GetExtraValue(), 13);

    // A record without placement leaves the placement as it was.
    TWndProperty keep;
    keep.SetShowMode(4);
    EXPECT_EQ(ReadWith({1, 0, 0, 0, 0, 0, 0, 0}, [&](TInOut& m) { keep.Read(m); }), 0);
    EXPECT_FALSE(keep.IsStored());
    EXPECT_EQ(keep.GetShowMode(), 4);
}

TEST(WndPropertyTest, SettersMarkOnlyChangesAndCopiesFollowTheStoredMark) {
    TWndProperty w;
    w.SetDefault({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(w.IsChanged());
    w.SetShowMode(1);
    w.SetPosition(TPoint(2, 3));
    EXPECT_FALSE(w.IsChanged());
    w.SetRect(TArea(0, 0, 1, 1));
    EXPECT_TRUE(w.IsChanged());

    PanelProperty source = FixturePlacement();
    PanelProperty target;
    source.mStoredMark = 0;
    target = source;
    EXPECT_EQ(target.mOwnPanelCode, 1);
    EXPECT_EQ(target.mEnsemblePanelCode, 0);
    EXPECT_TRUE(target.IsStored());
    EXPECT_FALSE(target.IsChanged());
    source.mStoredMark = 1;
    target = source;
    EXPECT_EQ(target.mEnsemblePanelCode, 1002);
}

// Every cut and single-byte change either reads or is refused.
TEST(WndPropertyTest, DamagedRecordsReadOrAreRefused) {
    const PanelProperty panel = FixturePlacement();
    const std::vector<uint8_t> records[] = {
        WriteWith([&](TInOut& m) { panel.WritePanel(m); }),
        WriteWith([&](TInOut& m) { panel.TWndProperty::Write(m); }),
    };
    for (size_t i = 0; i < 2; ++i) {
        const auto count = recordmutation::Sweep(records[i], [&](MemoryFile& swept) {
            PanelProperty p;
            ReadWith(SweptBytes(swept), [&](TInOut& m) {
                if (i == 0)
                    p.ReadPanel(m);
                else
                    p.Read(m);
            });
        });
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
    }
}

} // namespace
