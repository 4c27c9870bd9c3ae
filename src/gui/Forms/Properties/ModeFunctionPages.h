// The function pages of modules set up by a processing mode (interpolation quality, oscillator
// type, filter quality and distortion, crossfade curve), a sampler flag (oscillator mode, stereo
// played as mono, sound stored with the module), a file (a Sample Lookup's sample, a macro's
// file, a tape deck's audio file) or the event-loop switch. Each compares the chosen mode with the
// module's and records one named command only when they differ; file controls open the module
// model's dialogs.
//
// UI thread only.
#pragma once

#include "ControlEventHandler.h"
#include "PropertiesForm.h"

#include <cstdint>
#include <vector>

namespace QX::KGL {
class ButtonMenuControl;
class LabelControl;
class TextEditControl;
} // namespace QX::KGL

namespace mode_pages {

// The items of the mode menu of a delay type (item index = mode value): the Multi-Tap Delay's
// first mode runs at the control rate.
std::vector<const char*> DelayQualityItems(int32_t typeId);
// The crossfade curves the curve switches stand for: "None" 3, "Linear" 0, "Sine" 1; -1 for any
// other switch.
int32_t CurveOfSwitch(int32_t controlId);
// A tape deck's size field in seconds as whole milliseconds (cut towards zero), within the
// deck's hour; false for a value that is no number.
bool DeckMillisecondsOf(float seconds, int32_t& ms);

} // namespace mode_pages

// What the mode pages share: a mode menu (control 10) wired by hand that records "Set Quality".
class PrpModeMenuForm : public PropertiesForm {
public:
    static constexpr int32_t kMode = 10;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

protected:
    // The menu's items; an empty list keeps the items of the form.
    virtual std::vector<const char*> ModeItems() const { return {}; }
    // The Ladder uses the filter's own quality command.
    virtual bool UsesQualityCommand() const { return false; }
    void FillModeMenu();
    void ShowMode();
    // Wires the page's own switches; called once, after the mode menu.
    virtual void WireOwn() {}
    QX::KGL::ButtonMenuControl* mpMode = nullptr;
    bool mWired = false;
};

// Single, Multi-Tap, Diffuser and Grain delays on audio: the status, the buffer length in
// milliseconds and the interpolation (48).
class PrpFuncDelayForm : public PrpModeMenuForm {
public:
    static constexpr int32_t kFormId = 48;
    static constexpr int32_t kBufferLength = 4;
    PrpFuncDelayForm();
    void RefreshAll() override;

protected:
    std::vector<const char*> ModeItems() const override;

private:
    SubFormEventHandler mStatus{this, 1};
    ValueHandlerLong mBufferLength;
};

// Grain Cloud Delay: the voice its display follows (and its audio file saves), the status, the
// grain settings, the buffer length and the interpolation (137).
class PrpFuncGCloudDelayForm : public PrpModeMenuForm {
public:
    static constexpr int32_t kFormId = 137;
    static constexpr int32_t kSelectedVoice = 13;
    static constexpr int32_t kBufferLength = 4;
    static constexpr int32_t kSaveAudio = 12;
    PrpFuncGCloudDelayForm();
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

protected:
    std::vector<const char*> ModeItems() const override;
    void WireOwn() override;

private:
    ValueHandlerLong mSelectedVoice;
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrainCloud{this, 3};
    ValueHandlerLong mBufferLength;
};

// Ramp Oscillator: the oscillator type (54).
class PrpFuncRampOscForm : public PrpModeMenuForm {
public:
    static constexpr int32_t kFormId = 54;
    void RefreshAll() override;

protected:
    std::vector<const char*> ModeItems() const override {
        return {"Standard", "Anti-Aliased Sync", "Hi-Res"};
    }

private:
    SubFormEventHandler mStatus{this, 1};
};

// The ladder filters: quality and distortion (49).
class PrpFuncLadderForm : public PrpModeMenuForm {
public:
    static constexpr int32_t kFormId = 49;
    static constexpr int32_t kDistortion = 2;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

protected:
    std::vector<const char*> ModeItems() const override { return {"Standard", "High", "Excellent"}; }
    bool UsesQualityCommand() const override { return true; }
    void WireOwn() override;

private:
    SubFormEventHandler mStatus{this, 1};
};

// Sample Lookup: its sample, whether the sound is stored with it, its quality (57).
class PrpFuncScrubForm : public PrpModeMenuForm {
public:
    static constexpr int32_t kFormId = 57;
    static constexpr int32_t kFileName = 2;
    static constexpr int32_t kOpen = 7;
    static constexpr int32_t kStoreSound = 9;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

protected:
    void WireOwn() override;

private:
    SubFormEventHandler mStatus{this, 1};
};

// The samplers' flag switches: "Oscillator Mode" (bit 6) and "No Stereo" (the map's
// stereo-as-mono); the pages differ in which of them they have.
class PrpSamplerFlagsForm : public PropertiesForm {
public:
    static constexpr int32_t kOscillatorMode = 3;
    static constexpr int32_t kNoStereo = 6;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

protected:
    // Whether the base RefreshAll runs first (the grain cloud refreshes only its switch).
    virtual bool RefreshesHandlers() const { return true; }
    QX::KGL::SwitchControl* mpOscillatorMode = nullptr;
    QX::KGL::SwitchControl* mpNoStereo = nullptr;
    bool mWired = false;
};

// Sampler and Sampler FM (80).
class PrpFuncSamplerForm : public PrpSamplerFlagsForm {
public:
    static constexpr int32_t kFormId = 80;

private:
    SubFormEventHandler mSampler{this, 2};
    SubFormEventHandler mStatus{this, 1};
};

// Resynth, Pitch Former, Beat Loop (106).
class PrpFuncSamplerForm2 : public PrpSamplerFlagsForm {
public:
    static constexpr int32_t kFormId = 106;

private:
    SubFormEventHandler mSampler{this, 2};
    SubFormEventHandler mStatus{this, 1};
};

// Sampler Loop (105).
class PrpFuncSamplerForm3 : public PrpSamplerFlagsForm {
public:
    static constexpr int32_t kFormId = 105;

private:
    SubFormEventHandler mSampler{this, 2};
    SubFormEventHandler mStatus{this, 1};
};

// Grain Cloud (70).
class PrpFuncGrainCloudForm : public PrpSamplerFlagsForm {
public:
    static constexpr int32_t kFormId = 70;

protected:
    bool RefreshesHandlers() const override { return false; }

private:
    SubFormEventHandler mSampler{this, 2};
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrainCloud{this, 3};
};

// The crossfade curve switches: "None" (curve 3, where the page has it), "Linear" (0), "Sine"
// (1); a change records "Crossfade Curve Type".
class PrpCurveForm : public PropertiesForm {
public:
    static constexpr int32_t kNone = 2;
    static constexpr int32_t kSine = 6;
    static constexpr int32_t kLinear = 7;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

protected:
    virtual bool HasNone() const = 0;
    bool mWired = false;
};

// Selector/Scanner and Distributor: Wrap and the curve (108).
class PrpFuncRelayM1Form : public PrpCurveForm {
public:
    static constexpr int32_t kFormId = 108;
    PrpFuncRelayM1Form();

protected:
    bool HasNone() const override { return true; }

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrowMin{this, 15};
    SwitchHandlerLong mWrap;
};

// Crossfade and Stereo Pan: the curve (109).
class PrpFuncXFadeForm : public PrpCurveForm {
public:
    static constexpr int32_t kFormId = 109;

protected:
    bool HasNone() const override { return false; }

private:
    SubFormEventHandler mStatus{this, 1};
    SubFormEventHandler mGrowMin{this, 15};
};

// A macro: its file and whether event loops are enabled (52).
class PrpFuncMacroForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 52;
    static constexpr int32_t kFileName = 2;
    static constexpr int32_t kSave = 9;
    static constexpr int32_t kEnableLoops = 11;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mStatus{this, 1};
    bool mWired = false;
};

// The tape decks: the file, memory or disk mode, the recording size (81).
class PrpFuncTapedeckForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 81;
    static constexpr int32_t kMemory = 2;
    static constexpr int32_t kStream = 7;
    static constexpr int32_t kDirectory = 11;
    static constexpr int32_t kFileName = 12;
    static constexpr int32_t kSelectFile = 13;
    static constexpr int32_t kNewFile = 14;
    static constexpr int32_t kMaxSize = 15;
    static constexpr int32_t kSave = 16;
    static constexpr int32_t kSaveAs = 17;
    static constexpr int32_t kLoad = 18;

    void OnLoad() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void RefreshAll() override;

private:
    SubFormEventHandler mStatus{this, 1};
    bool mWired = false;
};
