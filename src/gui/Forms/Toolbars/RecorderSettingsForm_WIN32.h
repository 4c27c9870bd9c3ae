// The "Recorder Settings" dialog (form 125): how a recording starts (Manual, Clock Start, Note On)
// and stops (Manual Only, Clock Stop, Note Off, Loop Length), the start offset and the loop length
// in bars (kept in quarter notes, four to the bar) and whether the player follows the recorder.
// OK writes the choice into the audio controller, Cancel leaves it as it was; the ensemble file
// carries the values from the next save on. UI thread only, modal.
#pragma once

#include "Dialog_KGL_WIN32.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"

#include <cstdint>

class TAudioIO;
class TTessorn;

namespace QX::KGL {
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

// The recorder settings as the dialog edits them.
struct RecorderSettings {
    int32_t startMode = 0;   // 0 Manual, 1 Clock Start, 2 Note On
    int32_t stopMode = 0;    // 0 Manual Only, 1 Clock Stop, 2 Note Off, 3 Loop Length
    int32_t startOffset = 0; // quarter notes
    int32_t loopLength = 0;  // quarter notes
    bool slavePlayer = false;
};
RecorderSettings ReadRecorderSettings(const TAudioIO& audio);
void WriteRecorderSettings(TAudioIO& audio, const RecorderSettings& settings);

class RecorderSettingsForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 125;
    enum ControlId : int32_t {
        kManual = 1,
        kClockStart = 6,
        kNoteOn = 8,
        kClockStop = 15,
        kManualOnly = 17,
        kNoteOff = 19,
        kLoopLength = 26,
        kStartOffsetBars = 28,
        kLoopLengthBars = 30,
        kSlavePlayer = 33,
        kOk = 38,
        kCancel = 39,
    };

    // The settings edited (written by OK only) and the dialog that OK and Cancel close (null:
    // none).
    RecorderSettingsForm(RecorderSettings& settings, QX::UIA::Dialog* dialog);
    ~RecorderSettingsForm() override;

    // The first appearance binds the controls and shows the settings.
    void updateAppearance() override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    int32_t GetStartMode() const { return mStartMode; }
    int32_t GetStopMode() const { return mStopMode; }
    // Whether OK wrote the settings.
    bool WasAccepted() const { return mAccepted; }

private:
    void ShowModes();

    RecorderSettings& mSettings;
    QX::UIA::Dialog* mDialog;
    bool mBound = false;
    bool mAccepted = false;
    int32_t mStartMode = 0;
    int32_t mStopMode = 0;
};

// The dialog's form manager: the one settings form, made on first need.
class RecorderSettingsManager : public QX::KGL::FormManager, public QX::KGL::ControlListener {
public:
    RecorderSettingsManager(TAudioIO& audio, TTessorn& controller);
    void SetDialog(QX::UIA::Dialog* dialog) { mDialog = dialog; }
    // Form 125 from the resources, added once.
    RecorderSettingsForm* CreateForm();
    // Runs the dialog modally over the main window; OK writes the settings into the audio
    // controller.
    void Run(QX::KGL::Dialog& dialog);
    bool controlChanged(int32_t, int32_t, void*) override { return false; }

private:
    TAudioIO& mAudio;
    TTessorn& mController;
    QX::UIA::Dialog* mDialog = nullptr;
    RecorderSettings mSettings;
    RecorderSettingsForm* mForm = nullptr;
};

// The dialog for the controller's audio controller.
void RunRecorderSettings(TTessorn& controller, TAudioIO& audio);

} // namespace tessorn::gui
