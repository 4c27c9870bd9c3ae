/*
 * Shows a form of global controls in a child window, mirrors the audio and ensemble state in those
 * controls and turns the user's clicks into calls on the controller. Show makes the window and
 * attaches the form; the form's first appearance update then binds the controls and builds the
 * groups, once. From there, size changes reflow the groups and timer ticks refresh the meters
 * while the window is open. The form keeps its controls and groups when its window is closed, so a
 * later Show attaches the same form again. The display refreshes do nothing until that setup has
 * run.
 */
#include "ToolboxForm_WIN32.h"

#include "DeckBars_WIN32.h"
#include "ToolWindows_WIN32.h"

#include "Events_UIA.h"
#include "LevelMonitorControl_KGL.h"
#include "MenuCommandId.h"
#include "Menu_UIA_WIN32.h"
#include "PopupMenu_KGL.h"
#include "Settings.h"
#include "SwitchControl_KGL.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "DocumentAccess.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "ValueEditControl_KGL.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tessorn::gui {

// The toolbox's child window: its form manager shows the toolbox without owning it.
class ToolboxWindow : public QX::KGL::Window<QX::UIA::ChildWindow> {
public:
    // The form is held by reference and must outlive the window.
    explicit ToolboxWindow(QX::KGL::Form& form) : mForm(form) {}
    // The native window goes first, then the form leaves the window's manager, all before the base
    // classes are torn down. ToolboxForm deletes the window from its own destructor body, so the
    // form removed here is still whole.
    ~ToolboxWindow() override {
        if (getHandle() != nullptr) destroy();
        getFormManager()->removeForm(&mForm);
    }

private:
    QX::KGL::Form& mForm;
};

namespace {

// Gives null both for an id the form does not have and for a control of another type, so the
// pointers made with it are tested before they are dereferenced.
template <class T> T* ToolboxControl(QX::KGL::Form& form, int32_t id) {
    return dynamic_cast<T*>(form.getControl(id));
}

// The meters' thresholds: -52 dB to 0 dB in steps of 2 dB.
constexpr std::array<float, 27> kLevelThresholds = {
    0.00251f, 0.00316f, 0.00398f, 0.00501f, 0.00631f, 0.00794f, 0.01f,   0.0126f, 0.0158f,
    0.02f,    0.0251f,  0.0316f,  0.0398f,  0.0501f,  0.0631f,  0.0794f, 0.1f,    0.126f,
    0.158f,   0.2f,     0.251f,   0.316f,   0.398f,   0.501f,   0.631f,  0.794f,  1.0f};

// One less than the highest level ToolboxLevelIndex can return: a peak of exactly 1.0 gives 26,
// and only a peak above it gives 27.
constexpr int32_t kMeterRange = 26;
constexpr double kEngineLoadShownAbove = 95.0;
constexpr double kOverLoad = 99.0;
// The OSC network's sync state in which the network clock leads the audio clock.
constexpr int32_t kNetworkClockLeads = 4;

// The nine groups: opening separator, controls, closing separator (the resource's geometry gives
// their places and widths).
struct GroupRow {
    int32_t opening;
    // A row with fewer than six controls is filled up with zeros, which Initialise skips.
    std::array<int32_t, 6> controls;
    int32_t closing;
};
// Neighbouring rows share a separator: 50 closes A and opens B. It belongs to A alone, and B
// merely starts at its right edge, so a separator is moved by one group only. Separator 13 closes
// no group and therefore stays in place as the left anchor.
constexpr GroupRow kGroups[ToolboxForm::kGroupCount] = {
    {13, {28, 29}, 50},                 // A: save, open
    {50, {20, 37, 46}, 51},             // B: audio, CPU
    {51, {63, 11, 1, 2}, 52},           // C: audio in
    {52, {64, 12, 3, 4}, 53},           // D: audio out
    {53, {47, 72, 5}, 54},              // E: sample rate
    {54, {18, 19, 42, 36, 35, 38}, 55}, // F: clock and tempo
    {55, {34, 17}, 56},                 // G: MIDI lamp and learn
    {56, {16, 15}, 62},                 // H: panel lock and hints
    {62, {14, 21, 27}, 65},             // I: structure, panel, browser
};
// Indexes both kGroups and mGroups, so the order here must stay that of the rows above; the
// reserves in Initialise are assigned by these names.
enum GroupIndex : size_t { kA, kB, kC, kD, kE, kF, kG, kH, kI };

// Tells whether an event record may be read as a mouse button event; the save switch tests this
// before it casts.
bool IsMouseEvent(int32_t code) {
    return code >= 1000 && code <= 1099;
}

} // namespace

int32_t ToolboxLevelIndex(float amplitude) {
    // Written as a negated comparison so that NaN, for which each comparison is false, leaves here
    // with 0, as do negative amplitudes.
    if (!(amplitude >= kLevelThresholds[0])) return 0;
    int32_t level = 0;
    // Counts the first 26 thresholds only; the last one has the stricter test below. An amplitude
    // of 0.1 reaches the 17 thresholds from 0.00251 to 0.1 and gives 17.
    for (size_t i = 0; i + 1 < kLevelThresholds.size(); ++i)
        if (amplitude >= kLevelThresholds[i]) ++level;
    if (amplitude > kLevelThresholds.back()) ++level;
    return level;
}

double ToolboxShownLoad(double engineLoad, double audioLoad) {
    // Both tests are strict: loads of 96 and 50 show 96, but 95 and 50 show 50, and 96 and 97 show
    // 97.
    return engineLoad > kEngineLoadShownAbove && engineLoad > audioLoad ? engineLoad : audioLoad;
}

std::string ToolboxCpuText(double shownLoad) {
    if (shownLoad > kOverLoad) return "Over";
    char text[32];
    // NaN fails the test against 99 above and arrives here, where it is printed as 0.0. A load of
    // exactly 99 still prints as a number.
    std::snprintf(text, sizeof text, "%3.1f %%", std::isfinite(shownLoad) ? shownLoad : 0.0);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Groups

void ToolboxGroup::AddControl(QX::KGL::Control* control) {
    // A control the form lacks is left out, and the rest of the group works without it.
    if (control == nullptr) return;
    const int32_t left = control->getRect().left;
    const auto at = std::find_if(mControls.begin(), mControls.end(),
                                 [&](QX::KGL::Control* c) { return c->getRect().left > left; });
    // Inserting before the first control that lies strictly further right keeps controls with
    // equal left edges in the order they were added.
    mControls.insert(at, control);
}

void ToolboxGroup::Close(QX::KGL::Control* separator) {
    // Without its separator the group keeps width 0 and so takes no room in the row.
    if (separator == nullptr) return;
    AddControl(separator);
    mWidth = std::max(0, separator->getRect().right - mStart);
}

void ToolboxGroup::Layout(int32_t& x, int32_t formWidth) {
    // 64-bit sums: a reserve or width from a damaged form cannot wrap the test.
    const bool fits = int64_t{x} + mWidth + mReserve <= formWidth;
    // A hidden group keeps its start and its controls' rectangles. Both still describe the same
    // place, so the shift is right when the group is shown again.
    if (!fits) {
        for (QX::KGL::Control* control : mControls) {
            control->setEnabled(false);
            control->setVisible(false);
        }
        mShown = false;
        return;
    }
    // The shift is relative to where the group was last placed, which is why mStart is set to x
    // below; without that the next layout would add the shift a second time. A group that started
    // at 499 and is placed at 395 moves by -104.
    const int32_t dx = x - mStart;
    for (QX::KGL::Control* control : mControls) {
        QX::KGL::Rect r = control->getRect();
        r.left += dx;
        r.right += dx;
        control->layout(r);
        control->setEnabled(true);
        control->setVisible(true);
    }
    mStart = x;
    mShown = true;
    x += mWidth;
}

// ---------------------------------------------------------------------------------------------
// The toolbox

ToolboxForm::ToolboxForm(TTessorn& controller) : mController(controller) {}

ToolboxForm::~ToolboxForm() {
    // Deleted in the body, while the form's own members still exist, because the window's
    // destructor hands this form back to its manager.
    delete mWindow;
    mWindow = nullptr;
}

bool ToolboxForm::IsOpen() const {
    // A window object without a native handle, or one that is not visible, counts as closed; the
    // timer and the close request rely on this.
    return mWindow != nullptr && mWindow->getHandle() != nullptr && mWindow->isVisible();
}

QX::UIA::WindowBase* ToolboxForm::GetWindow() const {
    return mWindow;
}

void ToolboxForm::Show(bool show) {
    auto* main = dynamic_cast<QX::UIA::MainWindow*>(mController.GetMainWindow());
    if (mWindow == nullptr && show) {
        if (getResourceManager() == nullptr) setResourceManager(mController.GetResourceManager());
        // The window stays in the unique_ptr until it has really opened. The early returns below
        // thus delete it, which also takes the form out of its manager, and leave mWindow null and
        // the setting unwritten.
        auto window = std::make_unique<ToolboxWindow>(*this);
        window->setResourceManager(mController.GetResourceManager());
        QX::KGL::FormManager& manager = *window->getFormManager();
        // The form outlives the window, so the window's manager must not delete it.
        manager.setOwnsForms(false);
        // Controls exist already when the form was loaded before or shown once and closed. Then it
        // is only attached again, which keeps the bound controls and groups valid.
        if (getControls().empty()) {
            if (manager.appendFormFromResource(this, kFormId, true) < 0) return;
        } else {
            manager.appendForm(this, true);
            if (!isAppearanceReady()) updateAppearance();
        }
        QX::UIA::WindowDescription placement;
        placement.setTitle("Toolbox");
        if (main != nullptr) {
            placement.parent = main;
            placement.flags |= QX::UIA::WindowDescription::kParent;
        }
        // Opened with an empty rectangle, since the main window gives the bar its place once it
        // becomes the client below.
        placement.area = TArea(0, 0, 0, 0);
        placement.flags |= QX::UIA::WindowDescription::kPosition;
        OpenChildToolWindow(*window, placement);
        if (window->getHandle() == nullptr) return;
        mWindow = window.release();
    }
    if (mWindow != nullptr) {
        if (show) {
            // The displays are refreshed before the window appears, so that it does not come up
            // with the state of an earlier showing.
            UpdateDisplay();
            UpdateMeters();
            mWindow->show(true);
            // The main window lays out its tool bar (a shown one only) above its child windows.
            if (main != nullptr) main->setClient(mWindow);
        } else {
            Close();
        }
    }
    // Written as well when there was no window to hide, so the setting follows the request.
    SetSettingInt("ShowToolbar", show ? 1 : 0);
}

void ToolboxForm::Close() {
    if (mWindow == nullptr) return;
    setNeedsRedraw();
    // The main window lets go of the bar before it is deleted, so that it keeps no pointer to a
    // deleted window. A main window without a native handle is passed over.
    if (auto* main = dynamic_cast<QX::UIA::MainWindow*>(mController.GetMainWindow());
        main != nullptr && main->getHandle() != nullptr)
        main->clearClient();
    delete mWindow;
    mWindow = nullptr;
}

void ToolboxForm::updateAppearance() {
    QX::KGL::Form::updateAppearance();
    // Runs once, and only when there are controls to bind; an update on a still empty form leaves
    // the flag clear, so a later one can do it.
    if (!mInitialised && !getControls().empty()) Initialise();
}

ToolboxGroup& ToolboxForm::BeginGroup(int32_t openingSeparator) {
    const QX::KGL::Control* separator = getControl(openingSeparator);
    // The group is held by pointer, so the reference returned stays valid when further groups make
    // the vector grow. Without its separator the group starts at 0.
    mGroups.push_back(std::make_unique<ToolboxGroup>(separator != nullptr ? separator->getRect().right : 0));
    return *mGroups.back();
}

void ToolboxForm::Initialise() {
    // Set before the work is done because FillSampleRateList and UpdateDisplay, called at the end,
    // return at once while it is false.
    mInitialised = true;
    setMinimumSize(true, {20, getSize().height});
    mAudio = ToolboxControl<QX::KGL::SwitchControl>(*this, kAudio);
    mCpu = ToolboxControl<QX::KGL::ValueEditControl>(*this, kCpu);
    // UpdateMeters lists its peaks in this same order, inputs before outputs; change both
    // together.
    const int32_t meterIds[4] = {kMeterIn1, kMeterIn2, kMeterOut1, kMeterOut2};
    for (size_t i = 0; i < 4; ++i) {
        mMeters[i] = ToolboxControl<QX::KGL::LevelMonitorControl>(*this, meterIds[i]);
        if (mMeters[i] != nullptr) mMeters[i]->setRange(kMeterRange);
    }
    mSampleRateMenu = ToolboxControl<QX::KGL::ButtonMenuControl>(*this, kSampleRateMenu);
    mSampleRateSwitch = ToolboxControl<QX::KGL::SwitchControl>(*this, kSampleRateSwitch);
    mClockStart = ToolboxControl<QX::KGL::SwitchControl>(*this, kClockStart);
    mClockStop = ToolboxControl<QX::KGL::SwitchControl>(*this, kClockStop);
    mTempo = ToolboxControl<QX::KGL::ValueEditControl>(*this, kTempo);
    mMidiLamp = ToolboxControl<QX::KGL::SwitchControl>(*this, kMidiLamp);
    mMidiLearn = ToolboxControl<QX::KGL::SwitchControl>(*this, kMidiLearn);
    mHints = ToolboxControl<QX::KGL::SwitchControl>(*this, kHints);
    mPanelLock = ToolboxControl<QX::KGL::SwitchControl>(*this, kPanelLock);
    // Only controls that the user operates report here; the meters, the CPU field, the lamp and
    // the rate display are written to and not listened to. The kAbout control is in no group, so
    // the layout never moves or hides it.
    for (int32_t id : {kAbout, kSave, kOpen, kAudio, kSampleRateSwitch, kClockStart, kClockStop, kTempoUp,
                       kTempoDown, kTempo, kMidiLearn, kPanelLock, kHints, kStructure, kPanel, kBrowser})
        if (QX::KGL::Control* control = getControl(id)) control->addListener(this);

    mGroups.clear();
    for (const GroupRow& row : kGroups) {
        ToolboxGroup& group = BeginGroup(row.opening);
        for (int32_t id : row.controls)
            if (id != 0) group.AddControl(getControl(id));
        group.Close(getControl(row.closing));
    }
    const int32_t widthI = mGroups[kI]->Width();
    for (size_t i : {kD, kG, kH})
        mGroups[i]->SetReserve(widthI);
    mGroups[kF]->SetReserve(mGroups[kG]->Width() + widthI);
    mGroups[kE]->SetReserve(mGroups[kF]->Width() + mGroups[kG]->Width() + mGroups[kH]->Width() + widthI);
    mGroups[kC]->SetReserve(mGroups[kD]->Width() + widthI);
    FillSampleRateList();
    UpdateDisplay();
}

const ToolboxGroup* ToolboxForm::Group(int32_t index) const {
    // Gives null for an index out of range and for any index before the groups are built.
    return index >= 0 && static_cast<size_t>(index) < mGroups.size()
               ? mGroups[static_cast<size_t>(index)].get()
               : nullptr;
}

void ToolboxForm::LayoutGroups() {
    if (mGroups.empty()) return;
    // A is either placed at its own start or hidden with its start unchanged, so the row has the
    // same left end in each layout. A group that does not fit leaves x alone, and the next one
    // moves into its place.
    int32_t x = mGroups[kA]->Start();
    for (const std::unique_ptr<ToolboxGroup>& group : mGroups)
        group->Layout(x, getSize().width);
}

void ToolboxForm::handleSizeChange(const QX::KGL::Size&) {
    // The groups are placed by their own rule, not the controls' sizing rules.
    if (mInitialised) LayoutGroups();
}

int ToolboxForm::handleEvent(int code, void* record) {
    // The timer and size events are not used up here; they go on to the base form below.
    if (code == QX::UIA::kEventTimer && IsOpen()) UpdateMeters();
    if (code == QX::UIA::kEventSize && mWindow != nullptr && mWindow->getHandle() != nullptr) {
        int width = 0, height = 0;
        mWindow->getSize(width, height, true);
        const QX::KGL::Size minimum = getMinimumSize();
        // The form never gets smaller than its minimum, even in a smaller window: a window 5 wide
        // still gives a form 20 wide.
        const QX::KGL::Size wanted{std::max(width, minimum.width), std::max(height, minimum.height)};
        // The manager resizes the form (which lays the groups out) and its back buffer.
        if (QX::KGL::FormContainer* container = getContainer(); container != nullptr && wanted != getSize())
            container->setFormSize(this, wanted.width, wanted.height);
    }
    if (code == QX::UIA::kEventCloseRequest) {
        // The window must not close by itself; the controller's toggle is called in its place. It
        // is called only for an open toolbox, since a toggle on a closed one would ask for the
        // opposite.
        if (record != nullptr) static_cast<QX::UIA::CloseRequest*>(record)->mayClose = false;
        if (IsOpen()) mController.ToggleToolbox();
        return 1;
    }
    return QX::KGL::Form::handleEvent(code, record);
}

void ToolboxForm::UpdateDisplay() {
    if (!mInitialised) return;
    TAudioIO* audio = AttachedAudio(mController);
    ShowToggleState(mClockStart, audio != nullptr && audio->IsClockRunning());
    ShowToggleState(mClockStop, audio != nullptr && audio->IsAtStart());
    // Set without telling the listener: controlChanged answers a tempo change by calling
    // UpdateDisplay, so a notification from here would come back round to this line.
    if (mTempo != nullptr && audio != nullptr) mTempo->setValue(audio->GetTempo(), false, 0, nullptr, false);
    const TEnsemble* ensemble = mController.GetAttachedEnsemble();
    const bool locked = ensemble != nullptr && ensemble->IsPanelLocked();
    ShowToggleState(mPanelLock, locked);
    if (mMidiLearn != nullptr) mMidiLearn->setVisible(!locked);
    ShowToggleState(mHints, mController.IsHintsOn());
}

std::string ToolboxForm::CpuText() const {
    return mCpu != nullptr ? mCpu->getText() : std::string();
}

void ToolboxForm::UpdateMeters() {
    if (!mInitialised) return;
    TAudioIO* audio = AttachedAudio(mController);
    // Without an audio controller there are no peaks to read, so that case is shown as stopped
    // too.
    const bool running = mController.IsAudioRunning() && audio != nullptr;
    ShowToggleState(mAudio, running);
    if (running) {
        const float peaks[4] = {audio->GetInputPeak1(), audio->GetInputPeak2(), audio->GetOutputPeak1(),
                                audio->GetOutputPeak2()};
        for (size_t i = 0; i < 4; ++i)
            if (mMeters[i] != nullptr)
                mMeters[i]->setLevel(static_cast<uint32_t>(ToolboxLevelIndex(peaks[i])));
        const double shown = ToolboxShownLoad(mController.GetEngineCpuLoad(), audio->GetCpuLoad());
        if (mCpu != nullptr) mCpu->setText(ToolboxCpuText(shown).c_str());
        const TEnsemble* ensemble = mController.GetAttachedEnsemble();
        const TOSCPortManager* osc = ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
        // When an outside clock leads, the tempo can change without any action in the toolbox, so
        // the field is rewritten here at each refresh while the clock runs. Otherwise
        // UpdateDisplay is what refreshes it.
        const bool followsOutside =
            audio->IsExternalSync() || (osc != nullptr && osc->getSyncMode() == kNetworkClockLeads);
        if (followsOutside && audio->IsClockRunning() && mTempo != nullptr) {
            char text[32];
            std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(audio->GetTempo()));
            mTempo->setText(text);
        }
    } else {
        for (QX::KGL::LevelMonitorControl* meter : mMeters)
            if (meter != nullptr) meter->setLevel(0);
        if (mCpu != nullptr) mCpu->setText("Off");
    }
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    // Taking the activity also clears it, so one event starts one countdown. A new event sets the
    // count back to the full number and does not add to it.
    if (ensemble != nullptr && ensemble->TakeMidiActivity()) mMidiLampCountdown = kMidiLampTicks;
    // Shown before it is counted down: the lamp is lit for the counts 5, 4, 3, 2 and 1, five
    // refreshes in all. Counting first would lose one.
    ShowToggleState(mMidiLamp, mMidiLampCountdown > 0);
    if (mMidiLampCountdown > 0) --mMidiLampCountdown;
    ShowToggleState(mMidiLearn, mController.IsMidiLearnOn());
}

void ToolboxForm::FillSampleRateList() {
    if (!mInitialised || mSampleRateMenu == nullptr) return;
    QX::KGL::PopupMenu& menu = mSampleRateMenu->getMenu();
    menu.clear();
    intptr_t index = 0;
    for (int32_t rate : mController.GetSampleRates())
        menu.addItem(std::to_string(rate).c_str(), nullptr, index++);
    ShowSampleRate();
}

void ToolboxForm::ShowSampleRate() {
    const TEnsemble* ensemble = mController.GetAttachedEnsemble();
    // Without an ensemble the field keeps its last text.
    if (mSampleRateMenu == nullptr || ensemble == nullptr) return;
    mSampleRateMenu->setText(std::to_string(ensemble->GetSampleRate()).c_str());
}

void ToolboxForm::PopupSampleRateMenu(int32_t x, int32_t y) {
    const std::vector<int32_t>& rates = mController.GetSampleRates();
    if (rates.empty()) return;
    const TEnsemble* ensemble = mController.GetAttachedEnsemble();
    // With no ensemble the current rate is 0, which leaves the listed rates unchecked.
    const int32_t current = ensemble != nullptr ? ensemble->GetSampleRate() : 0;
    QX::UIA::HPopupMenu menu;
    menu.create();
    // An item's id is the first command id plus the rate's index, so the list is cut where the
    // reserved command ids end; further items would carry the ids of other commands.
    const int32_t count =
        std::min<int32_t>(static_cast<int32_t>(rates.size()), kCmdSampleRateLast - kCmdSampleRateFirst + 1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = kCmdSampleRateFirst + i;
        menu.insertItem(-1, std::to_string(rates[static_cast<size_t>(i)]).c_str(), id, 0, 0);
        menu.checkItem(id, rates[static_cast<size_t>(i)] == current);
    }
    const POINT at = {x, y};
    const int chosen = menu.track(nullptr, mWindow, false, &at);
    // A menu closed without a choice gives no id in this range and changes nothing.
    if (chosen >= kCmdSampleRateFirst && chosen < kCmdSampleRateFirst + count)
        mController.HandleCommand(chosen, TessornCmdHandler::kPhaseExecute, nullptr);
    // Reads the rate back from the ensemble, so the field shows the rate in force whether or not
    // one was chosen.
    ShowSampleRate();
}

bool ToolboxForm::controlChanged(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    // Null without an ensemble; the structure and panel switches then do nothing but still count
    // as handled.
    TSModul* top = ensemble != nullptr ? TopStructure(*ensemble) : nullptr;
    switch (controlId) {
    case kSampleRateSwitch:
        if (QX::KGL::Control* control = getControl(kSampleRateSwitch)) {
            // The menu hangs from the lower left corner of the switch, converted in place from
            // form to screen coordinates.
            TPoint corner{control->getRect().left, control->getRect().bottom};
            mapPointToScreen(corner);
            PopupSampleRateMenu(corner.x, corner.y);
        }
        return true;
    case kStructure:
        if (top != nullptr) TSModul::OpenStructure(*top, 0);
        return true;
    case kHints:
        mController.ToggleShowHints();
        // A click has already changed the switch's own state; the refresh sets it to what the
        // controller reports. The two clock switches do the same. The MIDI-learn and audio
        // switches get theirs from UpdateMeters.
        UpdateDisplay();
        return true;
    case kPanelLock:
        mController.TogglePanelLock();
        return true;
    case kMidiLearn:
        mController.ToggleMidiLearn();
        return true;
    case kClockStart:
        mController.OnClockStart();
        UpdateDisplay();
        return true;
    case kClockStop:
        mController.OnClockStop();
        UpdateDisplay();
        return true;
    case kAudio:
        mController.ToggleStopAudio();
        return true;
    case kPanel:
        if (top != nullptr) TSModul::OpenPanel(*top, 0);
        return true;
    case kBrowser:
        mController.ShowBrowser();
        return true;
    case kSave: {
        const auto* event = static_cast<const QX::KGL::SwitchEvent*>(data);
        // The modifiers are read only after the code has shown that the record is a mouse event,
        // because another kind of event carries another type behind the same pointer. Without such
        // an event the plain save is done.
        const bool ctrl =
            event != nullptr && IsMouseEvent(event->code) && event->event != nullptr &&
            (static_cast<const QX::UIA::MouseButtonEvent*>(event->event)->modifiers & QX::UIA::kCtrlBit) != 0;
        if (ctrl)
            mController.OnSaveEnsembleAs();
        else
            mController.OnSaveEnsemble();
        return true;
    }
    case kOpen:
        mController.OnOpenEnsemble();
        return true;
    case kAbout:
        mController.OnAbout();
        return true;
    case kTempoDown:
        mController.TempoDown();
        return true;
    case kTempoUp:
        mController.TempoUp();
        return true;
    case kTempo:
        if (mTempo != nullptr) {
            float tempo = mTempo->getValue();
            // A field that does not hold floats gives whole tempos: 120.6 becomes 121.
            if (mTempo->getValueType() != QX::KGL::ValueEditControl::kFloat) tempo = std::round(tempo);
            // Tempos outside (0, 500] are refused; the field shows the tempo again.
            mController.SetTempoChecked(tempo);
            UpdateDisplay();
        }
        return true;
    default:
        return false;
    }
}

} // namespace tessorn::gui
