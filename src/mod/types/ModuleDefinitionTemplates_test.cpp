#include "ModuleDefinitionTemplates.h"

#include "EditTestSupport_test.h"
#include "ModuleDefinitionRegistry.h"
#include "ProcessingTestSupport_test.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <string>

using proctest::Structure;

namespace {

std::string Flags(const PDefinition& p) {
    return p.IsVariable() ? (p.FollowsModuleKind() ? "VF" : "V") : "-";
}

// One line per side: each port as flags/kind/event id, block ports after a bar.
std::string Layout(const ModuleDefinition& d) {
    std::string text = d.HasVariableSignalKind() ? "var;" : "fixed;";
    text += " in:";
    for (int i = 0; i < d.GetFixedInputs().Count(); ++i) {
        const IPDefinition& p = d.GetFixedInputs().At(i);
        text += " " + Flags(p) + "/" + std::to_string(p.GetKind()) + "/" + std::to_string(p.GetEventId());
    }
    if (const auto* g = dynamic_cast<const GIOPModuleDefinition*>(&d)) {
        text += " |";
        for (int i = 0; i < g->GetInBlock().Count(); ++i) {
            const IPDefinition& p = g->GetInBlock().At(i);
            text += " " + Flags(p) + "/" + std::to_string(p.GetKind()) + "/" + std::to_string(p.GetEventId());
        }
    }
    text += "; out:";
    for (int i = 0; i < d.GetFixedOutputs().Count(); ++i) {
        const OPDefinition& p = d.GetFixedOutputs().At(i);
        text += " " + Flags(p) + "/" + std::to_string(p.GetKind());
    }
    if (const auto* g = dynamic_cast<const GIOPModuleDefinition*>(&d)) {
        text += " |";
        for (int i = 0; i < g->GetOutBlock().Count(); ++i) {
            const OPDefinition& p = g->GetOutBlock().At(i);
            text += " " + Flags(p) + "/" + std::to_string(p.GetKind());
        }
    }
    return text;
}

TEST(ModuleDefinitions, EveryDefinitionWithItsPortLayout) {
    struct Case {
        int type;
        const char* layout;
    };
    const Case cases[] = {
        {4, "fixed; in: | V/3/-1; out: | V/3"},
        {5, "var; in:; out: VF/3"},
        {6, "var; in: VF/3/-1; out:"},
        {9, "fixed; in: | V/2/-1; out: | V/2"},
        {11, "var; in: VF/3/-1; out:"},
        {12, "var; in:; out: VF/3"},
        {13, "fixed; in: | -/2/364; out: |"},
        {14, "fixed; in: |; out: | -/2"},
        {24, "var; in: | VF/3/-1; out: VF/3 |"},
        {110, "var; in: | VF/3/10000; out: VF/3 |"},
        {111, "var; in: | VF/3/10064; out: VF/3 |"},
        {112, "var; in: VF/3/9; out: VF/3"},
        {113, "var; in: VF/3/14; out: VF/3"},
        {114, "var; in: VF/3/15 VF/3/16; out: VF/3"},
        {115, "var; in: VF/3/329 VF/3/330; out: VF/3"},
        {116, "var; in: VF/3/331 VF/3/332 VF/3/333; out: VF/3"},
        {117, "var; in: VF/3/101; out: VF/3"},
        {118, "var; in: VF/3/100; out: VF/3"},
        {119, "var; in: VF/3/102; out: VF/3"},
        {120, "var; in: VF/3/103; out: VF/3"},
        {121, "var; in: VF/3/210 VF/3/211; out: VF/3 VF/3"},
        {122, "var; in: VF/3/353; out: VF/3"},
        {123, "var; in: VF/3/354; out: VF/3 VF/3"},
        {124, "var; in: VF/3/351 VF/3/352; out: VF/3 VF/3"},
        {125, "var; in: VF/3/212 VF/3/213; out: VF/3 VF/3 VF/3 VF/3"},
        {126, "var; in: VF/3/355 VF/3/356; out: VF/3"},
        {127, "var; in: VF/3/209; out: VF/3"},
        {128, "var; in: VF/3/357; out: VF/3"},
        {129, "var; in: VF/3/358; out: VF/3"},
        {130, "var; in: VF/3/208; out: VF/3 VF/3"},
        {131, "var; in: VF/3/359; out: VF/3"},
        {132, "var; in: VF/3/360; out: VF/3"},
        {133, "var; in: VF/3/361; out: VF/3"},
        {134, "var; in: -/1/1 -/1/0 VF/3/93; out: VF/3 VF/3"},
        {154, "var; in: VF/1/9017 | VF/1/9018; out: VF/1 |"},
        {155, "var; in: VF/1/9053 VF/1/9054 |; out: | VF/1"},
        {156, "fixed; in: | -/3/10256 -/1/0; out: -/1 |"},
        {157, "fixed; in: | -/3/10288 -/3/10309 -/1/0; out: -/1 -/1 |"},
        {158, "var; in: VF/1/9000 | VF/1/9001 VF/1/9002; out: | VF/1"},
        {159, "var; in: VF/1/9058 | VF/1/9059; out: | VF/1 VF/1"},
        {160, "var; in: VF/1/9034 | -/3/9035; out: -/3 |"},
        {161, "var; in: VF/1/9051 -/3/9052 |; out: | -/3"},
        {162, "var; in: VF/1/9055 | VF/1/9056; out: VF/1 |"},
        {163, "var; in: VF/1/341 | -/3/342; out: -/3 |"},
        {340, "var; in: V/1/60 VF/1/61; out: VF/1"},
        {342, "var; in: V/1/60 -/3/62 -/1/0; out: -/1"},
        {413, "fixed; in: -/0/362 -/0/0 -/0/0 -/0/0; out: -/0"},
        {417, "fixed; in: | -/3/10192; out: -/3 |"},
        {450, "var; in: -/0/0 VF/2/207; out: VF/3"},
        {451, "var; in: -/0/0 VF/3/225; out: VF/2"},
        {464, "var; in: VF/2/363; out: -/2"},
        {502, "var; in: -/0/0 V/0/0 -/0/0 | VF/0/0 VF/0/0 V/0/0 VF/0/0; out: -/0 V/0 | VF/0 V/0 VF/0"},
        {520, "var; in: VF/2/231; out: VF/3"},
    };
    const ModuleDefinitionRegistry& registry = ModuleDefinitionRegistry::Get();
    int count = 0;
    for (int id = ModuleDefinitionRegistry::kFirstTypeId; id <= ModuleDefinitionRegistry::kLastTypeId; ++id)
        if (registry.GetDefinition(id) != nullptr) ++count;
    EXPECT_EQ(count, static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        const ModuleDefinition* d = registry.GetDefinition(c.type);
        ASSERT_NE(d, nullptr) << c.type;
        EXPECT_EQ(d->GetTypeId(), c.type);
        EXPECT_EQ(Layout(*d), c.layout) << c.type;
    }
}

TEST(ModuleDefinitions, AdderEventIdsAndMemorySizesFollowTheSignalKind) {
    Structure s;
    TSModul* adder = s.AddGrowing(MT_Adder, 5);
    const ModuleDefinition* d = adder->GetDefinition();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->GetInPortEventId(i), 10000 + i);

    adder->mSignalKind = TSModul::kSignalEvent;
    adder->mpMem->AdjustCounts();
    EXPECT_EQ(adder->mpMem->mNumOut, 6);
    EXPECT_EQ(adder->mpMem->mNumInputs, 0);
    EXPECT_FALSE(d->InputCountChanged(*adder));
    EXPECT_FALSE(d->OutputCountChanged(*adder));
    adder->mSignalKind = TSModul::kSignalAudio;
    EXPECT_TRUE(d->InputCountChanged(*adder));
    EXPECT_TRUE(d->OutputCountChanged(*adder));
    adder->mpMem->AdjustCounts();
    EXPECT_EQ(adder->mpMem->mNumOut, 1);
    EXPECT_EQ(adder->mpMem->mNumInputs, 5);

    // Block limits: at least 2 inputs for Adder and Multiply, 1 for Merge, at most 40.
    const auto* giop = dynamic_cast<const GIOPModuleDefinition*>(d);
    ASSERT_NE(giop, nullptr);
    EXPECT_EQ(giop->MinBlocks(*adder), 2);
    EXPECT_EQ(giop->MaxBlockCount(*adder), 40);
    const auto* merge =
        dynamic_cast<const GIOPModuleDefinition*>(ModuleDefinitionRegistry::Get().GetDefinition(417));
    EXPECT_EQ(merge->MinInBlocks(*adder), 1);
}

TEST(ModuleDefinitions, FamilyRulesOfTheirExamples) {
    Structure s;
    const ModuleDefinitionRegistry& registry = ModuleDefinitionRegistry::Get();

    // Modulo: "Mod" is event list 1, "Div" and every other index list 0.
    const ModuleDefinition* modulo = registry.GetDefinition(121);
    EXPECT_EQ(modulo->CountPortsOfKind(1), 1);
    EXPECT_EQ(modulo->CountPortsOfKind(0), 0);
    EXPECT_EQ(modulo->CountPortsOfKind(5), 0);

    // A Divide resolved to audio reads two inputs.
    TSModul* divide = s.Add(114);
    divide->mSignalKind = TSModul::kSignalAudio;
    divide->mpMem->AdjustCounts();
    EXPECT_EQ(divide->mpMem->mNumInputs, 2);
    EXPECT_FALSE(divide->InputCountChanged());

    // A Quantize resolved to audio reads "In" as input 0, "St" as 1, "Ofs" as 2; to events, "St"
    // and "Ofs" are inputs 1 and 0 and "In" is event id 93.
    TSModul* quantize = s.Add(134);
    quantize->mSignalKind = TSModul::kSignalAudio;
    quantize->UpdateInPortDefinitions();
    EXPECT_EQ(quantize->mppInPort[2]->mSlot, 0);
    EXPECT_EQ(quantize->mppInPort[0]->mSlot, 1);
    EXPECT_EQ(quantize->mppInPort[1]->mSlot, 2);
    quantize->mSignalKind = TSModul::kSignalEvent;
    quantize->UpdateInPortDefinitions();
    EXPECT_EQ(quantize->mppInPort[0]->mSlot, 1);
    EXPECT_EQ(quantize->mppInPort[1]->mSlot, 0);
    EXPECT_EQ(quantize->mppInPort[2]->mSlot, 93);

    // A Merge stays a polyphonic event module whatever feeds it.
    TSModul* merge = s.AddGrowing(MT_Merge, 1);
    TSModul* constant = s.Add(MT_Constant);
    Structure::Connect(constant, 0, merge, 0);
    s.top->ResolveSignalKinds();
    EXPECT_EQ(merge->mSignalKind, TSModul::kSignalOpen);
    EXPECT_EQ(merge->mppInPort[0]->mKind, PK_PolyEvent);
    EXPECT_EQ(merge->mppOutPort[0]->mKind, PK_PolyEvent);

    // OSC Send: input 3 is event id 367; an 11th block is refused.
    TSModul* osc = s.Add(MT_OscSend);
    const auto* oscDef = dynamic_cast<const GIOPModuleDefinition*>(osc->GetDefinition());
    EXPECT_EQ(oscDef->GetInPortEventId(3), 367);
    while (oscDef->CanAddInBlock(*osc, 0))
        osc->AddInPort();
    EXPECT_EQ(osc->mNumInPorts, 10);
    osc->mppInPort[3]->mKind = PK_MonoEvent;
    oscDef->OnInPortChanged(*osc, 3);
    EXPECT_EQ(osc->mppInPort[3]->mSlot, 367);

    // Structures may be left without ports; a new instrument port is a mono event port.
    TSModul* macro = s.Add(MT_Macro);
    const auto* macroDef = dynamic_cast<const GIOPModuleDefinition*>(macro->GetDefinition());
    EXPECT_EQ(macroDef->MinInBlocks(*macro), 0);
    EXPECT_EQ(macroDef->MinOutBlocks(*macro), 0);
    EXPECT_TRUE(macroDef->HasIndependentBlocks(*macro));
    EXPECT_EQ(registry.GetDefinition(MT_Instrument)->GetInPortDefinition(0).GetKind(), PK_MonoEvent);
    EXPECT_EQ(macroDef->GetInPortDefinition(0).GetKind(), PK_PolyEvent);
}

TEST(ModuleDefinitions, SignalKindsResolveOverTheStructure) {
    Structure s;
    // An Adder whose output feeds an event input becomes event; one fed by an audio source audio;
    // an unwired one stays open.
    TSModul* eventAdder = s.AddGrowing(MT_Adder, 2);
    TSModul* osc = s.Add(170);
    TSModul* audioAdder = s.AddGrowing(MT_Adder, 2);
    TSModul* chained = s.AddGrowing(MT_Multiply, 2);
    TSModul* open = s.AddGrowing(MT_Adder, 2);
    TSModul* both = s.AddGrowing(MT_Adder, 2);
    TSModul* filter = s.Add(300);
    s.top->ResolveSignalKinds(); // unwired: open, with event ports
    EXPECT_EQ(open->mppOutPort[0]->mKind, PK_PolyEvent);
    Structure::Connect(eventAdder, 0, osc, 0); // into "P", an event input
    Structure::Connect(osc, 0, audioAdder, 0);
    Structure::Connect(audioAdder, 0, chained, 0);
    // Fed by the oscillator whose output also feeds an event input.
    Structure::Connect(osc, 0, both, 0);
    Structure::Connect(both, 0, filter, 0); // "P"
    s.top->ResolveSignalKinds();
    EXPECT_EQ(eventAdder->mSignalKind, TSModul::kSignalEvent);
    EXPECT_EQ(audioAdder->mSignalKind, TSModul::kSignalAudio);
    EXPECT_EQ(chained->mSignalKind, TSModul::kSignalAudio); // resolved in a later step
    EXPECT_EQ(open->mSignalKind, TSModul::kSignalOpen);
    EXPECT_EQ(eventAdder->mppOutPort[0]->mKind, PK_PolyEvent);
    EXPECT_EQ(eventAdder->mppInPort[1]->mSlot, 10001);
    EXPECT_EQ(audioAdder->mppInPort[1]->mSlot, 1);
    EXPECT_EQ(audioAdder->mppOutPort[0]->mKind, PK_PolyAudio);
    // Event is tried first.
    EXPECT_EQ(both->mSignalKind, TSModul::kSignalEvent);
}

TEST(ModuleDefinitions, TerminalsCarryTheirKindToTheOtherSide) {
    Structure s;
    TSModul* macro = s.Add(MT_Macro);
    TInPort* macroIn = s.AddStructureInput(macro);
    TOutPort* macroOut = s.AddStructureOutput(macro);
    TSModul* in = modtest::Tree::InTerminal(macro, 0);
    TSModul* out = modtest::Tree::OutTerminal(macro, 0);

    // The In terminal turns audio: the macro's input follows, and the terminal records the kind.
    in->mSignalKind = TSModul::kSignalAudio;
    EXPECT_TRUE(in->UpdatePortStates());
    EXPECT_EQ(in->mppOutPort[0]->mKind, PK_PolyAudio);
    EXPECT_EQ(macroIn->mKind, PK_PolyAudio);
    EXPECT_EQ(in->mFlags2 & TSModul::kF2TerminalEvent, 0);
    out->mppInPort[0]->mKind = PK_PolyAudio;
    out->mSignalKind = TSModul::kSignalEvent;
    EXPECT_TRUE(out->UpdatePortStates());
    EXPECT_EQ(macroOut->mKind, PK_PolyEvent);
    EXPECT_NE(out->mFlags2 & TSModul::kF2TerminalEvent, 0);
    // Without a change nothing is carried over.
    macroIn->mKind = PK_MonoEvent;
    EXPECT_FALSE(in->UpdatePortStates());
    EXPECT_EQ(macroIn->mKind, PK_MonoEvent);
}

TEST(ModuleDefinitions, SendsAndTheirReceivesCarryTheirKindToEachOther) {
    edittest::EditStructure s;
    TSModul* send = s.Create(MT_Send);
    std::vector<TSModul*> receives;
    for (int i = 0; i < 3; ++i)
        receives.push_back(s.Create(MT_Receive));
    TSModul* other = s.Create(MT_Receive);
    // The Send and the Receives enter the instrument's lists when their creation is redone.
    for (int i = 0; i < 5; ++i)
        s.ensemble.Undo();
    for (int i = 0; i < 5; ++i)
        s.ensemble.Redo();
    // Three Receives listen to the Send (the one entry of their lists); the fourth to none.
    for (TSModul* r : receives)
        r->mpInstr->OfferSendsToReceiveTerminal(r, true);
    other->mpInstr->OfferSendsToReceiveTerminal(other, true);
    for (TSModul* r : receives) {
        r->SetControlStep(1, false, false);
        ASSERT_EQ(r->mSendName, send->mName);
    }
    other->SetControlStep(0, false, true);
    ASSERT_EQ(other->mSendName, TStr(kNoSendName));

    // The Send turns event: all three listening Receives take its kind, the fourth keeps its own.
    send->mSignalKind = TSModul::kSignalEvent;
    send->mppInPort[0]->mKind = PK_PolyAudio;
    for (TSModul* r : receives)
        r->mppOutPort[0]->mKind = PK_PolyAudio;
    other->mppOutPort[0]->mKind = PK_PolyAudio;
    EXPECT_TRUE(send->UpdatePortStates());
    for (TSModul* r : receives) {
        EXPECT_EQ(r->mppOutPort[0]->mKind, PK_PolyEvent);
        EXPECT_NE(r->mFlags2 & TSModul::kF2TerminalEvent, 0);
    }
    EXPECT_EQ(other->mppOutPort[0]->mKind, PK_PolyAudio);

    // A Receive of no Send that turns event carries its kind to no Send.
    send->mppInPort[0]->mKind = PK_PolyAudio;
    other->mSignalKind = TSModul::kSignalEvent;
    EXPECT_TRUE(other->UpdatePortStates());
    EXPECT_EQ(other->mppOutPort[0]->mKind, PK_PolyEvent);
    EXPECT_EQ(send->mppInPort[0]->mKind, PK_PolyAudio);
    // Listening to the Send, the same Receive carries it.
    other->SetControlStep(1, false, false);
    ASSERT_EQ(other->mSendName, send->mName);
    other->mppOutPort[0]->mKind = PK_PolyAudio;
    EXPECT_TRUE(other->UpdatePortStates());
    EXPECT_EQ(send->mppInPort[0]->mKind, PK_PolyEvent);
}

} // namespace
