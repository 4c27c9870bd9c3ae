// The placement records of the browser, snapshot, properties and sample-map windows: the independent
// writer's records (testdata/make_ensemble_records.py) read with their version branches and are
// written back as they stand, and the setters raise the browser's own version.
#include "ToolWindowProperties.h"

#include "EnsembleRecordFixtures_test.h"
#include "PanelRecordTestSupport_test.h"
#include "RecordMutation_test.h"
#include "TInOut.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tool_window_properties_test {

using panelrecordtest::ReadWith;
using panelrecordtest::WriteWith;

TEST(ToolWindowPropertiesTest, BrowserRecordsReadByOwnVersion) {
    const auto v4 = ensemblerecordtest::EnsembleRecordFixture("browser_v4.bin");
    BrowserProperty browser;
    EXPECT_EQ(ReadWith(v4, [&](TInOut& m) { browser.Read(m); }), 0);
    EXPECT_EQ(browser.GetOwnVersion(), 4);
    EXPECT_EQ(browser.GetFormSize(), TPoint(300, 500));
    EXPECT_EQ(browser.GetMover(), 120);
    EXPECT_EQ(browser.GetTypePortWidths(), (std::array<int32_t, 4>{21, 22, 23, 24}));
    EXPECT_EQ(browser.GetVisible(), 1);
    EXPECT_EQ(browser.GetCurrentSwitch(), 2);
    EXPECT_TRUE(browser.IsStored());
    EXPECT_EQ(browser.GetRect(), TArea(10, 20, 310, 520));
    EXPECT_EQ(WriteWith([&](TInOut& m) { browser.Write(m); }), v4);

    // Own version 1: the first type-port width comes last, and neither visible nor the current
    // switch is in the record; written back in the same form.
    const auto v1 = ensemblerecordtest::EnsembleRecordFixture("browser_v1.bin");
    BrowserProperty old;
    EXPECT_EQ(ReadWith(v1, [&](TInOut& m) { old.Read(m); }), 0);
    EXPECT_EQ(old.GetTypePortWidths(), (std::array<int32_t, 4>{21, 22, 23, 24}));
    EXPECT_EQ(old.GetCurrentSwitch(), -1);
    EXPECT_FALSE(old.IsStored());
    // Setting the current switch raises the own version to 4: visible and the switch are written.
    old.SetCurrentSwitch(3);
    const auto raised = WriteWith([&](TInOut& m) { old.Write(m); });
    EXPECT_EQ(raised.size(), v1.size() + 8);
    BrowserProperty again;
    ReadWith(raised, [&](TInOut& m) { again.Read(m); });
    EXPECT_EQ(again.GetOwnVersion(), 4);
    EXPECT_EQ(again.GetCurrentSwitch(), 3);
    EXPECT_EQ(again.GetTypePortWidths(), (std::array<int32_t, 4>{21, 22, 23, 24}));
}

TEST(ToolWindowPropertiesTest, SnapshotAndModuleWindowRecordsReadByVersion) {
    SnapViewProperty v2;
    v2.SetDefault({0, 0, 0, 0, 0, 208, 415, -1});
    v2.SetInstrumentId(55);
    EXPECT_EQ(ReadWith(ensemblerecordtest::EnsembleRecordFixture("snapview_v2.bin"),
                       [&](TInOut& m) { v2.Read(m); }),
              0);
    EXPECT_EQ(v2.GetNameColumnWidth(), 180);
    EXPECT_EQ(v2.GetInstrumentId(), 55) << "a record of version 2 has no instrument id";

    const auto v3bytes = ensemblerecordtest::EnsembleRecordFixture("snapview_v3.bin");
    SnapViewProperty v3;
    EXPECT_EQ(ReadWith(v3bytes, [&](TInOut& m) { v3.Read(m); }), 0);
    EXPECT_EQ(v3.GetInstrumentId(), 1234);
    EXPECT_EQ(v3.GetSnapLink(), 0);
    EXPECT_EQ(WriteWith([&](TInOut& m) { v3.Write(m); }), v3bytes);

    PropertiesManagerProperty properties;
    properties.SetModuleId(9);
    EXPECT_EQ(ReadWith(ensemblerecordtest::EnsembleRecordFixture("properties_v1.bin"),
                       [&](TInOut& m) { properties.Read(m); }),
              0);
    EXPECT_EQ(properties.GetModuleId(), -1);
    EXPECT_EQ(properties.GetPosition(), TPoint(600, 200));
    const auto v2props = ensemblerecordtest::EnsembleRecordFixture("properties_v2.bin");
    EXPECT_EQ(ReadWith(v2props, [&](TInOut& m) { properties.Read(m); }), 0);
    EXPECT_EQ(properties.GetModuleId(), 4321);
    EXPECT_EQ(WriteWith([&](TInOut& m) { properties.Write(m); }), v2props);

    const auto mapBytes = ensemblerecordtest::EnsembleRecordFixture("samplemap_v1.bin");
    SampleMapManagerProperty map;
    EXPECT_EQ(ReadWith(mapBytes, [&](TInOut& m) { map.Read(m); }), 0);
    EXPECT_EQ(map.GetModuleId(), 77) << "a sample-map record always has its module id";
    EXPECT_EQ(WriteWith([&](TInOut& m) { map.Write(m); }), mapBytes);
}

TEST(ToolWindowPropertiesTest, DefaultsAndCopies) {
    BrowserProperty browser;
    EXPECT_EQ(browser.GetCurrentSwitch(), -1);
    browser.SetCurrentSwitch(2);
    browser.SetDefault({0, 40, 40, 0, 0, 208, 415, -1});
    EXPECT_EQ(browser.GetCurrentSwitch(), 2) << "the default keeps the current switch";
    EXPECT_EQ(browser.GetNameColumnWidth(), 167);
    EXPECT_EQ(browser.GetNameMapWidths(), (std::array<int32_t, 3>{107, 30, 30}));
    browser.SetColumnDefaults(300, false);
    EXPECT_EQ(browser.GetTypePortWidths(), (std::array<int32_t, 4>{20, 210, 50, 20}));

    // A copy from a record of own version 2 keeps the target's visible and current switch.
    BrowserProperty old;
    ReadWith(ensemblerecordtest::EnsembleRecordFixture("browser_v1.bin"), [&](TInOut& m) { old.Read(m); });
    browser.SetVisible(1);
    browser.Assign(old, false);
    EXPECT_EQ(browser.GetVisible(), 1);
    EXPECT_EQ(browser.GetCurrentSwitch(), 2);
    EXPECT_EQ(browser.GetFormSize(), TPoint(300, 500));
    EXPECT_EQ(browser.GetOwnVersion(), 4);
    // Only the stored flag.
    BrowserProperty storedOnly;
    old.SetStored(true);
    storedOnly.Assign(old, true);
    EXPECT_TRUE(storedOnly.IsStored());
    EXPECT_NE(storedOnly.GetFormSize(), old.GetFormSize());

    PropertiesManagerProperty properties;
    EXPECT_EQ(properties.GetPosition(), TPoint(600, 200));
    EXPECT_EQ(properties.GetVisible(), 1);
    EXPECT_EQ(properties.GetModuleId(), -1);
    SampleMapManagerProperty map;
    EXPECT_EQ(map.GetPosition(), TPoint(400, 150));
}

TEST(ToolWindowPropertiesTest, DamagedRecordsAreRefusedOrRead) {
    struct Case {
        const char* file;
        void (*read)(TInOut&);
    };
    const Case cases[] = {
        {"browser_v4.bin", [](TInOut& m) { BrowserProperty().Read(m); }},
        {"snapview_v3.bin", [](TInOut& m) { SnapViewProperty().Read(m); }},
        {"properties_v2.bin", [](TInOut& m) { PropertiesManagerProperty().Read(m); }},
        {"samplemap_v1.bin", [](TInOut& m) { SampleMapManagerProperty().Read(m); }},
    };
    for (const Case& c : cases) {
        const auto count = recordmutation::Sweep(ensemblerecordtest::EnsembleRecordFixture(c.file), c.read);
        EXPECT_GT(count.refused, 0) << c.file;
        EXPECT_GT(count.read, 0) << c.file;
    }
}

} // namespace tool_window_properties_test
