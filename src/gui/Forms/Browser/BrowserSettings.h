// The browser's values in the settings store: the sort columns and directions of its lists, and
// the favourite folders that all browsers (and all running copies of the program) share through a
// change counter, with the remembered open path of every tab and favourite.
#pragma once

#include "BrowserTreeControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace browser {

// The list has 24 columns; a stored column outside them takes its default.
constexpr int32_t kListColumns = 24;

struct SortSettings {
    int32_t wireColumn = 2;
    int32_t wireDirection = 1;
    int32_t snapsColumn = 1;
    int32_t snapsDirection = 1;
    int32_t mapColumn = 1;
    int32_t mapDirection = 1;
    int32_t nameDirection = 1;
    int32_t fileDirection = 1;
};

// The stored sort settings; columns outside 0..23 and directions other than 1 and -1 take the
// defaults.
SortSettings ReadSortSettings();
// A column-sort click in a list of the kind: stores the list's column and direction.
void StoreWireSort(SortSettings& sort, int32_t column, int32_t direction);
void StoreSnapsSort(SortSettings& sort, int32_t column, int32_t direction);
void StoreFilesSort(SortSettings& sort, int32_t direction);
void StoreStructureSort(SortSettings& sort, int32_t direction);

// A favourite folder: its path, the label of its menu entry and root node, its history and the
// browser that last navigated in it.
struct Favorite {
    std::string path;
    std::string label;
    BrowserTreeControl::History history;
    const void* owner = nullptr;
};

// More favourites than this are not read (the stored count is not trusted).
constexpr int32_t kMaxFavorites = 1000;

// The counter value a save stores after the stored one: one more, except that -2 and the largest
// value go to 0 (-1 stays the mark of a browser that has loaded nothing).
int32_t NextFavoritesMagic(int32_t stored);
// A favourite's label from a folder's node text: a comma would split the menu text, so it becomes a
// blank.
std::string FavoriteLabel(const std::string& text);

// The shared favourites.
std::vector<Favorite>& Favorites();
// Reads the favourites when the stored counter differs from `magic` (which takes it): true then.
bool LoadFavorites(int32_t& magic);
// Stores the favourites with the next counter value, which `magic` takes.
void SaveFavorites(int32_t& magic);

// The Disks menu: "Disks", the label of every favourite whose folder exists (the others are taken
// out of the favourites), then with commands a separator, "Add to Favorites" when offered and
// "Remove Favorite <label>" when a label is given. The entry indices of the commands are -1 when
// absent.
struct DisksMenu {
    std::string text;
    int32_t separator = -1;
    int32_t add = -1;
    int32_t remove = -1;
};
DisksMenu BuildDisksMenu(bool offerAdd, const std::string* removeLabel,
                         const std::function<bool(const std::string&)>& folderExists);

// A remembered path as stored (backslashes between its elements) and in memory (NULs).
std::string StoredPathText(const std::string& path);
std::string PathFromStored(const std::string& stored);

} // namespace browser
