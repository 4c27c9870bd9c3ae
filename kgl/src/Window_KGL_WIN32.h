// The windows that show forms: a window class of the window library joined with a manager container
// whose form manager paints into the window's back-buffer picture. The window is sized to its forms
// when it is created, copies the picture to the screen when it paints (and, with the tests' switch on,
// writes it to a file, BackBufferDump_KGL.h), drives the form manager from the application timer and
// hands every other event to the form manager.
#pragma once

#include "BackBufferDump_KGL.h"
#include "Events_UIA.h"
#include "FormManager_KGL.h"
#include "ResourceManager_KGL.h"
#include "WindowImpl_UIA.h"

#include "DeviceContext_WIN32.h"

namespace QX::KGL {

// Completes a window or dialog description from its container: the parent container's window as
// parent when none is named, the forms' size as client size when no size is given.
void CompleteDescription(QX::UIA::WindowDescription& description, ManagerContainer& container);

template <class W> class Window : public ManagerContainer, public W {
public:
    // Without a form manager the container makes and owns one; the window becomes its host.
    explicit Window(ManagerContainer* parentContainer = nullptr, FormManager* formManager = nullptr,
                    bool owns = true)
        : ManagerContainer(parentContainer, formManager, owns) {
        getFormManager()->setHost(this);
    }
    // Ends the timer subscription of a window that still exists; the window part goes before the
    // container part (which deletes an owned form manager).
    ~Window() override {
        if (mTimer != nullptr) W::unsubscribeTimer(mTimer);
        mTimer = nullptr;
    }

    QX::UIA::WindowBase* getWindow() override { return this; }
    QX::UIA::EventTarget* getEventTarget() override { return this; }

    void create(const QX::UIA::WindowDescription& description) {
        QX::UIA::WindowDescription copy = description;
        CompleteDescription(copy, *this);
        W::create(copy);
    }

    int handleEvent(int code, void* record) override {
        using namespace QX::UIA;
        int answer = W::handleEvent(code, record);
        FormManager* manager = getFormManager();
        if (code == kEventCreated) {
            if (manager != nullptr) manager->paintForms(manager->getPicture(), false);
            if (mTimer == nullptr) mTimer = W::subscribeTimer(0, -10);
        } else if (code == kEventDestroyed) {
            if (mTimer != nullptr) W::unsubscribeTimer(mTimer);
            mTimer = nullptr;
        } else if (code == kEventPaint) {
            if (manager != nullptr && record != nullptr) {
                DeviceContext* dc = static_cast<PaintEvent*>(record)->dc;
                manager->suspendPaint();
                if (dc != nullptr) dc->drawPicture(manager->getPicture());
                manager->afterPaint(record, dc);
                if (IsBackBufferDumpOn()) DumpBackBuffer(manager->getPicture(), W::getHandle());
                manager->resumePaint();
            }
            return 1;
        }
        if (manager != nullptr && manager->processEvent(code, record) != 0) answer = 1;
        return answer;
    }

private:
    QX::UIA::EventTimerSubscription* mTimer = nullptr;
};

} // namespace QX::KGL
