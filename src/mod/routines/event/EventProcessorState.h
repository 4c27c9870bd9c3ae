// The per-voice value slots of the event processors (EventProcessorEvents.cpp) and the Merge
// modules (MergeEvents.cpp). Slot s is value s of a one-voice memory, or voice v of array s of a
// memory of several voices. The Timer's slots are in MathState.h, the Iteration's state entries in
// MonoModifierRoutines.h, beside their audio routines.
#pragma once

// One value, stored and passed on: Ctrl. Shaper 1, 2, 3 BP (84 to 86), the gates (87, 88), the
// Randomizer (90), Accumulator (105, 106), Counter (107 to 109), Value (117) and Iteration (362).
struct EventValueSlot {
    enum : int { kOut = 0, kCount };
};

// Separator (89): "Lo" and "Hi", the slot of each output its own number.
struct SeparatorSlot {
    enum : int { kLow = 0, kHigh, kCount };
};

// Frequency Divider (91, 92): the output and the count of positive triggers.
struct EventDividerSlot {
    enum : int { kOut = 0, kTriggers, kCount };
};

// Hold (145): the output and the time held so far, which its control routine advances and its
// "Trig" event restarts.
struct HoldEventSlot {
    enum : int { kOut = 0, kElapsed, kCount };
};

// Order (206): one slot per output.
struct OrderSlot {
    enum : int { kFirst = 0, kCount = 3 };
};

// The router of id 224: one slot per output.
struct ValueRouterSlot {
    enum : int { kFirst = 0, kLast = 15, kCount };
};

// Step Filter (344, 345): the last value passed and the tolerance.
struct StepFilterSlot {
    enum : int { kLast = 0, kTolerance, kCount };
};

// Router 1, 2: "Out" and the last "Ctl".
struct EventRouterSlot {
    enum : int { kOut = 0, kControl, kCount };
};

// Merge with inputs 0 .. K: "Out" in slot 0, the last value of input k in slot 1 + k.
struct MergeSlot {
    enum : int { kOut = 0, kInput0 = 1 };
};
constexpr int MergeInputSlot(int k) {
    return MergeSlot::kInput0 + k;
}
// The slots a memory needs to hold input k.
constexpr int MergeSlotsThrough(int k) {
    return MergeInputSlot(k) + 1;
}

static_assert(EventValueSlot::kOut == 0 && EventValueSlot::kCount == 1);
static_assert(SeparatorSlot::kLow == 0 && SeparatorSlot::kHigh == 1 && SeparatorSlot::kCount == 2);
static_assert(EventDividerSlot::kOut == 0 && EventDividerSlot::kTriggers == 1 &&
              EventDividerSlot::kCount == 2);
static_assert(HoldEventSlot::kOut == 0 && HoldEventSlot::kElapsed == 1 && HoldEventSlot::kCount == 2);
static_assert(OrderSlot::kFirst == 0 && OrderSlot::kCount == 3);
static_assert(ValueRouterSlot::kLast == 15 && ValueRouterSlot::kCount == 16);
static_assert(StepFilterSlot::kLast == 0 && StepFilterSlot::kTolerance == 1 && StepFilterSlot::kCount == 2);
static_assert(EventRouterSlot::kOut == 0 && EventRouterSlot::kControl == 1 && EventRouterSlot::kCount == 2);
static_assert(MergeSlot::kOut == 0 && MergeInputSlot(0) == 1 && MergeSlotsThrough(0) == 2 &&
              MergeInputSlot(15) == 16);
