// The toolbox: the bar along the top of the main window with the ensemble's global controls and
// displays (open and save, audio on/off with the CPU load, input and output meters, the sample
// rate, the clock and tempo, the MIDI lamp and MIDI learn, panel lock and hints, and the switches
// that open the top structure, its panel and the browser). It is form 1 in a child window that the
// main window keeps as its tool bar. When the main window is narrower than the bar, groups of
// controls are hidden by a fixed priority. UI thread only; the meters read the peaks of the last
// whole block and the loads that the audio thread publishes (one relaxed word each, no lock).
#pragma once

#include "ControllerWindows.h"
#include "Form_KGL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTessorn;

namespace QX::KGL {
class ButtonMenuControl;
class Control;
class LevelMonitorControl;
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

class ToolboxWindow;

// The meter level of an amplitude: how many of the 27 thresholds from -52 dB to 0 dB in steps of
// 2 dB it reaches (the last, 1.0, only when above it); 0 to 27. NaN gives 0.
int32_t ToolboxLevelIndex(float amplitude);

// The CPU load the toolbox shows: the engine's own load when it is above 95 and above the audio
// controller's, else the audio controller's.
double ToolboxShownLoad(double engineLoad, double audioLoad);
// The CPU field's text of a shown load: "Over" above 99, else "%3.1f %%".
std::string ToolboxCpuText(double shownLoad);

// Controls placed or hidden as one: the group starts at the right edge of its opening separator
// and ends with its closing separator; it is placed only when its reserve stays free to its right.
class ToolboxGroup {
public:
    explicit ToolboxGroup(int32_t start) : mStart(start) {}

    // Keeps the controls ordered by their left edge (ties in the order they came).
    void AddControl(QX::KGL::Control* control);
    // The closing separator belongs to the group; the width runs to its right edge.
    void Close(QX::KGL::Control* separator);
    // Places the group at x when it fits into the form's width with its reserve, advancing x by its
    // width; otherwise hides and disables its controls and leaves x.
    void Layout(int32_t& x, int32_t formWidth);

    void SetReserve(int32_t reserve) { mReserve = reserve; }
    int32_t Start() const { return mStart; }
    int32_t Width() const { return mWidth; }
    int32_t Reserve() const { return mReserve; }
    bool IsShown() const { return mShown; }

private:
    int32_t mStart;
    int32_t mWidth = 0;
    int32_t mReserve = 0;
    bool mShown = true;
    std::vector<QX::KGL::Control*> mControls;
};

class ToolboxForm : public QX::KGL::Form, public QX::KGL::ControlListener, public IToolboxWindow {
public:
    static constexpr int32_t kFormId = 1;
    enum ControlId : int32_t {
        kMeterIn1 = 1,
        kMeterIn2 = 2,
        kMeterOut1 = 3,
        kMeterOut2 = 4,
        kSampleRateSwitch = 5,
        kStructure = 14,
        kHints = 15,
        kPanelLock = 16,
        kMidiLearn = 17,
        kClockStart = 18,
        kClockStop = 19,
        kAudio = 20,
        kPanel = 21,
        kBrowser = 27,
        kSave = 28,
        kOpen = 29,
        kAbout = 32,
        kMidiLamp = 34,
        kTempoDown = 35,
        kTempoUp = 36,
        kCpu = 37,
        kTempo = 38,
        kSampleRateMenu = 72,
    };
    static constexpr int32_t kGroupCount = 9;
    // Refreshes of the meters that the MIDI lamp stays lit after the last MIDI input.
    static constexpr int32_t kMidiLampTicks = 5;

    explicit ToolboxForm(TTessorn& controller);
    ~ToolboxForm() override;

    // Makes the window when there is none; showing refreshes the displays and hands the window to
    // the main window as its tool bar; hiding closes it. Writes "ShowToolbar" 1 or 0.
    void Show(bool show) override;
    bool IsShown() const override { return IsOpen(); }
    // Takes the window out of the main window's tool bar slot and deletes it.
    void Close() override;
    bool IsOpen() const;
    QX::UIA::WindowBase* GetWindow() const override;

    // The clock switches, the tempo, the panel lock, MIDI learn's visibility and the hints switch.
    void UpdateDisplay() override;
    // Meters, CPU text, the audio switch, the MIDI lamp and the MIDI-learn switch.
    void UpdateMeters();
    void FillSampleRateList();
    void ShowSampleRate();
    // The rate menu at the screen point; a chosen rate goes to the controller's command handler.
    void PopupSampleRateMenu(int32_t x, int32_t y);

    int handleEvent(int code, void* record) override;
    void updateAppearance() override;
    void handleSizeChange(const QX::KGL::Size& oldSize) override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    const ToolboxGroup* Group(int32_t index) const;
    // The text the CPU field shows.
    std::string CpuText() const;

private:
    void Initialise();
    ToolboxGroup& BeginGroup(int32_t openingSeparator);
    void LayoutGroups();

    TTessorn& mController;
    ToolboxWindow* mWindow = nullptr;
    QX::KGL::SwitchControl* mAudio = nullptr;
    QX::KGL::ValueEditControl* mCpu = nullptr;
    QX::KGL::LevelMonitorControl* mMeters[4] = {};
    QX::KGL::ButtonMenuControl* mSampleRateMenu = nullptr;
    QX::KGL::SwitchControl* mClockStart = nullptr;
    QX::KGL::SwitchControl* mClockStop = nullptr;
    QX::KGL::ValueEditControl* mTempo = nullptr;
    QX::KGL::SwitchControl* mMidiLamp = nullptr;
    QX::KGL::SwitchControl* mMidiLearn = nullptr;
    QX::KGL::SwitchControl* mHints = nullptr;
    QX::KGL::SwitchControl* mPanelLock = nullptr;
    QX::KGL::SwitchControl* mSampleRateSwitch = nullptr;
    std::vector<std::unique_ptr<ToolboxGroup>> mGroups;
    int32_t mMidiLampCountdown = 0;
    bool mInitialised = false;
};

} // namespace tessorn::gui
