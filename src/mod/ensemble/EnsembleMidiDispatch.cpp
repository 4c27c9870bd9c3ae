/*
 * Holds the handler in one atomic pointer, whose acquire load sees what the installer wrote before
 * exchanging.
 */
#include "EnsembleMidiDispatch.h"

#include <atomic>

namespace {

std::atomic<MidiDispatch> gMidiDispatch{nullptr};

} // namespace

MidiDispatch SetMidiDispatch(MidiDispatch dispatch) {
    return gMidiDispatch.exchange(dispatch, std::memory_order_acq_rel);
}

MidiDispatch GetMidiDispatch() {
    return gMidiDispatch.load(std::memory_order_acquire);
}
