/*
 * Carries the recorder's settings from the audio controller into a modal dialog and back. The
 * manager copies them into its own record when it is constructed, and its form shows that record
 * on the first appearance. Clicked modes stay in the form until OK writes them, with the two
 * lengths and the player switch, into the record. Once the modal call has returned, the manager
 * copies the record to the audio controller, but only if OK was pressed.
 */
#include "RecorderSettingsForm_WIN32.h"

#include "DeckBars_WIN32.h"
#include "FloatToInt.h"
#include "SwitchControl_KGL.h"
#include "TAudioIO.h"
#include "TTessorn.h"
#include "ValueEditControl_KGL.h"

#include <climits>
#include <iterator>
#include <memory>

namespace tessorn::gui {

namespace {

// The start switches by mode, then the stop switches by mode.
constexpr int32_t kStartSwitches[] = {RecorderSettingsForm::kManual, RecorderSettingsForm::kClockStart,
                                      RecorderSettingsForm::kNoteOn};
// The index in the array is the stored mode, so the order here matters and not the control
// numbers: Loop Length stands at index 3 and is mode 3.
constexpr int32_t kStopSwitches[] = {RecorderSettingsForm::kManualOnly, RecorderSettingsForm::kClockStop,
                                     RecorderSettingsForm::kNoteOff, RecorderSettingsForm::kLoopLength};

void ShowOn(QX::KGL::Control* control, bool on) {
    ShowToggleState(dynamic_cast<QX::KGL::SwitchControl*>(control), on);
}

// A control outside the group gives -1, which lets controlChanged try one group after the other.
// Control 8 is at index 2 of the start switches, so it gives mode 2; among the stop switches it
// gives -1.
int32_t ModeOf(const int32_t* switches, size_t count, int32_t id) {
    for (size_t mode = 0; mode < count; ++mode)
        if (switches[mode] == id) return static_cast<int32_t>(mode);
    return -1;
}

// The edit's value (rounded first when it holds whole numbers) in quarter notes: bars times four,
// to the nearest whole number; what no integer holds gives 0.
int32_t QuarterNotes(const QX::KGL::Control* control) {
    const auto* field = dynamic_cast<const QX::KGL::ValueEditControl*>(control);
    // A missing control and one of another class both end here, as the cast gives null for either.
    if (field == nullptr) return 0;
    float bars = field->getValue();
    const int32_t type = field->getValueType();
    // Rounding before the multiplication keeps whole bars whole: 1.3 becomes 1 and gives 4 quarter
    // notes, while for another value type 1.3 * 4 = 5.2 gives 5.
    if (type >= 1 && type <= 3) bars = static_cast<float>(RoundToInt(bars));
    const int32_t quarters = RoundToInt(bars * 4.0f);
    return quarters == INT_MIN ? 0 : quarters;
}

// The integer division drops a started bar, so 7 quarter notes show as 1 and OK then stores 4,
// even if the edit was not touched.
void ShowBars(QX::KGL::Control* control, int32_t quarterNotes) {
    if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(control))
        field->setValue(static_cast<float>(quarterNotes / 4), false, 0, nullptr, true);
}

} // namespace

RecorderSettings ReadRecorderSettings(const TAudioIO& audio) {
    RecorderSettings settings;
    settings.startMode = audio.mRecordStartMode;
    settings.stopMode = audio.mRecordStopMode;
    settings.startOffset = audio.mCountInBeats;
    settings.loopLength = audio.mRecordLengthBeats;
    settings.slavePlayer = audio.mSyncPlayer != 0;
    return settings;
}

void WriteRecorderSettings(TAudioIO& audio, const RecorderSettings& settings) {
    audio.mRecordStartMode = settings.startMode;
    audio.mRecordStopMode = settings.stopMode;
    audio.mCountInBeats = settings.startOffset;
    audio.mRecordLengthBeats = settings.loopLength;
    // Reading takes every nonzero value as on, so writing back turns such a value into 1.
    audio.mSyncPlayer = settings.slavePlayer ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------

RecorderSettingsForm::RecorderSettingsForm(RecorderSettings& settings, QX::UIA::Dialog* dialog)
    : mSettings(settings), mDialog(dialog) {}

// The base form still has its controls at this point. A control that outlived this object with the
// listener still entered would notify freed memory.
RecorderSettingsForm::~RecorderSettingsForm() {
    for (QX::KGL::Control* control : getControls())
        control->removeListener(this);
}

void RecorderSettingsForm::updateAppearance() {
    Form::updateAppearance();
    // Later calls must not bind again: that would enter the listener twice and put the stored
    // modes over the user's clicks. A form without controls stays unbound, so a call after loading
    // can still do it.
    if (mBound || getControls().empty()) return;
    mBound = true;
    for (QX::KGL::Control* control : getControls())
        control->addListener(this);
    // A stored mode outside the arrays lights no switch of its group and is written back unchanged
    // by OK unless a switch is clicked.
    mStartMode = mSettings.startMode;
    mStopMode = mSettings.stopMode;
    ShowModes();
    ShowBars(getControl(kStartOffsetBars), mSettings.startOffset);
    ShowBars(getControl(kLoopLengthBars), mSettings.loopLength);
    ShowOn(getControl(kSlavePlayer), mSettings.slavePlayer);
}

// Sets every switch of both groups from the two modes, which keeps at most one on in each. A click
// on the switch already chosen sets it on again.
void RecorderSettingsForm::ShowModes() {
    for (size_t mode = 0; mode < std::size(kStartSwitches); ++mode)
        ShowOn(getControl(kStartSwitches[mode]), static_cast<int32_t>(mode) == mStartMode);
    for (size_t mode = 0; mode < std::size(kStopSwitches); ++mode)
        ShowOn(getControl(kStopSwitches[mode]), static_cast<int32_t>(mode) == mStopMode);
}

// Returns true for the controls it acts on. The bar edits fall through to false, since their
// values are read only at OK.
bool RecorderSettingsForm::controlChanged(int32_t controlId, int32_t, void*) {
    if (const int32_t start = ModeOf(kStartSwitches, std::size(kStartSwitches), controlId); start >= 0) {
        mStartMode = start;
        ShowModes();
        return true;
    }
    if (const int32_t stop = ModeOf(kStopSwitches, std::size(kStopSwitches), controlId); stop >= 0) {
        mStopMode = stop;
        ShowModes();
        return true;
    }
    if (controlId == kOk) {
        mSettings.startMode = mStartMode;
        mSettings.stopMode = mStopMode;
        mSettings.startOffset = QuarterNotes(getControl(kStartOffsetBars));
        mSettings.loopLength = QuarterNotes(getControl(kLoopLengthBars));
        const auto* slave = dynamic_cast<const QX::KGL::SwitchControl*>(getControl(kSlavePlayer));
        mSettings.slavePlayer = slave != nullptr && slave->getValue() != 0;
        // Must be set before the dialog closes, because Run looks at it as soon as the modal call
        // returns.
        mAccepted = true;
        if (mDialog != nullptr) mDialog->close();
        return true;
    }
    // The record and the accepted flag stay untouched, so Run writes nothing.
    if (controlId == kCancel) {
        if (mDialog != nullptr) mDialog->close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

RecorderSettingsManager::RecorderSettingsManager(TAudioIO& audio, TTessorn& controller)
    : mAudio(audio), mController(controller), mSettings(ReadRecorderSettings(audio)) {}

RecorderSettingsForm* RecorderSettingsManager::CreateForm() {
    if (mForm != nullptr) return mForm;
    setOwnsForms(true);
    // The form keeps the dialog pointer it gets here, so SetDialog has to come before the first
    // call.
    auto* form = new RecorderSettingsForm(mSettings, mDialog);
    // A negative result means the manager did not take the form, so it is deleted here; mForm
    // stays null and a later call tries again.
    if (appendFormFromResource(form, RecorderSettingsForm::kFormId, true) < 0) {
        delete form;
        return nullptr;
    }
    mForm = form;
    return mForm;
}

void RecorderSettingsManager::Run(QX::KGL::Dialog& dialog) {
    if (CreateForm() == nullptr) return;
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle("Recorder Settings");
    if (QX::UIA::WindowBase* owner = mController.GetMainWindow()) {
        description.parent = owner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    dialog.show(description, QX::UIA::Dialog::kModal);
    if (mForm->WasAccepted()) WriteRecorderSettings(mAudio, mSettings);
}

void RunRecorderSettings(TTessorn& controller, TAudioIO& audio) {
    // The resource manager and the dialog pointer must both be set before Run, which loads the
    // form and hands it the pointer.
    auto* manager = new RecorderSettingsManager(audio, controller);
    // The dialog owns the manager.
    QX::KGL::Dialog dialog(nullptr, manager, true);
    dialog.setResourceManager(controller.GetResourceManager());
    manager->SetDialog(&dialog);
    manager->Run(dialog);
    if (dialog.getHandle() != nullptr) dialog.destroy();
}

} // namespace tessorn::gui
