// WaveLoopForm: the wave/loop page of the map editor (form 30). Under the wave view of the current
// entry it shows the entry's sample rate and length and lets the user set its loop points and
// playback switches: "Loop On", reverse, alternating, loop in release ("Rel", Sampler types 222 to
// 224), phase-align grains (types 223, 225, 226) and "Apply to all". The loop controls show for
// the sampler types 220 to 224. Every change writes the entry at once (map edits have no undo),
// marks the map modified and has the editor refresh every page. UI thread only.
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"

#include <cstdint>
#include <functional>
#include <string>

class TAudioFileMap;
class TAudioFileMapEntry;
class TSModul;
class WaveLoopControl;

namespace QX::KGL {
class LabelControl;
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

class WaveLoopForm : public QX::KGL::Form, public QX::KGL::ControlListener {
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

    // refreshEditor: what a change ends with: the editor shows the module anew on every page.
    explicit WaveLoopForm(std::function<void(TSModul*)> refreshEditor = {});
    ~WaveLoopForm() override;

    // The form library's initialisation: the base part every time, the page's own once.
    void updateAppearance() override;
    void handleSizeChange(const QX::KGL::Size& oldSize) override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }

    void OnLoad();
    void OnResize();
    // The editor shows this sampler (null: none): its map's selected entry becomes current.
    void SetModule(TSModul* module);
    // The current entry (null: none): the wave view is refitted from the entry's view and the
    // fields follow.
    void SetEntry(TAudioFileMapEntry* entry);
    void Refresh();
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);

    // "500 ms" below a second, "2.50 s" from a second on.
    static std::string LengthText(double frames, double rate);

    TSModul* GetModule() const { return mModule; }
    TAudioFileMap* GetMap() const { return mMap; }
    TAudioFileMapEntry* GetEntry() const { return mEntry; }
    WaveLoopControl* GetWaveView() const { return mWaveView; }

private:
    // Marks the map modified, tells its module and has the editor refresh its pages.
    void Commit();
    int32_t ModuleType() const;
    void ShowLoopControls(bool shown, bool enabled);
    void ShowReleaseSwitch(bool shown);
    void ShowPhaseAlign(bool shown);
    void SetLabel(int32_t id, const std::string& text);
    void SetSwitch(QX::KGL::SwitchControl* control, int32_t value);

    std::function<void(TSModul*)> mRefreshEditor;
    TSModul* mModule = nullptr;
    TAudioFileMap* mMap = nullptr;
    TAudioFileMapEntry* mEntry = nullptr;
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
