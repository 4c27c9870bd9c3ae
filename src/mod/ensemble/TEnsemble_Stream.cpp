// The ensemble record of ensemble files, the pre-save check and the whole-file reader and writer.
#include "AudioProcessingLink.h"
#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "ModuleTypeId.h"
#include "ModuleTreeStream.h"
#include "PortRecord.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TSnapBank.h"

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <string>

using portrecord::ReadInt;

// The instrument settings of the records before version 100 (their first block).
constexpr int32_t kEnsembleOldSnapshotSlots = 128;
// It stands outside the unnamed namespace because an ensemble can hold one in
// mpPendingOldInstrument between reading the record and reading the tree. The initial values
// remain for the fields that a record before version 97 does not store.
struct EnsembleOldInstrument {
    int32_t packedVoices = 0;
    int32_t noteLow = 0;
    int32_t noteHigh = 127;
    int32_t holdController = 64;
    int32_t sostenutoController = 66;
    int32_t noteShift = 0;
    int32_t recallByMidi = 0;
    // -1 means that the block named no channel; ApplyOldInstrument then leaves the instrument's
    // own channel alone.
    int32_t receiveChannel = -1;
    std::array<TStr, kEnsembleOldSnapshotSlots> names;
    std::array<int32_t, kEnsembleOldSnapshotSlots> used{};
};

namespace {

using OldInstrumentBlock = EnsembleOldInstrument;

// Both the version that WriteStream puts into the record and the highest one that ReadRecord
// accepts. Raising it needs a matching version test in ReadRecord for each field that is added.
constexpr int32_t kRecordVersion = 357;
constexpr unsigned kMsgNewerVersion = 20004;
constexpr unsigned kEnsembleNameId = 20117;
// The block count comes from one byte and could reach 255; a record that claims more than this is
// refused.
constexpr int32_t kMaxOldBlocks = 16;
constexpr int32_t kDefaultControlRate = 400;
constexpr float kDefaultTempo = 120.0f;

// "[", the length 9 and "KEnsemble" (little-endian whatever the stream's order), the number 1.
constexpr std::array<uint8_t, 18> kMarker = {0x5B, 0x09, 0x00, 0x00, 0x00, 0x4B, 0x45, 0x6E, 0x73,
                                             0x65, 0x6D, 0x62, 0x6C, 0x65, 0x01, 0x00, 0x00, 0x00};
// The closing "]" that matches the "[" at the start of kMarker.
constexpr uint8_t kEndMarker = 0x5D;

using portrecord::ReadFloat;
using portrecord::Refuse;

TStr ReadText(TInOut& in) {
    TStr text;
    in >> text;
    portrecord::CheckRead(in);
    return text;
}

// The sample rates of the old codes 1102..1115.
constexpr std::array<int32_t, 14> kOldRateCodes = {132300, 88200, 66150, 53333, 44100, 40000, 35556,
                                                   33075,  29091, 26667, 24615, 22050, 21333, 20000};

// Turns the stored number into a rate in hertz. In a version 140 record 1008 becomes 1008 + 98 =
// 1106, which is entry 4 of the table, 44100. From version 151 on the number is taken as the rate
// itself.
int32_t SampleRateOfRecord(int32_t value, int32_t version) {
    // This must come before the table lookup, because the older codes lie 98 below the range that
    // the lookup tests.
    if (version <= 142) value += 98;
    if (version <= 150 && value >= 1102 && value <= 1115)
        value = kOldRateCodes[static_cast<size_t>(value - 1102)];
    // Zero and negative numbers fall back to the default, so the caller gets a rate of at least 1
    // from any record.
    return value < 1 ? TEnsemble::kDefaultSampleRate : value;
}

// A block carries no length of its own, so every field has to be read in order, wanted or not, to
// reach what follows it in the stream.
void ReadOldInstrumentBlock(TInOut& in, int32_t version, OldInstrumentBlock& block) {
    block.packedVoices = ReadInt(in);
    block.noteLow = ReadInt(in);
    block.noteHigh = ReadInt(in);
    block.holdController = ReadInt(in);
    block.sostenutoController = ReadInt(in);
    const int32_t channels = ReadInt(in);
    if (version >= 97) {
        block.noteShift = ReadInt(in);
        block.recallByMidi = ReadInt(in);
    }
    // The count comes from the file; it is checked against the stream at 4 bytes a channel before
    // the loop trusts it.
    if (!in.CanHold(channels, 4)) Refuse();
    for (int32_t n = 0; n < channels; ++n) {
        const int32_t channel = ReadInt(in);
        // Only the first channel is kept; the others are read to move the stream on.
        if (n == 0) block.receiveChannel = channel;
    }
    // A text that nothing here uses, read to get to the snapshot names behind it.
    ReadText(in);
    for (int32_t slot = 0; slot < kEnsembleOldSnapshotSlots; ++slot) {
        block.names[static_cast<size_t>(slot)] = ReadText(in);
        // Before version 97 no used word was stored, and each of the 128 slots counts as used.
        block.used[static_cast<size_t>(slot)] = version >= 97 ? ReadInt(in) : 1;
    }
}

// Everything a record holds, read before any of it reaches the ensemble.
struct EnsembleRecord {
    int32_t version = 0;
    // The "has" flags tell a value that was absent from one that equals its default. ReadStream
    // leaves the ensemble's present setting in place when the flag is false, for example the
    // sample rate after a version 97 record.
    bool hasSampleRate = false;
    int32_t sampleRate = TEnsemble::kDefaultSampleRate;
    bool hasClock = false;
    int32_t controlRate = kDefaultControlRate;
    float tempo = kDefaultTempo;
    bool hasDecks = false;
    IAudioProcessing::DeckSettings decks;
    TStr playerFile;
    TStr recorderFile;
    // The layout and panel lock settings have no such flag: an older record sets them to 1 and 0
    // instead of keeping what the ensemble had.
    int32_t automaticLayout = 1;
    int32_t panelLock = 0;
    bool hasPanelValues = false;
    std::array<float, TEnsemble::kPanelValues> panelValues{};
    // Must be filled before ReadRecord runs, which resets and fills it through the pointer without
    // a check.
    std::unique_ptr<ScreenSetPlacements> placements;
    std::unique_ptr<OldInstrumentBlock> oldInstrument;
    bool hasBpmBySnapshot = false;
    int32_t bpmBySnapshot = 0;
    bool hasUndoWord = false;
    int32_t undoWord = 0;
};

void ReadDeckSettings(TInOut& in, EnsembleRecord& record) {
    IAudioProcessing::DeckSettings& decks = record.decks;
    // The order is that of the stream and has to match the one in WriteStream: seven numbers, then
    // the player's file, then the recorder's.
    decks.syncLength = ReadInt(in);
    decks.syncStart = ReadInt(in);
    decks.playerStartMode = ReadInt(in);
    decks.playerStopMode = ReadInt(in);
    decks.restart = ReadInt(in) != 0 ? 1 : 0;
    decks.recorderLoop = ReadInt(in);
    decks.playerLoop = ReadInt(in);
    record.playerFile = ReadText(in);
    record.recorderFile = ReadText(in);
    // Set last, so the flag is true only when both texts have been read as well.
    record.hasDecks = true;
}

// Every placement but slot 0 of the current group loses its stored flag; slots 1 to 8 of the
// current group take their defaults.
void ResetPlacements(ScreenSetPlacements& p) {
    for (int32_t group = 0; group < ScreenSetPlacements::kGroups; ++group)
        for (int32_t slot = 0; slot < ScreenSetPlacements::kSlots; ++slot)
            if (group != p.currentGroup || slot != 0) p.Tools(group, slot).SetStored(false);
    for (int32_t slot = 1; slot < ScreenSetPlacements::kSlots; ++slot) {
        p.SetDefaultToolWindowPlacements(slot);
        p.SetDefaultMainWindowPlacement(slot);
        p.SetDefaultBrowserPlacement(slot);
        p.SetDefaultSnapshotWindowPlacement(slot);
    }
}

void ReadPlacements(TInOut& in, int32_t version, ScreenSetPlacements& p) {
    // From version 347 on all the main windows come first and the tool windows of every group and
    // slot follow. Earlier records know one group and store each slot's main window together with
    // its tools.
    if (version >= 347) {
        for (TWndProperty& window : p.main)
            window.Read(in);
        for (int32_t group = 0; group < ScreenSetPlacements::kGroups; ++group) {
            for (int32_t slot = 0; slot < ScreenSetPlacements::kSlots; ++slot) {
                ScreenSetPlacements::ToolSet& set = p.Tools(group, slot);
                set.browser.Read(in);
                set.snapView.Read(in);
                set.playerBox.Read(in);
                set.recorderBox.Read(in);
                // Records of versions 347 to 349 lack these two windows, which then keep the state
                // that ResetPlacements left.
                if (version >= 350) {
                    set.properties.Read(in);
                    set.sampleMap.Read(in);
                }
            }
        }
        return;
    }
    // Records this old hold no window data at all, so nothing may be taken from the stream.
    if (version < 310) return;
    // Takes the windows that old records store but that have no place in a ToolSet; they still
    // have to be read to keep the stream in step.
    TToolWndProperty scratch;
    for (int32_t slot = 0; slot < ScreenSetPlacements::kSlots; ++slot) {
        ScreenSetPlacements::ToolSet& set = p.Tools(0, slot);
        TWndProperty& window = p.main[static_cast<size_t>(slot)];
        if (version <= 312)
            window.ReadBody(in);
        else
            window.Read(in);
        if (version >= 336) set.browser.Read(in);
        if (version >= 341) set.snapView.Read(in);
        if (version >= 340) {
            set.playerBox.Read(in);
            set.recorderBox.Read(in);
            set.ctrlBox.Read(in);
            for (int n = 0; n < 3; ++n)
                scratch.Read(in);
            // In versions 340 to 345 the tool windows of slots 1 and up lose their stored flag
            // again after being read; slot 0 keeps what the file said.
            if (version < 346 && slot != 0) {
                set.playerBox.SetStored(false);
                set.recorderBox.SetStored(false);
                set.ctrlBox.SetStored(false);
                set.properties.SetStored(false);
            }
        } else {
            // Before version 340 the order is different, with ctrlBox ahead of the two decks, and
            // the windows are read with ReadBody instead of Read.
            set.ctrlBox.ReadBody(in);
            set.playerBox.ReadBody(in);
            set.recorderBox.ReadBody(in);
            set.properties.ReadBody(in);
            scratch.ReadBody(in);
            scratch.ReadBody(in);
        }
    }
}

// Reads the whole record of `ensemble`'s stream into `record`; throws on refusal.
void ReadRecord(TInOut& in, const TEnsemble& ensemble, EnsembleRecord& record) {
    ReadExpectedBytes(in, kMarker.data(), static_cast<int32_t>(kMarker.size()));
    // Only one record belongs to a pass. ReadStream marks the pass when it has finished, and
    // ReadEnsembleFile ends any previous pass before it starts.
    if (ensemble.IsStreamPassStarted()) Refuse();

    // Bits 0 to 7 hold the count of old instrument blocks, bits 8 to 19 the version and bits 20 to
    // 29 a further number. The word 0x216500 gives count 0, version 357 and extra 2.
    const auto word = static_cast<uint32_t>(ReadInt(in));
    const int32_t count = static_cast<int32_t>(word & 0xFFu);
    const int32_t version = static_cast<int32_t>((word >> 8) & 0xFFFu);
    const int32_t extra = static_cast<int32_t>((word >> 20) & 0x3FFu);
    record.version = version;
    // Instrument blocks exist only before version 100, so a later version with a count is refused
    // as malformed.
    if (count > kMaxOldBlocks || (version >= 100 && count != 0)) Refuse();
    // A newer version gets a message of its own instead of the general refusal, and it is raised
    // before any field of unknown layout is read.
    if (version > kRecordVersion) ThrowMessageId(kMsgNewerVersion);
    if (version < 100 && extra != 0) Refuse();
    // From version 101 on the name always follows; at exactly 100 the extra number tells whether
    // it does.
    if (version > 100 || (version == 100 && extra != 0)) {
        if (!(ReadText(in) == TStr(kEnsembleNameId))) Refuse();
    }

    // From here on each test names the first version that stores the field. The sequence is the
    // order in the stream, so a new field must be placed where WriteStream writes it.
    if (version >= 98) {
        record.sampleRate = SampleRateOfRecord(ReadInt(in), version);
        record.hasSampleRate = true;
    }
    if (version >= 196) {
        const int32_t controlRate = ReadInt(in);
        // A control rate below 1 is replaced by 400, whereas an unusable tempo makes the whole
        // record be refused.
        record.controlRate = controlRate < 1 ? kDefaultControlRate : controlRate;
        ReadInt(in); // external sync: the controller's own setting decides
        record.tempo = ReadFloat(in);
        // The negated comparison turns away zero and negative tempos; NaN and infinity fail the
        // first test.
        if (!std::isfinite(record.tempo) || !(record.tempo > 0.0f)) Refuse();
        record.hasClock = true;
    }
    if (version >= 340) ReadDeckSettings(in, record);
    record.automaticLayout = version >= 335 ? ReadInt(in) : 1;
    record.panelLock = version >= 339 ? ReadInt(in) : 0;
    if (version >= 232) {
        for (float& value : record.panelValues)
            value = ReadFloat(in);
        record.hasPanelValues = true;
    }

    // The reset has to come first, because reading overwrites it. Records before 310 end with
    // exactly this state, and those from 310 to 346 fill group 0 only.
    ResetPlacements(*record.placements);
    ReadPlacements(in, version, *record.placements);

    // Only the first block is used. The others are parsed into a scratch block, since their size
    // is known only by reading them.
    if (version < 100 && count > 0) {
        record.oldInstrument = std::make_unique<OldInstrumentBlock>();
        ReadOldInstrumentBlock(in, version, *record.oldInstrument);
        OldInstrumentBlock dropped;
        for (int32_t block = 1; block < count; ++block)
            ReadOldInstrumentBlock(in, version, dropped);
    }
    if (version >= 348) {
        record.bpmBySnapshot = ReadInt(in);
        record.hasBpmBySnapshot = true;
    }
    // No version marks this word: it is there only if the ensemble was in an undo or redo when
    // writing. Reader and writer must be in the same state, or the end marker below will not be
    // found where it is expected.
    if (ensemble.IsUndoRedoRunning()) {
        record.undoWord = ReadInt(in);
        record.hasUndoWord = true;
    }
    // The last check of the layout: if any field above took too much or too little, the closing
    // byte does not match and the record fails before ReadStream has changed a setting.
    ReadExpectedBytes(in, &kEndMarker, 1);
}

// Moves the settings of a record before version 100 to the top module's instrument, which is
// created if there is none yet. Without a top module nothing is done.
void ApplyOldInstrument(TEnsemble& ensemble, const OldInstrumentBlock& block) {
    TSModul* top = ensemble.mpTopModule;
    if (top == nullptr) return;
    if (top->mpInstr == nullptr) top->mpInstr = new TInstr(&ensemble, top);
    TInstr& instrument = *top->mpInstr;
    instrument.SetNoteRangeLow(block.noteLow);
    instrument.SetNoteRangeHigh(block.noteHigh);
    instrument.SetNoteShift(block.noteShift);
    if (block.receiveChannel >= 0) instrument.SetReceiveChannel(block.receiveChannel);
    TSnapBank* bank = instrument.GetCurrentBank();
    // Without a current bank the snapshot names are dropped, while the note range, shift and
    // channel set above stay.
    if (bank == nullptr) return;
    // Writes slots 0 to 127, so the bank's arrays must be at least that long.
    for (size_t slot = 0; slot < block.names.size(); ++slot) {
        bank->mSnapName[slot] = block.names[slot];
        bank->mUsed[slot] = block.used[slot];
    }
}

// Restores the previous file job when the file's reading or writing ends, however it ends.
class FileJobScope {
public:
    // The previous job is fetched in the initializer, before the body replaces it; the destructor
    // needs it to restore nested jobs correctly.
    explicit FileJobScope(FileJob job) : mPrevious(GetFileJob()) { SetFileJob(job); }
    ~FileJobScope() { SetFileJob(mPrevious); }
    // A copy would restore the previous job a second time, at the end of its own life.
    FileJobScope(const FileJobScope&) = delete;
    FileJobScope& operator=(const FileJobScope&) = delete;

private:
    FileJob mPrevious;
};

} // namespace

// The placements are created on first use, so callers always get an object, even in an ensemble
// that has never stored a window.
ScreenSetPlacements& TEnsemble::GetPlacements() {
    if (mPlacements == nullptr) mPlacements = std::make_unique<ScreenSetPlacements>();
    return *mPlacements;
}

// Writes the newest layout only; the older ones exist just in ReadRecord. Every value here has its
// counterpart there, in the same order.
TInOut& TEnsemble::WriteStream(TInOut& out) {
    out.Write(kMarker.data(), static_cast<int32_t>(kMarker.size()));
    // Extra 2, version 357 and block count 0: 0x200000 + 0x16500 = 0x216500. The nonzero extra and
    // the version both announce the name that follows.
    out << static_cast<int>((2u << 20) | (static_cast<uint32_t>(kRecordVersion) << 8));
    out << TStr(kEnsembleNameId) << static_cast<int>(mSampleRate);

    const IAudioProcessing* engine = GetAudioProcessing(this);
    // Without an engine the record still gets a complete set of values, from the defaults, because
    // the layout has no way to leave them out.
    int32_t controlRate = engine != nullptr ? engine->GetControlRate() : kDefaultControlRate;
    if (controlRate < 1) controlRate = kDefaultControlRate;
    float tempo = engine != nullptr ? engine->GetTempo() : kDefaultTempo;
    // A record must never hold a tempo that its reader refuses.
    if (!std::isfinite(tempo) || !(tempo > 0.0f)) tempo = kDefaultTempo;
    const IAudioProcessing::DeckSettings decks =
        engine != nullptr ? engine->GetDeckSettings() : IAudioProcessing::DeckSettings{};
    // The external clock setting is written to keep the layout, and ReadRecord skips it. The tempo
    // goes out as its bit pattern, so it returns exactly as it was.
    out << static_cast<int>(controlRate)
        << static_cast<int>(engine != nullptr && engine->FollowsExternalClock()) << std::bit_cast<int>(tempo);
    out << static_cast<int>(decks.syncLength) << static_cast<int>(decks.syncStart)
        << static_cast<int>(decks.playerStartMode) << static_cast<int>(decks.playerStopMode)
        << static_cast<int>(decks.restart) << static_cast<int>(decks.recorderLoop)
        << static_cast<int>(decks.playerLoop);
    // The decks' files; a player that found no file of the name it was given keeps that name.
    const IDeckStatus* player = GetPlayDeck();
    const IDeckStatus* recorder = GetRecordDeck();
    TStr playerFile = player != nullptr ? player->GetFileName() : TStr();
    if (playerFile.IsEmpty()) playerFile = mStoredPlayerFile;
    out << playerFile << (recorder != nullptr ? recorder->GetFileName() : mStoredRecorderFile);
    out << static_cast<int>(mAutomaticLayout) << static_cast<int>(mPanelLock);
    for (float value : mPanelValues)
        out << std::bit_cast<int>(value);

    // Main windows first, then six tool windows for each slot of each group, as ReadPlacements
    // expects from version 350 on.
    ScreenSetPlacements& p = GetPlacements();
    for (const TWndProperty& window : p.main)
        window.Write(out);
    for (int32_t group = 0; group < ScreenSetPlacements::kGroups; ++group) {
        for (int32_t slot = 0; slot < ScreenSetPlacements::kSlots; ++slot) {
            const ScreenSetPlacements::ToolSet& set = p.Tools(group, slot);
            set.browser.Write(out);
            set.snapView.Write(out);
            set.playerBox.Write(out);
            set.recorderBox.Write(out);
            set.properties.Write(out);
            set.sampleMap.Write(out);
        }
    }
    out << static_cast<int>(mBpmBySnapshot);
    // Written under the same condition that ReadRecord tests, with no sign of it in the version
    // word.
    if (IsUndoRedoRunning()) out << static_cast<int>(mUndoWord);
    out.Write(&kEndMarker, 1);
    return out;
}

// Reads everything into a local record and applies it afterwards, so a record that is refused
// halfway leaves the ensemble's settings as they were.
TInOut& TEnsemble::ReadStream(TInOut& in) {
    EnsembleRecord record;
    // Starts from a copy of the present placements, which ReadRecord resets and fills, so the
    // ensemble's own windows are untouched until the move below.
    record.placements = std::make_unique<ScreenSetPlacements>(GetPlacements());
    ReadRecord(in, *this, record);

    // The whole record read cleanly: it replaces the ensemble's settings.
    if (record.hasSampleRate) mSampleRate = record.sampleRate;
    IAudioProcessing* engine = GetAudioProcessing(this);
    if (engine != nullptr && record.hasClock) {
        engine->SetControlRate(record.controlRate);
        engine->SetTempo(record.tempo);
    }
    if (record.hasDecks) {
        if (engine != nullptr) engine->SetDeckSettings(record.decks);
        // The loop settings are also given to the decks themselves, if they exist, besides going
        // to the engine with the rest.
        if (IDeckStatus* recorder = GetRecordDeck()) recorder->SetLoop(record.decks.recorderLoop != 0);
        if (IDeckStatus* player = GetPlayDeck()) player->SetLoop(record.decks.playerLoop != 0);
        mStoredPlayerFile = record.playerFile;
        mStoredRecorderFile = record.recorderFile;
    }
    // Assigned and not only set: a record without deck data also cancels file names still waiting
    // from an earlier one.
    mStoredDeckFilesRead = record.hasDecks;
    mAutomaticLayout = record.automaticLayout;
    mPanelLock = record.panelLock;
    if (record.hasPanelValues) mPanelValues = record.panelValues;
    mPlacements = std::move(record.placements);
    // A whole-file load empties the ensemble after the record: the settings wait for the tree.
    if (record.oldInstrument != nullptr) {
        // During a whole-file load the block is parked and ReadEnsembleFile applies it once the
        // tree is read; otherwise the top module is already the right one.
        if (IsLoadingWholeEnsemble())
            mpPendingOldInstrument = std::move(record.oldInstrument);
        else
            ApplyOldInstrument(*this, *record.oldInstrument);
    }
    if (record.hasBpmBySnapshot) mBpmBySnapshot = record.bpmBySnapshot;
    if (record.hasUndoWord) mUndoWord = record.undoWord;
    // Marks that this pass has had its record, so ReadRecord refuses a second one until the pass
    // is ended.
    mStreamPass = 1;
    return in;
}

// The answer for a deck that does not override it. WriteStream takes an empty name from the player
// as a sign to save the stored one instead.
TStr IDeckStatus::GetFileName() const {
    return TStr();
}

// Hands the file names of the last record to the decks, once: the flag is cleared first, so
// another call does nothing until a record with deck data is read again.
void TEnsemble::GiveStoredFilesToDecks(const QX::GP::FileName& ensembleFile) {
    if (!mStoredDeckFilesRead) return;
    mStoredDeckFilesRead = false;
    // A file's name with the type its extension gives.
    const auto named = [](const TStr& text) {
        QX::GP::FileName file(text.GetText());
        file.setFileName(file.fileName());
        QX::GP::FileTypeManager::getTypeOfFile(file);
        return file;
    };
    // A missing deck or an empty name is passed over, each deck on its own.
    if (IDeckStatus* player = GetPlayDeck(); player != nullptr && !mStoredPlayerFile.IsEmpty())
        player->SetFileFromEnsemble(named(mStoredPlayerFile), ensembleFile);
    if (IDeckStatus* recorder = GetRecordDeck(); recorder != nullptr && !mStoredRecorderFile.IsEmpty())
        recorder->SetFileFromEnsemble(named(mStoredRecorderFile), ensembleFile);
}

// Returns true when saving may go on and false when the user cancels. A null structure stands for
// the whole ensemble, both in the engine's count and in the wording. With no engine, or nothing to
// report, no question is asked.
bool TEnsemble::CheckStoreMapWithModule(const TSModul* structure) {
    IAudioProcessing* engine = GetAudioProcessing(this);
    if (engine == nullptr || engine->CountUnsafeAudioData(structure) == 0) return true;
    const std::string kind = structure == nullptr                ? "Ensemble"
                             : structure->mType == MT_Instrument ? "Instrument"
                                                                 : "Macro";
    const std::string text =
        "Warning: Some audio data used in this " + kind + "\nmay be unavailable when you load\nthe " + kind +
        " again.\nA safe solution for this would be to enable\n\"Store Map With "
        "Module\" for all\nmodules using to these audio data.\n\n" +
        " Click\n    Yes - if this should be done for all these modules\n    No - if you "
        "want to save without such changes\n    Cancel - if you want to abort";
    switch (MessageBoxText(text, QX::GP::kButtonsYesNoCancel)) {
    case QX::GP::kResultYes:
        // Yes changes the modules before they are written, so the save that follows already
        // contains the change.
        engine->MarkUnsafeAudioData(structure);
        return true;
    case QX::GP::kResultNo:
        return true;
    // Any answer other than Yes or No stops the save.
    default:
        return false;
    }
}

TInOut& WriteEnsemble(TInOut& stream, TEnsemble& ensemble) {
    return ensemble.WriteStream(stream);
}

TInOut& ReadEnsemble(TInOut& stream, TEnsemble& ensemble) {
    return ensemble.ReadStream(stream);
}

bool WriteEnsembleFile(TInOut& stream, TEnsemble& ensemble) {
    if (ensemble.mpTopModule == nullptr) ThrowLogicError("The ensemble has no top structure to save");
    // Asked before the first byte is written, so cancelling leaves the stream untouched.
    if (!ensemble.CheckStoreMapWithModule(nullptr)) return false;
    const FileJobScope job(FileJob::SaveEnsemble);
    WriteModuleTreeStreamHead(stream);
    WriteEnsemble(stream, ensemble);
    ensemble.SetStreamStarted();
    // The marks are cleared before the tree is written and on both ways out, so none from an
    // earlier save affects this one and none outlives it.
    ClearStoredMarks(&ensemble);
    try {
        WriteModuleTree(*ensemble.mpTopModule, stream, TreeWriteMode::Whole);
    } catch (...) {
        ClearStoredMarks(&ensemble);
        ensemble.EndStreamPass();
        throw;
    }
    ClearStoredMarks(&ensemble);
    ensemble.EndStreamPass();
    return true;
}

// Loads in a fixed order: head, record, clearing the old modules, tree, then the settings of an
// old record. A bad head or record throws while the open modules are still there; a failure in the
// tree comes after they have been cleared.
void ReadEnsembleFile(TInOut& stream, TEnsemble& ensemble, const std::function<void()>& afterRecord) {
    if (ensemble.mpTopModule == nullptr) ThrowLogicError("The ensemble has no top structure to load into");
    const FileJobScope job(FileJob::LoadEnsemble);
    // Makes ReadStream park an old instrument block, since Clear would otherwise follow right
    // after it had been applied.
    ensemble.SetLoadingWholeEnsemble(true);
    // Ends whatever pass came before, because ReadRecord refuses a record in a pass that has
    // already started.
    ensemble.EndStreamPass();
    try {
        ReadExpectedBytes(stream, ModuleTreeStreamHead.data(),
                          static_cast<int32_t>(ModuleTreeStreamHead.size()));
        ReadEnsemble(stream, ensemble);
        // Head and record read cleanly: only now the open modules give way to the file's.
        ensemble.Clear();
        ensemble.SetStreamStarted();
        // The optional callback runs after the new settings are in place and the old modules are
        // gone, but before any module of the file exists.
        if (afterRecord) afterRecord();
        ensemble.mpTopModule->ReadModuleTree(stream, true, false, false, 0, 0);
        // The top instrument of the file exists now: the settings of an old record reach it.
        if (ensemble.mpPendingOldInstrument != nullptr)
            ApplyOldInstrument(ensemble, *ensemble.mpPendingOldInstrument);
        ensemble.mpPendingOldInstrument.reset();
        ensemble.mpTopModule->ArrangeIfReadFromOldFile(true);
    } catch (...) {
        // A parked block must not survive a failed load, or it would still be pending afterwards.
        // The pass and the loading flag are put back as on success, and the error goes on to the
        // caller.
        ensemble.mpPendingOldInstrument.reset();
        ensemble.EndStreamPass();
        ensemble.SetLoadingWholeEnsemble(false);
        throw;
    }
    ensemble.EndStreamPass();
    ensemble.SetLoadingWholeEnsemble(false);
    // Reached only when the whole file was read; the failure path above leaves without setting the
    // mark.
    ensemble.SetLoadedMark();
    // The file's old 2x2 switches become their macros.
    ensemble.mpTopModule->ConvertSwitch2x2Modules();
}
