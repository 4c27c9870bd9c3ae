// The pages of a whole structure and the info page: the function page of an instrument (form 40)
// and of the ensemble (141), and the info text of any module (5). Every change is one undoable
// command or one named group on the target's ensemble, except the ensemble's panel lock, sample
// rate and control rate, which apply at once. Buttons on the function pages open the structure
// and the panel, show the snapshots and save the instrument or the ensemble.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"

#include <cstdint>

class TInstr;
class TTessorn;
namespace QX::KGL {
class ButtonMenuControl;
class LabelControl;
class TextEditControl;
} // namespace QX::KGL

class PrpFuncInstrForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 40;
    enum ControlId : int32_t {
        kOpenStructure = 1,
        kMute = 2,
        kAutoVoiceReduction = 4,
        kRecallByParent = 5,
        kFileName = 6,
        kSnapshotMaster = 7,
        kOpenPanel = 8,
        kSave = 9,
        kShowSnapshots = 10,
        kEventLoops = 12,
        kSolo = 15,
        kTune = 20,
        kUnisonSpread = 23,
        kMaxUnison = 28,
        kMinUnison = 29,
        kNearest = 31,
        kNewest = 33,
        kOldest = 35,
        kReassign = 38,
        kVoices = 46,
        kRecallByMidi = 48,
        kStoreByParent = 52,
        kPanelLock = 57,
        kOnlyIfChanged = 60,
    };

    PrpFuncInstrForm();
    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    QX::KGL::SwitchControl* Switch(int32_t id) const;

    InstrValueHandlerFloat mUnisonSpread;
    InstrValueHandlerFloat mTune;
    InstrValueHandlerLong mMaxUnison;
    InstrValueHandlerLong mMinUnison;
    InstrValueHandlerLong mVoices;
    bool mWired = false;
    QX::KGL::LabelControl* mpFileName = nullptr;
};

class PrpFuncEnsForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 141;
    enum ControlId : int32_t {
        kOpenStructure = 1,
        kMute = 2,
        kSampleRate = 4,
        kFileName = 6,
        kControlRate = 7,
        kOpenPanel = 8,
        kSave = 9,
        kShowSnapshots = 10,
        kEventLoops = 13,
        kTune = 20,
        kLevel = 23,
        kRecallByMidi = 48,
        kSnapshotMaster = 50,
        kBpmBySnapshot = 53,
        kPanelLock = 57,
    };

    PrpFuncEnsForm();
    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    QX::KGL::SwitchControl* Switch(int32_t id) const;
    void FillSampleRates();

    InstrValueHandlerFloat mLevel;
    InstrValueHandlerFloat mTune;
    bool mWired = false;
    QX::KGL::LabelControl* mpFileName = nullptr;
    QX::KGL::ButtonMenuControl* mpSampleRate = nullptr;
    QX::KGL::ButtonMenuControl* mpControlRate = nullptr;
};

class PropertiesInfoForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 5;
    static constexpr int32_t kText = 2;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

    QX::KGL::TextEditControl* GetTextField() const { return mpText; }

private:
    QX::KGL::TextEditControl* mpText = nullptr;
    // The look the field shows: -1 none yet, 0 editable, 1 read-only.
    int32_t mReadOnlyLook = -1;
};
