/*
 * Thin adapters that give DelayLine's pick functions the plain signatures a routine table row
 * holds; arguments and answers pass through unchanged, so the choice itself is made in DelayLine.
 */
#include "DelayPicks.h"

#include "DelayLine.h"
#include "TSModul.h"

AudioRoutine PickSingleDelayAudio(const TSModul& module, int voices) {
    return DelayLine::PickSingleDelay(module, voices);
}

EventRoutine PickSingleDelayEvent(const TSModul& module, int voices, std::int32_t eventId) {
    return DelayLine::PickSingleDelayEvent(module, voices, eventId);
}

AudioRoutine PickDiffuserDelayAudio(const TSModul& module, int voices) {
    return DelayLine::PickDiffuserDelay(module, voices);
}

EventRoutine PickDiffuserDelayEvent(const TSModul& module, int voices, std::int32_t eventId) {
    return DelayLine::PickDiffuserEvent(module, voices, eventId);
}

namespace {

// A constant with static storage, so the span that DelayTypeRows hands out stays valid for the
// whole run.
constexpr TypeRoutines kDelayTypeRows[] = {
    PickRow(MT_SingleDelay, &PickSingleDelayAudio, &PickSingleDelayEvent, kServesEventModules),
    PickRow(MT_DiffuserDelay, &PickDiffuserDelayAudio, &PickDiffuserDelayEvent, kServesEventModules),
};

} // namespace

std::span<const TypeRoutines> DelayTypeRows() {
    return kDelayTypeRows;
}
