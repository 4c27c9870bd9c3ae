// The OSC window: form 99 in a popup window titled "Osc Settings". The user switches OSC on and
// off, sets the local identifier and port, chooses the clock and time synchronisation roles, keeps
// the list of peers (scan, edit, delete, apply), sends a test message and watches incoming
// messages. The main controller makes it as its OSC tool window; the ensemble's port manager and
// communication object are reached through the controller.
//
// Threads: everything runs on the user interface thread except ShowMessage, the message listener,
// which only copies the message into the monitor's ring (the timer shows it), and
// onPortListChanged, which only sets the flag that the timer reads.
#pragma once

#include "Control_KGL.h"
#include "ControllerWindows.h"
#include "Form_KGL.h"
#include "OscMonitor.h"

#include <atomic>
#include <cstdint>
#include <string>

class OscMessage;
class OscNetwork;
class OscPortList;
class TEnsCom;
class TOSCPortManager;
class TTessorn;

namespace QX::KGL {
class ButtonMenuControl;
class ListControl;
class SwitchControl;
class TextEditControl;
class ValueEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

class OscPopup;

class OscMainForm : public QX::KGL::Form, public QX::KGL::ControlListener, public IToolWindow {
public:
    static constexpr int32_t kFormId = 99;
    // The controls of form 99 by id.
    enum ControlId : int32_t {
        kOscSwitch = 1,
        kLocalIdent = 2,
        kLocalAddress = 4,
        kTimeOffset = 12,
        kPeerList = 15,
        kPeerHost = 17,
        kPeerIdent = 18,
        kTimeMaster = 19,
        kDeletePeer = 24,
        kApplyLocal = 23,
        kSelectMaster = 25,
        kQuality = 26,
        kMonitor = 27,
        kApplyPeer = 29,
        kMonitorOptions = 30,
        kLocalPort = 32,
        kPeerPort = 33,
        kScan = 34,
        kTestMessage = 36,
        kEditPeer = 37,
        kSyncMessages = 39,
        kClockMaster = 40,
        kClockLamp = 48,
        kNetworkDelay = 49,
        kTimeLamp = 50,
    };
    // The data of the "Sel Master" items.
    enum MasterChoice : int32_t { kFollowNothing = 0, kFollowClockSync = 1, kFollowPeer = 2 };

    explicit OscMainForm(TTessorn& controller);
    // Removes its listeners and deletes the popup window.
    ~OscMainForm() override;

    // The first showing loads form 99 and makes the popup window over the main window at 100, 300;
    // showing registers the monitor and port-list listeners, hiding removes them; then
    // UpdateSyncDisplay.
    void Show(bool show) override;
    bool IsShown() const override;
    // Deletes the popup window; the next Show makes it anew.
    void Close() override;
    void Destroy() { Close(); }

    int handleEvent(int code, void* record) override;
    void updateAppearance() override;
    void releaseAppearance() override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    // Switching on: the identifier (with '|' as '_') and port go to the port manager and OSC
    // starts; a port that cannot be opened is named in a message and the answer is false.
    bool Activate();
    void Deactivate();
    // The OSC switch, local port, address and identifier as the port manager has them.
    void RefreshLocal();
    // The peer list and the "Sel Master" menu from the valid peers.
    void RefreshPeers();
    // Local fields, peers, time offset, and the sync switches and "Sel Master" by the sync mode.
    void UpdateSyncDisplay();
    // "/" and the text of the message field, sent to the peer of the row (none: -1, nothing).
    void SendTestMessage(int32_t row);
    // The timer's work: the changed peer list, the clock's delay and status, the lamps and the
    // monitor lines that arrived.
    void Tick();

    // The message listener (audio thread): the message goes into the monitor's ring; false, so
    // that later listeners still run.
    static bool ShowMessage(void* form, OscMessage& message);
    // The port-list change listener: only marks the list changed for the timer.
    static void onPortListChanged(void* form, OscPortList& list);

    const OscMonitor& GetMonitor() const { return mMonitor; }
    TTessorn& GetController() const { return mController; }
    OscPopup* GetPopup() const { return mPopup; }

private:
    // Binds the controls and sets their start state (the first appearance only).
    void onLoad();
    // The peer list's notifications: a double click on a row is Edit.
    void onListEvent(int32_t code, void* data);
    void EditSelectedPeer();
    // Registers the listeners with the current ensemble's network and port list (again after a
    // change of either), or removes them.
    void Listen(bool on);
    void ChooseMaster(int32_t index);
    void SetSelMaster(bool enabled, const std::string& caption);
    // Shows the value of a switch, the on state of a toggle or a lamp's 0, 1 or 2 in its colour.
    void ShowSwitch(QX::KGL::SwitchControl* control, int32_t value);
    std::string SelectedCell(int32_t column) const;

    TEnsCom* Com() const;
    TOSCPortManager* Ports() const;
    OscNetwork* Network() const;

    TTessorn& mController;
    QX::KGL::SwitchControl* mOscSwitch = nullptr;
    QX::KGL::TextEditControl* mLocalIdent = nullptr;
    QX::KGL::TextEditControl* mLocalAddress = nullptr;
    QX::KGL::ValueEditControl* mLocalPort = nullptr;
    QX::KGL::SwitchControl* mClockMaster = nullptr;
    QX::KGL::SwitchControl* mClockLamp = nullptr;
    QX::KGL::ButtonMenuControl* mSelectMaster = nullptr;
    QX::KGL::ValueEditControl* mNetworkDelay = nullptr;
    QX::KGL::SwitchControl* mTimeMaster = nullptr;
    QX::KGL::SwitchControl* mTimeLamp = nullptr;
    QX::KGL::TextEditControl* mSyncMessages = nullptr;
    QX::KGL::ValueEditControl* mTimeOffset = nullptr;
    QX::KGL::ListControl* mPeerList = nullptr;
    QX::KGL::TextEditControl* mPeerIdent = nullptr;
    QX::KGL::TextEditControl* mPeerHost = nullptr;
    QX::KGL::ValueEditControl* mPeerPort = nullptr;
    QX::KGL::TextEditControl* mTestMessage = nullptr;
    QX::KGL::TextEditControl* mMonitorField = nullptr;
    QX::KGL::ButtonMenuControl* mMonitorOptions = nullptr;

    OscMonitor mMonitor;
    std::atomic<bool> mPeersChanged{false};
    int32_t mMasterTicks = 51;
    int32_t mClockTicks = 0;
    bool mBound = false;
    bool mShown = false;
    // Where the listeners are registered (compared with the current ensemble's before removing).
    OscNetwork* mListenedNetwork = nullptr;
    OscPortList* mListenedList = nullptr;
    OscPopup* mPopup = nullptr;
};

// The popup window that hosts the form (Windows; the host build keeps only its shown state).
OscPopup* CreateOscPopup(OscMainForm& form);
void ShowOscPopup(OscPopup& popup, bool show);
bool IsOscPopupShown(const OscPopup& popup);
void DeleteOscPopup(OscPopup* popup);

} // namespace tessorn::gui
