// The MIDI input tables of an instrument: for each kind of incoming message, the voice-memory
// records of the modules that want it, each with the routine that receives the message, and the
// list of the instrument's panel elements.
//
// The audio thread walks the tables while the user-interface thread fills and empties them. A table
// is never changed in place: every change publishes a new table (Published.h), and a replaced one
// is freed only after the processing has been rebuilt.
#pragma once

#include "Published.h"

#include <array>
#include <cstdint>
#include <vector>

class TEnsemble;
struct TModuleMem;

// What every table routine receives: the record, a number (key or controller), a value (velocity,
// pressure or controller value as 0..1), the voice and its unison rank.
using MidiInRoutine = void (*)(TModuleMem* record, std::int32_t number, float value, std::int32_t voice,
                               std::int32_t unison);

// The routine of a panel control whose remote input is on: a message with the control's remote
// number sets its value (as an increment when the control takes increments).
void PanelControlEventRoutine(TModuleMem* record, std::int32_t number, float value, std::int32_t voice,
                              std::int32_t unison);

struct TMidiTableEntry {
    TModuleMem* record = nullptr;
    MidiInRoutine routine = nullptr; // null for the tables without routines
    bool fromPanel = false;          // entered by a panel control's remote input
};

// One published table; immutable once published.
struct TMidiTable {
    std::vector<TMidiTableEntry> entries;
    std::int32_t Count() const { return static_cast<std::int32_t>(entries.size()); }
};

class TMidiInTables {
public:
    enum Kind : std::int32_t {
        NoteOn = 0,
        NoteOff,
        PolyPressure,
        Pitchbend,
        Controller,
        ChannelPressure,
        ProgramChange,
        PanelElements,
    };
    static constexpr std::int32_t kKinds = 8;
    // Entries of each table but the panel element list.
    static constexpr std::int32_t kMaxEntries = 128;

    enum class AddResult { Added, Full };

    TMidiInTables() = default;
    TMidiInTables(const TMidiInTables&) = delete;
    TMidiInTables& operator=(const TMidiInTables&) = delete;

    // The ensemble whose deferred-release list receives replaced tables; without one (no audio
    // thread can read them) replaced tables are freed at once.
    void SetEnsemble(TEnsemble* ensemble) { mpEnsemble = ensemble; }

    // Audio thread: the current table of the kind (never null).
    const TMidiTable& Get(Kind kind) const { return mTables[kind].Get(); }

    // User-interface thread. Adds the entry at the end (or at the front); a full table (except the
    // panel element list, which has no limit) refuses it. A record that the table holds already
    // keeps its one entry (the answer is Added).
    AddResult Add(Kind kind, const TMidiTableEntry& entry, bool atFront);
    // Removes the first entry of the record; answers whether there was one. Clears the table's
    // warning flag when an entry was removed.
    bool Remove(Kind kind, const TModuleMem* record);
    // Empties every table.
    void Clear();

    // The once-per-table warning for a full table.
    bool IsWarned(Kind kind) const { return mWarned[kind]; }
    void SetWarned(Kind kind) { mWarned[kind] = true; }

private:
    void Publish(Kind kind, std::unique_ptr<TMidiTable> table);

    TEnsemble* mpEnsemble = nullptr;
    std::array<TPublished<TMidiTable>, kKinds> mTables;
    std::array<bool, kKinds> mWarned{};
};
