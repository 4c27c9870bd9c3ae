// Records of older versions, written here byte by byte as the format lays them out (not by the
// program's writer) and read through the installed tree reader.
#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "RecordMutation_test.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using edittest::Child;
using edittest::EditStructure;

namespace oldrecordtest {

// A little-endian byte writer following the record layout.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& Int(int32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& Ints(std::initializer_list<int32_t> values) {
        for (int32_t v : values)
            Int(v);
        return *this;
    }
    Bytes& Float(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        return Int(static_cast<int32_t>(bits));
    }
    Bytes& Double(double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    Bytes& Raw(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Text(const std::string& s) { return Int(static_cast<int32_t>(s.size())).Raw(s); }
    Bytes& Tag(const std::string& tag) { return Raw("[").Text(tag).Int(1); }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
};

int32_t HeaderWord(int32_t version) {
    return (version << 8) | (2 << 20);
}

// Flag word of a module with its type's default name and info.
constexpr int32_t kDefaultNames = 0x6;

// A record of version 120 to 312 of a type without a panel control: the head, the box position,
// the old (category, index) pair, the always-active word (from 304), the index, the counts (up to
// 250 the output count first, before 240 with three further ints), the older word of records
// before 240, the flag word and, after the name, the inline fields and the end marker.
struct OldRecord {
    int32_t version = 312;
    int32_t category = 0;
    int32_t code = 0;
    int32_t x = 0, y = 0;
    int32_t inputs = 0, outputs = 0;
    int32_t flags = kDefaultNames;
    int32_t monoWord = 0;
    Bytes inline_;
    Bytes Write() const {
        Bytes b;
        b.Tag("KSModul").Int(HeaderWord(version)).Ints({x, y, category, code});
        if (version >= 304) b.Int(0);
        b.Int(0).Int(inputs);
        if (version <= 250) {
            b.Int(outputs);
            if (version < 240) b.Ints({0, 0, 0});
            b.Int(0);
        } else {
            b.Ints({0, outputs});
        }
        if (version < 240) b.Int(monoWord);
        b.Int(flags).Append(inline_);
        return b.Raw("]");
    }
};

// An input port record of version 309 or later; of an older module: the source count and pairs.
Bytes InPort(int32_t child, int32_t output) {
    Bytes b;
    return b.Tag("KInPort").Ints({0, 0, child, output, 0x6}).Raw("]");
}
Bytes OldInPort(const std::vector<std::pair<int32_t, int32_t>>& sources) {
    Bytes b;
    b.Tag("KInPort").Ints({0, 0, static_cast<int32_t>(sources.size())});
    for (const auto& [child, output] : sources)
        b.Ints({child, output});
    return b.Int(0x6).Raw("]");
}
// An output port record; its first word is the port's kind (0 mono audio, 2 mono event).
Bytes OutPort(int32_t kind = 0) {
    Bytes b;
    return b.Tag("KOutPort").Ints({kind, -1, 0x6}).Raw("]");
}

// A macro record of version 313 with its child count: the type pair (4, 0), no value source, the
// structure view and the macro's holder record, four texts, the button mode, the older picture
// reference (empty path, no size) and the end.
Bytes Macro313(int32_t children, bool first) {
    Bytes b;
    b.Tag("KSModul").Int(HeaderWord(313));
    if (first) b.Text("Module");
    b.Ints({4, 0, 0, 0, 0, children, 0});
    b.Ints({1, 0, 0, 0, 0, 0, 4, 2, 9});
    for (int i = 0; i < 18; ++i)
        b.Ints({1, 0});
    b.Ints({0, 0});
    const std::initializer_list<int32_t> view = {2, 0, 0, 0, 0, 0, 0, 0};
    b.Ints({2, 2}).Ints(view).Ints(view).Ints({0, 0, 0}).Ints({0, 1});
    b.Int(0x51E).Ints({0, 0, 0, 0}).Int(0).Ints({0, 0, 0});
    return b.Raw("]");
}

std::vector<uint8_t> Stream(const Bytes& macro, const std::vector<Bytes>& rest) {
    Bytes b;
    b.data = {0x3A, 0x01, 0x01, 0x00, 0x00};
    b.Append(macro);
    for (const Bytes& r : rest)
        b.Append(r);
    return b.data;
}

TSModul* Load(EditStructure& s, const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    recordmutation::Load(file, bytes);
    auto* module = new TSModul(&s.ensemble, s.top.get());
    try {
        GetModuleTreeIO().readTree(*module, file, 0, 1, 0, 0, 0);
    } catch (...) {
        ReleaseDetachedModule(module);
        throw;
    }
    return s.top->InsertIntoParent(module);
}

std::string ErrorOf(EditStructure& s, const std::vector<uint8_t>& bytes) {
    try {
        Load(s, bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

int32_t ModeOf(const TSModul* m) {
    return m->mFlags1 & TSModul::kF1ModeMask;
}

class OldRecords : public ::testing::Test {
protected:
    void SetUp() override {
        before = GetModuleTreeIO();
        InstallModuleTreeIO();
    }
    void TearDown() override { SetModuleTreeIO(before); }
    ModuleTreeIO before;
    EditStructure s;
};

} // namespace oldrecordtest

namespace oldrecordtest {

// A value module (1, code) of the version, 240 or later, with one output: its stored-value fields
// (range, controller, MIDI limits, snapshot isolate, soft takeover, position, the older panel
// points).
Bytes ValueRecord(int32_t version, int32_t code, int32_t outputKind) {
    OldRecord r;
    r.version = version;
    r.category = 1;
    r.code = code;
    r.outputs = 1;
    r.inline_.Float(2.0f).Float(3.0f).Ints({0, 0, 127, 0, 0, 0, 0, 0, 0, 0});
    return r.Write().Append(OutPort(outputKind));
}

// A Constant (1, 0), whose output is an audio output.
Bytes Constant(int32_t version) {
    return ValueRecord(version, 0, 0);
}

TEST_F(OldRecords, PlainRecordsOf309And312InAMacroOf313TakeTheirVersionsRules) {
    struct Case {
        int32_t version;
        int32_t code;
        int32_t type;
        int32_t flags;
        int32_t mode;
        bool modeBit2;
        int32_t alwaysActive;
    };
    // Flag words: mode in bits 8-9, mode bit 2 in bit 10.
    const Case cases[] = {
        {309, 222, MT_Selector, 0x600, 0, false, 0},   {312, 222, MT_Selector, 0x600, 1, true, 0},
        {309, 211, MT_Router1ToM, 0x500, 1, false, 0}, {312, 211, MT_Router1ToM, 0x500, 1, true, 0},
        {309, 78, MT_Crossfade, 0x100, 0, false, 0},   {312, 78, MT_Crossfade, 0x100, 1, false, 0},
        {309, 98, MT_StereoPan, 0x300, 0, false, 0},   {312, 98, MT_StereoPan, 0x100, 1, false, 0},
        {309, 158, MT_NoteOut, 0, 0, false, 1},        {312, 158, MT_NoteOut, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        OldRecord r;
        r.version = c.version;
        r.code = c.code;
        r.x = 40;
        r.y = 56;
        r.flags = kDefaultNames | c.flags;
        if (c.type == MT_NoteOut) r.inline_.Float(0.25f).Float(0.75f);
        TSModul* macro = Load(s, Stream(Macro313(1, true), {r.Write()}));
        ASSERT_NE(macro, nullptr) << c.version << "/" << c.code;
        ASSERT_EQ(macro->mNumChildren, 1);
        const TSModul* m = Child(macro, 0);
        EXPECT_EQ(m->mType, c.type) << c.version << "/" << c.code;
        EXPECT_EQ(m->mFileVersion, c.version);
        EXPECT_EQ(ModeOf(m), c.mode) << c.version << "/" << c.code;
        EXPECT_EQ((m->mFlags1 & TSModul::kF1Variant) != 0, c.modeBit2) << c.version << "/" << c.code;
        EXPECT_EQ(m->mAlwaysActive, c.alwaysActive) << c.version << "/" << c.code;
        EXPECT_EQ(m->mpModViewData->mArea.left, 40);
        EXPECT_EQ(m->mpModViewData->mArea.top, 56);
        if (c.type == MT_NoteOut) {
            ASSERT_NE(m->mpSrcVar, nullptr);
            EXPECT_EQ(m->mpSrcVar->mRangeLow, 0.25f);
            EXPECT_EQ(m->mpSrcVar->mRangeHigh, 0.75f);
        }
    }
}

TEST_F(OldRecords, InputsOfRecordsBefore309WithSeveralSourcesAreQueuedForAMergeModule) {
    OldRecord merge;
    merge.version = 308;
    merge.code = 73; // Merge
    merge.inputs = 1;
    merge.outputs = 1;
    OldRecord adder;
    adder.version = 308;
    adder.code = 0; // Adder
    adder.inputs = 1;
    adder.outputs = 1;
    const Bytes sources = OldInPort({{0, 0}, {1, 0}});
    TSModul* macro = Load(s, Stream(Macro313(4, true), {Constant(308), Constant(308),
                                                        adder.Write().Append(sources).Append(OutPort()),
                                                        merge.Write().Append(sources).Append(OutPort())}));
    ASSERT_EQ(macro->mNumChildren, 4);
    // The Merge module takes one input per source; the Adder's input is queued.
    const TSModul* mergeRead = Child(macro, 3);
    ASSERT_EQ(mergeRead->mNumInPorts, 2);
    EXPECT_EQ(mergeRead->mppInPort[1]->mpSource, Child(macro, 1)->mppOutPort[0]);
    ASSERT_EQ(s.ensemble.GetMultiSources().size(), 1u);
    EXPECT_EQ(s.ensemble.GetMultiSources()[0].port, Child(macro, 2)->mppInPort[0]);
    EXPECT_EQ(s.ensemble.GetMultiSources()[0].sources.size(), 2u);
}

// A Controller of version 313 to 316: its type as the pair (1, 12) before version 315 and as the
// type id from 315, the box, no holder record, and its inline fields.
Bytes Controller(int32_t version, const std::vector<int32_t>& snapshots) {
    Bytes b;
    b.Tag("KSModul").Int(HeaderWord(version));
    if (version < 315)
        b.Ints({1, 12});
    else
        b.Int(MT_Controller);
    b.Ints({0, 0, 0, 0, 1});
    b.Ints({1, 0, 8, 16, 8, 16}).Int(kDefaultNames);
    b.Float(-1.0f).Float(1.0f).Ints({7, 0, 100, 1, 1});
    if (version == 316) b.Int(25);
    b.Int(50).Int(static_cast<int32_t>(snapshots.size()));
    for (int32_t v : snapshots)
        b.Int(v);
    b.Double(0.5);
    return b.Raw("]").Append(OutPort());
}

TEST_F(OldRecords, RecordsOf312WhosePartsAreNotReadAreRefused) {
    struct Case {
        int32_t version, category, code;
    };
    // A Fader, an instrument, a macro, a Scope (a type with a panel control) and a record of 119.
    const Case cases[] = {{312, 1, 1}, {312, 9, 0}, {312, 4, 0}, {312, 0, 165}, {119, 0, 0}};
    for (const Case& c : cases) {
        OldRecord r;
        r.version = c.version;
        r.category = c.category;
        r.code = c.code;
        EXPECT_EQ(ErrorOf(s, Stream(Macro313(1, true), {r.Write()})), "Not a valid  file !")
            << c.version << "/" << c.category << "/" << c.code;
        EXPECT_EQ(s.top->mNumChildren, 0);
    }
}

TEST_F(OldRecords, OlderCountsTypeCodesAndFlagWordsAreConverted) {
    // Up to version 250 the output count follows the input count, before version 240 three
    // skipped ints come next; then the child count. Before version 240 a word whose bit 0 is the
    // forced-mono flag follows the counts, and the value modules hold a table of 128 ints.
    struct Case {
        int32_t version;
        int32_t code;
        int32_t monoWord;
        int32_t type;
    };
    const Case cases[] = {{239, 0, 0, MT_Constant},
                          {239, 7, 1, MT_NotePitch},
                          {245, 0, 0, MT_Constant},
                          {250, 7, 0, MT_NotePitch}};
    for (const Case& c : cases) {
        OldRecord r;
        r.version = c.version;
        r.category = 1;
        r.code = c.code;
        r.monoWord = c.monoWord;
        r.outputs = 1;
        r.inline_.Float(1.0f).Float(4.0f).Ints({0, 0, 127, 0, 0, 0, 0, 0, 0, 0});
        if (c.type == MT_NotePitch && c.version < 240)
            r.inline_.data.insert(r.inline_.data.end(), 128 * 4, 0);
        TSModul* macro = Load(s, Stream(Macro313(1, true), {r.Write().Append(OutPort())}));
        const TSModul* m = Child(macro, 0);
        EXPECT_EQ(m->mType, c.type) << c.version << "/" << c.code;
        EXPECT_EQ(m->IsForcedMono(), c.monoWord != 0) << c.version << "/" << c.code;
        EXPECT_EQ(m->mNumOutPorts, 1) << c.version << "/" << c.code;
        ASSERT_NE(m->mpSrcVar, nullptr);
        EXPECT_EQ(m->mpSrcVar->mRangeHigh, 4.0f) << c.version << "/" << c.code;
    }
    OldRecord gate;
    gate.category = 1;
    gate.code = 2;
    gate.outputs = 1;
    gate.inline_.Float(0.0f).Float(1.0f).Ints({0, 0, 127, 0, 0, 0, 0, 0, 0, 0});
    const TSModul* m = Child(Load(s, Stream(Macro313(1, true), {gate.Write().Append(OutPort())})), 0);
    EXPECT_EQ(m->mType, MT_Gate);
    EXPECT_TRUE(m->IsForcedMono());
}

TEST_F(OldRecords, AnOlderOutputModuleGivesItsExtraConnectionsToAMasterModule) {
    OldRecord out;
    out.code = 82; // Audio Out
    out.inputs = 2;
    out.x = 100;
    out.y = 20;
    Bytes outBytes = out.Write().Append(InPort(0, 0)).Append(InPort(0, 0));
    // The Master's inputs take events: the source is a PitchBend (1, 10) with its mono event output.
    TSModul* macro = Load(s, Stream(Macro313(2, true), {ValueRecord(312, 10, 2), outBytes}));
    ASSERT_EQ(macro->mNumChildren, 3);
    const TSModul* output = Child(macro, 1);
    EXPECT_EQ(output->mType, MT_AudioOut);
    EXPECT_EQ(output->mNumInPorts, 0);
    const TSModul* master = Child(macro, 2);
    EXPECT_EQ(master->mType, MT_Master);
    EXPECT_EQ(master->mAlwaysActive, 1);
    EXPECT_EQ(master->mpModViewData->mArea.left, 132);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(master->mppInPort[i]->mpSource, Child(macro, 0)->mppOutPort[0]) << i;

    // Without connected extra inputs no Master module is made.
    Bytes alone = out.Write().Append(InPort(-1, -1)).Append(InPort(-1, -1));
    EXPECT_EQ(Load(s, Stream(Macro313(2, true), {Constant(312), alone}))->mNumChildren, 2);
}

TEST_F(OldRecords, InlineValueSourceFieldsOfRecordsBefore317FillTheValueSource) {
    for (const int32_t version : {313, 316}) {
        TSModul* macro = Load(s, Stream(Macro313(1, true), {Controller(version, {0, 100, 50})}));
        const TSModul* m = Child(macro, 0);
        ASSERT_EQ(m->mType, MT_Controller);
        const TSrcVar* source = m->mpSrcVar;
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->mRangeLow, -1.0f) << version;
        EXPECT_EQ(source->mRangeHigh, 1.0f);
        EXPECT_EQ(source->mMidiController, 7);
        EXPECT_EQ(source->mMidiHigh, 100);
        EXPECT_TRUE(source->mSnapIsolate);
        EXPECT_TRUE(source->mSoftTakeover);
        // The step size of 0.5 divides the range of 2 into 4 steps.
        EXPECT_EQ(source->mStepSize, 0.5);
        EXPECT_EQ(source->mValue, source->MidiToValue(50)) << version;
        EXPECT_EQ(source->mDefault, version == 316 ? source->MidiToValue(25) : 0.5f) << version;
        const float* row = source->GetSnapshotArray(0);
        ASSERT_NE(row, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row[i], source->ConvertLegacyValue(i == 0 ? 0 : i == 1 ? 100 : 50)) << i;
        for (int i = 3; i < 128; ++i)
            ASSERT_EQ(row[i], 0.0f) << i;
    }
    // More snapshot values than a row holds.
    std::vector<int32_t> many(129, 0);
    EXPECT_EQ(ErrorOf(s, Stream(Macro313(1, true), {Controller(313, many)})), "Not a valid  file !");
    // MIDI limits that are no MIDI values.
    for (const int32_t limit : {-1, 128, INT32_MIN}) {
        OldRecord r;
        r.category = 1;
        r.outputs = 1;
        r.inline_.Float(0.0f).Float(1.0f).Ints({0, limit, 127, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(ErrorOf(s, Stream(Macro313(1, true), {r.Write().Append(OutPort())})), "Not a valid  file !")
            << limit;
    }
}

TEST_F(OldRecords, DamagedOlderStreamsReadOrAreRefused) {
    OldRecord out;
    out.code = 82;
    out.inputs = 2;
    const std::vector<uint8_t> good =
        Stream(Macro313(3, true), {Constant(309), out.Write().Append(InPort(0, 0)).Append(InPort(-1, -1)),
                                   Controller(316, {1, 2})});
    ASSERT_EQ(Load(s, good)->mNumChildren, 4);
    const recordmutation::SweepCount count =
        recordmutation::Sweep(good,
                              [&](MemoryFile& file) {
                                  auto* module = new TSModul(&s.ensemble, s.top.get());
                                  try {
                                      GetModuleTreeIO().readTree(*module, file, 0, 1, 0, 0, 0);
                                  } catch (const std::logic_error& error) {
                                      ReleaseDetachedModule(module);
                                      // The refusals that name a version (a damaged header word) or a newer
                                      // version count as the reader's refusal too.
                                      const std::string text = error.what();
                                      if (text.rfind("Not a valid", 0) == 0 ||
                                          text.rfind("This file was saved with a newer", 0) == 0)
                                          ThrowMessageId(20003);
                                      throw;
                                  }
                                  ReleaseDetachedModule(module);
                              },
                              {0x01, 0x10, 0x80, 0xFF});
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, static_cast<int>(good.size()));
}

} // namespace oldrecordtest
