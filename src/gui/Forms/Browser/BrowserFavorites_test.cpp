// Two browsers over forms loaded from the program's form 95, sharing the favourites through the
// settings store, and the volumes of a machine whose drives the test sets, told through the volume
// manager's notifications.
#include "BrowserFormCore.h"

#include "BrowserTestSupport_test.h"

#include "BrowserSettings.h"
#include "Files/FileTypeManager_GP.h"
#include "Files/VolumeManager_GP.h"
#include "Form_KGL.h"
#include "Init_KGL.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "Threading/CriticalSection_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Node = BrowserTreeControl::Node;
using QX::GP::VolumeManager;

#if defined(_WIN32)
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

std::string SettingPathText(const char* name) {
    const TStr text = GetSettingString(TStr(name), TStr());
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// A machine whose drives and home folder the test sets.
class TestDrives : public VolumeManager::DriveSource {
public:
    // A test fills this before VolumeManager::init and edits it later to move drives in and out.
    std::vector<std::pair<std::string, int>> drives; // root, system drive type
    std::string home;
    // Answers in the form of the Windows drive list: each root ends in a zero byte and one more
    // ends the list, so "A:\" and "C:\" give "A:\", 0, "C:\", 0, 0. Without drives it is empty.
    std::string logicalDriveStrings() override {
        std::string text;
        for (const auto& d : drives)
            text += d.first + '\0';
        if (!text.empty()) text += '\0';
        return text;
    }
    int driveType(const std::string& root) override {
        // Compares the drive letter only, so the roots must not be empty; a letter not in the list
        // is of unknown kind.
        for (const auto& d : drives)
            if (d.first[0] == root[0]) return d.second;
        return VolumeManager::kDriveUnknown;
    }
    std::string homeFolder() override { return home; }
};

// One browser: its form loaded from the resources and its content.
struct Browser {
    explicit Browser(QX::KGL::ResourceManager& resources) {
        // The form already exists here, as default member initialisers run before the
        // constructor's body. The core is connected first, then the form is loaded, and OnLoad
        // comes last because it needs the loaded controls.
        core = std::make_unique<BrowserFormCore>(nullptr, *form);
        form->setResourceManager(&resources);
        // Only kept here; the fixture's open() checks it.
        loaded = form->loadFromResource(BrowserFormCore::kFormId);
        form->updateAppearance();
        core->OnLoad();
    }
    ~Browser() {
        // The core goes while the form and its controls still exist.
        core.reset();
        form->deleteAllControls();
    }
    QX::KGL::ButtonMenuControl& menu() const {
        return *dynamic_cast<QX::KGL::ButtonMenuControl*>(form->getControl(BrowserFormCore::kDisksMenu));
    }
    // The menu as it opens: its entries' texts ("" a separator).
    std::vector<std::string> open() {
        QX::KGL::MenuOpeningRecord opening{0, nullptr, &menu().getMenu()};
        // Despite its name, this is the code that OnDisksMenuEvent treats as the menu being about
        // to open. It rebuilds the entries, so they are read only afterwards.
        core->controlChanged(BrowserFormCore::kDisksMenu, QX::KGL::kNotifyMenuClosed, &opening);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < menu().getMenu().getItemCount(); ++i)
            texts.push_back(menu().getMenu().getItem(i)->text);
        return texts;
    }
    // The entry chosen from the open menu, as the menu button reports it.
    void choose(int32_t entry) {
        // The qualified call sets the value through the base class, past any override in the menu
        // button. The event that would follow a real choice is then sent by hand.
        menu().SwitchControl::setValue(entry);
        QX::KGL::SwitchEvent event{QX::KGL::kNotifyValueChanged, nullptr, entry};
        core->controlChanged(BrowserFormCore::kDisksMenu, QX::KGL::kNotifyValueChanged, &event);
    }
    void select(Node* node) { browsertest::SelectNode(*core, node); }
    void expand(Node* node) { browsertest::ExpandNode(*core, node); }
    // Only the nodes directly below the tree's root, in the order the tree keeps them.
    std::vector<std::string> roots() const {
        std::vector<std::string> texts;
        for (const auto& root : core->GetTree()->getRoot()->children)
            texts.push_back(root->text);
        return texts;
    }
    Node* root(const std::string& text) const { return child(core->GetTree()->getRoot(), text); }
    static Node* child(Node* node, const std::string& text) { return browsertest::ChildNamed(node, text); }

    // Declared before core, so it is built first and destroyed last; core holds a reference to it.
    std::unique_ptr<QX::KGL::Form> form = std::make_unique<QX::KGL::Form>();
    std::unique_ptr<BrowserFormCore> core;
    bool loaded = false;
};

class BrowserFavoritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        libraries.Start();
        // A fatal failure inside Start() returns only from that call, so it has to be asked for
        // here before going on.
        if (HasFatalFailure()) return;
        // Remembered so that TearDown stops the pool only if this fixture started it.
        startedPool = !QX::GP::isCriticalSectionPoolStarted();
        ASSERT_TRUE(QX::GP::startCriticalSectionPool());
        ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Browser Favourites Test", "Tsn4"));
        // Settings left by a run that broke off would otherwise be read by the first browser.
        Clean();
        // The list is shared by the whole process and would carry favourites over from the test
        // before.
        browser::Favorites().clear();

        root = fs::temp_directory_path() /
               ("tessorn-favs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // The comma in the name is deliberate: the label must lose it and the path must keep it.
        fs::create_directories(root / "Drum, Loops" / "Kicks");
        fs::create_directories(root / "Pads");
        // A plain file beside the Kicks folder; the first test expects the tree to show only the
        // folder.
        std::ofstream(root / "Drum, Loops" / "one.wav") << "x";
        // The Home root stands for the test's folder; no drive has a root there.
        drives.home = root.string() + kSep;
        // Only set here. Each test calls VolumeManager::init itself, after filling in its drives.
        VolumeManager::setDriveSource(&drives);
    }
    void TearDown() override {
        // The browsers go first, while the volume manager and the registry still work: on leaving
        // they take themselves off the listeners and write the last favourite. Clean() then
        // deletes that value too.
        browsers.clear();
        VolumeManager::exit();
        VolumeManager::setDriveSource(nullptr);
        browser::Favorites().clear();
        Clean();
        QX::GP::Registry::destroy();
        if (startedPool) QX::GP::stopCriticalSectionPool();
        fs::remove_all(root);
        libraries.End();
    }
    static void Clean() {
        QX::GP::Registry* store = QX::GP::Registry::instance();
        if (store == nullptr) return;
        std::vector<std::string> names = {
            "Browser Favorites Magic",     "Browser Num Favorites",           "BrowserLastFavorite",
            "Browser Current Files Path",  "Browser Current Intruments Path", "Browser Current Macros Path",
            "Browser Current Modules Path"};
        // Covers favourites 1 to 4; the tests here use no more than two. A test with more must
        // raise this, or its settings would stay behind.
        for (int i = 1; i <= 4; ++i) {
            for (const char* format : {"Browser Favorite %d Path", "Browser Favorite %d Label",
                                       "Browser Current Favorite %d Path"}) {
                char name[64];
                std::snprintf(name, sizeof name, format, i);
                names.push_back(name);
            }
        }
        for (const std::string& name : names) {
            store->deleteValue(name.c_str(), false);
            store->deleteValue(name.c_str(), true);
        }
    }
    Browser& open() {
        // Held through unique_ptr, so references handed out earlier stay valid when the vector
        // grows for a second browser.
        browsers.push_back(std::make_unique<Browser>(libraries.resources));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a reference.
        EXPECT_TRUE(browsers.back()->loaded);
        EXPECT_TRUE(browsers.back()->core->IsLoaded());
        return *browsers.back();
    }

    browsertest::Libraries libraries;
    TestDrives drives;
    fs::path root;
    std::vector<std::unique_ptr<Browser>> browsers;
    bool startedPool = false;
};

TEST_F(BrowserFavoritesTest, AFavoriteAddedInOneBrowserShowsInAnotherWithABlankForItsComma) {
    ASSERT_TRUE(VolumeManager::init());
    Browser& first = open();
    Browser& second = open();
    // No drives are set, so the home folder is the only root.
    ASSERT_EQ(first.roots(), std::vector<std::string>{" Home"});
    Node* home = first.root(" Home");
    // Expanding comes first, so that the folder can be looked up among the children of Home.
    first.expand(home);
    Node* drums = Browser::child(home, "Drum, Loops");
    ASSERT_NE(drums, nullptr);
    first.select(drums);

    // The first browser offers Add for the selected folder; the second, nothing selected in it
    // that is a folder of its own choosing, still lists only "Disks" then.
    EXPECT_EQ(first.open(), (std::vector<std::string>{"Disks", "", "Add to Favorites"}));
    // Entry 0 is Disks, 1 the separator and 2 the Add command.
    first.choose(2);
    EXPECT_EQ(GetSettingInt(TStr("Browser Num Favorites"), 0), 1);
    // The comma becomes a blank beside the one already there, hence two blanks; the path below
    // keeps its comma.
    EXPECT_EQ(SettingPathText("Browser Favorite 1 Label"), "Drum  Loops");
    EXPECT_EQ(SettingPathText("Browser Favorite 1 Path"), (root / "Drum, Loops").string());
    EXPECT_EQ(first.menu().getValue(), 0) << "the menu keeps showing the Disks tree";

    // The other browser reloads the favourites as its menu opens: one entry for the folder.
    EXPECT_EQ(second.open(), (std::vector<std::string>{"Disks", "Drum  Loops"}));
    second.choose(1);
    EXPECT_EQ(second.core->ShownFavorite(), 1);
    ASSERT_EQ(second.roots(), std::vector<std::string>{"Drum  Loops"});
    Node* favorite = second.root("Drum  Loops");
    EXPECT_TRUE(favorite->expanded);
    // Only Kicks: the file one.wav has no node in the tree.
    ASSERT_EQ(favorite->children.size(), 1u);
    EXPECT_EQ(favorite->children[0]->text, "Kicks");
    EXPECT_EQ(BrowserFormCore::LastFavorite(), 1);

    // The favourite's tree navigates in its own history; removing the favourite shows the Disks
    // tree again.
    second.select(favorite->children[0].get());
    // Compares addresses: the browser must use the history inside the shared favourite and not a
    // copy.
    EXPECT_EQ(second.core->GetHistory(), &browser::Favorites()[0].history);
    EXPECT_EQ(second.open(), (std::vector<std::string>{"Disks", "Drum  Loops", "", "Add to Favorites",
                                                       "Remove Favorite Drum  Loops"}));
    // With one favourite the separator moves to 2, Add to 3 and Remove to 4.
    second.choose(4);
    EXPECT_TRUE(browser::Favorites().empty());
    // The default of 9 tells a stored 0 from a missing setting.
    EXPECT_EQ(GetSettingInt(TStr("Browser Num Favorites"), 9), 0);
    EXPECT_EQ(second.roots(), std::vector<std::string>{" Home"});
    EXPECT_EQ(BrowserFormCore::LastFavorite(), 0);
    // Its folder is still selected, yet Add is missing, because this opening reloaded the changed
    // list.
    EXPECT_EQ(first.open(), (std::vector<std::string>{"Disks"})) << "the first browser reloads too";
}

TEST_F(BrowserFavoritesTest, TheLastFavoriteIsReadByTheFirstBrowserAndWrittenWhenTheLastGoes) {
    ASSERT_TRUE(VolumeManager::init());
    SetSettingString(TStr("Browser Favorite 1 Path"), TStr((root / "Pads").string().c_str()));
    SetSettingString(TStr("Browser Favorite 1 Label"), TStr("Pads"));
    // This folder is never created, so the entry has to drop out when the menu is built.
    SetSettingString(TStr("Browser Favorite 2 Path"), TStr((root / "Gone").string().c_str()));
    SetSettingString(TStr("Browser Favorite 2 Label"), TStr("Gone"));
    SetSettingInt(TStr("Browser Num Favorites"), 2);
    SetSettingInt(TStr("Browser Favorites Magic"), 7);
    // The Pads favourite opens at its remembered path... which names a folder no longer there:
    // the tree shows its root.
    SetSettingString(TStr("Browser Current Favorite 1 Path"), TStr("Pads\\Old"));

    struct Case {
        int stored;
        int shown;
    } const cases[] = {{1, 1}, {5, 0}, {-3, 0}, {2, 0}};
    // With Gone dropped one favourite remains, so only 0 and 1 are valid: 5, -3 and even 2 fall
    // back to the Disks tree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetSettingInt(TStr("BrowserLastFavorite"), c.stored);
        // Gives 18, 22, 14 and 19, a different magic in each round and never the 7 stored above.
        SetSettingInt(TStr("Browser Favorites Magic"), 7 + c.stored + 10);
        Browser& browser = open();
        EXPECT_EQ(browser.core->ShownFavorite(), c.shown);
        EXPECT_EQ(browser.menu().getMenu().getItemCount(), 2)
            << "Disks and Pads: the missing folder is dropped";
        EXPECT_EQ(browser.roots(), (std::vector<std::string>{c.shown == 1 ? "Pads" : " Home"}));
        // Destroys the only browser, which is the moment the last favourite is written. The next
        // round's browser is then again a first one and reads the setting.
        browsers.clear();
        EXPECT_EQ(GetSettingInt(TStr("BrowserLastFavorite"), 99), c.shown) << "written when the last went";
        EXPECT_EQ(GetSettingInt(TStr("Browser Num Favorites"), 0), 2) << "the registry keeps it until a save";
    }
}

TEST_F(BrowserFavoritesTest, OnlyTheBrowserThatNavigatedWritesARememberedPath) {
    ASSERT_TRUE(VolumeManager::init());
    SetSettingString(TStr("Browser Current Macros Path"), TStr("Kept\\Path"));
    // Stored paths use backslashes and begin with the root's text, blank included, whatever
    // separator the host has.
    SetSettingString(TStr("Browser Current Files Path"), TStr(" Home\\Pads"));
    Browser& first = open();
    Browser& second = open();
    // The remembered path opened the tree there.
    ASSERT_NE(first.core->GetShownNode(), nullptr);
    EXPECT_EQ(first.core->GetShownNode()->text, "Pads");
    Node* home = second.root(" Home");
    // Navigating makes the second browser the owner of the files path, so its save below is the
    // one that replaces the stored value.
    second.select(home);
    first.core->SaveCurrentPaths();
    EXPECT_EQ(SettingPathText("Browser Current Files Path"), " Home\\Pads") << "the first did not navigate";
    second.core->SaveCurrentPaths();
    EXPECT_EQ(SettingPathText("Browser Current Files Path"), " Home");
    // Neither browser owns the macros record, so both saves passed it over.
    EXPECT_EQ(SettingPathText("Browser Current Macros Path"), "Kept\\Path") << "a tab never visited";
}

TEST_F(BrowserFavoritesTest, VolumesGetTheirKindsAndFollowArrivalAndRemoval) {
    // A: and E: are both removable, but only A: counts as a floppy. U: stands for a kind that gets
    // no root.
    drives.drives = {{"A:\\", VolumeManager::kDriveRemovable}, {"C:\\", VolumeManager::kDriveFixed},
                     {"D:\\", VolumeManager::kDriveCdRom},     {"E:\\", VolumeManager::kDriveRemovable},
                     {"N:\\", VolumeManager::kDriveRemote},    {"U:\\", VolumeManager::kDriveUnknown}};
    ASSERT_TRUE(VolumeManager::init());
    Browser& browser = open();
    // The icons are those SetVolumeIcon gives: 1 for Home, 2 fixed, 3 CD, 4 removable and 0 for
    // the network drive.
    struct Root {
        std::string text;
        int32_t kind;
        int32_t icon;
    };
    const auto rootsAre = [&](const std::vector<Root>& expected) {
        // Ends the lambda on a different count, so the loop cannot index past the children.
        ASSERT_EQ(browser.roots().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const Node* node = browser.core->GetTree()->getRoot()->children[i].get();
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(node->text, expected[i].text);
            EXPECT_EQ(BrowserTreeControl::ItemOf(node)->kind, expected[i].kind);
            EXPECT_EQ(node->icon, expected[i].icon);
        }
    };
    // No root for the floppy drive A: nor for the drive of unknown kind; the home folder first.
    rootsAre({{" Home", 8, 1}, {"C:", 9, 2}, {"D:", 12, 3}, {"E:", 10, 4}, {"N:", 11, 0}});
    // The node reads " Home", while its item holds the real folder without the trailing separator.
    EXPECT_EQ(BrowserTreeControl::ItemOf(browser.root(" Home"))->Text(), root.string());
    // Home, C:, D:, E:, N: and U: make six: U: is known although it has no root.
    EXPECT_EQ(BrowserFormCore::KnownVolumes().size(), 6u) << "floppies are not kept";

    // The CD's root selected and shown; the CD taken out, then another put in.
    browser.select(browser.root("D:"));
    ASSERT_EQ(browser.core->GetShownNode(), browser.root("D:"));
    // Index 2 is D:, the CD drive.
    drives.drives.erase(drives.drives.begin() + 2);
    VolumeManager::volumeChanged(QX::GP::kVolumeRemoved, QX::GP::Volume{"D:", 0, 'D', {}});
    rootsAre({{" Home", 8, 1}, {"C:", 9, 2}, {"E:", 10, 4}, {"N:", 11, 0}});
    // The removed root was the one shown, so the shown node and the list must both be empty now.
    EXPECT_EQ(browser.core->GetShownNode(), nullptr);
    EXPECT_EQ(browser.core->GetList()->getRowCount(), 0);
    drives.drives.push_back({"F:\\", VolumeManager::kDriveCdRom});
    // F: must come between E: and N:, so a new root is sorted in and not simply appended.
    VolumeManager::volumeChanged(QX::GP::kVolumeArrived, QX::GP::Volume{"F:", 0, 'F', {}});
    rootsAre({{" Home", 8, 1}, {"C:", 9, 2}, {"E:", 10, 4}, {"F:", 12, 3}, {"N:", 11, 0}});

    // A drive that reports its arrival again keeps one root; when the whole list changed, the
    // volumes are read again.
    drives.drives = {{"C:\\", VolumeManager::kDriveFixed}};
    // C: is already known and has its root, so nothing changes, although the other drives are gone
    // from the source by now.
    VolumeManager::volumeChanged(QX::GP::kVolumeArrived, QX::GP::Volume{"C:", 0, 'C', {}});
    rootsAre({{" Home", 8, 1}, {"C:", 9, 2}, {"E:", 10, 4}, {"F:", 12, 3}, {"N:", 11, 0}});
    // A removal with an empty name means that the whole list changed. The reading that follows
    // finds only Home and C:, so E:, F: and N: lose their roots.
    browser.core->onVolumeChanged(QX::GP::kVolumeRemoved, QX::GP::VolumeInfo{});
    rootsAre({{" Home", 8, 1}, {"C:", 9, 2}});
}

TEST_F(BrowserFavoritesTest, UpOnTheHomeRootGoesToItsParentInTheDisksTree) {
#if defined(_WIN32)
    // The drive holding the test's folder must have a root, or the home folder could not be found
    // in the Disks tree.
    drives.drives = {{root.root_name().string() + "\\", VolumeManager::kDriveFixed}};
#endif
    ASSERT_TRUE(VolumeManager::init());
    Browser& browser = open();
    // The length of 3 is given because a plain literal would end at the zero byte that replaced
    // the separator.
    EXPECT_EQ(BrowserFormCore::ReplaceSeparator(std::string("a") + kSep + "b"), std::string("a\0b", 3));
    Node* home = browser.root(" Home");
    ASSERT_NE(home, nullptr);
    browser.select(home);
    // The Up switch is usually of no use on a root, but RootOutsideDisksTree answers true for
    // Home, which has a parent on the disk.
    EXPECT_TRUE(browser.form->getControl(BrowserFormCore::kUpSwitch)->isVisible()) << "a root, but Home";
#if defined(_WIN32)
    // The folder is found under its drive's root, and its parent is shown.
    ASSERT_TRUE(browser.core->GoUp());
    ASSERT_NE(browser.core->GetShownNode(), nullptr);
    EXPECT_EQ(browser.core->GetShownNode()->text, root.parent_path().filename().string());
    EXPECT_EQ(browser.core->GetTree()->getSelectedNode(), browser.core->GetShownNode());
#else
    // The host has no drive that holds the folder: it is not found, and nothing more happens.
    EXPECT_FALSE(browser.core->GoUp());
    // The failed search leaves the Disks tree as it was, with Home as its only root.
    EXPECT_EQ(browser.roots(), std::vector<std::string>{" Home"});
#endif
}

} // namespace
