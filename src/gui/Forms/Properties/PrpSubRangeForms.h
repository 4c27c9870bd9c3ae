// The sub-forms of a value source's range and defaults that the function pages embed: range,
// steps, mouse resolution and default of knobs and faders, a button's values, default and mode, the
// MIDI limits, a switch's or list's default entry and the snapshot id with its isolation. The
// number fields are bound through handlers (a final value is one command named after the field);
// the mode and isolation switches are wired by hand to their named commands.
//
// UI thread only.
#pragma once

#include "PrpHandWiredForm.h"

// "SubRange": maximum (4) and minimum (3).
class PrpSubRangeForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 93;
    PrpSubRangeForm();

private:
    ValueHandlerFloat mMax;
    ValueHandlerFloat mMin;
};

// "SubRangeKnob": range, mouse resolution, steps, step size and default; every change refreshes
// the whole sub-form (one value limits or derives the others).
class PrpSubRangeKnobForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 11;
    PrpSubRangeKnobForm();

private:
    ValueHandlerFloat mMax;
    ValueHandlerFloat mMin;
    ValueHandlerLong mMouseResolution;
    ValueHandlerLong mSteps;
    ValueHandlerFloat mStepSize;
    ValueHandlerFloat mDefault;
};

// "SubRangeButton": on and off values, "Default = On" and the three exclusive mode switches.
class PrpSubRangeButtonForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 25;
    PrpSubRangeButtonForm();

    // The handlers, then the mode switches.
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    ValueHandlerFloat mOn;
    ValueHandlerFloat mOff;
    SwitchHandlerLong mDefaultOn;
};

// "SubRangePicTxt": the MIDI input range (registered; no page embeds it).
class PrpSubRangePicTxtForm : public PropertiesForm {
public:
    PrpSubRangePicTxtForm();

private:
    ValueHandlerInt mUpper;
    ValueHandlerInt mLower;
};

// "SubMidiRange": the MIDI limits, kept in order by the module.
class PrpSubMidiRangeForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 94;
    PrpSubMidiRangeForm();

private:
    ValueHandlerInt mUpper;
    ValueHandlerInt mLower;
};

// "SubFuncSwitch" (with "Enable Switch Off", 8) and "SubFuncSwitch2" (without): the default
// entry and the mouse resolution.
class PrpSubFuncSwitch : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 151;
    PrpSubFuncSwitch();

private:
    ValueHandlerLong mDefault;
    ValueHandlerLong mMouseResolution;
    SwitchHandlerLong mSwitchOff;
};

class PrpSubFuncSwitch2 : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 152;
    PrpSubFuncSwitch2();

private:
    ValueHandlerLong mDefault;
    ValueHandlerLong mMouseResolution;
};

// "SubSnapshotID": the id (a taken one keeps the old id) and the two isolation switches.
class PrpSubSnapIdForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 14;
    PrpSubSnapIdForm();

    // The id, then the isolation switches.
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    ValueHandlerLong mId;
};

// "SubDefault": the default value (1) and "Events Thru" (8): on while the value source passes
// events through (its event-thru word 0).
class PrpSubDefault : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 164;
    PrpSubDefault();

    // The default, then "Events Thru".
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    ValueHandlerFloat mDefault;
};
