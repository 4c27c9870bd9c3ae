/*
 * Passes audio blocks, stamped with their time, to the client's callback, and calls the listener
 * registered under a name with the device's id.
 */
#include "KSADevice.h"

namespace QX::KSA {

std::int32_t KSADevice::sendMidi(const KSAShortMessage*) {
    return 0;
}

void KSADevice::deliverBlock(std::uint64_t milliseconds) {
    if (timing) {
        // bufferTime counts microseconds, so 5 ms becomes 5000.
        timing->bufferTime = milliseconds * 1000;
        block.timing = timing;
    } else {
        block.timing = nullptr;
    }
    if (audioCallback) audioCallback(&block, 0, user, user2);
}

void KSADevice::notify(const char* name) {
    if (!listeners || !*listeners) return;
    if (auto* entry = static_cast<KSAListenerEntry*>(hashFind(*listeners, name)))
        entry->function(name, id, entry->user, entry->user2);
}

} // namespace QX::KSA
