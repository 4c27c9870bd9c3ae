// The function pages of the MIDI inputs that need more than a value range, of the MIDI clock
// inputs and of Sync Clock. Besides their handlers each wires one or two controls to its own
// listener and records one named command per change. Their RefreshAll shows only the hand-wired
// controls: the handlers and sub-forms are refreshed when the page receives a target.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"

#include <cstdint>

namespace QX::KGL {
class ButtonMenuControl;
}

// Start/Stop and 1/96 Clock in: the value they put out (72). Every changed value records a
// command, a drag's steps included.
class PrpFuncMIDIClockForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 72;
    static constexpr int32_t kOutputValue = 3;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mStatus{this, 5};
    QX::KGL::ValueEditControl* mpOutput = nullptr;
};

// Controller and Sel. Poly AT in: controller number, step size and "Soft Takeover" (73).
class PrpFuncMIDICtrlSelForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 73;
    static constexpr int32_t kSoftTakeover = 16;

    PrpFuncMIDICtrlSelForm();
    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mStatus{this, 5};
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mMidiRange{this, 2};
    SubFormEventHandler mSnapshotId{this, 3};
    ValueHandlerLong mController;
    ValueHandlerFloat mStepSize;
    QX::KGL::SwitchControl* mpSoftTakeover = nullptr;
};

// Sel. Note Gate: the note it answers to (76).
class PrpFuncMIDISelNGateForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 76;
    static constexpr int32_t kNote = 13;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mStatus{this, 3};
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mMidiRange{this, 2};
    QX::KGL::ValueEditControl* mpNote = nullptr;
};

// Sync Clock: output value, rate and note duration in MIDI clock ticks (77).
class PrpFuncMIDISyncForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 77;
    static constexpr int32_t kRate = 10;
    static constexpr int32_t kDuration = 11;

    PrpFuncMIDISyncForm();
    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    ValueHandlerFloat mOutput;
    SubFormEventHandler mStatus{this, 9};
    QX::KGL::ButtonMenuControl* mpRate = nullptr;
    QX::KGL::ButtonMenuControl* mpDuration = nullptr;
};
