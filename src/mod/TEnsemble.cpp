/*
 * Keeps an ensemble's module counter, the instruments it owns until their release, and the
 * multi-source records, which refer to ports without owning them.
 */
#include "TEnsemble.h"

#include "TInstr.h"

#include <algorithm>

TEnsemble::TEnsemble() = default;

TEnsemble::~TEnsemble()
{
    ReleasePendingObjects();
}

int32_t TEnsemble::NextModuleNumber(bool advance)
{
    const int32_t number = mModuleCounter;
    if (advance) {
        ++mModuleCounter;
    }
    return number;
}

void TEnsemble::AddPendingInstrument(TInstr* instrument)
{
    if (instrument != nullptr) {
        // Ownership passes to the list here, so an instrument must be added only once; a second
        // entry would delete it twice.
        mPendingInstruments.emplace_back(instrument);
    }
}

void TEnsemble::ReleasePendingObjects()
{
    mPendingInstruments.clear();
}

void TEnsemble::AddMultiSource(TInPort* port, std::vector<TSourceIndex> sources)
{
    mMultiSources.push_back(TMultiSourceRecord{port, std::move(sources)});
}

void TEnsemble::ForgetMultiSource(const TInPort* port)
{
    std::erase_if(mMultiSources, [port](const TMultiSourceRecord& r) { return r.port == port; });
}
