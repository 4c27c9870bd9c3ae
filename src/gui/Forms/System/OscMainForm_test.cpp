// The OSC window's form over a controller with an ensemble whose port manager has the OSC
// library's network: form 99 as the resource holds it, clicks on its switches, its list and its
// menus, datagrams through the network's receive path to the monitor, and the sync display.
#include "OscMainForm.h"

#include "Init_KGL.h"
#include "ListControl_KGL.h"
#include "MessageRecorder.h"
#include "OscNetwork.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "TTessorn.h"
#include "TUDPSocket.h"
#include "TextEditControl_KGL.h"
#include "UdpAddress.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace osc_main_form_test {

using tessorn::gui::OscMainForm;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;
using Form = OscMainForm;

// An OSC message with integer arguments as it arrives in a datagram.
std::vector<unsigned char> Message(const std::string& address, const std::vector<int32_t>& ints) {
    // Builds address, type tags and arguments in that order. For "/n" and one integer that is 4 +
    // 4 + 4 = 12 bytes.
    std::vector<unsigned char> bytes;
    auto padded = [&bytes](const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        // The body runs before the test, so a text gets at least one zero: "/n" gets two and ends
        // at 4 bytes, while a text of 4 characters gets four and ends at 8.
        do
            bytes.push_back(0);
        while (bytes.size() % 4 != 0);
    };
    padded(address);
    padded("," + std::string(ints.size(), 'i'));
    // Integers go out with the highest byte first, as OSC requires: 1 becomes 0, 0, 0, 1.
    for (int32_t value : ints)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
    return bytes;
}

// The program's parts as far as the OSC window goes.
class OscWindowParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn& controller) override {
        // The controller asks for its windows by kind; for the others there is none in these
        // tests.
        if (kind != kOscWindow) return nullptr;
        return std::make_unique<OscMainForm>(controller);
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
};

// Sets up a controller, ensemble, network and loaded form for each test. The tests act through the
// form's events and check the port manager, the controls and the recorded messages.
class OscWindowForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        // Set after the library has started, so TearDown does not shut down what never came up.
        started = true;
        // The environment variable lets a test run take the resources from another folder.
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        controller.SetResourceManager(&resources);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        ports = ensemble->GetOSCPortManager();
        // Done before the form is loaded, so its first display already finds a network at the port
        // manager.
        network = &OscNetwork::AttachTo(*ports);
        // CreateToolWindows gets its windows through these parts, so they must be in place first.
        controller.SetControllerParts(&parts);
        controller.CreateToolWindows();
        form = dynamic_cast<OscMainForm*>(controller.GetToolWindow(kOscWindow));
        ASSERT_NE(form, nullptr);
        // Loaded as its first showing loads it, without the window.
        form->setResourceManager(&resources);
        // Loading also runs onLoad, which binds the controls. A later Show therefore finds them
        // bound and does not load the form again.
        ASSERT_TRUE(form->loadFromResource(OscMainForm::kFormId));
        ASSERT_EQ(form->getReadError(), "");
        // Drops what the setup may have recorded, so the tests can count messages from zero.
        clearRecordedMessages();
    }
    void TearDown() override {
        // Null when SetUp failed early. Otherwise OSC is stopped here, so an open port does not
        // carry over into the next test.
        if (ensemble != nullptr) ensemble->GetEnsCom()->StopOsc();
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }

    template <class T> T* Get(int32_t id) {
        T* control = dynamic_cast<T*>(form->getControl(id));
        // A missing control is reported with its id, but the test goes on and the caller gets
        // null.
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QX::KGL::SwitchControl* Switch(int32_t id) { return Get<QX::KGL::SwitchControl>(id); }
    QX::KGL::TextEditControl* Text(int32_t id) { return Get<QX::KGL::TextEditControl>(id); }
    QX::KGL::ValueEditControl* Value(int32_t id) { return Get<QX::KGL::ValueEditControl>(id); }
    QX::KGL::ListControl* Peers() { return Get<QX::KGL::ListControl>(Form::kPeerList); }
    QX::KGL::ButtonMenuControl* Menu(int32_t id) { return Get<QX::KGL::ButtonMenuControl>(id); }

    // A press and release of the left button at the middle of the control, through the form.
    void Click(int32_t id) {
        const QX::KGL::Rect r = form->getControl(id)->getRect();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    }
    void ClickAt(int32_t x, int32_t y, int clicks) {
        // Action 1 is the press and 2 the release. A double click adds action 3 and another
        // release, which makes the order 1, 2, 3, 2.
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{x, y, 0, 1, action};
            form->handleEvent(QX::UIA::kEventMouseButton, &e);
        }
        if (clicks == 2) {
            QX::UIA::MouseButtonEvent e{x, y, 0, 1, 3};
            form->handleEvent(QX::UIA::kEventMouseButton, &e);
            QX::UIA::MouseButtonEvent up{x, y, 0, 1, 2};
            form->handleEvent(QX::UIA::kEventMouseButton, &up);
        }
    }
    void ClickRow(int32_t row, int clicks) {
        // The first column is enough, since a click on a cell selects its row.
        const QX::KGL::Rect r = Peers()->getCellRect(row, 0);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, clicks);
    }
    // The item's choice as its popup menu reports it to the button menu.
    void Choose(int32_t id, const std::string& text) {
        QX::KGL::ButtonMenuControl* menu = Menu(id);
        QX::KGL::PopupMenu& popup = menu->getMenu();
        for (int32_t i = 0; i < popup.getItemCount(); ++i)
            if (popup.getItem(i)->text == text) {
                // The record carries the item's index, which the button menu passes on to the form
                // as its value; "Clock Sync", the second item of "Sel Master", arrives as 1.
                QX::KGL::MenuChoiceRecord choice{QX::UIA::kEventMouseButton, nullptr, i, &popup};
                menu->controlChanged(id, QX::KGL::kNotifyValueChanged, &choice);
                return;
            }
        // A text that is not in the menu fails the test here, so a misspelt item cannot pass as a
        // choice without effect.
        ADD_FAILURE() << "no item " << text;
    }
    std::vector<std::string> MenuTexts(int32_t id) {
        std::vector<std::string> texts;
        QX::KGL::PopupMenu& popup = Menu(id)->getMenu();
        for (int32_t i = 0; i < popup.getItemCount(); ++i)
            texts.push_back(popup.getItem(i)->text);
        return texts;
    }
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        for (int32_t i = 0; i < Peers()->getRowCount(); ++i) {
            const auto* row = Peers()->getRow(i);
            rows.push_back({row->texts[0], row->texts[1], row->texts[2]});
        }
        return rows;
    }
    void ApplyPeer(const std::string& identifier, const std::string& host, float port) {
        Text(Form::kPeerIdent)->setTextString(identifier);
        Text(Form::kPeerHost)->setTextString(host);
        // Set without a report, so the form learns of the values from the click on Apply, as with
        // a user who fills the fields first.
        Value(Form::kPeerPort)->setValue(port, false, 0, nullptr, true);
        Click(Form::kApplyPeer);
    }
    // A datagram through the receive path and two blocks of the audio thread, then the timer.
    void Receive(const std::vector<unsigned char>& bytes) {
        // The audio thread is played by this helper: the blocks below stand for its work.
        ports->SetAudioRunning(true);
        UdpAddress from;
        from.SetSpecial(1, 9000);
        // ASSERT leaves just this helper, not the calling test, so a refused datagram skips the
        // blocks and the timer.
        ASSERT_TRUE(network->takeDatagram(from, bytes.data(), bytes.size()));
        // Delivery goes frame by frame and advance closes the block, so two rounds cover 128
        // frames.
        for (int block = 0; block < 2; ++block) {
            for (uint32_t frame = 0; frame < 64; ++frame)
                network->DeliverFrame(frame, 44100.0);
            network->advance(64, 44100.0);
        }
        // The listener has put the message into the monitor's ring; the field changes when the
        // timer drains it.
        form->Tick();
    }

    // Declared before the controller and so destroyed after it, which keeps the parts and
    // resources alive as long as the controller may use them.
    OscWindowParts parts;
    QX::KGL::ResourceManager resources;
    TTessorn controller;
    // These pointers are borrowed: the objects are reached through the controller and must not be
    // deleted here.
    TEnsemble* ensemble = nullptr;
    TOSCPortManager* ports = nullptr;
    OscNetwork* network = nullptr;
    OscMainForm* form = nullptr;
    bool started = false;
};

TEST_F(OscWindowForm, TheLoadedFormStartsAsTheWindowShowsIt) {
    for (int32_t id : {Form::kLocalAddress, Form::kSyncMessages, Form::kMonitor}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Text(id)->isReadOnly());
        // Of the three output fields, the address alone has a single line.
        EXPECT_EQ(Text(id)->isMultiLine(), id != Form::kLocalAddress);
    }
    for (int32_t id : {Form::kLocalIdent, Form::kPeerIdent, Form::kPeerHost, Form::kTestMessage}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Text(id)->isReadOnly());
        EXPECT_FALSE(Text(id)->isMultiLine());
        // onLoad empties the fields and then runs UpdateSyncDisplay, which fills in the local
        // identifier; the other three stay empty.
        EXPECT_EQ(Text(id)->getText(), id == Form::kLocalIdent ? ports->getLocalIdent().GetText() : "");
    }
    EXPECT_FALSE(form->getControl(Form::kQuality)->isVisible());
    EXPECT_EQ(Value(Form::kPeerPort)->getValue(), 0.0f);
    EXPECT_EQ(Value(Form::kLocalPort)->getValue(), static_cast<float>(ports->getLocalPort()));
    EXPECT_EQ(Peers()->titles[0], "Identifier");
    EXPECT_EQ(Peers()->titles[1], "IP Address");
    EXPECT_EQ(Peers()->titles[2], "Port");
    EXPECT_EQ(MenuTexts(Form::kMonitorOptions),
              (std::vector<std::string>{"New Line", "Append Line", "Clear", "Off"}));
    EXPECT_EQ(Menu(Form::kMonitorOptions)->getItem().getText(), "select");
    // No peers exist yet, so the menu holds its two fixed items.
    EXPECT_EQ(MenuTexts(Form::kSelectMaster), (std::vector<std::string>{"Off", "Clock Sync"}));
    EXPECT_EQ(Menu(Form::kSelectMaster)->getItem().getText(), "Off");
    EXPECT_TRUE(Menu(Form::kSelectMaster)->isEnabled());
    EXPECT_EQ(form->GetMonitor().GetMode(), OscMonitor::kAppendLine);
}

// Switching on with port 80 starts OSC on 1025 with '|' in the identifier as '_'; off stops it.
TEST_F(OscWindowForm, TheSwitchStartsOnPort1025AndStops) {
    Value(Form::kLocalPort)->setValue(80, false, 0, nullptr, true);
    Text(Form::kLocalIdent)->setTextString("left|right");
    Click(Form::kOscSwitch);
    // A recorded message while OSC is closed means the start was refused, which depends on the
    // machine and not on the form, so the test is skipped.
    if (!ports->isOpen() && !recordedMessages().empty())
        GTEST_SKIP() << "port 1025 is taken on this machine: " << recordedMessages()[0].text;
    EXPECT_TRUE(ports->isOpen());
    EXPECT_EQ(ports->getLocalPort(), 1025);
    EXPECT_STREQ(ports->getLocalIdent().GetText(), "left_right");
    EXPECT_EQ(Switch(Form::kOscSwitch)->getValue(), 1);
    // The field held 80 before the click; it shows 1025 because RefreshLocal reads the port back
    // after the start.
    EXPECT_EQ(Value(Form::kLocalPort)->getValue(), 1025.0f);
    EXPECT_EQ(Text(Form::kLocalIdent)->getText(), "left_right");
    EXPECT_NE(Text(Form::kLocalAddress)->getText(), "");
    EXPECT_TRUE(recordedMessages().empty());

    Click(Form::kOscSwitch);
    EXPECT_FALSE(ports->isOpen());
    EXPECT_EQ(Switch(Form::kOscSwitch)->getValue(), 0);
}

// A port that another socket holds: the message names it and the switch falls back to off.
TEST_F(OscWindowForm, APortHeldElsewhereIsNamedAndTheSwitchFallsBack) {
    // The test opens a socket of its own before OSC has started, so the network library is started
    // here.
    ASSERT_TRUE(NetStartup());
    TUDPSocket holder;
    UdpAddress any;
    any.SetSpecial(0, 0);
    ASSERT_EQ(holder.open(&any, nullptr, nullptr), 0);
    // The system picks a free port and the socket tells which, so the test does not depend on a
    // fixed number.
    const int held = holder.localPort();
    // The test above shows port 80 replaced by 1025, so a low number here would make the form try
    // a port other than the held one.
    ASSERT_GT(held, 1024);
    Value(Form::kLocalPort)->setValue(static_cast<float>(held), false, 0, nullptr, true);
    Click(Form::kOscSwitch);
    EXPECT_FALSE(ports->isOpen());
    EXPECT_EQ(Switch(Form::kOscSwitch)->getValue(), 0);
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text,
              "allocation of network port " + std::to_string(held) + " failed, please try a different port");
    // Closed at the end, because the port has to stay taken while the switch is clicked.
    holder.close();
}

// Peers: '|' becomes '_', an empty host stores nothing, a double click copies the row into the
// fields, Delete forgets the selected peer; the "Sel Master" menu follows the list.
TEST_F(OscWindowForm, PeersAreAppliedEditedAndDeleted) {
    ApplyPeer("a|b", "127.0.0.1", 9001);
    // The message comes at once and no row follows, as the list below shows.
    ApplyPeer("Nowhere", "", 9002);
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, "please provide an IP-Address or Domain Name for your remote host");
    // Names under .invalid are reserved and do not resolve. The peer is stored all the same,
    // without an address, and so reads "missing" with port 0 despite the 9003 typed.
    ApplyPeer("Gone", "no-such-host.invalid", 9003);
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"a_b", "127.0.0.1", "9001"},
                                                             {"Gone", "missing", "0"}}));
    EXPECT_EQ(MenuTexts(Form::kSelectMaster), (std::vector<std::string>{"Off", "Clock Sync", "a_b", "Gone"}));

    // The fields still hold the last applied peer; emptied, they can get their texts from the
    // double click alone.
    for (int32_t id : {Form::kPeerIdent, Form::kPeerHost})
        Text(id)->setTextString("");
    ClickRow(0, 2);
    EXPECT_EQ(Text(Form::kPeerIdent)->getText(), "a_b");
    EXPECT_EQ(Text(Form::kPeerHost)->getText(), "127.0.0.1");
    EXPECT_EQ(Value(Form::kPeerPort)->getValue(), 9001.0f);

    // A single click selects the row without filling the fields, and Delete works on the selected
    // row.
    ClickRow(1, 1);
    Click(Form::kDeletePeer);
    EXPECT_EQ(ports->GetPortList().find(TStr("Gone")), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"a_b", "127.0.0.1", "9001"}}));
    EXPECT_EQ(MenuTexts(Form::kSelectMaster), (std::vector<std::string>{"Off", "Clock Sync", "a_b"}));
}

// The switches and "Sel Master" set the sync mode; the display follows the mode, and a forgotten
// time master reads "invalid".
TEST_F(OscWindowForm, TheSelMasterCaptionFollowsTheSyncMode) {
    ApplyPeer("Master", "127.0.0.1", 9001);
    auto* selMaster = Menu(Form::kSelectMaster);
    // One step of the sequence: the action, then the sync mode, both toggles, and the state and
    // caption of "Sel Master" expected after it.
    struct Case {
        const char* what;
        std::function<void()> act;
        int32_t mode;
        int32_t clockMaster, timeMaster;
        bool enabled;
        const char* caption;
    };
    // The order matters, since each step starts from the mode the one before it left. The second
    // step goes from 1 to 3 with one click, which shows that the time master is given up without a
    // click of its own.
    const std::vector<Case> cases = {
        {"time master on", [&] { Click(Form::kTimeMaster); }, 1, 0, 1, false, "disabled"},
        {"clock master on turns the time master off", [&] { Click(Form::kClockMaster); }, 3, 1, 0, false,
         "disabled"},
        {"clock master off", [&] { Click(Form::kClockMaster); }, 0, 0, 0, true, "Off"},
        {"follow the clock", [&] { Choose(Form::kSelectMaster, "Clock Sync"); }, 4, 0, 0, true, "Clock Sync"},
        {"follow a peer", [&] { Choose(Form::kSelectMaster, "Master"); }, 2, 0, 0, true, "Master"},
        {"the peer forgotten",
         [&] {
             ports->GetPortList().forget(TStr("Master"));
             // The form has not been shown, so it has no listener on the port list and must be
             // asked to refresh.
             form->UpdateSyncDisplay();
         },
         2, 0, 0, true, "invalid"},
        {"follow nothing", [&] { Choose(Form::kSelectMaster, "Off"); }, 0, 0, 0, true, "Off"},
        {"the controller's realtime slave",
         [&] {
             // Here the mode changes behind the form's back, so the display has to follow the port
             // manager and not the last click.
             controller.SetOscRealtimeSlave(true);
             form->UpdateSyncDisplay();
         },
         4, 0, 0, true, "Clock Sync"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(ports->mNetworkSync, c.mode);
        EXPECT_EQ(Switch(Form::kClockMaster)->getValue(), c.clockMaster);
        EXPECT_EQ(Switch(Form::kTimeMaster)->getValue(), c.timeMaster);
        EXPECT_EQ(selMaster->isEnabled(), c.enabled);
        EXPECT_EQ(selMaster->getItem().getText(), c.caption);
    }
}

#if !defined(_WIN32)
// (Showing makes the popup window under Windows: the window test shows it there.)

// Received messages reach the monitor through the network's listeners and the form's timer; in
// "Append Line" the sixth message removes the oldest line.
TEST_F(OscWindowForm, TheMonitorShowsReceivedMessagesAndKeepsFiveLines) {
    // Showing registers the message listener; without it the datagrams would not reach the
    // monitor.
    controller.ShowOscWindow();
    for (int32_t i = 1; i <= 6; ++i)
        Receive(Message("/n", {i}));
    // Six messages arrive and five lines stay, so "/n 1" is gone. A space follows each argument,
    // also the last.
    EXPECT_EQ(Text(Form::kMonitor)->getText(), "/n 2 \n/n 3 \n/n 4 \n/n 5 \n/n 6 \n");
    Choose(Form::kMonitorOptions, "Clear");
    EXPECT_EQ(Text(Form::kMonitor)->getText(), "");
    Choose(Form::kMonitorOptions, "New Line");
    Receive(Message("/a", {1}));
    Receive(Message("/b", {2, 3}));
    // In this mode a new message replaces the text: "/a 1" was shown in between and is gone.
    EXPECT_EQ(Text(Form::kMonitor)->getText(), "/b 2 3 \n");
    // Hidden, the window hears nothing.
    controller.HideOscWindow();
    Receive(Message("/c", {4}));
    // Hiding removed the listener, so the text from before stays although the timer still runs.
    EXPECT_EQ(Text(Form::kMonitor)->getText(), "/b 2 3 \n");
}

// The window's close request keeps the window and has the controller hide it; the command shows
// it again.
TEST_F(OscWindowForm, TheCloseRequestHidesTheWindow) {
    controller.ShowOscWindow();
    EXPECT_TRUE(form->IsShown());
    // Starts as true, so the false below can come only from the form.
    QX::UIA::CloseRequest request{true};
    EXPECT_EQ(form->handleEvent(QX::UIA::kEventCloseRequest, &request), 1);
    EXPECT_FALSE(request.mayClose);
    EXPECT_FALSE(form->IsShown());
    controller.ShowOscWindow();
    EXPECT_TRUE(form->IsShown());
}
#endif

TEST_F(OscWindowForm, ATestMessageNeedsOsc) {
    ApplyPeer("Peer", "127.0.0.1", 9001);
    ClickRow(0, 1);
    Text(Form::kTestMessage)->setTextString("probe");
    // Called directly with row 0: a valid peer and text are there, so the closed port is the one
    // thing that stops the message.
    form->SendTestMessage(0);
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, "OSC is inactivate!");
}

// The time offset field sets the port manager's offset in seconds, and the display shows it back
// in milliseconds.
TEST_F(OscWindowForm, TheTimeOffsetIsMilliseconds) {
    QX::KGL::ValueEditControl* offset = Value(Form::kTimeOffset);
    // The true makes the field report the change, as an edit by the user would; the form then
    // stores 250 * 0.001 = 0.25.
    offset->setValue(250, true, 0, nullptr, true);
    EXPECT_DOUBLE_EQ(ports->getTimeOffset(), 0.25);
    // Without a report the port manager keeps 0.25, so the 250 read below must come from
    // UpdateSyncDisplay.
    offset->setValue(0, false, 0, nullptr, true);
    form->UpdateSyncDisplay();
    EXPECT_EQ(offset->getValue(), 250.0f);
}

} // namespace osc_main_form_test
