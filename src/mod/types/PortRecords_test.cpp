// The "KInPort" and "KOutPort" records of the module-tree files, checked against the bytes that an
// independent writer (testdata/make_port_records.py, Python's struct module) produces.
#include "ModTestSupport_test.h"
#include "TestFolders_test.h"
#include "RecordMutation_test.h"
#include "TCopyMap.h"
#include "TInOut.h"
#include "TMessageText.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

using namespace modtest;

namespace {

namespace fs = std::filesystem;
using QX::GP::FileName;

// A file that cannot be opened gives an empty string, so a missing fixture shows up as a mismatch
// or a refused record in the test that uses it. Binary mode keeps line-end bytes as they are.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes written so far into a memory stream.
std::string Written(MemoryFile& m) {
    // The stream position serves as the length, so this must be called straight after writing,
    // before any seek. The block itself may be larger than what was written.
    return std::string(static_cast<const char*>(m.getBlock()), static_cast<size_t>(m.getPosition()));
}

// A memory stream holding exactly the bytes, at its start, in the byte order.
void Load(MemoryFile& m, const std::string& bytes, int order = 0) {
    // The assertion leaves only this helper when it fails; the calling test goes on. The fixture
    // bytes go in raw, and the byte order set at the end affects how the record's fields are read.
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, static_cast<int>(bytes.size()), 0));
    m.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.setPosition(0, QX::GP::kSeekStart);
    m.SetByteOrder(order);
}

// Order 0 is little-endian and 1 is big-endian, matching the "_le" and "_be" fixtures.
void Create(MemoryFile& m, int order = 0) {
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 256, 256));
    m.SetByteOrder(order);
}

// The text is composed without a value for $1, which leaves two spaces in "Not a valid  file !".
// The tests compare with this result, so that another logic_error is not taken for a refusal.
std::string NotValidText() {
    return TMessageText(20003).Compose().GetText();
}

// The adder's input and the merge's output serve as the writing side in several tests. The
// ensemble is declared before both modules and is therefore destroyed after them. It also collects
// the multi-source records of all modules made in one test, so counts of them add up within that
// test.
class PortRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("TESSORN_MOD_FIXTURES");
        if (folder == nullptr || *folder == 0) {
            GTEST_FAIL() << "TESSORN_MOD_FIXTURES is not set: run the tests through ctest, which writes "
                            "the files with src/mod/testdata/make_port_records.py first";
        }
        std::string path = folder;
        path = testfolders::ForThisBuild(path);
        fixtures_ = path;
        // One fixture stands for the whole set here. A fatal failure in this function keeps the
        // test body from running.
        ASSERT_TRUE(fs::exists(fixtures_ / "inport_le.bin")) << fixtures_;
        adder_ = MakeLoose(&ensemble_, nullptr, MT_Adder);
        merge_ = MakeLoose(&ensemble_, nullptr, MT_Merge);
    }

    std::string Fixture(const std::string& name) const { return FileBytes(fixtures_ / name); }

    // The input of the fixtures "inport_*": kind 1, slot 0, source (2, 1), muted and changed, own
    // name and info.
    void SetUpInput(TInPort* input) const {
        input->mKind = PK_PolyAudio;
        input->mSlot = 0;
        // Child and output differ, so a writer or reader that swaps the two is noticed.
        input->mSourceChild = 2;
        input->mSourceOutput = 1;
        input->mFlags = TInPort::kMuted | TInPort::kChanged;
        input->mName = "Freq";
        input->mInfo = "Hint";
    }
    // The output of the fixtures "outport_*": kind 3, slot 2, muted and disabled (which is never
    // stored), own name and info.
    void SetUpOutput(TOutPort* output) const {
        output->mKind = PK_PolyEvent;
        output->mSlot = 2;
        // The disabled bit is set on purpose: the file must come out without it, while the port in
        // memory keeps it.
        output->mFlags = TOutPort::kMuted | TOutPort::kDisabled;
        output->mName = "Out";
        output->mInfo = "Hint";
    }

    fs::path fixtures_;
    TEnsemble ensemble_;
    std::unique_ptr<TSModul> adder_;
    std::unique_ptr<TSModul> merge_;
};

TEST_F(PortRecordTest, WritesTheBytesOfTheIndependentWriter) {
    // The ports are set up anew in each round, and only the byte order of the stream changes. The
    // record's head stays little-endian in both files; its other integers follow the stream.
    for (int order : {0, 1}) {
        MemoryFile m;
        Create(m, order);
        SetUpInput(In(adder_.get()));
        In(adder_.get())->Write(m, nullptr);
        EXPECT_EQ(Written(m), Fixture(order == 0 ? "inport_le.bin" : "inport_be.bin")) << order;
    }
    for (int order : {0, 1}) {
        MemoryFile m;
        Create(m, order);
        SetUpOutput(Out(merge_.get()));
        Out(merge_.get())->Write(m);
        EXPECT_EQ(Written(m), Fixture(order == 0 ? "outport_le.bin" : "outport_be.bin")) << order;
        EXPECT_TRUE(Out(merge_.get())->IsDisabled()); // kept in memory, not in the file
    }
    // Texts equal to the type's record are not stored.
    auto fresh = MakeLoose(&ensemble_, nullptr, MT_Adder);
    MemoryFile m;
    Create(m);
    In(fresh.get())->Write(m, nullptr);
    EXPECT_EQ(Written(m), Fixture("inport_default_texts_le.bin"));
}

TEST_F(PortRecordTest, RoundTripThroughAFile) {
    bool startedTypes = false;
    // The file type manager is shared by the whole process, so it is stopped at the end only if
    // this test started it.
    if (!QX::GP::FileTypeManager::isStarted()) {
        ASSERT_TRUE(QX::GP::FileTypeManager::init());
        startedTypes = true;
    }
    static std::atomic<int> counter{0};
    const fs::path folder = fs::temp_directory_path() / ("mod_ports_" + std::to_string(counter++));
    // The counter starts at 0 again in each run, so a folder left by an earlier run can have the
    // same name and is cleared first.
    fs::remove_all(folder);
    ASSERT_TRUE(fs::create_directories(folder));
    FileName name((folder / "ports.bin").string());
    name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));

    SetUpInput(In(adder_.get()));
    SetUpOutput(Out(merge_.get()));
    {
        // Both records go into one file with nothing between them. The file is closed before its
        // bytes are compared with the two fixtures joined together.
        TFile file;
        ASSERT_TRUE(file.OpenForWriting(name));
        In(adder_.get())->Write(file, nullptr);
        Out(merge_.get())->Write(file);
        file.Close();
    }
    EXPECT_EQ(FileBytes(folder / "ports.bin"), Fixture("inport_le.bin") + Fixture("outport_le.bin"));

    auto adder = MakeLoose(&ensemble_, nullptr, MT_Adder);
    auto merge = MakeLoose(&ensemble_, nullptr, MT_Merge);
    // The version belongs to the module, not to the record, and the port readers consult it there.
    // It has to be set before reading.
    adder->mFileVersion = merge->mFileVersion = 357;
    {
        TFile file;
        ASSERT_TRUE(file.OpenForReading(name));
        In(adder.get())->Read(file);
        Out(merge.get())->Read(file);
        EXPECT_FALSE(file.IsFailed());
        file.Close();
    }
    const TInPort* in = In(adder.get());
    EXPECT_EQ(in->mKind, PK_PolyAudio);
    EXPECT_EQ(in->mSlot, 0);
    EXPECT_EQ(in->mSourceChild, 2);
    EXPECT_EQ(in->mSourceOutput, 1);
    EXPECT_EQ(in->mFlags, TInPort::kMuted | TInPort::kChanged);
    EXPECT_STREQ(in->mName.GetText(), "Freq");
    EXPECT_STREQ(in->mInfo.GetText(), "Hint");
    EXPECT_EQ(in->mpSource, nullptr); // the wire is made by the structure's wire pass
    const TOutPort* out = Out(merge.get());
    EXPECT_EQ(out->mKind, PK_PolyEvent);
    EXPECT_EQ(out->mSlot, 2);
    // Written as muted and disabled, read back as muted only.
    EXPECT_EQ(out->mFlags, TOutPort::kMuted);
    EXPECT_STREQ(out->mName.GetText(), "Out");
    EXPECT_STREQ(out->mInfo.GetText(), "Hint");

    std::error_code ignored;
    // The error code variant does not throw, so a folder that cannot be deleted does not fail the
    // test.
    fs::remove_all(folder, ignored);
    if (startedTypes) {
        QX::GP::FileTypeManager::exit();
    }
}

TEST_F(PortRecordTest, ReadsBothByteOrdersAndTheDefaultTexts) {
    auto adder = MakeLoose(&ensemble_, nullptr, MT_Adder);
    // Version 309 is the first with the newer input layout, so this covers the lower edge of that
    // reader.
    adder->mFileVersion = 309;
    MemoryFile m;
    Load(m, Fixture("inport_be.bin"), 1);
    In(adder.get())->Read(m);
    EXPECT_EQ(In(adder.get())->mSourceChild, 2);
    EXPECT_STREQ(In(adder.get())->mInfo.GetText(), "Hint");

    // Flags 1 and 2: no texts stored; set-up from the type then renews them.
    auto fresh = std::make_unique<TSModul>(&ensemble_, nullptr);
    fresh->mType = MT_Adder;
    fresh->mFileVersion = 357;
    // The arrays are allocated after the type is set and before a port is added. The module starts
    // without ports, so the input has nothing from the type until the set-up call below.
    fresh->AllocatePortArrays();
    TInPort* input = fresh->AddInPort();
    MemoryFile d;
    Load(d, Fixture("inport_default_texts_le.bin"));
    input->Read(d);
    EXPECT_EQ(input->mFlags, TInPort::kDefaultName | TInPort::kDefaultInfo);
    EXPECT_EQ(input->mSlot, 0); // a stored slot above 0 becomes 0
    EXPECT_TRUE(input->mInfo.IsEmpty());
    // Reading leaves the info empty and the slot 0; this call then takes the info from the type's
    // record and raises the slot to 10000.
    input->InitFromPortData(input->GetPortData());
    EXPECT_STREQ(input->mInfo.GetText(), GetModDat(MT_Adder)->inPorts->At(0)->info);
    EXPECT_EQ(input->mSlot, 10000);
}

TEST_F(PortRecordTest, ReadsOlderRecords) {
    // Up to version 308 an input lists its sources; the first stays in the port, all of them go
    // to the ensemble to be resolved after loading.
    auto merge = MakeLoose(&ensemble_, nullptr, MT_Merge);
    // The last version with the old layout. ReadInPortByVersion chooses the reader from this
    // number, whereas calling Read on an input goes straight to the newer one.
    merge->mFileVersion = 308;
    MemoryFile m;
    Load(m, Fixture("inport_old_3src_le.bin"));
    ReadInPortByVersion(m, *In(merge.get()));
    const TInPort* in = In(merge.get());
    EXPECT_EQ(in->mKind, PK_PolyEvent);
    EXPECT_EQ(in->mSlot, 0);
    EXPECT_EQ(in->mSourceChild, 1);
    EXPECT_EQ(in->mSourceOutput, 0);
    EXPECT_EQ(in->mFlags, TInPort::kMuted | TInPort::kInvalidPoly); // bit 8 cleared, bit 3 kept
    EXPECT_STREQ(in->mName.GetText(), "A");
    EXPECT_STREQ(in->mInfo.GetText(), "B");
    ASSERT_EQ(ensemble_.GetMultiSources().size(), 1u);
    const TMultiSourceRecord& record = ensemble_.GetMultiSources()[0];
    // The record points at the port itself, so the sources can be given to it later. The port
    // holds just the first source, (1, 0), while the list has all three, ending with (4, 2).
    EXPECT_EQ(record.port, in);
    ASSERT_EQ(record.sources.size(), 3u);
    EXPECT_EQ(record.sources[2].child, 4);
    EXPECT_EQ(record.sources[2].output, 2);

    // One source, big-endian.
    auto other = MakeLoose(&ensemble_, nullptr, MT_Merge);
    other->mFileVersion = 200;
    MemoryFile b;
    Load(b, Fixture("inport_old_1src_be.bin"), 1);
    ReadInPortByVersion(b, *In(other.get()));
    EXPECT_EQ(In(other.get())->mKind, PK_MonoEvent);
    EXPECT_EQ(In(other.get())->mSlot, -1);
    EXPECT_EQ(In(other.get())->mSourceChild, 3);
    EXPECT_EQ(In(other.get())->mSourceOutput, 1);
    EXPECT_EQ(In(other.get())->mFlags, TInPort::kInvalidPoly);
    // The count is still the 1 from the record above: an input with a single source needs no
    // resolving and adds nothing.
    EXPECT_EQ(ensemble_.GetMultiSources().size(), 1u);

    // Below version 120 three more words follow the sources.
    auto early = MakeLoose(&ensemble_, nullptr, MT_Merge);
    early->mFileVersion = 119;
    MemoryFile e;
    // Two records in one stream: unless the input reader consumes exactly the three extra words
    // and its end mark, the output's head is not found where the next read starts.
    Load(e, Fixture("inport_v119_le.bin") + Fixture("outport_v119_le.bin"));
    ReadInPortByVersion(e, *In(early.get()));
    EXPECT_EQ(In(early.get())->mSourceChild, 4);
    EXPECT_EQ(In(early.get())->mFlags, TInPort::kInvalidPoly);
    EXPECT_STREQ(In(early.get())->mName.GetText(), "N");
    Out(early.get())->Read(e);
    EXPECT_EQ(Out(early.get())->mKind, PK_PolyAudio);
    EXPECT_EQ(Out(early.get())->mSlot, 3);
    EXPECT_EQ(Out(early.get())->mFlags, 0u); // the disabled bit is not kept
    EXPECT_STREQ(Out(early.get())->mName.GetText(), "O");

    // From version 309 on the newer reader.
    auto newer = MakeLoose(&ensemble_, nullptr, MT_Adder);
    // One version above the old layout's last, 308, the same function must take the newer reader.
    newer->mFileVersion = 309;
    MemoryFile n;
    Load(n, Fixture("inport_le.bin"));
    ReadInPortByVersion(n, *In(newer.get()));
    EXPECT_EQ(In(newer.get())->mSourceChild, 2);
    EXPECT_EQ(In(newer.get())->mSourceOutput, 1);
}

TEST_F(PortRecordTest, OutputsOfSomeTypesAreReadWithTheirOwnRules) {
    auto in = MakeLoose(&ensemble_, nullptr, MT_In);
    in->mFileVersion = 357;
    MemoryFile m;
    Load(m, Fixture("outport_le.bin"));
    Out(in.get())->Read(m);
    EXPECT_TRUE(Out(in.get())->mName.IsEmpty()); // an In terminal's name comes from its structure
    EXPECT_STREQ(Out(in.get())->mInfo.GetText(), "Hint");

    auto gate = std::make_unique<TSModul>(&ensemble_, nullptr);
    gate->mType = MT_Gate;
    gate->mFileVersion = 119;
    // The output stands alone, outside the gate's port array; its owner supplies the type and the
    // version. The same fixture gave a merge PK_PolyAudio (1) above, and a gate gets PK_PolyEvent
    // (3), so old gate outputs are turned into events.
    TOutPort output(gate.get());
    MemoryFile g;
    Load(g, Fixture("outport_v119_le.bin"));
    output.Read(g);
    EXPECT_EQ(output.mKind, PK_PolyEvent);
}

TEST_F(PortRecordTest, DamagedRecordsAreRefusedAndChangeNothing) {
    // The damage covers head, end mark, length, kind and source count. A wrong end mark is found
    // only after all the fields were read, so the reader must hold them back until the whole
    // record has passed.
    const char* inputs[] = {"inport_badtag_le.bin",      "inport_badversion_le.bin",
                            "inport_badend_le.bin",      "inport_short_le.bin",
                            "inport_badkind_le.bin",     "inport_old_hugecount_le.bin",
                            "inport_old_negcount_le.bin"};
    for (const char* file : inputs) {
        auto merge = MakeLoose(&ensemble_, nullptr, MT_Merge);
        // The file name selects the reader: "old" in it means version 300 and the source list
        // layout, otherwise 357.
        merge->mFileVersion = std::string(file).find("old") != std::string::npos ? 300 : 357;
        // A marker that differs from any stored name: if it is still there after the refusal, the
        // reader did not touch the port.
        In(merge.get())->mName = "Kept";
        MemoryFile m;
        Load(m, Fixture(file));
        try {
            ReadInPortByVersion(m, *In(merge.get()));
            ADD_FAILURE() << file << " was read";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(e.what(), NotValidText()) << file;
        }
        EXPECT_STREQ(In(merge.get())->mName.GetText(), "Kept") << file;
        EXPECT_EQ(In(merge.get())->mSourceChild, -1) << file;
        // A refused record must not leave sources behind in the ensemble, which would later be
        // resolved for a port that was never read.
        EXPECT_TRUE(ensemble_.GetMultiSources().empty()) << file;
    }
    auto merge = MakeLoose(&ensemble_, nullptr, MT_Merge);
    merge->mFileVersion = 357;
    MemoryFile m;
    Load(m, Fixture("outport_short_le.bin"));
    EXPECT_THROW(Out(merge.get())->Read(m), std::logic_error);
    EXPECT_TRUE(Out(merge.get())->mName.IsEmpty());
    EXPECT_EQ(NotValidText(), "Not a valid  file !");
}

// Every cut and single-byte change of a good input record either reads or is refused.
TEST_F(PortRecordTest, DamagedCopiesOfAGoodRecordReadOrAreRefused) {
    const std::string good = Fixture("inport_le.bin");
    const recordmutation::SweepCount count =
        recordmutation::Sweep(std::vector<uint8_t>(good.begin(), good.end()), [&](MemoryFile& m) {
            // Each damaged copy gets a new module, so nothing read from one copy can affect the
            // next.
            auto merge = MakeLoose(&ensemble_, nullptr, MT_Merge);
            merge->mFileVersion = 357;
            ReadInPortByVersion(m, *In(merge.get()));
        });
    // No exact split is expected, only that both outcomes occur. A changed "[" must be refused,
    // for example, while some changes inside the fields still give a valid record.
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
}

TEST_F(PortRecordTest, ACopiedPartRenumbersItsSources) {
    Tree tree;
    // The three merges become children 0, 1 and 2 of the macro, so c's source b is child 1. The
    // macro's own input is wired from a module beside it, in the structure above.
    TSModul* macro = tree.Add(MT_Macro);
    TSModul* a = tree.Add(macro, MT_Merge);
    TSModul* b = tree.Add(macro, MT_Merge);
    TSModul* c = tree.Add(macro, MT_Merge);
    ASSERT_EQ(In(c)->ConnectFrom(Out(b)), 0);
    ASSERT_EQ(In(c)->mSourceChild, 1);
    TInPort* macroIn = tree.AddStructureInput(macro);
    TSModul* outside = tree.Add(MT_Merge);
    ASSERT_EQ(macroIn->ConnectFrom(Out(outside)), 0);
    (void)a;

    auto written = [](TInPort* input, const TCopyMap* map) {
        MemoryFile m;
        Create(m);
        input->Write(m, map);
        return Written(m);
    };
    auto source = [](const std::string& bytes) {
        TSourceIndex s;
        // The 16-byte head and two 32-bit words come first, which puts the source child at 24 and
        // its output at 28. The stream is little-endian, so the plain copy gives the right numbers
        // on a little-endian machine.
        std::memcpy(&s.child, bytes.data() + 24, 4);
        std::memcpy(&s.output, bytes.data() + 28, 4);
        return std::make_pair(s.child, s.output);
    };
    TCopyMap map;
    map.root = macro;
    // The map is indexed by the old child number: c's source is child 1, newIndex[1] is 0, and (1,
    // 0) is written as (0, 0).
    map.newIndex = {-1, 0, 1}; // b becomes 0, c becomes 1, a is not copied
    EXPECT_EQ(source(written(In(c), &map)), std::make_pair(0, 0));
    // Now newIndex[1] is -1, so b is not part of the copy. The output number goes to -1 along with
    // the child, leaving no half-valid source.
    map.newIndex = {0, -1, 1};
    EXPECT_EQ(source(written(In(c), &map)), std::make_pair(-1, -1));
    // The copied structure itself: its sources lie outside the copy.
    map.root = macro;
    EXPECT_EQ(source(written(macroIn, &map)), std::make_pair(-1, -1));
    // Without a map, and for modules deeper down, the stored values.
    EXPECT_EQ(source(written(In(c), nullptr)), std::make_pair(1, 0));
    // The map still says -1 for child 1, but c lies in the macro and not directly in the new root,
    // so the map is not applied and (1, 0) stays.
    map.root = tree.top.get();
    EXPECT_EQ(source(written(In(c), &map)), std::make_pair(1, 0));
}

TEST_F(PortRecordTest, PortsBeyondTheTypeAreDroppedAndCountsChecked) {
    // Three stored inputs for a type with one fixed input (the Unit Delay): the first is kept, the
    // others read and dropped.
    MemoryFile m;
    Create(m);
    for (int i = 0; i < 3; ++i) {
        SetUpInput(In(adder_.get()));
        // The names In0 to In2 tell afterwards which of the three records was kept.
        In(adder_.get())->mName = TStr("In%d", i);
        In(adder_.get())->Write(m, nullptr);
    }
    SetUpOutput(Out(merge_.get()));
    Out(merge_.get())->Write(m);
    m.setPosition(0, QX::GP::kSeekStart);

    auto reader = std::make_unique<TSModul>(&ensemble_, nullptr);
    reader->mType = MT_UnitDelay;
    reader->mFileVersion = 357;
    reader->AllocatePortArrays();
    // All three records must be consumed although one is kept. Otherwise the output read that
    // follows would start at an input record and be refused for its tag.
    reader->ReadInPorts(m, 3);
    ASSERT_EQ(reader->mNumInPorts, 1);
    EXPECT_STREQ(In(reader.get())->mName.GetText(), "In0");
    reader->ReadOutPorts(m, 1);
    ASSERT_EQ(reader->mNumOutPorts, 1);
    EXPECT_STREQ(Out(reader.get())->mName.GetText(), "Out");

    // A negative count, one too high and the largest 32-bit integer. The stream begins with a good
    // input record, yet the module must end up without inputs.
    for (int32_t count : {-1, 41, 0x7FFFFFFF}) {
        MemoryFile e;
        Load(e, Fixture("inport_le.bin"));
        auto bad = std::make_unique<TSModul>(&ensemble_, nullptr);
        bad->mType = MT_Adder;
        bad->AllocatePortArrays();
        EXPECT_THROW(bad->ReadInPorts(e, count), std::logic_error) << count;
        EXPECT_THROW(bad->ReadOutPorts(e, count), std::logic_error) << count;
        EXPECT_EQ(bad->mNumInPorts, 0);
    }
}

TEST_F(PortRecordTest, SplittingLoaderMakesOneInputPerSource) {
    auto out = std::make_unique<TSModul>(&ensemble_, nullptr);
    out->mType = MT_AudioOut;
    out->mFileVersion = 300;
    out->AllocatePortArrays();
    MemoryFile m;
    Load(m, Fixture("inport_old_3src_le.bin"));
    // Three sources in one old record become three inputs in the order of the list. The name "A"
    // stays with the first, and the added ones start without name or flags.
    out->ReadInPortSplitting(m);
    ASSERT_EQ(out->mNumInPorts, 3);
    const std::pair<int, int> expected[] = {{1, 0}, {2, 1}, {4, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(In(out.get(), i)->mSourceChild, expected[i].first) << i;
        EXPECT_EQ(In(out.get(), i)->mSourceOutput, expected[i].second) << i;
        EXPECT_EQ(In(out.get(), i)->GetIndex(), i);
    }
    EXPECT_STREQ(In(out.get(), 0)->mName.GetText(), "A");
    EXPECT_TRUE(In(out.get(), 1)->mName.IsEmpty());
    EXPECT_EQ(In(out.get(), 1)->mFlags, 0u);
    EXPECT_TRUE(ensemble_.GetMultiSources().empty()); // the loader resolved them itself

    // More sources than the input array holds: a damaged file, the module unchanged.
    auto merge = std::make_unique<TSModul>(&ensemble_, nullptr);
    merge->mType = MT_UnitDelay;
    merge->mFileVersion = 300;
    merge->AllocatePortArrays();
    // The capacity of 1 is asserted first, because the refusal below depends on three sources not
    // fitting.
    ASSERT_EQ(merge->GetInPortCapacity(), 1);
    MemoryFile s;
    Load(s, Fixture("inport_old_3src_le.bin"));
    try {
        merge->ReadInPortSplitting(s);
        ADD_FAILURE() << "three sources read into one input";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(e.what(), NotValidText());
    }
    // Not even the first source, which would have fitted, may leave an input behind.
    EXPECT_EQ(merge->mNumInPorts, 0);
    EXPECT_TRUE(ensemble_.GetMultiSources().empty());
}

} // namespace
