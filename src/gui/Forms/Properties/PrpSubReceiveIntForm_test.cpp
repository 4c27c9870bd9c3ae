// The connections sub-form over a structure whose ensemble has an OSC port manager on a recording
// network: learning connects two controls, one press deletes rows of every kind in one step, the
// menus offer the known targets and addresses, and a chosen target hears "/<name>" once.
#include "PrpSubReceiveIntForm.h"

#include "DocumentAccess.h"
#include "ListControl_KGL.h"
#include "ModuleTypeId.h"
#include "OscCommands.h"
#include "PrpSubFormsTestSupport_test.h"
#include "SwitchControl_KGL.h"
#include "TEnsCom.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using subformtest::SubFormTest;
using Form = PrpSubReceiveIntForm;

using subformtest::RecordingNetwork;

class Connections : public SubFormTest {
protected:
    // OSC on: the recording network, audio running, one known peer "synth".
    void StartOsc() {
        TOSCPortManager* ports = s.ensemble.GetOSCPortManager();
        ASSERT_NE(ports, nullptr);
        auto network = std::make_unique<RecordingNetwork>();
        network->sent = &sent;
        ports->AttachNetwork(std::move(network));
        ports->SetAudioRunning(true);
        ASSERT_NE(ports->GetPortList().update(TStr("synth"), OscPeerAddress{0x7f000001u, 9000}), nullptr);
    }
    QX::KGL::ListControl* List(Form& form) {
        return dynamic_cast<QX::KGL::ListControl*>(form.getControl(Form::kList));
    }
    std::vector<std::string> Rows(Form& form) {
        std::vector<std::string> rows;
        QX::KGL::ListControl* list = List(form);
        for (int32_t r = 0; list != nullptr && r < list->getRowCount(); ++r)
            rows.push_back(list->getRow(r)->texts[0] + " " + list->getRow(r)->texts[1]);
        return rows;
    }
    bool Shown(Form& form, int32_t id) { return form.getControl(id)->isVisible(); }
    static uint32_t Colour(Form& form, int32_t id) {
        auto* button = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
        return button != nullptr ? button->getItem().getColour() : 0;
    }

    std::vector<RecordingNetwork::Sent> sent;
};

// Learn on control A as sender (11), then on B as receiver (9): the two are connected, and each
// list shows the other control.
TEST_F(Connections, LearningOnTwoControlsConnectsThem) {
    TSModul* a = s.Create(MT_Fader);
    TSModul* b = s.Create(MT_Fader);
    auto formA = Load<Form>(a);
    auto formB = Load<Form>(b);
    Click(*formA, Form::kLearnSender);
    EXPECT_EQ(State(*formA, Form::kLearnSender), 1);
    // The learn buttons are drawn without a picture: their colour shows which one learns.
    formA->SetTarget(a, 0);
    EXPECT_EQ(State(*formA, Form::kLearnSender), 1);
    EXPECT_NE(Colour(*formA, Form::kLearnSender), Colour(*formA, Form::kLearnReceiver))
        << "the learning button looks as the other one";
    Click(*formB, Form::kLearnReceiver);
    formA->SetTarget(a, 0);
    formB->SetTarget(b, 0);
    ASSERT_EQ(Rows(*formA).size(), 1u);
    ASSERT_EQ(Rows(*formB).size(), 1u);
    EXPECT_NE(Rows(*formA)[0].find(ModuleName(*b)), std::string::npos);
    EXPECT_NE(Rows(*formB)[0].find(ModuleName(*a)), std::string::npos);
    EXPECT_EQ(State(*formA, Form::kLearnSender), 0) << "the learning ends";
}

// One press deletes a link, an OSC target and an OSC source in one "Delete Connection" step; undo
// brings all three back.
TEST_F(Connections, DeletingThreeRowsIsOneStep) {
    StartOsc();
    TSModul* a = s.Create(MT_Fader);
    TSModul* b = s.Create(MT_Fader);
    TSrcVar::AddConnection(ValueSourceOf(*a), ValueSourceOf(*b), true);
    OscPort* synth = s.ensemble.GetOSCPortManager()->GetPortList().find(TStr("synth"));
    s.undo().Execute(std::make_unique<ConnectOscTargetCommand>(a, synth));
    s.undo().Execute(std::make_unique<ConnectOscSourceCommand>(a, TStr("/knob")));
    auto form = Load<Form>(a);
    const std::vector<std::string> before = Rows(*form);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[1], "To OSC synth");
    EXPECT_EQ(before[2], "From OSC /knob");
    for (int32_t r = 0; r < 3; ++r)
        List(*form)->selectRow(r, true, false, false);
    const int steps = Steps();
    Click(*form, Form::kDelete);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Delete Connection");
    EXPECT_TRUE(Rows(*form).empty());
    s.undo().Undo();
    form->SetTarget(a, 0);
    EXPECT_EQ(Rows(*form), before);
}

// A target that left the port list between the refresh and the press is skipped.
TEST_F(Connections, ADeletedTargetThatLeftThePortListIsSkipped) {
    StartOsc();
    TSModul* a = s.Create(MT_Fader);
    OscPort* synth = s.ensemble.GetOSCPortManager()->GetPortList().find(TStr("synth"));
    s.undo().Execute(std::make_unique<ConnectOscTargetCommand>(a, synth));
    auto form = Load<Form>(a);
    ASSERT_EQ(Rows(*form).size(), 1u);
    List(*form)->selectRow(0, true, false, false);
    s.ensemble.GetOSCPortManager()->GetPortList().forget(TStr("synth"));
    Click(*form, Form::kDelete);
    EXPECT_EQ(OscTargetsOf(*a).size(), 1u) << "nothing to find, nothing deleted";
}

// Choosing a target sends "/<name>" with three zeros to it and connects it in one step; the source
// menu offers the control's own address first.
TEST_F(Connections, ChoosingATargetSendsTheAddressOnce) {
    StartOsc();
    TSModul* a = s.Create(MT_Fader);
    a->Rename(TStr("Cutoff"));
    s.ensemble.GetEnsCom()->EnsureConnection(TStr("/other"), 1);
    auto form = Load<Form>(a);
    EXPECT_TRUE(Shown(*form, Form::kTargetMenu));
    EXPECT_TRUE(Shown(*form, Form::kSourceMenu));
    auto* sources = dynamic_cast<QX::KGL::ButtonMenuControl*>(form->getControl(Form::kSourceMenu));
    ASSERT_GE(sources->getMenu().getItemCount(), 2);
    EXPECT_EQ(sources->getMenu().getItem(0)->text, "/Cutoff");
    EXPECT_EQ(sources->getMenu().getItem(1)->text, "/other");
    const int steps = Steps();
    Choose(*form, Form::kTargetMenu, "synth");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "/Cutoff");
    EXPECT_EQ(sent[0].values, std::vector<float>(3, 0.0f));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Rows(*form), std::vector<std::string>{"To OSC synth"});
}

// The buttons and menus a control type may show; with OSC off both menus read "disabled".
TEST_F(Connections, TheButtonsAndMenusOfEachType) {
    const struct Case {
        int32_t type;
        bool sender, receiver, source, target;
    } cases[] = {{MT_Lamp, true, false, false, true},
                 {MT_Controller, false, true, true, false},
                 {MT_Fader, true, true, true, true}};
    for (bool osc : {false, true}) {
        if (osc) StartOsc();
        for (const Case& c : cases) {
            TSModul* module = s.Create(c.type);
            auto form = Load<Form>(module);
            EXPECT_EQ(Shown(*form, Form::kLearnSender), c.sender) << c.type;
            EXPECT_EQ(Shown(*form, Form::kLearnReceiver), c.receiver) << c.type;
            EXPECT_EQ(Shown(*form, Form::kSourceMenu), osc && c.source) << c.type << " osc " << osc;
            EXPECT_EQ(Shown(*form, Form::kTargetMenu), osc && c.target) << c.type << " osc " << osc;
            if (!osc) {
                auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form->getControl(Form::kTargetMenu));
                EXPECT_EQ(menu->getItem().getText(), "disabled");
            }
        }
    }
}

// The path of a control inside two macros.
TEST_F(Connections, ThePathNamesTheStructuresFromTheOutermost) {
    TSModul* outer = s.Create(MT_Macro);
    outer->Rename(TStr("Outer"));
    TSModul* inner = s.Create(outer, MT_Macro);
    inner->Rename(TStr("Inner"));
    TSModul* fader = s.Create(inner, MT_Fader);
    fader->Rename(TStr("Level"));
    EXPECT_EQ(Form::PathOf(*fader), "Outer : Inner : Level");
    EXPECT_EQ(Form::PathOf(*outer), "Outer");
}

} // namespace
