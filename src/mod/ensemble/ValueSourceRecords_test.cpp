// The records of value sources, snapshot banks and the connection tables inside them: the bytes of
// an independent writer (testdata/make_value_source_records.py), round trips, the older versions
// and damaged copies.
#include "TSrcVar.h"
#include "TestFolders_test.h"

#include "EditTestSupport_test.h"
#include "MidiRoutines.h"
#include "RecordMutation_test.h"
#include "SrcVarConnection.h"
#include "TConnect.h"
#include "TEnsCom.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TOSCPortManager.h"
#include "TSnapBank.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using recordmutation::BytesOf;
using recordmutation::Load;

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
    const char* folder = std::getenv("TESSORN_VALUE_SOURCE_FIXTURES");
    if (folder == nullptr || *folder == 0) {
        ADD_FAILURE() << "TESSORN_VALUE_SOURCE_FIXTURES is not set: run the tests through ctest, which "
                         "writes the files with src/mod/testdata/make_value_source_records.py first";
        return {};
    }
    std::string path = std::string(folder) + "/" + name;
    path = testfolders::ForThisBuild(path);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

template <class Write> std::vector<uint8_t> Written(Write write, int32_t byteOrder = 0) {
    MemoryFile file;
    file.create(QX::GP::kModeReadWrite, 0, 1024);
    file.SetByteOrder(byteOrder);
    write(file);
    const auto written = static_cast<size_t>(file.getPosition());
    std::vector<uint8_t> bytes = BytesOf(file);
    bytes.resize(written);
    return bytes;
}

// Equal bytes; otherwise the first offset that differs.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                     const std::vector<uint8_t>& expected) {
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
}

class ValueSourceRecords : public ::testing::Test {
protected:
    // The ensemble reads a whole ensemble file, so that connection ids are taken as stored, and the
    // top instrument is being read as part of its module tree, so that snapshot rows are taken.
    void ReadAsEnsemble(TSrcVar& source, const std::vector<uint8_t>& bytes, int32_t byteOrder = 0) {
        s.ensemble.SetLoadingWholeEnsemble(true);
        instr->mReading = 1;
        MemoryFile file;
        Load(file, bytes, byteOrder);
        source.Read(file);
        instr->mReading = 0;
        s.ensemble.SetLoadingWholeEnsemble(false);
    }
    // Reads a record from a module file (neither an ensemble load nor a paste).
    static void ReadFromModuleFile(TSrcVar& source, const std::vector<uint8_t>& bytes) {
        MemoryFile file;
        Load(file, bytes);
        source.Read(file);
    }

    edittest::EditStructure s;
    TInstr* instr = s.top->mpInstr;
};

// The Fader of value_source_v15_*.bin, made through the program's own calls.
TEST_F(ValueSourceRecords, AValueSourceWritesTheBytesOfTheIndependentWriterAndReadsThemBack) {
    // The bank that the stored values belong to: slots 0 and 2 used.
    {
        MemoryFile file;
        Load(file, Fixture("bank_v4_le.bin"));
        instr->GetBank(0)->Read(file);
    }
    s.ensemble.SetNextSourceNumber(40);
    TSModul* a = s.Create(MT_Fader);
    TSModul* b = s.Create(MT_Fader);
    TSModul* c = s.Create(MT_Fader);
    ASSERT_EQ(a->mpSrcVar->mConnectionId, 40);
    ASSERT_EQ(c->mpSrcVar->mConnectionId, 42);
    TSrcVar& source = *c->mpSrcVar;
    TSrcVar::AddConnection(a->mpSrcVar, &source, false);
    TSrcVar::AddConnection(b->mpSrcVar, &source, false);
    source.mDefault = 0.25f;
    source.mSnapIsolate = true;
    source.mRandIsolate = true;
    source.mValue = 0.5f;
    source.mMidiController = 74;
    source.mRangeLow = -2.0f;
    source.mRangeHigh = 3.0f;
    source.GetCurrentSnapValues()[0] = 0.125f;
    source.GetCurrentSnapValues()[2] = 0.75f;
    OscPortList& ports = s.ensemble.GetOSCPortManager()->GetPortList();
    ports.update(TStr("alpha"), OscPeerAddress{});
    ports.update(TStr("beta"), OscPeerAddress{});
    source.mpOscTable = std::make_unique<TConnect>(&source);
    EXPECT_EQ(source.mpOscTable->Add(ports.find(TStr("alpha"))), 0);
    EXPECT_EQ(source.mpOscTable->Add(ports.find(TStr("beta"))), 1);
    EXPECT_EQ(source.mpOscTable->Add(ports.find(TStr("beta"))), 1); // present already
    TConnect::UpdateEntry(c, TStr("ctl"), 7);

    for (const auto& [order, name] :
         {std::pair{0, "value_source_v15_le.bin"}, std::pair{1, "value_source_v15_be.bin"}}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> expected = Fixture(name);
        EXPECT_TRUE(SameBytes(Written([&](TInOut& out) { source.Write(out); }, order), expected));

        // Read into a fresh Fader and written again: the same bytes.
        TSModul* copy = s.Create(MT_Fader);
        ReadAsEnsemble(*copy->mpSrcVar, expected, order);
        EXPECT_EQ(copy->mpSrcVar->mpLeaders->Ids(), (std::vector<int32_t>{40, 41}));
        // The leaders are named by id until the ids are resolved against the sources that lead.
        EXPECT_FALSE(copy->mpSrcVar->HasLeaders());
        copy->mpSrcVar->mpLeaders->ResolveIds({a->mpSrcVar, b->mpSrcVar, c->mpSrcVar}, false);
        EXPECT_EQ(copy->mpSrcVar->mpLeaders->Connections(),
                  (std::vector<TSrcVar*>{a->mpSrcVar, b->mpSrcVar}));
        EXPECT_TRUE(SameBytes(Written([&](TInOut& out) { copy->mpSrcVar->Write(out); }, order), expected));
        EXPECT_EQ(copy->mpSrcVar->GetStoredValue(0, 2), 0.75f);
        EXPECT_EQ(copy->mpSrcVar->GetStoredValue(0, 1), -1.0f);
    }
    s.ensemble.GetEnsCom()->ResolvePending(false);
}

TEST_F(ValueSourceRecords, ABankWritesTheBytesOfTheIndependentWriterAndReadsThemBack) {
    for (const auto& [order, name] : {std::pair{0, "bank_v4_le.bin"}, std::pair{1, "bank_v4_be.bin"}}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> expected = Fixture(name);
        TSnapBank bank(0, true);
        bank.mName = "Leads";
        bank.mUsed[0] = bank.mUsed[2] = 1;
        bank.mSnapName[0] = "Soft";
        bank.mSnapName[2] = "Hard";
        bank.mUnisonVoices[0] = 2;
        bank.mInstrWord[0] = 3;
        bank.mTune[0] = 0.5f;
        (*bank.mpTempo)[0] = 120.0f;
        bank.mUnisonSpread[2] = 0.25f;
        bank.mUnisonVoices[2] = 4;
        bank.mThirdVoiceCount[2] = 2;
        bank.mTune[2] = -1.5f;
        (*bank.mpTempo)[2] = 90.0f;
        EXPECT_TRUE(SameBytes(Written([&](TInOut& out) { bank.Write(out); }, order), expected));

        TSnapBank read(3, true);
        MemoryFile file;
        Load(file, expected, order);
        read.Read(file);
        EXPECT_TRUE(SameBytes(Written([&](TInOut& out) { read.Write(out); }, order), expected));
        EXPECT_EQ(read.GetLastUsedSlot(), 2);
        EXPECT_EQ((*read.mpTempo)[1], -1.0f);
    }
}

TEST(SnapBank, SlotsAndCopies) {
    TSnapBank bank(2, false);
    EXPECT_STREQ(bank.mName.GetText(), "Bank 3");
    EXPECT_EQ(bank.GetLastUsedSlot(), -1);
    // An empty bank: version, name, no slots, no tempo.
    EXPECT_EQ(Written([&](TInOut& out) { bank.Write(out); }),
              Written([&](TInOut& out) { out << 4 << TStr("Bank 3") << 0 << 0; }));
    bank.mUsed[0] = bank.mUsed[1] = 1;
    const struct Case {
        int32_t start;
        int32_t slot;
    } free[] = {{0, 2}, {1, 2}, {5, 5}, {127, 127}, {128, 129}, {130, 131}};
    for (const Case& c : free)
        EXPECT_EQ(bank.FindFreeSlot(c.start), c.slot) << c.start;
    for (int32_t slot = 0; slot < TSnapBank::kSnapshots; ++slot)
        bank.mUsed[slot] = 1;
    EXPECT_EQ(bank.FindFreeSlot(0), 129);

    TSnapBank root(0, true);
    root.mUsed[128] = 1;
    root.mSnapName[129] = "spare";
    bank.mSnapName[5] = "five";
    bank.mTune[128] = 2.0f;
    bank.CopyTo(root);
    EXPECT_EQ(root.mRow, 2);
    EXPECT_STREQ(root.mSnapName[5].GetText(), "five");
    EXPECT_EQ(root.mTune[128], 2.0f);
    EXPECT_EQ(root.mUsed[128], 1);
    EXPECT_STREQ(root.mSnapName[129].GetText(), "spare");
    EXPECT_EQ((*root.mpTempo)[0], -1.0f); // the source keeps no tempos
}

TEST_F(ValueSourceRecords, TheConnectionTablesWriteTheBytesOfTheIndependentWriter) {
    TSModul* fader = s.Create(MT_Fader);
    TSrcVar& source = *fader->mpSrcVar;
    const std::vector<uint8_t> expected = Fixture("connect_v2.bin");
    TConnect table(&source);
    MemoryFile file;
    Load(file, expected);
    table.Read(file);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_STREQ(table.GetTarget(1)->identifier.GetText(), "beta");
    EXPECT_TRUE(SameBytes(Written([&](TInOut& out) { table.Write(out); }), expected));

    // An empty table: no targets, no connections.
    EXPECT_EQ(Written([&](TInOut& out) { TConnect(nullptr).Write(out); }),
              (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The table holds 16 targets; removing the only target empties it and clears its word.
    TConnect full(&source);
    OscPortList& ports = s.ensemble.GetOSCPortManager()->GetPortList();
    for (int32_t t = 0; t <= TConnect::kMaxTargets; ++t)
        ports.update(TStr("port %d", t), OscPeerAddress{});
    for (int32_t t = 0; t < TConnect::kMaxTargets; ++t)
        ASSERT_EQ(full.Add(ports.find(TStr("port %d", t))), t);
    EXPECT_EQ(full.Add(ports.find(TStr("port %d", TConnect::kMaxTargets))), -1);
    EXPECT_EQ(full.GetCount(), TConnect::kMaxTargets);
    TConnect single(&source);
    single.Add(ports.find(TStr("port 3")));
    single.mWord = 5;
    single.Remove(ports.find(TStr("port 3")));
    EXPECT_EQ(single.GetCount(), 0);
    EXPECT_EQ(single.mWord, 0);

    // A leader list in list order, and a list record of version 0 that carries nothing more.
    TSModul* follower = s.Create(MT_Fader);
    TSrcVar::AddConnection(&source, follower->mpSrcVar, false);
    const int32_t id = source.mConnectionId;
    const std::vector<uint8_t> list =
        Written([&](TInOut& out) { follower->mpSrcVar->mpLeaders->WriteConnections(out); });
    EXPECT_EQ(list, Written([&](TInOut& out) { out << 1 << 1 << id; }));
    SrcVarConnection versionZero(follower->mpSrcVar);
    MemoryFile zero;
    Load(zero, {0, 0, 0, 0, 7, 0, 0, 0});
    versionZero.ReadConnections(zero);
    EXPECT_EQ(versionZero.GetListVersion(), 0);
    EXPECT_TRUE(versionZero.Ids().empty());
    EXPECT_EQ(zero.getPosition(), 4);
}

// The MIDI limits live in the value source: the limits set through the module are what its record
// carries and what the MIDI routine maps with, also in a module that reads the record.
TEST_F(ValueSourceRecords, MidiLimitsSetThroughTheModuleTravelWithTheRecord) {
    TSModul* controller = s.Create(MT_Controller);
    controller->SetMidiLowerLimit(20);
    controller->SetMidiUpperLimit(100);
    const std::vector<uint8_t> record = Written([&](TInOut& out) { controller->mpSrcVar->Write(out); });
    TSModul* copy = s.Create(MT_Controller);
    ReadFromModuleFile(*copy->mpSrcVar, record);
    EXPECT_EQ(copy->GetMidiLowerLimit(), 20);
    EXPECT_EQ(copy->GetMidiUpperLimit(), 100);
    const struct Case {
        int32_t controllerValue;
        float mapped;
    } cases[] = {{0, 0.0f}, {20, 0.0f}, {40, 0.25f}, {60, 0.5f}, {100, 1.0f}, {127, 1.0f}};
    for (const TSModul* module : {controller, copy}) {
        ASSERT_NE(module->mpMem, nullptr);
        for (const Case& c : cases)
            EXPECT_FLOAT_EQ(MapMidiRange(module->mpMem, c.controllerValue), c.mapped) << c.controllerValue;
    }
}

// Version 13 of a value-source record, with the words the tests below look at: the block written
// after the leaders field (none for a module without snapshot arrays), then the value and the MIDI
// controller number.
std::vector<uint8_t> Version13Record(const std::vector<int32_t>& block, float value, int32_t controller) {
    return Written([&](TInOut& out) {
        out << 13 << -1 << 0 << std::bit_cast<int32_t>(0.5f) << 0 << 0 << 0;
        for (const int32_t word : block)
            out << word;
        out << std::bit_cast<int32_t>(value) << controller << 0.25 << 0 << 127 << 0
            << std::bit_cast<int32_t>(1.0f) << -1 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 1000 << 0;
    });
}

// The module record's version decides what older value-source records hold: a Multi Text of
// module version 331 or older carries a dropped block, and a Snap Value of a module version below
// 354 is marked as loaded from an old record.
TEST_F(ValueSourceRecords, TheModuleRecordsVersionDecidesTheOlderForms) {
    // A block of two entries (2 and 1 values), then its closing word.
    const std::vector<int32_t> block{2, 7, 2, 11, 12, 8, 1, 13, 99};
    const struct Case {
        int32_t type;
        int32_t moduleVersion;
        std::vector<int32_t> block;
        int32_t legacy;
    } cases[] = {
        {MT_MultiText, 331, block, 0},
        {MT_MultiText, 332, {}, 0},
        // Snapshot arrays: none, current row 0.
        {MT_SnapValue, 353, {0, 0}, 1},
        {MT_SnapValue, 354, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " of module version " << c.moduleVersion);
        TSModul* module = s.Create(c.type);
        module->mFileVersion = c.moduleVersion;
        TSrcVar& source = *module->mpSrcVar;
        ReadFromModuleFile(source, Version13Record(c.block, 0.75f, 42));
        EXPECT_EQ(source.mValue, 0.75f);
        EXPECT_EQ(source.mMidiController, 42);
        EXPECT_EQ(source.mSnapValueLegacy, c.legacy);
    }
}

TEST_F(ValueSourceRecords, OlderRecordsReadAsTheirVersionsSay) {
    // Version 5: the default is the stored integer / 127000, the value field is a position, the
    // stored values are converted and slots beyond them are 0.0.
    {
        TSModul* fader = s.Create(MT_Fader);
        TSrcVar& source = *fader->mpSrcVar;
        ReadAsEnsemble(source, Fixture("value_source_v5.bin"));
        EXPECT_EQ(source.mDefault, 63500.0f * 7.874015864217654e-06f);
        EXPECT_EQ(source.mLegacyPos, 100);
        EXPECT_EQ(source.mAutomationId, 5);
        EXPECT_EQ(source.ValueToMidi(source.GetStoredValue(0, 1)), 64);
        EXPECT_EQ(source.GetStoredValue(0, 2), 1.0f);
        EXPECT_EQ(source.GetStoredValue(0, 3), 0.0f);
        EXPECT_EQ(source.GetStoredValue(0, 127), 0.0f);
        EXPECT_EQ(source.GetStoredValue(0, 128), -1.0f);
    }
    // Version 6: the stored values are integers 0..127000.
    {
        TSModul* fader = s.Create(MT_Fader);
        TSrcVar& source = *fader->mpSrcVar;
        ReadAsEnsemble(source, Fixture("value_source_v6.bin"));
        EXPECT_EQ(source.mDefault, 0.75f);
        EXPECT_EQ(source.mValue, 0.25f);
        EXPECT_EQ(source.mLegacyPos, -1);
        EXPECT_EQ(source.GetStoredValue(0, 0), 1.0f);
        EXPECT_EQ(source.GetStoredValue(0, 1), 0.0f);
        EXPECT_EQ(source.GetStoredValue(0, 2), -1.0f);
    }
    // Version 14 from a module file: the id list 7, 7, 9 becomes two leader ids, raised by bit 30,
    // as is the source's own id.
    {
        TSModul* fader = s.Create(MT_Fader);
        TSrcVar& source = *fader->mpSrcVar;
        ReadFromModuleFile(source, Fixture("value_source_v14.bin"));
        ASSERT_NE(source.mpLeaders, nullptr);
        EXPECT_EQ(source.mpLeaders->Ids(), (std::vector<int32_t>{0x40000007, 0x40000009}));
        EXPECT_EQ(source.mConnectionId, 0x40000009);
        EXPECT_EQ(source.mPerSecond, 1000);
        // Outside an instrument read the stored row is dropped: the array stays unset.
        EXPECT_EQ(source.GetStoredValue(0, 0), -1.0f);
    }
    // The bare id list: read inside an ensemble load the ids stay as stored.
    {
        TSModul* fader = s.Create(MT_Fader);
        ConnectIdList ids(fader->mpSrcVar);
        MemoryFile file;
        Load(file, Fixture("id_list.bin"));
        s.ensemble.SetLoadingWholeEnsemble(true);
        TConnect::ReadIds(file, ids);
        s.ensemble.SetLoadingWholeEnsemble(false);
        EXPECT_EQ(ids.mCount, 2);
        EXPECT_EQ(ids.mIds[0], 7);
        EXPECT_EQ(ids.mIds[1], 9);
        EXPECT_EQ(ids.mIds[2], -1);
    }
    // Bank version 2: names and values of unused slots are read too; version 3: no tempos.
    {
        TSnapBank bank(0, true);
        MemoryFile file;
        const std::vector<uint8_t> two = Fixture("bank_v2.bin");
        Load(file, two);
        bank.Read(file);
        EXPECT_STREQ(bank.mName.GetText(), "Old");
        EXPECT_STREQ(bank.mSnapName[1].GetText(), "B");
        EXPECT_EQ(bank.mUsed[0], 1);
        EXPECT_EQ(bank.mUsed[1], 0);
        EXPECT_EQ(bank.mUnisonVoices[1], 4);
        EXPECT_EQ(bank.mInstrWord[0], 5);
        EXPECT_EQ(bank.mTune[1], 0.5f);
        EXPECT_EQ(file.getPosition(), two.size());

        TSnapBank three(0, true);
        MemoryFile threeFile;
        const std::vector<uint8_t> threeBytes = Fixture("bank_v3.bin");
        Load(threeFile, threeBytes);
        three.Read(threeFile);
        EXPECT_STREQ(three.mSnapName[0].GetText(), "Only");
        EXPECT_EQ(three.mInstrWord[0], 8);
        EXPECT_EQ((*three.mpTempo)[0], -1.0f);
        EXPECT_EQ(threeFile.getPosition(), threeBytes.size());
    }
    // TConnect version 1: no connection list; the target stored twice is entered once.
    {
        TSModul* fader = s.Create(MT_Fader);
        TConnect table(fader->mpSrcVar);
        MemoryFile file;
        const std::vector<uint8_t> bytes = Fixture("connect_v1.bin");
        Load(file, bytes);
        table.Read(file);
        EXPECT_EQ(table.GetCount(), 1);
        EXPECT_EQ(file.getPosition() + 4, bytes.size());
    }
}

// Counts and positions that have no place are refused; nothing is read beyond them.
TEST_F(ValueSourceRecords, CountsBeyondTheTablesAreRefused) {
    auto refused = [](auto read, const std::vector<uint8_t>& bytes) {
        MemoryFile file;
        Load(file, bytes);
        try {
            read(file);
        } catch (const std::logic_error& error) {
            return recordmutation::IsRefusal(error);
        }
        return false;
    };
    auto ints = [](std::initializer_list<int32_t> values) {
        return Written([&](TInOut& out) {
            for (int32_t v : values)
                out << v;
        });
    };
    TSModul* fader = s.Create(MT_Fader);
    TSrcVar& source = *fader->mpSrcVar;
    std::vector<int32_t> seventeen{1, 17};
    for (int32_t id = 0; id < 17; ++id)
        seventeen.push_back(id);
    std::vector<uint8_t> seventeenIds = ints({});
    for (int32_t v : seventeen)
        for (int b = 0; b < 4; ++b)
            seventeenIds.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    std::vector<uint8_t> seventeenTargets = ints({2, 17});
    for (int t = 0; t < 17; ++t) {
        const std::vector<uint8_t> name = ints({1});
        seventeenTargets.insert(seventeenTargets.end(), name.begin(), name.end());
        seventeenTargets.push_back(static_cast<uint8_t>('a' + t));
    }
    seventeenTargets.resize(seventeenTargets.size() + 4);

    TSnapBank bank(0, false);
    TConnect table(&source);
    ConnectIdList ids(&source);
    // A Fader record up to its snapshot arrays, then the given array part.
    auto faderWith = [&](std::initializer_list<int32_t> arrays) {
        std::vector<uint8_t> bytes = ints({15, 1, 0, 0, 0, 0, 0});
        const std::vector<uint8_t> tail = ints(arrays);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        bytes.resize(bytes.size() + 200);
        return bytes;
    };
    const struct Case {
        const char* what;
        std::function<void(TInOut&)> read;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"17 OSC targets", [&](TInOut& in) { table.Read(in); }, seventeenTargets},
        {"17 ids", [&](TInOut& in) { TConnect::ReadIds(in, ids); }, seventeenIds},
        {"a bank of 131 slots", [&](TInOut& in) { bank.Read(in); },
         [&] {
             std::vector<uint8_t> b = ints({4, 0, 131, 0});
             b.resize(b.size() + 131 * 4);
             return b;
         }()},
        {"131 values in a row", [&](TInOut& in) { source.Read(in); },
         [&] {
             std::vector<uint8_t> b = faderWith({1, 0, 131});
             b.resize(b.size() + 131 * 4);
             return b;
         }()},
        {"current row 16", [&](TInOut& in) { source.Read(in); }, faderWith({0, 16})},
        {"current row -1", [&](TInOut& in) { source.Read(in); }, faderWith({0, -1})},
        {"a row count beyond the bytes", [&](TInOut& in) { source.Read(in); }, faderWith({0x7FFFFFFF})},
        {"129 old values", [&](TInOut& in) { source.Read(in); },
         [&] {
             std::vector<uint8_t> b = ints({5, 1, 0, 0, 0, 0, 0, 129});
             b.resize(b.size() + 129 * 4 + 64);
             return b;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(refused(c.read, c.bytes)) << c.what;
}

// A row the instrument has no bank for (from a damaged file, or an earlier writer's placeholder -1)
// is not stored again, so what such a record reads saves to bytes that read back and save the same.
TEST_F(ValueSourceRecords, RowsWithoutABankAreNotStoredSoTheNextSaveIsTheSame) {
    ASSERT_NE(instr->GetBank(0), nullptr);
    ASSERT_EQ(instr->GetBank(3), nullptr);
    const int32_t value = std::bit_cast<int32_t>(0.5f);
    // A fresh Fader's record, its snapshot arrays replaced: 7 words before them; after the entry
    // count, row 0 with the bank's used slots, and the current row.
    TSModul* fresh = s.Create(MT_Fader);
    const std::vector<uint8_t> record = Written([&](TInOut& out) { fresh->mpSrcVar->Write(out); });
    const size_t head = 7 * 4;
    const size_t freshArrays = 4 * (3 + static_cast<size_t>(instr->GetBank(0)->GetLastUsedSlot() + 1) + 1);
    ASSERT_GT(record.size(), head + freshArrays);
    const struct Case {
        const char* what;
        std::vector<int32_t> arrays; // the entry count, each row with its count and values, the current row
    } cases[] = {
        {"a second row without a bank", {2, 0, 1, value, 3, 1, value, 0}},
        {"the only row without a bank", {1, 3, 1, value, 0}},
        {"the current row without a bank", {1, 0, 1, value, 3}},
        {"an earlier writer's placeholder", {2, -1, 0, 1, value, 0}},
    };
    auto readAndWrite = [&](const std::vector<uint8_t>& bytes) {
        TSModul* fader = s.Create(MT_Fader);
        ReadAsEnsemble(*fader->mpSrcVar, bytes);
        return Written([&](TInOut& out) { fader->mpSrcVar->Write(out); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(record.begin(), record.begin() + head);
        const std::vector<uint8_t> arrays = Written([&](TInOut& out) {
            for (int32_t v : c.arrays)
                out << v;
        });
        bytes.insert(bytes.end(), arrays.begin(), arrays.end());
        bytes.insert(bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(head + freshArrays),
                     record.end());
        const std::vector<uint8_t> first = readAndWrite(bytes);
        EXPECT_TRUE(SameBytes(readAndWrite(first), first));
    }
}

TEST_F(ValueSourceRecords, DamagedCopiesOfEachRecordReadOrAreRefused) {
    TSModul* fader = s.Create(MT_Fader);
    auto readSource = [&](TInOut& in) {
        TSrcVar source(fader);
        source.Read(in);
    };
    const struct Case {
        const char* fixture;
        std::function<void(TInOut&)> read;
    } cases[] = {
        {"value_source_v15_le.bin", readSource},
        {"value_source_v5.bin", readSource},
        {"value_source_v6.bin", readSource},
        {"value_source_v14.bin", readSource},
        {"bank_v4_le.bin", [](TInOut& in) { TSnapBank(0, true).Read(in); }},
        {"bank_v2.bin", [](TInOut& in) { TSnapBank(0, false).Read(in); }},
        {"connect_v2.bin", [&](TInOut& in) { TConnect(fader->mpSrcVar).Read(in); }},
        {"id_list.bin",
         [&](TInOut& in) {
             ConnectIdList ids(fader->mpSrcVar);
             TConnect::ReadIds(in, ids);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const recordmutation::SweepCount count = recordmutation::Sweep(Fixture(c.fixture), c.read);
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
    }
    s.ensemble.GetEnsCom()->ResolvePending(false);
}

} // namespace
