// The insert-from-file menus built from a scanned library folder: folder nesting becomes submenu
// nesting, every file an item with its command id, and the popup ids run on.
#include "InsertFileMenu.h"

#include "FileTypes.h"
#include "InstrumentLibrary.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A library folder scanned by the program's own scan. The file names are lower case, so that every
// folder (sorted by its whole path) comes before the files beside it on every platform.
class InsertFileMenus : public ::testing::Test {
protected:
    void SetUp() override {
        wasStarted = QX::GP::FileTypeManager::isStarted();
        ASSERT_TRUE(QX::GP::FileTypeManager::init());
        ASSERT_TRUE(RegisterFileTypes());
        library = fs::temp_directory_path() / "tessorn_insert_file_menu";
        fs::remove_all(library);
        for (const char* sub : {"Drums/Deep", "Empty", "Pads"})
            fs::create_directories(library / sub);
        for (const char* file : {"arp.ism", "bass.ism", "readme.txt", "Drums/kick.ism", "Drums/Deep/sub.ism",
                                 "Pads/warm.ism", "Pads/string.mdl"})
            std::ofstream(library / file) << "x";
        RebuildInstrumentLibrary(library.string());
        MacroLibraryRoot().DeleteChildren();
    }
    void TearDown() override {
        InstrumentLibraryRoot().DeleteChildren();
        fs::remove_all(library);
        UnregisterFileTypes();
        if (!wasStarted) QX::GP::FileTypeManager::exit();
    }

    // The entries as lines: "menu <title>" or "item <text>", indented by depth. Each item's id must
    // be the command id of the library file of that name.
    static void Render(const std::vector<MenuEntry>& entries, int depth, std::string& out,
                       std::vector<int32_t>& ids) {
        for (const MenuEntry& entry : entries) {
            out += std::string(static_cast<size_t>(depth) * 2, ' ');
            if (entry.kind == MenuEntry::kSubMenu) {
                out += "menu " + entry.text + "\n";
                Render(entry.items, depth + 1, out, ids);
                continue;
            }
            out += "item " + entry.text + "\n";
            ids.push_back(entry.id);
            const InstrumentMenuNode* node = InstrumentLibraryRoot().FindValue(entry.id);
            if (entry.id == kOpenInstrumentFileCommand || entry.id == kOpenMacroFileCommand) continue;
            ASSERT_NE(node, nullptr) << entry.text;
            EXPECT_EQ(node->File().baseName(), entry.text);
        }
    }

    fs::path library;
    bool wasStarted = false;
};

TEST_F(InsertFileMenus, FoldersBecomeSubmenusAndFilesItemsWithTheirIds) {
    int32_t popupId = 100;
    std::string listing;
    std::vector<int32_t> ids;
    Render(InsertFileMenuEntries(InstrumentLibraryRoot(), popupId), 0, listing, ids);
    EXPECT_EQ(listing, "menu Drums\n"
                       "  menu Deep\n"
                       "    item sub\n"
                       "  item kick\n"
                       "menu Empty\n"
                       "menu Pads\n"
                       "  item warm\n"
                       "item arp\n"
                       "item bass\n");
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()),
              (std::set<int32_t>{10000, 10001, 10002, 10003, 10004}));
    EXPECT_EQ(popupId, 104) << "one popup id per folder";
}

TEST_F(InsertFileMenus, TheWalkEndsAtTheLastPopupIdAndKeepsWhatItMade) {
    struct Case {
        int32_t first;
        const char* listing;
        int32_t last;
    } cases[] = {
        {15998, "menu Drums\n  menu Deep\n    item sub\n  item kick\n", 16000},
        // Drums takes the last id: the walk ends at Deep, before Drums' own file.
        {15999, "menu Drums\n", 16000},
        {16000, "", 16000},
    };
    for (const Case& c : cases) {
        int32_t popupId = c.first;
        std::string listing;
        std::vector<int32_t> ids;
        Render(InsertFileMenuEntries(InstrumentLibraryRoot(), popupId), 0, listing, ids);
        EXPECT_EQ(listing, c.listing) << c.first;
        EXPECT_EQ(popupId, c.last) << c.first;
    }
}

TEST_F(InsertFileMenus, TheInsertSubmenusEndWithOpen) {
    int32_t popupId = 0;
    const MenuEntry instruments = InsertFileSubMenu(true, popupId);
    EXPECT_EQ(popupId, 5) << "the submenu and its four folders";
    EXPECT_EQ(instruments.kind, MenuEntry::kSubMenu);
    EXPECT_EQ(instruments.text, "Insert Instrument");
    ASSERT_EQ(instruments.items.size(), 6u);
    EXPECT_EQ(instruments.items[4].text, "bass");
    EXPECT_EQ(instruments.items.back().text, "Open...");
    EXPECT_EQ(instruments.items.back().id, kOpenInstrumentFileCommand);

    // An empty macro library: "Open..." alone.
    const MenuEntry macros = InsertFileSubMenu(false, popupId);
    EXPECT_EQ(popupId, 6);
    EXPECT_EQ(macros.text, "Insert Macro");
    ASSERT_EQ(macros.items.size(), 1u);
    EXPECT_EQ(macros.items[0].kind, MenuEntry::kItem);
    EXPECT_EQ(macros.items[0].text, "Open...");
    EXPECT_EQ(macros.items[0].id, kOpenMacroFileCommand);
}

} // namespace
