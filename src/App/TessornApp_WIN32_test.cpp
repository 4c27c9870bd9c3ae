// The application's start: the file the command line names and the main window's placement, and
// its exit, which empties the panel pictures' registries (the program itself under the run's display is
// tested by running it, program/ProgramRun_WIN32_test).
#include "TessornApp_WIN32.h"
#include "TessornMainWindow_WIN32.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "DirectorySettings.h"
#include "KglTestResources_test.h"
#include "PanelFonts.h"
#include "ResourcePictures.h"
#include "SharedBmp.h"
#include "System/Registry_GP.h"
#include "UiaTestProgram_test.h"
#include "WndProperty.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using QX::UIA::CommandLineInfo;

TEST(ApplicationStart, OnlyAPlainFileNameWithoutSwitchesIsOpened) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        std::string opened;
    };
    const Case cases[] = {
        {"no argument", {}, ""},
        {"a switch", {"-register"}, ""},
        {"a switch without case", {"/UnRegServer"}, ""},
        {"a switch and a file", {"/regserver", "C:\\Song.ens"}, ""},
        {"a file and a switch", {"C:\\Song.ens", "-unregister"}, ""},
        {"print switches", {"/p", "C:\\Song.ens"}, ""},
        {"a file", {"C:\\Song.ens"}, "C:\\Song.ens"},
        {"a later file replaces an earlier one", {"C:\\A.ens", "C:\\B.ens"}, "C:\\B.ens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char*> argv{const_cast<char*>("tessorn.exe")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        CommandLineInfo info;
        info.parseArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(StartupFileOf(info), c.opened);
    }
}

// The start takes the panel fonts with the settings and the exit gives them back, once each; the
// panels' resource pictures are read from then on.
TEST(ApplicationStart, TheSettingsLoadHoldsThePanelFontsUntilTheSave) {
    TBmpManager::SetResourceReader(nullptr);
    kgltest::MemoryResources resources;
    ASSERT_TRUE(resources.open(0, 0));
    auto store = QX::GP::Registry::createStore("TessornAppStartFonts");
    auto useCounts = [&] {
        std::vector<int> counts;
        for (int32_t id : IFnt::kIds) {
            const auto* entry = resources.getFontManager()->findEntry(id);
            counts.push_back(entry != nullptr ? static_cast<int>(entry->useCount) : -1);
        }
        return counts;
    };
    const std::vector<int> held(IFnt::kCount, 1), released(IFnt::kCount, 0);

    ASSERT_FALSE(AreDirectorySettingsLoaded());
    LoadSettingsAndPanelFonts(store.get(), &resources);
    EXPECT_TRUE(AreDirectorySettingsLoaded());
    EXPECT_EQ(useCounts(), held);
    EXPECT_EQ(TBmpManager::GetResourceReader(), &ReadResourcePicture);
    LoadSettingsAndPanelFonts(store.get(), &resources);
    EXPECT_EQ(useCounts(), held);

    SaveSettingsAndPanelFonts(store.get(), &resources);
    EXPECT_FALSE(AreDirectorySettingsLoaded());
    EXPECT_EQ(useCounts(), released);
    // A save without a load releases nothing.
    IFnt::AcquireAll(&resources);
    SaveSettingsAndPanelFonts(store.get(), &resources);
    EXPECT_EQ(useCounts(), held);
    IFnt::ReleaseAll(&resources);
    resources.close();
}

// The exit comes after every window and module that could show a panel picture: both registries
// are emptied then, the file pictures and the tinted ones.
TEST(ApplicationExit, ThePanelPictureRegistriesAreEmptied) {
    const auto oldReader = TBmpManager::SetResourceReader(
        [](IBmp& picture, int32_t, const char*) { return picture.create(4, 4); });
    auto file = std::make_unique<IBmp>();
    ASSERT_TRUE(file->create(2, 2));
    ASSERT_NE(TBmpManager::MakeRecord(std::move(file), TStr("C:\\pics\\knob.tga")), nullptr);
    const int client = 0;
    ASSERT_NE(TBmpManager::GetTintedPicture(93, &client, 0xff102030u, 0xff405060u), nullptr);
    ASSERT_FALSE(TBmpManager::Records().empty());
    ASSERT_FALSE(TBmpManager::TintedRecords().empty());
    {
        TessornApp app;
        app.Exit(false);
    }
    EXPECT_TRUE(TBmpManager::Records().empty());
    EXPECT_TRUE(TBmpManager::TintedRecords().empty());
    TBmpManager::SetResourceReader(oldReader);
}

TEST(MainWindowPlacement, TheFramePlacesItselfFromARecordAndStoresItsNormalPlacement) {
    uia_test::PlainAppModule module;
    module.setInstance(GetModuleHandleA(nullptr));
    ASSERT_TRUE(QX::UIA::InitAppModule());
    auto* window = new TessornMainWindow(nullptr, nullptr);
    window->Create();
    ASSERT_NE(window->getHandle(), nullptr);
    window->show(true);

    TWndProperty placed;
    placed.SetDefault({0, 60, 70, 0, 0, 500, 400, -1});
    window->ApplyPlacement(placed); // not stored: nothing
    TWndProperty stored;
    window->StorePlacement(stored);
    EXPECT_TRUE(stored.IsStored());
    EXPECT_FALSE(stored.GetPosition().x == 60 && stored.GetRect().Width() == 500);

    placed.SetStored(true);
    window->ApplyPlacement(placed);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetShowMode(), 0);
    EXPECT_EQ(stored.GetPosition().x, 60);
    EXPECT_EQ(stored.GetPosition().y, 70);
    EXPECT_EQ(stored.GetRect().left, 0);
    EXPECT_EQ(stored.GetRect().Width(), 500);
    EXPECT_EQ(stored.GetRect().Height(), 400);

    // Minimised in the record: the window stays where it is.
    TWndProperty minimised;
    minimised.SetDefault({2, 300, 300, 0, 0, 200, 100, -1});
    minimised.SetStored(true);
    window->ApplyPlacement(minimised);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetPosition().x, 60);
    EXPECT_EQ(stored.GetRect().Width(), 500);

    // Maximised: the record keeps the place the window returns to.
    TWndProperty maximised;
    maximised.SetDefault({1, 0, 0, 0, 0, 10, 10, -1});
    maximised.SetStored(true);
    window->ApplyPlacement(maximised);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetShowMode(), 1);
    EXPECT_EQ(stored.GetPosition().x, 60);
    EXPECT_EQ(stored.GetRect().Width(), 500);

    window->destroy(); // deletes itself
    QX::UIA::ShutdownAppModule();
}

} // namespace
