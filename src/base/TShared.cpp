#include "TShared.h"

#include <algorithm>

TShared::TShared(const TStr& name) : name_(name) {}

TShared::~TShared() {
    DetachAll();
}

int TShared::Perform(TSlot* slot) {
    if (slot == nullptr) return 0;
    // Restores the previous current slot also when the handler throws or notifies again.
    struct CurrentGuard {
        TSlot*& current;
        TSlot* previous;
        ~CurrentGuard() { current = previous; }
    } guard{current_, current_};
    current_ = slot;
    return slot->Notify();
}

void TShared::AddSlot(TSlot* slot, bool notifyNow) {
    if (slot == nullptr) return;
    slots_.push_back(slot);
    if (notifyNow) Perform(slot);
}

TSlot* TShared::FindSlot(const TNotified* receiver) const {
    for (TSlot* slot : slots_)
        if (slot->Receiver() == receiver) return slot;
    return nullptr;
}

void TShared::RemoveSlot(const TSlot* slot) {
    std::erase(slots_, slot);
}

void TShared::DetachAll() {
    slots_.clear();
}

void TShared::Broadcast(const TNotified* except) {
    // By index, so that a list changed by a handler against the rules never leaves a dangling
    // iterator behind.
    for (size_t i = 0; i < slots_.size(); ++i) {
        TSlot* slot = slots_[i];
        if (except == nullptr || slot->Receiver() != except) Perform(slot);
    }
}

void ConnectSlot(TShared* shared, TSlot* slot) {
    if (shared != nullptr)
        shared->AddSlot(slot, false);
    else
        delete slot; // nobody would ever disconnect it
}

void TNotified::Disconnect(TShared* shared) {
    if (shared == nullptr) return;
    TSlot* own = shared->FindSlot(this);
    if (own == nullptr) return;
    shared->RemoveSlot(own);
    delete own;
}
