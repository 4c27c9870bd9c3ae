/*
 * Runs the header strip of an instrument's panel: name, lock, mute and solo, activity lamp,
 * channel, snapshots, voices, and view switches. SetView names the box first, because loading
 * already depends on whether its module is the ensemble's top structure. OnLoad then takes the
 * controls, measures their design distances into a layout shared by the headers, places them for
 * the current width and shows the instrument's state. Placing records what fits in flags, and
 * refreshing combines those flags with the ensemble's panel lock to decide what is visible.
 * Control events travel the other way: they change the model, for several settings through undo
 * commands, and a refresh then brings the controls into line.
 */
#include "InstrHeaderForm.h"

#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Font_KGL.h"
#include "Init_KGL.h"
#include "InstrView.h"
#include "InstrVoiceCommands.h"
#include "LabelControl_KGL.h"
#include "Picture_UIA.h"
#include "PopupMenu_KGL.h"
#include "SwitchCommands.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMinWidth = 10;
constexpr int32_t kHeight = 23;
// The lock switch's width and its distance from the name label's right edge.
constexpr int32_t kLockWidth = 11;
constexpr int32_t kLockGap = 3;
// The snapshot group: the frame of the switch alone, and the least width that also holds the
// divider and a menu.
constexpr int32_t kSnapshotSwitchOnly = 27;
constexpr int32_t kSnapshotWithMenu = 43;
// The voices group's offsets from its frame's left edge and the room each step needs.
constexpr int32_t kVoicesNarrowEdit = 4;
constexpr int32_t kVoicesNarrowUnison = 38;
// The steps of the voices group by room: under 30 no edit fits, 30 to 63 holds the voices edit, 64
// to 93 both edits without captions, 94 to 123 adds the voices caption, and from 124 the unison
// caption shows too.
constexpr int32_t kRoomVoicesEdit = 30;
constexpr int32_t kRoomUnisonEdit = 64;
constexpr int32_t kRoomCaptions = 94;
constexpr int32_t kRoomUnisonCaption = 124;
constexpr int32_t kVoicesCaptionAt = 4;
constexpr int32_t kVoicesEditAt = 34;
constexpr int32_t kUnisonAt = 68;
constexpr int32_t kUnisonEditAt = 98;
// At this form width or less no view switch shows.
constexpr int32_t kViewGroupLeast = 48;
// The snapshot menu's pop-up colours (background, highlight, shadow, line).
constexpr uint32_t kMenuBackground = 0xff335478u;
constexpr uint32_t kMenuHighlight = 0xffccd4ddu;
constexpr uint32_t kMenuShadow = 0x80000000u;
constexpr uint32_t kMenuLine = 0xc0ffffffu;
constexpr int32_t kMenuFont = 14;

// Null when the form has no control with the id or when it is of another class. The helpers below
// accept null, so a form that lacks a control still works without it.
template <class T> T* Take(QX::KGL::Form& form, int32_t id) {
    return dynamic_cast<T*>(form.getControl(id));
}

// Calls setVisible only on a real change, so that the frequent refreshes don't touch controls that
// already stand right.
void Show(QX::KGL::Control* control, bool show) {
    if (control == nullptr) return;
    if (control->isVisible() != show) control->setVisible(show);
}

// Hidden controls are disabled too, so that no click reaches them.
void ShowEnabled(QX::KGL::Control* control, bool show) {
    if (control == nullptr) return;
    Show(control, show);
    if (control->isEnabled() != show) control->setEnabled(show);
}

// The control moved to x (its width and vertical place kept).
void MoveTo(QX::KGL::Control* control, int32_t x) {
    if (control == nullptr) return;
    const QX::KGL::Rect r = control->getRect();
    if (r.left != x) control->layout({x, r.top, x + (r.right - r.left), r.bottom});
}

// Sets both edges, so the width may change, whereas MoveTo keeps it. The vertical place stays in
// both.
void Place(QX::KGL::Control* control, int32_t left, int32_t right) {
    if (control == nullptr) return;
    const QX::KGL::Rect r = control->getRect();
    if (r.left != left || r.right != right) control->layout({left, r.top, right, r.bottom});
}

// A missing control counts as 0 wide and so takes no room in the layout sums.
int32_t WidthOf(const QX::KGL::Control* control) {
    return control != nullptr ? control->getRect().right - control->getRect().left : 0;
}

// Compares on and off rather than the raw number, so a switch holding another nonzero value
// already counts as on.
void ShowSwitch(QX::KGL::SwitchControl* control, bool on) {
    if (control != nullptr && (control->getValue() != 0) != on) control->setValue(on ? 1 : 0);
}

void ShowValue(QX::KGL::ValueEditControl* edit, int32_t value) {
    // The field being typed into keeps what the user types.
    if (edit == nullptr || edit->getEditState() != QX::KGL::ValueEditControl::kIdle) return;
    edit->setValue(static_cast<float>(value), false, 0, nullptr, false);
}

// Half away from zero, as the header takes integer settings.
int32_t RoundedValue(float value) {
    // The half is added away from zero before truncating: 2.5 becomes 3.0 and gives 3, -2.5
    // becomes -3.0 and gives -3.
    return value >= 0.0f ? TruncToInt(value + 0.5f) : TruncToInt(value - 0.5f);
}

QX::KGL::Form* CreateInstrHeaderForm() {
    return new InstrHeaderForm;
}

} // namespace

// One set of measures for all headers, filled by the first form that has the needed controls.
// Later forms read it instead of measuring.
InstrHeaderLayout InstrHeaderForm::sLayout;

// --- Groups ---

void InstrHeaderMuteSoloGroup::Take(QX::KGL::Form& form) {
    // The leading :: is needed because the member Take hides the template of the same name.
    mpFrame = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kMuteSoloFrame);
    mpMute = ::Take<QX::KGL::SwitchControl>(form, InstrHeaderForm::kMute);
    mpDivider = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kMuteSoloDivider);
    mpSolo = ::Take<QX::KGL::SwitchControl>(form, InstrHeaderForm::kSolo);
}

// The frame and divider are only shown or hidden; the two switches are disabled as well while
// hidden.
void InstrHeaderMuteSoloGroup::Show(bool show) {
    mShown = show;
    ::Show(mpFrame, show);
    ::Show(mpDivider, show);
    ShowEnabled(mpMute, show);
    ShowEnabled(mpSolo, show);
}

int32_t InstrHeaderMuteSoloGroup::Left() const {
    return mpFrame != nullptr ? mpFrame->getRect().left : 0;
}

// The edge comes from the frame's rectangle, whether or not the group is shown. LayoutForWidth
// never moves this group, it only shows or hides it and continues from this edge.
int32_t InstrHeaderMuteSoloGroup::Right() const {
    return mpFrame != nullptr ? mpFrame->getRect().right : 0;
}

void InstrHeaderSnapshotGroup::Take(QX::KGL::Form& form) {
    mpFrame = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kSnapshotFrame);
    mpWindow = ::Take<QX::KGL::SwitchControl>(form, InstrHeaderForm::kSnapshotWindow);
    mpDivider = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kSnapshotDivider);
    mpMenu = ::Take<QX::KGL::ButtonMenuControl>(form, InstrHeaderForm::kSnapshotMenu);
    // Measured at load, before Layout changes the frame. Layout never makes the group wider than
    // this.
    if (mpFrame != nullptr) mDesignWidth = WidthOf(mpFrame);
    // The distance from the frame's left edge to the switch, which Layout also keeps free at the
    // right end.
    if (mpFrame != nullptr && mpWindow != nullptr)
        mSwitchInset = mpWindow->getRect().left - mpFrame->getRect().left;
}

void InstrHeaderSnapshotGroup::Hide() {
    mShown = false;
    // Cleared together with mShown, so that a later ShowMenu can't bring the menu back into a
    // hidden group.
    mMenuFits = false;
    Show(mpFrame, false);
    ShowEnabled(mpWindow, false);
    Show(mpDivider, false);
    ShowEnabled(mpMenu, false);
}

// Places the group from x within the width offered and returns where the next group may start: one
// gap after the frame, or x itself when the group is hidden and takes no room.
int32_t InstrHeaderSnapshotGroup::Layout(int32_t x, int32_t width) {
    // The width may come in negative when nothing is left after the earlier controls; it then
    // falls under the least width and hides the group.
    width = std::min(width, mDesignWidth);
    if (width < kSnapshotSwitchOnly) {
        Hide();
        return x;
    }
    mShown = true;
    const int32_t switchLeft = x + mSwitchInset;
    const int32_t switchRight = switchLeft + WidthOf(mpWindow);
    MoveTo(mpWindow, switchLeft);
    ShowEnabled(mpWindow, true);
    int32_t right = x + width;
    // Only notes that there is room. Whether the menu shows also depends on the bank's used
    // snapshots, which ShowMenu learns from the refresh that ends each layout.
    mMenuFits = width >= kSnapshotWithMenu;
    if (mMenuFits) {
        MoveTo(mpDivider, switchRight);
        Show(mpDivider, true);
        const int32_t menuLeft = switchRight + WidthOf(mpDivider);
        // The sum reduces to x + width - mSwitchInset, so the menu ends one inset before the frame
        // does: x 100, width 60 and inset 2 give a right edge of 158.
        Place(mpMenu, menuLeft, menuLeft + width - (menuLeft - x) - mSwitchInset);
    } else {
        Show(mpDivider, false);
        ShowEnabled(mpMenu, false);
        // Without the menu the frame closes around the switch with an inset on both sides. What
        // remains of the offered width goes to the voices group through the returned position.
        right = x + WidthOf(mpWindow) + 2 * mSwitchInset;
    }
    Place(mpFrame, x, right);
    Show(mpFrame, true);
    return right + InstrHeaderForm::Layout().gap;
}

// Needs all three: a shown group, room for the menu, and a used snapshot. Layout must have run
// first, as it sets the first two.
void InstrHeaderSnapshotGroup::ShowMenu(bool used) {
    const bool show = mShown && mMenuFits && used;
    ShowEnabled(mpMenu, show);
}

void InstrHeaderVoicesGroup::Take(QX::KGL::Form& form) {
    mpFrame = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kVoicesFrame);
    mpVoicesCaption = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kVoicesCaption);
    mpUnisonCaption = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kUnisonCaption);
    mpVoices = ::Take<QX::KGL::ValueEditControl>(form, InstrHeaderForm::kVoices);
    mpUnison = ::Take<QX::KGL::ValueEditControl>(form, InstrHeaderForm::kUnison);
}

void InstrHeaderVoicesGroup::Hide() {
    mVoicesFit = mUnisonFits = false;
    Show(mpFrame, false);
    Show(mpVoicesCaption, false);
    Show(mpUnisonCaption, false);
    ShowEnabled(mpVoices, false);
    ShowEnabled(mpUnison, false);
}

// Fills the space between the snapshot group and the right limit. Frame and captions are shown
// here, but the edits are only moved and their fit noted; ShowEdits makes them visible once the
// lock state is known.
void InstrHeaderVoicesGroup::Layout(int32_t left, int32_t right) {
    const int32_t room = right - left;
    // Also catches a right limit that lies left of the start, where the room is negative.
    if (room < InstrHeaderForm::Layout().gap) {
        Hide();
        return;
    }
    Place(mpFrame, left, right);
    Show(mpFrame, true);
    if (room < kRoomCaptions) {
        Show(mpVoicesCaption, false);
        Show(mpUnisonCaption, false);
        mVoicesFit = room >= kRoomVoicesEdit;
        mUnisonFits = room >= kRoomUnisonEdit;
        // Both edits move even if they don't fit, since their visibility follows from the two
        // flags alone.
        MoveTo(mpVoices, left + kVoicesNarrowEdit);
        MoveTo(mpUnison, left + kVoicesNarrowUnison);
    } else {
        MoveTo(mpVoicesCaption, left + kVoicesCaptionAt);
        Show(mpVoicesCaption, true);
        MoveTo(mpVoices, left + kVoicesEditAt);
        mVoicesFit = mUnisonFits = true;
        const bool caption = room >= kRoomUnisonCaption;
        MoveTo(mpUnisonCaption, left + kUnisonAt);
        Show(mpUnisonCaption, caption);
        // Without its caption the unison edit takes the caption's place. With left at 200, a room
        // of 100 puts it at 268 and a room of 130 at 298.
        MoveTo(mpUnison, left + (caption ? kUnisonEditAt : kUnisonAt));
    }
}

// Joins the fit noted by Layout with the lock state, so a locked ensemble hides both edits at any
// width.
void InstrHeaderVoicesGroup::ShowEdits(bool unlocked) {
    ShowEnabled(mpVoices, mVoicesFit && unlocked);
    ShowEnabled(mpUnison, mUnisonFits && unlocked);
}

void InstrHeaderViewGroup::Take(QX::KGL::Form& form) {
    mpFrame = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kViewFrame);
    mpA = ::Take<QX::KGL::SwitchControl>(form, InstrHeaderForm::kViewA);
    mpDivider1 = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kViewDivider1);
    mpB = ::Take<QX::KGL::SwitchControl>(form, InstrHeaderForm::kViewB);
    mpDivider2 = ::Take<QX::KGL::LabelControl>(form, InstrHeaderForm::kViewDivider2);
    mpMinimize = ::Take<QX::KGL::SwitchControl>(form, InstrHeaderForm::kMinimize);
    if (mpFrame != nullptr && mpMinimize != nullptr)
        mWidth = mpMinimize->getRect().right - mpFrame->getRect().left;
}

void InstrHeaderViewGroup::Hide() {
    mShown = false;
    // The list needs one element type, so the labels are cast to the common base class.
    for (QX::KGL::Control* c :
         {static_cast<QX::KGL::Control*>(mpFrame), static_cast<QX::KGL::Control*>(mpDivider1),
          static_cast<QX::KGL::Control*>(mpDivider2)})
        Show(c, false);
    for (QX::KGL::Control* c : {mpA, mpB, mpMinimize})
        ShowEnabled(c, false);
}

// Keeps the group at a fixed distance from the form's right edge by shifting its controls by the
// same amount, which preserves their spacing.
void InstrHeaderViewGroup::Layout(int32_t formWidth, int32_t fromRight) {
    if (formWidth <= kViewGroupLeast || mpFrame == nullptr) {
        Hide();
        return;
    }
    mShown = true;
    // Taken before the loop, because the frame it is measured from is the first control to move.
    // With a form width of 300, fromRight 60 and the frame at 400, the shift is -160 and the frame
    // lands at 240.
    const int32_t dx = formWidth - fromRight - mpFrame->getRect().left;
    for (QX::KGL::Control* c :
         {static_cast<QX::KGL::Control*>(mpFrame), static_cast<QX::KGL::Control*>(mpA),
          static_cast<QX::KGL::Control*>(mpDivider1), static_cast<QX::KGL::Control*>(mpB),
          static_cast<QX::KGL::Control*>(mpDivider2), static_cast<QX::KGL::Control*>(mpMinimize)}) {
        if (c == nullptr) continue;
        if (dx != 0) MoveTo(c, c->getRect().left + dx);
        Show(c, true);
    }
    // The loop above only makes the controls visible; the switches must also be enabled again
    // after an earlier Hide.
    for (QX::KGL::Control* c : {mpA, mpB, mpMinimize})
        ShowEnabled(c, true);
}

// A negative mode is the minimized one and lights that switch alone, whatever its low bits hold.
// Otherwise bit 1 lights A and bit 2 lights B, so a mode of 3 lights both.
void InstrHeaderViewGroup::ShowMode(int32_t mode) {
    ShowSwitch(mpMinimize, mode < 0);
    ShowSwitch(mpA, mode >= 0 && (mode & 1) != 0);
    ShowSwitch(mpB, mode >= 0 && (mode & 2) != 0);
}

// --- The form ---

InstrHeaderForm::InstrHeaderForm()
    : mMuteSolo(std::make_unique<InstrHeaderMuteSoloGroup>()),
      mSnapshots(std::make_unique<InstrHeaderSnapshotGroup>()),
      mVoices(std::make_unique<InstrHeaderVoicesGroup>()), mViews(std::make_unique<InstrHeaderViewGroup>()) {
    setMinimumSize(true, {kMinWidth, kHeight});
}

InstrHeaderForm::~InstrHeaderForm() {
    // The notifier must not keep a slot that calls into a destroyed form.
    DisconnectInstrument();
}

// Call it before the first load, which hides the controls a top instrument doesn't have. It
// neither connects, lays out nor refreshes; OnLoad does that.
void InstrHeaderForm::SetView(InstrView* box) {
    mpBox = box;
    const TSModul* module = Module();
    const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    mTopInstrument = ensemble != nullptr && TopStructure(*ensemble) == module;
}

TSModul* InstrHeaderForm::Module() const {
    return mpBox != nullptr ? mpBox->GetModule() : nullptr;
}

TInstr* InstrHeaderForm::Instrument() const {
    const TSModul* module = Module();
    return module != nullptr ? OwningInstrument(*module) : nullptr;
}

bool InstrHeaderForm::IsEnsembleLocked() const {
    const TSModul* module = Module();
    const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

uint32_t InstrHeaderForm::HeaderColour() const {
    const TInstr* instrument = Instrument();
    return instrument != nullptr ? instrument->GetColours().Get(PCC_Back) : kNoBoxColour;
}

void InstrHeaderForm::updateAppearance() {
    QX::KGL::Form::updateAppearance();
    // Loading waits until the background control exists. Otherwise mLoaded would be set with null
    // controls, and they are taken only once.
    if (getControl(kBackground) != nullptr) OnLoad();
}

void InstrHeaderForm::releaseAppearance() {
    // The slot is removed before the base class releases its part of the appearance.
    OnUnload();
    QX::KGL::Form::releaseAppearance();
}

void InstrHeaderForm::OnLoad() {
    // Controls are taken, listeners added and the menu styled on the first load only, so a
    // repeated appearance update doesn't add this form as a listener twice. Connecting, layout and
    // refresh below run on each load.
    if (!mLoaded) {
        mLoaded = true;
        mpBackground = ::Take<QX::KGL::LabelControl>(*this, kBackground);
        mpName = ::Take<QX::KGL::LabelControl>(*this, kName);
        mpLock = ::Take<QX::KGL::SwitchControl>(*this, kLock);
        mpLamp = ::Take<QX::KGL::SwitchControl>(*this, kLamp);
        mpChannel = ::Take<QX::KGL::ValueEditControl>(*this, kChannel);
        mMuteSolo->Take(*this);
        mSnapshots->Take(*this);
        mVoices->Take(*this);
        mViews->Take(*this);
        for (int32_t id : {kLock, kChannel, kMute, kSolo, kSnapshotWindow, kViewA, kViewB, kMinimize,
                           kSnapshotMenu, kVoices, kUnison})
            if (QX::KGL::Control* control = getControl(id)) control->addListener(this);
        // Must come before LayoutForWidth, which moves the controls away from the design places
        // measured here.
        MeasureLayout();
        if (QX::KGL::ButtonMenuControl* menu = mSnapshots->Menu()) {
            QX::KGL::PopupMenu& popup = menu->getMenu();
            popup.setColours(kMenuBackground, kMenuHighlight, kMenuShadow, kMenuLine);
            popup.setFontId(kMenuFont);
            // RefreshSnapshotGroup writes the caption itself, with the snapshot's label and its
            // change mark.
            menu->setShowSelectedCaption(false);
        }
        // The header of the top structure has no lock, mute and solo, voices or views. They are
        // hidden once here, and the later layouts and refreshes leave them alone.
        if (mTopInstrument) {
            ShowEnabled(mpLock, false);
            mMuteSolo->Show(false);
            mVoices->Hide();
            mViews->Hide();
        }
    }
    ConnectInstrument();
    LayoutForWidth(getSize().width);
    Refresh();
}

void InstrHeaderForm::OnUnload() {
    DisconnectInstrument();
}

// Follows the instrument now in the box. The same instrument leaves the slot as it is, another one
// replaces it, and none leaves the form unconnected.
void InstrHeaderForm::ConnectInstrument() {
    TInstr* instrument = Instrument();
    if (instrument == mpConnected) return;
    DisconnectInstrument();
    if (instrument == nullptr) return;
    ConnectSlot(
        &instrument->GetNotifier(),
        new Slot<InstrHeaderForm>(this, &InstrHeaderForm::OnInstrumentNotified, TStr("InstrHeaderForm")));
    // Remembered because the box may hold another module by the time the slot has to be removed
    // from this notifier.
    mpConnected = instrument;
}

void InstrHeaderForm::DisconnectInstrument() {
    if (mpConnected == nullptr) return;
    Disconnect(&mpConnected->GetNotifier());
    mpConnected = nullptr;
}

// A notification updates the snapshot group alone; name, channel and switches wait for a full
// Refresh.
int InstrHeaderForm::OnInstrumentNotified() {
    RefreshSnapshotGroup();
    return 0;
}

// If one of the four controls is missing, nothing is stored and measured stays false, so the next
// form to load tries again.
void InstrHeaderForm::MeasureLayout() {
    if (sLayout.measured) return;
    const QX::KGL::Control* viewFrame = getControl(kViewFrame);
    const QX::KGL::Control* name = getControl(kName);
    const QX::KGL::Control* lamp = getControl(kLamp);
    const QX::KGL::Control* muteFrame = getControl(kMuteSoloFrame);
    if (viewFrame == nullptr || name == nullptr || lamp == nullptr || muteFrame == nullptr) return;
    const int32_t width = getSize().width;
    sLayout.gap = muteFrame->getRect().left - name->getRect().right;
    // The room kept free for the view switches plus one gap. With a design width of 400, the view
    // frame at 340 and a gap of 4 this is 64, while viewFromRight is 60.
    sLayout.rightReserve = width - viewFrame->getRect().left + sLayout.gap;
    sLayout.viewFromRight = width - viewFrame->getRect().left;
    sLayout.nameLeft = name->getRect().left;
    sLayout.nameMaxWidth = WidthOf(name);
    // In a top instrument's header the lamp follows the name at its design distance, as mute and
    // solo don't stand between them.
    sLayout.topLampOffset = lamp->getRect().left - name->getRect().right;
    sLayout.measured = true;
}

void InstrHeaderForm::handleSizeChange(const QX::KGL::Size& oldSize) {
    QX::KGL::Form::handleSizeChange(oldSize);
    // Sizes set before the first load need no work here, because OnLoad lays out for the size the
    // form has by then.
    if (mLoaded) HandleSizeChange();
}

// Works from left to right: x is where the next control may start and h the limit none may pass,
// so controls drop out as the form narrows. The view switches are placed apart from this, measured
// from the right edge.
void InstrHeaderForm::LayoutForWidth(int32_t width) {
    if (!mLoaded) return;
    const InstrHeaderLayout& d = sLayout;
    if (mpBackground != nullptr) Place(mpBackground, 0, width);
    // With a reserve of 64, a form 300 wide gives a limit of 236.
    int32_t h = width - d.rightReserve;
    // The name.
    const int32_t available = h - d.nameLeft;
    int32_t nameEnd = d.nameLeft;
    // A name with less room than one gap is dropped, and lock, mute and solo, lamp and channel go
    // with it.
    mNameFits = available >= d.gap;
    if (!mNameFits) {
        Show(mpName, false);
        ShowEnabled(mpLock, false);
        mLampFits = mChannelFits = false;
        Show(mpLamp, false);
        ShowEnabled(mpChannel, false);
        if (!mTopInstrument) mMuteSolo->Show(false);
        // With the limit at zero the snapshot and voices groups further down find no room either
        // and hide themselves.
        h = 0;
    } else {
        // The name shrinks before anything else is given up a place: if 80 are available of a full
        // 100, it ends exactly at h and nothing fits after it. Later controls appear only once it
        // has its full width.
        nameEnd = d.nameLeft + std::min(available, d.nameMaxWidth);
        Place(mpName, d.nameLeft, nameEnd);
        Show(mpName, true);
        if (!mTopInstrument) PlaceLockSwitch();
    }
    // Mute and solo at their design place, or the next position after the name.
    int32_t x = nameEnd + 2 * d.gap;
    if (mTopInstrument) {
        x = nameEnd + d.topLampOffset;
    } else if (mNameFits) {
        // The group stays at its design place, which is right only behind a name of full width.
        // The test ensures this, because a shortened name ends at h and leaves no room. When it
        // fails, the lamp may use the space instead.
        const bool fits = nameEnd + d.gap + mMuteSolo->Width() <= h;
        mMuteSolo->Show(fits);
        if (fits) x = mMuteSolo->Right() + d.gap;
    }
    if (mNameFits) {
        // The lamp and the channel edit, each while it fits before the voices' end.
        mLampFits = x + WidthOf(mpLamp) <= h;
        if (mLampFits) {
            MoveTo(mpLamp, x);
            x += WidthOf(mpLamp) + d.gap;
        }
        Show(mpLamp, mLampFits);
        // The channel depends on the lamp, so a narrow channel edit never appears where the lamp
        // was left out.
        mChannelFits = mLampFits && x + WidthOf(mpChannel) <= h;
        if (mChannelFits) {
            MoveTo(mpChannel, x);
            x += WidthOf(mpChannel) + d.gap;
        }
        ShowEnabled(mpChannel, mChannelFits && !IsEnsembleLocked());
    }
    // The snapshot group, then the voices group up to h.
    const int32_t next = mSnapshots->Layout(x, h - x);
    if (!mTopInstrument) {
        mVoices->Layout(next, h);
        mViews->Layout(width, d.viewFromRight);
    }
    // Has to close the layout: the snapshot menu, the voices edits and the lock switch get their
    // visibility there, from the flags just set.
    Refresh();
}

// Shows the lock at the right end of the name label, but only where the whole name can still be
// read beside it.
void InstrHeaderForm::PlaceLockSwitch() {
    if (mpLock == nullptr || mpName == nullptr) return;
    const QX::KGL::Rect name = mpName->getRect();
    const QX::KGL::Font* font = mpName->getItem().getFont();
    const std::string& text = mpName->getText();
    const int32_t textWidth = font != nullptr ? font->getTextWidth(text) : 0;
    // A label 100 wide with a left margin of 4 leaves 100 - 6 - 11 - 4 = 79 for the text; a longer
    // name hides the switch.
    const int32_t room = (name.right - name.left) - 2 * kLockGap - kLockWidth - mpName->getLeftMargin();
    const bool fits = mNameFits && mpName->isVisible() && room >= textWidth && !IsEnsembleLocked();
    if (fits) {
        const QX::KGL::Rect r = mpLock->getRect();
        const int32_t right = name.right - kLockGap;
        if (r.right != right) mpLock->layout({right - kLockWidth, r.top, right, r.bottom});
    }
    ShowEnabled(mpLock, fits);
}

// Copies the state of the module and instrument to the controls. It may be called at any time, as
// it returns at once before loading or without a module.
void InstrHeaderForm::Refresh() {
    if (!mLoaded || mpBox == nullptr) return;
    TSModul* module = Module();
    TInstr* instrument = Instrument();
    if (module == nullptr || instrument == nullptr) return;
    const bool unlocked = !IsEnsembleLocked();
    // 1. The name in the font of the module's state.
    if (mpName != nullptr) {
        // A muted module that still contains an active one keeps the normal font.
        const bool muted = IsModuleMuted(*module) && !ContainsActiveModule(*module);
        const bool selected = IsModuleSelected(*module);
        mpName->setFont(selected ? (muted ? kFontSelectedMuted : kFontSelected)
                                 : (muted ? kFontMuted : kFontPlain));
        mpName->setTextString(ModuleName(*module));
    }
    // 2. The channel.
    ShowValue(mpChannel, instrument->GetReceiveChannel() + 1);
    ShowEnabled(mpChannel, mNameFits && mChannelFits && unlocked);
    // 3. The snapshots.
    RefreshSnapshotGroup();
    // 4. The instrument's own settings.
    if (!mTopInstrument) {
        ShowSwitch(mpLock, instrument->IsPanelLocked());
        ShowSwitch(mMuteSolo->Mute(), IsModuleMuted(*module));
        ShowSwitch(mMuteSolo->Solo(), module->IsMonitored());
        ShowValue(mVoices->Voices(), instrument->GetVoiceCount());
        ShowValue(mVoices->Unison(), instrument->GetMaxUnison());
        mVoices->ShowEdits(unlocked);
        mViews->ShowMode(mpBox->GetData().GetViewMode());
        // Comes after the name's font and text are set, because the room for the switch is
        // measured with both.
        PlaceLockSwitch();
    }
    // 5. The lamp.
    UpdateActivityLamp();
}

void InstrHeaderForm::RefreshSnapshotGroup() {
    const TInstr* instrument = Instrument();
    if (!mLoaded || instrument == nullptr) return;
    int32_t bank = instrument->GetCurrentSnapshotBankRow();
    // When the snapshot's own bank no longer exists, the current bank stands in for the caption.
    if (instrument->GetBank(bank) == nullptr) bank = instrument->GetCurrentBankRow();
    mSnapshots->mBank = bank;
    const TSnapBank* current = instrument->GetCurrentBank();
    // Asks the current bank and not the one in the caption, since the pop-up lists the current
    // bank's snapshots.
    mSnapshots->ShowMenu(current != nullptr && current->GetLastUsedSlot() >= 0);
    if (QX::KGL::ButtonMenuControl* menu = mSnapshots->Menu()) {
        const int32_t slot = instrument->GetCurrentSnapshotSlot();
        TStr label;
        instrument->FormatSnapshotLabel(bank, slot, label);
        std::string caption = label.GetText();
        // The star marks settings that differ from the snapshot named in the caption.
        if (instrument->IsSnapshotDifferent(bank, slot)) caption += " *";
        if (menu->getItem().getText() != caption) menu->setTextString(caption);
    }
}

// Activity restarts the countdown and each call uses up one step, so the lamp outlasts a short
// signal. If kLampTicks were 3, one signal would light it for three calls and the fourth would
// turn it off.
void InstrHeaderForm::UpdateActivityLamp() {
    if (const TInstr* instrument = Instrument();
        instrument != nullptr && instrument->TakeActivityFlag(mSeenActivity))
        mLampCountdown = kLampTicks;
    ShowSwitch(mpLamp, mLampCountdown > 0);
    if (mLampCountdown > 0) --mLampCountdown;
}

int InstrHeaderForm::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer && mLoaded) {
        UpdateActivityLamp();
        if (mRefreshPending) {
            // Cleared before the refresh, so that a request made while it runs is kept for the
            // next timer event.
            mRefreshPending = false;
            Refresh();
        }
    }
    const int handled = QX::KGL::Form::handleEvent(code, record);
    // Mouse button events over the visible snapshot menu that the base class left unhandled are
    // reported as handled, so they stop here. The right and bottom edges don't belong to the
    // menu's area.
    if (handled == 0 && code == QX::UIA::kEventMouseButton && record != nullptr) {
        const auto* e = static_cast<const QX::UIA::MouseButtonEvent*>(record);
        const QX::KGL::ButtonMenuControl* menu = mSnapshots->Menu();
        if (menu != nullptr && menu->isVisible()) {
            const QX::KGL::Rect& r = menu->getRect();
            if (e->x >= r.left && e->x < r.right && e->y >= r.top && e->y < r.bottom) return 1;
        }
    }
    return handled;
}

void InstrHeaderForm::drawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& area,
                                     const QX::KGL::Rect& clip) {
    // Painted before the base class draws, so that its own background content lies on top of the
    // colour.
    DrawBackground(picture, clip);
    QX::KGL::Form::drawBackground(picture, area, clip);
}

void InstrHeaderForm::DrawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& clip) {
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    picture.fillArea(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                     mpBox != nullptr ? HeaderColour() : kNoBoxColour);
}

// Clears the selection from the top structure down before selecting this module, which leaves it
// as the only one selected.
void InstrHeaderForm::SelectModule() {
    TSModul* module = Module();
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (ensemble == nullptr) return;
    if (TSModul* top = TopStructure(*ensemble)) top->DeselectAll();
    module->Select();
}

// Returns true when the event was for this header, even if nothing changed, and false when it
// isn't handled here or the module, instrument or ensemble is missing.
bool InstrHeaderForm::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = Module();
    TInstr* instrument = Instrument();
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (module == nullptr || instrument == nullptr || ensemble == nullptr) return false;
    // Null when the ensemble is observed by something else or by nothing, so each use below tests
    // it.
    auto* controller = dynamic_cast<TTessorn*>(ObserverOf(*ensemble));
    UndoManager& undo = ensemble->GetUndoManager();
    if (controlId == kSnapshotMenu) {
        QX::KGL::ButtonMenuControl* menu = mSnapshots->Menu();
        if (menu == nullptr) return false;
        if (code == QX::KGL::kNotifyMenuClosed) {
            // About to open: the used snapshots of the current bank.
            std::vector<TInstr::SnapshotMenuLine> lines;
            instrument->FillSnapshotMenu(lines);
            QX::KGL::PopupMenu& popup = menu->getMenu();
            // Refilled at each opening, so the list follows the bank. The slot goes in as the
            // item's id, because unused slots are left out and a row's number doesn't tell its
            // slot.
            popup.clear();
            for (const TInstr::SnapshotMenuLine& line : lines)
                popup.addItem(line.label.GetText(), nullptr, line.slot);
            return true;
        }
        if (code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
        const QX::KGL::PopupMenuItem* item =
            menu->getMenu().getItem(static_cast<const QX::KGL::SwitchEvent*>(data)->value);
        // An item that names no valid slot ends the event without a recall.
        if (item == nullptr || item->id < 0 || item->id >= TInstr::kSnapshotSlots) return true;
        // With snapshots linked, the controller's current instrument is switched to this one
        // before the recall.
        if (controller != nullptr && controller->IsSnapshotLinked() != 0)
            controller->SetCurrentInstrument(instrument);
        SelectModule();
        instrument->RecallSnapshot(static_cast<int32_t>(item->id));
        Refresh();
        return true;
    }
    if (code != QX::KGL::kNotifyValueChanged) return false;
    // Value edits count with their final value only.
    const auto valueOf = [&](int32_t& out) {
        const auto* e = static_cast<const QX::KGL::ValueEditEvent*>(data);
        if (e == nullptr || !e->final) return false;
        out = RoundedValue(e->value);
        return true;
    };
    int32_t value = 0;
    switch (controlId) {
    case kViewA:
    case kViewB:
    case kMinimize: {
        InstrViewData& view = mpBox->GetData();
        // A and B set the mode outright, which also ends a minimized state. Minimize flips only
        // its own bits, so pressing it twice brings back the mode that was there before.
        const int32_t mode =
            controlId == kViewA ? 1
            : controlId == kViewB
                ? 2
                : static_cast<int32_t>(static_cast<uint32_t>(view.GetViewMode()) ^ InstrViewData::kMinimized);
        view.SetViewMode(mode);
        Refresh();
        return true;
    }
    case kMute:
        // The new state is the opposite of the module's and not the switch's value; Refresh then
        // sets the switch to what the module holds.
        undo.Execute(std::make_unique<SetMuteCmd>(module, !IsModuleMuted(*module)));
        SelectModule();
        Refresh();
        return true;
    case kSolo:
        undo.Execute(std::make_unique<SetSoloCmd>(module, !module->IsMonitored()));
        SelectModule();
        Refresh();
        return true;
    case kChannel:
        if (!valueOf(value)) return true;
        // Old and new channel both go in counted from 1: with a kept channel of 0 and 5 entered,
        // the command gets 1 and 5.
        undo.Execute(
            std::make_unique<SetReceiveChannelCmd>(instrument, instrument->GetReceiveChannel() + 1, value));
        SelectModule();
        Refresh();
        return true;
    case kSnapshotWindow:
        if (controller != nullptr && controller->IsSnapshotLinked() != 0)
            controller->SetCurrentInstrument(instrument);
        SelectModule();
        if (controller != nullptr) controller->ShowSnapshotsOf(0, instrument, true);
        return true;
    case kVoices:
        if (!valueOf(value)) return true;
        // Also an unchanged count is a step.
        undo.Execute(std::make_unique<SetNumVoicesUndoCmd>(instrument, instrument->GetVoiceCount(), value));
        SelectModule();
        Refresh();
        return true;
    case kUnison: {
        if (!valueOf(value)) return true;
        // Unison can't exceed the voices. With 4 voices an entry of 6 becomes 4, and if the
        // instrument already has 4 there is no undo step.
        const int32_t limited = std::min(value, instrument->GetVoiceCount());
        if (limited != instrument->GetMaxUnison()) {
            undo.Execute(
                std::make_unique<SetNumUnisonUndoCmd>(instrument, instrument->GetMaxUnison(), limited));
            SelectModule();
        }
        // The edit shows what the instrument keeps.
        Refresh();
        return true;
    }
    case kLock:
        if (mTopInstrument) return true;
        SelectModule();
        // Set directly on the instrument, with no undo command executed here, so the controller is
        // told to refresh its properties.
        instrument->SetPanelLocked(!instrument->IsPanelLocked());
        if (controller != nullptr) controller->RefreshProperties(module);
        Refresh();
        return true;
    default:
        return false;
    }
}

// Creates a form of the type as a probe. If it is already this class, the type is registered and
// nothing more is done, so a repeated call doesn't register it twice. The probe is deleted in both
// cases.
void RegisterInstrHeaderForm() {
    if (QX::KGL::Form* probe = QX::KGL::CreateFormByType(InstrViewHeaderControl::kFormTypeName)) {
        const bool ours = dynamic_cast<InstrHeaderForm*>(probe) != nullptr;
        delete probe;
        if (ours) return;
    }
    QX::KGL::RegisterFormType(InstrViewHeaderControl::kFormTypeName, &CreateInstrHeaderForm);
}
