// TSrcVar: the value source of a panel-control module. This is the beginning of the class: the
// members that the module model uses so far (range, value, note number and a few switches). The
// snapshot arrays, MIDI and automation join it with the ensemble document.
#pragma once

#include <cstdint>

class TSModul;

class TSrcVar {
public:
    explicit TSrcVar(TSModul* module) : mpModule(module) {}
    TSrcVar(const TSrcVar&) = delete;
    TSrcVar& operator=(const TSrcVar&) = delete;
    virtual ~TSrcVar() = default;

    // Range setters that keep the value inside the range.
    void SetRangeMin(float value);
    void SetRangeMax(float value);

    TSModul* mpModule;
    int32_t mNumber = 0;
    int32_t mNoteNr = 0;
    float mValue = 0.0f;
    // For a Constant the minimum holds the constant.
    float mRangeMin = 0.0f;
    float mRangeMax = 1.0f;
    bool mSnapshotIsolate = false;
    bool mSoftTakeover = false;
    bool mRandIsolate = false;
    bool mAutomationDisabled = false;
    int32_t mAutomationId = -1;
    // A Send's send id (0 or less: none given yet).
    int32_t mAutomationAux = -1;
};
