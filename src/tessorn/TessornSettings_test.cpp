// The controller's start from the settings store and its exit.
#include "ControllerFakes_test.h"
#include "EventForwarding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ctltest::ControllerTest;

TEST_F(ControllerTest, AFirstRunRestoresTheDefaults) {
    ASSERT_TRUE(controller.RestoreFromSettings());
    EXPECT_FALSE(controller.IsHintsOn());
    EXPECT_FALSE(controller.IsGlobalEventLoopDisabled());
    EXPECT_FALSE(audio->IsExternalSync());
    EXPECT_FALSE(audio->IsMidiClockOut());
    EXPECT_EQ(audio->GetControlRate(), 400);
    EXPECT_EQ(device.dialogs, 0);
    // The start's document of a first run is a new, untitled ensemble, which the restore stores as
    // the last ensemble.
    EXPECT_EQ(QX::GP::FileName(StoredText("LastEnsPath")).fileName(), "Untitled Ensemble.ens");
    EXPECT_EQ(parts.shortcuts, (std::map<uint32_t, int32_t>{{0x2000004Cu, 3002}}));
    // The windows in their order, hidden, then the recent list on the menu bar; the new ensemble
    // recalls its arrangement, slot 0, in which every tool window but the OSC window is hidden; the
    // toolbox follows "ShowToolbar", on in a first run.
    EXPECT_EQ(parts.log,
              (std::vector<std::string>{"create 0", "create 1", "create 2", "create 3", "create 4",
                                        "create 5", "create 6", "create 7", "attach bar", "show 0", "hide 1",
                                        "hide 2", "hide 4", "hide 5", "hide 6", "hide 7"}));
    // All 16 outputs, then all 16 inputs, switched on; the new ensemble that follows switches no
    // channel off.
    ASSERT_GE(device.channelCalls.size(), 32u);
    EXPECT_EQ(device.channelCalls.front(), "out 0+");
    EXPECT_EQ(device.channelCalls[15], "out 15+");
    EXPECT_EQ(device.channelCalls[16], "in 0+");
    EXPECT_EQ(device.channelCalls[31], "in 15+");
    for (std::size_t i = 32; i < device.channelCalls.size(); ++i)
        EXPECT_EQ(device.channelCalls[i].back(), '+') << device.channelCalls[i];
    // Slot 0 applied: "ShowToolbar" counts as on; the browser, the snapshot window, the player,
    // the recorder and the map editor follow their current placements, hidden in a new ensemble.
    parts.log.clear();
    controller.ShowToolWindowsFromProperties();
    EXPECT_TRUE(parts.windows[kToolbox]->IsShown());
    EXPECT_EQ(parts.log, (std::vector<std::string>{"show 0", "hide 4", "hide 5", "hide 1", "hide 2", "hide 7",
                                                   "hide 6"}));
}

// Applying slot 0 shows the tool windows whose current placement says they are open (as an opened
// ensemble file left them) and always hides the properties window; the toolbox follows its setting.
TEST_F(ControllerTest, SlotZeroShowsTheToolWindowsByTheirCurrentPlacements) {
    controller.CreateToolWindows();
    SetSettingInt("ShowToolbar", 0);
    ScreenSetPlacements::ToolSet& current = ensemble->GetPlacements().current;
    current.playerBox.SetVisible(1);
    current.snapView.SetVisible(1);
    current.properties.SetVisible(1);
    parts.windows[kRecorderWindow]->Show(true);
    parts.windows[kPropertiesWindow]->Show(true);
    EXPECT_TRUE(controller.ShowToolWindowsFromProperties());
    struct Case {
        ToolWindowKind kind;
        bool shown;
    } cases[] = {{kToolbox, false},         {kBrowserWindow, false},  {kSnapshotWindow, true},
                 {kPlayerWindow, true},     {kRecorderWindow, false}, {kMapEditorWindow, false},
                 {kPropertiesWindow, false}};
    for (const Case& c : cases)
        EXPECT_EQ(parts.windows[c.kind]->IsShown(), c.shown) << c.kind;
}

// A new ensemble (or its template) recalls slot 0, whose toolbox record is hidden by default: the
// bar still follows the user's setting, and the setting is not turned off by the document.
TEST_F(ControllerTest, ANewEnsembleLeavesTheToolboxAsTheUserSetIt) {
    ASSERT_TRUE(controller.RestoreFromSettings());
    controller.ShowToolWindowsFromProperties();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "shown" : "hidden by the user");
        parts.windows[kToolbox]->Show(on);
        ASSERT_TRUE(controller.OnNewEnsemble());
        EXPECT_EQ(parts.windows[kToolbox]->IsShown(), on);
        EXPECT_EQ(GetSettingInt(TStr("ShowToolbar"), -1), on ? 1 : 0);
    }
}

TEST_F(ControllerTest, TheStoredSyncSwitchesComeBackAndGoBackAtExit) {
    struct Case {
        int external, master;
        bool externalOn, clockOutOn;
    } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.external) + " " + std::to_string(c.master));
        ctltest::BatchController run;
        ASSERT_TRUE(run.CreateEnsemble());
        TAudioIO& engine = TAudioIO::AttachNew(*run.GetAttachedEnsemble());
        SetSettingInt("ExternalSync", c.external);
        SetSettingInt("MasterSync", c.master);
        ASSERT_TRUE(run.RestoreFromSettings());
        EXPECT_EQ(engine.IsExternalSync(), c.externalOn);
        EXPECT_EQ(engine.IsMidiClockOut(), c.clockOutOn);
        EXPECT_EQ(run.Exit(), 1);
        EXPECT_EQ(run.GetAttachedEnsemble(), nullptr);
        EXPECT_EQ(StoredInt("ExternalSync"), c.externalOn ? 1 : 0);
        EXPECT_EQ(StoredInt("MasterSync"), c.clockOutOn ? 1 : 0);
    }
}

TEST_F(ControllerTest, AMachineWideValueIsUsedWhenTheUserHasNone) {
    Store().writeInt("ShowHints", 1, true);
    Store().writeInt("GlobalEventLoopDisabled", 1, true);
    Store().writeInt("GlobalEventLoopDisabled", 0, false); // the user's value comes first
    ASSERT_TRUE(controller.RestoreFromSettings());
    EXPECT_TRUE(controller.IsHintsOn());
    EXPECT_FALSE(controller.IsGlobalEventLoopDisabled());
}

TEST_F(ControllerTest, TheStoredEventLoopSwitchReachesTheForwarding) {
    for (int stored : {1, 0}) {
        SCOPED_TRACE(stored);
        ::SetGlobalEventLoopDisabled(stored == 0);
        SetSettingInt("GlobalEventLoopDisabled", stored);
        ctltest::BatchController run;
        ASSERT_TRUE(run.CreateEnsemble());
        ASSERT_TRUE(run.RestoreFromSettings());
        EXPECT_EQ(run.IsGlobalEventLoopDisabled(), stored == 1);
        EXPECT_EQ(::IsGlobalEventLoopDisabled(), stored == 1);
    }
    ::SetGlobalEventLoopDisabled(false);
}

TEST_F(ControllerTest, TheOlderRestoreSettingMovesToItsNewName) {
    struct Case {
        int old; // -1: not stored
        int current;
        bool read;
    } cases[] = {{1, -1, true}, {0, 1, false}, {-1, 1, true}, {-1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.old) + " " + std::to_string(c.current));
        Store().deleteValue("Browser Restore Window Settings", false);
        Store().deleteValue("Tool Windows Restore Window Settings", false);
        if (c.old >= 0) Store().writeInt("Browser Restore Window Settings", c.old, false);
        if (c.current >= 0) Store().writeInt("Tool Windows Restore Window Settings", c.current, false);
        EXPECT_EQ(GetToolWindowsRestoreSetting(), c.read);
        EXPECT_EQ(StoredInt("Browser Restore Window Settings"), -99);
        EXPECT_EQ(StoredInt("Tool Windows Restore Window Settings"), c.old >= 0       ? c.old
                                                                     : c.current >= 0 ? c.current
                                                                                      : -99);
        EXPECT_EQ(GetToolWindowsRestoreSetting(), c.read); // the second read gives the same
    }
    SetToolWindowsRestoreSetting(true);
    EXPECT_EQ(StoredInt("Tool Windows Restore Window Settings"), 1);
}

TEST_F(ControllerTest, WhenNoDeviceOpensTheSetupDialogIsAskedOnceAndTheRateIs44100) {
    device.opens = false;
    ensemble->SetSampleRate(22050, true);
    ASSERT_TRUE(controller.RestoreFromSettings());
    EXPECT_EQ(device.dialogs, 1);
    EXPECT_EQ(ensemble->GetSampleRate(), 44100);

    // A job without windows never shows the modal dialog.
    ctltest::BatchController job;
    job.batch = true;
    ASSERT_TRUE(job.CreateEnsemble());
    TAudioIO::AttachNew(*job.GetAttachedEnsemble());
    ctltest::FakeDevice jobDevice;
    jobDevice.opens = false;
    job.SetDeviceSide(&jobDevice);
    ASSERT_TRUE(job.RestoreFromSettings());
    EXPECT_EQ(jobDevice.dialogs, 0);
    EXPECT_EQ(job.GetAttachedEnsemble()->GetSampleRate(), 44100);
}

TEST_F(ControllerTest, ExitClosesTheWindowsInOrderAndSavesTheRecentList) {
    ASSERT_TRUE(controller.RestoreFromSettings());
    parts.log.clear();
    EXPECT_EQ(controller.Exit(), 1);
    EXPECT_EQ(parts.log, (std::vector<std::string>{"close 0", "close 1", "close 2", "close 4", "close 5",
                                                   "close 3", "close 6", "close 7", "detach"}));
    for (int kind = 0; kind < kToolWindowCount; ++kind)
        EXPECT_EQ(controller.GetToolWindow(static_cast<ToolWindowKind>(kind)), nullptr);
    EXPECT_EQ(controller.GetAttachedEnsemble(), nullptr);
}

TEST_F(ControllerTest, ExitInBatchModeWritesNothingAndClosesNoWindow) {
    controller.batch = true;
    controller.CreateToolWindows();
    audio->SetMidiClockOut(true);
    parts.log.clear();
    EXPECT_EQ(controller.Exit(), 1);
    EXPECT_EQ(StoredInt("ExternalSync"), -99);
    EXPECT_EQ(StoredInt("MasterSync"), -99);
    EXPECT_TRUE(parts.log.empty());
    EXPECT_EQ(controller.GetAttachedEnsemble(), nullptr);
    controller.batch = false;
}

// The window placements of the start come from the first of the ensemble's placement groups.
TEST_F(ControllerTest, TheRestoreSelectsTheFirstPlacementGroup) {
    ensemble->GetPlacements().currentGroup = 2;
    ASSERT_TRUE(controller.RestoreFromSettings());
    EXPECT_EQ(ensemble->GetPlacements().currentGroup, 0);
}

TEST_F(ControllerTest, WithoutAnEnsembleTheRestoreDoesNothing) {
    ctltest::BatchController empty;
    empty.SetControllerParts(&parts);
    empty.SetDeviceSide(&device);
    EXPECT_FALSE(empty.RestoreFromSettings());
    EXPECT_TRUE(parts.log.empty());
    EXPECT_TRUE(device.channelCalls.empty());
}

} // namespace
