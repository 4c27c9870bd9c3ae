// The panel windows' menus as the system holds them (the ensemble panel's "Insert Instrument" with
// the instrument library, none while protected; an instrument panel's by its lock), and the panel
// windows in real MDI child windows of the real main window: a closed window leaves its
// placement in screen-set slot 0, where the next opening finds it; the panel lock set from the
// window's menu puts the instrument's box back at the corner; a dragged control type reaches the
// box through the window and its drop inserts the control; an instrument deleted from its own
// window goes after the window's event, with its window, as one step "Delete Instrument".
#include "PanelView_WIN32.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "DragDropFormats.h"
#include "FileTypes.h"
#include "Files/FileTypeManager_GP.h"
#include "GuiTest_WIN32.h"
#include "Init_KGL.h"
#include "InstrView.h"
#include "InstrumentLibrary.h"
#include "InstrViewHeaderControl.h"
#include "ModuleWindows.h"
#include "PanelViewHooks.h"
#include "ResourceManager_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornKGLSubForm.h"
#include "TessornMainWindow_WIN32.h"
#include "TessornModuleWindows_WIN32.h"
#include "TessornWindow_WIN32.h"
#include "TreeWalk.h"
#include "UiaTestProgram_test.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WndProperty.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "MenuBar_WIN32.h"
#include "Menu_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace gui = tessorn::testing::gui;
namespace fs = std::filesystem;

// "menu <title>", "item <id> <text>" or "-", indented by depth, read through the system's calls.
std::string WalkMenu(HMENU menu, int depth) {
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[300] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
        info.dwTypeData = text;
        info.cch = sizeof(text) - 1;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) return out + "(unreadable)\n";
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        if (info.hSubMenu != nullptr)
            out += "menu " + std::string(text) + "\n" + WalkMenu(info.hSubMenu, depth + 1);
        else if ((info.fType & MFT_SEPARATOR) != 0)
            out += "-\n";
        else
            out += "item " + std::to_string(info.wID) + " " + text + "\n";
    }
    return out;
}

std::string FilledMenu(const std::vector<PanelMenuLine>& lines) {
    QX::UIA::HPopupMenu popup;
    popup.create();
    FillPanelMenu(popup, lines);
    const std::string walked = WalkMenu(popup.getHandle(), 0);
    popup.destroyMenu();
    return walked;
}

TEST(PanelMenus, TheMenusFollowTheProtectionAndTheLockAndOfferTheInstrumentLibrary) {
    const bool wasStarted = QX::GP::FileTypeManager::isStarted();
    ASSERT_TRUE(QX::GP::FileTypeManager::init());
    ASSERT_TRUE(RegisterFileTypes());
    const fs::path library = fs::temp_directory_path() / "tessorn_panel_menu_library";
    fs::remove_all(library);
    fs::create_directories(library / "Bass");
    for (const char* file : {"lead.ism", "Bass/deep.ism"})
        std::ofstream(library / file) << "x";
    RebuildInstrumentLibrary(library.string());
    ASSERT_EQ(InstrumentLibraryRoot().Children().size(), 2u);
    const int32_t deep = InstrumentLibraryRoot().Children()[0]->Children()[0]->Value();
    const int32_t lead = InstrumentLibraryRoot().Children()[1]->Value();
    EXPECT_GE(deep, 10000);
    EXPECT_GE(lead, 10000);

    struct Case {
        const char* what;
        std::vector<PanelMenuLine> lines;
        std::string menu;
    };
    const std::string tail = "item 1500 Sav&e Ensemble As...\n";
    const Case cases[] = {
        {"ensemble panel", PanelWindowCore::EnsemblePanelMenuLines(false),
         "item 1353 Automatic Layout\n-\nitem 3103 Snapshots\n-\nmenu Insert Instrument\n  menu Bass\n"
         "    item " +
             std::to_string(deep) + " deep\n  item " + std::to_string(lead) +
             " lead\n  item 3102 Open...\n-\n" + tail +
             "item 3104 Set Protected\n-\nitem 3021 Ensemble &Structure\nitem 3003 Ensemble Pr&operties\n"},
        {"protected ensemble panel", PanelWindowCore::EnsemblePanelMenuLines(true),
         "item 1353 Automatic Layout\n-\nitem 3103 Snapshots\n-\n" + tail +
             "item 3105 Set Unprotected\n-\nitem 3021 Ensemble &Structure\nitem 3003 Ensemble Pr&operties\n"},
        {"locked instrument panel", PanelWindowCore::InstrumentPanelMenuLines(true),
         "item 3103 Snapshots\n-\nitem 3106 Unlock Panel\n-\nitem 1500 Save Instrument As...\n-\n"
         "item 3021 Instrument Structure\nitem 3003 Instrument Properties\n"},
        {"edited instrument panel", PanelWindowCore::InstrumentPanelMenuLines(false),
         "item 3106 Lock Panel\n-\nitem 1500 Save Instrument As...\n-\n"
         "item 3021 Instrument Structure\nitem 3003 Instrument Properties\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilledMenu(c.lines), c.menu) << c.what;

    InstrumentLibraryRoot().DeleteChildren();
    fs::remove_all(library);
    UnregisterFileTypes();
    if (!wasStarted) QX::GP::FileTypeManager::exit();
}

class PanelWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
        saved = GetModuleViewHooks();
        module.setInstance(GetModuleHandleA(nullptr));
        ASSERT_TRUE(QX::UIA::InitAppModule());
        uiaStarted = true;
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        kglStarted = true;
        RegisterViewFormTypes();
        InstallPanelViewHooks();
        InstallInstrViewHooks();
        ASSERT_TRUE(resources.open(0, 0));
        RegisterDragDropFormats();
        menuBar.create();
        ASSERT_TRUE(BuildMenuBar(menuBar));
        QX::UIA::GetApplication()->setMenuBar(menuBar);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        controller.SetResourceManager(&resources);
        main = new TessornMainWindow(&controller, nullptr);
        main->Create();
        ASSERT_NE(main->getHandle(), nullptr);
        main->show(true);
        controller.SetMainWindow(main);
        controller.SetModuleWindows(&windows);
        top = ensemble->mpTopModule;
        ASSERT_TRUE(controller.InsertModule(MT_Instrument, top, 0));
        instrument = top->mppChild[top->mNumChildren - 1];
        instrument->mpInstr->SetPanelLocked(false);
    }
    void TearDown() override {
        controller.SetModuleWindows(nullptr);
        if (uiaStarted) {
            if (main != nullptr && main->getHandle() != nullptr) main->destroy();
            gui::pumpUntilIdle(20, 500);
            controller.SetMainWindow(nullptr);
        }
        UnregisterDragDropFormats();
        resources.close();
        if (kglStarted) QX::KGL::ExitKGL();
        if (uiaStarted) QX::UIA::ShutdownAppModule();
        SetModuleViewHooks(saved);
    }
    InstrData& Holder() const { return static_cast<InstrData&>(*instrument->mpCtrlData); }
    PanelView* OpenInstrumentPanel() {
        TSModul::OpenPanel(*instrument, 0);
        gui::pumpUntilIdle(20, 1000);
        return dynamic_cast<PanelView*>(windows.Find(*instrument, ModuleWindowKind::kPanel));
    }
    static HWND Handle(const WindowView* view) {
        return view != nullptr && view->GetWindow() != nullptr
                   ? static_cast<HWND>(view->GetWindow()->getHandle())
                   : nullptr;
    }
    // The window's normal placement, in the main window's client area.
    static RECT NormalPlacement(HWND window) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(window, &placement);
        return placement.rcNormalPosition;
    }
    InstrView* Box() const { return dynamic_cast<InstrView*>(Holder().GetData(1)->mpViewA); }
    bool InTree(const TSModul* wanted) const {
        bool found = false;
        treewalk::Walk(top, [&](TSModul& m) { found = found || &m == wanted; });
        return found;
    }

    ModuleViewHooks saved;
    uia_test::PlainAppModule module;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    bool uiaStarted = false;
    bool kglStarted = false;
    QX::KGL::ResourceManager resources;
    QX::UIA::HMenuBar menuBar;
    TTessorn controller;
    TessornModuleWindows windows{controller};
    TEnsemble* ensemble = nullptr;
    TSModul* top = nullptr;
    TSModul* instrument = nullptr;
    TessornMainWindow* main = nullptr;
};

// Moved and closed, the window leaves its placement in slot 0; the holder forgets the window; the
// next opening puts it where it was.
TEST_F(PanelWindows, AClosedWindowLeavesItsPlacementForTheNextOpening) {
    PanelView* view = OpenInstrumentPanel();
    ASSERT_NE(view, nullptr);
    HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 130, 70, 320, 210, SWP_NOZORDER | SWP_NOACTIVATE));
    gui::pumpUntilIdle(20, 500);
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    gui::pumpUntilIdle(20, 500);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(windows.Find(*instrument, ModuleWindowKind::kPanel), nullptr);
    const PanelProperty* zero = Holder().Property(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->IsStored());
    EXPECT_EQ(zero->GetPosition(), TPoint(130, 70));
    EXPECT_EQ(zero->GetRect().Width(), 320);
    EXPECT_EQ(zero->GetRect().Height(), 210);

    PanelView* again = OpenInstrumentPanel();
    ASSERT_NE(again, nullptr);
    const RECT placed = NormalPlacement(Handle(again));
    EXPECT_EQ(placed.left, 130);
    EXPECT_EQ(placed.top, 70);
    EXPECT_EQ(placed.right - placed.left, 320);
    EXPECT_EQ(placed.bottom - placed.top, 210);
}

// "Lock Panel" from the window's commands: the box goes back to (4, 4) and the pane to (0, 0);
// unlocking leaves the box where it is.
TEST_F(PanelWindows, TheLockFromTheWindowPutsTheBoxBackAtTheCorner) {
    PanelView* view = OpenInstrumentPanel();
    ASSERT_NE(view, nullptr);
    InstrView* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPosition(), TPoint(4, 4));
    view->MoveChild(box, TPoint(40, 48), true);
    view->setScrollPosition(0, 12, false);
    ASSERT_EQ(box->GetPosition(), TPoint(40, 48));
    int32_t value = 1;
    ASSERT_TRUE(view->HandleCommand(PanelWindowCore::kLockPanel, 0, &value));
    EXPECT_TRUE(instrument->mpInstr->IsPanelLocked());
    EXPECT_EQ(box->GetPosition(), TPoint(4, 4));
    EXPECT_EQ(view->getScrollY(), 0);
    view->MoveChild(box, TPoint(40, 48), true);
    ASSERT_TRUE(view->HandleCommand(PanelWindowCore::kLockPanel, 0, &value));
    EXPECT_FALSE(instrument->mpInstr->IsPanelLocked());
    EXPECT_EQ(box->GetPosition(), TPoint(40, 48));
}

// A control type dragged over the box below its header: the window hands the drag to the box,
// which takes it; the drop inserts the control into the instrument as one step. Over the header
// nothing takes it.
TEST_F(PanelWindows, ADroppedControlTypeIsInsertedIntoTheInstrument) {
    Holder().GetData(1)->mArea = TArea(4, 4, 204, 124);
    PanelView* view = OpenInstrumentPanel();
    ASSERT_NE(view, nullptr);
    InstrView* box = Box();
    ASSERT_NE(box, nullptr);
    TessornWindow* window = view->GetWindow();
    ModuleTypesDragData types;
    types.types = {MT_Fader2};
    const TPoint at = box->GetPosition();

    QX::UIA::DragDropEvent header;
    header.format = gModuleDragFormat;
    header.data = &types;
    header.x = at.x + 30;
    header.y = at.y + 10;
    window->handleEvent(QX::UIA::kEventDragOver, &header);
    EXPECT_EQ(header.target, nullptr) << "over the header";

    ASSERT_GT(box->GetSize().y, InstrView::kHeaderHeight + 4);
    QX::UIA::DragDropEvent over = header;
    over.y = at.y + InstrView::kHeaderHeight + 4;
    window->handleEvent(QX::UIA::kEventDragOver, &over);
    ASSERT_EQ(over.target, &box->GetControl());
    const int32_t before = instrument->mNumChildren;
    QX::UIA::DragDropDropEvent drop;
    static_cast<QX::UIA::DragDropEvent&>(drop) = over;
    EXPECT_NE(over.target->processEvent(QX::UIA::kEventDrop, &drop), 0);
    ASSERT_EQ(instrument->mNumChildren, before + 1);
    const TSModul* inserted = instrument->mppChild[instrument->mNumChildren - 1];
    EXPECT_NE(ControlDataOf(*inserted), nullptr) << "a panel control";
    EXPECT_EQ(ensemble->GetUndoManager().GetUndoName(), "Insert Module");
}

// "Delete" with the instrument's own box selected in its window: the instrument stays while the
// event runs and goes with the main window's next timer tick, its window closed, as one step that
// undo takes back.
TEST_F(PanelWindows, AnInstrumentDeletedFromItsOwnWindowGoesAfterTheEvent) {
    PanelView* view = OpenInstrumentPanel();
    ASSERT_NE(view, nullptr);
    InstrView* box = Box();
    ASSERT_NE(box, nullptr);
    box->SetSelected(true, true);
    int32_t value = 1;
    ASSERT_TRUE(view->HandleCommand(PanelWindowCore::kDelete, 0, &value));
    EXPECT_TRUE(InTree(instrument));
    EXPECT_TRUE(gui::pumpUntil(
        [&] {
            Sleep(20);
            return !InTree(instrument);
        },
        5000));
    gui::pumpUntilIdle(20, 500);
    EXPECT_EQ(windows.Find(*instrument, ModuleWindowKind::kPanel), nullptr);
    EXPECT_EQ(ensemble->GetUndoManager().GetUndoName(), "Delete Instrument");
    ensemble->Undo();
    EXPECT_TRUE(InTree(instrument));
}

// The ensemble panel: its boxes in the automatic layout, the commands it answers itself, and the
// ensemble's flag switched through the controller, as "Automatic Layout" does.
TEST_F(PanelWindows, TheEnsemblePanelAnswersItsCommandsAndFollowsTheLayoutFlag) {
    InstallEnsemblePanelHooks();
    ASSERT_TRUE(controller.InsertModule(MT_Instrument, top, 0));
    TSModul* second = top->mppChild[top->mNumChildren - 1];
    ASSERT_TRUE(ensemble->GetAutomaticLayout());
    TSModul::OpenPanel(*top, 0);
    gui::pumpUntilIdle(20, 1000);
    auto* view = dynamic_cast<EnsemblePanelView*>(windows.Find(*top, ModuleWindowKind::kPanel));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(EnsemblePanelView::Of(*ensemble), view);
    auto& secondHolder = static_cast<InstrData&>(*second->mpCtrlData);
    ASSERT_TRUE(view->GetLayout().IsActive());
    ASSERT_NE(view->GetLayout().GetTopBox(), nullptr);
    size_t laidOut = 0;
    for (const EnsembleLayout::Row& row : view->GetLayout().GetLayout().GetRows())
        laidOut += row.entries.size();
    EXPECT_EQ(laidOut, 2u) << "both boxes are in the rows";
    EXPECT_GE(Holder().mColumn, 0);
    EXPECT_GE(secondHolder.mColumn, 0);

    struct Case {
        int32_t id;
        int32_t enabled;
    };
    const Case cases[] = {{1554, 0}, {1555, 0}, {1556, 0},  {5000 + MT_Knob, 0},
                          {8000, 0}, {9999, 0}, {10000, 1}, {11999, 1}};
    for (const Case& c : cases) {
        int32_t value = 1;
        EXPECT_TRUE(view->HandleCommand(c.id, 1, &value)) << c.id;
        EXPECT_EQ(value, c.enabled) << c.id;
    }
    ensemble->SetPanelLocked(true);
    int32_t value = 1;
    view->HandleCommand(10000, 1, &value);
    EXPECT_EQ(value, 0) << "not while the ensemble is protected";
    ensemble->SetPanelLocked(false);

    // Off: the boxes leave the layout (their places go), the top box is 300 wide again.
    controller.ToggleAutomaticLayout();
    EXPECT_FALSE(ensemble->GetAutomaticLayout());
    EXPECT_FALSE(view->GetLayout().IsActive());
    EXPECT_EQ(Holder().mColumn, -1);
    EXPECT_EQ(secondHolder.mColumn, -1);
    EXPECT_EQ(view->GetLayout().GetTopBox()->GetRect(), TArea(4, 4, 304, 27));
    // On: every box goes in where it stands.
    controller.ToggleAutomaticLayout();
    EXPECT_TRUE(view->GetLayout().IsActive());
    EXPECT_GE(Holder().mColumn, 0);
    EXPECT_GE(secondHolder.mColumn, 0);
    EXPECT_EQ(view->GetSize(), view->GetLayout().GetLayout().GetContentSize());
}

} // namespace
