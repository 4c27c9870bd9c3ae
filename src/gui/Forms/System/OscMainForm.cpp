/*
 * Runs the OSC settings form between its controls and the ensemble's port manager. controlChanged
 * turns user actions into calls on the controller, the port manager or its network, and
 * UpdateSyncDisplay reads the resulting state back into the controls. Loading leads through
 * updateAppearance to onLoad, which binds the control pointers that the other methods use. The
 * message and port-list callbacks leave their data in mMonitor and mPeersChanged, and the timer's
 * Tick picks both up and drives the lamps. Ensemble objects are looked up afresh through the
 * controller, and Listen moves the callbacks when those objects change.
 */
#include "OscMainForm.h"

#include "ListControl_KGL.h"
#include "OscActivation.h"
#include "OscNetClock.h"
#include "OscNetwork.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TOSCPortManager.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "UdpAddress.h"
#include "ValueEditControl_KGL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tessorn::gui {

namespace {

enum OscWindowMessage : unsigned {
    kMsgOscInactive = 21600,
};

// Lamp states and the colours that show them; a toggle shows its on state in the bright one.
constexpr uint32_t kSwitchColours[] = {0xff404040u, 0xff2c7a2cu, 0xff40e040u};
constexpr uint32_t kToggleOff = 0xffb0b0b0u;
constexpr uint32_t kToggleOn = 0xff8cc88cu;
// The master lamp stays lit this many ticks after the clock last answered; the clock lamp goes
// dim after this many ticks without a realtime message.
constexpr int32_t kMasterLampTicks = 51;
constexpr int32_t kClockLampTicks = 11;

// Gives null when the id is missing or the control has another type, so the bound members may be
// null and their users check them.
template <class T> T* Bind(QX::KGL::Form& form, int32_t id) {
    return dynamic_cast<T*>(form.getControl(id));
}

void SetText(QX::KGL::TextEditControl* field, const std::string& text) {
    if (field != nullptr) field->setTextString(text);
}

// The first false keeps the field from reporting the change, so values written by the display do
// not come back through controlChanged as user input.
void SetValue(QX::KGL::ValueEditControl* field, double value) {
    if (field != nullptr) field->setValue(static_cast<float>(value), false, 0, nullptr, true);
}

// The field's value, rounded when it holds whole numbers.
double ValueOf(const QX::KGL::ValueEditControl* field) {
    // A missing field reads as 0, as an empty string stands for a missing text field in TextOf.
    if (field == nullptr) return 0.0;
    const double value = field->getValue();
    // nearbyint follows the current rounding mode; in the default one a half goes to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return field->getValueType() == QX::KGL::ValueEditControl::kFloat ? value : std::nearbyint(value);
}

std::string TextOf(const QX::KGL::TextEditControl* field) {
    return field != nullptr ? field->getText() : std::string();
}

std::string Dotted(uint32_t address) {
    UdpAddress text;
    text.address = address;
    return text.ToText();
}

} // namespace

OscMainForm::OscMainForm(TTessorn& controller) : mController(controller) {}

// The listeners were registered with this object as their context, so they must be gone before it
// is; the popup that hosts the form follows.
OscMainForm::~OscMainForm() {
    Listen(false);
    DeleteOscPopup(mPopup);
    mPopup = nullptr;
}

// Looked up on each call and not kept, because the controller may have another ensemble attached,
// or none, by the next call.
TEnsCom* OscMainForm::Com() const {
    const TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
}

TOSCPortManager* OscMainForm::Ports() const {
    const TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
}

// Also null when the port manager's network is some other IOscNetwork; code that needs just the
// interface takes it from GetNetwork instead.
OscNetwork* OscMainForm::Network() const {
    const TOSCPortManager* ports = Ports();
    return ports != nullptr ? dynamic_cast<OscNetwork*>(ports->GetNetwork()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Showing

void OscMainForm::Show(bool show) {
    if (show) {
        if (!mBound) {
            // The resource manager must be set before the load that reads from it. Once onLoad has
            // set mBound, later showings skip this step and keep the controls.
            setResourceManager(mController.GetResourceManager());
            loadFromResource(kFormId);
        }
        if (mPopup == nullptr) mPopup = CreateOscPopup(*this);
        // Tick renews the listeners while mShown is true, so hiding clears the flag before it
        // removes them.
        mShown = true;
        Listen(true);
        if (mPopup != nullptr) ShowOscPopup(*mPopup, true);
    } else {
        mShown = false;
        Listen(false);
        if (mPopup != nullptr) ShowOscPopup(*mPopup, false);
    }
    // Runs for hiding too, so the controls match the port manager in both cases.
    UpdateSyncDisplay();
}

bool OscMainForm::IsShown() const {
    // The popup is asked as well as the flag, so a popup that is not on screen counts as hidden
    // even while mShown is still true.
    return mShown && mPopup != nullptr && IsOscPopupShown(*mPopup);
}

// Drops the window but keeps the loaded controls: mBound stays true, so the next Show creates a
// popup without loading the form again.
void OscMainForm::Close() {
    mShown = false;
    Listen(false);
    DeleteOscPopup(mPopup);
    mPopup = nullptr;
}

// Brings the registrations in line with the current ensemble and can be called repeatedly: with
// nothing changed, neither half does anything. After a change of ensemble, the remembered pointers
// differ from the current ones, are dropped, and the new objects get the listeners.
void OscMainForm::Listen(bool on) {
    OscNetwork* network = Network();
    TOSCPortManager* ports = Ports();
    OscPortList* list = ports != nullptr ? &ports->GetPortList() : nullptr;
    // Listeners left with a network or list that is no longer the ensemble's went with it.
    if (mListenedNetwork != nullptr && (!on || mListenedNetwork != network)) {
        // The remembered pointer is compared but not dereferenced, since it may point to a network
        // that no longer exists; removal goes through the current one.
        if (mListenedNetwork == network) network->removeMessageListener(&OscMainForm::ShowMessage, this);
        mListenedNetwork = nullptr;
    }
    if (mListenedList != nullptr && (!on || mListenedList != list)) {
        if (mListenedList == list) list->removeChangeListener(&OscMainForm::onPortListChanged, this);
        mListenedList = nullptr;
    }
    if (!on) return;
    // Registering just when nothing is remembered keeps the repeated calls from Tick from adding
    // the listener twice.
    if (mListenedNetwork == nullptr && network != nullptr) {
        network->addMessageListener(&OscMainForm::ShowMessage, this);
        mListenedNetwork = network;
    }
    if (mListenedList == nullptr && list != nullptr) {
        list->addChangeListener(&OscMainForm::onPortListChanged, this);
        mListenedList = list;
    }
}

// The void pointer is the form that Listen passed at registration. Nothing but the monitor is
// touched here, because the controls belong to the user interface thread.
bool OscMainForm::ShowMessage(void* form, OscMessage& message) {
    return OscMonitor::Listen(&static_cast<OscMainForm*>(form)->mMonitor, message);
}

void OscMainForm::onPortListChanged(void* form, OscPortList&) {
    // Pairs with the exchange in Tick. Several changes between two ticks leave one set flag and so
    // cause one refresh.
    static_cast<OscMainForm*>(form)->mPeersChanged.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Loading

void OscMainForm::updateAppearance() {
    Form::updateAppearance();
    // Waits until the form's controls exist, using the OSC switch as the sign, and binds them once
    // however often the appearance is updated.
    if (!mBound && getControl(kOscSwitch) != nullptr) onLoad();
}

void OscMainForm::releaseAppearance() {
    Form::releaseAppearance();
}

void OscMainForm::onLoad() {
    // Set before the rest, so that an appearance update caused by the steps below does not enter
    // onLoad again.
    mBound = true;
    using namespace QX::KGL;
    mOscSwitch = Bind<SwitchControl>(*this, kOscSwitch);
    mLocalIdent = Bind<TextEditControl>(*this, kLocalIdent);
    mLocalAddress = Bind<TextEditControl>(*this, kLocalAddress);
    mLocalPort = Bind<ValueEditControl>(*this, kLocalPort);
    mClockMaster = Bind<SwitchControl>(*this, kClockMaster);
    mClockLamp = Bind<SwitchControl>(*this, kClockLamp);
    mSelectMaster = Bind<ButtonMenuControl>(*this, kSelectMaster);
    mNetworkDelay = Bind<ValueEditControl>(*this, kNetworkDelay);
    mTimeMaster = Bind<SwitchControl>(*this, kTimeMaster);
    mTimeLamp = Bind<SwitchControl>(*this, kTimeLamp);
    mSyncMessages = Bind<TextEditControl>(*this, kSyncMessages);
    mTimeOffset = Bind<ValueEditControl>(*this, kTimeOffset);
    mPeerList = Bind<ListControl>(*this, kPeerList);
    mPeerIdent = Bind<TextEditControl>(*this, kPeerIdent);
    mPeerHost = Bind<TextEditControl>(*this, kPeerHost);
    mPeerPort = Bind<ValueEditControl>(*this, kPeerPort);
    mTestMessage = Bind<TextEditControl>(*this, kTestMessage);
    mMonitorField = Bind<TextEditControl>(*this, kMonitor);
    mMonitorOptions = Bind<ButtonMenuControl>(*this, kMonitorOptions);

    // controlChanged tells the controls apart by id, so those with id 0 are left out. Buttons such
    // as Scan have no member of their own and are heard through this loop.
    for (Control* control : getControls())
        if (control->getId() != 0) control->addListener(this);

    for (TextEditControl* field :
         {mLocalIdent, mLocalAddress, mSyncMessages, mPeerIdent, mPeerHost, mTestMessage, mMonitorField}) {
        if (field == nullptr) continue;
        // These two fields show several lines of output, so they are read-only as well; the local
        // address is read-only but keeps a single line.
        const bool multiLine = field == mSyncMessages || field == mMonitorField;
        field->setOptionFlag(multiLine);
        field->setReadOnly(multiLine || field == mLocalAddress);
        field->setTextString("");
    }
    SetValue(mPeerPort, 0);
    if (mPeerList != nullptr) {
        const char* titles[] = {"Identifier", "IP Address", "Port"};
        const int32_t widths[] = {60, 90, 60};
        for (size_t column = 0; column < 3; ++column) {
            mPeerList->titles[column] = titles[column];
            mPeerList->widths[column] = widths[column];
        }
    }
    // The item ids are the monitor's own choices, which lets controlChanged hand them straight to
    // OscMonitor::Choose.
    if (mMonitorOptions != nullptr) {
        PopupMenu& menu = mMonitorOptions->getMenu();
        menu.clear();
        menu.addItem("New Line", nullptr, OscMonitor::kNewLine);
        menu.addItem("Append Line", nullptr, OscMonitor::kAppendLine);
        menu.addItem("Clear", nullptr, OscMonitor::kClear);
        menu.addItem("Off", nullptr, OscMonitor::kOff);
        // With the selected caption off, the button goes on reading "select" whatever was chosen
        // last.
        mMonitorOptions->setShowSelectedCaption(false);
        mMonitorOptions->setText("select");
    }
    if (mSelectMaster != nullptr) {
        // Only emptied here; UpdateSyncDisplay at the end fills it through RefreshPeers and sets
        // the caption for the current mode.
        mSelectMaster->getMenu().clear();
        mSelectMaster->setShowSelectedCaption(false);
        mSelectMaster->setText("Off");
    }
    if (Control* quality = getControl(kQuality)) quality->setVisible(false);
    UpdateSyncDisplay();
}

// ---------------------------------------------------------------------------------------------
// Showing the port manager's state

void OscMainForm::RefreshLocal() {
    const TOSCPortManager* ports = Ports();
    // Without a port manager the fields keep what they show.
    if (ports == nullptr) return;
    ShowSwitch(mOscSwitch, ports->isOpen() ? 1 : 0);
    SetValue(mLocalPort, ports->getLocalPort());
    const IOscNetwork* network = ports->GetNetwork();
    // Without a network the field shows the text of address 0.
    SetText(mLocalAddress, Dotted(network != nullptr ? network->LocalAddress() : 0));
    SetText(mLocalIdent, ports->getLocalIdent().GetText());
}

void OscMainForm::RefreshPeers() {
    TOSCPortManager* ports = Ports();
    // List and menu are emptied before the port manager is checked, so without an ensemble no old
    // peers remain and the menu still offers its two fixed items.
    if (mPeerList != nullptr) mPeerList->clear();
    QX::KGL::PopupMenu* menu = mSelectMaster != nullptr ? &mSelectMaster->getMenu() : nullptr;
    if (menu != nullptr) {
        menu->clear();
        menu->addItem("Off", nullptr, kFollowNothing);
        menu->addItem("Clock Sync", nullptr, kFollowClockSync);
    }
    if (ports == nullptr) return;
    std::vector<OscPort*> peers;
    ports->GetPortList().collectValid(peers);
    for (const OscPort* peer : peers) {
        const OscPeerAddress address = peer->GetAddress();
        if (mPeerList != nullptr) {
            const int32_t row = mPeerList->addRow();
            mPeerList->setCellText(row, 0, peer->identifier.GetText(), nullptr);
            // A peer without an address still gets a row, so it can be selected and edited or
            // deleted. The temporary string from Dotted lives until setCellText returns.
            mPeerList->setCellText(row, 1, address.IsEmpty() ? "missing" : Dotted(address.address).c_str(),
                                   nullptr);
            mPeerList->setCellText(row, 2, std::to_string(address.port).c_str(), nullptr);
        }
        // The peers share one id, so ChooseMaster has to tell them apart by the item's text.
        if (menu != nullptr) menu->addItem(peer->identifier.GetText(), nullptr, kFollowPeer);
    }
    // The properties window's OSC target lists show the peers.
    mController.RefreshProperties(nullptr);
}

void OscMainForm::UpdateSyncDisplay() {
    RefreshLocal();
    RefreshPeers();
    const TOSCPortManager* ports = Ports();
    if (ports == nullptr) return;
    // The port manager holds seconds and the field shows milliseconds: 0.25 appears as 250.
    SetValue(mTimeOffset, ports->getTimeOffset() * 1000.0);
    // As used here, 1 is time master, 2 follows a peer, 3 is clock master, 4 follows the clock,
    // and other values mean no synchronisation.
    const int32_t mode = ports->mNetworkSync;
    ShowSwitch(mClockMaster, mode == 3 ? 1 : 0);
    ShowSwitch(mTimeMaster, mode == 1 ? 1 : 0);
    switch (mode) {
    // While this side is a master there is nothing to follow, so the menu is disabled.
    case 1:
    case 3:
        SetSelMaster(false, "disabled");
        break;
    case 4:
        SetSelMaster(true, "Clock Sync");
        break;
    case 2: {
        // The mode can outlive its master: after the followed peer is forgotten the mode is still
        // 2 and the caption becomes "invalid".
        const OscPort* master = ports->getTimeMaster();
        SetSelMaster(true, master != nullptr && master->IsValid() ? master->identifier.GetText() : "invalid");
        break;
    }
    default:
        SetSelMaster(true, "Off");
        break;
    }
}

void OscMainForm::SetSelMaster(bool enabled, const std::string& caption) {
    if (mSelectMaster == nullptr) return;
    mSelectMaster->setEnabled(enabled);
    mSelectMaster->setTextString(caption);
}

void OscMainForm::ShowSwitch(QX::KGL::SwitchControl* control, int32_t value) {
    // Unchanged: the colour is right already (the form's colours are those of state 0).
    if (control == nullptr || control->getValue() == value) return;
    control->setValue(value);
    // Lamps have three states and are clamped to 0 to 2 before they index the colour table; the
    // other switches know just off and on.
    const bool lamp = control == mClockLamp || control == mTimeLamp;
    if (lamp)
        control->setBackgroundColour(kSwitchColours[std::clamp(value, 0, 2)]);
    else
        control->setBackgroundColour(value != 0 ? kToggleOn : kToggleOff);
}

// ---------------------------------------------------------------------------------------------
// The user's changes

bool OscMainForm::Activate() {
    TEnsCom* com = Com();
    TOSCPortManager* ports = Ports();
    if (com == nullptr || ports == nullptr) return false;
    // On failure nothing further is done here; the caller decides what the switch shows.
    if (!ActivateOsc(*com, *ports, TextOf(mLocalIdent), ValueOf(mLocalPort))) return false;
    // The start registers the ensemble's listener: the monitor goes after it again, so that what
    // that listener handles does not reach the monitor.
    if (mShown) {
        Listen(false);
        Listen(true);
    }
    mController.RefreshProperties(nullptr);
    return true;
}

void OscMainForm::Deactivate() {
    if (TEnsCom* com = Com()) com->StopOsc();
    mController.RefreshProperties(nullptr);
}

void OscMainForm::SendTestMessage(int32_t row) {
    TOSCPortManager* ports = Ports();
    // Checked before the row, so the user is told that OSC is inactive even when no peer is
    // selected.
    if (ports == nullptr || !ports->isOpen()) {
        MessageOkMsg(TMessageText(kMsgOscInactive));
        return;
    }
    if (row < 0 || mPeerList == nullptr) return;
    const QX::KGL::ListControl::Row* selected = mPeerList->getRow(row);
    if (selected == nullptr) return;
    const OscAddress address(TextOf(mTestMessage).c_str());
    // The row holds just text, so the peer is found again by its identifier. If it has left the
    // list in the meantime, nothing is sent.
    if (OscPort* peer = ports->GetPortList().find(TStr(selected->texts[0].c_str())))
        ports->sendValues(1, peer, address.GetText(), 0.0, 0, nullptr);
}

std::string OscMainForm::SelectedCell(int32_t column) const {
    // A missing list or no selected row gives an empty string. The column must be 0 to 2, the
    // identifier, address and port.
    if (mPeerList == nullptr) return {};
    const QX::KGL::ListControl::Row* row = mPeerList->getRow(mPeerList->getSelectedRow());
    return row != nullptr ? row->texts[static_cast<size_t>(column)] : std::string();
}

void OscMainForm::EditSelectedPeer() {
    if (mPeerList == nullptr || mPeerList->getSelectedRow() < 0) return;
    SetText(mPeerIdent, SelectedCell(0));
    SetText(mPeerHost, SelectedCell(1));
    // The port comes from the cell's text: "9001" gives 9001, and an empty cell gives 0.
    SetValue(mPeerPort, std::atoi(SelectedCell(2).c_str()));
}

void OscMainForm::onListEvent(int32_t code, void* data) {
    // The notification code and then the event code are checked before the matching casts, because
    // the data arrive as untyped pointers.
    if (code != QX::KGL::kNotifyRowButton || data == nullptr) return;
    const auto& event = *static_cast<const QX::KGL::ListEvent*>(data);
    if (event.eventCode != QX::UIA::kEventMouseButton || event.event == nullptr) return;
    // Action 3 is the double click; presses and releases pass without effect.
    if (static_cast<const QX::UIA::MouseButtonEvent*>(event.event)->action == 3) EditSelectedPeer();
}

void OscMainForm::ChooseMaster(int32_t index) {
    const QX::KGL::PopupMenuItem* item =
        mSelectMaster != nullptr ? mSelectMaster->getMenu().getItem(index) : nullptr;
    TOSCPortManager* ports = Ports();
    if (item == nullptr || ports == nullptr) return;
    switch (item->id) {
    case kFollowNothing:
        mController.SetOscTimeSlave(false);
        break;
    case kFollowClockSync:
        mController.SetOscRealtimeSlave(true);
        break;
    case kFollowPeer:
        // The master is set before the slave mode goes on, so the mode starts with the chosen
        // peer. The item's text is the peer's identifier.
        ports->setTimeMaster(ports->GetPortList().find(TStr(item->text.c_str())));
        mController.SetOscTimeSlave(true);
        break;
    default:
        return;
    }
    UpdateSyncDisplay();
}

bool OscMainForm::controlChanged(int32_t controlId, int32_t code, void* data) {
    // Handled before the filter below, since the list's row notifications carry a different code
    // that the filter would drop.
    if (controlId == kPeerList) {
        onListEvent(code, data);
        return false;
    }
    if (code != QX::KGL::kNotifyValueChanged) return false;
    TOSCPortManager* ports = Ports();
    IOscNetwork* network = ports != nullptr ? ports->GetNetwork() : nullptr;
    // The switches and button menus report a SwitchEvent; the fields report records of their own.
    const QX::KGL::Control* sender = getControl(controlId);
    // Data is read as a SwitchEvent only when the sender really is a switch; for fields the value
    // stays 0. For a button menu the value is the index of the chosen item.
    const int32_t switchValue =
        data != nullptr && dynamic_cast<const QX::KGL::SwitchControl*>(sender) != nullptr
            ? static_cast<const QX::KGL::SwitchEvent*>(data)->value
            : 0;
    switch (controlId) {
    case kOscSwitch:
        if (switchValue == 0) {
            Deactivate();
        } else if (!Activate()) {
            // The click has already turned the switch on, so it is put back. Returning here skips
            // RefreshLocal, which leaves the typed identifier and port in their fields for another
            // try.
            ShowSwitch(mOscSwitch, 0);
            return true;
        }
        RefreshLocal();
        return true;
    case kApplyLocal:
        Activate();
        // Runs whether or not the start succeeded, so the fields go back to what the port manager
        // really holds.
        RefreshLocal();
        return true;
    case kClockMaster:
        // The network clock serves the time master role, so it is turned off for both directions
        // of this switch.
        if (network != nullptr) network->SetClockState(OscNetClock::kOff);
        if (switchValue != 0) ShowSwitch(mTimeMaster, 0);
        mController.SetOscRealtimeMaster(switchValue != 0);
        UpdateSyncDisplay();
        return true;
    case kTimeMaster:
        if (switchValue != 0) {
            ShowSwitch(mClockMaster, 0);
            if (network != nullptr) network->SetClockState(OscNetClock::kMaster);
        } else if (network != nullptr) {
            network->SetClockState(OscNetClock::kOff);
        }
        // The controller makes the change of mode; UpdateSyncDisplay then sets both toggles from
        // the mode that results.
        mController.SetOscTimeMaster(switchValue != 0);
        UpdateSyncDisplay();
        return true;
    case kSelectMaster:
        ChooseMaster(switchValue);
        return true;
    case kTimeOffset:
        // The field is in milliseconds and the port manager in seconds: 250 becomes 0.25.
        if (ports != nullptr) ports->setTimeOffset(ValueOf(mTimeOffset) * 0.001);
        return true;
    case kScan:
        if (ports != nullptr) ports->sendPings();
        return true;
    case kEditPeer:
        EditSelectedPeer();
        return true;
    case kDeletePeer:
        if (ports != nullptr && mPeerList != nullptr && mPeerList->getSelectedRow() >= 0)
            ports->GetPortList().forget(TStr(SelectedCell(0).c_str()));
        // Refreshes at once and not through mPeersChanged, which would wait for the next timer
        // tick.
        RefreshPeers();
        return true;
    case kApplyPeer:
        if (ports != nullptr &&
            ApplyOscPeer(ports->GetPortList(), TextOf(mPeerIdent), TextOf(mPeerHost), ValueOf(mPeerPort)))
            RefreshPeers();
        return true;
    case kTestMessage:
        SendTestMessage(mPeerList != nullptr ? mPeerList->getSelectedRow() : -1);
        return true;
    case kMonitorOptions:
        if (mMonitorOptions != nullptr)
            if (const QX::KGL::PopupMenuItem* item = mMonitorOptions->getMenu().getItem(switchValue)) {
                mMonitor.Choose(static_cast<int32_t>(item->id));
                // The choice may change the text, as Clear does, so the field is updated without
                // waiting for Tick.
                SetText(mMonitorField, mMonitor.Text());
            }
        return true;
    default:
        // Edits of the local identifier and port end here: they take effect when Activate reads
        // the fields.
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The timer and the close request

int OscMainForm::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer) {
        Tick();
    } else if (code == QX::UIA::kEventCloseRequest) {
        // The window stays; the controller hides it.
        if (record != nullptr) static_cast<QX::UIA::CloseRequest*>(record)->mayClose = false;
        mController.HideOscWindow();
        // Answered here without the base form; the timer event, in contrast, goes on to the base
        // after Tick.
        return 1;
    }
    return Form::handleEvent(code, record);
}

void OscMainForm::Tick() {
    // Follows a change of ensemble while the window is open; otherwise this call does nothing.
    if (mShown) Listen(true);
    // The flag is cleared before the refresh, so a change that arrives during it stays marked for
    // the next tick.
    if (mPeersChanged.exchange(false, std::memory_order_acq_rel)) RefreshPeers();
    if (mMonitor.Drain()) SetText(mMonitorField, mMonitor.Text());
    TOSCPortManager* ports = Ports();
    OscNetwork* network = Network();
    if (ports == nullptr || network == nullptr) return;
    OscNetClock& clock = network->clock();
    const OscNetClock::Status status = clock.status();
    // Seconds to milliseconds: 0.0125 shows as 12.5.
    SetValue(mNetworkDelay, status.halfRoundTrip * 1000.0);
    if (status.code == OscNetClock::kStatusOffsetOutOfRange)
        SetText(mSyncMessages, "offset out of range");
    else if (status.code == OscNetClock::kStatusTimeout)
        SetText(mSyncMessages, "network timeout");

    int32_t timeLamp = 0;
    int32_t clockLamp = 0;
    switch (ports->mNetworkSync) {
    case 1:
        // An answer restarts the count, so the lamp is bright on this tick and the next 50 (counts
        // 0 to 50) and dim from count 51. The count starts at 51, so the lamp is dim until the
        // first answer.
        if (clock.takeActive()) mMasterTicks = 0;
        timeLamp = mMasterTicks < kMasterLampTicks ? 2 : 1;
        ++mMasterTicks;
        break;
    case 2:
        // Dark without an active clock, dim while it is active but not locked, bright once locked.
        timeLamp = status.active ? (status.locked ? 2 : 1) : 0;
        break;
    case 3:
    case 4: {
        // A clock master watches for messages sent, a follower for messages received. The exchange
        // clears the flag, so one message lights one tick.
        const bool seen = ports->mNetworkSync == 3
                              ? ports->mRealtimeSent.exchange(false, std::memory_order_acq_rel)
                              : ports->mRealtimeReceived.exchange(false, std::memory_order_acq_rel);
        if (seen) {
            mClockTicks = 0;
            clockLamp = 2;
        } else {
            ++mClockTicks;
            // After a message the lamp is bright for one tick, dark for the next ten (counts 1 to
            // 10), and in state 1 from count 11, so a steady clock makes it blink.
            clockLamp = mClockTicks >= kClockLampTicks ? 1 : 0;
        }
        break;
    }
    default:
        break;
    }
    // In modes that do not use a lamp its value is still 0, so a change of mode puts it out on the
    // next tick.
    ShowSwitch(mTimeLamp, timeLamp);
    ShowSwitch(mClockLamp, clockLamp);
}

} // namespace tessorn::gui
