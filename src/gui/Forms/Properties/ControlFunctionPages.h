// The function pages of the panel controls whose settings are more than a range: the List (its
// entries and a generator of evenly spaced values), the Receive (the send terminals it may
// connect to), the Multi Text (its strings) and the Switch (always active). Besides their handlers
// each wires some controls to its own listener and records one command, or one named group, per
// change; the Receive's "Connect" menu sets the module's value at once, without a step.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"

#include <cstdint>

class TSModul;

namespace QX::KGL {
class ButtonMenuControl;
class ListControl;
class TextEditControl;
} // namespace QX::KGL

namespace list_generator {

// The generator's fields: the lowest value, the highest and the step between neighbours.
struct Fields {
    float min = 0.0f;
    float max = 0.0f;
    float step = 0.0f;
};
// The step of n values from min to max; a single entry (or none) has step 0, and its one value
// is min.
float StepOf(float min, float max, int32_t n);
// The highest of n values from min by the step; min for a single entry (or none).
float MaxOf(float min, float step, int32_t n);
// The value of entry i of n: min + i x step, the last one max itself; min for a single entry.
float ValueOf(const Fields& fields, int32_t i, int32_t n);

} // namespace list_generator

// List: the number of entries, the entries' labels and values, and the value generator (117).
class PrpFuncListForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 117;
    static constexpr int32_t kNumEntries = 1;
    static constexpr int32_t kMin = 4;
    static constexpr int32_t kStepSize = 7;
    static constexpr int32_t kMax = 9;
    static constexpr int32_t kDelete = 16;
    static constexpr int32_t kInsert = 17;
    static constexpr int32_t kAppend = 18;
    static constexpr int32_t kEntries = 31;
    static constexpr int32_t kApply = 36;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    int32_t EntryCount() const;
    float FieldValue(int32_t id) const;
    void ShowField(int32_t id, float value);
    void Generate();
    void CellEdited(const void* data);

    SubFormEventHandler mFuncSwitch{this, 21};
    SubFormEventHandler mSnapshotId{this, 20};
    QX::KGL::ListControl* mpEntries = nullptr;
    bool mWired = false;
    // The module whose generator fields were last reset.
    TSModul* mpGeneratorTarget = nullptr;
};

// Receive: the "Connect" menu of the send terminals in use, their order and use (78).
class PrpFuncReceiveTerminalForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 78;
    static constexpr int32_t kConnect = 10;
    static constexpr int32_t kDown = 16;
    static constexpr int32_t kUp = 17;
    static constexpr int32_t kTerminals = 31;
    static constexpr int32_t kUseColumn = 3;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    void FillConnectMenu();
    void Move(int32_t direction);

    // The mono status sub-form gets the target too, so it shows the module's status.
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mFuncSwitch{this, 5};
    SubFormEventHandler mSnapshotId{this, 11};
    QX::KGL::ButtonMenuControl* mpConnect = nullptr;
    QX::KGL::ListControl* mpTerminals = nullptr;
    bool mWired = false;
};

// Multi Text: the strings, one at a time by its 1-based id (82).
class PrpFuncMultiTextForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 82;
    static constexpr int32_t kTextId = 1;
    static constexpr int32_t kAppend = 2;
    static constexpr int32_t kInsert = 3;
    static constexpr int32_t kDelete = 6;
    static constexpr int32_t kText = 7;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    int32_t TextId() const;
    void ShowString(int32_t id);

    SubFormEventHandler mStatus{this, 8};
    QX::KGL::TextEditControl* mpText = nullptr;
    bool mWired = false;
};

// Switch: "Always Active (= All Inports active)" (60).
class PrpFuncSwitchForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 60;
    static constexpr int32_t kAlwaysActive = 7;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mFuncSwitch{this, 4};
    SubFormEventHandler mSnapshotId{this, 3};
    SubFormEventHandler mGrowMin{this, 15};
    QX::KGL::SwitchControl* mpAlwaysActive = nullptr;
};
