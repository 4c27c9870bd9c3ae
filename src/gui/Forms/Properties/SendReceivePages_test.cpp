// The instrument and XY send/receive pages over their forms: the controller switches, the device
// menus and their one-step groups, the connection rows with the path of the other end, and
// connection learning between two XY controls.
#include "SendReceivePages.h"

#include "DocumentAccess.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "ModuleTypeId.h"
#include "PrpSubFormsTestSupport_test.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using subformtest::SubFormTest;
using Inst = PrpSendReceiveInstForm;
using XY = PrpSendReceiveXYForm;

// The instrument page with audio running and the given MIDI ports.
class PortsInstForm : public PrpSendReceiveInstForm {
public:
    static std::map<std::string, int32_t>& Inputs() {
        static std::map<std::string, int32_t> inputs;
        return inputs;
    }

protected:
    bool AudioRuns() const override { return true; }
    void PortNames(std::map<std::string, int32_t>& inputs,
                   std::map<std::string, int32_t>& outputs) const override {
        inputs = Inputs();
        outputs = Inputs();
    }
};

class SendReceivePages : public SubFormTest {
protected:
    static std::vector<std::string> Rows(QX::KGL::Form& form, int32_t id) {
        std::vector<std::string> rows;
        auto* list = dynamic_cast<QX::KGL::ListControl*>(form.getControl(id));
        for (int32_t r = 0; list != nullptr && r < list->getRowCount(); ++r)
            rows.push_back(list->getRow(r)->texts[0] + " / " + list->getRow(r)->texts[1]);
        return rows;
    }
    static std::vector<std::string> Entries(QX::KGL::Form& form, int32_t id) {
        std::vector<std::string> entries;
        auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(id));
        for (int32_t i = 0; menu != nullptr && i < menu->getMenu().getItemCount(); ++i)
            entries.push_back(menu->getMenu().getItem(i)->text);
        return entries;
    }
    static std::string Caption(QX::KGL::Form& form, int32_t id) {
        auto* control = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
        return control != nullptr ? control->getItem().getText() : std::string("(none)");
    }
    static std::string LabelText(QX::KGL::Form& form, int32_t id) {
        auto* label = dynamic_cast<QX::KGL::LabelControl*>(form.getControl(id));
        return label != nullptr ? label->getItem().getText() : std::string("(none)");
    }
    static void SelectRow(QX::KGL::Form& form, int32_t id, int32_t row) {
        auto* list = dynamic_cast<QX::KGL::ListControl*>(form.getControl(id));
        ASSERT_NE(list, nullptr);
        list->selectRow(row, true, true, false);
    }
};

// A controller's switch: off stores -(n + 1), on again n; off while already off records nothing.
TEST_F(SendReceivePages, ControllerSwitchesKeepTheNumberWhileOff) {
    TSModul* module = s.Create(MT_Instrument);
    TInstr* instrument = OwningInstrument(*module);
    ASSERT_NE(instrument, nullptr);
    instrument->SetSustainController(64);
    instrument->SetHoldController(-65);
    instrument->SetMorphController(1);
    auto page = Load<Inst>(module);
    const struct Case {
        int32_t id;
        int32_t stateBefore;
        std::function<int32_t()> stored;
        int32_t after;
        const char* step; // "" when no step is recorded
    } cases[] = {
        {Inst::kSustain, 1, [&] { return instrument->GetSustainController(); }, -65, "Sustain Control"},
        {Inst::kSustain, 0, [&] { return instrument->GetSustainController(); }, 64, "Sustain Control"},
        {Inst::kHold, 0, [&] { return instrument->GetHoldController(); }, 64, "Hold Control"},
        {Inst::kMorph, 1, [&] { return instrument->GetMorphController(); }, -2, "Morph Control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(State(*page, c.id), c.stateBefore);
        const int steps = Steps();
        Click(*page, c.id);
        EXPECT_EQ(c.stored(), c.after);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastStep(), c.step);
        EXPECT_EQ(State(*page, c.id), c.after >= 0 ? 1 : 0);
    }
    // Switching off a controller that is off already (the field shown on, the number negative).
    instrument->SetSustainController(-10);
    const int steps = Steps();
    Click(*page, Inst::kSustain);
    Click(*page, Inst::kSustain);
    EXPECT_EQ(instrument->GetSustainController(), 9) << "on: the number back";
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(SendReceivePages, DeviceMenusListThePortsByNameAndSelectAllIsOneStep) {
    TSModul* module = s.Create(MT_Instrument);
    TInstr* instrument = OwningInstrument(*module);
    instrument->mAllMidiInputs = 0;
    instrument->mMidiInPort = 2;
    PortsInstForm::Inputs() = {{"Keys", 2}, {"Drums", 0}, {"Pads", 1}};
    auto page = Load<PortsInstForm>(module, 0, Inst::kFormId);
    EXPECT_EQ(Entries(*page, Inst::kInputMenu),
              (std::vector<std::string>{"Drums", "Keys", "Pads", "Select All"}));

    const int steps = Steps();
    Choose(*page, Inst::kInputMenu, "Select All");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "MIDI In Device");
    EXPECT_EQ(instrument->mAllMidiInputs, 1);
    EXPECT_EQ(instrument->mMidiInPort, -1);
    s.ensemble.Undo();
    EXPECT_EQ(instrument->mAllMidiInputs, 0);
    EXPECT_EQ(instrument->mMidiInPort, 2);
    s.ensemble.Redo();
    // A port while every port was taken: one step that clears the flag and sets the port.
    page->SetTarget(module, 0);
    Choose(*page, Inst::kInputMenu, "Pads");
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(instrument->mAllMidiInputs, 0);
    EXPECT_EQ(instrument->mMidiInPort, 1);

    // One port: no "Select All". MIDI input off: "inactive", disabled.
    PortsInstForm::Inputs() = {{"Keys", 2}};
    page->SetTarget(module, 0);
    EXPECT_EQ(Entries(*page, Inst::kInputMenu), std::vector<std::string>{"Keys"});
    Click(*page, Inst::kMidiIn);
    EXPECT_EQ(instrument->mMidiInActive, 0);
    EXPECT_EQ(LastStep(), "Midi In Active");
    EXPECT_EQ(Caption(*page, Inst::kInputMenu), "inactive");
    EXPECT_FALSE(page->getControl(Inst::kInputMenu)->isEnabled());

    // Audio stopped: both menus read "Audio Off".
    auto plain = Load<Inst>(module);
    for (int32_t id : {Inst::kInputMenu, Inst::kOutputMenu}) {
        EXPECT_EQ(Caption(*plain, id), "Audio Off");
        EXPECT_FALSE(plain->getControl(id)->isEnabled());
    }
}

// Links between instruments: "To" and "From" on the two pages, "self" once, the path of the other
// end, and one step deletes a link from both sides.
TEST_F(SendReceivePages, ConnectionRowsShowTheOtherEndAndItsPath) {
    TSModul* a = s.Create(MT_Instrument);
    TSModul* outer = s.Create(MT_Instrument);
    TSModul* macro = s.Create(outer, MT_Macro);
    TSModul* b = s.Create(macro, MT_Instrument);
    ASSERT_NE(b, nullptr);
    TSrcVar::AddConnection(ValueSourceOf(*a), ValueSourceOf(*b), true);
    TSrcVar::AddConnection(ValueSourceOf(*a), ValueSourceOf(*a), true);
    auto pageA = Load<Inst>(a);
    auto pageB = Load<Inst>(b);
    EXPECT_EQ(Rows(*pageA, Inst::kList),
              (std::vector<std::string>{"To / " + ModuleName(*b), "self / " + ModuleName(*a)}));
    EXPECT_EQ(Rows(*pageB, Inst::kList), std::vector<std::string>{"From / " + ModuleName(*a)});
    // The source menu: every instrument, the page's own as "Self".
    const std::vector<std::string> sources = Entries(*pageA, Inst::kSourceMenu);
    EXPECT_NE(std::find(sources.begin(), sources.end(), "Self"), sources.end());
    EXPECT_NE(std::find(sources.begin(), sources.end(), ModuleName(*b)), sources.end());

    SelectRow(*pageA, Inst::kList, 0);
    EXPECT_EQ(LabelText(*pageA, Inst::kPath),
              ModuleName(*outer) + " : " + ModuleName(*macro) + " : " + ModuleName(*b));

    const int steps = Steps();
    Click(*pageA, Inst::kDelete);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Delete Connection");
    pageA->SetTarget(a, 0);
    pageB->SetTarget(b, 0);
    EXPECT_EQ(Rows(*pageA, Inst::kList), std::vector<std::string>{"self / " + ModuleName(*a)});
    EXPECT_TRUE(Rows(*pageB, Inst::kList).empty());
    s.ensemble.Undo();
    pageB->SetTarget(b, 0);
    EXPECT_EQ(Rows(*pageB, Inst::kList), std::vector<std::string>{"From / " + ModuleName(*a)});
}

// OSC: stopped, the target menu reads "disabled"; running, it offers the known targets, and a chosen
// target hears "/<name>" with three zeros and is connected in one step; the source menu offers the
// addresses whose messages carry three values.
TEST_F(SendReceivePages, OscTargetsAndSources) {
    TSModul* module = s.Create(MT_Instrument);
    module->Rename(TStr("Lead"));
    auto page = Load<Inst>(module);
    EXPECT_EQ(Caption(*page, Inst::kTargetMenu), "disabled");
    EXPECT_FALSE(page->getControl(Inst::kTargetMenu)->isEnabled());

    std::vector<subformtest::RecordingNetwork::Sent> sent;
    TOSCPortManager* ports = s.ensemble.GetOSCPortManager();
    ASSERT_NE(ports, nullptr);
    auto network = std::make_unique<subformtest::RecordingNetwork>();
    network->sent = &sent;
    ports->AttachNetwork(std::move(network));
    ports->SetAudioRunning(true);
    ASSERT_NE(ports->GetPortList().update(TStr("synth"), OscPeerAddress{0x7f000001u, 9000}), nullptr);
    s.ensemble.GetEnsCom()->EnsureConnection(TStr("/xy"), 3);
    s.ensemble.GetEnsCom()->EnsureConnection(TStr("/one"), 1);
    page->SetTarget(module, 0);
    EXPECT_EQ(Caption(*page, Inst::kTargetMenu), "select");
    EXPECT_EQ(Entries(*page, Inst::kTargetMenu), std::vector<std::string>{"synth"});
    const std::vector<std::string> sources = Entries(*page, Inst::kSourceMenu);
    EXPECT_NE(std::find(sources.begin(), sources.end(), "/xy"), sources.end());
    EXPECT_EQ(std::find(sources.begin(), sources.end(), "/one"), sources.end());

    const int steps = Steps();
    Choose(*page, Inst::kTargetMenu, "synth");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "/Lead");
    EXPECT_EQ(sent[0].values, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Rows(*page, Inst::kList), std::vector<std::string>{"To OSC / synth"});
}

// Learn X as sender on P, then Y as receiver on Q: P's X drives Q's Y, in one step "Connect".
TEST_F(SendReceivePages, XYLearnXThenYConnectsInOneStep) {
    TSModul* p = s.Create(MT_XY);
    TSModul* q = s.Create(MT_XY);
    auto pageP = Load<XY>(p);
    auto pageQ = Load<XY>(q);
    Click(*pageP, XY::kLearnXSender);
    pageQ->SetTarget(q, 0);
    const int steps = Steps();
    Click(*pageQ, XY::kLearnYReceiver);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Connect");
    pageP->SetTarget(p, 0);
    pageQ->SetTarget(q, 0);
    for (int32_t id : {XY::kLearnXSender, XY::kLearnXReceiver, XY::kLearnYSender, XY::kLearnYReceiver}) {
        EXPECT_EQ(State(*pageP, id), 0) << id;
        EXPECT_EQ(State(*pageQ, id), 0) << id;
    }
    EXPECT_EQ(Rows(*pageP, XY::kList), std::vector<std::string>{"X To / " + ModuleName(*q) + " Y"});
    EXPECT_EQ(Rows(*pageQ, XY::kList), std::vector<std::string>{"Y From / " + ModuleName(*p) + " X"});
}

TEST_F(SendReceivePages, XYRemoteTypeSwitches) {
    TSModul* p = s.Create(MT_XY);
    auto page = Load<XY>(p);
    ASSERT_EQ(State(*page, XY::kController), 1);
    const int steps = Steps();
    Click(*page, XY::kController); // off: nothing changes
    EXPECT_EQ(p->GetRemoteType(), 0);
    EXPECT_EQ(Steps(), steps);
    Click(*page, XY::kPolyAftertouch);
    EXPECT_EQ(p->GetRemoteType(), 1);
    EXPECT_EQ(LastStep(), "Remote Type");
    EXPECT_EQ(State(*page, XY::kController), 0);
}

} // namespace
