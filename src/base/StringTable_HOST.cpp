/*
 * Looks an id up in the generated table by binary search and copies its text, cut to fit, into the
 * caller's buffer.
 */
#include "StringTable.h"

#include <algorithm>
#include <cstring>

// The table generated from the resource script, sorted by id.
namespace tessorn_host {
struct StringEntry {
    unsigned id;
    const char* text;
};
extern const StringEntry kStrings[];
extern const int kStringCount;
} // namespace tessorn_host

int LoadStringIfExists(unsigned id, char* buffer, int size) {
    using tessorn_host::kStringCount;
    using tessorn_host::kStrings;
    using tessorn_host::StringEntry;
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    const StringEntry* end = kStrings + kStringCount;
    // For a missing id the search stops at the next higher id or at the end, so both are checked
    // before the entry is used.
    const StringEntry* entry =
        std::lower_bound(kStrings, end, id, [](const StringEntry& e, unsigned key) { return e.id < key; });
    if (entry == end || entry->id != id || entry->text == nullptr) return 0;
    // One byte is kept for the terminator: a size of 10 takes at most 9 characters.
    int n = static_cast<int>(std::min(std::strlen(entry->text), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, entry->text, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}
