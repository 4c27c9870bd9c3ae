// TProcessList: the audio controller's process list, the routines that run once per sample frame
// in their order, and the computation of that order from the module tree.
//
// An entry is a routine, the record handed to it and the voice memory that names its module. A
// module normally has one entry; a Unit Delay (345) has two: its main step, which runs before its
// consumers, and its input step, which takes in its input after the producers of that input.
// The controller owns the list; it is changed only between blocks or while audio is stopped.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>
#include <vector>

class TSModul;
struct TModuleMem;

// The working state of a sort: the new order as it is placed, the old module of each entry, the
// Unit Delays met so far, the visited marks, the stack of the depth-first walk and the last entry of
// each voice memory. The list keeps it from one sort to the next, so that its tables keep their
// room: a sort of an unchanged structure takes no memory from the heap.
struct TProcessSort {
    std::vector<TSModul*> newModules;
    std::vector<AudioRoutine> newRoutines;
    std::vector<TModuleMem*> newRecords;
    std::vector<std::uint8_t> newInputStep;
    std::vector<TSModul*> oldModules;
    std::vector<TSModul*> pending;
    std::vector<std::int32_t*> marks;
    int placed = 0;
    int target = 0;
    // More placements than entries: the tree was inconsistent; the old order is kept.
    bool overflow = false;
    // The visited mark of the current walk: a module is visited when its mSortVisited equals it.
    // Starting a walk takes the next value, which clears every mark at once.
    std::int32_t generation = 1;

    struct Frame {
        TSModul* module;
        int nextInput;
    };
    std::vector<Frame> stack;

    // The entries of the voice memories, sorted by memory and then by entry: the last of a
    // memory's entries stands last among them.
    struct LastEntry {
        const TModuleMem* mem;
        int index;
    };
    std::vector<LastEntry> lastEntries;

    // Starts a sort of `entries` entries: the state of a new sort, the tables' room kept.
    void Begin(int entries);
    void ClearMarks();
    bool IsVisited(const TSModul* module) const;
    void MarkVisited(TSModul* module);
    // Appends the module's entry still to place (its sort routine and record) and clears it.
    void Place(TSModul* module);

    // Fills the last-entry table from the memories of the entries (entry i holds memories[i]).
    void IndexLastEntries(const std::vector<TModuleMem*>& memories);
    // The index of the memory's last entry; -1 when no entry holds it.
    int LastEntryOf(const TModuleMem* mem) const;
};

class TProcessList {
public:
    TProcessList() = default;
    TProcessList(const TProcessList&) = delete;
    TProcessList& operator=(const TProcessList&) = delete;
    virtual ~TProcessList() = default;

    int Count() const { return static_cast<int>(mRoutines.size()); }
    AudioRoutine GetRoutine(int i) const { return mRoutines[static_cast<std::size_t>(i)]; }
    TModuleMem* GetRecord(int i) const { return mRecords[static_cast<std::size_t>(i)]; }
    TModuleMem* GetMemory(int i) const { return mMemories[static_cast<std::size_t>(i)]; }
    // The module of entry i (through its voice memory); null when the entry names none.
    TSModul* GetModule(int i) const;
    // Whether entry i is a Unit Delay's input step.
    bool IsInputStep(int i) const { return mInputStep[static_cast<std::size_t>(i)] != 0; }

    // Replaces the routine of entry i (the audio controller, when a module's routine changes).
    void SetRoutine(int i, AudioRoutine routine) { mRoutines[static_cast<std::size_t>(i)] = routine; }

    // Appends an entry. inputStep marks the second entry of a Unit Delay.
    void Append(AudioRoutine routine, TModuleMem* record, TModuleMem* mem, bool inputStep = false);
    // Removes every entry of the memory; the others keep their order. Answers the number removed.
    int RemoveMemory(const TModuleMem* mem);
    void Clear();

    // The index of the entry that holds the module's voice memory; with second, of its input step
    // (a Unit Delay's second entry). -1 when there is none.
    int FindProcessIndex(const TSModul* module, bool second) const;

    // Recomputes the order from the tree below `top`: a depth-first walk from the modules that
    // must run (always-active modules and sinks first, then every other active module), each
    // module after the modules whose outputs it reads; a Unit Delay runs before its consumers and
    // its input step after the producers of its input. When the walks cannot place every entry
    // (an entry without module, a module with two ordinary entries, an unreachable module), the
    // old order stays. Either way the inputs that read a source running later are marked late.
    // True when the new order was taken.
    bool BuildProcessingOrder(TSModul* top);

private:
    void ProcessPendingDelays(TProcessSort& sort);
    void MarkLateSources();

    std::vector<AudioRoutine> mRoutines;
    std::vector<TModuleMem*> mRecords;
    std::vector<TModuleMem*> mMemories;
    std::vector<std::uint8_t> mInputStep;
    TProcessSort mSort;
};
