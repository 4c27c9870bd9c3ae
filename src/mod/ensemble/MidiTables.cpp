/*
 * Changes to a table go through a copy. Add and Remove look the record up in the kind's current
 * table, build a second table with the entry added or left out, and give it to Publish, which
 * swaps it in and passes the ensemble along for the replaced one. Entries that stay keep their
 * order.
 */
#include "MidiTables.h"

#include <algorithm>

namespace {

std::vector<TMidiTableEntry>::const_iterator Find(const TMidiTable& table, const TModuleMem* record) {
    return std::find_if(table.entries.begin(), table.entries.end(),
                        [record](const TMidiTableEntry& e) { return e.record == record; });
}

} // namespace

void TMidiInTables::Publish(Kind kind, std::unique_ptr<TMidiTable> table) {
    mTables[kind].Publish(std::move(table), mpEnsemble);
}

TMidiInTables::AddResult TMidiInTables::Add(Kind kind, const TMidiTableEntry& entry, bool atFront) {
    const TMidiTable& current = Get(kind);
    // Checked before the limit, so a record already held is answered Added even when the table has
    // 128 entries.
    if (Find(current, entry.record) != current.entries.end()) {
        return AddResult::Added;
    }
    if (kind != PanelElements && current.Count() >= kMaxEntries) {
        return AddResult::Full;
    }
    auto table = std::make_unique<TMidiTable>();
    table->entries.reserve(current.entries.size() + 1);
    if (atFront) {
        table->entries.push_back(entry);
    }
    table->entries.insert(table->entries.end(), current.entries.begin(), current.entries.end());
    if (!atFront) {
        table->entries.push_back(entry);
    }
    Publish(kind, std::move(table));
    return AddResult::Added;
}

bool TMidiInTables::Remove(Kind kind, const TModuleMem* record) {
    const TMidiTable& current = Get(kind);
    const auto found = Find(current, record);
    if (found == current.entries.end()) {
        return false;
    }
    auto table = std::make_unique<TMidiTable>();
    table->entries.reserve(current.entries.size());
    table->entries.insert(table->entries.end(), current.entries.begin(), found);
    // Copying resumes one past the match, so exactly one entry drops out.
    table->entries.insert(table->entries.end(), found + 1, current.entries.end());
    Publish(kind, std::move(table));
    mWarned[kind] = false;
    return true;
}

void TMidiInTables::Clear() {
    for (int32_t k = 0; k < kKinds; ++k) {
        // An empty table is not published again, but its warning flag is still reset.
        if (Get(static_cast<Kind>(k)).Count() > 0) {
            Publish(static_cast<Kind>(k), std::make_unique<TMidiTable>());
        }
        mWarned[k] = false;
    }
}
