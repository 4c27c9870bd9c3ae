// Window property records: round trips, the independent writer's bytes
// (testdata/make_holder_records.py), the older layouts and a damaged-record sweep.
#include "WndProperty.h"

#include "PanelRecordTestSupport_test.h"
#include "RecordMutation_test.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TInOut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace panelrecordtest;

// The placement of the fixture "panel_property_*".
PanelProperty FixturePlacement() {
    // The record made here is the common input of the tests below. Each field gets a value that is
    // easy to tell apart in a dump, such as column 2 and row 3, so that two swapped fields show up
    // against the fixture bytes.
    PanelProperty p;
    // The eight values are the show mode, the position, the four rectangle values and the extra
    // value, so this one reads back as rectangle 50, 50, 500, 350 and extra value 7.
    p.SetDefault({1, 50, 50, 50, 50, 500, 350, 7});
    // Without the stored flag the window part is written as two words and the placement above
    // would not reach the record.
    p.SetStored(true);
    p.mOwnPanelCode = 1;
    p.mEnsemblePanelCode = 1002;
    p.mBoxPosition = TPoint(30, 40);
    p.mColumn = 2;
    p.mRow = 3;
    p.mAutoLayout = 1;
    // Assignment takes the ensemble panel code along only from a source whose mark is set.
    p.mStoredMark = 1;
    return p;
}

// Each record is written, read into a fresh object and written again. This shows that Write and
// Read agree with each other, but not that the layout is the intended one; the fixture test below
// covers that.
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
    // The sizes are counted in words of four bytes. A window record has 2 header words and, when
    // stored, 13 placement words, which makes 15. A panel record puts 9 words in front of its
    // window part: 9 + 15 = 24, or 9 + 2 = 11 when the window is not stored.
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
        // The window records were read through a PanelProperty, whose window part carries another
        // version number, so their bytes are not compared here. The stored one is compared below
        // through a plain TWndProperty.
        if (c.panel) {
            EXPECT_EQ(again, c.bytes) << c.what;
        }
    }
    // A plain window record keeps its version 1; the derived record's base part carries 3.
    TWndProperty plain;
    ReadWith(cases[0].bytes, [&](TInOut& m) { plain.Read(m); });
    EXPECT_EQ(WriteWith([&](TInOut& m) { plain.Write(m); }), cases[0].bytes);
    EXPECT_EQ(plain.GetReadVersion(), 1);
    // The window part follows nine panel words, so byte 9 * 4 = 36 is the low byte of its version
    // word in little-endian order.
    EXPECT_EQ(cases[2].bytes[9 * 4], 3);
}

// A mistake made the same way in Write and Read survives a round trip but not a comparison with
// bytes produced elsewhere. The last argument of the helpers picks the byte order: 0 for the
// little-endian fixture, 1 for the big-endian one.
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
    // This value is a probe: the version 2 record does not set the auto layout, so the 5 must
    // still be there after reading.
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
    // Each little-endian word holds its own place in the layout, so a result names the word it
    // came from: rectangle 2, 3, 4, 5 is words 2 to 5, and extra value 13 is the last word.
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
    // The eight bytes are two little-endian words, version 1 and stored flag 0, and the record
    // ends there.
    EXPECT_EQ(ReadWith({1, 0, 0, 0, 0, 0, 0, 0}, [&](TInOut& m) { keep.Read(m); }), 0);
    EXPECT_FALSE(keep.IsStored());
    EXPECT_EQ(keep.GetShowMode(), 4);
}

TEST(WndPropertyTest, SettersMarkOnlyChangesAndCopiesFollowTheStoredMark) {
    TWndProperty w;
    w.SetDefault({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(w.IsChanged());
    // Both calls repeat what SetDefault put in place, show mode 1 and position 2, 3, so neither
    // may set the change mark. The rectangle set afterwards differs from the default 4, 5, 6, 7
    // and must set it.
    w.SetShowMode(1);
    w.SetPosition(TPoint(2, 3));
    EXPECT_FALSE(w.IsChanged());
    w.SetRect(TArea(0, 0, 1, 1));
    EXPECT_TRUE(w.IsChanged());

    PanelProperty source = FixturePlacement();
    PanelProperty target;
    // With the mark at 0 the copy still takes the own panel code and the window placement, while
    // the ensemble panel code keeps the target's initial 0. Setting the mark to 1 is the only
    // difference in the second copy.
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
    // The index ties each record to its reader: record 0 is a panel record for ReadPanel, record 1
    // a bare window record for Read.
    for (size_t i = 0; i < 2; ++i) {
        const auto count = recordmutation::Sweep(records[i], [&](MemoryFile& swept) {
            // A fresh object for each variant keeps values of one damaged record from reaching the
            // next.
            PanelProperty p;
            ReadWith(SweptBytes(swept), [&](TInOut& m) {
                if (i == 0)
                    p.ReadPanel(m);
                else
                    p.Read(m);
            });
        });
        // Both counts must be above 0, since a sweep in which everything was read, or everything
        // refused, would exercise just one of the two outcomes.
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
    }
}

// --- Tool windows ---------------------------------------------------------------------------------

std::vector<uint8_t> Words(std::initializer_list<int32_t> values) {
    // The expected bytes go through the same stream helper as the records, so both sides share one
    // byte order; Words({1, 0}) is eight bytes.
    return WriteWith([&](TInOut& m) {
        for (int32_t v : values)
            m << v;
    });
}

TEST(ToolWndPropertyTest, RecordsAndOlderLayoutsRead) {
    TToolWndProperty stored("PlayerBox");
    // Only the first three values, visible and position, reach the record; 5 to 8 do not appear in
    // the expected words below.
    stored.SetDefault({1, 30, 40, 5, 6, 7, 8});
    stored.SetStored(true);
    const TToolWndProperty unstored("RecorderBox");
    EXPECT_EQ(WriteWith([&](TInOut& m) { m << stored; }), Words({1, 1, 1, 30, 40}));
    EXPECT_EQ(WriteWith([&](TInOut& m) { m << unstored; }), Words({1, 0}));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // True sends the bytes to ReadBody, the older layout without a header, which reports read
        // version 0.
        bool body;
        bool stored;
        int32_t visible;
        TPoint position;
        int32_t readVersion;
    };
    const Case cases[] = {
        {"a placement", Words({4, 1, 1, 30, 40}), false, true, 1, TPoint(30, 40), 4},
        {"without placement the values stay", Words({1, 0}), false, false, 1, TPoint(9, 9), 1},
        {"a non-zero flag", Words({1, 7, 0, -3, 2}), false, true, 0, TPoint(-3, 2), 1},
        {"the older layout counts as not stored", Words({1, 12, 13, 5, 6, 7, 8}), true, false, 1,
         TPoint(12, 13), 0},
    };
    for (const Case& c : cases) {
        TToolWndProperty p("CtrlBox");
        // These start values show what a record leaves alone: the case without placement expects
        // visible 1 and position 9, 9 afterwards.
        p.SetVisible(1);
        p.SetPosition(TPoint(9, 9));
        // The flag starts as the opposite of the expected result, so a read that failed to set it
        // would be caught.
        p.SetStored(!c.stored);
        EXPECT_EQ(ReadWith(c.bytes, [&](TInOut& m) { c.body ? p.ReadBody(m) : (m >> p); }), 0) << c.what;
        EXPECT_EQ(p.IsStored(), c.stored) << c.what;
        EXPECT_EQ(p.GetVisible(), c.visible) << c.what;
        EXPECT_EQ(p.GetPosition(), c.position) << c.what;
        EXPECT_EQ(p.GetReadVersion(), c.readVersion) << c.what;
        EXPECT_TRUE(p.IsRead()) << c.what;
        // Written again: the stored placement, or the header alone.
        const std::vector<uint8_t> again =
            c.stored ? Words({1, 1, c.visible, c.position.x, c.position.y}) : Words({1, 0});
        EXPECT_EQ(WriteWith([&](TInOut& m) { m << p; }), again) << c.what;
    }

    const auto count =
        recordmutation::Sweep(WriteWith([&](TInOut& m) { m << stored; }), [&](MemoryFile& swept) {
            TToolWndProperty p;
            ReadWith(SweptBytes(swept), [&](TInOut& m) { m >> p; });
        });
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
}

TEST(ToolWndPropertyTest, SettersDefaultsAndCopies) {
    TToolWndProperty p("PlayerBox");
    // Visible 0 and position 0, 0 are the initial values, so setting them is no change.
    p.SetVisible(0);
    p.SetPosition(TPoint(0, 0));
    EXPECT_FALSE(p.IsChanged());
    p.SetSparePoint(TPoint(1, 0));
    EXPECT_TRUE(p.IsChanged());
    p.SetDefault({1, 10, 20, 0, 0, 0, 0});
    EXPECT_FALSE(p.IsChanged());
    EXPECT_FALSE(p.IsStored());
    EXPECT_EQ(p.GetPosition(), TPoint(10, 20));

    // A copy takes the placement and the stored flag; the name and the marks stay.
    TToolWndProperty other("RecorderBox");
    other.SetPosition(TPoint(5, 5));
    other.SetStored(true);
    p = other;
    EXPECT_EQ(p.GetPosition(), TPoint(5, 5));
    // The 0 comes from the source, which never set its visibility; the target held 1 from
    // SetDefault before the copy.
    EXPECT_EQ(p.GetVisible(), 0);
    EXPECT_TRUE(p.IsStored());
    EXPECT_FALSE(p.IsChanged());
    EXPECT_EQ(std::string(p.GetName().GetText()), "PlayerBox");
    p.Reset();
    EXPECT_EQ(p.GetPosition(), TPoint());
    EXPECT_FALSE(p.IsStored());
}

// The settings-store form under the window's name; the values are removed again at the end.
TEST(ToolWndPropertyTest, SavedPlacementLoadsUnderItsName) {
    using QX::GP::Registry;
    // A store that already exists is used and left in place; only a store created here is
    // destroyed at the end.
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Panel Test", "Tsn4"));
    }
    Registry* store = Registry::instance();
    TToolWndProperty saved("Panel Test Bar");
    saved.SetVisible(1);
    saved.SetPosition(TPoint(-20, 300));
    saved.Save();
    // The key is the window's name followed by the value's suffix. The fallback 0 differs from
    // 300, so a missing value cannot pass.
    EXPECT_EQ(GetSettingInt("Panel Test Bar WndProp PosY", 0), 300);

    TToolWndProperty loaded("Panel Test Bar");
    loaded.Load();
    EXPECT_TRUE(loaded.IsStored());
    EXPECT_TRUE(loaded.IsChanged());
    EXPECT_EQ(loaded.GetVisible(), 1);
    EXPECT_EQ(loaded.GetPosition(), TPoint(-20, 300));

    // Without settings the record keeps its values, is stored and not changed.
    TToolWndProperty unknown("Panel Test Missing Bar");
    unknown.SetDefault({1, 7, 8, 0, 0, 0, 0});
    unknown.Load();
    EXPECT_TRUE(unknown.IsStored());
    EXPECT_FALSE(unknown.IsChanged());
    EXPECT_EQ(unknown.GetVisible(), 1);
    EXPECT_EQ(unknown.GetPosition(), TPoint(7, 8));

    // The checks after the store is set up are EXPECTs, which let the test run on, so a failed one
    // does not keep the saved values from being removed.
    for (const char* name :
         {"Panel Test Bar WndProp Visible", "Panel Test Bar WndProp PosX", "Panel Test Bar WndProp PosY"})
        store->deleteValue(name, false);
    if (ownStore) Registry::destroy();
}

} // namespace
