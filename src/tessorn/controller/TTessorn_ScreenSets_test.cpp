// The controller's screen sets through the View menu's commands: storing with and without the tool
// windows, what counts as an empty set, deleting, batch mode, the order in which a recall opens the
// panel and structure windows, the activation numbers the windows take, and the document's
// arrangement that goes into an ensemble file and comes back when the file is opened, with the
// stored sets.

#include "TTessorn.h"

#include "ModuleFileTypes_test.h"
#include "EnsembleTestSupport_test.h"
#include "CtrlData.h"
#include "Events_UIA.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "ModuleWindows.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "ToolWindowProperties.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A tool window that counts the placements it stores and takes.
class PlacedToolWindow : public IToolWindow {
public:
    bool IsShown() const override { return shown; }
    void Show(bool on) override { shown = on; }
    void StorePlacement(ScreenSetPlacements::ToolSet&) override { ++stores; }
    void TakePlacement(const ScreenSetPlacements::ToolSet&) override { ++takes; }
    bool shown = false;
    int stores = 0;
    int takes = 0;
};

class PlacedPropertiesWindow : public IPropertiesWindow {
public:
    bool IsShown() const override { return false; }
    void Show(bool) override {}
    void StorePlacement(ScreenSetPlacements::ToolSet&) override { ++stores; }
    TSModul* GetObject() const override { return nullptr; }
    void SetObject(TSModul*) override {}
    void Reload() override {}
    bool WasCleared() const override { return false; }
    void ResetCleared() override {}
    void SetValue(int32_t) override {}
    int stores = 0;
};

// Makes the player, the recorder and the properties window (those the parts are asked for).
class ScreenSetParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn&) override {
        if (kind == kPropertiesWindow && withProperties) {
            auto window = std::make_unique<PlacedPropertiesWindow>();
            properties = window.get();
            return window;
        }
        if ((kind == kPlayerWindow || kind == kRecorderWindow) && withBoxes) {
            auto window = std::make_unique<PlacedToolWindow>();
            (kind == kPlayerWindow ? player : recorder) = window.get();
            return window;
        }
        return nullptr;
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
    bool withBoxes = true;
    bool withProperties = true;
    PlacedToolWindow* player = nullptr;
    PlacedToolWindow* recorder = nullptr;
    PlacedPropertiesWindow* properties = nullptr;
};

// The panel and structure windows as the editors would keep them: open windows with the
// activation number the controller gave them, and a journal of what the walks asked.
class FakeModuleWindows : public IModuleWindows {
public:
    explicit FakeModuleWindows(TTessorn& controller) : mController(controller) {}
    using Key = std::pair<TSModul*, ModuleWindowKind>;

    // The window comes to the front (opened when closed) and takes its activation number.
    void Activate(TSModul& module, ModuleWindowKind kind) {
        int32_t& number = numbers[{&module, kind}];
        number = mController.ActivateWindowNumber(number);
    }
    int32_t OpeningStamp(TSModul& module, ModuleWindowKind kind) const override {
        const auto found = numbers.find({&module, kind});
        return found != numbers.end() ? found->second : 0;
    }
    void Open(TSModul& module, ModuleWindowKind kind, int32_t slot) override {
        journal.push_back(Name(module, kind) + " open " + std::to_string(slot));
        Activate(module, kind);
    }
    void Close(TSModul& module, ModuleWindowKind kind) override {
        journal.push_back(Name(module, kind) + " close");
        numbers.erase({&module, kind});
    }
    void BringToFront(TSModul& module, ModuleWindowKind kind) override {
        journal.push_back(Name(module, kind) + " front");
    }
    void StorePlacement(TSModul&, ModuleWindowKind, TWndProperty& record) override {
        record.SetPosition(TPoint(300, 200));
    }
    void ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                        bool flag) override {
        journal.push_back(Name(module, kind) + " at " + std::to_string(record.GetPosition().x) +
                          (flag ? " flagged" : ""));
    }
    static std::string Name(const TSModul& module, ModuleWindowKind kind) {
        return std::string(module.mName.GetText()) +
               (kind == ModuleWindowKind::kPanel ? " panel" : " structure");
    }

    std::map<Key, int32_t> numbers;
    std::vector<std::string> journal;

private:
    TTessorn& mController;
};

class ControllerScreenSets : public enstest::FileTypesSuite {
protected:
    void SetUp() override {
        StartFileTypesAndStore("Tessorn 4 Screen Set Test");
        if (HasFatalFailure()) return;
        SetToolWindowsRestoreSetting(false);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        top = ensemble->mpTopModule;
        ASSERT_NE(top, nullptr);
        top->mName = TStr("Top");
        controller.SetModuleWindows(&windows);
    }
    void TearDown() override {
        // The fake goes before the controller, whose ensemble closes the windows of its modules.
        controller.SetModuleWindows(nullptr);
        SetToolWindowsRestoreSetting(false);
        StopFileTypesAndStore();
    }

    void MakeToolWindows() {
        controller.SetControllerParts(&parts);
        controller.CreateToolWindows();
    }
    // An instrument inserted into the top structure as the Insert menu does.
    TSModul& InsertInstrument(const char* name) {
        const int32_t before = top->mNumChildren;
        controller.InsertModule(MT_Instrument, top, 0);
        EXPECT_EQ(top->mNumChildren, before + 1);
        TSModul& made = *top->mppChild[top->mNumChildren - 1];
        made.mName = TStr(name);
        return made;
    }
    int Command(int32_t id) {
        QX::UIA::CommandEvent event{id};
        return controller.HandleCommandState(QX::UIA::kEventCommand, &event);
    }
    int32_t Enabled(int32_t id) {
        int32_t value = 1;
        controller.HandleCommand(id, TessornCmdHandler::kPhaseEnabled, &value);
        return value;
    }
    ScreenSetPlacements::ToolSet& ToolSlot(int32_t n) {
        ScreenSetPlacements& placements = ensemble->GetPlacements();
        return placements.Tools(placements.currentGroup, n);
    }

    TTessorn controller;
    FakeModuleWindows windows{controller};
    ScreenSetParts parts;
    TEnsemble* ensemble = nullptr;
    TSModul* top = nullptr;
};

TEST_F(ControllerScreenSets, WindowsActivatedABAGetTheNumbersThreeAndTwo) {
    TSModul& a = InsertInstrument("A");
    TSModul& b = InsertInstrument("B");
    windows.Activate(a, ModuleWindowKind::kPanel);
    windows.Activate(b, ModuleWindowKind::kPanel);
    windows.Activate(a, ModuleWindowKind::kPanel);
    EXPECT_EQ(windows.OpeningStamp(a, ModuleWindowKind::kPanel), 3);
    EXPECT_EQ(windows.OpeningStamp(b, ModuleWindowKind::kPanel), 2);
    // The window activated last keeps its number.
    windows.Activate(a, ModuleWindowKind::kPanel);
    EXPECT_EQ(windows.OpeningStamp(a, ModuleWindowKind::kPanel), 3);
    EXPECT_EQ(controller.GetWindowOrderCounter(), 3);
}

TEST_F(ControllerScreenSets, WithoutTheSettingAStoredSetHoldsOnlyPanelsAndStructures) {
    MakeToolWindows();
    TSModul& a = InsertInstrument("A");
    for (int32_t id : {1321, 1323, 1329, 1331})
        EXPECT_EQ(Enabled(id), 0) << id; // a new ensemble has no screen set
    EXPECT_EQ(Enabled(1337), 1);

    windows.Activate(a, ModuleWindowKind::kPanel);
    windows.Activate(a, ModuleWindowKind::kStructure);
    EXPECT_EQ(Command(1315), 1); // "&Store Screenset" 3
    EXPECT_EQ(parts.player->stores, 0);
    EXPECT_FALSE(ToolSlot(3).playerBox.IsStored());
    EXPECT_FALSE(ToolSlot(3).properties.IsStored());
    EXPECT_EQ(Enabled(1323), 1);
    EXPECT_EQ(Enabled(1331), 1);
    EXPECT_EQ(Enabled(1324), 0);

    // The recall closes what was closed and opens the rest by their numbers, the panel first.
    windows.numbers.clear();
    windows.Activate(*top, ModuleWindowKind::kPanel);
    windows.journal.clear();
    EXPECT_EQ(Command(1323), 1);
    EXPECT_EQ(windows.journal,
              (std::vector<std::string>{"Top panel close", "Top structure close", "A panel open 3",
                                        "A panel at 300 flagged", "A structure open 3",
                                        "A structure at 300 flagged"}));
    EXPECT_EQ(parts.player->takes, 0);
    EXPECT_EQ(parts.recorder->takes, 0);
}

TEST_F(ControllerScreenSets, ARecallOpensWindowsInTheOrderTheyWereActivated) {
    TSModul& a = InsertInstrument("A");
    TSModul& b = InsertInstrument("B");
    windows.Activate(b, ModuleWindowKind::kPanel);
    windows.Activate(a, ModuleWindowKind::kStructure);
    windows.Activate(a, ModuleWindowKind::kPanel);
    controller.StoreScreenSet(6);
    windows.numbers.clear();
    windows.journal.clear();
    EXPECT_TRUE(controller.RecallScreenSet(6, false));
    std::vector<std::string> opened;
    for (const std::string& line : windows.journal)
        if (line.find(" open ") != std::string::npos) opened.push_back(line);
    EXPECT_EQ(opened, (std::vector<std::string>{"B panel open 6", "A structure open 6", "A panel open 6"}));
    // The windows stored closed (the top's) were closed.
    EXPECT_EQ(windows.journal.front(), "Top panel close");
}

TEST_F(ControllerScreenSets, TheNextStoredWindowHasTheLowestNumberAboveTheOneGiven) {
    TSModul& a = InsertInstrument("A");
    TSModul& b = InsertInstrument("B");
    windows.Activate(b, ModuleWindowKind::kPanel);
    windows.Activate(a, ModuleWindowKind::kStructure);
    controller.StoreScreenSet(4);
    const int32_t bNumber = windows.numbers[{&b, ModuleWindowKind::kPanel}];
    const int32_t aNumber = windows.numbers[{&a, ModuleWindowKind::kStructure}];
    ASSERT_LT(bNumber, aNumber);
    windows.journal.clear();
    struct Case {
        int32_t after;
        TSModul* found;
        bool panel;
        int32_t number;
    } cases[] = {
        {0, &b, true, bNumber},       {bNumber - 1, &b, true, bNumber}, {bNumber, &a, false, aNumber},
        {aNumber, nullptr, false, 0}, {aNumber + 5, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        TSModul* found = &a;
        bool panel = !c.panel;
        EXPECT_EQ(top->FindNextStoredWindow(c.after, 4, found, panel), c.number) << c.after;
        EXPECT_EQ(found, c.found) << c.after;
        if (c.found != nullptr) {
            EXPECT_EQ(panel, c.panel) << c.after;
        }
    }
    // A window stored closed (the top's panel) is closed by each first walk (after 0); the others
    // stay.
    const auto firstWalks =
        std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.after == 0; });
    EXPECT_EQ(std::count(windows.journal.begin(), windows.journal.end(), "Top panel close"), firstWalks);
    EXPECT_EQ(std::count(windows.journal.begin(), windows.journal.end(), "A structure close"), 0);
}

TEST_F(ControllerScreenSets, ASetHoldingOnlyThePropertiesWindowIsEmpty) {
    SetToolWindowsRestoreSetting(true);
    parts.withBoxes = false;
    MakeToolWindows();
    controller.SaveScreenSetOfToolWindows(2);
    EXPECT_EQ(parts.properties->stores, 1);
    EXPECT_TRUE(ToolSlot(2).properties.IsStored());
    EXPECT_TRUE(controller.IsScreenSetEmpty(2));
    EXPECT_EQ(Enabled(1322), 0);
    EXPECT_EQ(Enabled(1330), 0);
    // Disabled, so the command event does not run it.
    EXPECT_EQ(Command(1330), 0);
    EXPECT_TRUE(ToolSlot(2).properties.IsStored());
}

TEST_F(ControllerScreenSets, WithTheSettingTheBoxesStoreAndCountAndMove) {
    SetToolWindowsRestoreSetting(true);
    MakeToolWindows();
    controller.SaveScreenSetOfToolWindows(4);
    EXPECT_EQ(parts.player->stores, 1);
    EXPECT_TRUE(ToolSlot(4).playerBox.IsStored());
    EXPECT_TRUE(ToolSlot(4).recorderBox.IsStored());
    EXPECT_FALSE(ToolSlot(4).ctrlBox.IsStored()); // the toolbox keeps no screen set
    EXPECT_FALSE(controller.IsScreenSetEmpty(4));
    EXPECT_EQ(Command(1324), 1);
    EXPECT_EQ(parts.player->takes, 1);
    // The same set counts as empty once the setting is off.
    SetToolWindowsRestoreSetting(false);
    EXPECT_TRUE(controller.IsScreenSetEmpty(4));
}

TEST_F(ControllerScreenSets, DeletingAllSetsKeepsTheDocumentsArrangement) {
    SetToolWindowsRestoreSetting(true);
    MakeToolWindows();
    TSModul& a = InsertInstrument("A");
    windows.Activate(a, ModuleWindowKind::kPanel);
    controller.StoreScreenSet(0);
    controller.StoreScreenSet(1);
    controller.StoreScreenSet(8);
    ASSERT_FALSE(controller.IsScreenSetEmpty(1));
    ASSERT_FALSE(controller.IsScreenSetEmpty(8));
    EXPECT_EQ(Command(1337), 1);
    for (int32_t n = 1; n <= 8; ++n) {
        EXPECT_TRUE(controller.IsScreenSetEmpty(n)) << n;
        EXPECT_FALSE(ToolSlot(n).playerBox.IsStored()) << n;
    }
    EXPECT_FALSE(controller.IsScreenSetEmpty(0));
    EXPECT_TRUE(ToolSlot(0).playerBox.IsStored());

    // One set deleted alone.
    controller.StoreScreenSet(5);
    controller.StoreScreenSet(6);
    EXPECT_EQ(Command(1333), 1); // "&Delete Screenset" 5
    EXPECT_TRUE(controller.IsScreenSetEmpty(5));
    EXPECT_FALSE(controller.IsScreenSetEmpty(6));
}

TEST_F(ControllerScreenSets, BatchModeStoresNothing) {
    SetToolWindowsRestoreSetting(true);
    MakeToolWindows();
    TSModul& a = InsertInstrument("A");
    windows.Activate(a, ModuleWindowKind::kPanel);
    controller.SetBatchMode(true);
    controller.StoreScreenSet(3);
    controller.SaveScreenSetOfStructures(0);
    controller.SaveScreenSetOfToolWindows(0);
    controller.SaveScreenSetOfToolWindows(-1);
    EXPECT_EQ(parts.player->stores, 0);
    EXPECT_EQ(parts.properties->stores, 0);
    controller.SetBatchMode(false);
    EXPECT_TRUE(controller.IsScreenSetEmpty(3));
    EXPECT_TRUE(controller.IsScreenSetEmpty(0));
}

TEST_F(ControllerScreenSets, ViewCommandsCloseAndRaiseTheWindowsOfTheTree) {
    TSModul& a = InsertInstrument("A");
    windows.Activate(a, ModuleWindowKind::kPanel);
    windows.journal.clear();
    EXPECT_EQ(Command(1257), 1); // "All Panels to &Front"
    EXPECT_EQ(windows.journal, (std::vector<std::string>{"Top panel front", "A panel front"}));
    windows.journal.clear();
    EXPECT_EQ(Command(1255), 1); // "Close All &Panels"
    EXPECT_EQ(windows.journal, (std::vector<std::string>{"Top panel close", "A panel close"}));
    EXPECT_EQ(windows.OpeningStamp(a, ModuleWindowKind::kPanel), 0);
    // Structure windows of structures that kept no placement yet have none to close.
    controller.StoreScreenSet(1);
    windows.journal.clear();
    EXPECT_EQ(Command(1256), 1); // "Close All &Structures"
    EXPECT_EQ(windows.journal, (std::vector<std::string>{"Top structure close", "A structure close"}));
}

// Slot 0 is the document's arrangement: saving an ensemble stores it from the open windows, and
// opening the file (or the template, through New) brings the windows back; the tool windows keep
// their current placement before the ensemble they belong to is emptied.
TEST_F(ControllerScreenSets, TheDocumentsArrangementGoesIntoTheFileAndComesBackWhenItOpens) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tessorn_screen_set_documents";
    fs::remove_all(folder);
    fs::create_directories(folder);
    SetToolWindowsRestoreSetting(true);
    MakeToolWindows();
    TSModul& a = InsertInstrument("A");
    windows.Activate(a, ModuleWindowKind::kStructure);
    windows.Activate(a, ModuleWindowKind::kPanel);
    for (const char* file : {"Song.ens", "New.ens"})
        ASSERT_TRUE(controller.SaveEnsembleFile(enstest::PlatformNameOf(folder / file)));
    EXPECT_TRUE(ToolSlot(0).playerBox.IsStored());
    EXPECT_FALSE(controller.IsScreenSetEmpty(0));
    SetSettingString(TStr("InstallDir"), TStr(folder.string().c_str()));

    struct Case {
        const char* name;
        bool (*open)(TTessorn&, const QX::GP::FileName&);
    };
    const Case cases[] = {
        {"Open", [](TTessorn& c, const QX::GP::FileName& song) { return c.OpenEnsemble(song); }},
        {"New from the template", [](TTessorn& c, const QX::GP::FileName&) { return c.OnNewEnsemble(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ensemble->MarkSaved();
        windows.numbers.clear();
        windows.journal.clear();
        const int stores = parts.player->stores;
        const int takes = parts.player->takes;
        ASSERT_TRUE(c.open(controller, enstest::PlatformNameOf(folder / "Song.ens")));
        EXPECT_EQ(parts.player->stores, stores + 1) << "the current placement, before the ensemble goes";
        EXPECT_EQ(parts.player->takes, takes + 1) << "the file's placement";
        std::vector<std::string> opened;
        for (const std::string& line : windows.journal)
            if (line.rfind("A ", 0) == 0) opened.push_back(line);
        EXPECT_EQ(opened, (std::vector<std::string>{"A structure open 0", "A structure at 300 flagged",
                                                    "A panel open 0", "A panel at 300 flagged"}));
    }
    DeleteSetting(TStr("InstallDir"));
    fs::remove_all(folder);
}

// The screen sets stored before saving come back when the file is opened: each stored slot keeps
// the place of the instrument's box on the ensemble panel, and recalling it moves the box there.
TEST_F(ControllerScreenSets, StoredScreenSetsComeBackWithTheirBoxesWhenTheFileOpens) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tessorn_screen_set_reload";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto boxOf = [](TSModul& instrument) -> CtrlViewData& {
        return *static_cast<InstrData&>(*instrument.mpCtrlData).GetData(2);
    };
    const int32_t slots[] = {1, 3, 8};
    {
        TSModul& a = InsertInstrument("A");
        // The ensemble panel is open in every stored set: a recall applies its boxes.
        windows.Activate(*top, ModuleWindowKind::kPanel);
        for (int32_t n : slots) {
            boxOf(a).mArea = TArea(10 * n, 20 + n, 10 * n + 100, 80 + n);
            controller.StoreScreenSet(n);
        }
        boxOf(a).mArea = TArea(5, 5, 105, 65);
    }
    ASSERT_TRUE(controller.SaveEnsembleFile(enstest::PlatformNameOf(folder / "Song.ens")));
    ensemble->MarkSaved();
    ASSERT_TRUE(controller.OpenEnsemble(enstest::PlatformNameOf(folder / "Song.ens")));

    TSModul* loaded = controller.GetAttachedEnsemble()->mpTopModule;
    ASSERT_NE(loaded, nullptr);
    ASSERT_GE(loaded->mNumChildren, 1);
    TSModul& a = *loaded->mppChild[loaded->mNumChildren - 1];
    ASSERT_EQ(a.mType, MT_Instrument);
    auto& holder = static_cast<InstrData&>(*a.mpCtrlData);
    for (int32_t n = 1; n < InstrData::kSlotsPerSet; ++n) {
        SCOPED_TRACE(n);
        const bool wasStored = n == 1 || n == 3 || n == 8;
        EXPECT_EQ(controller.IsScreenSetEmpty(n), !wasStored);
        const PanelProperty* slot = holder.Property(n);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->mStoredMark, wasStored ? 1 : 0);
        if (wasStored) {
            EXPECT_EQ(slot->mBoxPosition, TPoint(10 * n, 20 + n));
        }
    }
    EXPECT_EQ(boxOf(a).mArea.left, 5);
    for (int32_t n : slots) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(controller.RecallScreenSet(n, false));
        EXPECT_EQ(boxOf(a).mArea.left, 10 * n);
        EXPECT_EQ(boxOf(a).mArea.top, 20 + n);
    }
    fs::remove_all(folder);
}

} // namespace
