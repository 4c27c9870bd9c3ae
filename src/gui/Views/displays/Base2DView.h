// Base2DView: the base of the panel views that draw a two-dimensional display and follow their
// module on the form's timer (the XY field, the waveform and table displays). While its control is
// on a form it is on the form's timer list; every timer event runs Update before the event goes on
// to the view's handler. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"

#include <cstdint>

class Base2DView : public TessornKGLControl<CtrlView> {
public:
    explicit Base2DView(TSModul* module);
    ~Base2DView() override;

    // One tick of the timer: brings the view up to date with its module. The base only refreshes
    // the module's views with code 4 (redraw).
    virtual void Update();

    // The form-library control: the view joins its form's timer while attached.
    void attach(QX::KGL::Form* form) override;
    void detach() override;
    int handleEvent(int code, void* record) override;

    bool IsOnTimer() const { return mTimerJoined; }

private:
    bool mTimerJoined = false;
};
