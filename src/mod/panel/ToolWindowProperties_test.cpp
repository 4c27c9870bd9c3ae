// The placement records of the browser, snapshot, properties and sample-map windows: the independent
// writer's records (testdata/make_ensemble_records.py) read with their version branches and are
// written back as they stand, and the setters raise the browser's own version.
#include "ToolWindowProperties.h"

#include "EnsembleRecordFixtures_test.h"
#include "PanelRecordTestSupport_test.h"
#include "RecordMutation_test.h"
#include "System/Registry_GP.h"
#include "Settings.h"
#include "TInOut.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tool_window_properties_test {

using panelrecordtest::ReadWith;
using panelrecordtest::WriteWith;

TEST(ToolWindowPropertiesTest, BrowserRecordsReadByOwnVersion) {
    // The written bytes are later compared whole with this fixture, which also covers fields that
    // no getter below checks.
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
    // TArea takes corners, not a size: 310 - 10 and 520 - 20 give the 300 by 500 form size checked
    // above.
    EXPECT_EQ(browser.GetRect(), TArea(10, 20, 310, 520));
    EXPECT_EQ(WriteWith([&](TInOut& m) { browser.Write(m); }), v4);

    // Own version 1: the first type-port width comes last, and neither visible nor the current
    // switch is in the record; written back in the same form.
    const auto v1 = ensemblerecordtest::EnsembleRecordFixture("browser_v1.bin");
    BrowserProperty old;
    EXPECT_EQ(ReadWith(v1, [&](TInOut& m) { old.Read(m); }), 0);
    // In the record these stand as 22, 23, 24, 21, so the reader has to move the last one to the
    // front.
    EXPECT_EQ(old.GetTypePortWidths(), (std::array<int32_t, 4>{21, 22, 23, 24}));
    EXPECT_EQ(old.GetCurrentSwitch(), -1);
    EXPECT_FALSE(old.IsStored());
    // Setting the current switch raises the own version to 4: visible and the switch are written.
    old.SetCurrentSwitch(3);
    const auto raised = WriteWith([&](TInOut& m) { old.Write(m); });
    // Two added values of 4 bytes each make the 8; the type-port width that moves to the front
    // changes the order but not the length.
    EXPECT_EQ(raised.size(), v1.size() + 8);
    BrowserProperty again;
    // Reading into a fresh record shows that version and layout were raised together: version 4
    // with the old width order would come back as 22, 23, 24, 21.
    ReadWith(raised, [&](TInOut& m) { again.Read(m); });
    EXPECT_EQ(again.GetOwnVersion(), 4);
    EXPECT_EQ(again.GetCurrentSwitch(), 3);
    EXPECT_EQ(again.GetTypePortWidths(), (std::array<int32_t, 4>{21, 22, 23, 24}));
}

// The ids are set to odd values before the first reads, since a reader that leaves a field alone
// could otherwise not be told from one that resets it. The two kinds differ here: an old snapshot
// record keeps the target's instrument id, an old properties record turns the module id into -1.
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
    // Set away from the fresh -1, so that keeping the switch through SetDefault and Assign can be
    // told from a reset.
    browser.SetCurrentSwitch(2);
    browser.SetDefault({0, 40, 40, 0, 0, 208, 415, -1});
    EXPECT_EQ(browser.GetCurrentSwitch(), 2) << "the default keeps the current switch";
    // 208 - 41 = 167, by the same rule that turns 241 into 200 in the settings test below.
    EXPECT_EQ(browser.GetNameColumnWidth(), 167);
    // The last two columns are fixed at 30 and the first takes what is left: 167 - 30 - 30 = 107.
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
    // The version must not fall back to that of the source, or a later write would drop visible
    // and the switch.
    EXPECT_EQ(browser.GetOwnVersion(), 4);
    // Only the stored flag.
    BrowserProperty storedOnly;
    old.SetStored(true);
    storedOnly.Assign(old, true);
    EXPECT_TRUE(storedOnly.IsStored());
    EXPECT_NE(storedOnly.GetFormSize(), old.GetFormSize());

    PropertiesManagerProperty properties;
    // CheckModuleToolSettings below expects these same positions after a load that finds no
    // values, so the two places must change together.
    EXPECT_EQ(properties.GetPosition(), TPoint(600, 200));
    EXPECT_EQ(properties.GetVisible(), 1);
    EXPECT_EQ(properties.GetModuleId(), -1);
    SampleMapManagerProperty map;
    EXPECT_EQ(map.GetPosition(), TPoint(400, 150));
}

TEST(ToolWindowPropertiesTest, DamagedRecordsAreRefusedOrRead) {
    struct Case {
        const char* file;
        // A plain function pointer is enough because the lambdas capture nothing; each call reads
        // into a new temporary, so one damaged record cannot influence the next.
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
        // Both counts matter: a reader that refuses everything would pass the first check alone,
        // and one that accepts everything the second.
        EXPECT_GT(count.refused, 0) << c.file;
        EXPECT_GT(count.read, 0) << c.file;
    }
}

// The settings store for one test: the process's store, or one of the test's own; every value the
// test names is removed at the end so that later runs start without it.
class SettingsScope {
public:
    // Whether a store exists has to be asked before create, since instance() no longer tells
    // afterwards who made it. A store that already exists is used and left in place.
    SettingsScope() : mOwnStore(QX::GP::Registry::instance() == nullptr) {
        if (mOwnStore) QX::GP::Registry::create("Tessorn 4 Tool Window Test", "Tsn4");
    }
    ~SettingsScope() {
        // The values go first, while the store still exists. Names may be listed twice or never
        // have been written, so DeleteSetting is also called for absent values.
        for (const std::string& name : mNames)
            DeleteSetting(TStr(name.c_str()));
        if (mOwnStore) QX::GP::Registry::destroy();
    }
    // Names the values that the test may leave behind.
    void Forget(const std::string& prefix, std::initializer_list<const char*> names) {
        // Prefix and name are joined without a separator, so the prefix must end in its own space:
        // "Browser WndProp " and "PosX" give "Browser WndProp PosX".
        for (const char* name : names)
            mNames.push_back(prefix + name);
    }
    void Set(const std::string& name, int value) {
        // Listed before it is written, so that the destructor removes the value even when the
        // write throws.
        mNames.push_back(name);
        SetSettingInt(TStr(name.c_str()), value);
    }

private:
    bool mOwnStore;
    std::vector<std::string> mNames;
};

// The list has to follow what BrowserProperty::Save writes: a name left out would stay in a store
// shared with other tests and upset those that count on missing values. The numbers in the names
// start at 1, so "TypePortColumnWidth 4" is element 3 of the array.
void ForgetBrowserValues(SettingsScope& scope) {
    scope.Forget("Browser WndProp ", {"ShowMode",
                                      "PosX",
                                      "PosY",
                                      "SizeX",
                                      "SizeY",
                                      "FormSizeX",
                                      "FormSizeY",
                                      "Mover",
                                      "NameColumnWidth",
                                      "Visible",
                                      "NameSamplesColumnWidth 1",
                                      "NameSamplesColumnWidth 2",
                                      "IDNameColumnWidth 1",
                                      "IDNameColumnWidth 2",
                                      "TypeNameColumnWidth 1",
                                      "TypeNameColumnWidth 2",
                                      "NameMapWidth 1",
                                      "NameMapWidth 2",
                                      "NameMapWidth 3",
                                      "TypePortColumnWidth 1",
                                      "TypePortColumnWidth 2",
                                      "TypePortColumnWidth 3",
                                      "TypePortColumnWidth 4"});
    scope.Forget("Browser ContentProp ", {"CurrentSwitch"});
}

TEST(ToolWindowSettingsTest, BrowserRoundTripsThroughTheSettingsStore) {
    SettingsScope scope;
    ForgetBrowserValues(scope);
    BrowserProperty saved;
    saved.SetDefault({1, 30, 40, 0, 0, 300, 500, 0});
    saved.SetShowMode(3);
    // The corner 10, 20 differs from the position 30, 40. Only the size is stored, 260 - 10 = 250
    // by 620 - 20 = 600, so the loaded rectangle starts at 0, 0 and the position comes back as 30,
    // 40.
    saved.SetRect(TArea(10, 20, 260, 620));
    saved.SetFormSize(TPoint(250, 580));
    saved.SetMover(77);
    // The column widths from here on are all different, so a swapped pair shows, and all above 9,
    // since Load drops narrower ones.
    saved.SetNameColumnWidth(111);
    saved.SetNameSamplesWidths({101, 31});
    saved.SetIdNameWidths({32, 102});
    saved.SetTypeNameWidths({91, 103});
    saved.SetNameMapWidths({104, 33, 34});
    saved.SetTypePortWidths({21, 105, 51, 22});
    saved.SetVisible(1);
    saved.SetCurrentSwitch(2);
    saved.Save();
    EXPECT_EQ(GetSettingInt("Browser WndProp SizeY", 0), 600);
    EXPECT_EQ(GetSettingInt("Browser WndProp TypePortColumnWidth 4", 0), 22);
    EXPECT_EQ(GetSettingInt("Browser ContentProp CurrentSwitch", 0), 2);

    BrowserProperty loaded;
    loaded.Load();
    EXPECT_TRUE(loaded.IsStored());
    EXPECT_EQ(loaded.GetShowMode(), 3);
    EXPECT_EQ(loaded.GetPosition(), TPoint(30, 40));
    EXPECT_EQ(loaded.GetRect(), TArea(0, 0, 250, 600));
    EXPECT_EQ(loaded.GetFormSize(), TPoint(250, 580));
    EXPECT_EQ(loaded.GetMover(), 77);
    EXPECT_EQ(loaded.GetNameColumnWidth(), 111);
    EXPECT_EQ(loaded.GetNameSamplesWidths(), (std::array<int32_t, 2>{101, 31}));
    EXPECT_EQ(loaded.GetIdNameWidths(), (std::array<int32_t, 2>{32, 102}));
    EXPECT_EQ(loaded.GetTypeNameWidths(), (std::array<int32_t, 2>{91, 103}));
    EXPECT_EQ(loaded.GetNameMapWidths(), (std::array<int32_t, 3>{104, 33, 34}));
    EXPECT_EQ(loaded.GetTypePortWidths(), (std::array<int32_t, 4>{21, 105, 51, 22}));
    EXPECT_EQ(loaded.GetVisible(), 1);
    EXPECT_EQ(loaded.GetCurrentSwitch(), 2);
}

// Missing values take the record's own; a stored column width of 9 or less leaves the default.
TEST(ToolWindowSettingsTest, BrowserTakesDefaultsForMissingAndNarrowValues) {
    SettingsScope scope;
    ForgetBrowserValues(scope);
    scope.Set("Browser WndProp SizeX", 241);
    // 9 is the largest width that is dropped, and the 10 given to NameMapWidth 1 below is the
    // smallest that is taken.
    scope.Set("Browser WndProp NameColumnWidth", 9);
    scope.Set("Browser WndProp TypePortColumnWidth 2", 5);
    scope.Set("Browser WndProp NameMapWidth 1", 10);

    BrowserProperty loaded;
    loaded.SetDefault({1, 5, 6, 0, 0, 100, 400, 0});
    loaded.SetCurrentSwitch(1);
    loaded.Load();
    EXPECT_TRUE(loaded.IsStored());
    EXPECT_EQ(loaded.GetPosition(), TPoint(5, 6));
    EXPECT_EQ(loaded.GetRect(), TArea(0, 0, 241, 400));
    // With no FormSize values stored, the form size follows the size just loaded, 241 from the
    // store and 400 from the record, and not the default width of 100.
    EXPECT_EQ(loaded.GetFormSize(), TPoint(241, 400));
    // The column defaults for the narrow width 241 - 41.
    EXPECT_EQ(loaded.GetNameColumnWidth(), 200);
    // The stored 5 is dropped and the second column takes the rest: 200 - 20 - 50 - 20 = 110.
    EXPECT_EQ(loaded.GetTypePortWidths(), (std::array<int32_t, 4>{20, 110, 50, 20}));
    EXPECT_EQ(loaded.GetNameMapWidths(), (std::array<int32_t, 3>{10, 30, 30}));
    EXPECT_EQ(loaded.GetMover(), -1);
    EXPECT_EQ(loaded.GetVisible(), 0);
    EXPECT_EQ(loaded.GetCurrentSwitch(), 1);
}

TEST(ToolWindowSettingsTest, SnapshotWindowRoundTripsAndDefaults) {
    {
        // The inner block ends this scope before the second half, which needs a store without
        // these values.
        SettingsScope scope;
        scope.Forget("SnapShot WndProp ", {"ShowMode", "PosX", "PosY", "SizeX", "SizeY", "FormSizeX",
                                           "FormSizeY", "NameColumnWidth", "Visible"});
        scope.Forget("SnapShot ContentProp ", {"SnapLink"});
        SnapViewProperty saved;
        saved.SetDefault({1, 70, 80, 0, 0, 220, 420, 0});
        saved.SetFormSize(TPoint(210, 400));
        saved.SetNameColumnWidth(150);
        saved.SetVisible(1);
        saved.SetSnapLink(0);
        saved.Save();

        SnapViewProperty loaded;
        // The opposite of what was saved: Load keeps the visibility when none is stored, so the 1
        // checked below must come from the store.
        loaded.SetVisible(0);
        loaded.Load();
        EXPECT_TRUE(loaded.IsStored());
        EXPECT_EQ(loaded.GetPosition(), TPoint(70, 80));
        EXPECT_EQ(loaded.GetRect(), TArea(0, 0, 220, 420));
        EXPECT_EQ(loaded.GetFormSize(), TPoint(210, 400));
        EXPECT_EQ(loaded.GetNameColumnWidth(), 150);
        EXPECT_EQ(loaded.GetVisible(), 1);
        EXPECT_EQ(loaded.GetSnapLink(), 0);
    }
    // Without values: the default form size and width, the visibility kept, the snap link on.
    SettingsScope scope;
    SnapViewProperty fresh;
    fresh.SetVisible(1);
    fresh.Load();
    EXPECT_TRUE(fresh.IsStored());
    EXPECT_EQ(fresh.GetFormSize(), TPoint(204, 396));
    EXPECT_EQ(fresh.GetNameColumnWidth(), 204);
    EXPECT_EQ(fresh.GetVisible(), 1);
    EXPECT_EQ(fresh.GetSnapLink(), 1);
}

// The module tool windows keep their position and start hidden after a save and a load.
template <typename Record> void CheckModuleToolSettings(const char* prefix, TPoint defaultPosition) {
    SettingsScope scope;
    scope.Forget(prefix, {"PosX", "PosY", "Visible"});
    // The load without values has to come first, as Save below fills the store.
    Record fresh;
    fresh.Load();
    EXPECT_TRUE(fresh.IsStored()) << prefix;
    EXPECT_EQ(fresh.GetPosition(), defaultPosition) << prefix;
    EXPECT_EQ(fresh.GetVisible(), 1) << prefix;

    Record saved;
    saved.SetPosition(TPoint(12, -34));
    saved.SetVisible(1);
    saved.SetModuleId(5);
    // Visible is 1 in the record at this point, yet Save stores 0; the fallback of 1 in the check
    // below makes a missing value fail too.
    saved.Save();
    EXPECT_EQ(GetSettingInt((std::string(prefix) + "PosY").c_str(), 0), -34) << prefix;
    EXPECT_EQ(GetSettingInt((std::string(prefix) + "Visible").c_str(), 1), 0) << prefix;

    Record loaded;
    loaded.Load();
    EXPECT_TRUE(loaded.IsStored()) << prefix;
    EXPECT_EQ(loaded.GetPosition(), TPoint(12, -34)) << prefix;
    EXPECT_EQ(loaded.GetVisible(), 0) << prefix;
    // The 5 set before Save does not come back; the id has the -1 of a fresh record.
    EXPECT_EQ(loaded.GetModuleId(), -1) << prefix;
}

TEST(ToolWindowSettingsTest, ModuleToolWindowsStartHiddenAfterSaveAndLoad) {
    // The two spaces before WndProp belong to the stored names. With a single space the record and
    // the checks would use different names, and the checks would get their fallback values.
    CheckModuleToolSettings<PropertiesManagerProperty>("ProManager  WndProp ", TPoint(600, 200));
    CheckModuleToolSettings<SampleMapManagerProperty>("SampleMap  WndProp ", TPoint(400, 150));
}

} // namespace tool_window_properties_test
