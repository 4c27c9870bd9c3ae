// The function page of Audio Table and Event Table (45): the module's own table settings
// (interpolation, clip or wrap, data stored with the module) as undoable commands, and, when the
// module uses a table, the table's size, file, clients, value range, display units and axis units,
// which are written into the table at once for every module that uses it (no undo step).
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"

#include <cstdint>

class TRealArray;

namespace QX::KGL {
class ButtonMenuControl;
class ValueEditControl;
} // namespace QX::KGL

namespace table_page {

// The step of a table's range divided into n steps (n rounded half away from zero); 0 for no
// steps, a negative count or a value that is no number.
float StepOfCount(float range, float n);
// The step a typed step size gives: the range divided into as many whole steps as fit (rounded
// half away from zero), 0 for a step of 0 or less.
float StepOfSize(float range, float size);
// The steps the range holds at the step, rounded half away from zero; 0 for a step of 0 or less.
int32_t CountOfStep(float range, float step);

} // namespace table_page

class PrpFuncArrayForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 45;
    static constexpr int32_t kBackup = 2;
    static constexpr int32_t kSamplesPerTick = 3;
    static constexpr int32_t kInterpolation = 10;
    static constexpr int32_t kClipWrap = 11;
    static constexpr int32_t kXUnits = 12;
    static constexpr int32_t kYUnits = 13;
    static constexpr int32_t kBeats = 19;
    static constexpr int32_t kBpm = 20;
    static constexpr int32_t kSamplesPerSec = 21;
    static constexpr int32_t kTicksPerBeat = 23;
    static constexpr int32_t kFile = 26;
    static constexpr int32_t kRelease = 28;
    static constexpr int32_t kOpen = 29;
    static constexpr int32_t kSave = 30;
    static constexpr int32_t kClients = 31;
    static constexpr int32_t kXSize = 34;
    static constexpr int32_t kYSize = 37;
    static constexpr int32_t kSetSize = 38;
    static constexpr int32_t kMax = 40;
    static constexpr int32_t kMin = 42;
    static constexpr int32_t kDefault = 44;
    static constexpr int32_t kStepSize = 46;
    static constexpr int32_t kNumSteps = 48;
    static constexpr int32_t kDisplayUnits = 53;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    TRealArray* Table() const;
    QX::KGL::ValueEditControl* Field(int32_t id);
    float FieldValue(int32_t id);
    void ShowField(int32_t id, float value);
    void ShowLabel(int32_t id, const std::string& text);
    void RefreshUnits();
    void FollowRange();
    bool RangeEvent(int32_t controlId, const void* data);
    bool UnitEvent(int32_t controlId);

    SubFormEventHandler mStatus{this, 1};
    bool mWired = false;
};
