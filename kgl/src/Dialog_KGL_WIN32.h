// The dialog that shows forms: a window-library dialog whose forms live in a child window filling
// its client area; shown modal or modeless, sized to its forms.
#pragma once

#include "Dialog_UIA_WIN32.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

namespace QX::KGL {

class DialogBase : public QX::UIA::Dialog {};

class Dialog : public DialogBase, public ManagerContainer {
public:
    // The content window shares the dialog's form manager, not owning it, and is its host.
    explicit Dialog(ManagerContainer* parentContainer = nullptr, FormManager* formManager = nullptr,
                    bool owns = true);
    ~Dialog() override = default;

    QX::UIA::WindowBase* getWindow() override { return this; }
    QX::UIA::EventTarget* getEventTarget() override { return this; }
    void setFormManager(FormManager* formManager, bool owns) override;
    void setResourceManager(ResourceManager* resourceManager) override;

    // Mode 2 modeless (returns at once), 1 or 0 modal (returns when closed). 1 shown, 0 failed.
    int show(const QX::UIA::WindowDescription& description, uint32_t mode);
    // On creation a dialog shown without a size gets exactly its forms' client size, and the
    // content window is made at the forms' size, painted and given the focus; the
    // loss of the capture or the focus reaches the form manager.
    int handleEvent(int code, void* record) override;

    Window<QX::UIA::ChildWindow>& getContent() { return mContent; }

private:
    Window<QX::UIA::ChildWindow> mContent;
    // The dialog takes its forms' size: its template, in dialog units, can only come near it.
    bool mSizeFromForms = false;
};

} // namespace QX::KGL
