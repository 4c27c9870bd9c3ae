// RecentFileList: the ensembles opened or saved last, most recent first, at most eight, kept in the
// settings store as the strings "File1" (most recent) to "File8". The File menu shows them; the
// item of entry i carries the command kFirstCommand + i.
#pragma once

#include "ControllerParts.h"
#include "Files/FileName_GP.h"

#include <cstdint>
#include <deque>
#include <string>

namespace QX::GP {
class Registry;
}
namespace QX::UIA {
class HMenu;
}

class RecentFileList : public IRecentFiles {
public:
    static constexpr int kMaxEntries = 8;
    static constexpr int32_t kFirstCommand = 1021;

    // The list over a settings store (null: the library-wide store, if any).
    explicit RecentFileList(QX::GP::Registry* store = nullptr) : mpStore(store) {}
    RecentFileList(const RecentFileList&) = delete;
    RecentFileList& operator=(const RecentFileList&) = delete;
    // Saves the list when it was loaded (Detach).
    ~RecentFileList() override;

    // The file becomes the first entry (moved there when listed); the ninth entry drops out.
    void Add(const QX::GP::FileName& file) override;
    const std::deque<QX::GP::FileName>& Entries() const { return mEntries; }
    // The entry of a menu command; null when the command names no entry.
    const QX::GP::FileName* EntryOfCommand(int32_t command) const;
    const QX::GP::FileName* Entry(int32_t index) const override {
        return index >= 0 ? EntryOfCommand(kFirstCommand + index) : nullptr;
    }

    // Replaces the entries by the stored ones (empty values skipped).
    void Load();
    // Writes the entries as "File1".."File<n>" and deletes the values after them.
    void Save();
    // Loads the list once (the menu attach); Detach saves it and forgets the attachment.
    void Attach();
    void Detach();
    bool IsAttached() const { return mAttached; }

    // The controller's attach at start (the menu when the platform has menus) and detach at exit.
    void AttachToMenu(void* menuBar) override;
    void DetachFromMenu() override { Detach(); }

#ifdef _WIN32
    // The menu attach, once: the menu of the menu bar (submenus searched) that holds the item
    // kFirstCommand (the placeholder "<none>") becomes the list's menu, then the list is loaded.
    // False when already attached or when the bar has no such item (the list is loaded then too).
    bool CreateMenu(const QX::UIA::HMenu& menuBar);
    // Item i shows entry i shortened, with the command kFirstCommand + i (replaced in place or
    // appended); the items of commands without an entry go, the placeholder too.
    void RebuildMenu();
    bool RebuildMenuOf(QX::UIA::MenuItems* popup) override;
#endif

    // The text of a menu item: a path whose first and last backslashes lie at least six apart
    // keeps the part up to the first and from the last, with "..." between.
    static std::string ShortenedPath(const std::string& path);

private:
    QX::GP::Registry* Store() const;

    QX::GP::Registry* mpStore;
    std::deque<QX::GP::FileName> mEntries;
    bool mAttached = false;
    // The menu that shows the entries (belongs to the menu bar; null: none).
    void* mpMenu = nullptr;
};
