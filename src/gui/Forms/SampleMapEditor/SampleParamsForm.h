// The sample parameter strip of the sample map editor window (form 101): the current entry's fine
// tune ("TUNE", semitones), gain ("GAIN (dB)") and pan ("PAN"). Which fields show depends on the
// kind of sampler the window shows: the Sampler family (220 to 222) only TUNE, 223, 225 and 226
// all three, 224 GAIN and PAN. A field follows every step of a drag; the map is marked modified and
// the window refreshed when the change is final.
#pragma once

#include "SamplerClient.h"

#include <cstdint>
#include <string>

namespace QX::KGL {
class ValueEditControl;
}

class SampleParamsForm : public MapEditorForm {
public:
    static constexpr int32_t kFormId = 101;
    enum ControlId : int32_t { kTune = 3, kGain = 4, kPan = 5, kCornerSwitch = 9 };
    // The left edge of the TUNE field that the strip keeps.
    static constexpr int32_t kTuneLeft = 8;

    // Which of the three fields a module type shows.
    struct Shown {
        bool tune = false;
        bool gain = false;
        bool pan = false;
        bool operator==(const Shown&) const = default;
    };
    static Shown FieldsOfType(int32_t moduleType);

    explicit SampleParamsForm(MapEditorManager* manager);

    void updateAppearance() override;
    // Once: binds the fields (range, step and format), listens to them, removes the corner switch.
    void OnLoad();
    void SetEntry(TAudioFileMapEntry* entry) override;
    // 100001 of the three fields while an entry is current.
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    // Keeps the TUNE field's left edge at x = 8.
    void OnResize();
    void handleSizeChange(const QX::KGL::Size& oldSize) override;

    QX::KGL::ValueEditControl* GetField(int32_t id) const;

private:
    void ShowFields(const Shown& shown);

    QX::KGL::ValueEditControl* mTune = nullptr;
    QX::KGL::ValueEditControl* mGain = nullptr;
    QX::KGL::ValueEditControl* mPan = nullptr;
    bool mLoaded = false;
};
