// The main controller's menu commands in their three phases, the default handling of the menu
// events, the toggled menu texts, the quit question, the clock and MIDI file commands, the tool
// windows it notifies, the default colours and the OSC window's switches.

#include "TTessorn.h"

#include "Common/Message_GP.h"
#include "EnsembleTestSupport_test.h"
#include "Events_UIA.h"
#include "MessageRecorder.h"
#include "ProcessingTestSupport_test.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TOSCPortManager.h"
#include "TessornCmdHandler.h"
#include "ViewCommands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using tessorn::testing::answerNextMessage;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// The items of a menu as the menu events reach them: texts (with their shortcut part), check marks
// and enabled states by command id.
class RecordingMenu : public QX::UIA::MenuItems {
public:
    bool getItemText(int id, std::string& text) const override {
        const auto found = texts.find(id);
        if (found == texts.end()) return false;
        text = found->second;
        return true;
    }
    bool setItemText(int id, const char* text) override {
        texts[id] = text;
        return true;
    }
    void checkItem(int id, bool on) override { checked[id] = on; }
    void enableItem(int id, bool on) override { enabled[id] = on; }

    std::map<int, std::string> texts;
    std::map<int, bool> checked;
    std::map<int, bool> enabled;
};

// The audio controller as the commands reach it: the clock, the load measurement and the MIDI file
// player, with a journal of the calls.
class ClockEngine : public proctest::TestController {
public:
    using proctest::TestController::TestController;
    bool IsClockRunning() const override { return clockRuns; }
    float GetSongPosition() const override { return position; }
    void ClockStart(int32_t source, bool fromStart, bool resync) override {
        (void)source, (void)fromStart, (void)resync;
        journal.push_back("start");
        clockRuns = true;
    }
    void ClockStop() override {
        journal.push_back("stop");
        clockRuns = false;
    }
    void SetSongPosition(int32_t to, bool setClock) override {
        (void)setClock;
        journal.push_back("position " + std::to_string(to));
        position = static_cast<float>(to);
    }
    bool IsExternalSync() const override { return externalSync; }
    void SetExternalSync(bool on) override { externalSync = on; }
    bool IsMidiClockOut() const override { return clockOut; }
    void SetMidiClockOut(bool on) override { clockOut = on; }
    bool IsMeasuringCpu() const override { return measuring; }
    void SetMeasureCpu(bool on) override { measuring = on; }
    bool LoadMidiFile(const QX::GP::FileName& name) override {
        journal.push_back("load " + name.path());
        return loads;
    }
    void SetMidiFilePlayback(bool on) override { journal.push_back(on ? "play" : "halt"); }

    bool clockRuns = false;
    float position = 0.0f;
    bool measuring = false;
    bool externalSync = false;
    bool clockOut = false;
    bool loads = true;
    std::vector<std::string> journal;
};

// A tool window that records what it is asked.
class FakeWindow : public IToolboxWindow {
public:
    bool IsShown() const override { return shown; }
    void Show(bool on) override { shown = on; }
    void UpdateDisplay() override { ++displays; }
    bool shown = false;
    int displays = 0;
};

class FakeProperties : public IPropertiesWindow {
public:
    bool IsShown() const override { return shown; }
    void Show(bool on) override { shown = on; }
    TSModul* GetObject() const override { return object; }
    void SetObject(TSModul* module) override { object = module; }
    void Reload() override { ++reloads; }
    bool WasCleared() const override { return cleared; }
    void ResetCleared() override { cleared = false; }
    void SetValue(int32_t) override {}
    QX::UIA::WindowBase* GetWindow() const override { return window; }
    void SetPopupContainer(QX::KGL::FormManager* container) override { popupContainer = container; }
    bool shown = false;
    bool cleared = false;
    TSModul* object = nullptr;
    int reloads = 0;
    QX::UIA::WindowBase* window = nullptr;
    QX::KGL::FormManager* popupContainer = nullptr;
};

class FakeSnapshots : public ISnapshotWindow {
public:
    bool IsShown() const override { return shown; }
    void Show(bool on) override { shown = on; }
    void ShowWindow(int32_t) override { shown = true; }
    TInstr* GetInstrument() const override { return instrument; }
    void SetInstrument(TInstr* to) override { instrument = to; }
    void Update(int32_t) override { ++updates; }
    void MarkDirty(int32_t bits) override { dirty |= bits; }
    void SetPlacementStored() override { placementStored = true; }
    bool placementStored = false;
    bool shown = false;
    TInstr* instrument = nullptr;
    int updates = 0;
    int32_t dirty = 0;
};

// Makes the toolbox, the player, the properties and the snapshot window; no other kind.
class FakeParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn&) override {
        switch (kind) {
        case kToolbox:
            return Keep(toolbox);
        case kPlayerWindow:
            return Keep(player);
        case kPropertiesWindow:
            return Keep(properties);
        case kSnapshotWindow:
            return Keep(snapshots);
        default:
            return nullptr;
        }
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
    void RunAboutBox(TTessorn&) override { ++aboutBoxes; }
    void RunPreferences(TTessorn&) override { ++preferences; }
    void RunBatchDialog(TTessorn&) override { ++batchDialogs; }
    int aboutBoxes = 0;
    int preferences = 0;
    int batchDialogs = 0;
    FakeWindow* toolbox = nullptr;
    FakeWindow* player = nullptr;
    FakeProperties* properties = nullptr;
    FakeSnapshots* snapshots = nullptr;

private:
    template <class Window> static std::unique_ptr<IToolWindow> Keep(Window*& kept) {
        auto window = std::make_unique<Window>();
        kept = window.get();
        return window;
    }
};

class ControllerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes = true;
        }
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        ASSERT_NE(ensemble, nullptr);
        engine = std::make_unique<ClockEngine>(*ensemble);
        clearRecordedMessages();
    }
    void TearDown() override {
        engine.reset();
        if (startedTypes) QX::GP::FileTypeManager::exit();
    }

    // Asks one phase with the caller's preset; answers {known, value}.
    std::pair<bool, int32_t> Ask(int32_t id, int32_t phase, int32_t preset) {
        int32_t value = preset;
        const bool known = controller.HandleCommand(id, phase, &value);
        return {known, value};
    }
    int Command(int32_t id) {
        QX::UIA::CommandEvent event{id};
        return controller.HandleCommandState(QX::UIA::kEventCommand, &event);
    }
    // The 1201 update of one item of the menu.
    int Update(int32_t id) {
        QX::UIA::MenuEvent event{id, &menu};
        return controller.HandleCommandState(QX::UIA::kEventMenuItemUpdate, &event);
    }

    bool startedTypes = false;
    TTessorn controller;
    TEnsemble* ensemble = nullptr;
    std::unique_ptr<ClockEngine> engine;
    RecordingMenu menu;
};

TEST_F(ControllerCommands, EachPhaseAnswersAsTheProtocolSays) {
    struct Case {
        int32_t id, phase, preset;
        bool known;
        int32_t value;
    };
    const Case cases[] = {
        {4242, 1, 1, false, 0}, // an id of no table: not handled, value 0
        {4242, 2, 0, false, 0}, //
        {1252, 1, 0, true, 1},  // enabled without a condition: 1 whatever the preset
        {1252, 2, 1, true, 0},  // never checked: 0 whatever the preset
        {1252, 7, 5, true, 0},  // another phase: value 0, still known
        {1050, 1, 1, true, 0},  // Undo with an empty history is disabled
        {1156, 1, 1, true, 0},  // Play MIDI File before a file was loaded
        {1201, 1, 0, true, 1},  // Measure CPU with an ensemble
        {1169, 2, 1, true, 0},  // "Factor 4/1" with no rates listed: not checked
        {1228, 2, 1, true, 0},  // MIDI learn off
        {1200, 0, 9, true, 0},  // execute: value 0
        {1157, 1, 1, true, 0},  // Loop MIDI File before a file was loaded
        {1158, 1, 1, true, 0},  // Ignore Tempo Change likewise
        {1323, 1, 1, true, 0},  // Recall Screenset 3 of a new ensemble
        {1331, 1, 1, true, 0},  // Delete Screenset 3 likewise
        {1337, 1, 0, true, 1},  // Delete All Screensets: always
        {1315, 2, 1, true, 0},  // Store Screenset 3: never checked
        {1152, 2, 1, true, 0},  // External Sync off
        {1155, 2, 0, true, 1},  // Clock Stop: stopped at the start
        {1021, 1, 0, true, 1},  // a recent ensemble
        {1030, 0, 9, true, 0},  //
        {1031, 1, 1, false, 0}, // beyond the recent range
        {30001, 1, 0, true, 1}, // Preferences
        {30003, 1, 0, true, 1}, // About
        {30201, 2, 1, true, 0}, // New Ensemble
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " phase " << c.phase);
        const auto [known, value] = Ask(c.id, c.phase, c.preset);
        EXPECT_EQ(known, c.known);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ControllerCommands, AMenuCommandRunsOnlyWhenKnownAndEnabled) {
    // Undo with nothing to undo: the command event is not handled and nothing runs.
    ensemble->GetUndoManager().Execute(std::make_unique<AutomaticLayoutCommand>(ensemble, false));
    ASSERT_FALSE(ensemble->GetAutomaticLayout());
    ensemble->Undo();
    ASSERT_TRUE(ensemble->GetAutomaticLayout());
    ASSERT_FALSE(ensemble->CanUndo());
    EXPECT_EQ(Command(1050), 0);
    EXPECT_TRUE(ensemble->GetAutomaticLayout());
    // Redo is enabled now and runs.
    EXPECT_EQ(Command(1051), 1);
    EXPECT_FALSE(ensemble->GetAutomaticLayout());
    EXPECT_EQ(Command(1050), 1);
    EXPECT_TRUE(ensemble->GetAutomaticLayout());

    // Play MIDI File before a file was loaded is disabled, also as its shortcut.
    EXPECT_EQ(Command(1156), 0);
    EXPECT_FALSE(controller.IsMidiFilePlaying());
    EXPECT_TRUE(engine->journal.empty());
    EXPECT_EQ(Command(1157), 0);
    EXPECT_EQ(Command(1158), 0);
    // An unknown id goes on to the default handling.
    EXPECT_EQ(Command(4242), 0);
}

TEST_F(ControllerCommands, ExternalSyncAndMidiClockOutAreNeverBothChecked) {
    // The engine switches the other one off (its own test); the items check only the one that
    // stands alone, whatever the engine holds.
    EXPECT_EQ(Command(1152), 1);
    EXPECT_TRUE(engine->externalSync);
    Update(1152);
    Update(1153);
    EXPECT_TRUE(menu.checked[1152]);
    EXPECT_FALSE(menu.checked[1153]);
    EXPECT_EQ(Command(1153), 1);
    EXPECT_TRUE(engine->clockOut);
    Update(1152);
    Update(1153);
    EXPECT_FALSE(menu.checked[1152]);
    EXPECT_FALSE(menu.checked[1153]);
    EXPECT_EQ(Command(1152), 1);
    EXPECT_FALSE(engine->externalSync);
    Update(1152);
    Update(1153);
    EXPECT_FALSE(menu.checked[1152]);
    EXPECT_TRUE(menu.checked[1153]);
}

// A recent list whose menu is one given menu; it counts the rebuilds.
class MenuRecentFiles : public IRecentFiles {
public:
    void AttachToMenu(void*) override {}
    void DetachFromMenu() override {}
    void Add(const QX::GP::FileName&) override {}
    const QX::GP::FileName* Entry(int32_t) const override { return nullptr; }
    bool RebuildMenuOf(QX::UIA::MenuItems* popup) override {
        if (popup != menu) return false;
        ++rebuilds;
        return true;
    }
    QX::UIA::MenuItems* menu = nullptr;
    int rebuilds = 0;
};

TEST_F(ControllerCommands, OnlyTheRecentListsPopupIsRebuiltBeforeItOpens) {
    RecordingMenu recentMenu;
    MenuRecentFiles* list = nullptr;
    struct Parts : FakeParts {
        std::unique_ptr<IRecentFiles> CreateRecentFiles() override {
            auto made = std::make_unique<MenuRecentFiles>();
            made->menu = recentMenu;
            *list = made.get();
            return made;
        }
        QX::UIA::MenuItems* recentMenu = nullptr;
        MenuRecentFiles** list = nullptr;
    } parts;
    parts.recentMenu = &recentMenu;
    parts.list = &list;
    controller.SetControllerParts(&parts);
    controller.CreateRecentFiles();
    ASSERT_NE(list, nullptr);
    QX::UIA::MenuEvent other{-1, &menu};
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventMenuUpdate, &other), 0);
    QX::UIA::MenuEvent recent{-1, &recentMenu};
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventMenuUpdate, &recent), 1);
    EXPECT_EQ(list->rebuilds, 1);
}

// A controller's hooks record the commands that reach them.
std::vector<std::string>& HookJournal() {
    static std::vector<std::string> journal;
    return journal;
}

TEST_F(ControllerCommands, CommandsOfOtherUnitsRunTheirHooksWhenSet) {
    HookJournal().clear();
    // Without hooks or parts the commands are known and do nothing.
    EXPECT_EQ(Command(30001), 1);
    EXPECT_EQ(Command(1006), 1);
    EXPECT_EQ(Command(30003), 1);
    TTessorn::CommandHooks hooks;
    hooks.storeMainWindowPlacement = [](TTessorn&) { HookJournal().push_back("main window"); };
    controller.SetCommandHooks(hooks);
    FakeParts parts;
    controller.SetControllerParts(&parts);
    controller.CreateToolWindows();
    Command(30001);
    Command(1006);
    Command(30003);
    EXPECT_EQ(parts.aboutBoxes, 1);
    EXPECT_EQ(parts.preferences, 1);
    EXPECT_EQ(parts.batchDialogs, 1);

    // The quit request stores the main window and the tool windows before the question; the
    // snapshot window then does not store its placement again.
    bool mayQuit = false;
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventQueryQuit, &mayQuit), 1);
    EXPECT_TRUE(mayQuit);
    EXPECT_EQ(HookJournal(), (std::vector<std::string>{"main window"}));
    EXPECT_TRUE(parts.snapshots->placementStored);
    EXPECT_TRUE(ensemble->GetPlacements().current.snapView.IsStored());
}

TEST_F(ControllerCommands, AnItemUpdateEnablesChecksAndRetitlesTheItem) {
    menu.texts[1253] = "Show &Hints\tCtrl+I";
    menu.texts[1050] = "&Undo\tCtrl+Z";
    menu.texts[1230] = "Hide Pr&operties\tF4";
    EXPECT_EQ(Update(1253), 1);
    EXPECT_EQ(menu.texts[1253], "Show Hints\tCtrl+I");
    EXPECT_TRUE(menu.enabled[1253]);
    EXPECT_FALSE(menu.checked[1253]);

    EXPECT_EQ(Command(1253), 1);
    EXPECT_TRUE(controller.IsHintsOn());
    Update(1253);
    EXPECT_EQ(menu.texts[1253], "Hide Hints\tCtrl+I");

    // The Undo item names the newest command only while there is one to undo.
    Update(1050);
    EXPECT_EQ(menu.texts[1050], "&Undo\tCtrl+Z");
    EXPECT_FALSE(menu.enabled[1050]);
    ensemble->GetUndoManager().Execute(std::make_unique<AutomaticLayoutCommand>(ensemble, false));
    Update(1050);
    EXPECT_EQ(menu.texts[1050], "&Undo Automatic Layout\tCtrl+Z");
    EXPECT_TRUE(menu.enabled[1050]);

    // No properties window: the showing text.
    Update(1230);
    EXPECT_EQ(menu.texts[1230], "Show Properties\tF4");

    // Automatic Layout is checked by the ensemble's word; an unknown item is left alone.
    Update(1353);
    EXPECT_FALSE(menu.checked[1353]);
    EXPECT_EQ(Update(4242), 0);
    EXPECT_EQ(menu.enabled.count(4242), 0u);
}

TEST_F(ControllerCommands, SampleRateItemsFollowTheListedRates) {
    controller.SetSampleRate(44100.0f);
    ASSERT_EQ(controller.GetSampleRates().size(), 11u);
    Update(1164);
    EXPECT_TRUE(menu.checked[1164]);
    EXPECT_FALSE(menu.checked[1169]);
    // "Factor 4/1" asks the ensemble for entry 10; without a device the rate goes no further than
    // the ensemble's request.
    EXPECT_EQ(Command(1169), 1);
    EXPECT_EQ(ensemble->GetSampleRate(), 176400);
    Update(1169);
    Update(1164);
    EXPECT_TRUE(menu.checked[1169]);
    EXPECT_FALSE(menu.checked[1164]);
}

// An audio controller with blocks of its own: it counts the holds and notes, for every read of the
// control rate, the rate it answered and whether blocks were held.
class HoldingEngine : public ClockEngine {
public:
    using ClockEngine::ClockEngine;
    bool HoldBlocks() override {
        if (depth++ == 0) ++holds;
        return true;
    }
    void ReleaseBlocks() override { --depth; }
    int32_t GetControlRate() const override {
        reads.push_back({controlRate, depth > 0});
        return controlRate;
    }
    struct Read {
        int32_t rate;
        bool held;
    };
    int depth = 0;
    int holds = 0;
    mutable std::vector<Read> reads;
};

TEST_F(ControllerCommands, AControlRateChangesTheRateAndTheCoefficientsInOneBlockHold) {
    engine.reset();
    HoldingEngine holding(*ensemble);
    TSModul* top = ensemble->mpTopModule;
    for (int type : {MT_Fader, MT_Fader, MT_Switch})
        ASSERT_NE(top->InsertIntoParent(top->CreateModule(type)), nullptr);
    holding.reads.clear();
    holding.holds = 0;

    EXPECT_EQ(Command(1172), 1); // 100 Hz
    EXPECT_EQ(holding.controlRate, 100);
    EXPECT_EQ(holding.holds, 1);
    EXPECT_EQ(holding.depth, 0);
    // Every module's coefficient was computed from the new rate while blocks were held.
    int newRateReads = 0;
    for (const HoldingEngine::Read& read : holding.reads) {
        if (read.rate != 100) continue;
        ++newRateReads;
        EXPECT_TRUE(read.held);
    }
    EXPECT_GE(newRateReads, 3);
}

TEST_F(ControllerCommands, MeasuringTheLoadAndShowingTheSortingExcludeEachOther) {
    Command(1201);
    EXPECT_TRUE(controller.IsCpuMeasureOn());
    Command(1207);
    EXPECT_TRUE(controller.IsShowSortingOn());
    EXPECT_FALSE(controller.IsCpuMeasureOn());
    Command(1201);
    EXPECT_TRUE(controller.IsCpuMeasureOn());
    EXPECT_FALSE(controller.IsShowSortingOn());
    Update(1201);
    Update(1207);
    EXPECT_TRUE(menu.checked[1201]);
    EXPECT_FALSE(menu.checked[1207]);

    // Measuring again switches it off and clears the loads the structure shows.
    TSModul* top = ensemble->mpTopModule;
    ASSERT_NE(top, nullptr);
    top->mCpuLoad = 0.75f; // what a measurement left
    Command(1201);
    EXPECT_FALSE(controller.IsCpuMeasureOn());
    EXPECT_FALSE(engine->measuring);
    EXPECT_EQ(top->mCpuLoad, 0.0f);
    // Showing the sorting switches off again; the items follow.
    Command(1207);
    Update(1207);
    EXPECT_TRUE(menu.checked[1207]);
    Command(1207);
    EXPECT_FALSE(controller.IsShowSortingOn());
    Update(1201);
    Update(1207);
    EXPECT_FALSE(menu.checked[1201]);
    EXPECT_FALSE(menu.checked[1207]);
    EXPECT_TRUE(menu.enabled[1201]);
    EXPECT_TRUE(menu.enabled[1207]);
}

TEST_F(ControllerCommands, ClockStopTwiceRewindsAndClockStartRestartsFromTheStart) {
    engine->clockRuns = true;
    engine->position = 96.0f;
    Command(1155);
    EXPECT_EQ(engine->journal, (std::vector<std::string>{"stop"}));
    Update(1155);
    EXPECT_FALSE(menu.checked[1155]);
    Command(1155);
    EXPECT_EQ(engine->journal, (std::vector<std::string>{"stop", "stop", "position 0"}));
    Update(1155);
    EXPECT_TRUE(menu.checked[1155]);

    engine->journal.clear();
    engine->clockRuns = true;
    Command(1154);
    EXPECT_EQ(engine->journal, (std::vector<std::string>{"stop", "position 0", "start"}));
    Update(1154);
    Update(1155);
    EXPECT_TRUE(menu.checked[1154]);
    EXPECT_FALSE(menu.checked[1155]);
}

TEST_F(ControllerCommands, AMidiFileLoadsRestartsARunningClockAndThenPlays) {
    engine->clockRuns = true;
    controller.LoadMidiFile(QX::GP::FileName(std::string("song.mid")));
    EXPECT_EQ(controller.HasMidiFile(), 1);
    EXPECT_EQ(engine->journal,
              (std::vector<std::string>{"halt", "load song.mid", "halt", "stop", "position 0", "start"}));

    // Playing while not playing restarts the clock and switches playback on.
    engine->journal.clear();
    EXPECT_EQ(Command(1156), 1);
    EXPECT_TRUE(controller.IsMidiFilePlaying());
    EXPECT_EQ(engine->journal, (std::vector<std::string>{"stop", "position 0", "start", "play"}));
    // Play while playing only stops the player; the clock runs on.
    engine->journal.clear();
    Command(1156);
    EXPECT_FALSE(controller.IsMidiFilePlaying());
    EXPECT_EQ(engine->journal, (std::vector<std::string>{"halt"}));
    EXPECT_TRUE(engine->clockRuns);

    // A file that does not load leaves no file to play.
    engine->loads = false;
    controller.LoadMidiFile(QX::GP::FileName(std::string("bad.mid")));
    EXPECT_EQ(controller.HasMidiFile(), 0);
    EXPECT_EQ(Command(1156), 0);
}

TEST_F(ControllerCommands, TheQuitQuestionKeepsTheProgramOnCancel) {
    bool mayQuit = false;
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventQueryQuit, &mayQuit), 1);
    EXPECT_TRUE(mayQuit);
    EXPECT_TRUE(recordedMessages().empty());

    ensemble->SetUnsavedChange(true);
    answerNextMessage(QX::GP::kResultCancel);
    mayQuit = true;
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventQueryQuit, &mayQuit), 1);
    EXPECT_FALSE(mayQuit);
    ASSERT_EQ(recordedMessages().size(), 1u);
    // Other events are not the controller's.
    EXPECT_EQ(controller.HandleCommandState(QX::UIA::kEventKeyDown, &mayQuit), 0);
}

TEST_F(ControllerCommands, ToolWindowsFollowTheSelectionAndTheToggles) {
    FakeParts parts;
    controller.SetControllerParts(&parts);
    controller.CreateToolWindows();
    ASSERT_NE(parts.toolbox, nullptr);
    FakeWindow& toolbox = *parts.toolbox;
    FakeWindow& player = *parts.player;
    FakeProperties& properties = *parts.properties;
    FakeSnapshots& snapshots = *parts.snapshots;

    TSModul* top = ensemble->mpTopModule;
    ASSERT_NE(top, nullptr);
    // Without show a hidden properties window is not handed the module.
    controller.SelectObject(top, false);
    EXPECT_EQ(controller.GetSelectedObject(), top);
    EXPECT_EQ(properties.object, nullptr);
    Command(1230);
    EXPECT_TRUE(properties.shown);
    EXPECT_EQ(properties.object, top);
    controller.RefreshProperties(top);
    controller.RefreshProperties(nullptr);
    EXPECT_EQ(properties.reloads, 2);
    controller.HideSelectedProperties(top);
    EXPECT_FALSE(properties.shown);

    // The toolbox redraws only while shown; its item's text follows.
    menu.texts[1303] = "Hide &Toolbox\tCtrl+F1";
    Command(1303);
    EXPECT_TRUE(controller.IsToolboxOpen());
    Command(1228);
    EXPECT_TRUE(controller.IsMidiLearnOn());
    EXPECT_EQ(toolbox.displays, 1);
    Update(1303);
    EXPECT_EQ(menu.texts[1303], "Hide Toolbox\tCtrl+F1");
    Command(1303);
    Command(1228);
    EXPECT_EQ(toolbox.displays, 1);
    Update(1303);
    EXPECT_EQ(menu.texts[1303], "Show Toolbox\tCtrl+F1");
    Command(1258);
    EXPECT_TRUE(player.shown);

    // The snapshot window: a hidden one stays untouched; a shown one follows the current
    // instrument while linked, and takes the dirty bits of the instrument it shows.
    TInstr* instrument = top->mpInstr;
    ASSERT_NE(instrument, nullptr);
    controller.SetCurrentInstrument(instrument);
    EXPECT_EQ(snapshots.instrument, nullptr);
    EXPECT_EQ(controller.GetCurrentInstrument(), instrument);
    controller.ShowSnapshotsOf(0, instrument, true);
    EXPECT_EQ(snapshots.instrument, instrument);
    controller.MarkSnapshotWindowDirty(nullptr, 1);
    controller.NotifyModuleRenamed(top);
    EXPECT_EQ(snapshots.dirty, 1 | 4);
    controller.SetSnapshotLinked(0);
    controller.SetCurrentInstrument(nullptr);
    EXPECT_EQ(snapshots.instrument, instrument);
}

// Dialogs opened from the pages belong to the properties window while it is open, else to the
// main window; a dialog's container reaches the properties window.
TEST_F(ControllerCommands, DialogsBelongToTheOpenPropertiesWindow) {
    // Stand-ins for the windows: only their addresses are compared.
    alignas(std::max_align_t) static unsigned char mainWindow[1], propertiesWindow[1], forms[1];
    auto* main = reinterpret_cast<QX::UIA::WindowBase*>(mainWindow);
    auto* container = reinterpret_cast<QX::KGL::FormManager*>(forms);
    controller.SetMainWindow(main);
    // Without a properties window.
    EXPECT_EQ(controller.GetDialogOwner(), main);
    controller.SetPropertiesPopupContainer(container);

    FakeParts parts;
    controller.SetControllerParts(&parts);
    controller.CreateToolWindows();
    ASSERT_NE(parts.properties, nullptr);
    FakeProperties& properties = *parts.properties;
    properties.window = reinterpret_cast<QX::UIA::WindowBase*>(propertiesWindow);
    const struct Case {
        bool shown;
        bool hasWindow;
        QX::UIA::WindowBase* owner;
    } cases[] = {{false, true, main}, {true, true, properties.window}, {true, false, main}};
    QX::UIA::WindowBase* const window = properties.window;
    for (const Case& c : cases) {
        properties.shown = c.shown;
        properties.window = c.hasWindow ? window : nullptr;
        EXPECT_EQ(controller.GetDialogOwner(), c.owner) << c.shown << c.hasWindow;
    }
    controller.SetPropertiesPopupContainer(container);
    EXPECT_EQ(properties.popupContainer, container);
    controller.SetPropertiesPopupContainer(nullptr);
    EXPECT_EQ(properties.popupContainer, nullptr);
    controller.SetMainWindow(nullptr);
}

TEST_F(ControllerCommands, ResettingToolWindowsStoresTheDefaultPlacements) {
    ScreenSetPlacements& placements = ensemble->GetPlacements();
    ScreenSetPlacements::ToolSet& set = placements.Tools(placements.currentGroup, 0);
    set.ctrlBox.SetDefault({1, 7, 9, 1, 1, -2, -2});
    set.SetStored(false);
    Command(1308);
    EXPECT_TRUE(set.ctrlBox.IsStored());
    EXPECT_TRUE(set.sampleMap.IsStored());
    EXPECT_EQ(set.ctrlBox.GetPosition().x, 50);
    EXPECT_EQ(set.ctrlBox.GetPosition().y, 100);
    EXPECT_EQ(placements.current.playerBox.GetPosition().y, 152);
}

TEST(ControllerServices, ANewInstrumentPanelTakesTheDefaultColours) {
    using QX::GP::Registry;
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Controller Test", "Tsn4"));
    }
    SetSettingInt("Indicator Color", 0x0000ff00);
    TTessorn controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    ASSERT_NE(top, nullptr);
    const int32_t before = top->mNumChildren;
    controller.InsertModule(MT_Instrument, top, 0);
    ASSERT_EQ(top->mNumChildren, before + 1);
    TInstr* instrument = top->mppChild[top->mNumChildren - 1]->mpInstr;
    ASSERT_NE(instrument, nullptr);
    const PanelColours& colours = instrument->GetColours();
    EXPECT_EQ(colours.Get(PCC_Back), 0xffbdbcb5u);
    EXPECT_EQ(colours.Get(PCC_Indicator), 0x0000ff00u) << "the stored setting, in the program's byte order";
    EXPECT_EQ(colours.Get(PCC_GraphLine), 0xffffd535u);
    EXPECT_EQ(colours.Get(PCC_GraphBack), 0xff4c4c4cu);
    EXPECT_EQ(colours.Get(PCC_Grid), 0xff939393u);
    EXPECT_EQ(colours.Get(PCC_Map2DDefault), 0xff303030u);
    Registry::instance()->deleteValue("Indicator Color", false);
    TTessorn::GetDefaultIndicatorColor() = 0xffffa000u;
    if (ownStore) Registry::destroy();
}

TEST(ControllerServices, ColourSettingsArriveInTheProgramsByteOrder) {
    using QX::GP::Registry;
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Controller Test", "Tsn4"));
    }
    Registry::instance()->deleteValue("Panel Color", false);
    EXPECT_EQ(TTessorn::GetDefaultPanelColor(), 0xffbdbcb5u);
    EXPECT_EQ(TTessorn::GetDefaultGreyColor(), 0xff939393u);
    SetSettingInt("Panel Color", 0x00ff0000);
    EXPECT_EQ(TTessorn::GetDefaultPanelColor(), 0x000000ffu);
    SetSettingInt("Panel Color", static_cast<int>(0x80123456u));
    EXPECT_EQ(TTessorn::GetDefaultPanelColor(), 0x80563412u);
    Registry::instance()->deleteValue("Panel Color", false);
    TTessorn::GetDefaultPanelColor() = 0xffbdbcb5u;

    // The OSC window's switches set the port manager's state; off is 0; each answers its argument.
    TTessorn controller;
    EXPECT_TRUE(controller.SetOscNetSyncState2(true)); // without an ensemble: nothing to set
    ASSERT_TRUE(controller.CreateEnsemble());
    TOSCPortManager* osc = controller.GetAttachedEnsemble()->GetOSCPortManager();
    ASSERT_NE(osc, nullptr);
    struct Case {
        bool (TTessorn::*set)(bool);
        bool on;
        int stored;
    };
    const Case cases[] = {{&TTessorn::SetOscNetSyncState4, true, 4},
                          {&TTessorn::SetOscNetSyncState3, true, 3},
                          {&TTessorn::SetOscNetSyncState1, true, 1},
                          {&TTessorn::SetOscNetSyncState2, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ((controller.*c.set)(c.on), c.on);
        osc->writeSettings();
        EXPECT_EQ(GetSettingInt("OscNetSyncState", -1), c.stored);
    }
    if (ownStore) Registry::destroy();
}

// A bridge with no device behind it.
class QueueBridge : public IAudioBridgeLink {
public:
    int32_t GetDeviceBaseRate() const override { return 44100; }
    bool SetDeviceRateRatio(int32_t, int32_t) override { return true; }
    void SetProcessingSuspended(bool) override {}
    bool IsProcessing() const override { return false; }
    void SuspendFromBlock() override {}
    double GetCpuLoad() const override { return 0.0; }
};

// A controller whose host interface keeps a journal.
class HostJournal : public TTessorn {
public:
    void NotifyHostAutomation(int32_t index, int32_t value, int32_t flags) override {
        journal.push_back("automation " + std::to_string(index) + " " + std::to_string(value) + " " +
                          std::to_string(flags));
    }
    int32_t GetHostParameter(int32_t index) override {
        journal.push_back("parameter " + std::to_string(index));
        return 0;
    }
    void NotifyHostProgramChange() override { journal.push_back("recalled"); }
    std::vector<std::string> journal;
};

TEST(ControllerServices, HostHooksNeedABridgeAndAnEnsemble) {
    HostJournal controller;
    QueueBridge bridge;
    controller.SetAudioBridge(&bridge);
    controller.ResetHostAutomation();
    controller.NotifyHostSnapshotRecalled();
    EXPECT_TRUE(controller.journal.empty());
    ASSERT_TRUE(controller.CreateEnsemble());
    controller.ResetHostAutomation();
    controller.NotifyHostSnapshotRecalled();
    EXPECT_EQ(controller.journal,
              (std::vector<std::string>{"automation -1 -1 0", "parameter 0", "recalled", "recalled"}));
    controller.journal.clear();
    controller.SetAudioBridge(nullptr);
    controller.ResetHostAutomation();
    EXPECT_TRUE(controller.journal.empty());
}

} // namespace
