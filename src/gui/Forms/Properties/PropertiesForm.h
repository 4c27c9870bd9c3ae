// The base of every page of the properties window and of every sub-form embedded in a page: a form
// loaded from an FRM resource whose controls are tied to the properties of one target module by
// control event handlers (ControlEventHandler.h). A page constructs its handlers as members (each
// appends itself to the page's list); the first appearance update after the load binds them, so a
// sub-form hosted by a "SubForm" control binds before its page. Every new target goes to the
// handlers in list order, then RefreshAll runs.
//
// A stacked form (PropertiesStackedForm) gathers the pages that depend on the kind of target and
// shows the one its PageFor chooses; it owns its pages.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "Control_KGL.h"
#include "Form_KGL.h"
#include "StackedForm_KGL.h"

#include <cstdint>

class TSModul;

// A target with its view selector (0: keep the current selector).
struct PropertiesTarget {
    TSModul* target = nullptr;
    int32_t selector = 0;
};

class PropertiesForm : public QX::KGL::Form,
                       public QX::KGL::ControlListener,
                       public ControlEventHandlerContainer {
public:
    PropertiesForm() = default;

    // The form's own appearance update, then BindAll with the page itself.
    void updateAppearance() override { OnLoad(); }
    virtual void OnLoad();
    // ControlEventHandlerContainer::SetTarget (target, selector).
    virtual void setTarget(const PropertiesTarget& target) { SetTarget(target.target, target.selector); }

    // Pages that wire controls by hand override this; the base handles nothing.
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return onControlEvent(controlId, code, data);
    }
    virtual bool onControlEvent(int32_t, int32_t, void*) { return false; }
};

class PropertiesStackedForm : public QX::KGL::StackedForm {
public:
    static constexpr int32_t kBothPanels = 2147483647;

    // Owns its pages; target null, selector both panels.
    PropertiesStackedForm();

    // Stores the target, and the selector when it is not 0. With a target: the page PageFor
    // chooses becomes the current page (none chosen: the current one stays), and the current
    // page gets the target and the stack's selector. A null target stops after storing: the pages
    // keep their targets and are not refreshed.
    void SetTarget(TSModul* target, int32_t selector);
    void setTarget(const PropertiesTarget& target) { SetTarget(target.target, target.selector); }
    // The current page (when it is a page of handlers) gets the stack's target and selector.
    void PassTargetToPage();
    // The page of this stack that fits the target; null: none.
    virtual QX::KGL::Form* PageFor(TSModul* target) = 0;

    TSModul* GetTarget() const { return mpTarget; }
    int32_t GetViewSelector() const { return mViewSelector; }
    void SetViewSelector(int32_t selector) { mViewSelector = selector; }

protected:
    // Adds a page loaded from its FRM resource, hidden (a page that cannot be loaded is added
    // without controls); with FRM number 0 the page keeps its own controls and runs its load step.
    void AddPage(QX::KGL::Form* page, int32_t frmId);

private:
    int AppendLoaded(QX::KGL::Form* page);

    TSModul* mpTarget = nullptr;
    int32_t mViewSelector = kBothPanels;
};
