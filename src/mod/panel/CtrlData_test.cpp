// The panel-control holder records: round trips of every kind, the bytes of an independent writer
// (testdata/make_holder_records.py, Python's struct module), older forms, refusals and a damaged-
// record sweep.
#include "CtrlData.h"

#include "ModTestSupport_test.h"
#include "ModuleCommands.h"
#include "PanelPictureTestSupport_test.h"
#include "PanelRecordTestSupport_test.h"
#include "SharedBmp.h"
#include "RecordMutation_test.h"
#include "TInOut.h"
#include "TMessageText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace modtest;
using namespace panelrecordtest;

namespace {

constexpr int32_t kNewest = 357;

struct ModuleDeleter {
    void operator()(TSModul* module) const { ReleaseDetachedModule(module); }
};
using ModulePtr = std::unique_ptr<TSModul, ModuleDeleter>;

std::vector<uint8_t> WriteHolder(const ICtrlData& holder, int32_t order = 0) {
    return WriteWith([&](TInOut& m) { holder.Write(m); }, order);
}

// Reads the bytes into the holder; answers the bytes left unread.
int64_t ReadHolder(ICtrlData& holder, const std::vector<uint8_t>& bytes, int32_t version, int32_t order = 0) {
    return ReadWith(
        bytes, [&](TInOut& m) { holder.Read(m, version); }, order);
}

std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    return WriteWith([&](TInOut& m) {
        for (int32_t v : values)
            m << v;
    });
}

bool IsRefusedRead(ICtrlData& holder, const std::vector<uint8_t>& bytes, int32_t version) {
    try {
        ReadHolder(holder, bytes, version);
    } catch (const std::logic_error& error) {
        return recordmutation::IsRefusal(error);
    }
    return false;
}

class HolderTest : public ::testing::Test {
protected:
    // A module of the type as the structure makes it (with its holder).
    ModulePtr Make(int type) { return ModulePtr(tree_.top->CreateModule(type)); }

    Tree tree_;
};

// One module type of every panel-control kind.
struct KindCase {
    int kind;
    int type;
    int holderVersion;
    int viewVersion;
};
const KindCase kKinds[] = {
    {1, MT_Fader, 1, 2},    {2, 22, 1, 2},
    {3, 24, 1, 3},          {4, 27, 1, 5},
    {5, 29, 1, 5},          {6, 30, 1, 4},
    {7, 26, 1, 2},          {8, MT_XY, 1, 2},
    {9, MT_Macro, 2, 2},    {10, MT_Instrument, 3, 2},
    {11, MT_Text, 2, 3},    {12, MT_MultiText, 2, 3},
    {13, 32, 1, 2},         {14, 461, 1, 3},
    {15, 421, 1, 2},        {16, 208, 1, 2},
    {17, 440, 1, 2},        {18, 220, 1, 2},
    {19, 344, 1, 2},        {20, MT_List, 2, 3},
    {21, MT_Receive, 3, 3},
};

// Gives every stored field of the holder a value of its own (both views differ).
void FillHolder(ICtrlData& holder) {
    for (int panel = 1; panel <= 2; ++panel) {
        CtrlViewData* view = holder.GetData(panel);
        view->mFlags = 0x80 * panel | 0x10000;
        view->mArea = TArea(10 * panel, 20 * panel, 100 + panel, 200 + panel);
        view->mDefaultWidth = 30 + panel;
        view->mDefaultHeight = 40 + panel;
        if (auto* lamp = dynamic_cast<LampBiViewData*>(view)) {
            lamp->mOnColour = 0xFF102030u + static_cast<uint32_t>(panel);
            lamp->mOffColour = 0x80405060u + static_cast<uint32_t>(panel);
        }
        if (auto* meter = dynamic_cast<MeterViewData*>(view)) meter->mMeterSize = 60 + panel;
        if (auto* instr = dynamic_cast<InstrViewData*>(view))
            instr->mPanel = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(3 - panel));
    }
    if (auto* instr = dynamic_cast<InstrData*>(&holder)) {
        instr->mPictureOption = 4;
        instr->mColumn = 2;
        instr->mRow = 5;
        for (int set = 0; set < InstrData::kNumSets; ++set) {
            for (int slot = 0; slot < InstrData::kSlotsPerSet; ++slot) {
                PanelProperty& p = instr->mProperties[set][slot];
                p.mOwnPanelCode = 1 + (slot & 1);
                p.mEnsemblePanelCode = 1001;
                p.mBoxPosition = TPoint(set, slot);
                p.mColumn = slot;
                p.mRow = set;
                p.mAutoLayout = set & 1;
                p.mStoredMark = 1;
                if (slot == 0) {
                    // What a loaded ensemble's first slot takes from the boxes.
                    p.mOwnPanelCode = holder.GetData(1)->mPanel;
                    p.mEnsemblePanelCode = holder.GetData(2)->mPanel;
                    p.mBoxPosition = TPoint(holder.GetData(2)->mArea.left, holder.GetData(2)->mArea.top);
                    p.mColumn = instr->mColumn;
                    p.mRow = instr->mRow;
                }
                if (slot % 3 == 0) {
                    p.SetDefault({1, 50, 50, 50, 50, 500, 350, set * 10 + slot});
                    p.SetStored(true);
                }
            }
        }
    }
    if (auto* macro = dynamic_cast<MacroData*>(&holder)) {
        macro->mPictureOption = 3;
        macro->mTruth = false;
    }
    if (auto* list = dynamic_cast<ListCtrlData*>(&holder)) {
        for (int i = 0; i < 3; ++i)
            list->AppendEntry(true);
        list->mEntries[1].value = -0.25f;
    }
    if (auto* text = dynamic_cast<TextCtrlData*>(&holder)) {
        text->mTexts = {TStr("one"), TStr(""), TStr("three")};
    }
    if (auto* receive = dynamic_cast<ReceiveTerminalCtrlData*>(&holder)) {
        receive->AppendEntry(1, "Bus A");
        receive->AppendEntry(0, "Bus B");
        receive->mEntries[1].usable = 0;
    }
}

// Gives the module's display-parameter record (kinds 8, 13, 15..18) values of its own.
void FillParams(TSModul& module) {
    const uint32_t colour = 0xFF112233u;
    if (TXYViewParams* xy = module.mpXYViewParams) {
        xy->SetObjectType(5);
        xy->SetCursorType(2);
        xy->SetFadeTime(40);
        xy->SetXLabel("Pitch");
        xy->SetColour(2, &colour);
    }
    if (TBitmapCtrlViewParams* picture = module.mpBitmapViewParams) {
        picture->SetPictureIndex(3);
        picture->SetIncremental(true);
        picture->SetColour(0, &colour);
    }
    if (TWaveformViewParams* waveform = module.mpWaveformViewParams) {
        waveform->SetMouseMode(2);
        waveform->SetDisplayStyle(3);
        waveform->SetSelectionX(5, 10);
        waveform->GetXZoom().ShowAll();
        waveform->SetColour(1, &colour);
    }
}

// The module's display-parameter record, or null.
const TCtrlViewParams* ParamsOf(const TSModul& module) {
    if (module.mpXYViewParams != nullptr) return module.mpXYViewParams;
    if (module.mpBitmapViewParams != nullptr) return module.mpBitmapViewParams;
    return module.mpWaveformViewParams;
}

// The kinds whose views carry a display-parameter record.
bool HasParams(int kind) {
    return kind == 8 || kind == 13 || (kind >= 15 && kind <= 18);
}

// A module of the type as the structure makes it, loaded from a file of the version.
class ReaderModule {
public:
    ReaderModule(TSModul* top, int type, int32_t version) : module(top->CreateModule(type)) {
        module->mFileVersion = version;
    }
    ModulePtr module;
};

// Every kind's holder, made by the module from its type, is written with both views (and the
// display-parameter record after panel A's view) and read back into a new holder of another module
// of the type; the second write is byte-identical (little- and big-endian).
TEST_F(HolderTest, EveryKindRoundTripsWithBothViews) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ASSERT_EQ(GetModDat(c.type)->ctrlKind, c.kind);
        ModulePtr module = Make(c.type);
        ASSERT_NE(module->mpCtrlData, nullptr);
        ICtrlData& holder = *module->mpCtrlData;
        EXPECT_EQ(holder.GetFormatVersion(), c.holderVersion);
        EXPECT_EQ(holder.GetData(1)->GetVersion(), c.viewVersion);
        EXPECT_EQ(holder.GetData(1)->mPanel, 1);
        EXPECT_EQ(holder.GetData(2)->mPanel, 2);
        FillHolder(holder);
        FillParams(*module);
        EXPECT_EQ(ParamsOf(*module) != nullptr, HasParams(c.kind));
        for (int32_t order : {0, 1}) {
            const std::vector<uint8_t> first = WriteHolder(holder, order);
            ReaderModule reader(tree_.top.get(), c.type, kNewest);
            std::unique_ptr<ICtrlData> copy(CreateCtrlData(reader.module.get()));
            ASSERT_NE(copy, nullptr);
            if (auto* instr = dynamic_cast<InstrData*>(copy.get()))
                instr->mFileJob = InstrData::kJobLoadEnsemble;
            EXPECT_EQ(ReadHolder(*copy, first, kNewest, order), 0);
            EXPECT_EQ(copy->mStoredVersion, c.holderVersion);
            EXPECT_EQ(copy->GetData(2)->mStoredVersion, c.viewVersion);
            EXPECT_EQ(copy->GetData(2)->mArea, TArea(20, 40, 102, 202));
            EXPECT_EQ(copy->GetData(1)->mDefaultHeight, 41);
            EXPECT_EQ(WriteHolder(*copy, order), first);
            if (HasParams(c.kind)) {
                // The record read is the reader's own; its views share it.
                EXPECT_NE(ParamsOf(*reader.module), ParamsOf(*module));
                EXPECT_EQ(ParamsOf(*reader.module)->GetHolderCount(), 4);
                EXPECT_EQ(ParamsOf(*reader.module)->GetForegroundColour(),
                          ParamsOf(*module)->GetForegroundColour());
                if (c.kind == 8) {
                    EXPECT_EQ(std::string(reader.module->mpXYViewParams->GetXLabel().GetText()), "Pitch");
                }
            }
        }
    }
}

// The views of a display kind share the module's one record, counted once per view, and the
// record goes with the last view.
TEST_F(HolderTest, DisplayViewsShareTheModulesRecord) {
    for (int type : {static_cast<int>(MT_XY), 32, 421, 208, 440, 220}) {
        SCOPED_TRACE(type);
        ModulePtr module = Make(type);
        const TCtrlViewParams* params = ParamsOf(*module);
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->GetHolderCount(), 2);
        {
            std::unique_ptr<ICtrlData> second(CreateCtrlData(module.get()));
            EXPECT_EQ(ParamsOf(*module), params);
            EXPECT_EQ(params->GetHolderCount(), 4);
        }
        EXPECT_EQ(params->GetHolderCount(), 2);
        delete module->mpCtrlData;
        module->mpCtrlData = nullptr;
        EXPECT_EQ(ParamsOf(*module), nullptr);
    }
}

// A picture record of a file before the view records carries the control size and both panel
// positions; a newer one with a frame style sets both views' frame flags.
TEST_F(HolderTest, PictureRecordPlacesTheViewsOfOlderFiles) {
    auto ints = [](std::initializer_list<int32_t> values) { return Ints(values); };
    auto with = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // No holder header nor view fields: the record's size, positions, colours and frame style,
    // three skipped words, then two pictures without data (an empty path of 0 x 0).
    const std::vector<uint8_t> old =
        with(ints({40, 30, 5, 6, 70, 80}),
             ints({0x00332211, 0x00FFFFFF, 0x00404040, 2, 7, 1, 0, 0, 0, 0, 0, 0, 0}));
    ReaderModule reader(tree_.top.get(), 32, 312);
    ICtrlData& holder = *reader.module->mpCtrlData;
    holder.GetData(2)->mArea = TArea(1, 1, 9, 9);
    EXPECT_EQ(ReadHolder(holder, old, 312), 0);
    EXPECT_EQ(holder.GetData(1)->mArea, TArea(5, 6, 5, 6));
    EXPECT_EQ(holder.GetData(2)->mArea, TArea(70, 80, 70, 80));
    for (int panel = 1; panel <= 2; ++panel) {
        EXPECT_EQ(holder.GetData(panel)->mDefaultWidth, 40) << panel;
        EXPECT_EQ(holder.GetData(panel)->mDefaultHeight, 30) << panel;
        EXPECT_EQ(holder.GetData(panel)->mFlags & CtrlViewData::kFrameMask, 0) << panel;
    }
    EXPECT_EQ(reader.module->mpBitmapViewParams->GetForegroundColour(), 0x00112233u);

    // A newer record whose picture record still carries a frame style.
    ModulePtr picture = Make(32);
    picture->mpBitmapViewParams->SetFrameStyle(2);
    picture->mpCtrlData->GetData(1)->mArea = TArea(3, 4, 50, 60);
    const std::vector<uint8_t> bytes = WriteHolder(*picture->mpCtrlData);
    ReaderModule newer(tree_.top.get(), 32, kNewest);
    ICtrlData& framed = *newer.module->mpCtrlData;
    EXPECT_EQ(ReadHolder(framed, bytes, kNewest), 0);
    for (int panel = 1; panel <= 2; ++panel)
        EXPECT_EQ(framed.GetData(panel)->mFlags & CtrlViewData::kFrameMask, 8) << panel;
    EXPECT_EQ(framed.GetData(1)->mArea, TArea(3, 4, 50, 60));
    EXPECT_EQ(newer.module->mpBitmapViewParams->GetFrameStyle(), 0);
    // Read again without a frame style, the flags are left as they are.
    framed.GetData(2)->mFlags = 0;
    picture->mpBitmapViewParams->SetFrameStyle(0);
    ReadHolder(framed, WriteHolder(*picture->mpCtrlData), kNewest);
    EXPECT_EQ(framed.GetData(2)->mFlags & CtrlViewData::kFrameMask, 0);
}

TEST_F(HolderTest, KindsOutsideTheTableHaveNoHolder) {
    Tree tree;
    for (int kind : {0, 22, -1, 1000})
        EXPECT_EQ(CreateCtrlDataOfKind(tree.top.get(), kind), nullptr) << kind;
    ModulePtr adder = Make(MT_Adder);
    EXPECT_EQ(adder->mpCtrlData, nullptr);
    // The ensemble's top structure has an instrument's holder with its boxes at the top.
    RecordingObserver controller;
    TEnsemble ensemble(&controller);
    auto* top = dynamic_cast<InstrData*>(ensemble.mpTopModule->mpCtrlData);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetData(2)->mArea, TArea(4, 4, 304, 27));
}

// The holder of kind 1 is 2 + 2 x 8 ints, byte-equal to the independent writer's in both orders.
TEST_F(HolderTest, FaderHolderMatchesTheIndependentWriter) {
    ModulePtr fader = Make(MT_Fader);
    ICtrlData& holder = *fader->mpCtrlData;
    EXPECT_EQ(holder.GetData(1)->mDefaultWidth, 91);
    holder.GetData(1)->mFlags = 0x80;
    holder.GetData(1)->mArea = TArea(10, 20, 101, 40);
    holder.GetData(2)->mFlags = 0x1;
    holder.GetData(2)->mArea = TArea(5, 6, 96, 26);
    EXPECT_EQ(WriteHolder(holder).size(), 18u * 4u);
    EXPECT_EQ(WriteHolder(holder, 0), Fixture("fader_holder_le.bin"));
    EXPECT_EQ(WriteHolder(holder, 1), Fixture("fader_holder_be.bin"));
    std::unique_ptr<ICtrlData> copy(CreateCtrlData(fader.get()));
    ReadHolder(*copy, Fixture("fader_holder_be.bin"), kNewest, 1);
    EXPECT_EQ(copy->GetData(2)->mArea, TArea(5, 6, 96, 26));
    EXPECT_FALSE(copy->GetData(2)->IsVisible());
}

// Panel words: 1000 when minimized (bit 31), plus 1 for panel A, else 2 for panel B.
TEST_F(HolderTest, InstrumentPanelWordsRoundTrip) {
    struct Case {
        uint32_t panel;
        int32_t word;
        uint32_t readBack;
    };
    const Case cases[] = {
        {1, 1, 1}, {2, 2, 2}, {0x80000001u, 1001, 0x80000001u}, {0x80000002u, 1002, 0x80000002u},
        {3, 1, 1}, {0, 0, 2}, {0x80000000u, 1000, 0x80000002u},
    };
    ModulePtr instrument = Make(MT_Instrument);
    auto& holder = *instrument->mpCtrlData;
    auto* view = static_cast<InstrViewData*>(holder.GetData(1));
    for (const Case& c : cases) {
        view->mPanel = static_cast<int32_t>(c.panel);
        EXPECT_EQ(view->PanelWord(), c.word) << c.panel;
        std::unique_ptr<ICtrlData> copy(CreateCtrlData(instrument.get()));
        ReadHolder(*copy, WriteHolder(holder), kNewest);
        EXPECT_EQ(static_cast<uint32_t>(copy->GetData(1)->mPanel), c.readBack) << c.panel;
    }
    // A stored word of another thousand is minimized too and shows panel A only for 1.
    view->SetPanelWord(2001);
    EXPECT_EQ(static_cast<uint32_t>(view->mPanel), 0x80000001u);
    view->SetPanelWord(7);
    EXPECT_EQ(view->mPanel, 2);
}

// Records older than the view records read nothing; the Receive holder appears with 336.
TEST_F(HolderTest, OlderModuleRecordsReadAsTheirVersion) {
    ModulePtr fader = Make(MT_Fader);
    ModulePtr receive = Make(MT_Receive);
    FillHolder(*receive->mpCtrlData);
    const std::vector<uint8_t> receiveBytes = WriteHolder(*receive->mpCtrlData);
    struct Case {
        TSModul* module;
        std::vector<uint8_t> bytes;
        int32_t version;
        int64_t left;
    };
    const Case cases[] = {
        {fader.get(), WriteHolder(*fader->mpCtrlData), 312, 72},
        {fader.get(), WriteHolder(*fader->mpCtrlData), 313, 0},
        {receive.get(), receiveBytes, 335, static_cast<int64_t>(receiveBytes.size())},
        {receive.get(), receiveBytes, 336, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ICtrlData> copy(CreateCtrlData(c.module));
        EXPECT_EQ(ReadHolder(*copy, c.bytes, c.version), c.left) << c.version;
    }
    std::unique_ptr<ICtrlData> copy(CreateCtrlData(receive.get()));
    ReadHolder(*copy, receiveBytes, 336);
    auto& entries = static_cast<ReceiveTerminalCtrlData&>(*copy).mEntries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].label, TStr("Bus B"));
    EXPECT_EQ(entries[1].usable, 0);
    EXPECT_EQ(entries[0].state, 1);
}

// Older view versions of switches, lamps and meters, from the independent writer.
TEST_F(HolderTest, OlderViewVersionsReadAsDescribed) {
    ModulePtr sw = Make(24);
    ReadHolder(*sw->mpCtrlData, Fixture("switch_v2_holder.bin"), kNewest);
    EXPECT_EQ(sw->mpCtrlData->GetData(1)->mDefaultWidth, 38);
    EXPECT_EQ(sw->mpCtrlData->GetData(1)->mDefaultHeight, 12);
    EXPECT_EQ(sw->mpCtrlData->GetData(2)->mDefaultWidth, 48);
    EXPECT_EQ(sw->mpCtrlData->GetData(2)->mDefaultHeight, 16);

    ModulePtr lamp = Make(27);
    EXPECT_EQ(ReadHolder(*lamp->mpCtrlData, Fixture("lamp_v4_holder.bin"), kNewest), 0);
    auto* a = static_cast<LampBiViewData*>(lamp->mpCtrlData->GetData(1));
    EXPECT_EQ(a->mFlags, CtrlViewData::kNoValue);
    EXPECT_EQ(a->mOnColour, 0x11223344u);
    EXPECT_EQ(static_cast<LampBiViewData*>(lamp->mpCtrlData->GetData(2))->mOffColour, 0x05060708u);

    ModulePtr meter = Make(30);
    EXPECT_EQ(ReadHolder(*meter->mpCtrlData, Fixture("meter_v2_holder.bin"), kNewest), 0);
    auto* m = static_cast<MeterViewData*>(meter->mpCtrlData->GetData(1));
    EXPECT_EQ(m->mFlags, 0);
    EXPECT_EQ(m->mMeterSize, MeterViewData::kNewMeterSize);
    // Without stored colours the meter keeps the red scheme of a new one.
    EXPECT_EQ(m->mOnColour, 0xffff4645u);

    // A picture of a record up to 330 moves 4 pixels right and down.
    // Panel A's view, its picture record of those versions (colours, frame style, three skipped
    // words, two pictures without data), panel B's view.
    std::vector<uint8_t> bytes = Ints({1, 2, 2, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<uint8_t> viewB = Ints({2, 0, 0, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(), viewB.begin(), viewB.end());
    for (int32_t version : {330, 331}) {
        ModulePtr picture = Make(32);
        picture->mFileVersion = version;
        std::unique_ptr<ICtrlData> copy(CreateCtrlData(picture.get()));
        EXPECT_EQ(ReadHolder(*copy, bytes, version), 0);
        const int32_t shift = version == 330 ? 4 : 0;
        EXPECT_EQ(copy->GetData(1)->mArea, TArea(1 + shift, 2 + shift, 3 + shift, 4 + shift)) << version;
    }
}

// A Text record from before the view records: panel A's older fields set frame and alignment of
// both views.
TEST_F(HolderTest, OldTextRecordSetsFrameAndAlignmentOfBothViews) {
    ModulePtr text = Make(MT_Text);
    text->mpCtrlData->GetData(2)->mFlags = 0x8 | 0x20000;
    EXPECT_EQ(ReadHolder(*text->mpCtrlData, Fixture("text_v310.bin"), 310), 0);
    for (int panel = 1; panel <= 2; ++panel) {
        EXPECT_EQ(text->mpCtrlData->GetData(panel)->mFlags &
                      (CtrlViewData::kFrameMask | CtrlViewData::kStyleMask),
                  0x10 | 0x10000)
            << panel;
    }
    auto* a = static_cast<TextViewData*>(text->mpCtrlData->GetData(1));
    EXPECT_EQ(a->mOldPlacement[2], TPoint(5, 6));
}

// An instrument holder of version 1 (module record 345) read while an ensemble is loaded and while
// an instrument is opened.
TEST_F(HolderTest, OlderInstrumentHolderFillsItsScreenSets) {
    for (int32_t job : {InstrData::kJobLoadEnsemble, 2}) {
        ModulePtr module = Make(MT_Instrument);
        auto& instr = static_cast<InstrData&>(*module->mpCtrlData);
        instr.mFileJob = job;
        EXPECT_EQ(ReadHolder(instr, Fixture("instr_holder_v1.bin"), 345), 0);
        EXPECT_TRUE(instr.GetData(1)->IsVisible());
        EXPECT_EQ(instr.GetData(2)->mPanel, 2);
        EXPECT_EQ(instr.mPictureOption, 5);
        EXPECT_EQ(instr.mColumn, -1);
        for (int slot = 0; slot < InstrData::kSlotsPerSet; ++slot) {
            SCOPED_TRACE(slot);
            const PanelProperty& p = instr.mProperties[0][slot];
            EXPECT_EQ(p.mBoxPosition, TPoint(10 + slot, 20 + slot));
            EXPECT_EQ(p.IsStored(), slot == 0);
            EXPECT_EQ(p.mStoredMark, job == InstrData::kJobLoadEnsemble ? 1 : 0);
            // Set 1 is a copy of set 0; the box values are copied only while they are marked stored.
            EXPECT_EQ(instr.mProperties[1][slot].mBoxPosition,
                      job == InstrData::kJobLoadEnsemble ? p.mBoxPosition : TPoint());
            EXPECT_EQ(instr.mProperties[1][slot].GetExtraValue(), p.GetExtraValue());
            EXPECT_EQ(instr.mProperties[2][slot].mBoxPosition, TPoint());
        }
    }
}

// While an ensemble is loaded the first slot of each set takes the boxes' panels, place and layout
// place from a current record.
TEST_F(HolderTest, LoadedEnsembleSlotsTakeTheBoxesPlaces) {
    ModulePtr module = Make(MT_Instrument);
    FillHolder(*module->mpCtrlData);
    module->mpCtrlData->GetData(2)->mArea = TArea(70, 80, 90, 95);
    for (auto& set : static_cast<InstrData&>(*module->mpCtrlData).mProperties) {
        set[0].mOwnPanelCode = set[0].mEnsemblePanelCode = 1;
        set[0].mColumn = set[0].mRow = 0;
    }
    const std::vector<uint8_t> bytes = WriteHolder(*module->mpCtrlData);
    std::unique_ptr<ICtrlData> copy(CreateCtrlData(module.get()));
    auto& instr = static_cast<InstrData&>(*copy);
    instr.mFileJob = InstrData::kJobLoadEnsemble;
    ReadHolder(instr, bytes, kNewest);
    for (int set = 0; set < InstrData::kNumSets; ++set) {
        const PanelProperty& first = instr.mProperties[set][0];
        EXPECT_EQ(static_cast<uint32_t>(first.mOwnPanelCode), 0x80000002u);
        EXPECT_EQ(static_cast<uint32_t>(first.mEnsemblePanelCode), 0x80000001u);
        EXPECT_EQ(first.mBoxPosition, TPoint(70, 80));
        EXPECT_EQ(first.mColumn, 2);
        EXPECT_EQ(first.mRow, 5);
        EXPECT_EQ(instr.mProperties[set][1].mColumn, 1);
    }
}

// Counts beyond what a holder holds or the stream can describe are refused.
TEST_F(HolderTest, CountsBeyondTheHoldersAreRefused) {
    ModulePtr fader = Make(MT_Fader);
    ModulePtr list = Make(MT_List);
    ModulePtr instrument = Make(MT_Instrument);
    auto with = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<uint8_t> twoViews = with(Ints({2, 0, 0, 0, 0, 0, 0, 0}), Ints({2, 0, 0, 0, 0, 0, 0, 0}));
    struct Case {
        const char* what;
        TSModul* module;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"three views", fader.get(), with(with(Ints({1, 3}), twoViews), Ints({2, 0, 0, 0, 0, 0, 0, 0}))},
        {"negative view count", fader.get(), Ints({1, -1})},
        {"entries beyond the data", list.get(), with(with(Ints({2, 2}), twoViews), Ints({0x10000000}))},
        {"negative entries", list.get(), with(with(Ints({2, 2}), twoViews), Ints({-2}))},
        {"five screen sets", instrument.get(), with(with(Ints({3, 2}), twoViews), Ints({0, 5, 9}))},
        {"ten slots", instrument.get(), with(with(Ints({3, 2}), twoViews), Ints({0, 4, 10}))},
        {"cut short", fader.get(), Ints({1, 2, 2, 0})},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ICtrlData> holder(CreateCtrlData(c.module));
        EXPECT_TRUE(IsRefusedRead(*holder, c.bytes, kNewest)) << c.what;
    }
}

// Every cut and single-byte change of each kind's record either reads or is refused.
TEST_F(HolderTest, DamagedHolderRecordsReadOrAreRefused) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ModulePtr module = Make(c.type);
        FillHolder(*module->mpCtrlData);
        if (c.kind == 10) {
            // Fewer stored windows keep the sweep short; the record's layout is the same.
            auto& instr = static_cast<InstrData&>(*module->mpCtrlData);
            for (auto& set : instr.mProperties)
                for (int slot = 1; slot < InstrData::kSlotsPerSet; ++slot)
                    set[slot].SetStored(false);
        }
        FillParams(*module);
        module->mFileVersion = kNewest;
        const std::vector<uint8_t> good = WriteHolder(*module->mpCtrlData);
        const auto count = recordmutation::Sweep(
            good,
            [&](MemoryFile& swept) {
                std::unique_ptr<ICtrlData> holder(CreateCtrlData(module.get()));
                if (auto* instr = dynamic_cast<InstrData*>(holder.get()))
                    instr->mFileJob = InstrData::kJobLoadEnsemble;
                ReadHolder(*holder, SweptBytes(swept), kNewest);
            },
            c.kind == 10 ? std::vector<uint8_t>{0x80} : std::vector<uint8_t>{0x01, 0x80, 0xFF});
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
    }
}

// A macro's panel picture: the first reference of a save carries the picture, a second macro using it
// names its path; read back, both macros share one new picture, and it goes with the last macro.
TEST_F(HolderTest, MacroPictureReferencesRoundTrip) {
    const std::string path = paneltest::WriteTgaFile(*paneltest::PatternPicture(5, 3), "macro_holder.tga");
    ModulePtr first = Make(MT_Macro);
    ModulePtr second = Make(MT_Macro);
    auto& a = static_cast<MacroData&>(*first->mpCtrlData);
    auto& b = static_cast<MacroData&>(*second->mpCtrlData);
    a.mpPicture = TBmpManager::GetPicture(path.c_str(), first.get());
    b.mpPicture = TBmpManager::GetPicture(path.c_str(), second.get());
    ASSERT_NE(a.mpPicture, nullptr);
    ASSERT_EQ(a.mpPicture, b.mpPicture);
    auto writeBoth = [](const ICtrlData& x, const ICtrlData& y) {
        TBmpManager::ClearWriteMarks();
        return WriteWith([&](TInOut& m) { x.Write(m), y.Write(m); });
    };
    const std::vector<uint8_t> bytes = writeBoth(a, b);
    const uint32_t pixel = a.mpPicture->getPixel(4, 2);
    // The picture goes with the last macro that shows it.
    first.reset();
    EXPECT_EQ(TBmpManager::Records().size(), 1u);
    second.reset();
    EXPECT_TRUE(TBmpManager::Records().empty());
    {
        ReaderModule readerA(tree_.top.get(), MT_Macro, kNewest);
        ReaderModule readerB(tree_.top.get(), MT_Macro, kNewest);
        auto& copyA = static_cast<MacroData&>(*readerA.module->mpCtrlData);
        auto& copyB = static_cast<MacroData&>(*readerB.module->mpCtrlData);
        EXPECT_EQ(ReadWith(bytes, [&](TInOut& m) { copyA.Read(m, kNewest), copyB.Read(m, kNewest); }), 0);
        ASSERT_NE(copyA.mpPicture, nullptr);
        EXPECT_EQ(copyB.mpPicture, copyA.mpPicture);
        EXPECT_EQ(copyA.mpPicture->getPixel(4, 2), pixel);
        EXPECT_EQ(TBmpManager::FindByPicture(copyA.mpPicture)->GetClientCount(), 2);
        EXPECT_EQ(writeBoth(copyA, copyB), bytes);
        // Reading a record without a picture leaves the one held.
        MacroData plain(readerA.module.get());
        ReadHolder(copyA, WriteHolder(plain), kNewest);
        EXPECT_EQ(copyA.mpPicture, nullptr);
        EXPECT_EQ(TBmpManager::FindByPicture(copyB.mpPicture)->GetClientCount(), 1);
    }
    EXPECT_TRUE(TBmpManager::Records().empty());
}

// Each repeated paste into the module's parent moves the read views 4 pixels further.
TEST_F(HolderTest, PastedViewsMoveByFourPixelsPerPaste) {
    ModulePtr fader = Make(MT_Fader);
    fader->mpCtrlData->GetData(1)->mArea = TArea(10, 10, 20, 20);
    const std::vector<uint8_t> bytes = WriteHolder(*fader->mpCtrlData);
    tree_.ensemble.NoteCopy();
    for (int paste = 1; paste <= 3; ++paste) {
        tree_.ensemble.NotePaste(tree_.top.get(), true);
        std::unique_ptr<ICtrlData> copy(CreateCtrlData(fader.get()));
        ReadHolder(*copy, bytes, kNewest);
        const int shift = 4 * paste;
        EXPECT_EQ(copy->GetData(1)->mArea, TArea(10 + shift, 10 + shift, 20 + shift, 20 + shift));
    }
}

// --- Views with a display-parameter record, over a parameter class of the test ---

struct TestParams {
    int32_t a = 11;
    int32_t b = 22;
    int32_t users = 0;
    void Write(TInOut& out) const { out << a << b; }
    void Read(TInOut& in) { in >> a >> b; }
    const TOldPanelLayout& GetOldPanelLayout() const { return layout; }
    TOldPanelLayout layout;
};
std::map<const TSModul*, std::unique_ptr<TestParams>> gTestParams;

} // namespace

template <> struct ViewParamsOf<TestParams> {
    static TestParams* Take(TSModul& module) {
        auto& params = gTestParams[&module];
        if (params == nullptr) params = std::make_unique<TestParams>();
        ++params->users;
        return params.get();
    }
    static void Release(TSModul& module, TestParams* params) {
        if (--params->users == 0) gTestParams.erase(&module);
    }
};

namespace {

class ParamsView : public CtrlViewWithParamsData<TestParams> {};

TEST_F(HolderTest, ParameterRecordFollowsPanelAOnlyOutsideCopies) {
    ModulePtr module = Make(MT_XY);
    {
        CtrlData<ParamsView> holder(module.get());
        holder.GetData(1)->mArea = TArea(1, 2, 3, 4);
        holder.GetData(2)->mArea = TArea(5, 6, 7, 8);
        const std::vector<uint8_t> bytes = WriteHolder(holder);
        EXPECT_EQ(bytes, Ints({1, 2, 2, 0, 1, 2, 3, 4, 0, 0, 11, 22, 2, 0, 5, 6, 7, 8, 0, 0}));
        // Both views share the module's one object.
        EXPECT_EQ(static_cast<ParamsView*>(holder.GetData(2))->Params(),
                  static_cast<ParamsView*>(holder.GetData(1))->Params());

        CtrlData<ParamsView> copy(module.get());
        std::vector<uint8_t> changed = bytes;
        changed[40] = 99;
        EXPECT_EQ(ReadHolder(copy, changed, kNewest), 0);
        EXPECT_EQ(gTestParams[module.get()]->a, 99);

        // A copy between views neither writes nor reads the parameters.
        copy.GetData(2)->CopyFrom(*copy.GetData(1), false);
        EXPECT_EQ(copy.GetData(2)->mArea, TArea(5, 6, 7, 8));
        copy.GetData(1)->CopyFrom(*copy.GetData(2), true);
        EXPECT_EQ(copy.GetData(1)->mArea, TArea(5, 6, 7, 8));
        EXPECT_EQ(gTestParams[module.get()]->a, 99);
    }
    EXPECT_EQ(gTestParams.count(module.get()), 0u);
}

// Copying a view keeps the target's top-left and takes width, height, flags and default size.
TEST_F(HolderTest, CopyFromKeepsOrTakesThePosition) {
    ModulePtr meter = Make(30);
    auto* a = static_cast<MeterViewData*>(meter->mpCtrlData->GetData(1));
    auto* b = static_cast<MeterViewData*>(meter->mpCtrlData->GetData(2));
    a->mArea = TArea(10, 10, 40, 30);
    a->mFlags = 0x200;
    a->mMeterSize = 80;
    b->mArea = TArea(100, 200, 110, 210);
    b->CopyFrom(*a, false);
    EXPECT_EQ(b->mArea, TArea(100, 200, 130, 220));
    EXPECT_EQ(b->mFlags, 0x200);
    EXPECT_EQ(b->mMeterSize, 80);
    EXPECT_EQ(b->mCopyCounter, 0);
    b->CopyFrom(*a, true);
    EXPECT_EQ(b->mArea, a->mArea);
}

} // namespace
