/*
 * Resolves an id in two steps: a single row of the routine table is tried first, and a family of
 * ids only when no row matches. Choose and Listed search in the same order and test the same bits,
 * so they agree on which ids count.
 */
#include "EventDispatcher.h"

#include "EventRoutineChoice.h"
#include "ModuleRoutineTable.h"

namespace {

EventRoutine Choose(std::int32_t eventId, bool poly) {
    const std::uint8_t bit = poly ? kPolyListed : kMonoListed;
    EventRoutine routine = nullptr;
    if (const EventRoutines* row = FindEventRoutines(eventId)) {
        // A row without this form's bit still ends the search; the families are not tried.
        if ((row->listed & bit) != 0) routine = poly ? row->poly : row->mono;
    } else if (const EventFamilyRoutines* family = FindEventFamily(eventId)) {
        const EventMember member = poly ? family->poly : family->mono;
        if ((family->listed & bit) != 0 && member != nullptr) routine = member(eventId - family->firstId);
    }
    return routine != nullptr ? routine : &DoNothing;
}

bool Listed(std::int32_t eventId, std::uint8_t bit) {
    if (const EventRoutines* row = FindEventRoutines(eventId)) return (row->listed & bit) != 0;
    if (const EventFamilyRoutines* family = FindEventFamily(eventId)) return (family->listed & bit) != 0;
    return false;
}

} // namespace

EventRoutine ChoosePolyEventRoutine(std::int32_t eventId) {
    return Choose(eventId, true);
}

EventRoutine ChooseMonoEventRoutine(std::int32_t eventId) {
    return Choose(eventId, false);
}

bool IsListedByPolyDispatcher(std::int32_t eventId) {
    return Listed(eventId, kPolyListed);
}

bool IsListedByMonoDispatcher(std::int32_t eventId) {
    return Listed(eventId, kMonoListed);
}
