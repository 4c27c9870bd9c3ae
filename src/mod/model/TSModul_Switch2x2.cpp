// The old 2x2 switch (type 523) is replaced after loading by a macro of four In terminals, two Out
// terminals and two Switches whose value sources are joined, taking over the old module's names,
// panel places, value, snapshot values, remote settings and wires. The commands it uses run in
// place; the undo history never sees the conversion.
#include "TSModul.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "ModuleCommands.h"
#include "PortBlockCommands.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSrcVar.h"
#include "TreeWalk.h"
#include "ViewCommands.h"

namespace {

constexpr int32_t kPanelFlagBit7 = 0x80;
constexpr int32_t kPanelStyleField = 0x70000;
constexpr int32_t kPanelStyleOne = 0x10000;
constexpr uint8_t kRemoteBits = TSModul::kF0Remote | TSModul::kF0RemoteTypeMask;

// A new module of the type in the structure, created and shown in place; null when the structure
// is full.
TSModul* NewChild(TSModul* parent, int32_t type) {
    TSModul* module = parent->CreateModule(type);
    if (module == nullptr) return nullptr;
    module->SetupViews(1);
    ModulCreateCommand create(module);
    RunAtOnce(create);
    ShowInVisibleViewsCommand show(module, false, true);
    RunAtOnce(show);
    return module;
}

void AddInput(TSModul* module) {
    PortBlockCreateCommand block(module, module->mNumInPorts, 1, 0, 0);
    RunAtOnce(block);
}

void AddOutput(TSModul* module) {
    PortBlockCreateCommand block(module, 0, 0, module->mNumOutPorts, 1);
    RunAtOnce(block);
}

CtrlViewData* PanelData(TSModul* module, int32_t panel) {
    return module->mpCtrlData != nullptr ? module->mpCtrlData->GetData(panel) : nullptr;
}

TStr InName(const TSModul* module, int i) {
    return i < module->mNumInPorts && module->mppInPort[i] != nullptr ? module->mppInPort[i]->mName : TStr();
}

TStr OutName(const TSModul* module, int i) {
    return i < module->mNumOutPorts && module->mppOutPort[i] != nullptr ? module->mppOutPort[i]->mName
                                                                        : TStr();
}

// Replaces the old module S of the structure P by a macro; false when P has no room for it.
bool ConvertOne(TSModul* parent, TSModul* old) {
    TSModul* macro = NewChild(parent, MT_Macro);
    if (macro == nullptr) return false;
    TSModul* in[4] = {};
    TSModul* out[2] = {};
    TSModul* sw[2] = {};
    for (TSModul*& terminal : in) {
        AddInput(macro);
        terminal = NewChild(macro, MT_In);
        TSModul::SyncInTerminal(terminal, macro->mppInPort[macro->mNumInPorts - 1]);
    }
    for (TSModul*& terminal : out) {
        AddOutput(macro);
        terminal = NewChild(macro, MT_Out);
        TSModul::SyncOutTerminal(terminal, macro->mppOutPort[macro->mNumOutPorts - 1]);
    }
    for (TSModul*& switcher : sw) {
        switcher = NewChild(macro, MT_Switch);
        AddInput(switcher);
    }

    // Names.
    macro->mName = old->mName;
    for (TSModul* switcher : sw)
        switcher->mName = old->mName;
    for (int i = 0; i < 4; ++i) {
        in[i]->mName = InName(old, i);
        if (i < macro->mNumInPorts) macro->mppInPort[i]->mName = InName(old, i);
        if (TInPort* input = sw[i / 2]->mppInPort[i % 2]) input->mName = InName(old, i);
    }
    for (int o = 0; o < 2; ++o) {
        out[o]->mName = OutName(old, o);
        if (o < macro->mNumOutPorts) macro->mppOutPort[o]->mName = OutName(old, o);
    }

    // The macro's panel boxes: shown where the old control was, with bit 7 and the style field 1.
    for (int32_t panel = 1; panel <= 2; ++panel) {
        CtrlViewData* data = PanelData(macro, panel);
        const CtrlViewData* was = PanelData(old, panel);
        if (data == nullptr) continue;
        if ((data->mFlags & kPanelFlagBit7) == 0) {
            data->mFlags |= kPanelFlagBit7;
            macro->UpdatePanelViews(kPanelFlagBit7);
        }
        data->SetVisible(was != nullptr && was->IsVisible());
        if ((data->mFlags & kPanelStyleField) != kPanelStyleOne) {
            data->mFlags = (data->mFlags & ~kPanelStyleField) | kPanelStyleOne;
            macro->UpdatePanelViews(kPanelStyleField);
        }
    }

    // Values: both Switches stand where the old one stood; the first takes its remote settings and
    // the snapshot values of its current bank, the second stays out of snapshots.
    const TSrcVar* source = old->mpSrcVar;
    for (TSModul* switcher : sw) {
        if (source != nullptr && switcher->mpSrcVar != nullptr) switcher->mpSrcVar->mValue = source->mValue;
        switcher->SelectInputOfPosition();
    }
    sw[0]->mFlags0 = static_cast<uint8_t>((sw[0]->mFlags0 & ~kRemoteBits) | (old->mFlags0 & kRemoteBits));
    if (source != nullptr && sw[0]->mpSrcVar != nullptr) {
        TSrcVar& first = *sw[0]->mpSrcVar;
        first.mMidiController = source->mMidiController;
        if (source->GetCurrentSnapValues() != nullptr) {
            first.SelectSnapshotArray(source->GetCurrentSnapshotRow());
            first.CopyCurrentValuesFrom(*source);
        }
        sw[0]->CopyMidiValuesToRecord();
    }
    sw[1]->SetSnapIsolate(true);

    // The Switches' panel flags are the old control's; the second is hidden on both panels.
    for (int32_t panel = 1; panel <= 2; ++panel) {
        const CtrlViewData* was = PanelData(old, panel);
        for (TSModul* switcher : sw) {
            CtrlViewData* data = PanelData(switcher, panel);
            if (data != nullptr && was != nullptr) data->mFlags = was->mFlags;
        }
        if (CtrlViewData* data = PanelData(sw[1], panel)) data->SetVisible(false);
    }

    // Wires inside the macro.
    for (int i = 0; i < 4; ++i)
        in[i]->mppOutPort[0]->ConnectTo(sw[i / 2]->mppInPort[i % 2]);
    for (int o = 0; o < 2; ++o)
        out[o]->mppInPort[0]->ConnectFrom(sw[o]->mppOutPort[0]);

    // Wires outside: the macro takes over every wire of the old module.
    for (int i = 0; i < 4 && i < old->mNumInPorts; ++i) {
        TInPort* input = old->mppInPort[i];
        if (input != nullptr && input->mpSource != nullptr) macro->mppInPort[i]->ConnectFrom(input->mpSource);
    }
    for (int o = 0; o < 2 && o < old->mNumOutPorts; ++o) {
        TOutPort* output = old->mppOutPort[o];
        for (int c = output != nullptr ? output->GetNumConnections() - 1 : -1; c >= 0; --c) {
            c = std::min(c, output->GetNumConnections() - 1);
            if (c < 0) break;
            macro->mppOutPort[o]->ConnectTo(output->GetConnection(c));
        }
    }

    // Panel places: the macro's box around where the control was, the Switches inside it.
    for (int32_t panel = 1; panel <= 2; ++panel) {
        CtrlViewData* data = PanelData(macro, panel);
        const CtrlViewData* was = PanelData(old, panel);
        if (data != nullptr && was != nullptr) {
            data->mArea = was->mArea;
            data->mArea.Offset(TPoint(-8, -12));
        }
        for (TSModul* switcher : sw) {
            CtrlViewData* place = PanelData(switcher, panel);
            const CtrlViewData* sizeOf = PanelData(switcher, 2);
            if (place == nullptr || sizeOf == nullptr) continue;
            const TArea size = sizeOf->mArea;
            place->mArea.Set(8, 12, 8 + size.right - size.left, 12 + size.bottom - size.top);
        }
    }

    // The value sources are joined: one control switches both.
    if (sw[0]->mpSrcVar != nullptr && sw[1]->mpSrcVar != nullptr)
        TSrcVar::AddConnection(sw[0]->mpSrcVar, sw[1]->mpSrcVar, false);

    parent->RemoveChild(parent->IndexOfChild(old), old);
    return true;
}

} // namespace

void TSModul::ConvertSwitch2x2Modules() {
    // The children from the last to the first: a conversion appends its macro, which is not
    // visited, and takes the old module out, which leaves the slots before it as they were.
    treewalk::Walk(
        this,
        [this](TSModul& module) {
            if (&module == this || module.mType != MT_Switch2x2) return treewalk::Step::Enter;
            ConvertOne(module.mpParent, &module);
            return treewalk::Step::Skip;
        },
        treewalk::Order::ReverseSlots);
}
