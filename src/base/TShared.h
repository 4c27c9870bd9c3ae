// Notifying objects: a small signal-and-slot mechanism.
//
// A TShared is a named object that others follow. Each follower (TNotified) registers a slot (TSlot)
// with it, and the TShared calls every registered slot when it announces a change. The TShared does
// not own the slots: a follower that stops following disconnects, which removes and deletes its slot.
// A TShared does not tell its followers when it is destroyed; it must outlive their registrations.
//
// UI thread only; no lock. A handler must not add or remove slots of the TShared notifying it.
#pragma once

#include "TStr.h"

#include <vector>

class TNotified;

// The abstract receiver slot.
class TSlot {
public:
    virtual ~TSlot() = default;
    // Delivers the notification to the receiver and answers the handler's result.
    virtual int Notify() = 0;
    // The follower that owns the slot; null when the slot has no target.
    virtual TNotified* Receiver() = 0;
    virtual TStr* Name() = 0;
};

// The slot of a follower class T: calls a member function of T on its target.
template <class T> class Slot : public TSlot {
public:
    using Handler = int (T::*)();

    Slot(T* target, Handler handler, const TStr& name) : target_(target), handler_(handler), name_(name) {}

    // Answers 0 without calling anything when the slot has no target or no handler.
    int Notify() override {
        if (target_ == nullptr || handler_ == nullptr) return 0;
        return (target_->*handler_)();
    }
    TNotified* Receiver() override { return target_; }
    TStr* Name() override { return &name_; }

private:
    T* target_;
    Handler handler_;
    TStr name_;
};

class TShared {
public:
    explicit TShared(const TStr& name);
    TShared(const TShared&) = delete;
    TShared& operator=(const TShared&) = delete;
    // Empties the slot list; the slots themselves belong to their followers.
    virtual ~TShared();

    // Sets the current slot, notifies the slot and answers what it answered; the current slot is
    // what it was before afterwards (null outside a notification). A null slot answers 0.
    virtual int Perform(TSlot* slot);

    // Appends the slot (a null slot is ignored); notifies it at once when notifyNow is true.
    void AddSlot(TSlot* slot, bool notifyNow);
    // The first slot in list order whose receiver is receiver; null when none.
    TSlot* FindSlot(const TNotified* receiver) const;
    // Removes every list entry that holds the slot.
    void RemoveSlot(const TSlot* slot);
    // Removes every slot from the list.
    void DetachAll();
    // Notifies every slot in list order whose receiver is not except (null: every slot).
    void Broadcast(const TNotified* except);

    const TStr& Name() const { return name_; }
    // The slot being notified; null outside a notification.
    TSlot* CurrentSlot() const { return current_; }
    int SlotCount() const { return static_cast<int>(slots_.size()); }

private:
    TStr name_;
    std::vector<TSlot*> slots_;
    TSlot* current_ = nullptr;
};

// Registers the slot (made with new) with the shared object, without notifying it; the shared object
// keeps it until its follower disconnects. With a null shared object the slot is deleted at once.
void ConnectSlot(TShared* shared, TSlot* slot);

// The follower side; a follower class derives from it next to its other bases.
class TNotified {
public:
    virtual ~TNotified() = default;
    // Stops following shared: removes this follower's slot from it and deletes the slot. Nothing
    // happens for a null shared object or when this follower has no slot there.
    virtual void Disconnect(TShared* shared);
};
