// TimerPolledView<B>: a view on a form-library control (B is a TessornKGLControl<...> or a
// TessornKGLSubFormControl<...>) that follows a signal rather than the user: every tick of its
// form's timer runs OnTimerTick before the event goes on to B. A plain control joins its form's
// timer list while attached and leaves it when detached (leaving twice is harmless); a sub-form
// control is on that list already, for its hosted controls, from its attach to its detach.
#pragma once

#include "Events_UIA.h"
#include "Form_KGL.h"
#include "SubFormControl_KGL.h"

#include <type_traits>
#include <utility>

template <class B> class TimerPolledView : public B {
public:
    template <class... Args> explicit TimerPolledView(Args&&... args) : B(std::forward<Args>(args)...) {}

    void attach(QX::KGL::Form* form) override {
        B::attach(form);
        if constexpr (!kSubForm) {
            if (form != nullptr && !mTimerJoined) {
                this->subscribeTimer(0, 0);
                mTimerJoined = true;
            }
        }
    }
    void detach() override {
        LeaveTimer();
        B::detach();
    }
    int handleEvent(int code, void* record) override {
        if (code == QX::UIA::kEventTimer) OnTimerTick();
        return B::handleEvent(code, record);
    }

protected:
    // One tick of the form's timer.
    virtual void OnTimerTick() = 0;
    void LeaveTimer() {
        if (mTimerJoined) this->unsubscribeTimer(0);
        mTimerJoined = false;
    }

private:
    static constexpr bool kSubForm = std::is_base_of_v<QX::KGL::SubFormControl, B>;
    bool mTimerJoined = false;
};
