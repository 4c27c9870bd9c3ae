/*
 * Keeps the browser's sort choices and favourites in the program's settings and builds the text of
 * the disks menu. Sort values are brought into range both when read and when stored. The
 * favourites live in one shared list, and a counter in the settings tells a caller, which holds
 * the value it last saw, whether that list must be loaded again. SaveFavorites advances the
 * counter and rewrites the entries; BuildDisksMenu drops favourites whose folder is gone and
 * numbers the menu's entries.
 */
#include "BrowserSettings.h"

#include "Settings.h"

#include <algorithm>
#include <limits>

namespace browser {

namespace {

int32_t ReadColumn(const char* key, int32_t fallback) {
    const int32_t value = GetSettingInt(TStr(key), fallback);
    // A stored column outside the list's range gives the fallback, so the result is a valid column
    // as long as the fallback is one.
    return value >= 0 && value < kListColumns ? value : fallback;
}

int32_t ReadDirection(const char* key) {
    const int32_t value = GetSettingInt(TStr(key), 1);
    // Every value other than -1 reads as ascending, so a direction is never 0.
    return value == -1 ? -1 : 1;
}

std::string SettingText(const TStr& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

TStr Key(const char* format, int32_t index) {
    return TStr(format, index);
}

} // namespace

SortSettings ReadSortSettings() {
    SortSettings sort;
    sort.wireColumn = ReadColumn("CurrentWireColumnSort", 2);
    sort.wireDirection = ReadDirection("CurrentWireColumnSortDirection");
    sort.snapsColumn = ReadColumn("CurrentSnapsColumnSort", 1);
    sort.snapsDirection = ReadDirection("CurrentSnapsColumnSortDirection");
    sort.mapColumn = ReadColumn("CurrentMapColumnSort", 1);
    // This key and the one below hold a direction, although their names end like those of the
    // column keys.
    sort.fileDirection = ReadDirection("CurrentFilesColumnSort");
    sort.nameDirection = ReadDirection("CurrentStructureColumnSort");
    return sort;
}

void StoreWireSort(SortSettings& sort, int32_t column, int32_t direction) {
    // A column out of range changes nothing: the direction is not stored either, and the settings
    // keep their last valid pair.
    if (column < 0 || column >= kListColumns) return;
    sort.wireColumn = column;
    sort.wireDirection = direction == -1 ? -1 : 1;
    SetSettingInt(TStr("CurrentWireColumnSort"), sort.wireColumn);
    SetSettingInt(TStr("CurrentWireColumnSortDirection"), sort.wireDirection);
}

void StoreSnapsSort(SortSettings& sort, int32_t column, int32_t direction) {
    if (column < 0 || column >= kListColumns) return;
    sort.snapsColumn = column;
    sort.snapsDirection = direction == -1 ? -1 : 1;
    SetSettingInt(TStr("CurrentSnapsColumnSort"), sort.snapsColumn);
    SetSettingInt(TStr("CurrentSnapsColumnSortDirection"), sort.snapsDirection);
}

void StoreFilesSort(SortSettings& sort, int32_t direction) {
    sort.fileDirection = direction == -1 ? -1 : 1;
    SetSettingInt(TStr("CurrentFilesColumnSort"), sort.fileDirection);
}

void StoreStructureSort(SortSettings& sort, int32_t direction) {
    sort.nameDirection = direction == -1 ? -1 : 1;
    SetSettingInt(TStr("CurrentStructureColumnSort"), sort.nameDirection);
}

int32_t NextFavoritesMagic(int32_t stored) {
    // The result is never -1: -2 steps over it to 0, and the largest value goes to 0 because
    // adding one would overflow. A caller that starts with -1 therefore sees a difference after
    // any save.
    if (stored == -2 || stored == std::numeric_limits<int32_t>::max()) return 0;
    return stored + 1;
}

std::string FavoriteLabel(const std::string& text) {
    std::string label = text;
    // Commas separate the entries of the menu text, so a label "A,B" would become two entries and
    // shift the numbers after it; it becomes "A B".
    std::replace(label.begin(), label.end(), ',', ' ');
    return label;
}

std::vector<Favorite>& Favorites() {
    static std::vector<Favorite> favorites;
    return favorites;
}

bool LoadFavorites(int32_t& magic) {
    const int32_t stored = GetSettingInt(TStr("Browser Favorites Magic"), 0);
    // Equal counters mean that the shared list is taken as it stands, without reading the settings
    // again.
    if (stored == magic) return false;
    magic = stored;
    std::vector<Favorite>& favorites = Favorites();
    favorites.clear();
    // A count of zero or less skips the loop and leaves the list empty. The keys are numbered from
    // 1.
    const int32_t count = std::min(GetSettingInt(TStr("Browser Num Favorites"), 0), kMaxFavorites);
    for (int32_t i = 1; i <= count; ++i) {
        Favorite favorite;
        favorite.path = SettingText(GetSettingString(Key("Browser Favorite %d Path", i), TStr()));
        favorite.label = SettingText(GetSettingString(Key("Browser Favorite %d Label", i), TStr()));
        // An entry without a path or label is left out, so a favourite's position in the list can
        // differ from its key's number.
        if (!favorite.path.empty() && !favorite.label.empty()) favorites.push_back(std::move(favorite));
    }
    return true;
}

void SaveFavorites(int32_t& magic) {
    // Counts on from the stored value and not from the caller's, so a save made elsewhere is not
    // undone. The caller gets the new value, and its next LoadFavorites finds nothing to reload.
    magic = NextFavoritesMagic(GetSettingInt(TStr("Browser Favorites Magic"), 0));
    SetSettingInt(TStr("Browser Favorites Magic"), magic);
    // The old count must be read before the new one replaces it. Deleting by the old count leaves
    // no stale keys: going from 5 favourites to 3 would otherwise keep entries 4 and 5.
    const int32_t stored = std::min(GetSettingInt(TStr("Browser Num Favorites"), 0), kMaxFavorites);
    for (int32_t i = 1; i <= stored; ++i) {
        DeleteSetting(Key("Browser Favorite %d Path", i));
        DeleteSetting(Key("Browser Favorite %d Label", i));
    }
    const std::vector<Favorite>& favorites = Favorites();
    const auto count = static_cast<int32_t>(std::min(favorites.size(), static_cast<size_t>(kMaxFavorites)));
    SetSettingInt(TStr("Browser Num Favorites"), count);
    for (int32_t i = 0; i < count; ++i) {
        const Favorite& favorite = favorites[static_cast<size_t>(i)];
        SetSettingString(Key("Browser Favorite %d Path", i + 1), TStr(favorite.path.c_str()));
        SetSettingString(Key("Browser Favorite %d Label", i + 1), TStr(favorite.label.c_str()));
    }
}

DisksMenu BuildDisksMenu(bool offerAdd, const std::string* removeLabel,
                         const std::function<bool(const std::string&)>& folderExists) {
    DisksMenu menu;
    menu.text = "Disks";
    std::vector<Favorite>& favorites = Favorites();
    // Removes them from the shared list only; the settings keep these entries until the next
    // SaveFavorites.
    std::erase_if(favorites, [&](const Favorite& f) { return !folderExists(f.path); });
    for (const Favorite& favorite : favorites)
        menu.text += "," + favorite.label;
    // Entry numbers follow the commas, with the title as 0 and the favourites from 1. Two
    // favourites with both commands give separator 3, add 4 and remove 5. Each number must be
    // taken in step with the text added beside it.
    int32_t entry = static_cast<int32_t>(favorites.size()) + 1;
    if (offerAdd || removeLabel != nullptr) {
        menu.separator = entry++;
        menu.text += ",-";
    }
    if (offerAdd) {
        menu.add = entry++;
        menu.text += ",Add to Favorites";
    }
    if (removeLabel != nullptr) {
        menu.remove = entry++;
        // The label goes in as it stands, so it must already be free of commas, as FavoriteLabel
        // makes it.
        menu.text += ",Remove Favorite " + *removeLabel;
    }
    return menu;
}

std::string StoredPathText(const std::string& path) {
    std::string stored = path;
    // A zero byte would end the text wherever it is passed on as a C string, so the parts are
    // joined with backslashes for storing. PathFromStored reverses this, which gives back the same
    // path only if the parts themselves hold no backslash.
    std::replace(stored.begin(), stored.end(), '\0', '\\');
    return stored;
}

std::string PathFromStored(const std::string& stored) {
    std::string path = stored;
    std::replace(path.begin(), path.end(), '\\', '\0');
    return path;
}

} // namespace browser
