#include "EventForwarding.h"

#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <atomic>

namespace {

std::atomic<bool> gGlobalEventLoopDisabled{false};

// Deliveries in progress on this thread, and whether the chain was cut at the depth limit.
thread_local int tDepth = 0;
thread_local bool tCutAtDepth = false;

// A dropped event at module m: recorded once until the module's flags are reset.
void RecordCut(TSModul& module) {
    if (module.mEventLoopHit != 0) return;
    if (module.mpEnsemble != nullptr)
        module.mpEnsemble->RecordEventLoop(&module);
    else
        module.mEventLoopHit = 1;
}

bool TakesNoEvents(const TSModul& module) {
    return (module.mFlags0 & (TSModul::kF0Muted | TSModul::kF0Inactive)) != 0;
}

// What the loop test and the depth limit decide for one pair.
enum class Admission { Deliver, Dropped, StopChain };

Admission Admit(TSModul& module) {
    if (tCutAtDepth) return Admission::StopChain;
    if (module.mInEventDispatch != 0 &&
        (module.mEventLoops != 0 || gGlobalEventLoopDisabled.load(std::memory_order_relaxed))) {
        RecordCut(module);
        return Admission::Dropped;
    }
    if (tDepth >= kMaxEventDepth) {
        tCutAtDepth = true;
        RecordCut(module);
        return Admission::StopChain;
    }
    return Admission::Deliver;
}

bool HasList(const TModuleMem* source, int list) {
    return source != nullptr && source->mpModule != nullptr && source->mpListLengths != nullptr &&
           list >= 0 && list < source->mNumLists;
}

// Runs the pairs of one list; `deliver` calls the routine of one accepted pair.
template <class Deliver> void ForEachPair(TModuleMem* source, int list, Deliver deliver) {
    const bool outermost = tDepth == 0;
    for (int i = 0; i < source->mpListLengths[list]; ++i) {
        TModuleMem* target = source->mpppTargets[list][i];
        TSModul* module = target != nullptr ? target->mpModule : nullptr;
        if (module == nullptr) continue;
        const Admission admission = Admit(*module);
        if (admission == Admission::StopChain) break;
        if (admission == Admission::Dropped) continue;
        if (!TakesNoEvents(*module)) {
            module->mInEventDispatch = 1;
            ++tDepth;
            deliver(i, target);
            --tDepth;
        }
        module->mInEventDispatch = 0;
    }
    if (outermost) tCutAtDepth = false;
}

} // namespace

void ForwardEvent(TModuleMem* source, int list, std::int32_t voice, const float* value) {
    if (!HasList(source, list) || value == nullptr) return;
    ForEachPair(source, list, [source, list, voice, value](int i, TModuleMem* target) {
        if (voice >= 0 && voice < target->mNumVoices) source->mppRoutines[list][i](target, voice, *value);
    });
}

void ForwardEventAllVoices(TModuleMem* source, int list, const float* value) {
    if (!HasList(source, list) || value == nullptr) return;
    ForEachPair(source, list, [source, list, value](int i, TModuleMem* target) {
        for (std::int32_t v = 0; v < target->mNumVoices && !tCutAtDepth; ++v) {
            // The pair is read again for every voice: a routine may have changed the list.
            if (i >= source->mpListLengths[list] || source->mpppTargets[list][i] != target) break;
            source->mppRoutines[list][i](target, v, *value);
        }
    });
}

void SetGlobalEventLoopDisabled(bool disabled) {
    gGlobalEventLoopDisabled.store(disabled, std::memory_order_relaxed);
}

bool IsGlobalEventLoopDisabled() {
    return gGlobalEventLoopDisabled.load(std::memory_order_relaxed);
}

int CurrentEventDepth() {
    return tDepth;
}
