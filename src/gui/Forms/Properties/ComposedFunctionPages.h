// The function pages made of sub-forms and of fields bound one to one to a module property: a page
// is a PropertiesForm whose members are its handlers, constructed in the order of the page's
// handler list (sub-forms first unless a page says otherwise). Each page is loaded from its form
// (kFormId) by the function page stack.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"

#include <cstdint>

// The voice status of every module without a page of its own (form 6).
class PrpFuncPolyForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 6;
    PrpFuncPolyForm() = default;

private:
    SubFormEventHandler mStatus{this, 1};
};

// Add, Multiply, the mixers, Relay, Router and Merge: voice status and port blocks (148).
class PrpFuncPolyGrowForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 148;

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrow{this, 2};
};

// The mono modules (ports, voice combiners, info modules) (53).
class PrpFuncMonoForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 53;

private:
    SubFormEventHandler mStatus{this, 1};
};

// OSC Receive (150).
class PrpFuncMonoGrowForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 150;

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrow{this, 2};
};

// Send, RGB Lamp and the always-active info modules (139).
class PrpFuncAlwaysActForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 139;

private:
    SubFormEventHandler mStatus{this, 1};
};

// OSC Send (131).
class PrpFuncAlwActGrowForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 131;

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrow{this, 2};
};

// Iteration (162).
class PrpFuncIterationForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 162;

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mIteration{this, 2};
};

// Fader and Knob: the range and the snapshot id (39).
class PrpFuncKnobForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 39;

private:
    SubFormEventHandler mRange{this, 2};
    SubFormEventHandler mSnapshotId{this, 3};
};

// Button (46).
class PrpFuncButtonForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 46;

private:
    SubFormEventHandler mRange{this, 4};
    SubFormEventHandler mSnapshotId{this, 3};
};

// Snap Value (79).
class PrpFuncSnapValueForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 79;

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mDefault{this, 2};
    SubFormEventHandler mSnapshotId{this, 3};
};

// Snapshot: status and the mouse resolution (153).
class PrpFuncSnapshotForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 153;
    PrpFuncSnapshotForm();

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerLong mMouseResolution;
};

// Constant: its value, which also names the module (47).
class PrpFuncConstantForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 47;
    PrpFuncConstantForm();

private:
    ValueHandlerFloat mValue;
};

// A Single Delay on an event signal: the voice status and the number of events its buffer holds
// (59).
class PrpFuncEventDelayForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 59;
    PrpFuncEventDelayForm();

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerLong mBufferLength;
};

// Scope: the status and its buffer length in milliseconds (56).
class PrpFuncScopeForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 56;
    PrpFuncScopeForm();

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerLong mBufferLength;
};

// The smoothers: the transition time (58).
class PrpFuncSmootherForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 58;
    PrpFuncSmootherForm();

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerFloat mTime;
};

// Lamp and Level Lamp: range and "Continuous" (50).
class PrpFuncLampForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 50;
    PrpFuncLampForm();

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerFloat mMax;
    ValueHandlerFloat mMin;
    SwitchHandlerLong mContinuous;
};

// Meter and Level Meter: the range in dB (51).
class PrpFuncMeterForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 51;
    PrpFuncMeterForm();

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerFloat mMax;
    ValueHandlerFloat mMin;
};

// The routers M->1 and 1->M: port blocks and "Wrap" (112).
class PrpFuncRouterMForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 112;
    PrpFuncRouterMForm();

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrow{this, 15};
    SwitchHandlerLong mWrap;
};

// The polyphonic MIDI inputs (145).
class PrpFuncMIDIInPolyForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 145;

private:
    SubFormEventHandler mStatus{this, 4};
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mMidiRange{this, 2};
};

// The MIDI pitchbend input (74).
class PrpFuncMIDIPitchbendForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 74;

private:
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mStatus{this, 5};
};

// Single Trig. Gate, Ch. Aftertouch and Program Change in (71).
class PrpFuncMIDICaStgForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 71;

private:
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mMidiRange{this, 2};
    SubFormEventHandler mStatus{this, 4};
};

// The MIDI outputs with a value range (75).
class PrpFuncMIDIPolyForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 75;

private:
    SubFormEventHandler mStatus{this, 3};
    SubFormEventHandler mRange{this, 1};
};

// The MIDI note output (67).
class PrpFuncETMNoteForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 67;

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mMidiRange{this, 3};
};

// The MIDI controller output: its controller number (built first) and "Disable MIDI Out" (66).
class PrpFuncETMCtrlForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 66;
    PrpFuncETMCtrlForm();

private:
    ValueHandlerLong mController;
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mStatus{this, 2};
    SwitchHandlerLong mMidiOutDisabled;
};

// The selected poly aftertouch output: its note number (built first) (68).
class PrpFuncETMPolyATForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 68;
    PrpFuncETMPolyATForm();

private:
    ValueHandlerLong mNote;
    SubFormEventHandler mRange{this, 1};
    SubFormEventHandler mStatus{this, 2};
};
