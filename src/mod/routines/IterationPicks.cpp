/*
 * Both picks answer null while the speed is not limited, so the choice falls through to the
 * lookups asked after them; otherwise exactly one voice gets the mono form and any other count the
 * polyphonic one.
 */
#include "IterationPicks.h"

#include "EventProcessorEvents.h"
#include "MonoModifierRoutines.h"
#include "TSModul.h"

AudioRoutine PickIterationAudio(const TSModul& module, int voices) {
    if (!module.GetLimSpeed()) return nullptr;
    return voices == 1 ? &MonoIteration : &PolyIteration;
}

EventRoutine PickIterationEvent(const TSModul& module, int voices, std::int32_t) {
    if (!module.GetLimSpeed()) return nullptr;
    return voices == 1 ? &MonoIterationLimitedEvent : &IterationStartEvent;
}

namespace {

constexpr TypeRoutines kIterationTypeRows[] = {
    PickRow(MT_Iteration, &PickIterationAudio, &PickIterationEvent),
};

} // namespace

std::span<const TypeRoutines> IterationTypeRows() {
    return kIterationTypeRows;
}
