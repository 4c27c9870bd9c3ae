// The sub-forms of a module's status and behaviour that the function and send/receive pages embed:
// mute, mono and always active, the iteration rate and speed limit, the least number of port
// groups of a growing module and the grain shape of the grain modules. Each switch and each value
// the user enters becomes one named command on the target's undo manager (the grown port blocks
// join the minimum's command in one step); each sub-form shows what the commands left.
//
// UI thread only.
#pragma once

#include "PrpHandWiredForm.h"

#include <cstdint>
#include <string>

// "SubStatusPoly", "SubStatusMono", "SubStatusActive", "SubStatusActiveM": the switch ids of
// mono, mute and always active (0: the sub-form has none).
class PrpSubStatusForm : public PrpHandWiredForm {
public:
    PrpSubStatusForm(int32_t monoId, int32_t muteId, int32_t alwaysActiveId);

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    int32_t mMonoId;
    int32_t mMuteId;
    int32_t mAlwaysActiveId;
};

class PrpSubStatusPolyForm : public PrpSubStatusForm {
public:
    static constexpr int32_t kFormId = 23;
    PrpSubStatusPolyForm() : PrpSubStatusForm(2, 7, 0) {}
};

class PrpSubStatusMonoForm : public PrpSubStatusForm {
public:
    static constexpr int32_t kFormId = 61;
    PrpSubStatusMonoForm() : PrpSubStatusForm(0, 7, 0) {}
};

class PrpSubStatusAlwaysActForm : public PrpSubStatusForm {
public:
    static constexpr int32_t kFormId = 62;
    PrpSubStatusAlwaysActForm() : PrpSubStatusForm(0, 2, 7) {}
};

class PrpSubStatusMuteAlwaysActForm : public PrpSubStatusForm {
public:
    static constexpr int32_t kFormId = 31;
    PrpSubStatusMuteAlwaysActForm() : PrpSubStatusForm(2, 8, 7) {}
};

// "SubIteration": the events per second of a limited Iteration (1) and the limit (3).
class PrpSubIterationForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 163;
    PrpSubIterationForm() : PrpHandWiredForm({1, 3}) {}

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubGrowMin": the least number of port groups (1); a new minimum and the blocks it adds or
// removes are one undo step, "Growing Block Minimum".
class PrpSubGrowMinForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 149;
    PrpSubGrowMinForm() : PrpHandWiredForm({1}) {}

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubGrainCloud": attack, decay and overlap through handlers; "Gain Correction" (9) and "PJ
// Static" (10) by hand, each only for a change.
class PrpSubGrainCloudForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 104;
    PrpSubGrainCloudForm();

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    ValueHandlerLong mAttack;
    ValueHandlerLong mDecay;
    ValueHandlerLong mOverlap;
};

// "SubSampler": "Store Map with Module" (10), the switch (12) that opens the sample map editor,
// the quality menu (1: "Poor", "Good", "Excellent") and the map file's path (label 9).
class PrpSubSamplerForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 102;
    PrpSubSamplerForm() : PrpHandWiredForm({10, 12, 1, 9}) {}

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubReceiveExt": "Activate MIDI In" (3), the control's remote input.
class PrpSubReceiveExtForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 32;
    PrpSubReceiveExtForm() : PrpHandWiredForm({3}) {}

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// "SubMidiReceive": the controller or note number (20, a handler), the MIDI options and the three
// exclusive event types "Controller" (16), "Poly Aftertouch" (17) and "MIDI Note" (23).
class PrpSubReceiveMidiForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 134;
    static constexpr int32_t kTypeSwitches[3] = {16, 17, 23};
    PrpSubReceiveMidiForm();

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    ValueHandlerLong mNumber;
};

// "SubAutomation": "Disable" (4), the id (1) and the global id it gives (label 62).
class PrpSubAutomationForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 37;
    PrpSubAutomationForm() : PrpHandWiredForm({4, 1, 62}) {}

    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

    // The text of the global id: "---" above the ids the instrument exposes, else the id plus the
    // instrument's base.
    static std::string GlobalIdText(int32_t id, int32_t idsInUse, int32_t base);
};
