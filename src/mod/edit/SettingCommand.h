// The two shapes of the named setting commands that the properties pages build: a switch command
// (a target and the new on/off state) and a value command (a target, the value the page read
// before and the new value). Both only call a setter of their target; UI thread only.
#pragma once

#include "BaseCommand.h"

#include <cstdint>
#include <string>

// The caption, one blank and "on" or "off": "Mute on", "Set Stereo As Mono  off" (the caption's own
// trailing blank is kept).
std::string SwitchCommandName(const char* caption, bool state);

// Do sets the state, Undo the opposite one: the state before is not recorded, so the page builds
// the command only for a change. Named by SwitchCommandName.
template <class Target> class SwitchSettingCmd : public BaseCommand {
public:
    void Do() override { Apply(mState); }
    void Undo() override { Apply(!mState); }

    Target* GetTarget() const { return mpTarget; }
    bool GetState() const { return mState; }

protected:
    // extraFlags: UpdateFlag bits beyond reloading the properties window.
    SwitchSettingCmd(Target* target, bool state, const char* caption, std::uint32_t extraFlags = 0)
        : mpTarget(target), mState(state) {
        SetName(SwitchCommandName(caption, state));
        AddUpdateFlags(extraFlags);
    }
    virtual void Apply(bool state) = 0;

    Target* mpTarget;
    bool mState;
};

// Do sets the new value, Undo the old one that the page read when it built the command; redo sets
// the new value again without reading anything. Named by its class (a page may rename it).
template <class Target, class Value> class ValueSettingCmd : public BaseCommand {
public:
    void Do() override { Apply(mNew); }
    void Undo() override { Apply(mOld); }

    Target* GetTarget() const { return mpTarget; }
    Value GetOldValue() const { return mOld; }
    Value GetNewValue() const { return mNew; }

protected:
    ValueSettingCmd(Target* target, Value oldValue, Value newValue, const char* name,
                    std::uint32_t extraFlags = 0)
        : mpTarget(target), mOld(oldValue), mNew(newValue) {
        SetName(name);
        AddUpdateFlags(extraFlags);
    }
    virtual void Apply(Value value) = 0;

    Target* mpTarget;
    Value mOld;
    Value mNew;
};
