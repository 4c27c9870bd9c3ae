/*
 * Keeps a panel view on its form's timer while it is attached; mTimerJoined makes a repeated
 * attach join once and a detach leave only a timer that was joined.
 */
#include "Base2DView.h"

#include "Form_KGL.h"
#include "TSModul.h"

Base2DView::Base2DView(TSModul* module) : TessornKGLControl<CtrlView>(module) {}

Base2DView::~Base2DView() = default;

void Base2DView::Update() {
    if (TSModul* module = GetModule()) module->UpdatePanelViews(4);
}

void Base2DView::attach(QX::KGL::Form* form) {
    TessornKGLControl<CtrlView>::attach(form);
    if (form != nullptr && !mTimerJoined) {
        subscribeTimer(0, 0);
        mTimerJoined = true;
    }
}

void Base2DView::detach() {
    // The timer is left first, before the base class detaches the control.
    if (mTimerJoined) unsubscribeTimer(0);
    mTimerJoined = false;
    TessornKGLControl<CtrlView>::detach();
}

int Base2DView::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer) Update();
    return TessornKGLControl<CtrlView>::handleEvent(code, record);
}
