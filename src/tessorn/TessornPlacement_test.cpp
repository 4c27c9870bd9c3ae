// The main window's placement: slot 0 of the ensemble from the settings at start, the window placed
// from it, and the settings written back from it.
#include "ControllerFakes_test.h"
#include "MainWindowPlacement.h"
#include "ToolWindowProperties.h"
#include "WindowBase_UIA.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using ctltest::ControllerTest;

// A main window that keeps the records it is given and hands out its own placement.
struct FakeMainWindow : QX::UIA::WindowBase, IMainWindowPlacement {
    void StorePlacement(TWndProperty& property) override {
        // Left and top go in as 0, so right and bottom are the window's width and height; the
        // position travels separately in x and y.
        property.SetDefault({own.showMode, own.x, own.y, 0, 0, own.right, own.bottom, 0});
        property.SetStored(true);
    }
    // Keeps a copy, so later changes to the slot don't alter what the test saw applied.
    void ApplyPlacement(const TWndProperty& property) override { applied.push_back(property); }
    TWndProperty::Placement own;
    std::vector<TWndProperty> applied;
};

// Returns the ensemble's own record, not a copy: SetStored on it changes what the controller works
// with.
TWndProperty& MainSlot(TEnsemble* ensemble, int slot) {
    return ensemble->GetPlacements().main[static_cast<size_t>(slot)];
}

TEST_F(ControllerTest, TheMainWindowPlacementComesFromTheSettingsWithinTheScreen) {
    struct Case {
        const char* name;
        const char* showMode; // null: absent
        const char* position;
        const char* size;
        int expectShowMode;
        TPoint expectPosition;
        TPoint expectSize;
    };
    // The slot's own placement: normal, at (50, 50), 1000 by 800.
    const Case cases[] = {
        {"nothing stored: the slot's own", nullptr, nullptr, nullptr, 0, {50, 50}, {1000, 800}},
        {"stored values", "1", "10 20", "640 480", 1, {10, 20}, {640, 480}},
        {"a size larger than the screen is cut to it",
         "0",
         "-300 5000",
         "4000 3000",
         0,
         {-300, 5000},
         {1280, 1024}},
        {"only the width too large", "0", "0 0", "2000 600", 0, {0, 0}, {1280, 600}},
        {"a show mode outside 0 to 2", "7", "1 2", "300 200", 0, {1, 2}, {300, 200}},
        {"a negative show mode", "-1", "1 2", "300 200", 0, {1, 2}, {300, 200}},
        {"minimised stays minimised", "2", "1 2", "300 200", 2, {1, 2}, {300, 200}},
        {"a size of nothing", "0", "1 2", "0 0", 0, {1, 2}, {1000, 800}},
        {"a negative size", "0", "1 2", "-640 480", 0, {1, 2}, {1000, 800}},
        {"texts that are no points", "0", "left", "big", 0, {50, 50}, {1000, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one controller and store, so the slot and the three settings are reset
        // first; otherwise a case with absent values would see those of the case before.
        ensemble->GetPlacements().SetDefaultMainWindowPlacement(0);
        MainSlot(ensemble, 0).SetStored(false);
        for (const char* name : {"MainWindowShowMode", "MainWindowPos", "MainWindowSize"})
            Store().deleteValue(name, false);
        // Null leaves the setting absent, which differs from a stored "0". The show mode is stored
        // as a number, position and size as text.
        if (c.showMode != nullptr) SetSettingInt(TStr("MainWindowShowMode"), std::atoi(c.showMode));
        if (c.position != nullptr) SetSettingString(TStr("MainWindowPos"), TStr(c.position));
        if (c.size != nullptr) SetSettingString(TStr("MainWindowSize"), TStr(c.size));

        // The screen is 1280 by 1024. A stored "4000 3000" is cut to that on each axis, while the
        // position "-300 5000" is taken as it stands. With "-640 480" the whole size is dropped,
        // valid height included, and the slot keeps 1000 by 800.
        controller.RestoreMainWindowPlacement(1280, 1024);
        const TWndProperty& slot = MainSlot(ensemble, 0);
        // Set in every case, even when no setting was found and the slot kept its own placement.
        EXPECT_TRUE(slot.IsStored());
        EXPECT_EQ(slot.GetShowMode(), c.expectShowMode);
        EXPECT_EQ(slot.GetPosition().x, c.expectPosition.x);
        EXPECT_EQ(slot.GetPosition().y, c.expectPosition.y);
        // The rectangle starts at 0, 0 whatever the position, so its width and height are the
        // stored size.
        EXPECT_EQ(slot.GetRect().left, 0);
        EXPECT_EQ(slot.GetRect().top, 0);
        EXPECT_EQ(slot.GetRect().Width(), c.expectSize.x);
        EXPECT_EQ(slot.GetRect().Height(), c.expectSize.y);
        EXPECT_EQ(slot.GetExtraValue(), -1);
    }
}

// Follows one placement the whole way round: settings to slot 0, slot to window, window back to
// slot, slot back to settings.
TEST_F(ControllerTest, TheMainWindowTakesSlotZeroAndItsPlacementGoesBackToTheSettings) {
    // Without a main window nothing is taken or stored.
    controller.ApplyMainWindowSlot();
    controller.StoreMainWindowSlot(0);
    EXPECT_FALSE(MainSlot(ensemble, 0).IsStored());

    FakeMainWindow window;
    controller.SetMainWindow(&window);
    SetSettingString(TStr("MainWindowPos"), TStr("30 40"));
    SetSettingString(TStr("MainWindowSize"), TStr("700 500"));
    controller.RestoreMainWindowPlacement(1280, 1024);
    controller.ApplyMainWindowSlot();
    // Exactly one record: the earlier call had no window to reach, and restoring fills the slot
    // without placing the window.
    ASSERT_EQ(window.applied.size(), 1u);
    EXPECT_EQ(window.applied[0].GetPosition().x, 30);
    EXPECT_EQ(window.applied[0].GetRect().Width(), 700);

    // The window was maximised and moved: slot 0 takes it, the settings follow, slot 3 on its own.
    window.own = {1, 15, 25, 0, 0, 900, 600, 0};
    // The slot has to take the window's placement before the settings are written from the slot;
    // until then it still holds the restored 30, 40.
    controller.StoreMainWindowSlot(0);
    controller.StoreMainWindowPlacement();
    EXPECT_EQ(StoredInt("MainWindowShowMode"), 1);
    EXPECT_EQ(StoredText("MainWindowPos"), "15 25");
    EXPECT_EQ(StoredText("MainWindowSize"), "900 600");
    window.own = {0, 5, 6, 0, 0, 100, 100, 0};
    controller.StoreMainWindowSlot(3);
    // Slot 3 takes the new x of 5 while slot 0 keeps 15, so storing to one slot leaves the other
    // alone.
    EXPECT_EQ(MainSlot(ensemble, 3).GetPosition().x, 5);
    EXPECT_EQ(MainSlot(ensemble, 0).GetPosition().x, 15);
    // Indices past either end have to be ignored; the test only needs these calls to return.
    controller.StoreMainWindowSlot(9); // no such slot
    controller.StoreMainWindowSlot(-1);
    // The window is local to this test but the controller belongs to the fixture, so it is
    // detached before it goes out of scope and leaves a dangling pointer.
    controller.SetMainWindow(nullptr);
}

} // namespace
