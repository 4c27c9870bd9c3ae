// WaveLoopForm: the wave/loop page of the map editor (form 30). Under the wave view of the current
// entry it shows the entry's sample rate and length and lets the user set its loop points and
// playback switches: "Loop On", reverse, alternating, loop in release ("Rel", Sampler types 222 to
// 224), phase-align grains (types 223, 225, 226) and "Apply to all". The loop controls show for
// the sampler types 220 to 224. Every change writes the entry at once (map edits have no undo) and
// commits the edit (SamplerClient::CommitMapEdit: the map marked modified, every page refreshed).
// The editor's manager makes it through NewWaveLoopPage. UI thread only.
#pragma once

#include "SamplerClient.h"

#include <cstdint>
#include <string>

class MapEditorManager;
class TAudioFileMapEntry;
class WaveLoopControl;

namespace QX::KGL {
class LabelControl;
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

class WaveLoopForm : public MapEditorForm {
public:
    static constexpr int32_t kFormId = 30;
    // The controls of form 30 by id.
    enum ControlId : int32_t {
        kWaveView = 1,
        kWaveFrame = 2,
        kPhaseAlign = 3,
        kPhaseAlignCaption = 6,
        kLoopStart = 8,
        kLoopEnd = 9,
        kSampleStart = 10,
        kSampleEnd = 12,
        kSampleRangeFrame = 19,
        kSampleRateCaption = 11,
        kSampleRate = 26,
        kLengthCaption = 15,
        kLength = 27,
        kLoopOn = 32,
        kReverse = 33,
        kAlternating = 34,
        kLoopInRelease = 35,
        kApplyToAll = 23,
        kSampleStartCaption = 24,
        kSampleEndCaption = 25,
    };

    // manager: the editor whose pages a change refreshes (none: only this page's own values).
    explicit WaveLoopForm(MapEditorManager* manager);
    ~WaveLoopForm() override;

    // Given its resources, the page loads form 30 unless it holds it already.
    void setResourceManager(QX::KGL::ResourceManager* manager) override;
    // Every load of the form finds the controls anew.
    bool loadFromResource(int32_t id) override;
    // The form library's initialisation: the base part every time, the page's own once per load.
    void updateAppearance() override;
    void handleSizeChange(const QX::KGL::Size& oldSize) override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }

    void OnLoad();
    void OnResize();
    // The current entry (null: none): the wave view is refitted from the entry's view and the
    // fields follow. (The module comes through SamplerClient::SetModule, which passes the map's
    // selected entry on to here.)
    void SetEntry(TAudioFileMapEntry* entry) override;
    void Refresh();
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);

    // "500 ms" below a second, "2.50 s" from a second on.
    static std::string LengthText(double frames, double rate);

    WaveLoopControl* GetWaveView() const { return mWaveView; }

private:
    int32_t ModuleType() const;
    void ShowLoopControls(bool shown, bool enabled);
    void ShowReleaseSwitch(bool shown);
    void ShowPhaseAlign(bool shown);
    void SetLabel(int32_t id, const std::string& text);
    void SetSwitch(QX::KGL::SwitchControl* control, int32_t value);

    bool mLoaded = false;
    WaveLoopControl* mWaveView = nullptr;
    QX::KGL::ValueEditControl* mLoopStart = nullptr;
    QX::KGL::ValueEditControl* mLoopEnd = nullptr;
    QX::KGL::ValueEditControl* mSampleStart = nullptr;
    QX::KGL::ValueEditControl* mSampleEnd = nullptr;
    QX::KGL::SwitchControl* mLoopOn = nullptr;
    QX::KGL::SwitchControl* mReverse = nullptr;
    QX::KGL::SwitchControl* mAlternating = nullptr;
    QX::KGL::SwitchControl* mLoopInRelease = nullptr;
    QX::KGL::SwitchControl* mApplyToAll = nullptr;
    QX::KGL::SwitchControl* mPhaseAlign = nullptr;
};
