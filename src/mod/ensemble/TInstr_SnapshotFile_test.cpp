// Snapshot files of an instrument's bank: the bytes of an independent writer
// (testdata/make_snapshot_files.py), round trips in both byte orders, the question when the bank
// has too few free slots, the older versions, damaged files, and the save and open dialogs.
#include "TInstr.h"

#include "Common/Message_GP.h"
#include "EditTestSupport_test.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "MessageRecorder.h"
#include "RecordMutation_test.h"
#include "Settings.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"
#include "TestFolders_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using edittest::EditStructure;
using recordmutation::BytesOf;
using recordmutation::Load;

// Named: the test files are compiled in batches, where another file's helpers may share a name.
namespace snapshotfiletest {

// Repeats the reader's question word for word; TooFewFreeSlotsAskWhereToLoad compares the whole
// text, so a change of wording has to be made in both places.
constexpr const char* kQuestion = "Not enough storage locations in this bank! Load into a new bank?";

// Without the environment variable the failure is recorded and the bare name returned, so a caller
// goes on and fails on opening it. On Windows the slashes are turned round, so a name with a
// folder in it, such as "saves/Lead.ssf", works there too.
std::string FixturePath(const std::string& name) {
    const std::string folder = testfolders::FromEnv("TESSORN_SNAPSHOT_FILE_FIXTURES");
    if (folder.empty()) {
        ADD_FAILURE() << "TESSORN_SNAPSHOT_FILE_FIXTURES is not set: run the tests through ctest, which "
                         "writes the files with src/mod/testdata/make_snapshot_files.py first";
        return name;
    }
#if defined(_WIN32)
    std::string path = folder + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
#else
    return folder + "/" + name;
#endif
}

// Uses EXPECT because ASSERT cannot leave a function that returns a value. A file that cannot be
// opened gives an empty vector, and the failure names its path.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Fixture(const std::string& name) {
    return FileBytes(FixturePath(name));
}

// The composed text of a message id, for comparison with what() of a thrown error and with the
// text of a recorded box.
std::string MessageText(unsigned id) {
    return TMessageText(id).Compose().GetText();
}

// What a snapshot file can change: the current bank's slots and the stored values of the controls.
struct BankState {
    std::vector<std::string> names;
    std::vector<int32_t> used, voices, third;
    std::vector<float> spread;
    // One row per axis in the order State() pushes them: 0 the Fader, 1 the X and 2 the Y of the
    // XY.
    std::vector<std::vector<float>> values;
    // Compares member by member and floats exactly, without tolerance, so one altered slot is
    // enough to make two states differ.
    bool operator==(const BankState&) const = default;
};

// The instruments live in the edit structure s. The tests fill them from files, take a State()
// before the step under test and compare it afterwards. A test that runs several cases makes a new
// instrument for each where slots left by the last one would blur the result.
class SnapshotFiles : public ::testing::Test {
protected:
    // An instrument of the file's layout: a Fader (snapshot id 0) and an XY (snapshot id 1).
    struct Instrument {
        TSModul* module;
        TSModul* fader;
        TSModul* xy;
        TInstr* instr() const { return module->mpInstr; }
    };
    // The files address these controls by id: the Fader is stored as 0 + 2000 = 2000, the XY as 1
    // + 102000 = 102001. An instrument whose controls got other ids would have those records
    // dropped on reading.
    Instrument MakeInstrument() {
        TSModul* module = s.Create(MT_Instrument);
        TSModul* fader = s.Create(module, MT_Fader);
        TSModul* xy = s.Create(module, MT_XY);
        return {module, fader, xy};
    }

    // The byte order must be set before writing, because the numbers are laid out as they go into
    // the stream. 0 is the little-endian order of the "le" files.
    static std::vector<uint8_t> Written(const TInstr* instr, int32_t byteOrder = 0) {
        MemoryFile file;
        file.create(QX::GP::kModeReadWrite, 0, 1024);
        file.SetByteOrder(byteOrder);
        instr->WriteBankFile(file);
        // The position after the write is taken as the length and the bytes are resized to it, so
        // spare room in the memory file cannot enter a comparison.
        const auto written = static_cast<size_t>(file.getPosition());
        std::vector<uint8_t> bytes = BytesOf(file);
        bytes.resize(written);
        return bytes;
    }
    // Returns the number of slot records in the file, not the number stored: ten records read at
    // slot 120 give 10 even when the user cancels.
    static int32_t Read(TInstr* instr, const std::vector<uint8_t>& bytes, int32_t first,
                        int32_t byteOrder = 0) {
        MemoryFile file;
        Load(file, bytes, byteOrder);
        return instr->ReadBankFile(file, first);
    }

    // Reads the current array of the source, so the answer depends on which bank is selected. The
    // array must exist, as there is no null check here.
    static float Stored(const TSrcVar* source, int32_t slot) { return source->GetCurrentSnapValues()[slot]; }

    // Describes the current bank only; to check another bank, select it first. The loops run over
    // all slots of the arrays, including 128 and 129, which lie beyond those a file may fill.
    static BankState State(const Instrument& in) {
        BankState state;
        const TSnapBank* bank = in.instr()->GetCurrentBank();
        for (int32_t slot = 0; slot < TSnapBank::kSlots; ++slot) {
            state.names.push_back(bank->mSnapName[slot].GetText());
            state.used.push_back(bank->mUsed[slot]);
            state.voices.push_back(bank->mUnisonVoices[slot]);
            state.third.push_back(bank->mThirdVoiceCount[slot]);
            state.spread.push_back(bank->mUnisonSpread[slot]);
        }
        // This order fixes the row numbers of BankState::values.
        for (const TSrcVar* source : {in.fader->mpSrcVar, in.xy->mpSrcVar, in.xy->mpSrcVar2}) {
            const float* values = source->GetCurrentSnapValues();
            state.values.emplace_back(values, values + TSrcVar::kSlots);
        }
        return state;
    }

    EditStructure s;
    // Must stay below s: members are initialised in the order of their declaration, and
    // MakeInstrument() already creates modules in s.
    Instrument a = MakeInstrument();
};

// The tag selects the fixture by its file name, and byteOrder is the matching setting of the
// stream; the two have to agree or the numbers are read with their bytes reversed.
struct Order {
    const char* tag;
    int32_t byteOrder;
};
constexpr Order kOrders[] = {{"le", 0}, {"be", TInOut::kBigEndian}};

TEST_F(SnapshotFiles, UsedSlotsAreWrittenAsTheIndependentWriterDoesAndReadBackByteForByte) {
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.tag);
        // A new instrument for each byte order, so the second pass cannot succeed on slots that
        // the first one filled.
        Instrument in = MakeInstrument();
        const std::string tag = order.tag;
        // Two single snapshots put into slots 2 and 5.
        EXPECT_EQ(Read(in.instr(), Fixture("slot2_" + tag + ".ssf"), 2, order.byteOrder), 1);
        EXPECT_EQ(Read(in.instr(), Fixture("slot5_" + tag + ".ssf"), 5, order.byteOrder), 1);
        const TSnapBank* bank = in.instr()->GetCurrentBank();
        struct Slot {
            int32_t slot;
            const char* name;
            int32_t voices, third;
            float spread, fader, x, y;
        };
        // The floats are sums of powers of two, such as 0.875 = 1/2 + 1/4 + 1/8, and so exact in
        // binary; that is why EXPECT_EQ can be used on them.
        for (const Slot& c : {Slot{2, "Soft", 2, 1, 0.25f, 0.25f, 0.5f, 0.125f},
                              Slot{5, "Loud", 3, 2, 0.5f, 0.75f, 1.0f, 0.875f}}) {
            SCOPED_TRACE(c.slot);
            EXPECT_STREQ(bank->mSnapName[c.slot].GetText(), c.name);
            EXPECT_EQ(bank->mUsed[c.slot], 1);
            EXPECT_EQ(bank->mUnisonVoices[c.slot], c.voices);
            EXPECT_EQ(bank->mThirdVoiceCount[c.slot], c.third);
            EXPECT_EQ(bank->mUnisonSpread[c.slot], c.spread);
            EXPECT_EQ(Stored(in.fader->mpSrcVar, c.slot), c.fader);
            EXPECT_EQ(Stored(in.xy->mpSrcVar, c.slot), c.x);
            EXPECT_EQ(Stored(in.xy->mpSrcVar2, c.slot), c.y);
        }
        // Each file holds one record and so may touch one slot; the neighbours have to stay
        // unused.
        for (int32_t slot : {0, 1, 3, 4, 6})
            EXPECT_EQ(bank->mUsed[slot], 0) << slot;

        // Count 2, two slot records, two values per control (and the XY's Y values after its X).
        const std::vector<uint8_t> bytes = Written(in.instr(), order.byteOrder);
        // Slot numbers are not part of the file. The writer collects the used slots in ascending
        // order, so slots 2 and 5 become records 0 and 1.
        EXPECT_EQ(bytes, Fixture("bank_" + tag + ".ssf"));

        // Into another instrument with the same ids (from its first slot on) and out again.
        Instrument other = MakeInstrument();
        // The records now land in slots 0 and 1 instead of 2 and 5, yet the bytes written must be
        // the same, since only the order of the used slots counts.
        EXPECT_EQ(Read(other.instr(), bytes, 0, order.byteOrder), 2);
        EXPECT_EQ(Written(other.instr(), order.byteOrder), bytes);
    }
}

// With no used slot the writer still puts one zero after each control's id, and nothing for a Y
// axis. The reader mirrors this by taking max(count, 1) values for X and reading Y only when the
// count is above 0.
TEST_F(SnapshotFiles, AnEmptyBankWritesOneZeroPerControlAndReadingItChangesNothing) {
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.tag);
        Instrument in = MakeInstrument();
        const std::vector<uint8_t> empty = Fixture(std::string("empty_") + order.tag + ".ssf");
        EXPECT_EQ(Written(in.instr(), order.byteOrder), empty);
        // Puts something into the bank first, so that "changes nothing" is tested on a bank with
        // content to lose.
        Read(in.instr(), Fixture(std::string("slot2_") + order.tag + ".ssf"), 2, order.byteOrder);
        const BankState before = State(in);
        EXPECT_EQ(Read(in.instr(), empty, 0, order.byteOrder), 0);
        EXPECT_EQ(State(in), before);
    }
    // The question about free slots is only asked for a count above 0, and the single record read
    // at slot 2 fits, so no box may appear in either pass.
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

TEST_F(SnapshotFiles, UnknownFormatsAndNewerVersionsAreRefused) {
    Read(a.instr(), Fixture("slot2_le.ssf"), 2);
    const BankState before = State(a);
    const std::vector<uint8_t> good = Fixture("bank_le.ssf");
    struct Case {
        const char* name;
        size_t at;      // byte changed
        uint8_t value;  // its new value
        unsigned error; // message thrown
        bool box;       // the message is shown first
    };
    // Offset of the version's lowest byte: tag length (4) and 34 characters, name length (4) and
    // 16 characters, and the length of the empty string (4), 62 in all. The file is little-endian,
    // so version 358 = 0x166 begins with byte 0x66 here.
    const size_t version = 4 + 34 + 4 + 16 + 4;
    // The third case lowers the tag's stored length from 34 to 33, so the tag read lacks its last
    // character. A wrong tag is thrown without a box; a newer version is shown in a box and then
    // thrown with the same message.
    const Case cases[] = {
        {"last character of the tag", 4 + 33, 's', 20014, false},
        {"first character of the tag", 4, 'k', 20014, false},
        {"tag one character short", 0, 33, 20014, false},
        {"version 358", version, 0x66, 20004, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tessorn::testing::clearRecordedMessages();
        // Each case damages a fresh copy, so exactly one byte differs from the good file.
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        try {
            Read(a.instr(), bytes, 0);
            ADD_FAILURE() << "read";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), MessageText(c.error));
        }
        const auto& boxes = tessorn::testing::recordedMessages();
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes[0].text, MessageText(20004));
        }
        EXPECT_EQ(State(a), before);
    }
    // The newest version itself reads.
    std::vector<uint8_t> bytes = good;
    // 0x165 is 357, one below the refused 358, which pins the limit from both sides.
    bytes[version] = 0x65;
    EXPECT_EQ(Read(a.instr(), bytes, 0), 2);
}

// Ten records from slot 120 would need slots up to 129, while a file may fill only 0 to 127, so
// the reader has to ask. The three cases give the three answers to the same file and starting
// slot.
TEST_F(SnapshotFiles, TooFewFreeSlotsAskWhereToLoad) {
    const std::vector<uint8_t> ten = Fixture("ten.ssf");
    struct Case {
        const char* name;
        int answer;
        bool newBank;
        int32_t firstSlot; // where "Ten 0" lands; -1: nowhere
        // For "No" this is 128 - 120 = 8: the last two records are read, to keep the stream in
        // step, and dropped.
        int32_t loaded;    // how many load
    };
    const Case cases[] = {
        {"Yes: slots 0..9 of a new bank", QX::GP::kResultYes, true, 0, 10},
        {"No: slots 120..127, the rest dropped", QX::GP::kResultNo, false, 120, 8},
        {"Cancel: nothing", QX::GP::kResultCancel, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument in = MakeInstrument();
        TInstr* instr = in.instr();
        // Gives the old bank a snapshot, so that the later comparisons can show whether it was
        // kept.
        Read(instr, Fixture("slot2_le.ssf"), 2);
        const BankState before = State(in);
        const int32_t row = instr->GetCurrentBankRow();
        tessorn::testing::clearRecordedMessages();
        // The answer has to be queued before the read, because the box is opened and answered
        // inside ReadBankFile().
        tessorn::testing::answerNextMessage(c.answer);
        // The load into slot 2 has already marked the ensemble as changed. Resetting that here
        // makes IsSaved() below speak for the second read alone.
        instr->mpEnsemble->MarkSaved();
        // The return value is the file's count for all three answers, so a caller cannot tell from
        // it whether anything was stored.
        EXPECT_EQ(Read(instr, ten, 120), 10);
        EXPECT_EQ(instr->mpEnsemble->IsSaved(), c.loaded == 0) << "loaded snapshots count as a change";
        const auto& boxes = tessorn::testing::recordedMessages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kQuestion);
        EXPECT_EQ(boxes[0].buttons, QX::GP::kButtonsYesNoCancel);
        EXPECT_EQ(instr->GetBankCount(), c.newBank ? 2 : 1);
        EXPECT_EQ(instr->GetCurrentBankRow() != row, c.newBank);
        if (c.firstSlot < 0) {
            EXPECT_EQ(State(in), before);
            continue;
        }
        const TSnapBank* bank = instr->GetCurrentBank();
        // Record k carries k/10 for the Fader, k/20 for X and k/40 for Y. Record 7, for instance,
        // holds 0.7, 0.35 and 0.175 and lands in slot 7 of a new bank or in slot 127 of the old
        // one.
        for (int32_t k = 0; k < c.loaded; ++k) {
            const int32_t slot = c.firstSlot + k;
            EXPECT_EQ(bank->mSnapName[slot].GetText(), "Ten " + std::to_string(k)) << slot;
            EXPECT_EQ(bank->mUsed[slot], 1) << slot;
            EXPECT_EQ(Stored(in.fader->mpSrcVar, slot), static_cast<float>(k / 10.0)) << slot;
            EXPECT_EQ(Stored(in.xy->mpSrcVar, slot), static_cast<float>(k / 20.0)) << slot;
            EXPECT_EQ(Stored(in.xy->mpSrcVar2, slot), static_cast<float>(k / 40.0)) << slot;
        }
        if (c.newBank) {
            // The first slot after the ten records shows that nothing was written past them.
            EXPECT_EQ(bank->mUsed[10], 0);
            // The bank that was current keeps what it had.
            instr->SelectSnapBank(instr->GetBank(row), false);
            // State() and the stored values follow the current bank, so this comparison is only
            // meaningful after the old bank was selected again.
            EXPECT_EQ(State(in), before);
        } else {
            // Slots 128 and 129 (the captured values, the spare) are not the file's to fill.
            BankState after = State(in);
            for (int32_t slot : {128, 129}) {
                EXPECT_EQ(after.used[slot], before.used[slot]);
                EXPECT_EQ(after.names[slot], before.names[slot]);
                for (size_t v = 0; v < after.values.size(); ++v)
                    EXPECT_EQ(after.values[v][slot], before.values[v][slot]);
            }
            // The snapshot loaded earlier lies outside 120..127 and has to survive the "No"
            // answer.
            EXPECT_EQ(after.names[2], "Soft");
        }
    }
}

// A record whose id finds no control must still have its values taken from the stream; otherwise
// the reader would take the next value for the id of the following record and the known controls
// would get wrong numbers.
TEST_F(SnapshotFiles, ValuesOfAnUnknownControlAreSkipped) {
    EXPECT_EQ(Read(a.instr(), Fixture("unknown_control.ssf"), 0), 2);
    EXPECT_EQ(Stored(a.fader->mpSrcVar, 0), 0.25f);
    EXPECT_EQ(Stored(a.fader->mpSrcVar, 1), 0.5f);
    EXPECT_EQ(Stored(a.xy->mpSrcVar, 0), 0.75f);
    EXPECT_EQ(Stored(a.xy->mpSrcVar, 1), 1.0f);
    EXPECT_EQ(Stored(a.xy->mpSrcVar2, 0), 0.0f);
    EXPECT_EQ(Stored(a.xy->mpSrcVar2, 1), 0.5f);
    EXPECT_STREQ(a.instr()->GetCurrentBank()->mSnapName[1].GetText(), "B");
}

TEST_F(SnapshotFiles, OlderVersionsReadAsTheyWereWritten) {
    // The expected values are computed with the sources of the fixture's own instrument, while
    // each file is read into a new one; both are built by MakeInstrument().
    const TSrcVar* fader = a.fader->mpSrcVar;
    const TSrcVar* x = a.xy->mpSrcVar;
    const TSrcVar* y = a.xy->mpSrcVar2;
    struct Slot {
        const char* name;
        int32_t used, voices, third;
        float spread;
    };
    struct Case {
        const char* file;
        std::vector<Slot> slots;
        std::vector<float> fader, x, y; // empty: not in the file
    };
    // Before version 342 voices, third count, used flag and spread share one word. The spread is
    // its low 16 bits times 0.0005, so 500 gives 0.25. The third count has six bits, so 63 fills
    // its field completely and must not spill over into the used flag above it, which is 0 in that
    // record.
    const Case cases[] = {
        {"v250.ssf",
         {{"Old", 1, 4, 3, 500 * 0.0005f}, {"Older", 1, 1, 1, 0.0f}, {"Unused", 0, 2, 63, 2 * 0.0005f}},
         // A Fader's integers in thousandths; the XY's as 0..127000.
         {fader->MidiToValue(64), 1.0f, 0.0f},
         {1.0f, 0.0f, x->MidiToValue(63)},
         {y->MidiToValue(32), 1.0f, 0.0f}},
        {"v300.ssf", {{"Mid", 1, 1, 1, 0.0f}}, {fader->MidiToValue(64)}, {}, {}},
        {"v330.ssf", {{"Float", 1, 2, 1, 1000 * 0.0005f}}, {0.5f}, {}, {}},
    };
    // The files cover the reader's branches. Below 260 a Fader's integer is multiplied by 1000
    // before the conversion, from 260 on it is converted as it is, and both have to end at
    // MidiToValue(64). From 320 on the value is a float taken as stored, though the slot word is
    // still packed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Instrument in = MakeInstrument();
        const std::vector<float> unset(TSrcVar::kSlots, -1.0f);
        EXPECT_EQ(Read(in.instr(), Fixture(c.file), 0), static_cast<int32_t>(c.slots.size()));
        const TSnapBank* bank = in.instr()->GetCurrentBank();
        for (size_t k = 0; k < c.slots.size(); ++k) {
            const auto slot = static_cast<int32_t>(k);
            EXPECT_STREQ(bank->mSnapName[slot].GetText(), c.slots[k].name);
            EXPECT_EQ(bank->mUsed[slot], c.slots[k].used) << slot;
            EXPECT_EQ(bank->mUnisonVoices[slot], c.slots[k].voices) << slot;
            EXPECT_EQ(bank->mThirdVoiceCount[slot], c.slots[k].third) << slot;
            EXPECT_EQ(bank->mUnisonSpread[slot], c.slots[k].spread) << slot;
        }
        const std::pair<const TSrcVar*, const std::vector<float>*> axes[] = {
            {in.fader->mpSrcVar, &c.fader}, {in.xy->mpSrcVar, &c.x}, {in.xy->mpSrcVar2, &c.y}};
        // A control without a record in the file is not touched by the reader, so its slots must
        // still hold the -1 of a new instrument, not 0.
        for (const auto& [source, expected] : axes) {
            for (size_t k = 0; k < c.slots.size(); ++k)
                EXPECT_EQ(Stored(source, static_cast<int32_t>(k)), expected->empty() ? -1.0f : (*expected)[k])
                    << k;
        }
    }
}

// The file names the Fader's id twice, with 0.25 and then 0.75. The first record goes to the
// control carrying the id, the second to the control that the instrument's list of renumbered ids
// gives for it.
TEST_F(SnapshotFiles, RepeatedIdsOfOldFilesGoToTheControlsTheyWereRenumberedTo) {
    const std::vector<uint8_t> v345 = Fixture("v345.ssf");
    struct Case {
        const char* name;
        bool renumbered;
    };
    for (const Case& c : {Case{"renumbered", true}, Case{"not renumbered", false}}) {
        SCOPED_TRACE(c.name);
        Instrument in = MakeInstrument();
        TSModul* second = s.Create(in.module, MT_Fader);
        // Records that the Fader's id was renumbered to that of the second Fader. Without this
        // entry the repeated record finds no control: the second Fader keeps -1, and the first
        // must keep 0.25 and not be overwritten with 0.75.
        if (c.renumbered) in.instr()->RegisterSnapshotId(in.fader->mSnapId, second->mSnapId);
        EXPECT_EQ(Read(in.instr(), v345, 0), 1);
        EXPECT_EQ(Stored(in.fader->mpSrcVar, 0), 0.25f);
        EXPECT_EQ(Stored(second->mpSrcVar, 0), c.renumbered ? 0.75f : -1.0f);
    }
}

// The reader collects slot records and values in temporaries and applies them only after the last
// control record was read. This sweep runs it over altered copies of a good file to check that a
// refusal at whatever point leaves the bank untouched.
TEST_F(SnapshotFiles, DamagedFilesAreRefusedAndLeaveTheBankAsItWas) {
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.tag);
        Instrument in = MakeInstrument();
        Read(in.instr(), Fixture(std::string("slot5_") + order.tag + ".ssf"), 5, order.byteOrder);
        int refusedOtherwise = 0;
        const auto count = recordmutation::Sweep(
            Fixture(std::string("bank_") + order.tag + ".ssf"),
            [&](TInOut& file) {
                // Taken anew for each altered file, because one that still reads changes the bank
                // and with it the state the next refusal must preserve.
                const BankState before = State(in);
                try {
                    in.instr()->ReadBankFile(file, 0);
                } catch (const std::logic_error& error) {
                    EXPECT_EQ(State(in), before);
                    const std::string text = error.what();
                    // Unknown format and newer version are counted here; other errors are passed
                    // on to Sweep.
                    if (text != MessageText(20014) && text != MessageText(20004)) throw;
                    ++refusedOtherwise;
                }
            },
            {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}, order.byteOrder);
        // All three outcomes must occur, or the sweep could pass without having exercised a
        // refusal at all.
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
        EXPECT_GT(refusedOtherwise, 0);
    }
}

// An observer whose file dialogs answer the name the test gives.
class DialogController : public DocumentObserver {
public:
    bool OpenFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) override {
        return Answer(title, name, fileType);
    }
    bool SaveFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) override {
        return Answer(title, name, fileType);
    }
    // Stands in for both dialogs. The title, proposed name and type are noted before the answer is
    // looked at, so a cancelled dialog is recorded too, and before name is cleared, which would
    // lose the proposal.
    bool Answer(const char* title, QX::GP::FileName& name, int32_t fileType) {
        titles.push_back(title);
        proposed.push_back(name.fileName());
        types.push_back(fileType);
        if (answer.empty()) return false;
        const std::filesystem::path chosen(answer);
        name.clear();
        name.setParentDirectory(chosen.parent_path().string());
        name.setFileName(chosen.filename().string());
        return true;
    }
    // The path the user would choose; empty means Cancel, which is also the state at the start.
    std::string answer;
    std::vector<std::string> titles, proposed;
    std::vector<int32_t> types;
};

TEST(SnapshotFileType, TheApplicationRegistersItUnderItsNames) {
    // The file types are shared by the whole process, so the test stops them at its end only if it
    // was the one that started them.
    const bool startTypes = !QX::GP::FileTypeManager::isStarted();
    if (startTypes) {
        ASSERT_TRUE(QX::GP::FileTypeManager::init());
    }
    // The mark ties together what is registered up to endRegistration(), so the test can take out
    // its own type again and leave others alone.
    const auto mark = QX::GP::FileTypeManager::beginRegistration();
    TInstr::RegisterSnapshotFileType();
    QX::GP::FileTypeManager::endRegistration(mark);
    // Looked up in capitals on purpose: the type is registered as "ssf", and the search has to
    // ignore case.
    const QX::GP::FileType* type = QX::GP::FileTypeManager::findTypeByExtension("SSF").get();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name(), "Snapshot File");
    EXPECT_EQ(type->pluralName(), "Snapshot Files");
    EXPECT_EQ(type->extensions(), std::vector<std::string>{"ssf"});
    QX::GP::FileTypeManager::removeRegistration(mark);
    // After the removal the lookup gives a type named "Unknown" and not null, so its name is what
    // has to be checked.
    EXPECT_EQ(QX::GP::FileTypeManager::findTypeByExtension("ssf").get()->name(), "Unknown");
    if (startTypes) QX::GP::FileTypeManager::exit();
}

TEST_F(SnapshotFiles, SaveAndOpenGoThroughTheDialogsAndASaveNeverLosesTheFile) {
    // The platform's file types, as the program starts them.
    const bool startTypes = !QX::GP::FileTypeManager::isStarted();
    if (startTypes) {
        ASSERT_TRUE(QX::GP::FileTypeManager::init());
    }
    // Puts itself in place of the ensemble's observer for the length of the test. The destructor
    // undoes this, so the old observer comes back and the file types are stopped even when an
    // ASSERT leaves the test early.
    struct Dialogs : DialogController {
        Dialogs(TEnsemble& ensemble, bool stopTypes)
            : ensemble(ensemble), controller(ensemble.mpObserver), stopTypes(stopTypes) {
            ensemble.mpObserver = this;
        }
        ~Dialogs() {
            ensemble.mpObserver = controller;
            if (stopTypes) QX::GP::FileTypeManager::exit();
        }
        TEnsemble& ensemble;
        DocumentObserver* controller;
        bool stopTypes;
    } dialogs(s.ensemble, startTypes);
    a.module->mName = "Lead";
    TInstr* instr = a.instr();
    Read(instr, Fixture("slot2_le.ssf"), 2);
    Read(instr, Fixture("slot5_le.ssf"), 5);

    // Cancelled: nothing written.
    EXPECT_FALSE(instr->SaveBankFile());
    ASSERT_EQ(dialogs.titles.size(), 1u);
    EXPECT_EQ(dialogs.titles[0], "Save Snapshots");
    // The proposal is the instrument's name, a space and the name of the current bank.
    EXPECT_EQ(dialogs.proposed[0], "Lead Bank 1");
    EXPECT_EQ(dialogs.types[0], kFileKindSsf);

    // Over an existing file: replaced by the bank's file. Files of the user named like the
    // temporary file and the moved-aside target stay as they were; nothing else is left behind.
    const std::string path = FixturePath("saves/Lead.ssf");
    // The saves folder must already exist, since an ofstream creates the file but no folder.
    for (const char* suffix : {"", ".tmp", ".bak"})
        std::ofstream(path + suffix, std::ios::binary) << "old contents";
    dialogs.answer = path;
    EXPECT_TRUE(instr->SaveBankFile());
    EXPECT_EQ(FileBytes(path), Fixture("bank_le.ssf"));
    for (const char* suffix : {".tmp", ".bak"}) {
        const std::vector<uint8_t> kept = FileBytes(path + suffix);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents") << suffix;
    }
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        saved.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before the comparison.
    // The exact list also reveals a temporary file left behind under another name.
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"Lead.ssf", "Lead.ssf.bak", "Lead.ssf.tmp"}));

    // A file that cannot be written is reported, and nothing is made.
    dialogs.answer = FixturePath("saves/missing/Lead.ssf");
    // The target's folder does not exist, so the save fails, and the error has to reach the caller
    // of SaveBankFile().
    EXPECT_THROW(instr->SaveBankFile(), std::logic_error);
    EXPECT_FALSE(std::filesystem::exists(FixturePath("saves/missing")));

    // Open: read from the first free slot on.
    Instrument other = MakeInstrument();
    dialogs.answer = path;
    // Drops the titles of the earlier save dialogs, so the next check sees the open dialog alone.
    dialogs.titles.clear();
    EXPECT_TRUE(other.instr()->OpenBankFile());
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Open Snapshots"});
    EXPECT_STREQ(other.instr()->GetCurrentBank()->mSnapName[0].GetText(), "Soft");
    EXPECT_STREQ(other.instr()->GetCurrentBank()->mSnapName[1].GetText(), "Loud");
    // The first free slot of a new instrument is 0, so the snapshots sit in slots 0 and 1; writing
    // them gives the same file as from slots 2 and 5.
    EXPECT_EQ(Written(other.instr()), Fixture("bank_le.ssf"));
}

} // namespace snapshotfiletest
