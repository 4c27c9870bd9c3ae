// The ensemble's list of host parameter ranges: one contiguous range of global indices per
// instrument, in ascending order, and the host parameters by global index.
#include "TEnsemble.h"

#include "AutomationCommands.h"
#include "HostParameterInfo.h"
#include "TInstr.h"
#include "TSModul.h"

#include <algorithm>
#include <string>

namespace {

// The name of an index that no instrument owns: "----", "{unused}" or "{unused<index + 1>}", as the
// count allows.
std::string UnusedParameterName(int32_t index, int32_t count) {
    // The longer forms appear only where they have room: "{unused}" is exactly 8 characters. At
    // 10, index 220 yields "{unused221}", 11 characters, which the callers cut to the count.
    if (count < 5) return "----";
    if (count <= 8) return "{unused}";
    std::string name = "{unused";
    // Widened to 64 bits because adding 1 to the highest int32_t index would overflow.
    if (count >= 10) name += std::to_string(static_cast<int64_t>(index) + 1);
    return name + "}";
}

} // namespace

// Lists an instrument and returns its range. Null, the top module's instrument and an instrument
// whose module has no parent get an empty record; one already listed gets its present record, so a
// second call changes nothing.
AutomationIdRange TEnsemble::AddAutomationInstrument(TInstr* instrument) {
    if (instrument == nullptr || (mpTopModule != nullptr && instrument == mpTopModule->mpInstr) ||
        (instrument->mpModule != nullptr && instrument->mpModule->mpParent == nullptr))
        return {};
    for (const AutomationIdRange& record : mAutomationList)
        if (record.instrument == instrument) return record;
    mAutomationCount = -1;
    const int32_t base = instrument->GetBaseAutomationId();
    if (base >= 0) {
        // The first range starting at or after the stored base is the insertion point that keeps
        // the list ascending. With ranges of 100 at 100, 200 and 300, a new one of 100 with base 0
        // ends exactly at 100 and goes in front; with base 50 it would reach 150, so it is
        // appended at 400.
        const auto next = std::find_if(mAutomationList.begin(), mAutomationList.end(),
                                       [base](const AutomationIdRange& r) { return r.first >= base; });
        // Summed in 64 bits, so that a large stored base cannot wrap and seem to fit.
        const int64_t end = static_cast<int64_t>(base) + instrument->GetMaxAutomationParameters();
        if (next == mAutomationList.end() || next->first >= end) {
            return *mAutomationList.insert(next, AutomationIdRange{base, instrument});
        }
        // The stored range would overlap the following one: the instrument goes to the end.
        instrument->ClearLastAutomationId();
    }
    int32_t first = 0;
    if (!mAutomationList.empty()) {
        const AutomationIdRange& last = mAutomationList.back();
        first = last.first + last.instrument->GetMaxAutomationParameters();
    }
    // The base is held twice, in the record and in the instrument. Lookups use the record and
    // GetAutomationCount uses the instrument, so both must be set together.
    instrument->SetBaseAutomationId(first);
    mAutomationList.push_back(AutomationIdRange{first, instrument});
    return mAutomationList.back();
}

// Shifts the later ranges down by the removed size, which keeps any gaps between them. From 0, 100
// and 120 with sizes 100, 20 and 100, removing the middle one leaves 0 and 100. The removed
// instrument keeps its own base, which AddAutomationInstrument tries first if it returns.
void TEnsemble::RemoveAutomationInstrument(const TInstr* instrument) {
    const auto it =
        std::find_if(mAutomationList.begin(), mAutomationList.end(),
                     [instrument](const AutomationIdRange& r) { return r.instrument == instrument; });
    if (it == mAutomationList.end()) return;
    const int32_t size = instrument->GetMaxAutomationParameters();
    for (auto later = it + 1; later != mAutomationList.end(); ++later) {
        later->first -= size;
        later->instrument->SetBaseAutomationId(later->first);
    }
    // Erased only after the loop, because erasing invalidates the iterators it walks with.
    mAutomationList.erase(it);
    mAutomationCount = -1;
}

// Packs the ranges behind the given instrument without gaps, for use after its size or base has
// changed. Ranges in front of it stay as they are. With takeOwnBase the record first adopts the
// base already set in the instrument; otherwise the record's start counts.
void TEnsemble::RenumberAutomationRanges(const TInstr* instrument, bool takeOwnBase) {
    mAutomationCount = -1;
    const auto it =
        std::find_if(mAutomationList.begin(), mAutomationList.end(),
                     [instrument](const AutomationIdRange& r) { return r.instrument == instrument; });
    if (it == mAutomationList.end()) return;
    if (takeOwnBase) it->first = instrument->GetBaseAutomationId();
    int32_t next = it->first + instrument->GetMaxAutomationParameters();
    for (auto later = it + 1; later != mAutomationList.end(); ++later) {
        later->first = next;
        later->instrument->SetBaseAutomationId(next);
        next += later->instrument->GetMaxAutomationParameters();
    }
}

void TEnsemble::SwapAutomationInstruments(const TInstr* a, const TInstr* b) {
    if (a == b) return;
    const auto holds = [a, b](const AutomationIdRange& r) { return r.instrument == a || r.instrument == b; };
    // Searching for either instrument makes the argument order irrelevant: p is the earlier record
    // and q the later one.
    const auto p = std::find_if(mAutomationList.begin(), mAutomationList.end(), holds);
    if (p == mAutomationList.end()) return;
    const auto q = std::find_if(p + 1, mAutomationList.end(), holds);
    // Only two listed instruments change places.
    if (q == mAutomationList.end()) return;
    // The later instrument takes over the earlier start before the records trade places. The other
    // record's start is stale until the renumbering below: a at 0 with size 100 and b at 100 with
    // size 20 become b at 0 and a at 20.
    q->first = p->first;
    q->instrument->SetBaseAutomationId(p->first);
    std::swap(*p, *q);
    RenumberAutomationRanges(p->instrument, false);
}

void TEnsemble::MoveAutomationInstrumentUp(TInstr* instrument, bool undoable) {
    const auto it =
        std::find_if(mAutomationList.begin(), mAutomationList.end(),
                     [instrument](const AutomationIdRange& r) { return r.instrument == instrument; });
    if (it == mAutomationList.end()) return;
    // The first instrument has no neighbour to pass, so moving it up means closing the gap in
    // front of it. At 0 already, no command runs and no undo step appears.
    if (it == mAutomationList.begin()) {
        if (it->first == 0) return;
        RunAutomationCommand(
            this, std::make_unique<SetBaseAutomationIdCmd>(instrument, 0, "Automation Instrument Up"),
            undoable);
        return;
    }
    RunAutomationCommand(this,
                         std::make_unique<SwapAutomationInstrCmd>(instrument, (it - 1)->instrument,
                                                                  "Automation Instrument Up"),
                         undoable);
}

void TEnsemble::MoveAutomationInstrumentDown(TInstr* instrument, bool undoable) {
    const auto it =
        std::find_if(mAutomationList.begin(), mAutomationList.end(),
                     [instrument](const AutomationIdRange& r) { return r.instrument == instrument; });
    // The test for a missing instrument must come first, since it + 1 may not be formed from the
    // end iterator.
    if (it == mAutomationList.end() || it + 1 == mAutomationList.end()) return;
    RunAutomationCommand(this,
                         std::make_unique<SwapAutomationInstrCmd>(instrument, (it + 1)->instrument,
                                                                  "Automation Instrument Down"),
                         undoable);
}

// Returns one past the highest index in use, not the sum of the sizes: a single range of 100
// starting at 30 gives 130. A negative cached value means stale, so whatever changes a base, a
// size or the list has to reset it to -1.
int32_t TEnsemble::GetAutomationCount() {
    if (mAutomationCount < 0) {
        int32_t count = 0;
        for (const AutomationIdRange& record : mAutomationList)
            count = std::max(count, record.instrument->GetBaseAutomationId() +
                                        record.instrument->GetMaxAutomationParameters());
        mAutomationCount = count;
    }
    return mAutomationCount;
}

// The index is both input and output: a hit turns it into the instrument's local index, a miss
// leaves it as it was. With ranges at 0 and 100, index 119 becomes 19 in the second.
TInstr* TEnsemble::FindAutomationInstrument(int32_t& index) const {
    for (auto it = mAutomationList.rbegin(); it != mAutomationList.rend(); ++it) {
        // Comparing the difference avoids the overflow that first + size could cause, and the
        // first test keeps that difference from being negative.
        if (it->first <= index && index - it->first < it->instrument->GetMaxAutomationParameters()) {
            index -= it->first;
            return it->instrument;
        }
    }
    return nullptr;
}

// The index is passed by value, so the lookup can make it local without touching the caller's. An
// index without an owner reads as 0.
float TEnsemble::GetAutomationValue(int32_t index) const {
    const TInstr* instrument = FindAutomationInstrument(index);
    return instrument != nullptr ? instrument->GetAutomationValue(index) : 0.0f;
}

void TEnsemble::SetAutomationValue(int32_t index, float value) {
    if (TInstr* instrument = FindAutomationInstrument(index)) instrument->SetAutomationValue(index, value);
}

void TEnsemble::GetAutomationParameterName(int32_t index, char* buffer, int32_t count) const {
    // The lookup works on a copy, which keeps the global index for the name of an unused one.
    int32_t local = index;
    if (const TInstr* instrument = FindAutomationInstrument(local)) {
        instrument->GetAutomationParameterName(local, buffer, count);
        return;
    }
    CopyParameterName(UnusedParameterName(index, count), buffer, count);
}

void TEnsemble::GetAutomationProperties(int32_t index, TParameterInfo& info) const {
    int32_t local = index;
    if (const TInstr* instrument = FindAutomationInstrument(local)) {
        instrument->GetAutomationParameterInfo(local, info);
        return;
    }
    // Without room for a name the info is left untouched; the check also keeps a negative capacity
    // out of the size_t cast.
    if (info.nameCapacity > 0)
        info.name =
            UnusedParameterName(index, info.nameCapacity).substr(0, static_cast<size_t>(info.nameCapacity));
}

TSrcVar* TEnsemble::FindAutomationSource(int32_t index) const {
    const TInstr* instrument = FindAutomationInstrument(index);
    return instrument != nullptr ? instrument->FindAutomationSource(index) : nullptr;
}
