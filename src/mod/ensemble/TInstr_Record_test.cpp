// The instrument part of instrument module records: the bytes of an independent writer
// (testdata/make_instrument_parts.py), round trips, the older versions and damaged parts; and the
// small instrument and ensemble operations around panels and MIDI ports.
#include "InstrTestSupport_test.h"
#include "PanelPictureTestSupport_test.h"
#include "RecordMutation_test.h"
#include "SharedBmp.h"
#include "TestFolders_test.h"

#include "ModuleTypeId.h"
#include "RealtimeScope.h"
#include "TInOut.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using enstest::AddChild;
using recordmutation::BytesOf;
using recordmutation::Load;

namespace instrrecordtest {

// The version of the module records this program writes.
constexpr int32_t kCurrentRecordVersion = 357;

// Loads one generated file from the folder named by the environment variable. A missing variable
// or file is recorded as a failure without stopping the test, which goes on with an empty vector.
std::vector<uint8_t> Fixture(const std::string& name) {
    const char* folder = std::getenv("TESSORN_INSTRUMENT_FIXTURES");
    if (folder == nullptr || *folder == 0) {
        ADD_FAILURE() << "TESSORN_INSTRUMENT_FIXTURES is not set: run the tests through ctest, which writes "
                         "the files with src/mod/testdata/make_instrument_parts.py first";
        return {};
    }
    const std::string path = testfolders::ForThisBuild(std::string(folder) + "/" + name);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    // The empty braces make a default stream iterator, which marks the end of the stream, so the
    // file is read to its last byte.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Written(const TInstr& instr) {
    MemoryFile file;
    file.create(QX::GP::kModeReadWrite, 0, 4096);
    instr.Write(file);
    // The position after Write is the length of the part. Cutting the bytes to it keeps unused
    // buffer space out of the comparisons.
    const auto size = static_cast<size_t>(file.getPosition());
    std::vector<uint8_t> bytes = BytesOf(file);
    bytes.resize(size);
    return bytes;
}

// Reads the part as the module reader does for a record of the version; answers the bytes left.
int64_t ReadPart(TInstr& instr, const std::vector<uint8_t>& bytes, int32_t version) {
    // TInstr::Read takes the record version from its module and not from the data, so the version
    // has to be set before the call.
    instr.mpModule->mFileVersion = version;
    MemoryFile file;
    Load(file, bytes);
    instr.Read(file);
    return file.RemainingBytes();
}

// Overwrites four bytes, lowest first: 16 becomes 10 00 00 00 in hex. The cast to unsigned turns
// -1 into four FF bytes, and at() throws if an offset lies outside the part.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int n = 0; n < 4; ++n)
        bytes.at(at + n) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * n));
}

// Takes the vector by value, so the caller's bytes stay as they are.
std::vector<uint8_t> Without(std::vector<uint8_t> bytes, size_t at, size_t count) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    return bytes;
}

// Offsets in the fixtures: nine colours and the null picture reference come first.
constexpr size_t kPictureAt = 16;
// Four colours (16 bytes), the null picture reference (4) and five colours (20) make 40; the
// instrument version and three automation words bring it to 56.
constexpr size_t kHideNameAt = 56;
// The row index of the first bank follows directly, at 64.
constexpr size_t kBankCountAt = 60;

class InstrRecord : public enstest::InstrTest {
protected:
    // Each call adds another instrument module below the top one, so a test can read into an
    // instrument that still has its default settings.
    TInstr* NewInstrument() { return AddChild(ensemble, Top(), MT_Instrument)->mpInstr; }
};

TEST_F(InstrRecord, ANewInstrumentWritesTheIndependentWritersBytesAndReadsThemBack) {
    Root()->mpModule->mFileVersion = kCurrentRecordVersion;
    // Compared before any setting is touched, so this checks the defaults as well as the layout.
    EXPECT_EQ(Written(*Root()), Fixture("minimal_master.bin"));

    // While the ensemble copies to its clipboard: no automation base, the top is no master.
    Root()->SetBaseAutomationId(7);
    ensemble.SetCopyInProgress(true);
    EXPECT_EQ(Written(*Root()), Fixture("minimal_copy.bin"));
    // Switched off again because the last comparison expects the bytes of a normal write.
    ensemble.SetCopyInProgress(false);

    // The fixture read over changed settings brings the new instrument's back.
    Root()->SetReceiveChannel(5);
    Root()->SetTune(3.0f, false);
    Root()->GetColours().Set(PCC_Grid, 0xFF123456);
    // No bytes left over means that Read consumed exactly what the writer produced; a missed or
    // extra word would show here.
    EXPECT_EQ(ReadPart(*Root(), Fixture("minimal_master.bin"), kCurrentRecordVersion), 0);
    EXPECT_EQ(Root()->GetReceiveChannel(), 0);
    EXPECT_EQ(Root()->GetTune(), 0.0f);
    // The 7 set above is gone: the fixture's -1 replaced it.
    EXPECT_EQ(Root()->GetBaseAutomationId(), -1);
    EXPECT_EQ(Written(*Root()), Fixture("minimal_master.bin"));
}

TEST_F(InstrRecord, ColoursAreStoredWithRedAndBlueExchanged) {
    Root()->GetColours().Set(PCC_Back, 0x80112233);
    Root()->GetColours().Set(PCC_Map2DDefault, 0xFFA0B0C0);
    const std::vector<uint8_t> bytes = Written(*Root());
    // The colour 0x80112233 is exchanged to 0x80332211 and stored lowest byte first, which puts
    // 0x11 at the front and the alpha byte last.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80}));
    // The ninth colour starts at 36: four colours, the picture reference and four more colours are
    // nine words of four bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 40),
              (std::vector<uint8_t>{0xA0, 0xB0, 0xC0, 0xFF}));
    TInstr* copy = NewInstrument();
    ReadPart(*copy, bytes, kCurrentRecordVersion);
    // Reading exchanges the bytes a second time, which restores the value that was set.
    EXPECT_EQ(copy->GetColours().Get(PCC_Back), 0x80112233u);
    EXPECT_EQ(copy->GetColours().Get(PCC_Map2DDefault), 0xFFA0B0C0u);
}

// Changes settings from most groups of the part, writes them, reads them into a second instrument
// and compares both byte sequences. The named checks afterwards guard against a field that is lost
// in a way the byte comparison cannot tell apart.
TEST_F(InstrRecord, AnInstrumentWithEverySettingWritesReadsAndWritesAgainByteIdentically) {
    TInstr* source = NewInstrument();
    source->mpModule->mFileVersion = kCurrentRecordVersion;
    source->GetColours().Set(PCC_Indicator, 0xFF00FF80);
    source->SetBaseAutomationId(200);
    source->SetMaxAutomationParameters(64);
    source->SetHideNameInAutomation(false);
    // Row 0 is already taken by the default bank, so the added banks get rows 1 and 2.
    ASSERT_EQ(source->AddSnapBank(false), 1);
    ASSERT_EQ(source->AddSnapBank(false), 2);
    TSnapBank* bank = source->GetBank(2);
    bank->mName = "Leads";
    bank->mUsed[0] = bank->mUsed[4] = 1;
    bank->mSnapName[0] = "Soft";
    bank->mSnapName[4] = "Loud";
    bank->mTune[4] = 1.5f;
    source->SelectSnapBank(bank, false);
    // Without this flag or its store counterpart Write leaves the recall tables out, and the entry
    // set next would not reach the data.
    source->SetSnapRecallByParent(true);
    (*source->GetParentRecallTable(2, true))[3] = 7;
    source->SetVoiceNumbers(6, 3, 2);
    source->SetNoteRangeLow(24);
    source->SetNoteRangeHigh(96);
    source->SetNoteShift(-5);
    source->SetUnisonSpread(0.25f);
    source->SetTune(-1.0f, false);
    source->SetReceiveChannel(10);
    source->SetSendChannel(3);
    source->SetMorphTime(4.0f);
    source->SetSnapOnlyIfChanged(true);
    source->SetLastSendId(12);
    source->RegisterSnapshotId(1, 10);
    source->RegisterSnapshotId(2, 20);
    // Makes the source the target, so its master word is written as 1.
    controller.SetTargetInstrument(source);
    const std::vector<uint8_t> first = Written(*source);

    TInstr* copy = NewInstrument();
    EXPECT_EQ(ReadPart(*copy, first, kCurrentRecordVersion), 0);
    // Read only parks the voice counts. They must be applied before the copy is written, since
    // Write takes them from the live fields.
    copy->ApplyStoredVoiceNumbers(true);
    EXPECT_EQ(Written(*copy), first);
    EXPECT_EQ(copy->GetCurrentBankRow(), 2);
    // The default bank 0 was stored too and stays, next to rows 1 and 2.
    EXPECT_EQ(copy->GetBankCount(), 3);
    EXPECT_EQ(copy->GetBank(2)->mName, TStr("Leads"));
    EXPECT_EQ(copy->GetBank(2)->mSnapName[4], TStr("Loud"));
    EXPECT_EQ((*copy->GetParentRecallTable(2, false))[3], 7);
    // Channel 10 was set, counted from 1, and the getter answers it counted from 0.
    EXPECT_EQ(copy->GetReceiveChannel(), 9);
    EXPECT_EQ(copy->GetMaxUnison(), 3);
    // Reading a master word of 1 moved the target from the source to the copy, which is also why
    // the copy's own master word matches.
    EXPECT_EQ(controller.GetTargetInstrument(), copy);
}

TEST_F(InstrRecord, ABackgroundPictureTravelsWithThePartAndTheReadModuleBecomesItsClient) {
    const std::string path = paneltest::WriteTgaFile(*paneltest::PatternPicture(3, 2), "instrback.tga");
    TInstr* source = NewInstrument();
    source->mpModule->mFileVersion = kCurrentRecordVersion;
    IBmp* picture = TBmpManager::LoadPicture(path.c_str(), true);
    ASSERT_NE(picture, nullptr);
    source->SetBackgroundPicture(picture);
    // Setting the picture registered the source's module as its one client.
    EXPECT_EQ(TBmpManager::FindByPicture(picture)->GetClientCount(), 1);
    // Done before both writes, so each starts from the same state of the picture manager and the
    // bytes can be compared.
    TBmpManager::ClearWriteMarks();
    const std::vector<uint8_t> first = Written(*source);

    TInstr* copy = NewInstrument();
    EXPECT_EQ(ReadPart(*copy, first, kCurrentRecordVersion), 0);
    ASSERT_NE(copy->GetBackgroundPicture(), nullptr);
    EXPECT_EQ(TBmpManager::GetPicturePath(copy->GetBackgroundPicture()), TStr(path.c_str()));
    // Read sets the picture field without the setter, so this checks that the module was still
    // registered as a client.
    EXPECT_EQ(TBmpManager::FindByPicture(copy->GetBackgroundPicture())->mClients.front(), copy->mpModule);
    TBmpManager::ClearWriteMarks();
    EXPECT_EQ(Written(*copy), first);

    // Taking the picture away leaves its record once the last client is gone.
    source->SetBackgroundPicture(nullptr);
    EXPECT_EQ(TBmpManager::FindByPicture(picture), nullptr);
    // The picture manager is reached through static calls and outlives the test; clearing it keeps
    // the copy's picture out of later tests.
    TBmpManager::Clear();
}

TEST_F(InstrRecord, OlderPartsReadAsTheirVersionsSay) {
    {
        // Record 330 lies below the hide-name and snapshot id versions, and instrument version 9
        // ends its settings with the master word. Everything behind that takes a fallback or keeps
        // its default.
        SCOPED_TRACE("instrument version 9 in a record of 330");
        TInstr* i = NewInstrument();
        EXPECT_EQ(ReadPart(*i, Fixture("older_v9.bin"), 330), 0);
        EXPECT_EQ(i->GetColours().Get(PCC_Back), 0xFF102030u);
        EXPECT_EQ(i->GetBaseAutomationId(), 7);
        EXPECT_EQ(i->mHideNameInAutomation, 1); // no word before 344
        // Before instrument version 10 the packed word goes into entry 0 unchanged; applying it
        // below gives a maximum unison of 4 and a minimum of 2.
        EXPECT_EQ(i->mStoredVoiceCounts, (std::array<int32_t, 4>{0x00020408, 0, 0, 0}));
        i->ApplyStoredVoiceNumbers(true);
        EXPECT_EQ(i->GetMaxUnison(), 4);
        EXPECT_EQ(i->GetMinUnison(), 2);
        EXPECT_EQ(i->mNoteShift, -12);
        EXPECT_EQ(i->GetReceiveChannel(), 3);
        EXPECT_EQ(i->GetSendChannel(), 4);
        EXPECT_EQ(i->mMorphEndB, 260);
        // Stored as the whole percentage 50 in this version.
        EXPECT_FLOAT_EQ(i->mRandomAmount, 0.5f);
        EXPECT_EQ(i->mMidiInPort, 2);
        EXPECT_EQ(i->mMidiOutPort, 5);
        EXPECT_EQ(i->GetLastSendId(), 77);
        EXPECT_EQ(controller.GetTargetInstrument(), i);
        EXPECT_EQ(i->mMorphController, -1);
        // Versions 7 to 13 have no morph time, so the default of 1 remains.
        EXPECT_EQ(i->GetMorphTime(), 1.0f);
        EXPECT_EQ(i->GetBank(0)->mName, TStr("Old"));
    }
    {
        // Instrument version 3 is below 4, so the part goes from the automation words straight to
        // the snapshot ids, which record version 346 brings.
        SCOPED_TRACE("instrument version 3 in a record of 346");
        TInstr* i = NewInstrument();
        i->SetReceiveChannel(7);
        EXPECT_EQ(ReadPart(*i, Fixture("older_v3.bin"), 346), 0);
        EXPECT_EQ(i->GetMaxAutomationParameters(), 50);
        // Channel 7 from the setter is held as 6, and no word in this part replaces it.
        EXPECT_EQ(i->GetReceiveChannel(), 6); // settings untouched
        EXPECT_EQ(i->GetSnapshotIds(), (std::vector<std::pair<int32_t, int32_t>>{{5, 9}}));
    }
    {
        // 310 is past the version of the five extra colours but below 318, so the part ends after
        // the ninth colour.
        SCOPED_TRACE("colours and picture in a record of 310");
        TInstr* i = NewInstrument();
        EXPECT_EQ(ReadPart(*i, Fixture("colours_only.bin"), 310), 0);
        EXPECT_EQ(i->GetColours().Get(PCC_GraphFill), 0xFFAABBCCu);
        EXPECT_EQ(i->GetColours().Get(PCC_Map2DDefault), 0xFF0D0E0Fu);
    }
    {
        // 303 comes before the picture version, so the part is just sixteen bytes.
        SCOPED_TRACE("four colours in a record of 303");
        TInstr* i = NewInstrument();
        EXPECT_EQ(ReadPart(*i, Fixture("four_colours.bin"), 303), 0);
        EXPECT_EQ(i->GetColours().Get(PCC_Indicator), 0xFF445566u);
        EXPECT_EQ(i->GetColours().Get(PCC_GraphBack), 0xFF303030u); // the default stays
    }
    {
        SCOPED_TRACE("a record of 318 holds no hide-name word and no snapshot ids");
        std::vector<uint8_t> bytes = Fixture("minimal_master.bin");
        // Taken out before the insertion at 16, which moves everything behind it by eight bytes;
        // afterwards the hide-name word would lie at 64.
        bytes = Without(bytes, kHideNameAt, 4);
        // Cuts the last word, the snapshot id count. This fits because the list in this fixture is
        // empty.
        bytes.resize(bytes.size() - 4);
        // Before 332 a missing picture is an empty path and a size of 0 x 0.
        bytes.insert(bytes.begin() + kPictureAt, 8, 0);
        TInstr* i = NewInstrument();
        i->SetHideNameInAutomation(false);
        EXPECT_EQ(ReadPart(*i, bytes, 318), 0);
        // The flag was set to false above and has no word in record 318, so it keeps that value.
        EXPECT_EQ(i->mHideNameInAutomation, 0);
        EXPECT_EQ(i->GetBank(0)->mName, TStr("Bank 1"));
    }
}

TEST_F(InstrRecord, BanksWithoutBankZeroAndTheCurrentBankChoice) {
    TInstr* i = NewInstrument();
    const std::vector<uint8_t> bytes = Fixture("no_bank_zero.bin");
    EXPECT_EQ(ReadPart(*i, bytes, kCurrentRecordVersion), 0);
    // The new instrument had its default bank 0. Read dropped it because the data holds no row 0
    // and selects another bank.
    EXPECT_EQ(i->GetBank(0), nullptr);
    EXPECT_EQ(i->GetCurrentBankRow(), 3);
    EXPECT_EQ(i->GetBankCount(), 2);
    EXPECT_EQ(i->GetBank(5)->mSnapName[0], TStr("Pad"));
    EXPECT_EQ((*i->GetParentRecallTable(5, false))[127], 127);
    // The current snapshot has a row word of its own, so its bank can differ from the current
    // bank, here 5 against 3.
    EXPECT_EQ(i->mCurrentSnapshotBankRow, 5);
    EXPECT_EQ(i->mMorphSide, 3);
    // Read copies the stored morph position into the target.
    EXPECT_EQ(i->mMorphTarget, 0.75f);
    i->ApplyStoredVoiceNumbers(true);
    EXPECT_EQ(Written(*i), bytes);

    // Current bank 0 without bank 0 keeps the empty default bank; a current bank that names no
    // stored bank selects bank 0.
    // The current bank index is followed by 165 words (two flags, 16 settings, the table of bank 5,
    // 9 morph and port words, 7 words to the current slot, the snapshot id count).
    const size_t currentAt = bytes.size() - 4 * 166;
    struct Case {
        int32_t current;
        int32_t row;
        bool bankZero;
    };
    // Row 7 is within the table but empty, and 99 lies outside it; both fall back to 0. Row 5 is
    // stored, so it is selected and the default bank 0 goes.
    for (const Case c : {Case{0, 0, true}, Case{7, 0, true}, Case{99, 0, true}, Case{5, 5, false}}) {
        SCOPED_TRACE(c.current);
        std::vector<uint8_t> changed = bytes;
        PutInt(changed, currentAt, c.current);
        // A fresh instrument for each case, because a read can remove the default bank that the
        // next case depends on.
        TInstr* j = NewInstrument();
        ReadPart(*j, changed, kCurrentRecordVersion);
        EXPECT_EQ(j->GetCurrentBankRow(), c.row);
        EXPECT_EQ(j->GetBank(0) != nullptr, c.bankZero);
    }
}

TEST_F(InstrRecord, BankAndTableIndicesOutsideTheSixteenRowsAndImpossibleCountsAreRefused) {
    const std::vector<uint8_t> bytes = Fixture("no_bank_zero.bin");
    // The table index is followed by the table's 128 words and 17 more.
    const size_t tableAt = bytes.size() - 4 * 146;
    // Each case changes one word of an otherwise valid part, so a refusal can be traced to that
    // word. Table count 2 is within the sixteen rows but would need 1032 bytes where 584 are left;
    // snapshot id count 1 needs eight bytes where none are left.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"bank index 16", kBankCountAt + 4, 16},
        {"bank index -1", kBankCountAt + 4, -1},
        {"bank count 17", kBankCountAt, 17},
        {"bank count -1", kBankCountAt, -1},
        {"table index 16", tableAt, 16},
        {"table count 2", tableAt - 4, 2},
        {"snapshot id count beyond the data", bytes.size() - 4, 1},
        // The current snapshot comes before the (empty) snapshot id list; the module record would
        // write its slot again as an index word that takes only 0 to 127.
        {"current snapshot slot 128", bytes.size() - 8, 128},
        {"current snapshot slot 256", bytes.size() - 8, 256},
        {"current snapshot slot -1", bytes.size() - 8, -1},
        {"current snapshot bank 16", bytes.size() - 12, 16},
        {"current snapshot bank -1", bytes.size() - 12, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> changed = bytes;
        PutInt(changed, c.at, c.value);
        TInstr* i = NewInstrument();
        try {
            ReadPart(*i, changed, kCurrentRecordVersion);
            // Reached only if the damaged part was read without an exception.
            ADD_FAILURE() << "read";
        } catch (const std::logic_error& error) {
            // A logic_error alone is not enough: IsRefusal has to recognise it as the reader's own
            // refusal, so an error raised elsewhere still fails the case.
            EXPECT_TRUE(recordmutation::IsRefusal(error)) << error.what();
        }
    }
}

TEST_F(InstrRecord, SnapshotIdsKeepTheirOrderOverTwoLoads) {
    TInstr* source = NewInstrument();
    source->mpModule->mFileVersion = kCurrentRecordVersion;
    for (int32_t n = 1; n <= 3; ++n)
        source->RegisterSnapshotId(n, 10 * n);
    const auto expected = source->GetSnapshotIds();
    // Registering puts the newest pair in front, so the order differs from that of the calls and a
    // mix-up can be seen.
    ASSERT_EQ(expected.front(), (std::pair<int32_t, int32_t>{3, 30}));
    TInstr* once = NewInstrument();
    ReadPart(*once, Written(*source), kCurrentRecordVersion);
    // Checked after the first load as well, since an order reversed by each load would look right
    // again after two.
    EXPECT_EQ(once->GetSnapshotIds(), expected);
    TInstr* twice = NewInstrument();
    ReadPart(*twice, Written(*once), kCurrentRecordVersion);
    EXPECT_EQ(twice->GetSnapshotIds(), expected);
}

TEST_F(InstrRecord, DamagedPartsReadOrAreRefused) {
    TSModul* module = AddChild(ensemble, Top(), MT_Instrument);
    const struct Case {
        const char* fixture;
        int32_t version;
    } cases[] = {{"minimal_master.bin", kCurrentRecordVersion},
                 {"no_bank_zero.bin", kCurrentRecordVersion},
                 {"older_v9.bin", 330}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The lambda calls Read directly and not through ReadPart, so the module has to carry the
        // version beforehand.
        module->mFileVersion = c.version;
        const recordmutation::SweepCount count = recordmutation::Sweep(Fixture(c.fixture), [&](TInOut& in) {
            // Each damaged variant gets its own instrument, so what one read leaves behind cannot
            // affect the next.
            TInstr instr(&ensemble, module);
            instr.Read(in);
        });
        // Both counts must be above zero: a reader that refused everything, or one that accepted
        // everything, would fail here.
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// MIDI port texts and queries

class NamingController : public enstest::RecordingController {
public:
    // Gives each port a name with its number in it, so port 2 reads as "In 2" and a mix-up of
    // ports or directions shows in the text.
    void GetMidiInPortName(TStr& text, int32_t port) const override { text = TStr("In %d", port); }
    void GetMidiOutPortName(TStr& text, int32_t port) const override { text = TStr("Out %d", port); }
};

// The words are weighed in order: an inactive direction hides the rest, then the all word wins
// over the port, and port -1 means none. Only the last case reaches a port name, which is where
// the two controllers differ.
TEST_F(InstrRecord, MidiPortTextsFollowTheActiveAllAndPortWords) {
    struct Case {
        int32_t active, all, port;
        const char* input;
        const char* output;
        const char* named;
    } cases[] = {
        {0, 1, 3, "inactive", "inactive", "inactive"},
        {0, 0, -1, "inactive", "inactive", "inactive"},
        {1, 1, -1, "All", "All", "All"},
        {1, 0, -1, "None", "None", "None"},
        {1, 0, 2, "invalid", "invalid", "In 2"},
    };
    // Declared before the ensemble that points to it, so it is destroyed after it.
    NamingController naming;
    TEnsemble named(&naming);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Both instruments get the same words, so a difference in their texts comes from the
        // controller.
        for (TInstr* i : {Root(), named.mpTopModule->mpInstr}) {
            i->mMidiInActive = i->mMidiOutActive = c.active;
            i->mAllMidiInputs = i->mAllMidiOutputs = c.all;
            i->mMidiInPort = i->mMidiOutPort = c.port;
        }
        TStr text;
        Root()->GetMidiAssignmentText(text);
        EXPECT_EQ(text, TStr(c.input));
        Root()->GetMidiAssignmentText2(text);
        EXPECT_EQ(text, TStr(c.output));
        named.mpTopModule->mpInstr->GetMidiAssignmentText(text);
        EXPECT_EQ(text, TStr(c.named));
    }
    TStr text;
    // The fields still hold the last case, active with port 2, so the output side can be checked
    // by name too.
    named.mpTopModule->mpInstr->GetMidiAssignmentText2(text);
    EXPECT_EQ(text, TStr("Out 2"));
}

TEST_F(InstrRecord, PortZeroReachesEveryInstrumentWhoseInputIsOn) {
    TInstr* i = Root();
    // With the all word off, acceptance depends on the chosen port, and port 0 still passes next
    // to port 3.
    i->mAllMidiInputs = 0;
    i->mMidiInPort = 3;
    EXPECT_TRUE(i->AcceptsMidiInputPort(0));
    EXPECT_TRUE(i->AcceptsMidiInputPort(3));
    EXPECT_FALSE(i->AcceptsMidiInputPort(2));
    // The active word outranks that exception: once the input is off, port 0 is turned away as
    // well.
    i->mMidiInActive = 0;
    EXPECT_FALSE(i->AcceptsMidiInputPort(0));
}

TEST_F(InstrRecord, TheEnsembleLockLocksNestedInstrumentsAndUnlockingKeepsTheirOwnLocks) {
    TSModul* outer = AddChild(ensemble, Top(), MT_Instrument);
    TSModul* inner = AddChild(ensemble, outer, MT_Instrument);
    TSModul* fader = AddChild(ensemble, outer, MT_Fader);
    TSModul* innerFader = AddChild(ensemble, inner, MT_Fader);
    for (TSModul* m : {Top(), outer, inner})
        m->mpInstr->SetPanelLocked(false);
    // Starts from three unlocked instruments, so the locks found below come from this call.
    ensemble.SetPanelLocked(true);
    EXPECT_TRUE(ensemble.IsPanelLocked());
    for (TSModul* m : {Top(), outer, inner})
        EXPECT_TRUE(m->mpInstr->IsPanelLocked());
    EXPECT_EQ(controller.calls.back(), "UpdateToolbox");
    // Opens the ensemble's own lock only; the locks it set on the instruments stay until each is
    // released by itself.
    ensemble.SetPanelLocked(false);
    EXPECT_FALSE(ensemble.IsPanelLocked());
    for (TSModul* m : {Top(), outer, inner})
        EXPECT_TRUE(m->mpInstr->IsPanelLocked());
    outer->mpInstr->SetPanelLocked(false);
    EXPECT_FALSE(outer->mpInstr->IsPanelLocked());

    // The refresh of an instrument's views reaches its own modules, not a nested instrument's.
    for (TSModul* m : {outer, inner, fader, innerFader})
        m->TakePanelRefresh();
    {
        // The block ends the realtime scope before the checks, so the refresh request alone runs
        // as on the audio thread.
        TRealtimeScope audioThread;
        outer->UpdatePanelViewsInInstrument();
    }
    EXPECT_NE(outer->TakePanelRefresh(), 0);
    EXPECT_NE(fader->TakePanelRefresh(), 0);
    // The inner instrument sits directly in the outer one, yet neither it nor its fader gets the
    // request: the refresh stops at a nested instrument.
    EXPECT_EQ(inner->TakePanelRefresh(), 0);
    EXPECT_EQ(innerFader->TakePanelRefresh(), 0);
}

} // namespace instrrecordtest
