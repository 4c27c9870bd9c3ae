// Event targets and the timer subscriptions that the application's one timer drives.
#pragma once

#include "Events_UIA.h"

namespace QX::UIA {

class EventTimerSubscription;

// Everything that receives the library's numbered events. A result of 0 means "not handled".
class EventTarget {
public:
    EventTarget() = default;
    // Does not cancel the target's subscriptions: a target that subscribed cancels them itself.
    virtual ~EventTarget() = default;

    virtual int processEvent(int code, void* record) { return handleEvent(code, record); }
    virtual int handleEvent(int /*code*/, void* /*record*/) { return 0; }

    // Event 2 every interval milliseconds (0: the application's timer period) from the application's
    // timer. The id orders the application's list, higher first. Needs the application object.
    EventTimerSubscription* subscribeTimer(int interval, int id);
    // Does nothing for null or for a subscription of another target.
    void unsubscribeTimer(EventTimerSubscription* subscription);
};

// One timer subscription. tick counts the time left down and fires event 2 at the target when it
// reaches 0, unless the tick came so late that the period counts as missed.
class EventTimerSubscription {
public:
    EventTimerSubscription(EventTarget* target, int interval, int id)
        : mInterval(interval), mTimeLeft(interval), mId(id), mTarget(target) {}

    void tick(int elapsed);
    void cancel() { mCancelled = true; }

    int getInterval() const { return mInterval; }
    int getTimeLeft() const { return mTimeLeft; }
    int getId() const { return mId; }
    EventTarget* getTarget() const { return mTarget; }
    int getUseCount() const { return mUseCount; }
    bool isCancelled() const { return mCancelled; }

private:
    friend class TimerSubscriptionList;
    int mInterval;
    int mTimeLeft;
    int mId;
    EventTarget* mTarget;
    int mUseCount = 0;
    bool mCancelled = false;
    bool mLastMissed = false;
    EventTimerSubscription* mPrev = nullptr;
    EventTimerSubscription* mNext = nullptr;
};

// The application's subscriptions, ordered by id (highest first; equal ids in the order made).
// Owns them.
class TimerSubscriptionList {
public:
    TimerSubscriptionList() = default;
    ~TimerSubscriptionList();
    TimerSubscriptionList(const TimerSubscriptionList&) = delete;
    TimerSubscriptionList& operator=(const TimerSubscriptionList&) = delete;

    EventTimerSubscription* add(EventTarget* target, int interval, int id);
    // Unlinks and deletes a subscription that is not firing; one that is firing is only marked
    // cancelled and goes after its tick.
    void remove(EventTimerSubscription* subscription);
    // Ticks every subscription in order with the elapsed time, removing the cancelled ones.
    void tick(int elapsed);
    bool empty() const { return mHead == nullptr; }
    EventTimerSubscription* first() const { return mHead; }
    static EventTimerSubscription* next(const EventTimerSubscription* s) { return s->mNext; }

private:
    void unlink(EventTimerSubscription* subscription);
    EventTimerSubscription* mHead = nullptr;
    EventTimerSubscription* mTail = nullptr;
};

// The receiver of subscribeTimer and unsubscribeTimer: the application object on Windows.
class TimerService {
public:
    virtual EventTimerSubscription* addTimerSubscription(EventTarget* target, int interval, int id) = 0;
    virtual void removeTimerSubscription(EventTimerSubscription* subscription) = 0;
    virtual int getTimerPeriod() const = 0;

protected:
    ~TimerService() = default;
};
// The service in use (null while there is no application object); set by the application.
TimerService* GetTimerService();
void SetTimerService(TimerService* service);

} // namespace QX::UIA
