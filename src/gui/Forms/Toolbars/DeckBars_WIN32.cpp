/*
 * Gives the player and recorder bars their windows and carries state between their controls and
 * the attached ensemble's decks. The first Show loads the form, and its first appearance binds the
 * controls; nothing is displayed before that. FollowDeck then makes the bar the deck's display, on
 * showing, on timer ticks while open and on control events. Control events become deck operations,
 * and the deck's state comes back through UpdateDisplay, whose reason is a mask of the parts to
 * refresh. Placement lives in the ensemble's current screen-set record, or in the bar's own record
 * while no ensemble is attached.
 */
#include "DeckBars_WIN32.h"

#include "RecorderSettingsForm_WIN32.h"
#include "ToolWindows_WIN32.h"

#include "Events_UIA.h"
#include "LabelControl_KGL.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

namespace tessorn::gui {

// The bar's window: a pop-up window whose form manager shows the bar without owning it.
class DeckBarWindow : public QX::KGL::Window<QX::UIA::PopupWindow> {
public:
    explicit DeckBarWindow(QX::KGL::Form& form) : mForm(form) {}
    // The native window goes first, then the form is taken out of the manager. The form outlives
    // this window and can be put into another one later.
    ~DeckBarWindow() override {
        if (getHandle() != nullptr) destroy();
        getFormManager()->removeForm(&mForm);
    }

private:
    QX::KGL::Form& mForm;
};

namespace {

// Null when the control is missing or of another type; the code using the bound pointers checks
// for that.
template <class T> T* Find(QX::KGL::Form& form, int32_t id) {
    return dynamic_cast<T*>(form.getControl(id));
}

void ShowText(QX::KGL::LabelControl* label, const std::string& text) {
    if (label != nullptr) label->setTextString(text);
}

// The cast is unchecked, so the data must be a switch event; the file menu's selection is read
// through here as well. Null data counts as 0.
int32_t SwitchValue(const void* data) {
    return data != nullptr ? static_cast<const QX::KGL::SwitchEvent*>(data)->value : 0;
}

// The switches both bars have (the same ids in forms 2 and 3, the loop switch aside): the deck's
// operation for the switch, false for another control.
using P = PlayerboxForm;
using R = RecorderboxForm;
// Taking both ids as int32_t lets members of two different enumerations be compared.
constexpr bool SameId(int32_t a, int32_t b) {
    return a == b;
}
static_assert(SameId(P::kPlay, R::kPlay) && SameId(P::kStop, R::kStop) && SameId(P::kPause, R::kPause) &&
              SameId(P::kChooseFile, R::kChooseFile));

// The loop id is a parameter because the forms differ: 21 is the player's loop switch but the
// recorder's record switch, and the recorder's loop is 22. The other ids are taken from the
// player's enumeration, which the assertion above makes valid for both.
template <class Deck>
bool RunTransportSwitch(Deck& deck, int32_t controlId, int32_t loopId, const void* data) {
    constexpr int32_t kPlay = P::kPlay, kStop = P::kStop, kPause = P::kPause, kChooseFile = P::kChooseFile;
    if (controlId == kPlay)
        deck.Play();
    else if (controlId == kStop)
        deck.Stop();
    else if (controlId == kPause)
        deck.Pause();
    else if (controlId == kChooseFile)
        deck.ChooseFile();
    else if (controlId == loopId)
        deck.SetLoop(SwitchValue(data) != 0);
    else
        return false;
    return true;
}

} // namespace

void ShowToggleState(QX::KGL::SwitchControl* control, bool on) {
    // The forms' switches start off in the off colour: an unchanged value is shown already.
    if (control == nullptr || (control->getValue() != 0) == on) return;
    control->setValue(on ? 1 : 0);
    control->setBackgroundColour(on ? 0xff8cc88cu : 0xffb0b0b0u);
}

// 75.3 gives one minute and 15.3, shown as "01:15.3". For -5 the minutes are 0 and the rest is -5,
// shown as "00:-5.0", or as "00:00.0" when the flag is set. Infinite and NaN times count as 0.
std::string DeckTimeText(double seconds, bool zeroRestUnlessPositive) {
    if (!std::isfinite(seconds)) seconds = 0.0;
    // Adding 0 turns a negative zero (from -59.9 s up to 0) into 0, which prints without a sign.
    const double minutes = std::trunc(seconds / 60.0) + 0.0;
    double rest = seconds - 60.0 * minutes;
    if (zeroRestUnlessPositive && !(rest > 0.0)) rest = 0.0;
    char text[64];
    // A huge minute count is cut at 63 characters and still terminated.
    std::snprintf(text, sizeof text, "%02.0f:%04.1f", minutes, rest);
    return text;
}

// Null without an ensemble, or when its engine is not a TAudioIO.
TAudioIO* AttachedAudio(const TTessorn& controller) {
    TEnsemble* ensemble = controller.GetAttachedEnsemble();
    return ensemble != nullptr ? dynamic_cast<TAudioIO*>(ensemble->GetEngine()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// What both bars share

DeckBarForm::DeckBarForm(TTessorn& controller, int32_t formId, const char* title, const char* settingName)
    : mController(controller), mFormId(formId), mTitle(title), mOwnRecord(TStr(settingName)) {
    // Read at once, because EnsembleRecord hands this record out as long as no ensemble is
    // attached.
    mOwnRecord.Load();
}

DeckBarForm::~DeckBarForm() {
    // Deleted here, while this object is still a form: the window's destructor takes the form out
    // of its manager.
    delete mWindow;
    mWindow = nullptr;
}

// The reference points into the attached ensemble's placements, so fetch it anew each time instead
// of keeping it. RecordOf picks the entry for the bar.
TToolWndProperty& DeckBarForm::EnsembleRecord() {
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr ? RecordOf(ensemble->GetPlacements().current) : mOwnRecord;
}

// A hidden window still exists, so a non-null mWindow alone does not mean open.
bool DeckBarForm::IsOpen() const {
    return mWindow != nullptr && mWindow->getHandle() != nullptr && mWindow->isVisible();
}

QX::UIA::WindowBase* DeckBarForm::GetWindow() const {
    return mWindow;
}

void DeckBarForm::Show(bool show) {
    // Hiding a bar that has no window makes none. While the window is being built it is held
    // locally, and an early return destroys it and frees the form again, so a later Show can start
    // over.
    if (mWindow == nullptr) {
        if (!show) return;
        if (getResourceManager() == nullptr) setResourceManager(mController.GetResourceManager());
        auto window = std::make_unique<DeckBarWindow>(*this);
        window->setResourceManager(mController.GetResourceManager());
        QX::KGL::FormManager& manager = *window->getFormManager();
        // The manager must not delete the form, which is this object and lives longer than the
        // window.
        manager.setOwnsForms(false);
        // The controls are loaded from the resource once. After Close they are still there, so the
        // next window takes the form as it is; loading again would be wrong for the pointers
        // already bound.
        if (getControls().empty()) {
            if (manager.appendFormFromResource(this, mFormId, true) < 0) return;
        } else {
            manager.appendForm(this, true);
            if (!isAppearanceReady()) updateAppearance();
        }
        QX::UIA::WindowDescription placement;
        placement.setTitle(mTitle);
        if (QX::UIA::WindowBase* main = mController.GetMainWindow()) {
            placement.parent = main;
            placement.flags |= QX::UIA::WindowDescription::kParent;
        }
        const TPoint at = EnsembleRecord().GetPosition();
        // Both corners are the same point: the area carries a position, not a size.
        placement.area = TArea(at.x, at.y, at.x, at.y);
        placement.flags |= QX::UIA::WindowDescription::kPosition;
        OpenToolWindow(*window, placement);
        if (window->getHandle() == nullptr) return;
        // Stored only once the native window exists. Until then IsOpen is false, so timer ticks
        // during creation do nothing here.
        mWindow = window.release();
    }
    mWindow->show(show);
    if (show) mWindow->bringToTop();
    // Does nothing when the deck already reports to this bar; AfterShow is the hook for what
    // should be refreshed regardless. Both run after hiding too.
    FollowDeck();
    AfterShow();
}

// The form, its controls and the deck's link to the bar remain; only the window goes. Show builds
// a new one at the recorded position.
void DeckBarForm::Close() {
    if (mWindow == nullptr) return;
    if (IsOpen()) mWindow->show(false);
    delete mWindow;
    mWindow = nullptr;
}

void DeckBarForm::StoreProperty(TToolWndProperty* record) {
    if (record == nullptr) return;
    if (mWindow != nullptr && mWindow->getHandle() != nullptr) {
        TPoint position;
        // The same false is passed to setPosition in ApplyProperty, so a stored position is read
        // back in the terms it was written in.
        mWindow->getPosition(position, false);
        record->SetPosition(position);
        record->SetVisible(IsOpen() ? 1 : 0);
    } else {
        *record = EnsembleRecord();
        record->SetVisible(0);
    }
    // Without this mark ApplyProperty would ignore the record.
    record->SetStored(true);
}

void DeckBarForm::ApplyProperty(TToolWndProperty* record) {
    if (record == nullptr || !record->IsStored()) return;
    // The ensemble's record is updated before Show, because Show reads the position from there
    // when it has to make the window. A window that exists already is moved directly instead. The
    // address check skips copying a record onto itself.
    TToolWndProperty& own = EnsembleRecord();
    if (&own != record) own = *record;
    if (mWindow != nullptr && mWindow->getHandle() != nullptr)
        mWindow->setPosition(record->GetPosition(), false);
    Show(record->GetVisible() != 0);
}

void DeckBarForm::TakePlacement(const ScreenSetPlacements::ToolSet& set) {
    // The record is copied: applying it changes the ensemble's, which may be the same set.
    TToolWndProperty record = RecordOf(const_cast<ScreenSetPlacements::ToolSet&>(set));
    ApplyProperty(&record);
}

// Ids the form lacks are skipped.
void DeckBarForm::ListenTo(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (QX::KGL::Control* control = getControl(id)) control->addListener(this);
}

void DeckBarForm::updateAppearance() {
    WindowMoverFormImpl::updateAppearance();
    // Appearance updates can come more than once; the flag keeps the bar from being added as a
    // listener again.
    if (!mBound && !getControls().empty()) {
        mBound = true;
        Bind();
    }
}

int DeckBarForm::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventCloseRequest) {
        // The window stays; the controller's toggle hides it.
        if (record != nullptr) static_cast<QX::UIA::CloseRequest*>(record)->mayClose = false;
        // Hiding goes through the controller rather than Show, and only for an open bar, since a
        // toggle on a hidden one would show it.
        if (IsOpen()) ToggleThroughController();
        return 1;
    }
    // This is how a newly attached ensemble's deck is noticed. The base class still gets the tick.
    if (code == QX::UIA::kEventTimer && IsOpen()) FollowDeck();
    return WindowMoverFormImpl::handleEvent(code, record);
}

// ---------------------------------------------------------------------------------------------
// The player bar

PlayerboxForm::PlayerboxForm(TTessorn& controller)
    : DeckBarForm(controller, kFormId, "Player", "PlayerBox") {}

// The deck may outlive the bar, so its display pointer is cleared, but only if it still points
// here and not to another display.
PlayerboxForm::~PlayerboxForm() {
    if (TPlayDeck* deck = Deck(); deck != nullptr && deck->GetForm() == this) deck->SetForm(nullptr);
}

TPlayDeck* PlayerboxForm::Deck() const {
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr ? dynamic_cast<TPlayDeck*>(ensemble->GetPlayDeck()) : nullptr;
}

void PlayerboxForm::Bind() {
    mFileMenu = Find<QX::KGL::ButtonMenuControl>(*this, kFileMenu);
    mPlay = Find<QX::KGL::SwitchControl>(*this, kPlay);
    mPause = Find<QX::KGL::SwitchControl>(*this, kPause);
    mStop = Find<QX::KGL::SwitchControl>(*this, kStop);
    mLoop = Find<QX::KGL::SwitchControl>(*this, kLoop);
    mLength = Find<QX::KGL::LabelControl>(*this, kLength);
    mPlayed = Find<QX::KGL::LabelControl>(*this, kPlayed);
    // UpdateDisplay writes the caption, the file's name or "Select File", so the menu is told not
    // to show its selected item.
    if (mFileMenu != nullptr) mFileMenu->setShowSelectedCaption(false);
    ListenTo({kChooseFile, kFileMenu, kPlay, kPause, kStop, kLoop});
}

void PlayerboxForm::FollowDeck() {
    TPlayDeck* deck = Deck();
    if (deck == nullptr || deck->GetForm() == this) return;
    // Registering first makes the check above true next time, so the full refresh happens once per
    // deck and later ticks cost little.
    deck->SetForm(this);
    UpdateDisplay(*deck, kListChanged, 0);
    UpdateDisplay(*deck, kSelectionChanged, 0);
    UpdateDisplay(*deck, kStatusChanged, 0);
}

void PlayerboxForm::AfterShow() {
    if (TPlayDeck* deck = Deck()) {
        UpdateDisplay(*deck, kListChanged, 0);
        UpdateDisplay(*deck, kSelectionChanged, 0);
    }
}

void PlayerboxForm::ToggleThroughController() {
    mController.TogglePlayer();
}

// The reasons are bits, tested one by one, so one call can refresh several parts.
void PlayerboxForm::UpdateDisplay(TPlayDeck& deck, int reason, int) {
    if (!mBound) return;
    const DeckCommand& state = deck.GetCommand();
    if ((reason & kStatusChanged) != 0) {
        // A paused deck lights Pause and not Play, even while it is active.
        ShowToggleState(mPlay, state.active != 0 && state.paused == 0);
        ShowToggleState(mPause, state.paused != 0);
        ShowToggleState(mStop, state.stopped != 0);
        ShowToggleState(mLoop, state.loop != 0);
        ShowText(mPlayed, DeckTimeText(state.position, true));
    }
    if ((reason & kListChanged) != 0 && mFileMenu != nullptr) {
        QX::KGL::PopupMenu& menu = mFileMenu->getMenu();
        menu.clear();
        menu.addItem("<No File>", nullptr, 0);
        // Id 0 is "<No File>" and files count from 1. controlChanged subtracts 1, so the first
        // file selects index 0 and "<No File>" selects -1.
        intptr_t id = 1;
        for (const QX::GP::FileName& file : deck.GetFiles())
            menu.addItem(file.fileName(), nullptr, id++);
        mFileMenu->setVisible(!deck.GetFiles().empty());
    }
    if ((reason & kSelectionChanged) != 0) {
        if (mFileMenu != nullptr) {
            if (!state.file.fileName().empty()) {
                mFileMenu->setText(state.file.fileName().c_str());
            } else {
                mFileMenu->getMenu().setSelectedIndex(-1);
                mFileMenu->setText("Select File");
            }
        }
        ShowText(mLength, DeckTimeText(state.length, false));
    }
}

bool PlayerboxForm::controlChanged(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    // The deck is taken up before the command, so its reports reach this bar. Without a deck the
    // event counts as handled and nothing happens.
    FollowDeck();
    TPlayDeck* deck = Deck();
    if (deck == nullptr) return true;
    if (controlId == kFileMenu)
        deck->SelectRecentFile(SwitchValue(data) - 1);
    else if (!RunTransportSwitch(*deck, controlId, kLoop, data))
        return false;
    UpdateDisplay(*deck, kStatusChanged, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The recorder bar

RecorderboxForm::RecorderboxForm(TTessorn& controller)
    : DeckBarForm(controller, kFormId, "Recorder", "RecorderBox") {}

// As for the player, the deck's pointer is cleared only while it names this bar.
RecorderboxForm::~RecorderboxForm() {
    if (TRecordDeck* deck = Deck(); deck != nullptr && deck->GetForm() == this) deck->SetForm(nullptr);
}

TRecordDeck* RecorderboxForm::Deck() const {
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr ? dynamic_cast<TRecordDeck*>(ensemble->GetRecordDeck()) : nullptr;
}

void RecorderboxForm::Bind() {
    mFolder = Find<QX::KGL::LabelControl>(*this, kFolder);
    mFileName = Find<QX::KGL::TextEditControl>(*this, kFileName);
    mRecord = Find<QX::KGL::SwitchControl>(*this, kRecord);
    mPlay = Find<QX::KGL::SwitchControl>(*this, kPlay);
    mPause = Find<QX::KGL::SwitchControl>(*this, kPause);
    mStop = Find<QX::KGL::SwitchControl>(*this, kStop);
    mLoop = Find<QX::KGL::SwitchControl>(*this, kLoop);
    mLength = Find<QX::KGL::LabelControl>(*this, kLength);
    mPosition = Find<QX::KGL::LabelControl>(*this, kPosition);
    // Choose file, settings and new file are listened to but not kept as members, since they show
    // no state.
    ListenTo({kChooseFile, kSettings, kFileName, kRecord, kPlay, kPause, kNewFile, kStop, kLoop});
}

void RecorderboxForm::FollowDeck() {
    TRecordDeck* deck = Deck();
    if (deck == nullptr || deck->GetForm() == this) return;
    deck->SetForm(this);
    UpdateDisplay(*deck, kFileChanged | kStatusChanged);
}

void RecorderboxForm::ToggleThroughController() {
    mController.ToggleRecorder();
}

void RecorderboxForm::UpdateDisplay(TRecordDeck& deck, int reason) {
    if (!mBound) return;
    const RecorderFileSpec& state = deck.GetCommand();
    if ((reason & kStatusChanged) != 0) {
        ShowToggleState(mRecord, state.recording != 0);
        ShowToggleState(mPlay, state.playing != 0);
        ShowToggleState(mPause, state.paused != 0);
        // Stop is derived: it lights when the deck is neither recording, playing nor paused.
        ShowToggleState(mStop, state.recording == 0 && state.playing == 0 && state.paused == 0);
        ShowToggleState(mLoop, state.loop != 0);
        ShowText(mPosition, DeckTimeText(state.time, true));
    }
    if ((reason & kFileChanged) != 0 || !mFileShown) {
        mFileShown = true;
        const QX::GP::FileName file(deck.GetFileName().GetText());
        ShowText(mFolder, file.getDirectoryPath());
        // Written only with the file part, so plain status refreshes do not overwrite a name being
        // typed.
        if (mFileName != nullptr) mFileName->setTextString(file.fileName());
        ShowText(mLength, DeckTimeText(state.length, true));
    }
}

bool RecorderboxForm::controlChanged(int32_t controlId, int32_t code, void* data) {
    FollowDeck();
    TRecordDeck* deck = Deck();
    if (controlId == kFileName) {
        // The name is taken when editing ends, not at each change; an empty one becomes "untitled
        // Audiofile".
        if (code != QX::KGL::kNotifyEditEnded) return false;
        if (deck != nullptr && mFileName != nullptr) {
            const std::string name = mFileName->getText();
            deck->Rename(name.empty() ? "untitled Audiofile" : name);
        }
        return true;
    }
    if (code != QX::KGL::kNotifyValueChanged) return false;
    // Handled before the deck check, because the settings need the audio engine and not a deck.
    if (controlId == kSettings) {
        if (TAudioIO* audio = AttachedAudio(mController)) RunRecorderSettings(mController, *audio);
        return true;
    }
    if (deck == nullptr) return true;
    // Record and new file exist on this bar alone and are tried before the shared transport
    // switches.
    if (controlId == kRecord)
        deck->Arm();
    else if (controlId == kNewFile)
        deck->NewFile();
    else if (!RunTransportSwitch(*deck, controlId, kLoop, data))
        return false;
    UpdateDisplay(*deck, kStatusChanged);
    return true;
}

} // namespace tessorn::gui
