/*
 * Hands one refusal from the sending thread to the showing thread through an atomic state: the
 * release store in note publishes the plain fields, and the acquiring exchange in showPending
 * makes them readable.
 */
#include "OscOversizeNotice.h"

#include "TMessageText.h"

#include <cstdio>

void OscOversizeNotice::note(const char* address, std::size_t slotSize) {
    if (mState.load(std::memory_order_acquire) != kNone) return;
    std::snprintf(mAddress, sizeof mAddress, "%s", address != nullptr ? address : "");
    mSlotSize = slotSize;
    mState.store(kNoted, std::memory_order_release);
}

bool OscOversizeNotice::showPending() {
    int expected = kNoted;
    // The state stays at kShown afterwards, so a second call fails this exchange and note drops
    // later refusals.
    if (!mState.compare_exchange_strong(expected, kShown, std::memory_order_acq_rel)) return false;
    TMessageText message(kOscPacketTooLargeMessage);
    message.SetArg(1, TStr(mAddress));
    char size[24];
    std::snprintf(size, sizeof size, "%zu", mSlotSize);
    message.SetArg(2, TStr(size));
    MessageOkMsg(message);
    return true;
}
