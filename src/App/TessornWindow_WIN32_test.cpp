// The MDI child windows inside the real main window: the panel and structure windows that the
// controller opens through the program's module windows, their activation numbers and placements,
// the "&View" menu that lists them, files dropped on them, the browser and snapshot windows, and
// the window icons of the program's resources.
#include "TessornModuleWindows_WIN32.h"
#include "ModuleFileTypes_test.h"
#include "StructViewBase.h"
#include "StructureViewHooks.h"
#include "TessornWindow_WIN32.h"
#include "WindowView_WIN32.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "UiaTestProgram_test.h"
#include "DragDropFormats.h"
#include "EnsembleTestSupport_test.h"
#include "GuiTest_WIN32.h"
#include "Init_KGL.h"
#include "MenuBar_WIN32.h"
#include "Menu_UIA_WIN32.h"
#include "ModuleFiles.h"
#include "ModuleWindows.h"
#include "ResourceManager_KGL.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornMainWindow_WIN32.h"
#include "ToolChildWindow_WIN32.h"
#include "Settings.h"
#include "WndProperty.h"

#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace gui = tessorn::testing::gui;

// The program's parts that these tests need: the browser and the snapshot window.
class ChildParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn& controller) override {
        if (kind == kBrowserWindow) return std::make_unique<BrowserMainForm>(controller);
        if (kind == kSnapshotWindow) return std::make_unique<SnapshotMainForm>(controller);
        return nullptr;
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
};

// A controller with its ensemble and audio controller, the main window with the program's menu bar,
// and the program's module windows, as the application's start makes them.
class ChildWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
        module.setInstance(GetModuleHandleA(nullptr));
        ASSERT_TRUE(QX::UIA::InitAppModule());
        uiaStarted = true;
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        kglStarted = true;
        ASSERT_TRUE(resources.open(0, 0));
        using FTM = QX::GP::FileTypeManager;
        if (!FTM::isStarted()) {
            ASSERT_TRUE(FTM::init());
            typesStarted = true;
        }
        RegisterModuleFileTypesOnce();
        if (QX::GP::Registry::instance() == nullptr) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Child Window Test", "Tsn4"));
            ownStore = true;
        }
        RegisterDragDropFormats();

        menuBar.create();
        ASSERT_TRUE(BuildMenuBar(menuBar));
        QX::UIA::GetApplication()->setMenuBar(menuBar);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        TAudioIO::AttachNew(*ensemble);
        top = ensemble->mpTopModule;
        top->mName = TStr("Ensemble");
        controller.SetResourceManager(&resources);
        main = new TessornMainWindow(&controller, nullptr);
        main->Create();
        ASSERT_NE(main->getHandle(), nullptr);
        main->show(true);
        controller.SetMainWindow(main);
        controller.SetModuleWindows(&windows);
    }
    void TearDown() override {
        // The module windows go before the controller, whose ensemble closes its modules' windows.
        controller.SetModuleWindows(nullptr);
        if (uiaStarted) {
            if (main != nullptr && main->getHandle() != nullptr) main->destroy(); // deletes itself
            gui::pumpUntilIdle(20, 500);
            controller.SetMainWindow(nullptr);
        }
        UnregisterDragDropFormats();
        if (ownStore) QX::GP::Registry::destroy();
        if (typesStarted) QX::GP::FileTypeManager::exit();
        resources.close();
        if (kglStarted) QX::KGL::ExitKGL();
        if (uiaStarted) QX::UIA::ShutdownAppModule();
    }

    // A module inserted into the structure as the Insert menu does, named.
    TSModul& Insert(TSModul* structure, int type, const char* name) {
        controller.InsertModule(type, structure, 0);
        TSModul& made = *structure->mppChild[structure->mNumChildren - 1];
        made.mName = TStr(name);
        return made;
    }
    TessornWindow* StructureWindow(TSModul& module) const {
        WindowViewHost* view = windows.Find(module, ModuleWindowKind::kStructure);
        return view != nullptr ? view->GetWindow() : nullptr;
    }
    static HWND Handle(const QX::UIA::WindowBase* window) {
        return window != nullptr ? static_cast<HWND>(window->getHandle()) : nullptr;
    }
    HWND MdiClient() const { return main->getMDIClient(); }
    // The user brings the child to the front, as a click on it does.
    void Activate(HWND child) {
        SendMessageA(MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        gui::pumpUntilIdle(20, 500);
    }
    static std::string Title(HWND window) {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

    uia_test::PlainAppModule module;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    bool uiaStarted = false;
    bool kglStarted = false;
    bool typesStarted = false;
    bool ownStore = false;
    QX::KGL::ResourceManager resources;
    QX::UIA::HMenuBar menuBar;
    TTessorn controller;
    TessornModuleWindows windows{controller};
    TEnsemble* ensemble = nullptr;
    TSModul* top = nullptr;
    TessornMainWindow* main = nullptr;
};

TEST_F(ChildWindows, WindowsActivatedABAGetTheNumbersThreeAndTwo) {
    TSModul& a = Insert(top, MT_Instrument, "A");
    TSModul& b = Insert(top, MT_Instrument, "B");
    TSModul::OpenStructure(a, 0);
    TSModul::OpenStructure(b, 0);
    gui::pumpUntilIdle(20, 500);
    ASSERT_NE(StructureWindow(a), nullptr);
    ASSERT_NE(StructureWindow(b), nullptr);
    EXPECT_EQ(windows.OpeningStamp(a, ModuleWindowKind::kStructure), 1);
    EXPECT_EQ(windows.OpeningStamp(b, ModuleWindowKind::kStructure), 2);

    Activate(Handle(StructureWindow(a)));
    EXPECT_EQ(windows.OpeningStamp(a, ModuleWindowKind::kStructure), 3);
    EXPECT_EQ(windows.OpeningStamp(b, ModuleWindowKind::kStructure), 2);
    EXPECT_EQ(controller.GetWindowOrderCounter(), 3);
    // Opening an open window brings it to the front; the window activated last keeps its number.
    TSModul::OpenStructure(a, 0);
    gui::pumpUntilIdle(20, 500);
    EXPECT_EQ(windows.OpeningStamp(a, ModuleWindowKind::kStructure), 3);
    EXPECT_EQ(controller.GetWindowOrderCounter(), 3);

    // The user closes B: it counts as closed and leaves no window behind.
    const HWND closed = Handle(StructureWindow(b));
    SendMessageA(MdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(closed), 0);
    gui::pumpUntilIdle(20, 500);
    EXPECT_FALSE(IsWindow(closed));
    EXPECT_EQ(windows.OpeningStamp(b, ModuleWindowKind::kStructure), 0);
    EXPECT_EQ(windows.Find(b, ModuleWindowKind::kStructure), nullptr);
}

TEST_F(ChildWindows, OpenStructureOpensTheNearestMacroOrTheEnsemblesStructureTitledAndWithItsIcon) {
    TSModul& instrument = Insert(top, MT_Instrument, "Lead");
    TSModul& macro = Insert(&instrument, MT_Macro, "Filter Bank");
    TSModul& inner = Insert(&macro, MT_Adder, "Sum");
    TSModul::OpenStructure(inner, 0);
    EXPECT_EQ(windows.Find(inner, ModuleWindowKind::kStructure), nullptr);
    EXPECT_EQ(windows.Find(instrument, ModuleWindowKind::kStructure), nullptr);
    TessornWindow* macroWindow = StructureWindow(macro);
    ASSERT_NE(macroWindow, nullptr);
    EXPECT_EQ(Title(Handle(macroWindow)), "Filter Bank - Structure");
    EXPECT_TRUE(IsWindowVisible(Handle(macroWindow)));
    EXPECT_EQ(GetParent(Handle(macroWindow)), MdiClient());
    EXPECT_NE(SendMessageA(Handle(macroWindow), WM_GETICON, ICON_BIG, 0), 0) << "icon 7102";

    TSModul::OpenStructure(*top, 0);
    TessornWindow* ensembleWindow = StructureWindow(*top);
    ASSERT_NE(ensembleWindow, nullptr);
    EXPECT_EQ(Title(Handle(ensembleWindow)), "Ensemble - Structure");
    // The structure windows opened last is the active child.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(MdiClient(), WM_MDIGETACTIVE, 0, 0)),
              Handle(ensembleWindow));

    // The panel window of an instrument.
    TSModul::OpenPanel(instrument, 0);
    EXPECT_EQ(windows.Find(macro, ModuleWindowKind::kPanel), nullptr);
    WindowViewHost* panel = windows.Find(instrument, ModuleWindowKind::kPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Title(Handle(panel->GetWindow())), "Lead - Panel");

    // Deleting a module's tree closes the windows that show it.
    const HWND macroHandle = Handle(macroWindow);
    ensemble->Clear();
    gui::pumpUntilIdle(20, 500);
    EXPECT_FALSE(IsWindow(macroHandle));
}

TEST_F(ChildWindows, PlacementsRoundTripWithTheScrollPositionAndAMinimisedRecordChangesNothing) {
    TSModul& a = Insert(top, MT_Instrument, "A");
    TSModul::OpenStructure(a, 0);
    TessornWindow* window = StructureWindow(a);
    ASSERT_NE(window, nullptr);
    WindowViewHost* view = window->GetView();
    ASSERT_NE(view, nullptr);

    TWndProperty placed;
    placed.SetDefault({0, 30, 40, -20, -10, -20 + 320, -10 + 240, 0});
    TWndProperty stored;
    window->ApplyPlacement(placed); // not stored: nothing
    window->StorePlacement(stored);
    EXPECT_FALSE(stored.GetPosition().x == 30 && stored.GetRect().Width() == 320);

    placed.SetStored(true);
    view->ApplyWindowProperty(placed);
    EXPECT_EQ(view->View().getScrollX(), -20);
    EXPECT_EQ(view->View().getScrollY(), -10);
    view->StoreWindowProperty(stored);
    EXPECT_TRUE(stored.IsStored());
    EXPECT_EQ(stored.GetShowMode(), 0);
    EXPECT_EQ(stored.GetPosition(), TPoint(30, 40));
    EXPECT_EQ(stored.GetRect(), TArea(-20, -10, 300, 230));

    // Minimised in the record: place and size stay, the view still scrolls.
    TWndProperty minimised;
    minimised.SetDefault({2, 200, 150, -5, -6, 95, 94, 0});
    minimised.SetStored(true);
    window->ApplyPlacement(minimised);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetPosition(), TPoint(30, 40));
    EXPECT_EQ(stored.GetRect(), TArea(-5, -6, -5 + 320, -6 + 240));

    // Maximised: the record keeps the place the window returns to.
    TWndProperty maximised;
    maximised.SetDefault({1, 0, 0, 0, 0, 10, 10, 0});
    maximised.SetStored(true);
    window->ApplyPlacement(maximised);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetShowMode(), 1);
    EXPECT_EQ(stored.GetPosition(), TPoint(0, 0));
    // And a normal record takes it back out of the maximised state.
    window->ApplyPlacement(placed);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetShowMode(), 0);
    EXPECT_EQ(stored.GetPosition(), TPoint(30, 40));
    EXPECT_EQ(stored.GetRect().Width(), 320);

    // A screen set stores the window through the module windows; recalled after the window was
    // closed, the window opens again just as it was.
    view->ApplyWindowProperty(placed);
    controller.StoreScreenSet(3);
    windows.Close(a, ModuleWindowKind::kStructure);
    gui::pumpUntilIdle(20, 500);
    ASSERT_EQ(StructureWindow(a), nullptr);
    EXPECT_TRUE(controller.RecallScreenSet(3, true));
    window = StructureWindow(a);
    ASSERT_NE(window, nullptr);
    TWndProperty reopened;
    window->StorePlacement(reopened);
    EXPECT_EQ(reopened.GetShowMode(), 0);
    EXPECT_EQ(reopened.GetPosition(), TPoint(30, 40));
    EXPECT_EQ(reopened.GetRect(), TArea(-20, -10, 300, 230));
}

TEST_F(ChildWindows, TheViewMenuListsTheOpenChildWindows) {
    TSModul& a = Insert(top, MT_Instrument, "Alpha");
    TSModul& b = Insert(top, MT_Instrument, "Beta");
    TSModul::OpenStructure(a, 0);
    TSModul::OpenStructure(b, 0);
    gui::pumpUntilIdle(20, 500);
    HMENU bar = GetMenu(static_cast<HWND>(main->getHandle()));
    ASSERT_NE(bar, nullptr);
    const int menus = GetMenuItemCount(bar);
    ASSERT_GE(menus, 2);
    char caption[64] = {};
    GetMenuStringA(bar, static_cast<UINT>(menus - 2), caption, sizeof caption, MF_BYPOSITION);
    ASSERT_STREQ(caption, "&View");
    HMENU view = GetSubMenu(bar, menus - 2);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(view); ++i) {
        char text[128] = {};
        GetMenuStringA(view, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back(text);
    }
    auto listed = [&](const char* title) {
        for (const std::string& item : items)
            if (item.size() > std::strlen(title) &&
                item.compare(item.size() - std::strlen(title), std::string::npos, title) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(listed("Alpha - Structure"));
    EXPECT_TRUE(listed("Beta - Structure"));

    SendMessageA(MdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(Handle(StructureWindow(a))), 0);
    gui::pumpUntilIdle(20, 500);
    items.clear();
    for (int i = 0; i < GetMenuItemCount(view); ++i) {
        char text[128] = {};
        GetMenuStringA(view, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back(text);
    }
    EXPECT_FALSE(listed("Alpha - Structure"));
    EXPECT_TRUE(listed("Beta - Structure"));
}

// The main menu's edit and insert commands go to the active structure window: Insert > module type
// lands in its structure, Select All and Delete act on it, each one step; Ctrl+Z takes the delete
// back. A new instrument's structure window opens at (75, 75), 450 x 400.
TEST_F(ChildWindows, TheMainMenuActsOnTheActiveStructureWindow) {
    // As the program's start does.
    InstallStructureViewHooks();
    TSModul& instrument = Insert(top, MT_Instrument, "Lead");
    TSModul::OpenStructure(instrument, 0);
    TessornWindow* window = StructureWindow(instrument);
    ASSERT_NE(window, nullptr);
    RECT frame{};
    GetWindowRect(Handle(window), &frame);
    MapWindowPoints(HWND_DESKTOP, MdiClient(), reinterpret_cast<POINT*>(&frame), 2);
    EXPECT_EQ(frame.left, 75);
    EXPECT_EQ(frame.top, 75);
    EXPECT_EQ(frame.right - frame.left, 450);
    EXPECT_EQ(frame.bottom - frame.top, 400);
    Activate(Handle(window));
    const HWND frameWindow = static_cast<HWND>(main->getHandle());
    const auto command = [&](int id) {
        SendMessageA(frameWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
        gui::pumpUntilIdle(20, 500);
    };
    const int children = instrument.mNumChildren;
    command(5000 + MT_Adder);
    ASSERT_EQ(instrument.mNumChildren, children + 1);
    EXPECT_EQ(instrument.mppChild[children]->mType, MT_Adder);
    EXPECT_EQ(ensemble->GetUndoManager().GetUndoName(), "Insert Module");
    auto* view = dynamic_cast<StructViewBase*>(&window->GetView()->View());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->FindBoxOf(*instrument.mppChild[children]), nullptr) << "the inserted module's box";

    command(1554);
    EXPECT_NE(instrument.mppChild[children]->mSelected, 0);
    command(1553);
    EXPECT_EQ(instrument.mNumChildren, 0);
    EXPECT_EQ(ensemble->GetUndoManager().GetUndoName(), "Delete Modules/Wires");
    ensemble->Undo();
    EXPECT_EQ(instrument.mNumChildren, children + 1);
}

// Files dropped on the window as the window library hands on a drop from the shell: a drag over
// the window, then the drop when the window accepted it.
bool DropFileOn(TessornWindow* window, const QX::GP::FileName& file) {
    QX::UIA::DragDropFileNameData names;
    names.push_back(file);
    const bool dropped =
        QX::UIA::DragDropManager::dropImmediately(window, QX::UIA::kFileNameDragFormat, &names, 20, 20);
    gui::pumpUntilIdle(20, 500);
    return dropped;
}

TEST_F(ChildWindows, AnEnsembleDroppedOnTheEnsemblesStructureWindowOpensButNotOnAnInstruments) {
    const fs::path folder = fs::temp_directory_path() / "tessorn_child_window_drop";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Insert(top, MT_Instrument, "Dropped");
    const QX::GP::FileName file = enstest::PlatformNameOf(folder / "Song.ens");
    ASSERT_TRUE(controller.SaveEnsembleFile(file));
    controller.CreateEmptyEnsemble();
    top = ensemble->mpTopModule;
    ensemble->MarkSaved();
    TSModul& other = Insert(top, MT_Instrument, "Other");
    ensemble->MarkSaved();

    TSModul::OpenStructure(other, 0);
    EXPECT_FALSE(DropFileOn(StructureWindow(other), file));
    EXPECT_EQ(controller.GetEnsemblePath().baseName(), "Untitled Ensemble") << "an instrument's window";

    // The file's arrangement has the structure window closed; the window that takes the drop is
    // still in use by the drag and stays open.
    TSModul::OpenStructure(*top, 0);
    EXPECT_TRUE(DropFileOn(StructureWindow(*top), file));
    EXPECT_NE(StructureWindow(*top), nullptr);
    EXPECT_EQ(controller.GetEnsemblePath().fileName(), "Song.ens");
    ASSERT_GE(top->mNumChildren, 1);
    bool found = false;
    for (int i = 0; i < top->mNumChildren; ++i)
        found = found || std::string(top->mppChild[i]->mName.GetText()) == "Dropped";
    EXPECT_TRUE(found);
    fs::remove_all(folder);
}

TEST_F(ChildWindows, TheBrowserAndTheSnapshotWindowAreMdiChildrenThatComeBackAfterTheUserClosedThem) {
    ChildParts parts;
    controller.SetControllerParts(&parts);
    controller.CreateToolWindows();
    struct Case {
        const char* title;
        void (TTessorn::*show)();
        bool (TTessorn::*isOpen)() const;
    };
    for (const Case& c :
         {Case{"Browser", &TTessorn::ShowBrowser, &TTessorn::IsBrowserOpen},
          Case{"Snapshots", &TTessorn::ShowSnapshotWindow, &TTessorn::IsSnapshotWindowOpen}}) {
        SCOPED_TRACE(c.title);
        EXPECT_FALSE((controller.*c.isOpen)());
        (controller.*c.show)();
        EXPECT_TRUE((controller.*c.isOpen)());
        HWND child = FindWindowExA(MdiClient(), nullptr, nullptr, c.title);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(IsWindowVisible(child));
        EXPECT_NE(SendMessageA(child, WM_GETICON, ICON_BIG, 0), 0);
        SendMessageA(MdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        gui::pumpUntilIdle(20, 500);
        EXPECT_FALSE(IsWindow(child));
        EXPECT_FALSE((controller.*c.isOpen)());
        (controller.*c.show)();
        EXPECT_TRUE((controller.*c.isOpen)());
        EXPECT_NE(FindWindowExA(MdiClient(), nullptr, nullptr, c.title), nullptr);
    }
    controller.Exit();
}

TEST_F(ChildWindows, TheSnapshotWindowTakesItsColumnWidthAndLinkFromTheSettingsAndWritesThemUnlessQuitting) {
    const char* const names[] = {"SnapShot WndProp NameColumnWidth", "SnapShot ContentProp SnapLink",
                                 "SnapShot WndProp Visible"};
    SetSettingInt(TStr(names[0]), 120);
    SetSettingInt(TStr(names[1]), 0);
    ChildParts parts;
    controller.SetControllerParts(&parts);
    controller.CreateToolWindows();
    auto* form = dynamic_cast<SnapshotMainForm*>(controller.GetToolWindow(kSnapshotWindow));
    ASSERT_NE(form, nullptr);
    controller.ShowSnapshotWindow();
    ASSERT_TRUE(form->IsWindowShown());
    SnapshotFormCore& content = form->GetContent();
    EXPECT_EQ(content.GetNameColumnWidth(), 120);
    EXPECT_EQ(controller.IsSnapshotLinked(), 0);

    // The column widened (the program step drags it) and the window destroyed: its values are
    // written.
    const auto widen = [&](int32_t width) { content.SetNameColumnWidth(width); };
    const auto destroy = [&] {
        HWND child = FindWindowExA(MdiClient(), nullptr, nullptr, "Snapshots");
        ASSERT_NE(child, nullptr);
        SendMessageA(MdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        gui::pumpUntilIdle(20, 500);
        EXPECT_FALSE(IsWindow(child));
    };
    widen(150);
    controller.SetSnapshotLinked(1);
    destroy();
    EXPECT_EQ(GetSettingInt(TStr(names[0]), 0), 150);
    EXPECT_EQ(GetSettingInt(TStr(names[1]), -1), 1);

    // Shown again it keeps them; quitting, its end writes nothing.
    controller.ShowSnapshotWindow();
    EXPECT_EQ(content.GetNameColumnWidth(), 150);
    widen(170);
    form->MarkClosing();
    destroy();
    EXPECT_EQ(GetSettingInt(TStr(names[0]), 0), 150);
    controller.Exit();
    for (const char* name : names)
        DeleteSetting(TStr(name));
}

TEST(WindowIcons, TheProgramsIconsAreResourcesOfTheExecutable) {
    for (int id : {7000, 7101, 7102, 7103, 7104}) {
        HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, 32, 32, 0);
        EXPECT_NE(icon, nullptr) << id;
        if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
    }
}

} // namespace
