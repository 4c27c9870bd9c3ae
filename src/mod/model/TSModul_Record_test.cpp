#include "TSModul.h"

#include "CtrlData.h"
#include "DeepStructure_test.h"
#include "EditTestSupport_test.h"
#include "ModuleCommands.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "PortKind.h"
#include "TEnsemble.h"
#include "RecordMutation_test.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TestFolders_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using edittest::Child;
using edittest::EditStructure;

namespace {

std::vector<uint8_t> Bytes(MemoryFile& file) {
    const int size = file.getPosition();
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0) std::memcpy(bytes.data(), file.getBlock(), static_cast<std::size_t>(size));
    return bytes;
}

std::vector<uint8_t> WriteTree(TSModul& structure) {
    MemoryFile file;
    file.create(3, 0, 4096);
    WriteModuleTreeToStream(structure, file, TreeWriteMode::Whole);
    return Bytes(file);
}

// Reads the stream into a new module below the structure the way a paste does; the module is
// taken into the structure.
TSModul* Paste(EditStructure& s, TSModul* structure, const std::vector<uint8_t>& bytes) {
    s.ensemble.ClearClipboard();
    MemoryFile& clipboard = s.ensemble.GetClipboardStream();
    clipboard.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return structure->NewModuleFromClipboard(clipboard);
}

// Reads the stream as the ensemble's file load reads its tree (stored connection ids kept) into a
// new module that the structure takes.
TSModul* Load(EditStructure& s, TSModul* structure, const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    recordmutation::Load(file, bytes);
    auto* module = new TSModul(&s.ensemble, structure);
    s.ensemble.SetLoadingWholeEnsemble(true);
    try {
        GetModuleTreeIO().readTree(*module, file, 0, 1, 0, 0, 0);
    } catch (...) {
        s.ensemble.SetLoadingWholeEnsemble(false);
        ReleaseDetachedModule(module);
        throw;
    }
    s.ensemble.SetLoadingWholeEnsemble(false);
    return structure->InsertIntoParent(module);
}

// The wires of the structure's children as (child, input, source child, source output).
std::vector<std::vector<int>> WiresOf(TSModul* structure) {
    std::vector<std::vector<int>> wires;
    for (int c = 0; c < structure->mNumChildren; ++c) {
        TSModul* child = structure->mppChild[c];
        for (int i = 0; i < child->mNumInPorts; ++i) {
            const TOutPort* source = child->mppInPort[i]->mpSource;
            if (source == nullptr) continue;
            wires.push_back({c, i, structure->IndexOfChild(source->mpMod), source->GetIndex()});
        }
    }
    return wires;
}

// A macro with terminals, a growing mixer, a renamed fader, a constant, a nested macro and wires.
TSModul* BuildMacro(EditStructure& s) {
    TSModul* macro = s.Create(MT_Macro);
    edittest::AddTerminal(s, macro, MT_In);
    TSModul* constant = s.Create(macro, MT_Constant);
    TSModul* fader = s.Create(macro, MT_Fader);
    TSModul* mixer = s.Create(macro, MT_Mixer);
    TSModul* inner = s.Create(macro, MT_Macro);
    s.Create(inner, MT_Constant);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    s.Wire(constant, 0, mixer, 1);
    s.Wire(fader, 0, mixer, 2);
    s.Wire(mixer, 0, out, 0);
    fader->Rename(TStr("Level"));
    return macro;
}

struct StreamPass {
    explicit StreamPass(TEnsemble& e) : ensemble(e) {}
    ~StreamPass() { ensemble.EndStreamPass(); }
    TEnsemble& ensemble;
};

// Reads one record from bytes into a new child of the structure (not put into it).
void ReadOneRecord(EditStructure& s, const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    file.attach(1, const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    auto* module = new TSModul(&s.ensemble, s.top.get());
    StreamPass pass(s.ensemble);
    s.ensemble.SetStreamStarted();
    try {
        module->ReadRecord(file, false);
    } catch (...) {
        ReleaseDetachedModule(module);
        throw;
    }
    ReleaseDetachedModule(module);
}

std::string ErrorOf(EditStructure& s, const std::vector<uint8_t>& bytes) {
    try {
        ReadOneRecord(s, bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The first offset at which the byte strings differ (the shorter one's length when one is the
// start of the other), for the messages of failed comparisons.
std::size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

void PutInt(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class InstalledTreeIO : public ::testing::Test {
protected:
    void SetUp() override {
        before = GetModuleTreeIO();
        InstallModuleTreeIO();
        InstallModuleTreeIO();
    }
    void TearDown() override { SetModuleTreeIO(before); }
    ModuleTreeIO before;
    EditStructure s;
};

TEST_F(InstalledTreeIO, AWrittenTreeReadsBackAndWritesTheSameBytes) {
    TSModul* macro = BuildMacro(s);
    const std::vector<uint8_t> first = WriteTree(*macro);
    ASSERT_GT(first.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 5),
              std::vector<uint8_t>(ModuleTreeStreamHead.begin(), ModuleTreeStreamHead.end()));

    TSModul* copy = Load(s, s.top.get(), first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mType, MT_Macro);
    ASSERT_EQ(copy->mNumChildren, macro->mNumChildren);
    EXPECT_EQ(copy->mNumInPorts, macro->mNumInPorts);
    EXPECT_EQ(copy->mNumOutPorts, macro->mNumOutPorts);
    for (int i = 0; i < macro->mNumChildren; ++i) {
        EXPECT_EQ(Child(copy, i)->mType, Child(macro, i)->mType) << i;
        EXPECT_EQ(Child(copy, i)->mName, Child(macro, i)->mName) << i;
        EXPECT_EQ(Child(copy, i)->mNumInPorts, Child(macro, i)->mNumInPorts) << i;
    }
    // The wires come back between the copies of the same modules.
    const std::vector<std::vector<int>> wires = WiresOf(macro);
    EXPECT_GE(wires.size(), 2u);
    EXPECT_EQ(WiresOf(copy), wires);
    EXPECT_EQ(Child(Child(copy, 4), 0)->mType, MT_Constant);

    // The modules that ran have lost their inactive mark (flag bit 3), which a read module takes
    // anew; from the first read on the bytes stay the same.
    const std::vector<uint8_t> second = WriteTree(*copy);
    EXPECT_EQ(second.size(), first.size());
    const std::vector<uint8_t> third = WriteTree(*Load(s, s.top.get(), second));
    EXPECT_TRUE(third == second) << "differ at " << FirstDifference(third, second) << " of " << second.size();
}

// An instrument opened into the ensemble (an instrument file, a paste) has the stored marks of all
// its screen-set placements cleared, however many were stored when it was written.
TEST_F(InstalledTreeIO, AnInstrumentOpenedIntoAnEnsembleClearsItsStoredMarks) {
    TSModul* instrument = s.Create(MT_Instrument);
    auto& holder = static_cast<InstrData&>(*instrument->mpCtrlData);
    for (int32_t set : {0, 2})
        for (int32_t slot : {0, 3}) {
            holder.mProperties[set][slot].mStoredMark = 1;
            holder.mProperties[set][slot].SetStored(true);
        }
    const std::vector<uint8_t> bytes = WriteTree(*instrument);
    // Read as an instrument file is opened into the ensemble: the ensemble is not being loaded.
    auto open = [&](const std::vector<uint8_t>& stream) {
        MemoryFile file;
        recordmutation::Load(file, stream);
        auto* module = new TSModul(&s.ensemble, s.top.get());
        try {
            GetModuleTreeIO().readTree(*module, file, 0, 1, 0, 0, 0);
        } catch (...) {
            ReleaseDetachedModule(module);
            throw;
        }
        return s.top->InsertIntoParent(module);
    };
    const struct {
        const char* how;
        std::function<TSModul*()> read;
    } cases[] = {
        {"opened into the ensemble", [&] { return open(bytes); }},
        {"pasted", [&] { return Paste(s, s.top.get(), bytes); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TSModul* read = c.read();
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->mType, MT_Instrument);
        const auto& readHolder = static_cast<const InstrData&>(*read->mpCtrlData);
        for (int32_t set = 0; set < InstrData::kNumSets; ++set)
            for (int32_t slot = 0; slot < InstrData::kSlotsPerSet; ++slot)
                EXPECT_EQ(readHolder.mProperties[set][slot].mStoredMark, 0) << set << ", " << slot;
    }
}

// Loading the whole ensemble keeps the stored screen sets: every stored slot comes back with its
// mark and its values, and slot 0 of every set takes the boxes' panels, position and layout place
// as they stood when written (not the stale ones slot 0 held).
TEST_F(InstalledTreeIO, AWholeEnsembleLoadKeepsTheStoredScreenSets) {
    TSModul* instrument = s.Create(MT_Instrument);
    auto& holder = static_cast<InstrData&>(*instrument->mpCtrlData);
    const struct { int32_t set, slot; } stored[] = {{0, 1}, {0, 2}, {0, 8}, {2, 1}, {3, 5}};
    for (const auto& c : stored) {
        PanelProperty& p = holder.mProperties[c.set][c.slot];
        p.mStoredMark = 1;
        p.SetStored(true);
        p.mOwnPanelCode = 1000 + c.slot;
        p.mEnsemblePanelCode = 2;
        p.mBoxPosition = TPoint(10 * c.set + c.slot, 7);
        p.mColumn = c.slot;
        p.mRow = c.set;
    }
    // Slot 0 disagrees with the boxes: the boxes moved after it was last set.
    holder.mProperties[1][0].mOwnPanelCode = 1;
    holder.mProperties[1][0].mBoxPosition = TPoint(1, 1);
    holder.GetData(1)->mPanel = 2;
    holder.GetData(2)->mPanel = 1;
    holder.GetData(2)->mArea = TArea(40, 30, 140, 90);
    holder.mColumn = 3;
    holder.mRow = 2;
    const std::vector<uint8_t> first = WriteTree(*instrument);

    TSModul* read = Load(s, s.top.get(), first);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mType, MT_Instrument);
    const auto& readHolder = static_cast<const InstrData&>(*read->mpCtrlData);
    for (const auto& c : stored) {
        SCOPED_TRACE(testing::Message() << c.set << ", " << c.slot);
        const PanelProperty& p = readHolder.mProperties[c.set][c.slot];
        EXPECT_EQ(p.mStoredMark, 1);
        EXPECT_TRUE(p.IsStored());
        EXPECT_EQ(p.mOwnPanelCode, 1000 + c.slot);
        EXPECT_EQ(p.mEnsemblePanelCode, 2);
        EXPECT_EQ(p.mBoxPosition, TPoint(10 * c.set + c.slot, 7));
        EXPECT_EQ(p.mColumn, c.slot);
        EXPECT_EQ(p.mRow, c.set);
    }
    for (int32_t set = 0; set < InstrData::kNumSets; ++set) {
        SCOPED_TRACE(set);
        const PanelProperty& zero = readHolder.mProperties[set][0];
        EXPECT_EQ(zero.mOwnPanelCode, 2);
        EXPECT_EQ(zero.mEnsemblePanelCode, 1);
        EXPECT_EQ(zero.mBoxPosition, TPoint(40, 30));
        EXPECT_EQ(zero.mColumn, 3);
        EXPECT_EQ(zero.mRow, 2);
    }
    // The holder writes the bytes it was read from: slot 0 went into the file as the boxes stood.
    auto holderBytes = [](const ICtrlData& data) {
        MemoryFile file;
        file.create(3, 0, 4096);
        data.Write(file);
        return Bytes(file);
    };
    EXPECT_TRUE(holderBytes(readHolder) == holderBytes(holder));
}

TEST_F(InstalledTreeIO, ThePasteReadsOnlyTheBytesTheCopyWrote) {
    TSModul* macro = BuildMacro(s);
    s.ensemble.ClearClipboard();
    macro->CopyWhole(s.ensemble.GetClipboardStream());
    const int children = s.top->mNumChildren;
    ASSERT_NE(s.top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), nullptr);
    // The same copy pastes again.
    ASSERT_NE(s.top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), nullptr);
    EXPECT_EQ(s.top->mNumChildren, children + 2);

    // An empty clipboard reads no byte beyond it; after the failed paste a good copy pastes.
    s.ensemble.ClearClipboard();
    EXPECT_THROW(s.top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), std::logic_error);
    macro->CopyWhole(s.ensemble.GetClipboardStream());
    EXPECT_NE(s.top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), nullptr);

    // A copy cut short is refused, and the next whole copy still pastes.
    std::vector<uint8_t> cut = WriteTree(*macro);
    ASSERT_FALSE(cut.empty());
    cut.pop_back();
    EXPECT_THROW(Paste(s, s.top.get(), cut), std::logic_error);
    EXPECT_NE(Paste(s, s.top.get(), WriteTree(*macro)), nullptr);
}

TEST_F(InstalledTreeIO, ASelectionWritesTheSelectedChildrenWithRenumberedTerminals) {
    TSModul* macro = s.Create(MT_Macro);
    TSModul* in0 = edittest::AddTerminal(s, macro, MT_In);
    TSModul* in1 = edittest::AddTerminal(s, macro, MT_In);
    TSModul* constant = s.Create(macro, MT_Constant);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    s.Wire(constant, 0, out, 0);
    ASSERT_EQ(in1->mTerminalIndex, 1);
    in1->mSelected = 1;
    out->mSelected = 1;
    (void)in0;
    MemoryFile file;
    file.create(3, 0, 4096);
    WriteModuleTreeToStream(*macro, file, TreeWriteMode::Selected);
    const std::vector<uint8_t> bytes = Bytes(file);
    file.setPosition(5, QX::GP::kSeekStart);
    SelectionHeader header;
    header.Read(file);
    EXPECT_EQ(header.children, 2);
    EXPECT_EQ(header.inTerminals, 1);
    EXPECT_EQ(header.outTerminals, 1);
    // Only the structure's input 1 and output 0 follow, then the two children: the In terminal
    // with index word 0, the Out terminal whose source (not selected) is written unconnected.
    const std::vector<uint8_t> children(ModuleRecordHeader::kMarker.begin(),
                                        ModuleRecordHeader::kMarker.end());
    const auto firstChild = std::search(bytes.begin(), bytes.end(), children.begin(), children.end());
    ASSERT_NE(firstChild, bytes.end());
    const std::string ports(bytes.begin() + 5 + 24, firstChild);
    EXPECT_EQ(ports.find("KInPort"), 5u);
    EXPECT_EQ(ports.find("KInPort", 6), std::string::npos);
    EXPECT_NE(ports.find("KOutPort"), std::string::npos);
    file.setPosition(static_cast<int>(firstChild - bytes.begin()), QX::GP::kSeekStart);
    s.ensemble.SetStreamStarted();
    StreamPass pass(s.ensemble);
    std::vector<int32_t> types, indices, sources;
    for (int n = 0; n < 2; ++n) {
        auto* child = new TSModul(&s.ensemble, macro);
        child->ReadModuleTree(file, false, false, false, 0, 0);
        types.push_back(child->mType);
        indices.push_back(child->mTerminalIndex);
        sources.push_back(child->mNumInPorts > 0 ? child->mppInPort[0]->mSourceChild : -2);
        ReleaseDetachedModule(child);
    }
    EXPECT_EQ(types, (std::vector<int32_t>{MT_In, MT_Out}));
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(sources[1], -1);
    EXPECT_EQ(file.getPosition(), static_cast<int>(bytes.size()));
}

// A record of one constant as written, to be changed by the cases below.
std::vector<uint8_t> ConstantRecord(EditStructure& s) {
    TSModul* constant = s.Create(MT_Constant);
    MemoryFile file;
    file.create(3, 0, 4096);
    s.ensemble.SetStreamStarted();
    StreamPass pass(s.ensemble);
    constant->WriteRecord(file, TreeWriteMode::Whole, nullptr);
    return Bytes(file);
}

TEST_F(InstalledTreeIO, RecordHeadersOfEachVersionAreReadOrRefusedWithTheirMessage) {
    const std::vector<uint8_t> record = ConstantRecord(s);
    ASSERT_EQ(ErrorOf(s, record), "");
    struct Case {
        uint32_t word;
        const char* error; // a part of the message, "" when the record reads
    };
    const Case cases[] = {
        {ModuleRecordHeader::MakeWord(357, 2), ""},
        {ModuleRecordHeader::MakeWord(350, 2), ""},
        {ModuleRecordHeader::MakeWord(358, 2), "newer version"},
        {ModuleRecordHeader::MakeWord(357, 2) | 0x80000000u, "Not a valid"},
        {ModuleRecordHeader::MakeWord(99, 2), "0.9.9"},
        {ModuleRecordHeader::MakeWord(150, 2) | 1u, "Tessorn"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = record;
        PutInt(bytes, 16, c.word);
        const std::string error = ErrorOf(s, bytes);
        if (c.error[0] == 0) {
            EXPECT_EQ(error, "") << std::hex << c.word;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << std::hex << c.word << ": " << error;
        }
    }
    // A marker changed in any byte is refused.
    for (std::size_t at = 0; at < 16; ++at) {
        std::vector<uint8_t> bytes = record;
        bytes[at] ^= 0x20;
        EXPECT_NE(ErrorOf(s, bytes).find("Not a valid"), std::string::npos) << at;
    }
}

TEST_F(InstalledTreeIO, AStreamHeadCutShortIsRefused) {
    const std::vector<uint8_t> head(ModuleTreeStreamHead.begin(), ModuleTreeStreamHead.begin() + 3);
    try {
        Paste(s, s.top.get(), head);
        FAIL() << "read";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Not a valid"), std::string::npos);
    }
}

TEST_F(InstalledTreeIO, CountsBeyondTheirLimitsAndDeepNestingAreRefused) {
    // The counts follow the index word: marker, header, "Module", type, value source, always-active.
    TSModul* macro = s.Create(MT_Macro);
    const std::vector<uint8_t> good = WriteTree(*macro);
    // A macro has no value source: the counts stand after marker, header, text, type, word, index.
    const std::size_t counts = 5 + 16 + 4 + 4 + 6 + 4 + 4 + 4;
    for (uint32_t inputs : {41u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, counts, inputs);
        EXPECT_THROW(Paste(s, s.top.get(), bytes), std::logic_error) << inputs;
    }
    for (uint32_t children : {129u, 0x80000000u}) {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, counts + 4, children);
        EXPECT_THROW(Paste(s, s.top.get(), bytes), std::logic_error) << children;
    }
    // A chain of nested macros one longer than the reader's limit is refused; one at the limit
    // reads. The streams repeat the record of a middle macro of a chain (whose shared parts the
    // first record wrote in full), found from the writes of chains of one, two and three.
    TSModul* outer = s.Create(MT_Macro);
    TSModul* inner = outer;
    for (int level = 1; level < 4; ++level)
        inner = s.Create(inner, MT_Macro);
    const std::vector<uint8_t> four = WriteTree(*outer);
    const std::vector<uint8_t> three = WriteTree(*Child(outer, 0));
    const std::size_t two = WriteTree(*Child(Child(outer, 0), 0)).size();
    const std::size_t middleAt = WriteTree(*inner).size();
    const std::size_t middle = three.size() - two;
    const auto nested = [&](int macros) {
        const auto from = three.begin() + static_cast<std::ptrdiff_t>(middleAt);
        const auto to = from + static_cast<std::ptrdiff_t>(middle);
        std::vector<uint8_t> bytes(three.begin(), to);
        for (int level = 3; level < macros; ++level)
            bytes.insert(bytes.end(), from, to);
        bytes.insert(bytes.end(), to, three.end());
        return bytes;
    };
    ASSERT_EQ(nested(4), four);
    TSModul* read = nullptr;
    deepstructure::RunOnSmallStack([&] {
        try {
            Paste(s, s.top.get(), nested(kMaxModuleTreeDepth + 1));
            ADD_FAILURE() << "a chain beyond the limit read";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("Not a valid"), std::string::npos) << e.what();
        }
        read = Paste(s, s.top.get(), nested(kMaxModuleTreeDepth));
    });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(deepstructure::ChainOf(read).size(), static_cast<std::size_t>(kMaxModuleTreeDepth));
}

TEST_F(InstalledTreeIO, TypesWhoseDataIsNotReadYetAreRefused) {
    std::vector<uint8_t> record = ConstantRecord(s);
    const std::size_t type = 16 + 4 + 4 + 6;
    for (int32_t t :
         {int32_t{MT_GrainCloud}, int32_t{MT_Tapedeck1Ch}, int32_t{MT_Tapedeck2Ch}, int32_t{MT_CloudDelay}}) {
        std::vector<uint8_t> bytes = record;
        PutInt(bytes, type, static_cast<uint32_t>(t));
        EXPECT_NE(ErrorOf(s, bytes).find("Not a valid"), std::string::npos) << t;
    }
    // A tape deck writes its record with the tape part now.
    TSModul* deck = s.top->CreateModule(MT_Tapedeck1Ch);
    ASSERT_NE(deck, nullptr);
    MemoryFile file;
    file.create(3, 0, 4096);
    EXPECT_NO_THROW(deck->WriteRecord(file, TreeWriteMode::Whole, nullptr));
    ReleaseDetachedModule(deck);
}

// Reads a tree from the stream into a new module below the structure, as a paste reads it, and
// releases the module again. The reader's messages of newer and damaged records come out as the
// refusal the sweep counts.
void ReadAndRelease(TSModul* structure, TInOut& stream) {
    auto* module = new TSModul(structure->mpEnsemble, structure);
    try {
        GetModuleTreeIO().readTree(*module, stream, 0, 1, 0, 0, 0);
    } catch (const std::logic_error& error) {
        ReleaseDetachedModule(module);
        const std::string text = error.what();
        if (text.rfind("Not a valid", 0) == 0 || text.rfind("This file was saved with a newer", 0) == 0)
            ThrowMessageId(20003);
        throw;
    }
    ReleaseDetachedModule(module);
}

TEST_F(InstalledTreeIO, DamagedTreesReadOrFailWithTheReadersError) {
    TSModul* macro = s.Create(MT_Macro);
    TSModul* constant = s.Create(macro, MT_Constant);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    edittest::AddTerminal(s, s.Create(macro, MT_Macro), MT_In);
    s.Wire(constant, 0, out, 0);
    const std::vector<uint8_t> good = WriteTree(*macro);
    const recordmutation::SweepCount count = recordmutation::Sweep(
        good, [&](MemoryFile& file) { ReadAndRelease(s.top.get(), file); }, {0x01, 0x10, 0x80, 0xFF});
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, static_cast<int>(good.size()));
}

// The flag word, module option and grow minimum of a record read into a new module.
struct ReadBack {
    uint32_t flags = 0;
    int32_t growMin = -1;
    int32_t option = -1;
};

ReadBack ReadRecordBack(EditStructure& s, const std::vector<uint8_t>& bytes, int32_t byteOrder) {
    MemoryFile file;
    recordmutation::Load(file, bytes, byteOrder);
    auto* module = new TSModul(&s.ensemble, s.top.get());
    StreamPass pass(s.ensemble);
    s.ensemble.SetStreamStarted();
    ReadBack back;
    try {
        module->ReadRecord(file, false);
    } catch (...) {
        ReleaseDetachedModule(module);
        throw;
    }
    back.flags = module->mFlags0 | (uint32_t{module->mFlags1} << 8) | (uint32_t{module->mFlags2} << 16);
    back.growMin = module->mNumPortGroups;
    back.option = module->mModuleOption;
    ReleaseDetachedModule(module);
    return back;
}

uint32_t Reversed(uint32_t word) {
    uint32_t out = 0;
    for (int i = 0; i < 32; ++i)
        if ((word >> i) & 1u) out |= 1u << (31 - i);
    return out;
}

void PutWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (bigEndian ? 8 * (3 - i) : 8 * i));
}

TEST_F(InstalledTreeIO, OlderRecordsReadTheFieldsOfTheirVersion) {
    TSModul* constant = s.Create(MT_Constant);
    constant->mNumPortGroups = 3;
    constant->mModuleOption = 1;
    // Default name and info, remote type 1, mode 2, oscillator mode, and the always-active mark
    // that is never kept.
    const uint32_t stored = 0x00084246u;
    const uint32_t expected = (stored | 0x8u) & ~0x80000u;
    // The file's form of that word in a big-endian stream: bits reversed, remote type and mode
    // holding 2 for 1 and 1 for 2.
    const uint32_t reversed = Reversed(0x00084186u);
    struct Case {
        int32_t version;
        int32_t byteOrder;
        int32_t growMin;
        int32_t option;
    };
    const Case cases[] = {
        {357, 0, 3, 1}, {357, 1, 3, 1}, {349, 0, 3, 1}, {340, 0, 3, 0},
        {335, 0, 0, 0}, {330, 0, 0, 0}, {330, 1, 0, 0}, {318, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MemoryFile file;
        file.create(3, 0, 4096);
        file.SetByteOrder(c.byteOrder);
        s.ensemble.SetStreamStarted();
        constant->WriteRecord(file, TreeWriteMode::Whole, nullptr);
        s.ensemble.EndStreamPass();
        std::vector<uint8_t> bytes = Bytes(file);
        const bool big = c.byteOrder != 0;
        PutWord(bytes, 16, ModuleRecordHeader::MakeWord(c.version, 2), big);
        // The record ends with the flag word, the button mode when the type has a panel control,
        // the grow minimum, the option and "]"; older versions end earlier.
        const std::size_t tail = 9 + (constant->GetModDat()->ctrlKind != 0 ? 4 : 0);
        const std::size_t flagsAt = bytes.size() - tail - 4;
        if (big)
            PutWord(bytes, flagsAt, reversed, c.version > 330);
        else
            PutWord(bytes, flagsAt, stored, false);
        if (c.version < 349) bytes.erase(bytes.end() - 5, bytes.end() - 1);
        if (c.version < 337) bytes.erase(bytes.end() - 5, bytes.end() - 1);
        const ReadBack back = ReadRecordBack(s, bytes, c.byteOrder);
        EXPECT_EQ(back.flags, expected) << c.version << "/" << c.byteOrder;
        EXPECT_EQ(back.growMin, c.growMin) << c.version << "/" << c.byteOrder;
        EXPECT_EQ(back.option, c.option) << c.version << "/" << c.byteOrder;
    }
}

TEST_F(InstalledTreeIO, WiresWithoutAnExistingSourceReadAsUnconnected) {
    TSModul* macro = s.Create(MT_Macro);
    TSModul* constant = s.Create(macro, MT_Constant);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    s.Wire(constant, 0, out, 0);
    const std::vector<uint8_t> good = WriteTree(*macro);
    // The connected input record: its source child and output follow the tag, version, kind, slot.
    const std::string tag = "KInPort";
    std::size_t sourceAt = 0;
    for (auto it = good.begin(); (it = std::search(it, good.end(), tag.begin(), tag.end())) != good.end();
         ++it) {
        const std::size_t at = static_cast<std::size_t>(it - good.begin()) + tag.size() + 4 + 8;
        if (good[at] != 0xFF) sourceAt = at;
    }
    ASSERT_NE(sourceAt, 0u);
    ASSERT_NE(WiresOf(Load(s, s.top.get(), good)).size(), 0u);
    const std::pair<uint32_t, uint32_t> sources[] = {
        {0xFFFFFFFDu, 0}, {0, 0xFFFFFFFEu}, {0x80000000u, 0x80000000u}, {2, 0}, {0, 1}, {1, 0}};
    for (const auto& [child, output] : sources) {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, sourceAt, child);
        PutInt(bytes, sourceAt + 4, output);
        TSModul* read = Load(s, s.top.get(), bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(WiresOf(read).empty()) << child << "/" << output;
        EXPECT_EQ(Child(read, 1)->mppInPort[0]->mSourceChild, -1) << child << "/" << output;
    }
}

// Single and Diffuser Delays that a stream stored with one-voice port kinds read with the kinds
// they are made with: one value per voice, and Dffs an event input; a variable port keeps whether
// it carried audio or events.
TEST_F(InstalledTreeIO, DelayLinePortsReadWithOneValuePerVoice) {
    TSModul* macro = s.Create(MT_Macro);
    TSModul* single = s.Create(macro, MT_SingleDelay);
    TSModul* diffuser = s.Create(macro, MT_DiffuserDelay);
    // The kinds the stream stores.
    const PortKind storedSingle[] = {PK_MonoEvent, PK_MonoAudio},
                   storedDiffuser[] = {PK_MonoAudio, PK_MonoAudio, PK_MonoAudio};
    for (int i = 0; i < 2; ++i)
        single->mppInPort[i]->mKind = storedSingle[i];
    for (int i = 0; i < 3; ++i)
        diffuser->mppInPort[i]->mKind = storedDiffuser[i];
    single->mppOutPort[0]->mKind = PK_MonoAudio;
    diffuser->mppOutPort[0]->mKind = PK_MonoAudio;

    TSModul* read = Load(s, s.top.get(), WriteTree(*macro));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mNumChildren, 2);
    const TSModul* readSingle = Child(read, 0);
    const TSModul* readDiffuser = Child(read, 1);
    ASSERT_EQ(readSingle->mType, MT_SingleDelay);
    EXPECT_EQ(readSingle->mppInPort[0]->mKind, PK_PolyEvent);
    EXPECT_EQ(readSingle->mppInPort[1]->mKind, PK_PolyAudio);
    EXPECT_EQ(readSingle->mppOutPort[0]->mKind, PK_PolyAudio);
    ASSERT_EQ(readDiffuser->mType, MT_DiffuserDelay);
    EXPECT_EQ(readDiffuser->mppInPort[0]->mKind, PK_PolyAudio);
    EXPECT_EQ(readDiffuser->mppInPort[1]->mKind, PK_PolyEvent);
    EXPECT_EQ(readDiffuser->mppInPort[2]->mKind, PK_PolyAudio);
    EXPECT_EQ(readDiffuser->mppOutPort[0]->mKind, PK_PolyAudio);
    // Dffs is served as the diffusion's event input.
    EXPECT_EQ(readDiffuser->mppInPort[1]->mSlot, 62);
}

class ModuleRecordFixture : public InstalledTreeIO {
protected:
    std::vector<uint8_t> Fixture(const std::string& name) {
        const std::string folder = testfolders::FromEnv("TESSORN_MODULE_RECORD_FIXTURES");
        if (folder.empty()) {
            ADD_FAILURE() << "TESSORN_MODULE_RECORD_FIXTURES is not set: run the tests through ctest";
            return {};
        }
        std::ifstream file(folder + "/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
};

TEST_F(ModuleRecordFixture, AMacroTreeOfTheIndependentWriterReadsAndWritesTheSameBytes) {
    const std::vector<uint8_t> expected = Fixture("macro_tree_le.bin");
    ASSERT_FALSE(expected.empty());
    TSModul* macro = Load(s, s.top.get(), expected);
    ASSERT_NE(macro, nullptr);
    ASSERT_EQ(macro->mNumChildren, 1);
    EXPECT_EQ(Child(macro, 0)->mName, TStr("Inner"));
    const std::vector<uint8_t> again = WriteTree(*macro);
    EXPECT_TRUE(again == expected) << "differ at " << FirstDifference(again, expected) << " of "
                                   << expected.size();

    // Our own macro of the same content gives the same bytes.
    TSModul* own = s.Create(MT_Macro);
    s.Create(own, MT_Macro)->Rename(TStr("Inner"));
    const std::vector<uint8_t> ours = WriteTree(*own);
    EXPECT_TRUE(ours == expected) << "differ at " << FirstDifference(ours, expected) << " of "
                                  << expected.size();
}

} // namespace
