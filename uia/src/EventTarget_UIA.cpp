/*
 * Passes a target's timer requests to the registered service and runs the list that counts
 * subscriptions down and fires them. The list's tick calls the subscription's tick, which sends
 * the event to the target and raises the use count meanwhile. That count decides whether a removal
 * deletes at once or only marks, leaving the deletion to the list's tick. The menu event functions
 * pass their changes to the menu by command id.
 */
#include "EventTarget_UIA.h"

namespace QX::UIA {

namespace {
TimerService* gTimerService = nullptr;
} // namespace

TimerService* GetTimerService() {
    return gTimerService;
}
// The pointer is kept without ownership, so the service must be unset before it is destroyed.
void SetTimerService(TimerService* service) {
    gTimerService = service;
}

EventTimerSubscription* EventTarget::subscribeTimer(int interval, int id) {
    TimerService* service = GetTimerService();
    if (!service) return nullptr;
    return service->addTimerSubscription(this, interval, id);
}

void EventTarget::unsubscribeTimer(EventTimerSubscription* subscription) {
    if (!subscription || subscription->getTarget() != this) return;
    if (TimerService* service = GetTimerService()) service->removeTimerSubscription(subscription);
}

void EventTimerSubscription::tick(int elapsed) {
    const int previousLeft = mTimeLeft;
    mTimeLeft -= elapsed;
    if (mTimeLeft > 0) return;
    // The overshoot is dropped: with 40 ms ticks, 100 ms goes 60, 20, -20 and fires every 120 ms.
    mTimeLeft = mInterval;
    // A tick more than half a tick late skips the period, but never two periods in a row: an
    // interval just over a multiple of the tick would otherwise end every period late and never fire.
    const int lateness = elapsed - previousLeft;
    if (2 * lateness > elapsed && !mLastMissed) {
        mLastMissed = true;
        return;
    }
    mLastMissed = false;
    TimerEvent event{this, mInterval};
    // Makes a removal from inside the event mark this object instead of deleting it, since the
    // count is written again afterwards.
    ++mUseCount;
    mTarget->processEvent(kEventTimer, &event);
    --mUseCount;
}

TimerSubscriptionList::~TimerSubscriptionList() {
    while (mHead) {
        EventTimerSubscription* s = mHead;
        mHead = s->mNext;
        delete s;
    }
}

EventTimerSubscription* TimerSubscriptionList::add(EventTarget* target, int interval, int id) {
    auto* s = new EventTimerSubscription(target, interval, id);
    EventTimerSubscription* before = mHead;
    // Passing equal ids puts the new one behind them: 0 added to 5, 0, -10 lands before -10. Null
    // means append at the tail.
    while (before && before->mId >= id)
        before = before->mNext;
    s->mNext = before;
    s->mPrev = before ? before->mPrev : mTail;
    (s->mPrev ? s->mPrev->mNext : mHead) = s;
    (before ? before->mPrev : mTail) = s;
    return s;
}

void TimerSubscriptionList::unlink(EventTimerSubscription* s) {
    (s->mPrev ? s->mPrev->mNext : mHead) = s->mNext;
    (s->mNext ? s->mNext->mPrev : mTail) = s->mPrev;
    s->mPrev = s->mNext = nullptr;
}

void TimerSubscriptionList::remove(EventTimerSubscription* subscription) {
    if (!subscription) return;
    if (subscription->mUseCount >= 1) {
        subscription->cancel();
        return;
    }
    unlink(subscription);
    delete subscription;
}

void TimerSubscriptionList::tick(int elapsed) {
    EventTimerSubscription* s = mHead;
    while (s) {
        // A subscription cancelled by an earlier one's event is removed without firing.
        if (!s->mCancelled) s->tick(elapsed);
        // Read after the tick, because the event may have deleted or inserted a neighbour.
        EventTimerSubscription* next = s->mNext;
        if (s->mCancelled) {
            unlink(s);
            delete s;
        }
        s = next;
    }
}

// ---- MenuEvent ----

void MenuEvent::setText(const char* label) {
    std::string current;
    menu->getItemText(commandId, current);
    // The shortcut starts at the tab: "Open\tCtrl+O" with the label "Close" becomes
    // "Close\tCtrl+O".
    const size_t tab = current.find('\t');
    std::string text = label ? label : "";
    if (tab != std::string::npos) text += current.substr(tab);
    menu->setItemText(commandId, text.c_str());
}

void MenuEvent::check(bool checked) {
    menu->checkItem(commandId, checked);
}

void MenuEvent::enable(bool enabled) {
    menu->enableItem(commandId, enabled);
}

} // namespace QX::UIA
