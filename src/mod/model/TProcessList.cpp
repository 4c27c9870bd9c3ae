/*
 * Reorders the flat list of processing steps so that a module runs after the modules feeding it,
 * as far as feedback allows. BuildProcessingOrder parks the routines in scratch fields of the
 * modules, walks producers depth first from the roots into the arrays of TProcessSort, and copies
 * them back only if the entry count matches. A unit delay is split: its main step goes ahead of
 * its consumers, its input step after its own producers. MarkLateSources then flags the inputs
 * whose source still runs later.
 */
#include "TProcessList.h"

#include "TreeWalk.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>
#include <iterator>

namespace {

bool IsUnitDelay(const TSModul* module) {
    return module != nullptr && module->mType == MT_UnitDelay;
}

// The order of the last-entry table: by memory, then by entry.
bool EntryBefore(const TProcessSort::LastEntry& a, const TProcessSort::LastEntry& b) {
    // std::less gives a total order even for pointers into unrelated objects, which the built-in
    // comparison does not promise and the sort needs.
    if (a.mem != b.mem) return std::less<const TModuleMem*>()(a.mem, b.mem);
    return a.index < b.index;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sort state

void TProcessSort::Begin(int entries) {
    const auto n = static_cast<std::size_t>(entries);
    newModules.assign(n, nullptr);
    newRoutines.assign(n, nullptr);
    newRecords.assign(n, nullptr);
    newInputStep.assign(n, 0);
    oldModules.assign(n, nullptr);
    pending.clear();
    marks.clear();
    stack.clear();
    stack.reserve(64);
    placed = 0;
    target = entries;
    overflow = false;
    // Starts at 1 because 0 is the value of a module that has not been visited.
    generation = 1;
}

void TProcessSort::IndexLastEntries(const std::vector<TModuleMem*>& memories) {
    lastEntries.clear();
    for (std::size_t i = 0; i < memories.size(); ++i) {
        // An entry without memory is never asked for: a source without memory is passed by.
        if (memories[i] != nullptr) lastEntries.push_back({memories[i], static_cast<int>(i)});
    }
    std::sort(lastEntries.begin(), lastEntries.end(), EntryBefore);
}

int TProcessSort::LastEntryOf(const TModuleMem* mem) const {
    if (mem == nullptr) return -1;
    // The first entry past the memory's entries; the one before it is the memory's last, if any.
    const auto past =
        std::upper_bound(lastEntries.begin(), lastEntries.end(), LastEntry{mem, INT_MAX}, EntryBefore);
    // With a memory at entries 2 and 5, the step back from `past` lands on 5. A memory without
    // entries lands on a different memory or finds nothing before it, and gives -1.
    if (past == lastEntries.begin() || std::prev(past)->mem != mem) return -1;
    return std::prev(past)->index;
}

void TProcessSort::ClearMarks() {
    // Raising the generation makes every older mark stale at once, without touching the modules.
    // Zero is skipped on wrap-around because it stands for unvisited.
    ++generation;
    if (generation == 0) generation = 1;
}

bool TProcessSort::IsVisited(const TSModul* module) const {
    return module->mSortVisited == generation;
}

void TProcessSort::MarkVisited(TSModul* module) {
    module->mSortVisited = generation;
}

// Clearing the routine is what marks a module as placed: the walks pass by modules without one, so
// its main step cannot enter the order twice. It is cleared on overflow too.
void TProcessSort::Place(TSModul* module) {
    if (placed >= target) {
        overflow = true;
    } else {
        newModules[static_cast<std::size_t>(placed)] = module;
        newRoutines[static_cast<std::size_t>(placed)] = module->mSortRoutine;
        newRecords[static_cast<std::size_t>(placed)] = module->mpSortRecord;
        newInputStep[static_cast<std::size_t>(placed)] = 0;
        ++placed;
    }
    module->mSortRoutine = nullptr;
    module->mpSortRecord = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Module walks

bool TSModul::IsAlwaysActive() const {
    return mAlwaysActive != 0 || mType == MT_AudioOut || (mFlags2 & kF2Monitored) != 0;
}

bool TSModul::IsSink() const {
    // Modules forced active or monitored are already roots through IsAlwaysActive, so they are not
    // counted as sinks as well.
    if (mAlwaysActive != 0 || (mFlags2 & kF2Monitored) != 0) return false;
    return IsSinkType(mType);
}

// Must run after the routines are parked, since only modules holding one are collected.
void TSModul::CollectSortMarks(std::vector<int32_t*>& marks) {
    treewalk::Walk(this, [&marks](TSModul& module) {
        if (module.mSortRoutine != nullptr) marks.push_back(&module.mSortVisited);
    });
}

// Depth-first walk with its own stack, so long chains do not use up the call stack. A module is
// placed when its inputs are exhausted: for A feeding B feeding C, a walk from C stacks C, B, A
// and places A, B, C.
void TSModul::CollectProcessingOrder(TProcessSort& sort) {
    sort.stack.clear();
    sort.MarkVisited(this);
    sort.stack.push_back({this, 0});
    while (!sort.stack.empty()) {
        TProcessSort::Frame& frame = sort.stack.back();
        TSModul* module = frame.module;
        if (frame.nextInput < module->mNumInPorts) {
            const TInPort* input = module->mppInPort[frame.nextInput++];
            TSModul* source = input != nullptr && input->mpResolvedSource != nullptr
                                  ? input->mpResolvedSource->mpMod
                                  : nullptr;
            // A null routine means the source is placed already or has no entry in the list. A
            // visited one is still on the stack, so the wire closes a loop; skipping it ends the
            // walk, and the reader runs before that source.
            if (source == nullptr || source->mSortRoutine == nullptr || sort.IsVisited(source)) continue;
            if (IsUnitDelay(source)) {
                // The delay's main step runs before its consumers; its own inputs wait.
                sort.pending.push_back(source);
                // Placing it at once also clears its routine, so a second consumer does not queue
                // the same delay again.
                sort.Place(source);
                continue;
            }
            sort.MarkVisited(source);
            sort.stack.push_back({source, 0}); // may move the frames: `frame` is not used after this
            continue;
        }
        // A root may have no routine, such as a delay placed earlier; its producers are still
        // walked.
        if (module->mSortRoutine != nullptr) sort.Place(module);
        sort.stack.pop_back();
    }
}

bool TSModul::CollectRoots(TProcessSort& sort, int pass) {
    bool done = sort.placed >= sort.target;
    treewalk::Walk(this, [&](TSModul& module) {
        if (done) return;
        const bool always = module.IsAlwaysActive();
        const bool sink = module.IsSink();
        // A module placed already has had its producers placed before it.
        auto walkFrom = [&sort](TSModul& root) {
            sort.ClearMarks();
            root.CollectProcessingOrder(sort);
        };
        // Pass 1 starts from always active modules and active sinks, the ends of the signal flow.
        // The other pass picks up active modules that no such root reached.
        if (pass == 1) {
            if (always) walkFrom(module);
            if (sink && !module.IsInactive()) walkFrom(module);
        } else if (!always && !sink && !module.IsInactive() && module.mSortRoutine != nullptr) {
            walkFrom(module);
        }
        if (sort.placed >= sort.target) done = true;
    });
    return done;
}

// ---------------------------------------------------------------------------------------------
// List

TSModul* TProcessList::GetModule(int i) const {
    const TModuleMem* mem = GetMemory(i);
    return mem != nullptr ? mem->mpModule : nullptr;
}

// The four arrays are parallel and must keep equal lengths; an entry is one index across all of
// them.
void TProcessList::Append(AudioRoutine routine, TModuleMem* record, TModuleMem* mem, bool inputStep) {
    mRoutines.push_back(routine);
    mRecords.push_back(record);
    mMemories.push_back(mem);
    mInputStep.push_back(inputStep ? 1 : 0);
}

// Compacts in place and keeps the order of the rest. Removing M from M, N, M leaves N and returns
// 2, so both steps of a delay go together.
int TProcessList::RemoveMemory(const TModuleMem* mem) {
    std::size_t kept = 0;
    const std::size_t n = mRoutines.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (mMemories[i] == mem) continue;
        mRoutines[kept] = mRoutines[i];
        mRecords[kept] = mRecords[i];
        mMemories[kept] = mMemories[i];
        mInputStep[kept] = mInputStep[i];
        ++kept;
    }
    mRoutines.resize(kept);
    mRecords.resize(kept);
    mMemories.resize(kept);
    mInputStep.resize(kept);
    return static_cast<int>(n - kept);
}

void TProcessList::Clear() {
    mRoutines.clear();
    mRecords.clear();
    mMemories.clear();
    mInputStep.clear();
}

int TProcessList::FindProcessIndex(const TSModul* module, bool second) const {
    if (module == nullptr || module->mpMem == nullptr) return -1;
    for (int i = 0; i < Count(); ++i)
        if (mMemories[static_cast<std::size_t>(i)] == module->mpMem && IsInputStep(i) == second) return i;
    return -1;
}

void TProcessList::ProcessPendingDelays(TProcessSort& sort) {
    const int n = Count();
    // The list grows while it is walked: delays met on the way are handled in the same loop.
    for (std::size_t p = 0; p < sort.pending.size(); ++p) {
        TSModul* delay = sort.pending[p];
        if (delay == nullptr) continue;
        sort.ClearMarks();
        delay->CollectProcessingOrder(sort); // the delay itself is placed already
        for (int j = 0; j < n; ++j) {
            // The scratch fields hold only the main step, so the input step's routine and record
            // are taken from the old list, which is still unchanged here.
            if (sort.oldModules[static_cast<std::size_t>(j)] != delay || !IsInputStep(j)) continue;
            if (sort.placed >= sort.target) {
                sort.overflow = true;
            } else {
                const auto k = static_cast<std::size_t>(sort.placed);
                sort.newModules[k] = delay;
                sort.newRoutines[k] = GetRoutine(j);
                sort.newRecords[k] = GetRecord(j);
                sort.newInputStep[k] = 1;
                ++sort.placed;
            }
            sort.oldModules[static_cast<std::size_t>(j)] = nullptr;
            break;
        }
        // Emptied so that the second call, after the other root pass, handles only delays queued
        // since the first.
        sort.pending[p] = nullptr;
    }
}

bool TProcessList::BuildProcessingOrder(TSModul* top) {
    const int n = Count();
    // Nothing is touched in this case, not even the late-source flags.
    if (n == 0 || top == nullptr) return false;
    TProcessSort& sort = mSort;
    sort.Begin(n);

    bool complete = true;
    for (int i = 0; i < n && complete; ++i) {
        TSModul* module = GetModule(i);
        if (module == nullptr) {
            complete = false; // an entry without module: the order cannot be computed
            break;
        }
        sort.oldModules[static_cast<std::size_t>(i)] = module;
        if (IsUnitDelay(module) && IsInputStep(i))
            continue; // placed after the producers of the delay's input
        module->mSortRoutine = GetRoutine(i);
        module->mpSortRecord = GetRecord(i);
    }
    if (complete) {
        top->CollectSortMarks(sort.marks);
        for (int32_t* mark : sort.marks)
            *mark = 0;
        if (sort.placed < n) top->CollectRoots(sort, 1);
        ProcessPendingDelays(sort);
        if (sort.placed < n) top->CollectRoots(sort, 0);
        ProcessPendingDelays(sort);
        // A shortfall or an overflow rejects the new order as a whole: with 5 entries and only 4
        // placed, the old list stays in force.
        complete = sort.placed == n && !sort.overflow;
    }
    if (complete) {
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            mRoutines[k] = sort.newRoutines[k];
            mRecords[k] = sort.newRecords[k];
            mMemories[k] = sort.newModules[k]->mpMem;
            mInputStep[k] = sort.newInputStep[k];
        }
    }
    // Between two sorts the scratch fields of every module are empty (the new order holds the
    // same modules as the old one).
    for (int i = 0; i < n; ++i) {
        // Runs after a failed sort too, because routines left behind would be taken for waiting
        // entries by the next one.
        if (TSModul* module = GetModule(i)) {
            module->mSortRoutine = nullptr;
            module->mpSortRecord = nullptr;
            module->mSortVisited = 0;
        }
    }
    // The flags are also recomputed when the sort failed, against the old order that remains.
    MarkLateSources();
    return complete;
}

void TProcessList::MarkLateSources() {
    const int n = Count();
    mSort.IndexLastEntries(mMemories);
    for (int i = 0; i < n; ++i) {
        TSModul* module = GetModule(i);
        if (module == nullptr || IsUnitDelay(module) || IsInputStep(i)) continue;
        for (int k = 0; k < module->mNumInPorts; ++k) {
            TInPort* input = module->mppInPort[k];
            if (input == nullptr) continue;
            input->mFlags &= ~TInPort::kLateSource;
            const TSModul* source =
                input->mpResolvedSource != nullptr ? input->mpResolvedSource->mpMod : nullptr;
            if (source == nullptr || IsUnitDelay(source) || source->mpMem == nullptr) continue;
            // A reader at entry 4 with a source whose last entry is 7 is flagged; at entry 9 it is
            // not. A module feeding itself from its only entry compares equal and stays unflagged.
            if (mSort.LastEntryOf(source->mpMem) > i) input->mFlags |= TInPort::kLateSource;
        }
    }
}
