#include "EventForwarding.h"

#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <atomic>

namespace {

std::atomic<bool> gGlobalEventLoopDisabled{false};

// Deliveries in progress on this thread: their count and the module each one delivers to, outermost
// first.
thread_local int tDepth = 0;
thread_local TSModul* tChain[kMaxEventDepth] = {};
// While a branch is cut at the depth limit: the depth of the delivery that the branch started
// with. Every delivery deeper than that ends; the forwarding at that depth goes on with its next
// connection. -1 while nothing is cut.
thread_local int tCutDepth = -1;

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

// Whether the deliveries at the current depth belong to a branch that is being cut.
bool InCutBranch() {
    return tCutDepth >= 0 && tDepth > tCutDepth;
}

// The depth limit is reached with a delivery to the module. When the module is already on the
// chain, the event runs round a cycle: the branch from the module's first delivery on the chain is
// cut, so that a cycle that forwards to several targets cannot branch again below the cut. A
// module not on the chain (a very long chain without cycle) loses this one delivery only.
void CutAtDepthLimit(TSModul& module) {
    RecordCut(module);
    for (int d = 0; d < tDepth; ++d) {
        if (tChain[d] == &module) {
            tCutDepth = d;
            return;
        }
    }
}

// What the loop test and the depth limit decide for one pair.
enum class Admission { Deliver, Dropped };

Admission Admit(TSModul& module) {
    if (module.mInEventDispatch != 0 &&
        (module.mEventLoops != 0 || gGlobalEventLoopDisabled.load(std::memory_order_relaxed))) {
        RecordCut(module);
        return Admission::Dropped;
    }
    if (tDepth >= kMaxEventDepth) {
        CutAtDepthLimit(module);
        return Admission::Dropped;
    }
    return Admission::Deliver;
}

bool HasList(const TModuleMem* source, int list) {
    return source != nullptr && source->mpModule != nullptr && source->mpListLengths != nullptr &&
           list >= 0 && list < source->mNumLists;
}

// Runs the pairs of one list; `deliver` calls the routine of one accepted pair.
template <class Deliver> void ForEachPair(TModuleMem* source, int list, Deliver deliver) {
    for (int i = 0; i < source->mpListLengths[list] && !InCutBranch(); ++i) {
        TModuleMem* target = source->mpppTargets[list][i];
        TSModul* module = target != nullptr ? target->mpModule : nullptr;
        if (module == nullptr) continue;
        if (Admit(*module) == Admission::Dropped) continue;
        if (!TakesNoEvents(*module)) {
            module->mInEventDispatch = 1;
            tChain[tDepth++] = module;
            deliver(i, target);
            --tDepth;
            // The cut branch started here: it has ended, the next connections are served.
            if (tCutDepth == tDepth) tCutDepth = -1;
        }
        module->mInEventDispatch = 0;
    }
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
        for (std::int32_t v = 0; v < target->mNumVoices && !InCutBranch(); ++v) {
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
