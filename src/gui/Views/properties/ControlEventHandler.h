// The binding of a properties page's controls to the properties of the page's target module.
//
// A control event handler ties one control (by its id in the page's FRM resource) to one property:
// it shows the property's value in the control, and turns a final value the user enters into one
// undoable command (Cmd, InstrCmd) executed through the ensemble's undo manager, named after the
// handler's description. A page (a ControlEventHandlerContainer) holds its handlers in the order
// they were constructed; it binds them to its controls once after its load, hands every new target
// to them and refreshes them.
//
// Value rules of a number field: only final values change the property (a drag's steps do not);
// integer properties take the value rounded half away from zero (-0.5 gives -1, 0.49 gives 0,
// 126.5 gives 127); a value that is NaN, infinite, outside the field's range or outside the
// integer range is refused (handled, nothing recorded). A switch's state is taken as it is.
//
// UI thread only. Handlers do not own their controls, targets or container.
#pragma once

#include "BaseCommand.h"
#include "DocumentAccess.h"
#include "Control_KGL.h"
#include "SwitchControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class TInstr;
class TSModul;
class UndoManager;

namespace QX::KGL {
class Form;
}

class IControlEventHandler;

// The handlers of one page, in the order of their construction (not owned: they are members of
// the page), with the page's target and view selector (1 panel A, 2 panel B, 2147483647 both).
class ControlEventHandlerContainer {
public:
    ControlEventHandlerContainer() = default;
    virtual ~ControlEventHandlerContainer() = default;
    ControlEventHandlerContainer(const ControlEventHandlerContainer&) = delete;
    ControlEventHandlerContainer& operator=(const ControlEventHandlerContainer&) = delete;

    // Stores the target, and the selector when it is not 0; hands both to every handler in list
    // order, then runs RefreshAll.
    void SetTarget(TSModul* target, int32_t selector);
    // Binds every handler to its control in the form (each binds once in its life).
    virtual void BindAll(QX::KGL::Form& form);
    // Refreshes every handler in list order. Pages that show values no handler covers override it.
    virtual void RefreshAll();

    void AddHandler(IControlEventHandler* handler) { mHandlers.push_back(handler); }
    const std::vector<IControlEventHandler*>& GetHandlers() const { return mHandlers; }
    TSModul* GetTarget() const { return mpTarget; }
    int32_t GetViewSelector() const { return mViewSelector; }

private:
    std::vector<IControlEventHandler*> mHandlers;
    TSModul* mpTarget = nullptr;
    int32_t mViewSelector = 0;
};

class IControlEventHandler : public QX::KGL::ControlListener {
public:
    // With a container the handler appends itself to its list and keeps the refresh-all flag;
    // without one the flag is clear and no page binds or refreshes the handler.
    IControlEventHandler(ControlEventHandlerContainer* container, int32_t controlId, const char* description,
                         bool refreshAll);
    ~IControlEventHandler() override = default;
    IControlEventHandler(const IControlEventHandler&) = delete;
    IControlEventHandler& operator=(const IControlEventHandler&) = delete;

    // The value-changed notification (100001) of the bound control; false: not handled.
    virtual bool onControlEvent(int32_t controlId, int32_t code, const void* data) = 0;
    // Stores the target, and the selector when it is not 0; refreshes when the target is not null.
    virtual void SetTarget(TSModul* target, int32_t selector);
    // Looks the control up by id and listens to it; only the first call does anything.
    virtual void Bind(QX::KGL::Form& form);
    // Shows the target's value in the control, without notification.
    virtual void Refresh() = 0;

    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return onControlEvent(controlId, code, data);
    }

    ControlEventHandlerContainer* GetContainer() const { return mpContainer; }
    int32_t GetControlId() const { return mControlId; }
    QX::KGL::Control* GetControl() const { return mpControl; }
    TSModul* GetTarget() const { return mpTarget; }
    int32_t GetViewSelector() const { return mViewSelector; }
    const std::string& GetDescription() const { return mDescription; }
    bool GetRefreshAll() const { return mRefreshAll; }
    bool IsBound() const { return mBound; }

protected:
    // Executes the command on the target's ensemble's undo manager (dropped without one), then
    // refreshes the whole page when the refresh-all flag is set.
    void Submit(std::unique_ptr<BaseCommand> command);

private:
    ControlEventHandlerContainer* mpContainer;
    int32_t mControlId;
    QX::KGL::Control* mpControl = nullptr;
    TSModul* mpTarget = nullptr;
    int32_t mViewSelector = 0;
    std::string mDescription;
    bool mRefreshAll = false;
    bool mBound = false;
};

namespace properties {

// The value a number field's final event gives an integer property: rounded half away from zero.
// False (out untouched) for NaN, infinities, values outside [minimum, maximum] and values that do
// not fit a 32-bit integer.
bool IntegerFromField(float value, float minimum, float maximum, int32_t& out);
// The same for a float property: the value as it is; false for NaN, infinities and values outside
// [minimum, maximum].
bool FloatFromField(float value, float minimum, float maximum, float& out);

// The value of a control event for a property of type T: a number field's final value by the rules
// above, a switch's state as it is. False when the event changes nothing (a drag step, a refused
// value, another event, no control).
template <class C, class T> bool ValueOfEvent(const QX::KGL::Control* control, const void* data, T& out) {
    if (data == nullptr) return false;
    if constexpr (std::is_same_v<C, QX::KGL::SwitchControl>) {
        out = static_cast<T>(static_cast<const QX::KGL::SwitchEvent*>(data)->value);
        return true;
    } else {
        const auto* field = dynamic_cast<const QX::KGL::ValueEditControl*>(control);
        const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
        if (field == nullptr || !event.final) return false;
        if constexpr (std::is_floating_point_v<T>) {
            float value = 0.0f;
            if (!FloatFromField(event.value, field->getMinimum(), field->getMaximum(), value)) return false;
            out = static_cast<T>(value);
        } else {
            int32_t value = 0;
            if (!IntegerFromField(event.value, field->getMinimum(), field->getMaximum(), value)) return false;
            out = static_cast<T>(value);
        }
        return true;
    }
}

// Runs the edit as one named undo group on the manager: a BadInitCmdException, BadDoCmdException
// or std::bad_alloc thrown inside rolls the open group back and goes no further; the group is
// always closed. False when the edit was rolled back.
bool RunCommandGroup(UndoManager& manager, const std::string& name, const std::function<void()>& edit);

// The undo manager of the module's ensemble; null for a module of no ensemble.
UndoManager* UndoManagerOf(const TSModul& module);

} // namespace properties

// A property of the module: Do reads the old value through the getter and sets the new one, Undo
// sets the old one. Named by the handler's description. T = int, long, float.
template <class T> class Cmd : public BaseCommand {
public:
    using Getter = std::function<T(TSModul&)>;
    using Setter = std::function<void(TSModul&, T)>;

    Cmd(TSModul* target, Getter getter, Setter setter, T newValue)
        : mpTarget(target), mGetter(std::move(getter)), mSetter(std::move(setter)), mNew(newValue) {}

    void Do() override {
        mOld = mGetter(*mpTarget);
        mSetter(*mpTarget, mNew);
    }
    void Undo() override { mSetter(*mpTarget, mOld); }

    TSModul* GetTarget() const { return mpTarget; }
    T GetOldValue() const { return mOld; }
    T GetNewValue() const { return mNew; }

private:
    TSModul* mpTarget;
    Getter mGetter;
    Setter mSetter;
    T mOld{};
    T mNew;
};

// The same for a property of an instrument. T = long, float.
template <class T> class InstrCmd : public BaseCommand {
public:
    using Getter = std::function<T(TInstr&)>;
    using Setter = std::function<void(TInstr&, T)>;

    InstrCmd(TInstr* instrument, Getter getter, Setter setter, T newValue)
        : mpInstrument(instrument), mGetter(std::move(getter)), mSetter(std::move(setter)), mNew(newValue) {}

    void Do() override {
        mOld = mGetter(*mpInstrument);
        mSetter(*mpInstrument, mNew);
    }
    void Undo() override { mSetter(*mpInstrument, mOld); }

    TInstr* GetInstrument() const { return mpInstrument; }
    T GetOldValue() const { return mOld; }
    T GetNewValue() const { return mNew; }

private:
    TInstr* mpInstrument;
    Getter mGetter;
    Setter mSetter;
    T mOld{};
    T mNew;
};

namespace properties {
// Writes the value into a number field (clamped by the field) or a switch, without notification.
void ShowValue(QX::KGL::Control* control, float value);
void ShowValue(QX::KGL::Control* control, int32_t value);
} // namespace properties

// A property of the target module through a getter and a setter (member functions of TSModul or
// any callables on a TSModul&). C: QX::KGL::ValueEditControl or QX::KGL::SwitchControl; T: int,
// long or float.
template <class C, class T> class ControlEventHandler : public IControlEventHandler {
public:
    using Getter = typename Cmd<T>::Getter;
    using Setter = typename Cmd<T>::Setter;

    ControlEventHandler(ControlEventHandlerContainer* container, int32_t controlId, const char* description,
                        Getter getter, Setter setter, bool refreshAll = false)
        : IControlEventHandler(container, controlId, description, refreshAll), mGetter(std::move(getter)),
          mSetter(std::move(setter)) {}

    bool onControlEvent(int32_t, int32_t code, const void* data) override {
        if (GetTarget() == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
        T value{};
        if (!properties::ValueOfEvent<C, T>(GetControl(), data, value)) return true;
        auto command = std::make_unique<Cmd<T>>(GetTarget(), mGetter, mSetter, value);
        command->SetName(GetDescription());
        Submit(std::move(command));
        return true;
    }

    void Refresh() override {
        if (GetTarget() == nullptr || GetControl() == nullptr) return;
        const T value = mGetter(*GetTarget());
        if constexpr (std::is_same_v<C, QX::KGL::SwitchControl>)
            properties::ShowValue(GetControl(), static_cast<int32_t>(value));
        else
            properties::ShowValue(GetControl(), static_cast<float>(value));
    }

private:
    Getter mGetter;
    Setter mSetter;
};

// A property of the target's instrument (taken from the target at every SetTarget). C:
// QX::KGL::ValueEditControl; T: long or float.
template <class C, class T> class InstrControlEventHandler : public IControlEventHandler {
public:
    using Getter = typename InstrCmd<T>::Getter;
    using Setter = typename InstrCmd<T>::Setter;

    InstrControlEventHandler(ControlEventHandlerContainer* container, int32_t controlId,
                             const char* description, Getter getter, Setter setter, bool refreshAll = false)
        : IControlEventHandler(container, controlId, description, refreshAll), mGetter(std::move(getter)),
          mSetter(std::move(setter)) {}

    void SetTarget(TSModul* target, int32_t selector) override {
        mpInstrument = InstrumentOf(target);
        IControlEventHandler::SetTarget(target, selector);
    }

    bool onControlEvent(int32_t, int32_t code, const void* data) override {
        if (GetTarget() == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
        if (mpInstrument == nullptr) return true;
        T value{};
        if (!properties::ValueOfEvent<C, T>(GetControl(), data, value)) return true;
        auto command = std::make_unique<InstrCmd<T>>(mpInstrument, mGetter, mSetter, value);
        command->SetName(GetDescription());
        Submit(std::move(command));
        return true;
    }

    void Refresh() override {
        if (mpInstrument == nullptr || GetControl() == nullptr) return;
        const T value = mGetter(*mpInstrument);
        if constexpr (std::is_same_v<C, QX::KGL::SwitchControl>)
            properties::ShowValue(GetControl(), static_cast<int32_t>(value));
        else
            properties::ShowValue(GetControl(), static_cast<float>(value));
    }

    TInstr* GetInstrument() const { return mpInstrument; }

private:
    // The module's own instrument (the instrument itself for an instrument module).
    static TInstr* InstrumentOf(TSModul* module);

    Getter mGetter;
    Setter mSetter;
    TInstr* mpInstrument = nullptr;
};

template <class C, class T> TInstr* InstrControlEventHandler<C, T>::InstrumentOf(TSModul* module) {
    return module != nullptr ? OwningInstrument(*module) : nullptr;
}

// The handler of a "SubForm" control: refreshing it hands the page's target and selector to the
// hosted sub-form (when that is a page of handlers; a plain form ignores them).
class SubFormEventHandler : public IControlEventHandler {
public:
    SubFormEventHandler(ControlEventHandlerContainer* container, int32_t controlId);

    bool onControlEvent(int32_t, int32_t, const void*) override { return false; }
    void Refresh() override;
    // The hosted sub-form as a page of handlers; null when unbound or when it hosts a plain form.
    ControlEventHandlerContainer* GetSubForm() const;
};

// The instances the pages use.
using ValueHandlerLong = ControlEventHandler<QX::KGL::ValueEditControl, long>;
using ValueHandlerInt = ControlEventHandler<QX::KGL::ValueEditControl, int>;
using ValueHandlerFloat = ControlEventHandler<QX::KGL::ValueEditControl, float>;
using SwitchHandlerLong = ControlEventHandler<QX::KGL::SwitchControl, long>;
using InstrValueHandlerLong = InstrControlEventHandler<QX::KGL::ValueEditControl, long>;
using InstrValueHandlerFloat = InstrControlEventHandler<QX::KGL::ValueEditControl, float>;
