/*
 * Keeps the entries in a deque, newest at the front, and links it to the settings store through
 * the attachment: Attach loads, Detach saves, and the destructor goes through Detach. Load clears
 * the deque first, so files added before an Attach are lost to the stored ones. Menu commands
 * become entries by their distance from kFirstCommand.
 */
#include "RecentFileList.h"

#include "System/Registry_GP.h"

#include <algorithm>
#include <string>

namespace {

std::string valueName(int n) {
    return "File" + std::to_string(n);
}

} // namespace

RecentFileList::~RecentFileList() {
    Detach();
}

QX::GP::Registry* RecentFileList::Store() const {
    return mpStore != nullptr ? mpStore : QX::GP::Registry::instance();
}

void RecentFileList::Add(const QX::GP::FileName& file) {
    const auto found = std::find(mEntries.begin(), mEntries.end(), file);
    // In an empty list begin equals end, so the second test keeps that case from passing as
    // "already first".
    if (found == mEntries.begin() && found != mEntries.end()) return;
    if (found != mEntries.end()) mEntries.erase(found);
    mEntries.push_front(file);
    while (mEntries.size() > static_cast<std::size_t>(kMaxEntries))
        mEntries.pop_back();
}

const QX::GP::FileName* RecentFileList::EntryOfCommand(int32_t command) const {
    // Widened to 64 bits because the lowest int32_t minus 1021 would overflow.
    const int64_t index = static_cast<int64_t>(command) - kFirstCommand;
    if (index < 0 || index >= static_cast<int64_t>(mEntries.size())) return nullptr;
    return &mEntries[static_cast<std::size_t>(index)];
}

void RecentFileList::Load() {
    mEntries.clear();
    QX::GP::Registry* store = Store();
    if (store == nullptr) return;
    for (int n = 1; n <= kMaxEntries; ++n) {
        std::string value;
        // Gaps close up: with only File1 and File4 stored, they become entries 0 and 1.
        store->readString(valueName(n).c_str(), "", &value, QX::GP::kScopeUserThenMachine);
        if (!value.empty()) mEntries.emplace_back(value);
    }
}

void RecentFileList::Save() {
    QX::GP::Registry* store = Store();
    if (store == nullptr) return;
    for (int n = 1; n <= kMaxEntries; ++n) {
        const std::string name = valueName(n);
        if (static_cast<std::size_t>(n) <= mEntries.size())
            store->writeString(name.c_str(), mEntries[static_cast<std::size_t>(n - 1)].path(), false);
        else
            store->deleteValue(name.c_str(), false);
    }
}

void RecentFileList::Attach() {
    if (mAttached) return;
    Load();
    mAttached = true;
}

void RecentFileList::Detach() {
    if (!mAttached) return;
    mpMenu = nullptr;
    Save();
    mAttached = false;
}

std::string RecentFileList::ShortenedPath(const std::string& path) {
    const std::size_t first = path.find('\\');
    if (first == std::string::npos) return path;
    const std::size_t last = path.rfind('\\');
    // A single backslash gives a distance of 0, so such a path is kept whole.
    if (last - first < 6) return path;
    return path.substr(0, first + 1) + "..." + path.substr(last);
}
