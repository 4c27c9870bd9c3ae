// The browser's favourites, its Disks menu, the remembered paths of its tabs and the volumes of
// its Disks tree.
#include "BrowserFormCore.h"
#include "BrowserLists.h"

#include "BrowserSettings.h"
#include "Files/FileSystem_GP.h"
#include "PopupMenu_KGL.h"
#include "Settings.h"

#include <algorithm>

// The live browsers.
std::vector<BrowserFormCore*> gBrowsers;

namespace {

using Node = BrowserTreeControl::Node;

using browser::kPathSeparator;

// The Disks menu entry last chosen and the known volumes, shared by all browsers.
int32_t gLastFavorite = 0;
// Filled by ReadVolumes and then kept up to date by onVolumeChanged. Each browser makes its own
// tree roots from this one list, so a volume can be known here while a browser still lacks its
// root.
std::vector<QX::GP::VolumeInfo> gVolumes;

// The browsers that last navigated in the shared records of the Disks, Modules, Instr. and Macros
// tabs (only they write the remembered path back).
struct PathOwners {
    // The owners are only compared by address, never followed. Null means that no live browser has
    // navigated in that record.
    const void* files = nullptr;
    const void* modules = nullptr;
    const void* instruments = nullptr;
    const void* macros = nullptr;
};
PathOwners gOwners;

constexpr const char* kFilesPathKey = "Browser Current Files Path";
// The spelling is part of the stored key; changing it would lose the paths already saved under it.
constexpr const char* kInstrumentsPathKey = "Browser Current Intruments Path";
constexpr const char* kMacrosPathKey = "Browser Current Macros Path";
constexpr const char* kModulesPathKey = "Browser Current Modules Path";
// The number is the favourite's position counted from 1, so a remembered path belongs to a
// position in the list and not to a folder.
constexpr const char* kFavoritePathKey = "Browser Current Favorite %d Path";
constexpr const char* kLastFavoriteKey = "BrowserLastFavorite";

bool FolderExists(const std::string& path) {
    return !path.empty() && QX::GP::FileSystem::isDirectory(path);
}

// A folder path without its trailing separator (a drive's root keeps it).
std::string WithoutTrailingSeparator(const std::string& path) {
    // "D:\Loops\" becomes "D:\Loops", but "C:\" stays, since "C:" alone would not name the root
    // folder. A path that is just one separator stays as well.
    if (path.size() > 1 && path.back() == kPathSeparator && path[path.size() - 2] != ':')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string StoredText(const TStr& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

void LoadPath(const TStr& key, BrowserTreeControl::History& history) {
    const std::string stored = StoredText(GetSettingString(key, TStr()));
    // A missing or empty setting leaves the history as it was.
    if (!stored.empty()) BrowserTreeControl::AppendPath(history, browser::PathFromStored(stored));
}

void SavePath(const TStr& key, const BrowserTreeControl::History& history) {
    // An empty history has no current path, so nothing is written and the stored value survives.
    if (history.cursor >= history.paths.size()) return;
    SetSettingString(key, TStr(browser::StoredPathText(history.paths[history.cursor]).c_str()));
}

// The volume manager's volumes, floppy drives left out.
void ReadVolumes() {
    // Starts from nothing, so volumes that have gone since the last reading drop out.
    gVolumes.clear();
    for (int i = 0; i < QX::GP::VolumeManager::getCount(); ++i) {
        QX::GP::VolumeInfo volume;
        if (QX::GP::VolumeManager::getVolume(i, volume) && (volume.type & QX::GP::kVolumeFloppy) == 0)
            gVolumes.push_back(volume);
    }
}

// Signed, to compare with menu values. Entry 0 of the menu is the Disks tree and favourite i has
// entry i + 1, so the entries 0 up to and including this count are valid choices.
int32_t FavoriteCount() {
    return static_cast<int32_t>(browser::Favorites().size());
}

} // namespace

// ---- The browsers ----

void BrowserFormCore::RegisterBrowser() {
    // Must run before push_back: an empty list marks the first browser, and only that one reads
    // the setting. Later browsers take the shared value, which may have changed since.
    if (gBrowsers.empty()) gLastFavorite = GetSettingInt(TStr(kLastFavoriteKey), 0);
    gBrowsers.push_back(this);
}

void BrowserFormCore::UnregisterBrowser() {
    // Taken off the listeners before anything else, so that no volume notice reaches a browser
    // that is going away.
    QX::GP::VolumeManager::removeListener(this);
    std::erase(gBrowsers, this);
    // A later browser must not be taken for this one.
    for (const void** owner : {&gOwners.files, &gOwners.modules, &gOwners.instruments, &gOwners.macros})
        if (*owner == this) *owner = nullptr;
    for (browser::Favorite& favorite : browser::Favorites())
        if (favorite.owner == this) favorite.owner = nullptr;
    // The counterpart of the reading in RegisterBrowser: the value is written once, when the last
    // browser has left the list.
    if (gBrowsers.empty()) SetSettingInt(TStr(kLastFavoriteKey), gLastFavorite);
}

int32_t BrowserFormCore::LastFavorite() {
    return gLastFavorite;
}

bool BrowserFormCore::LoadDisksAndFavorites() {
    QX::GP::VolumeManager::addListener(this);
    RescanVolumes();
    if (!LoadFavorites()) {
        LoadCurrentPaths();
        return false;
    }
    // Comes before the range check below because it may take out favourites whose folder is gone.
    // With two stored and one of them dropped, the count is 1, and a stored entry 2 falls back to
    // 0.
    RebuildDisksMenu(false, nullptr);
    // A stored entry beyond the favourites (or below the menu) shows the Disks tree.
    if (gLastFavorite < 0 || gLastFavorite >= FavoriteCount() + 1) gLastFavorite = 0;
    LoadCurrentPaths();
    if (mpDisksMenu != nullptr) mpDisksMenu->setValue(gLastFavorite);
    // Only the Disks tab, or no tab yet (-1), shows the result at once; a browser on another tab
    // keeps what it shows.
    if (mCurrentTab != 3 && mCurrentTab != -1) return false;
    return SelectTab(3, true);
}

// ---- Favourites ----

bool BrowserFormCore::LoadFavorites() {
    if (!browser::LoadFavorites(mFavoritesMagic)) return false;
    // The list may have been filled anew, so pointers into its old elements have to be fetched
    // again.
    RepointFavoriteHistories();
    return true;
}

void BrowserFormCore::SaveFavorites() {
    browser::SaveFavorites(mFavoritesMagic);
}

void BrowserFormCore::RepointFavoriteHistories() {
    // mHistory points into an element of the favourites vector, and adding, removing or reloading
    // can move those elements. Call this after any such change. It covers all live browsers, since
    // they share the vector.
    for (BrowserFormCore* browser : gBrowsers)
        if (browser->mCurrentTab == 3 && browser->mShownFavorite > 0) browser->UseFavoriteHistory();
}

void BrowserFormCore::LoadCurrentPaths() {
    LoadPath(TStr(kFilesPathKey), mFilesPath);
    LoadPath(TStr(kInstrumentsPathKey), mInstrPath);
    LoadPath(TStr(kMacrosPathKey), mMacrosPath);
    LoadPath(TStr(kModulesPathKey), mModulesPath);
    std::vector<browser::Favorite>& favorites = browser::Favorites();
    for (size_t i = 0; i < favorites.size(); ++i)
        LoadPath(TStr(kFavoritePathKey, static_cast<int32_t>(i + 1)), favorites[i].history);
}

void BrowserFormCore::SaveCurrentPaths() {
    // Only the browser that last navigated in a record writes it. Otherwise one that merely loaded
    // the path at its start could overwrite the newer path of another.
    if (gOwners.files == this) SavePath(TStr(kFilesPathKey), mFilesPath);
    if (gOwners.instruments == this) SavePath(TStr(kInstrumentsPathKey), mInstrPath);
    if (gOwners.macros == this) SavePath(TStr(kMacrosPathKey), mMacrosPath);
    if (gOwners.modules == this) SavePath(TStr(kModulesPathKey), mModulesPath);
    const std::vector<browser::Favorite>& favorites = browser::Favorites();
    for (size_t i = 0; i < favorites.size(); ++i)
        if (favorites[i].owner == this)
            SavePath(TStr(kFavoritePathKey, static_cast<int32_t>(i + 1)), favorites[i].history);
}

void BrowserFormCore::RebuildDisksMenu(bool offerAdd, const std::string* removeLabel) {
    const browser::DisksMenu menu = browser::BuildDisksMenu(offerAdd, removeLabel, FolderExists);
    // Favourites whose folder went may have been taken out.
    RepointFavoriteHistories();
    // Kept even without a menu control; OnDisksMenuEvent compares the chosen value with these
    // positions.
    mSeparatorEntry = menu.separator;
    mAddEntry = menu.add;
    mRemoveEntry = menu.remove;
    if (mpDisksMenu == nullptr) return;
    // Read before the items are replaced, then put back if it still names the Disks tree or a
    // favourite. If entry 3 was shown and two favourites remain, the menu goes to 0.
    const int32_t shown = mpDisksMenu->getValue();
    mpDisksMenu->setItems(menu.text);
    mpDisksMenu->setValue(shown >= 0 && shown <= FavoriteCount() ? shown : 0);
}

bool BrowserFormCore::OnDisksMenuEvent(int32_t code, void* /*data*/) {
    if (mpDisksMenu == nullptr) return false;
    if (code == QX::KGL::kNotifyMenuClosed) {
        // About to open.
        if (LoadFavorites()) {
            // After a reload the menu opens with neither Add nor Remove; they are worked out only
            // when the favourites did not change.
            RebuildDisksMenu(false, nullptr);
            return true;
        }
        const BrowserTreeItemRef* selected = BrowserTreeControl::ItemOf(mpTree->getSelectedNode());
        const bool offerAdd = selected != nullptr && IsFolderKind(selected->kind);
        std::string label;
        bool offerRemove = false;
        if (mCurrentTab == 3 && mShownFavorite >= 1 && mShownFavorite <= FavoriteCount()) {
            const browser::Favorite& favorite = browser::Favorites()[static_cast<size_t>(mShownFavorite - 1)];
            // Remove is offered only while the favourite's folder exists.
            offerRemove = FolderExists(favorite.path);
            // A copy, because RebuildDisksMenu may take favourites out of the vector and the
            // reference would then be stale.
            label = favorite.label;
        }
        RebuildDisksMenu(offerAdd, offerRemove ? &label : nullptr);
        return true;
    }
    if (code != QX::KGL::kNotifyValueChanged) return true;
    const int32_t chosen = mpDisksMenu->getValue();
    // Entry 0 and the favourites switch the tree. The command entries come after them and are
    // handled below.
    if (chosen >= 0 && chosen <= FavoriteCount()) {
        SelectTab(3, true);
        gLastFavorite = chosen;
        return true;
    }
    // The test for a negative value keeps "nothing chosen" from matching an entry position that is
    // itself negative.
    if (chosen >= 0 && chosen == mAddEntry) {
        AddFavorite();
        return true;
    }
    if (chosen >= 0 && chosen == mRemoveEntry) {
        RemoveFavorite();
        return true;
    }
    return false;
}

void BrowserFormCore::AddFavorite() {
    Node* node = mpTree->getSelectedNode();
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    // The menu shows the entry it showed before the command.
    mpDisksMenu->setValue(mCurrentTab == 3 && mShownFavorite > 0 ? mShownFavorite : 0);
    if (item == nullptr || !IsFolderKind(item->kind)) return;
    // Stored without the trailing separator, the form AddFavoriteRoot also uses for the root it
    // builds.
    const std::string path = WithoutTrailingSeparator(FolderPathOfItem(node));
    if (path.empty()) return;
    // Starts with an empty history and no owner, so SaveCurrentPaths writes nothing for it until a
    // browser navigates there. The push may move the vector's elements, hence the repointing right
    // after.
    browser::Favorites().push_back({path, browser::FavoriteLabel(node->text), {}, nullptr});
    RepointFavoriteHistories();
    SaveFavorites();
}

void BrowserFormCore::RemoveFavorite() {
    std::vector<browser::Favorite>& favorites = browser::Favorites();
    if (mShownFavorite < 1 || mShownFavorite > FavoriteCount()) return;
    // Entry 1 is element 0. The favourites behind it move down by one, so pointers to their
    // histories go stale until RepointFavoriteHistories has run.
    favorites.erase(favorites.begin() + (mShownFavorite - 1));
    mpDisksMenu->setValue(0);
    SaveFavorites();
    RepointFavoriteHistories();
    SelectTab(3, true);
    gLastFavorite = 0;
}

void BrowserFormCore::AddFavoriteRoot() {
    if (mShownFavorite < 1 || mShownFavorite > FavoriteCount()) return;
    const browser::Favorite& favorite = browser::Favorites()[static_cast<size_t>(mShownFavorite - 1)];
    if (!FolderExists(favorite.path)) return;
    Node* root = mpTree->AddItemNode(mpTree->getRoot(), favorite.label, true);
    if (root == nullptr) return;
    const std::string path = WithoutTrailingSeparator(favorite.path);
    // The node shows the label, while its item keeps the real path.
    BrowserTreeControl::ItemOf(root)->SetText(kFavoriteFolder, path);
    root->expanded = true;
    // The subfolders are added at once, because the root is already marked as expanded.
    AddFolderNodes(path, root, kFavoriteFolder, false);
    root->icon = 5;
    root->openIcon = 6;
}

// The pointer is good only until the favourites vector changes. Null, while the Disks entry is
// shown, makes ClaimOpenPath do nothing.
void BrowserFormCore::UseFavoriteHistory() {
    if (mShownFavorite >= 1 && mShownFavorite <= FavoriteCount())
        mHistory = &browser::Favorites()[static_cast<size_t>(mShownFavorite - 1)].history;
    else
        mHistory = nullptr;
}

// The record in use is recognised by its address, and the browser calling last takes it over from
// any other. SaveCurrentPaths later relies on that.
void BrowserFormCore::ClaimOpenPath() {
    if (mHistory == nullptr) return;
    if (mHistory == &mFilesPath) {
        gOwners.files = this;
    } else if (mHistory == &mModulesPath) {
        gOwners.modules = this;
    } else if (mHistory == &mInstrPath) {
        gOwners.instruments = this;
    } else if (mHistory == &mMacrosPath) {
        gOwners.macros = this;
    } else if (mCurrentTab == 3 && mShownFavorite >= 1 && mShownFavorite <= FavoriteCount()) {
        browser::Favorite& favorite = browser::Favorites()[static_cast<size_t>(mShownFavorite - 1)];
        if (mHistory == &favorite.history) favorite.owner = this;
    }
}

std::string BrowserFormCore::ReplaceSeparator(const std::string& path) {
    std::string replaced = path;
    // Zero bytes become the separators that FindNodeByPath is told to split at: "C:\Loops" turns
    // into "C:", a zero byte and "Loops".
    std::replace(replaced.begin(), replaced.end(), kPathSeparator, '\0');
    return replaced;
}

bool BrowserFormCore::RootOutsideDisksTree(const Node* node) const {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    // Only a node directly below the tree's invisible root can count.
    if (item == nullptr || !mpTree->IsRootContainer(node->parent)) return false;
    if (item->kind == kHomeFolder) return true;
    // A favourite's folder counts only while a favourite is shown; in the Disks tree itself there
    // is nothing to relocate.
    return item->kind == kFavoriteFolder && !(mCurrentTab == 3 && mShownFavorite <= 0);
}

Node* BrowserFormCore::RelocateIntoDisksTree(Node* node) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    if (item == nullptr) return nullptr;
    // Taken before SelectTab changes the tree; the old node and its item are not touched after
    // that.
    const std::string path = ReplaceSeparator(WithoutTrailingSeparator(item->Text()));
    // The earlier value is restored at the end instead of false, so a call made during another
    // update does not end that update too soon.
    const bool updating = mUpdating;
    mUpdating = true;
    mpDisksMenu->setValue(0);
    SelectTab(3, true);
    gLastFavorite = mpDisksMenu->getValue();
    Node* found = nullptr;
    // A failed search counts as no node at all, whatever it left in found.
    if (!mpTree->FindNodeByPath(found, '\0', path, false)) found = nullptr;
    if (found != nullptr) mpTree->selectOnly(found);
    mUpdating = updating;
    return found;
}

// ---- Volumes ----

bool BrowserFormCore::DisksTreeShown() const {
    // All four conditions must hold before onVolumeChanged may touch volume roots; a favourite's
    // tree or another tab has none to change.
    return IsLoaded() && mCurrentTab == 3 && mShownFavorite <= 0 && mDisksFolder.empty();
}

const std::vector<QX::GP::VolumeInfo>& BrowserFormCore::KnownVolumes() {
    return gVolumes;
}

// 0 means that the volume gets no root: AddVolumeRoot skips it, though it stays in the list of
// known volumes.
int32_t BrowserFormCore::VolumeItemKind(int32_t driveType) {
    switch (driveType) {
    case QX::GP::kVolumeFixed:
        return kFixedFolder;
    case QX::GP::kVolumeCdRom:
        return kCdFolder;
    case QX::GP::kVolumeRemovable:
        return kRemovableFolder;
    case QX::GP::kVolumeNetwork:
        return kNetworkFolder;
    case QX::GP::kVolumeHome:
        return kHomeFolder;
    default:
        return 0;
    }
}

void BrowserFormCore::SetVolumeIcon(Node* node, int32_t kind) {
    if (node == nullptr) return;
    switch (kind) {
    case kHomeFolder:
        node->icon = 1;
        break;
    case kFixedFolder:
        node->icon = 2;
        break;
    case kCdFolder:
        node->icon = 3;
        break;
    case kRemovableFolder:
        node->icon = 4;
        break;
    // Network volumes have no case of their own and get icon 0 here.
    default:
        node->icon = 0;
        break;
    }
    node->openIcon = node->icon;
}

void BrowserFormCore::RescanVolumes() {
    ReadVolumes();
    AddVolumeRoots();
}

void BrowserFormCore::AddVolumeRoots() {
    for (const QX::GP::VolumeInfo& volume : gVolumes)
        AddVolumeRoot(volume);
}

void BrowserFormCore::AddVolumeRoot(const QX::GP::VolumeInfo& volume) {
    if (!IsLoaded()) return;
    const int32_t kind = VolumeItemKind(volume.type);
    if (kind == 0) return;
    std::string element = volume.name;
    std::string text = volume.name;
    if (kind == kHomeFolder) {
        // The folder without its trailing separator; the blank sorts the root first.
        if (volume.folder.size() < 2) return;
        // Cuts the last character without looking at it, so the folder must end in a separator:
        // "/home/me/" becomes "/home/me".
        element = volume.folder.substr(0, volume.folder.size() - 1);
        text = " Home";
    }
    Node* root = mpTree->AddItemNode(mpTree->getRoot(), text, true);
    if (root == nullptr) return;
    BrowserTreeControl::ItemOf(root)->SetText(kind, element);
    SetVolumeIcon(root, kind);
}

void BrowserFormCore::onVolumeChanged(int mode, const QX::GP::VolumeInfo& volume) {
    const bool shown = DisksTreeShown();
    if (mode == QX::GP::kVolumeArrived && !volume.name.empty()) {
        // Every browser hears the arrival, and a drive may report it again: the shared list takes
        // a volume once, and its root is added once.
        const bool known = std::any_of(gVolumes.begin(), gVolumes.end(),
                                       [&](const QX::GP::VolumeInfo& v) { return v.id == volume.id; });
        bool rooted = false;
        if (IsLoaded())
            for (const auto& root : mpTree->getRoot()->children)
                rooted = rooted || root->text == volume.name;
        // Independent of whether the volume is known: the first browser told of an arrival enters
        // it in the shared list, and the next one still needs a root in its own tree.
        if (shown && !rooted) AddVolumeRoot(volume);
        if (!known) gVolumes.push_back(volume);
    } else if (mode == QX::GP::kVolumeRemoved && !volume.name.empty()) {
        // Each browser that hears of the removal runs this; after the first there is nothing left
        // to erase, which does no harm.
        std::erase_if(gVolumes, [&](const QX::GP::VolumeInfo& known) { return known.id == volume.id; });
        if (shown) {
            Node* gone = nullptr;
            for (const auto& root : mpTree->getRoot()->children)
                if (root->text == volume.name) gone = root.get();
            if (gone != nullptr) {
                bool showsGone = false;
                // Walks from the shown node up to the top, so a folder deep inside the removed
                // volume is noticed as well as its root.
                for (const Node* n = mpShownNode; n != nullptr; n = n->parent)
                    showsGone = showsGone || n == gone;
                if (showsGone) {
                    mpList->clear();
                    // Must be cleared before removeNode, or it would point to a node that no
                    // longer exists.
                    mpShownNode = nullptr;
                }
                // The item references go before the nodes that hold them: first FreeItemRefs, then
                // the root's own item, whose pointer is zeroed so that it cannot be used again,
                // and the node last.
                BrowserTreeControl::FreeItemRefs(gone);
                delete BrowserTreeControl::ItemOf(gone);
                gone->data = 0;
                mpTree->removeNode(gone);
            }
        }
    } else if (mode == QX::GP::kVolumeRemoved) {
        // The whole list changed.
        if (shown) {
            // The old roots must go first, or the rescan would add a second set beside them.
            ClearTreeAndList();
            RescanVolumes();
        } else {
            ReadVolumes();
        }
    } else {
        return;
    }
    if (IsLoaded()) mpTree->invalidate(0);
}
