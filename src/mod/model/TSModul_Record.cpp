// The module record and the tree walks of the module-tree stream.
#include "CtrlData.h"
#include "GIOPModuleDefinition.h"
#include "ModuleCommands.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "PortBlockCommands.h"
#include "PortKind.h"
#include "PortRecord.h"
#include "SharedBmp.h"
#include "TArrayModParams.h"
#include "TAudioFileBuf.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TreeWalk.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using portrecord::kMsgNotValidFile;
using portrecord::ReadInt;

// Raised by the header reader for a record whose version is above kVersion, apart from the message
// for a file that is not valid.
constexpr unsigned kMsgNewerVersion = 20004;
// The fewest bytes a module record can take (marker, header word, box position, type pair, index,
// counts, flags, end marker of a record of version 251 to 303), checked before a child is made
// for one.
constexpr std::int64_t kMinRecordBytes = 16 + 4 * 10 + 1;
// Distance of a module placed beside another.
constexpr int kBesideDistance = 32;
// Snapshot slots of an instrument.
constexpr std::int32_t kSnapshotSlots = 128;

// Flag word bits (flag bytes 0 to 2 of the module, in this order).
constexpr std::uint32_t kFlagDefaultName = 1u << 1;
// Like the bit before it, this one stands for a text left out of the record: the writer sets it
// when the module's info equals the type's own, and the reader then expects no text.
constexpr std::uint32_t kFlagDefaultInfo = 1u << 2;
// Set on each module read from a record, whatever the stored word says.
constexpr std::uint32_t kFlagNew = 1u << 3;
// Masked out on writing and on reading, because the always-active state has an int of its own in
// the record.
constexpr std::uint32_t kFlagAlwaysActiveMark = 1u << 19;
// Dropped when a record is read, so this state does not pass from a stream into a module.
constexpr std::uint32_t kFlagTransient = 1u << 22;
// Before version 240 this bit came from a separate word after the counts, and for converted older
// types it can also come from the type code.
constexpr std::uint32_t kFlagForcedMono = 1u << 20;
// The oldest record version read.
constexpr std::int32_t kFirstReadVersion = 120;

// The pass state of a stream written or read without an ensemble.
int gLoneStreamPass = 0;

using portrecord::Refuse;

// Puts the argument into the message as its first parameter and throws the text as a logic_error.
// It does not return, so callers need no branch after it.
[[noreturn]] void RefuseWithArg(const TStr& arg) {
    TMessageText message(kMsgNotValidFile);
    message.SetArg(1, arg);
    const TStr text = message.Compose();
    throw std::logic_error(std::string(text.GetText(), static_cast<std::size_t>(text.GetLength())));
}

// True until the first module record of the pass is done. That record alone carries the text
// "Module", so reader and writer have to ask this at the same point, directly after the header.
bool IsFirstRecordDue(const TSModul& module) {
    return module.mpEnsemble != nullptr ? !module.mpEnsemble->IsStreamPassAtFirstRecord()
                                        : gLoneStreamPass < 2;
}

// Called after each record's header. Calls after the first change nothing, since the state already
// stands at 2.
void MarkFirstRecordDone(TSModul& module) {
    if (module.mpEnsemble != nullptr)
        module.mpEnsemble->SetStreamFirstRecordWritten();
    else
        gLoneStreamPass = 2;
}

// Puts the pass back to the state before its first record. Without this call a second lone stream
// would still stand at 2 and neither write nor expect the text "Module".
void StartStreamPass(TEnsemble* ensemble) {
    if (ensemble != nullptr)
        ensemble->SetStreamStarted();
    else
        gLoneStreamPass = 1;
}

// Types whose type data or grain-cloud record belongs to a part that is not read or written yet:
// the grain clouds.
bool HasUnsupportedTypeData(std::int32_t type) {
    return IsGrainCloudType(type);
}

// Kind 0 means no panel control. The answer decides both whether control data is made and whether
// the record holds a button mode, so it must be the same when writing and reading a type.
std::int32_t PanelControlKind(const TSModul& module) {
    const TModDat* data = module.GetModDat();
    return data != nullptr ? data->ctrlKind : 0;
}

// The flag word of the module: flag bytes 0, 1 and 2.
std::uint32_t FlagWord(const TSModul& module) {
    return static_cast<std::uint32_t>(module.mFlags0) | (static_cast<std::uint32_t>(module.mFlags1) << 8) |
           (static_cast<std::uint32_t>(module.mFlags2) << 16);
}

// Splits the word as FlagWord joined it. Bits 24 to 31 have no flag byte and are lost.
void SetFlagWord(TSModul& module, std::uint32_t word) {
    module.mFlags0 = static_cast<std::uint8_t>(word);
    module.mFlags1 = static_cast<std::uint8_t>(word >> 8);
    module.mFlags2 = static_cast<std::uint8_t>(word >> 16);
}

// A two-bit field of the word at `shift` with its values 1 and 2 exchanged.
std::uint32_t SwapOneAndTwo(std::uint32_t word, int shift) {
    const std::uint32_t value = (word >> shift) & 3u;
    // 3 - value turns 1 into 2 and 2 into 1; the values 0 and 3 stay, as both of their bits are
    // equal.
    if (value == 1 || value == 2) word = (word & ~(3u << shift)) | ((3u - value) << shift);
    return word;
}

// Bit i moves to bit 31 - i, so 0x00000001 becomes 0x80000000.
std::uint32_t ReverseBits(std::uint32_t word) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < 32; ++i)
        if ((word >> i) & 1u) reversed |= 1u << (31 - i);
    return reversed;
}

// Turns 0x11223344 into 0x44332211.
std::uint32_t ByteSwap(std::uint32_t word) {
    return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

// The flag word as the record stores it, taken from a big-endian stream as the format says.
std::uint32_t TakeFlagWord(std::uint32_t read, const TInOut& stream, std::int32_t version) {
    if (stream.GetByteOrder() == 0) return read;
    // Up to version 330 the bytes are swapped before the bits are reversed, which together mirrors
    // the bits inside each byte: bit 0 goes to 24 and then to 7. Later records are mirrored over
    // the whole word.
    std::uint32_t word = version <= 330 ? ByteSwap(read) : read;
    word = ReverseBits(word);
    // The mirroring also turns the two-bit fields round, so that a stored 1 reads as 2. Exchanging
    // the two values at bits 6 and 8 puts these fields right.
    word = SwapOneAndTwo(word, 6);
    return SwapOneAndTwo(word, 8);
}

// Reads the texts to move the stream past them and drops them. The state of the stream is checked
// once, after the last.
void SkipTexts(TInOut& stream, int count) {
    TStr text;
    for (int i = 0; i < count; ++i)
        stream >> text;
    portrecord::CheckRead(stream);
}

// The module's own set-up for its type, as a new module of the type gets it.
void SetUpForType(TSModul& module) {
    // The rest of the record is read into the objects made here, so the type must be set before
    // this runs and nothing that depends on these objects may be read earlier.
    module.AllocatePortArrays();
    if (module.HasTypeParameters() && module.mpSrcVar == nullptr) module.mpSrcVar = new TSrcVar(&module);
    if (HasSecondSource(module.mType) && module.mpSrcVar2 == nullptr) module.mpSrcVar2 = new TSrcVar(&module);
    module.InitFromTypeData(module.GetModDat());
    // An instrument keeps its own data; a module of another type works with its parent's, and
    // without a parent has none. This has to stand before the voice memory is made, which is given
    // the same instrument.
    if (module.mType != MT_Instrument)
        module.mpInstr = module.mpParent != nullptr ? module.mpParent->mpInstr : nullptr;
    if (!IsMemorylessType(module.mType) && module.NeedsVoiceMemory() && module.mpMem == nullptr) {
        module.AllocVoiceMemory();
        if (module.mpMem != nullptr) module.mpMem->SetInstrument(module.mpInstr);
    }
    // The view and control data are replaced rather than kept, so objects from an earlier set-up
    // are freed first.
    delete module.mpModViewData;
    module.mpModViewData = CreateModViewData(module);
    delete module.mpCtrlData;
    module.mpCtrlData = CreateCtrlDataOfKind(&module, PanelControlKind(module));
    if (module.mpMem != nullptr) module.mpMem->CopyOwnerValues();
}

// A missing source is refused, because its bytes could not be taken from the stream and the fields
// after it would be misread.
void ReadSource(TSrcVar* source, TInOut& stream) {
    if (source == nullptr) Refuse();
    source->Read(stream);
    portrecord::CheckRead(stream);
}

// The blocks needed for `ports` ports of a side with `fixed` ports before blocks of `size`.
std::int32_t BlocksFor(std::int32_t ports, std::int32_t fixed, std::int32_t size) {
    // Rounds up, unlike a count of whole blocks: with one fixed port and blocks of 2, 5 ports give
    // max(5 - 1 - 1, 0) / 2 + 1 = 2 and 6 ports give 3. A side with nothing but its fixed port
    // still counts as one block.
    if (ports <= 0 || size <= 0) return 0;
    return std::max(ports - 1 - fixed, 0) / size + 1;
}

// The inputs decide when they have a block; the outputs are counted only for a module that grows
// on that side alone.
std::int32_t BlocksForPresentPorts(const TSModul& module, const GIOPModuleDefinition& definition) {
    const IPBlockDefinition& in = definition.GetInBlock();
    if (in.Count() > 0) return BlocksFor(module.mNumInPorts, in.GetFirstIndex(), in.Count());
    const OPBlockDefinition& out = definition.GetOutBlock();
    if (out.Count() > 0) return BlocksFor(module.mNumOutPorts, out.GetFirstIndex(), out.Count());
    return 0;
}

// The two input records that an output module of a record before version 313 holds first: the
// sources they name are kept for the Master Tune/Level module of its structure.
void ReadOldOutputExtras(TSModul& module, TInOut& stream) {
    // Each extra port is a local that lives for one round. Its source pair is copied out before it
    // goes, and the list of further sources from the older form is dropped.
    for (auto& source : module.mOldMasterSources) {
        TInPort extra(&module);
        std::vector<TSourceIndex> sources;
        if (module.mFileVersion >= 309)
            extra.Read(stream);
        else
            extra.ReadOld(stream, &sources);
        source[0] = extra.mSourceChild;
        source[1] = extra.mSourceOutput;
    }
}

// A Master Tune/Level module beside an older output module that had either of its extra inputs
// connected: always-active, its inputs fed by those sources, appended to the structure so that
// the indices of the children read keep their meaning.
void AddMasterForOldOutput(TSModul& structure, TSModul& output, bool recordCommands) {
    const bool connected = output.mOldMasterSources[0][0] >= 0 || output.mOldMasterSources[1][0] >= 0;
    if (!connected) return;
    // The child limit was checked for the stored children only, and this module comes on top of
    // them.
    if (structure.mNumChildren >= TSModul::kMaxChildren) Refuse();
    auto* master = new TSModul(structure.mpEnsemble, &structure);
    // Raises mNumChildren but not mStoredChildren, so a loop over the stored children does not run
    // into the added module.
    structure.mppChild[structure.mNumChildren++] = master;
    master->mType = MT_Master;
    master->mFileVersion = output.mFileVersion;
    SetUpForType(*master);
    // Without two inputs the module could not take over the connections.
    if (master->mNumInPorts < 2) Refuse();
    for (int i = 0; i < 2; ++i) {
        // Only the indices are set here. ConnectLoadedWires turns them into wires, so it has to
        // run after this.
        master->mppInPort[i]->mSourceChild = output.mOldMasterSources[i][0];
        master->mppInPort[i]->mSourceOutput = output.mOldMasterSources[i][1];
    }
    master->mAlwaysActive = 1;
    const TArea& box = output.mpModViewData->mArea;
    master->mpModViewData->SetArea(
        TArea(box.left + kBesideDistance, box.top, box.right + kBesideDistance, box.bottom), false);
    if (recordCommands && structure.mpEnsemble != nullptr)
        structure.mpEnsemble->GetUndoManager().Record(std::make_unique<ModulCreateCommand>(master));
    master->RegisterWithInstrument();
    master->EnterMidiTables();
}

} // namespace

// Writes the marker and then version and kind packed into one word, which Read takes apart again.
void ModuleRecordHeader::Write(TInOut& stream) const {
    stream.Write(kMarker.data(), static_cast<std::int32_t>(kMarker.size()));
    stream << static_cast<int>(MakeWord(version, kind));
}

// Bits 8 to 19 hold the version and bits 20 to 29 the kind: 0x00115E00 gives version 0x15E = 350
// and kind 1.
void ModuleRecordHeader::Read(TInOut& stream) {
    ReadExpectedBytes(stream, kMarker.data(), static_cast<std::int32_t>(kMarker.size()));
    word = static_cast<std::uint32_t>(ReadInt(stream));
    version = static_cast<std::int32_t>((word >> 8) & 0xFFFu);
    kind = static_cast<std::int32_t>((word >> 20) & 0x3FFu);
    // Records of these versions must have an empty low byte; any other value there is refused.
    if (version >= 100 && version <= 197 && (word & 0xFFu) != 0) RefuseWithArg(TStr("Tessorn"));
    if (version >= 302 && (word & 0x80000000u) != 0) Refuse();
    if (version > kVersion) ThrowMessageId(kMsgNewerVersion);
    // A kind is accepted only from version 100 on; ReadRecord relies on this when it tells the
    // records of version 100 apart by their kind.
    if (version < 100 && kind != 0) RefuseWithArg(VersionText(version));
}

// With a selection the port writer gets its index map, since the source indices have to fit the
// children that are written, not those of the structure. Without one it gets null.
void InPortRecord::Write(TInPort& port, TInOut& stream, const SelectionTable* selection) {
    port.Write(stream, selection != nullptr ? &selection->map : nullptr);
}

void InPortRecord::Read(TInPort& port, TInOut& stream) {
    ReadInPortByVersion(stream, port);
}

void OutPortRecord::Write(TOutPort& port, TInOut& stream) {
    port.Write(stream);
}

void OutPortRecord::Read(TOutPort& port, TInOut& stream) {
    port.Read(stream);
}

// Writes the fields in the order in which ReadRecord takes them for the newest version. There are
// no field tags, so a field that is added, dropped or moved here needs the same change there, tied
// to a new version. With a selection, the children of its structure get their renumbered index
// word.
void TSModul::WriteRecord(TInOut& stream, TreeWriteMode mode, const SelectionTable* selection) {
    if (HasUnsupportedTypeData(mType))
        throw std::logic_error("The module \"" +
                               std::string(mName.GetText(), static_cast<std::size_t>(mName.GetLength())) +
                               "\" cannot be written yet.");
    // The record always holds view data, so a module that has none yet gets it now.
    if (mpModViewData == nullptr) mpModViewData = CreateModViewData(*this);

    const ModuleRecordHeader header;
    header.Write(stream);
    if (IsFirstRecordDue(*this)) stream << TStr("Module");
    MarkFirstRecordDone(*this);

    const TModDat* data = GetModDat();
    // The two text bits are worked out anew, because the name or info may have changed since the
    // flags were last set.
    std::uint32_t flags = FlagWord(*this) & ~(kFlagDefaultName | kFlagDefaultInfo | kFlagAlwaysActiveMark);
    if (data != nullptr && data->recordsPresent != 0) {
        if (mName == TStr(data->name)) flags |= kFlagDefaultName;
        if (mInfo == TStr(data->info)) flags |= kFlagDefaultInfo;
    }

    stream << static_cast<int>(mType);
    if (HasTypeParameters()) {
        if (mpSrcVar == nullptr)
            throw std::logic_error("A module without its value source cannot be written.");
        if (mode == TreeWriteMode::OneRecord) {
            // A single record carries a fresh source instead of the module's own, with a
            // connection number newly taken from the ensemble, so the values and number of the
            // existing source do not go along.
            TSrcVar fresh(this);
            if (mpEnsemble != nullptr) fresh.mConnectionId = mpEnsemble->TakeSourceNumber(true);
            fresh.Write(stream);
        } else {
            mpSrcVar->Write(stream);
        }
    }
    if (HasSecondSource(mType)) {
        if (mpSrcVar2 == nullptr)
            throw std::logic_error("A module without its value source cannot be written.");
        mpSrcVar2->Write(stream);
    }
    stream << static_cast<int>(mAlwaysActive);

    // One word with several uses: the current snapshot slot for an instrument, the terminal index
    // for other modules, and the selection's word for a direct child of the selection's structure.
    std::int32_t index = mTerminalIndex;
    if (mType == MT_Instrument && mpInstr != nullptr) index = mpInstr->GetCurrentSnapshotSlot();
    if (selection != nullptr && selection->structure == mpParent && mpParent != nullptr) {
        const int child = mpParent->IndexOfChild(this);
        if (child >= 0 && static_cast<std::size_t>(child) < selection->indexWord.size())
            index = selection->indexWord[child];
    }
    stream << static_cast<int>(index);
    // In this mode neither ports nor children follow the record, and zero counts keep a reader
    // from looking for them.
    if (mode == TreeWriteMode::OneRecord)
        stream << 0 << 0 << 0;
    else
        stream << static_cast<int>(mNumInPorts) << static_cast<int>(mNumChildren)
               << static_cast<int>(mNumOutPorts);

    mpModViewData->Write(stream);
    if (mpCtrlData != nullptr) mpCtrlData->Write(stream);

    stream << static_cast<int>(flags);
    // Four empty texts hold the place of the ones the reader skips for a structure.
    if (IsStructure()) stream << TStr() << TStr() << TStr() << TStr();
    if ((flags & kFlagDefaultName) == 0) stream << mName;
    if ((flags & kFlagDefaultInfo) == 0) stream << mInfo;
    if (PanelControlKind(*this) != 0) stream << static_cast<int>(mButtonMode);
    if (IsStructure())
        TBmpManager::WritePictureRef(stream, mpPicture != nullptr ? mpPicture->mpPicture.get() : nullptr);

    if (mType == MT_SyncClock)
        stream << static_cast<int>(mSyncClockParam1) << static_cast<int>(mSyncClockParam2);
    if (IsSampler()) WriteSampleMap(stream);
    if (IsTapeDeckType(mType)) WriteTapePart(stream);
    if (IsTableType(mType)) {
        // A table module without parameters gets a new set, as the record has no way to say that
        // they are absent.
        if (mpArrayParams == nullptr) mpArrayParams = new TArrayModParams(this);
        mpArrayParams->Write(stream);
    }
    if (mType == MT_Instrument) {
        if (mpInstr == nullptr) throw std::logic_error("An instrument without its data cannot be written.");
        mpInstr->Write(stream);
    }

    // The mark 2 means that the instrument itself is being written in this walk. The reader looks
    // for an id under the matching mark 1, so a module written without its instrument has no id
    // field.
    if (mpInstr != nullptr && mpInstr->mReading == 2) {
        if (IsPanelControlType())
            stream << 1 << static_cast<int>(mSnapId);
        else
            stream << 0;
    }
    // Present just when a whole ensemble is saved; the reader expects it under the matching load
    // job.
    if (GetFileJob() == FileJob::SaveEnsemble) stream << static_cast<int>(mModuleNumber);
    stream << static_cast<int>(mNumPortGroups) << (mModuleOption != 0 ? 1 : 0);
    portrecord::WriteEnd(stream);
}

// Reads one record of any version from 120 on, sets the module up for its type on the way and
// converts old contents at the end. The numbers of ports and children are merely stored;
// ReadOwnParts and AddNextChild read what they announce. A failure throws and leaves the module
// partly read.
void TSModul::ReadRecord(TInOut& stream, bool recordCommands) {
    ModuleRecordHeader header;
    header.Read(stream);
    const std::int32_t v = header.version;
    mFileVersion = v;

    if (v >= 101 || (v == 100 && header.kind != 0)) {
        if (IsFirstRecordDue(*this)) {
            TStr magic;
            stream >> magic;
            if (stream.IsFailed() || !(magic == TStr("Module"))) RefuseWithArg(VersionText(v));
        }
    }
    // Done for every record, also for one of version 100 and kind 0 that has no such text, so the
    // next record does not expect it.
    MarkFirstRecordDone(*this);

    // The two descriptions of the ints around the counts of records before version 120 disagree.
    if (v < kFirstReadVersion) Refuse();
    TArea oldBox;
    if (v <= 312) {
        // Old records hold a position and no size, so the box starts with zero width and height.
        // It is kept until the view data that takes it exists.
        const std::int32_t x = ReadInt(stream);
        const std::int32_t y = ReadInt(stream);
        oldBox = TArea(x, y, x, y);
    }

    std::int32_t type = 0;
    // Flag bits that the older type code stands for.
    std::uint32_t typeFlags = 0;
    bool fromPair053 = false;
    bool fromModeZeroPair = false;
    if (v >= 315) {
        type = ReadInt(stream);
    } else {
        const std::int32_t category = ReadInt(stream);
        const std::int32_t code = ReadInt(stream);
        // One current type can stand for several old pairs, and what set them apart comes back as
        // flag bits. The two notes below keep differences that are needed later in this method.
        type = ConvertTypeId(category, code, typeFlags);
        fromPair053 = category == 0 && code == 53;
        fromModeZeroPair = category == 0 && (code == 79 || code == 166);
    }
    const TModDat* data = ::GetModDat(type);
    if (data == nullptr || data->recordsPresent == 0) Refuse();
    if (v <= 312 && !ReadsOldRecordOf(type)) Refuse();
    // Their type data or grain record would have to be read.
    if (HasUnsupportedTypeData(type)) Refuse();
    // From here on the type decides which fields are read. The set-up has to follow at once, since
    // it makes the sources, view and control data that they go into.
    mType = type;
    SetUpForType(*this);
    // Recorded before any ports or wires of this module, so that undo, which runs backwards, takes
    // the module out last.
    if (recordCommands && mType != MT_VoiceSpreader && mpEnsemble != nullptr)
        mpEnsemble->GetUndoManager().Record(std::make_unique<ModulCreateCommand>(this));
    // Tells this instrument's modules, itself included, that they are being read with it, which is
    // the condition for the control id further down.
    if (mType == MT_Instrument && mpInstr != nullptr) mpInstr->mReading = 1;

    // An Iteration module got its source into the record at version 350, the other types with
    // parameters at 317. Older records leave the source as the set-up made it.
    if (HasTypeParameters() && (v >= 350 || (v >= 317 && mType != MT_Iteration)))
        ReadSource(mpSrcVar, stream);
    if (HasSecondSource(mType) && v >= 317 && (mType != MT_MultiPicture || v >= 332))
        ReadSource(mpSrcVar2, stream);
    if (v >= 304)
        mAlwaysActive = ReadInt(stream);
    else if (mType == MT_XY)
        mAlwaysActive = 1;

    const std::int32_t index = ReadInt(stream);
    mTerminalIndex = index;
    if (mType == MT_Instrument && mpInstr != nullptr) {
        // The index word is the snapshot slot here and has to lie in 0 to 127 before it is used as
        // one.
        if (index < 0 || index >= kSnapshotSlots) Refuse();
        mpInstr->SetCurrentSnapshotSlot(index);
    }
    mStoredInPorts = ReadInt(stream);
    if (v <= 250) {
        // Up to version 250 the output count comes first; before 240 three unused ints follow it.
        mStoredOutPorts = ReadInt(stream);
        if (v < 240)
            for (int i = 0; i < 3; ++i)
                ReadInt(stream);
        mStoredChildren = ReadInt(stream);
    } else {
        mStoredChildren = ReadInt(stream);
        mStoredOutPorts = ReadInt(stream);
    }
    // Records before version 240: bit 0 of this word is flag bit 20.
    const std::int32_t forcedMonoWord = v < 240 ? ReadInt(stream) : 0;
    // An output module before version 313 counts its two extra inputs as well, so it may exceed
    // the limit by 2.
    const std::int32_t inLimit = kMaxPorts + (mType == MT_AudioOut && v < 313 ? 2 : 0);
    if (mStoredInPorts < 0 || mStoredInPorts > inLimit || mStoredChildren < 0 ||
        mStoredChildren > kMaxChildren || mStoredOutPorts < 0 || mStoredOutPorts > kMaxPorts) {
        // The counts go back to zero before the throw, so that the module left behind announces
        // nothing it does not have.
        mStoredInPorts = mStoredChildren = mStoredOutPorts = 0;
        Refuse();
    }
    // Only structures hold children.
    if (mStoredChildren > 0 && mppChild == nullptr) Refuse();

    if (v >= 313) {
        mpModViewData->Read(stream, v);
        if (mpCtrlData != nullptr) {
            // An instrument's stored screen sets outlive only the load of its whole ensemble.
            auto* instrument = dynamic_cast<InstrData*>(mpCtrlData);
            const bool wholeEnsemble = mpEnsemble != nullptr && mpEnsemble->IsLoadingWholeEnsemble();
            if (instrument != nullptr) instrument->mFileJob = wholeEnsemble ? InstrData::kJobLoadEnsemble : 0;
            mpCtrlData->Read(stream, v);
            if (instrument != nullptr) instrument->mFileJob = 0;
            portrecord::CheckRead(stream);
        }
    } else {
        mpModViewData->SetArea(oldBox, false);
    }

    // The steps from here to SetFlagWord build on each other: byte order first, then the
    // conversion of the old layout, then the corrections that assume the present bit positions.
    std::uint32_t flags = TakeFlagWord(static_cast<std::uint32_t>(ReadInt(stream)), stream, v);
    if (v <= 312)
        flags = ConvertOldFlagWord(flags | typeFlags);
    else if ((typeFlags & kConvertedForcedMonoBit) != 0)
        flags |= kFlagForcedMono;
    // The separate word decides alone in these versions; whatever the flag word had at this bit is
    // cleared first.
    if (v < 240) flags = (flags & ~kFlagForcedMono) | ((forcedMonoWord & 1) != 0 ? kFlagForcedMono : 0u);
    // Up to version 339 a value of 2 in the two-bit field at bit 8 is turned into 1 for the types
    // with a crossfade curve; other values stay.
    if (v <= 339 && HasCrossfadeCurve(mType) && ((flags >> 8) & 3u) == 2u)
        flags = (flags & ~(3u << 8)) | (1u << 8);
    flags &= ~(kFlagAlwaysActiveMark | kFlagTransient);
    flags |= kFlagNew;
    SetFlagWord(*this, flags);

    if (IsStructure()) SkipTexts(stream, 4);
    if ((flags & kFlagDefaultName) == 0) {
        TStr name;
        stream >> name;
        // The stored name is taken from the stream in any case, but a module without a parent is
        // called "Ensemble" whatever it says.
        mName = mpParent == nullptr ? TStr("Ensemble") : name;
    }
    if ((flags & kFlagDefaultInfo) == 0) {
        stream >> mInfo;
        // Read and then dropped, as the text still has to be passed to reach the next field.
        if (v < 150) mInfo = TStr();
    }
    portrecord::CheckRead(stream);

    if (PanelControlKind(*this) != 0) mButtonMode = ReadInt(stream);
    if (IsStructure()) {
        // The reference is read even if no picture comes of it; the module then has none.
        IBmp* picture = TBmpManager::ReadPictureRef(stream, this);
        mpPicture = picture != nullptr ? TBmpManager::FindByPicture(picture) : nullptr;
    }
    ReadInlineSourceFields(stream, v, fromPair053);
    if (mType == MT_SyncClock && v >= 140) {
        mSyncClockParam1 = ReadInt(stream);
        mSyncClockParam2 = ReadInt(stream);
    }
    if (IsSampler()) ReadSampleMap(stream, v);
    if (IsTapeDeckType(mType)) ReadTapePart(stream, v);
    if (IsTableType(mType)) {
        if (mpArrayParams == nullptr) mpArrayParams = new TArrayModParams(this);
        mpArrayParams->Read(stream);
        portrecord::CheckRead(stream);
    }
    // Done once in the set-up already, but the fields read since then have changed the values of
    // the owner.
    if (mpMem != nullptr) mpMem->CopyOwnerValues();
    if (mType == MT_Instrument && mpInstr != nullptr) {
        mpInstr->Read(stream);
        portrecord::CheckRead(stream);
        mpInstr->DerivePanelColors();
    }

    mSnapId = -1;
    if (mpInstr != nullptr && mpInstr->mReading == 1) {
        bool hasId = false;
        std::int32_t id = -1;
        // Above version 341 a flag int says whether an id follows. Version 341 has one int that is
        // not used. Before that, an index word of 10000 or more on a panel control serves as its
        // id.
        if (v > 341) {
            if (ReadInt(stream) != 0) {
                hasId = true;
                id = ReadInt(stream);
            }
        } else if (v == 341) {
            ReadInt(stream);
        } else if (IsPanelControlType() && index >= 10000) {
            hasId = true;
            id = index;
        }
        if (hasId && id >= 0) {
            mSnapId = id;
            // Keeps the next free id above those in use: if 12 is next and 20 is read, 21 becomes
            // next. The largest int is left out, because adding 1 would overflow.
            if (mpInstr->TakeNextControlId(false) <= id && id < INT32_MAX) mpInstr->SetNextControlId(id + 1);
        }
    }
    // A panel control for which no id was stored gets the next free one, so that within an
    // instrument it does not stay at -1.
    if (IsPanelControlType() && mSnapId == -1 && mpInstr != nullptr)
        mSnapId = mpInstr->TakeNextControlId(true);

    if (GetFileJob() == FileJob::LoadEnsemble && v >= 341) {
        mModuleNumber = ReadInt(stream);
        // The ensemble's next number is kept above the stored ones, as for the control ids, so
        // modules made after the load do not repeat one.
        if (mpEnsemble != nullptr && mModuleNumber >= 0 && mModuleNumber < INT32_MAX &&
            mpEnsemble->TakeModuleNumber(false) <= mModuleNumber)
            mpEnsemble->SetNextModuleNumber(mModuleNumber + 1);
    }
    if (v >= 337) mNumPortGroups = ReadInt(stream);
    // The int is taken from the stream only from version 349 on, because the version test stands
    // first.
    mModuleOption = v >= 349 && ReadInt(stream) != 0 ? 1 : 0;

    ConvertOldRecord(v);
    // Has to follow ConvertOldRecord, so that the mode bits end up as 0 for these old type pairs
    // whatever the conversion made of them.
    if (fromModeZeroPair) mFlags1 = static_cast<std::uint8_t>(mFlags1 & ~kF1ModeMask);
    if (mType == MT_Comment) {
        // The type changes here at the end, since the record had to be read as that of a Comment.
        // The control data made for it stays and is hidden on both panels.
        mType = MT_Text;
        if (mpCtrlData != nullptr)
            for (int panel = 1; panel <= 2; ++panel)
                mpCtrlData->GetData(panel)->mFlags |= CtrlViewData::kHidden;
    }
    portrecord::ReadEnd(stream);
}

namespace {

// The delay lines keep one line per voice, so every port of a Single or Diffuser Delay carries one
// value per voice whatever kind a stream stored for it: a port of fixed kind takes its record's
// kind, a variable port its record's voice bit (its audio or event bit stays until the signal
// kinds are resolved). A stream that stored them as one-voice ports reads as the module is made.
template <class Port, class Definition> void TakeRecordVoiceKind(Port& port, const Definition& definition) {
    // Example: for a variable port whose record kind is poly, a port read as a one-voice event
    // port becomes a poly event port; a port of fixed kind simply takes the record's kind.
    const PortKind record = static_cast<PortKind>(definition.GetPortRecord()->kind);
    port.mKind = definition.IsVariable()
                     ? (IsPolyKind(record) ? PolyKindOf(port.mKind) : MonoKindOf(port.mKind))
                     : record;
}

// Works on the ports already read, so it belongs after both port lists. Ports beyond those the
// definition describes keep the kind from the stream.
void TakeDelayLinePortKinds(TSModul& module) {
    if (!IsDelayLineType(module.mType)) return;
    const ModuleDefinition* definition = module.GetDefinition();
    if (definition == nullptr) return;
    for (int i = 0; i < module.mNumInPorts; ++i)
        if (definition->HasInPortDefinition(i))
            TakeRecordVoiceKind(*module.mppInPort[i], definition->GetInPortDefinition(i));
    for (int i = 0; i < module.mNumOutPorts; ++i)
        if (definition->HasOutPortDefinition(i))
            TakeRecordVoiceKind(*module.mppOutPort[i], definition->GetOutPortDefinition(i));
}

// A module's own parts from the stream: its record and its ports; its children follow.
void ReadOwnParts(TSModul& module, TInOut& stream, bool recordCommands, bool renumber, int inOffset,
                  int outOffset, int depth) {
    // The record comes first, as it sets the type, the capacities and the stored counts that
    // everything below relies on.
    module.ReadRecord(stream, recordCommands);
    if (module.mType == MT_Instrument && module.mpInstr != nullptr) module.mpInstr->mReading = 1;
    // The ensemble's top module and a module without a parent are not registered with an
    // instrument.
    const bool top = module.mpEnsemble != nullptr && module.mpEnsemble->mpTopModule == &module;
    if (!top && module.mpParent != nullptr) module.RegisterWithInstrument();

    // Each port record holds at least "[", its tag's length and tag ("KInPort" or "KOutPort", at
    // least 7 characters), four ints and "]".
    constexpr int kMinPortRecordBytes = 1 + 4 + 7 + 16 + 1;
    // Checks the announced number against the bytes left before any port is made. The minimum is
    // 29 bytes, so 3 ports need at least 87.
    if (!stream.CanHold(module.mStoredInPorts + module.mStoredOutPorts, kMinPortRecordBytes)) Refuse();
    module.mNumInPorts = 0;
    std::int32_t inputs = module.mStoredInPorts;
    if (module.mType == MT_AudioOut && module.mFileVersion < 313) {
        // The two extra records stand before the ordinary inputs and are part of the stored count,
        // so a smaller count cannot belong to such a module.
        if (inputs < 2) Refuse();
        ReadOldOutputExtras(module, stream);
        inputs -= 2;
    }
    if (module.mType == MT_Merge && module.mFileVersion < 309 && inputs == 1)
        module.ReadInPortSplitting(stream);
    else
        module.ReadInPorts(stream, inputs);
    // The old type lacks the second input of its successor. An empty port goes in at index 1, and
    // an input that stood there moves to index 2 with its stored source. This needs a free slot,
    // so a full list is left alone, type included.
    if (module.mType == MT_AudioQuantize && module.mNumInPorts >= 1 &&
        module.mNumInPorts < module.mInPortCapacity) {
        TInPort* inserted = new TInPort(&module);
        // Shifting the slots overwrites the last one, so the port there is deleted first and none
        // is left without an owner.
        delete module.mppInPort[module.mInPortCapacity - 1];
        for (int i = module.mInPortCapacity - 1; i > 1; --i)
            module.mppInPort[i] = module.mppInPort[i - 1];
        module.mppInPort[1] = inserted;
        ++module.mNumInPorts;
        module.mType = MT_Quantize;
    }
    module.mNumOutPorts = 0;
    module.ReadOutPorts(stream, module.mStoredOutPorts);
    // The second output stays in its slot but is no longer counted, so it is out of reach for the
    // loops over the outputs.
    if (module.mType == MT_Noise && module.mNumOutPorts == 2) module.mNumOutPorts = 1;
    TakeDelayLinePortKinds(module);

    // Moves a terminal behind those already present: with 3 inputs there, a terminal stored as 0
    // becomes 3. ReadTree asks for this only at the root, since terminals further down number the
    // ports of their own structure.
    if (renumber) {
        if (module.mType == MT_In) module.mTerminalIndex += inOffset;
        if (module.mType == MT_Out) module.mTerminalIndex += outOffset;
    }
    if (module.GetDefinition() != nullptr) {
        module.UpdateInPortDefinitions();
        module.UpdateOutPortDefinitions();
    } else {
        // The input records hold no slots: a module without a definition takes them from its
        // type's port data, as a module made anew does.
        for (int i = 0; i < module.mNumInPorts; ++i)
            if (const TInPortData* data = module.mppInPort[i]->GetPortData())
                module.mppInPort[i]->mSlot = data->slot;
    }

    // An undoable read records the ports of an instrument or macro, one creation per port, so that
    // undo and redo take them out and put the same ports back.
    if (recordCommands && IsStructureType(module.mType) && module.mpEnsemble != nullptr) {
        // The ports exist already, so the commands are made for present ports and just recorded,
        // not run.
        UndoManager& undo = module.mpEnsemble->GetUndoManager();
        for (int i = 0; i < module.mNumInPorts; ++i)
            undo.Record(PortBlockCreateCommand::ForPresentPorts(&module, i, 1, 0, 0));
        for (int o = 0; o < module.mNumOutPorts; ++o)
            undo.Record(PortBlockCreateCommand::ForPresentPorts(&module, 0, 0, o, 1));
    }

    const int children = module.mStoredChildren;
    // The depth limit is checked before the first child is made, and so is the room in the stream:
    // a child takes at least 57 bytes, so 10 children need 570.
    if (children > 0 && depth + 1 >= kMaxModuleTreeDepth) Refuse();
    if (!stream.CanHold(children, kMinRecordBytes)) Refuse();
}

// Makes the module's next child, whose record comes next in the stream, while its record lists
// more children than it has.
void AddNextChild(TSModul& module, TInOut& stream) {
    // The child stands in the tree before its record is read, and the walk then goes on to it.
    // Children are made one at a time, so a stream that ends early does not leave a row of empty
    // modules behind.
    const int i = module.mNumChildren;
    if (i >= module.mStoredChildren) return;
    if (stream.IsFailed()) Refuse();
    auto* child = new TSModul(module.mpEnsemble, &module);
    module.mppChild[i] = child;
    module.mNumChildren = i + 1;
}

// What follows the reading of a module's children: old outputs, wires, port groups, and the
// decorations, which go.
void FinishRead(TSModul& module, bool fileLoad, bool recordCommands) {
    // Runs to the stored count because the call may append modules, and before the wires are made
    // because an added module has its sources as mere indices.
    for (int i = 0; i < module.mStoredChildren; ++i)
        AddMasterForOldOutput(module, *module.mppChild[i], recordCommands);
    module.SetProgress(100);
    module.ConnectLoadedWires(recordCommands);
    // Counting the groups removes blocks without connections, so the wires have to be in place by
    // now.
    if (fileLoad)
        for (int i = 0; i < module.mNumChildren; ++i)
            module.mppChild[i]->RecountPortGroups();
    // The decorations go last, because the source indices of the wires count them as children. The
    // loop runs backwards, since a removal moves the children behind it.
    for (int i = module.mNumChildren - 1; i >= 0; --i)
        if (module.mppChild[i]->mType == MT_Deco) module.RemoveChild(i, module.mppChild[i]);
    if (module.mType == MT_Instrument && module.mpInstr != nullptr) {
        // Ends the state set by ReadRecord once the whole subtree is there, before the old
        // Receives are given their Sends.
        module.mpInstr->mReading = 0;
        module.mpInstr->ListSendsForOldReceives();
    }
}

// The root and its subtree, each module's parts before its children and its children one by one,
// as they stand in the stream.
void ReadTree(TSModul& root, TInOut& stream, bool fileLoad, bool recordCommands, bool renumber, int inOffset,
              int outOffset) {
    // The first visit raises it to 0 for the root, and each visit is matched by the decrement on
    // leaving, so it is the depth of the module being read.
    int depth = -1;
    treewalk::Walk(
        &root,
        [&](TSModul& module) {
            ++depth;
            // The renumbering and its offsets apply to the root only; modules below it keep the
            // terminal numbers they were stored with.
            if (&module == &root)
                ReadOwnParts(module, stream, recordCommands, renumber, inOffset, outOffset, depth);
            else
                ReadOwnParts(module, stream, recordCommands, false, 0, 0, depth);
            AddNextChild(module, stream);
        },
        [&](TSModul& module) {
            FinishRead(module, fileLoad, recordCommands);
            --depth;
            if (&module == &root) return;
            // The child takes its place in its instrument's tables as an inserted child does.
            module.EnterMidiTables();
            // The next sibling is made only after this child and its subtree are finished, which
            // is the order in which they lie in the stream.
            AddNextChild(*module.mpParent, stream);
        });
}

} // namespace

// Expects the stream to stand behind its head and the pass to be started, as ReadTreeHook arranges
// it.
void TSModul::ReadModuleTree(TInOut& stream, bool fileLoad, bool recordCommands, bool renumber, int inOffset,
                             int outOffset) {
    ReadTree(*this, stream, fileLoad, recordCommands, renumber, inOffset, outOffset);
}

// Turns the source indices of the children's inputs into wires. The indices count this structure's
// children and their outputs, so the child list must be complete and still in stored order.
void TSModul::ConnectLoadedWires(bool recordCommands) {
    // The Voice Spreaders' inputs first: a spreader is added after the modules it feeds, and a wire
    // from a spreader is drawn from the output that feeds it.
    for (const bool spreaders : {true, false}) {
        for (int c = 0; c < mNumChildren; ++c) {
            TSModul* child = mppChild[c];
            if (child->IsVoiceSpreader() != spreaders) continue;
            for (int i = 0; i < child->mNumInPorts; ++i) {
                TInPort* input = child->mppInPort[i];
                if (input == nullptr) continue;
                const std::int32_t sourceIndex = input->mSourceChild;
                const std::int32_t outputIndex = input->mSourceOutput;
                if (sourceIndex < 0 || outputIndex < 0) {
                    input->mSourceChild = input->mSourceOutput = -1;
                    continue;
                }
                // An index that points past the children or outputs present costs just this wire:
                // the input is marked unconnected and the read goes on.
                if (sourceIndex >= mNumChildren || outputIndex >= mppChild[sourceIndex]->mNumOutPorts) {
                    input->mSourceChild = input->mSourceOutput = -1;
                    continue;
                }
                if (input->mpSource != nullptr) continue;
                TSModul* source = mppChild[sourceIndex];
                TOutPort* output = source->mppOutPort[outputIndex];
                if (source->IsVoiceSpreader()) {
                    TInPort* spreaderInput = source->mNumInPorts > 0 ? source->mppInPort[0] : nullptr;
                    TOutPort* feeding = spreaderInput != nullptr ? spreaderInput->mpSource : nullptr;
                    // A file's spreader keeps its place; a recorded read (a paste) records no
                    // spreader, so its wires come from the feeding output.
                    if (feeding == nullptr || recordCommands) output = feeding;
                }
                // A spreader without a feeding output leaves nothing to connect in a recorded
                // read.
                if (output == nullptr || output == input->mpSource) continue;
                // A result other than 0 means that no wire was made, so nothing may be recorded
                // for it.
                if (input->ConnectFrom(output) != 0) continue;
                if (recordCommands && !child->IsVoiceSpreader() && mpEnsemble != nullptr)
                    mpEnsemble->GetUndoManager().Record(std::make_unique<WireCreateCommand>(input, output));
            }
            for (int o = 0; o < child->mNumOutPorts; ++o) {
                TOutPort* output = child->mppOutPort[o];
                if (output != nullptr && output->IsMuted()) output->Mute();
            }
        }
    }
}

// Settles the number of port groups of a loaded module and then drops the blocks without
// connections, as far as the definition's minimum allows. The removals run outside the history, as
// part of the load.
void TSModul::RecountPortGroups() {
    if (IsStructure() || (!HasGrowingInputs() && !HasGrowingOutputs())) return;
    const auto* definition = dynamic_cast<const GIOPModuleDefinition*>(GetDefinition());
    if (definition == nullptr) return;
    if (mpEnsemble != nullptr && mpEnsemble->GetPasteTarget() != nullptr &&
        (mType == MT_Switch || (mType >= MT_Selector && mType <= MT_Router)))
        mNumPortGroups = BlocksForPresentPorts(*this, *definition);
    if (HasGrowingInputs()) {
        // Records up to version 336 hold no group count. One unconnected input is enough to take
        // it from the ports present, and this must happen before the loop below removes them.
        if (mNumPortGroups == 0 && mFileVersion <= 336) {
            for (int i = 0; i < mNumInPorts; ++i) {
                if (mppInPort[i] != nullptr && mppInPort[i]->mpSource == nullptr) {
                    mNumPortGroups = BlocksForPresentPorts(*this, *definition);
                    break;
                }
            }
        }
        // Goes from the end, so a removal moves no port that is still to be looked at. The test
        // against mNumInPorts skips indices that fell away with a block of several ports.
        for (int i = mNumInPorts - 1; i >= 0; --i)
            if (i < mNumInPorts && mppInPort[i] != nullptr && mppInPort[i]->mpSource == nullptr)
                RemoveInBlock(i, false);
    }
    if (HasGrowingOutputs()) {
        for (int i = mNumOutPorts - 1; i >= 0; --i)
            if (i < mNumOutPorts && mppOutPort[i] != nullptr && mppOutPort[i]->GetNumConnections() == 0)
                RemoveOutBlock(i, false);
    }
}

// Writes the root and its subtree, each module's record and ports before its children. A selected
// structure is replaced by a selection header, and its unselected children are left out with all
// that is below them. The stream pass must have been started, which WriteModuleTreeToStream does.
TInOut& WriteModuleTree(TSModul& root, TInOut& stream, TreeWriteMode mode, const SelectionTable* selection) {
    // The modules written and not yet left: each one's instrument, marked while its subtree is
    // written, and the progress its children make.
    struct Level {
        TSModul* module;
        TInstr* ownInstrument;
        int steps;
        int childrenDone;
    };
    std::vector<Level> path;
    // The selection reaches the root's record and ports and, when the root is the selection's
    // structure, its children's; below them every module is written whole.
    const bool selectionRoot = selection != nullptr && selection->structure == &root;
    const auto isRootChild = [&root](const TSModul& module) { return module.mpParent == &root; };
    const auto visit = [&](TSModul& module) {
        if (selectionRoot && isRootChild(module) && selection->IndexOf(&module) < 0)
            return treewalk::Step::Skip;
        // For modules deeper than the root's children this is null, so their indices are written
        // as they are.
        const SelectionTable* own =
            &module == &root || (selectionRoot && isRootChild(module)) ? selection : nullptr;
        const bool isSelectionRoot = own != nullptr && own->structure == &module;
        TInstr* ownInstrument = module.mType == MT_Instrument ? module.mpInstr : nullptr;
        // A module with 3 children gets steps of 100 / 4 = 25; the quarter left over stands for
        // its own record and ports.
        path.push_back({&module, ownInstrument, 100 / (module.mNumChildren + 1), 0});
        module.SetProgress(0);
        if (isSelectionRoot) {
            SelectionHeader header;
            header.children = static_cast<std::int32_t>(own->modules.size());
            header.inTerminals = own->selectedIn;
            header.outTerminals = own->selectedOut;
            header.structureNumber = module.mModuleNumber;
            header.instrumentNumber = module.mpInstr != nullptr && module.mpInstr->mpModule != nullptr
                                          ? module.mpInstr->mpModule->mModuleNumber
                                          : 0;
            header.Write(stream);
        } else {
            // Has to be set before the record is written, because the instrument's own record
            // already looks at it.
            if (ownInstrument != nullptr) ownInstrument->mReading = 2;
            module.WriteRecord(stream, mode, own);
        }
        // Stops after the root's record, in line with the zero counts that WriteRecord puts into
        // it.
        if (mode == TreeWriteMode::OneRecord) return treewalk::Step::Skip;
        // Ports of the selection's structure go out only if their terminal is selected, as the
        // header counts just these; other modules write their full lists.
        for (int i = 0; i < module.mNumInPorts; ++i)
            if (!isSelectionRoot || own->HasSelectedTerminal(MT_In, i))
                InPortRecord::Write(*module.mppInPort[i], stream, own);
        for (int i = 0; i < module.mNumOutPorts; ++i)
            if (!isSelectionRoot || own->HasSelectedTerminal(MT_Out, i))
                OutPortRecord::Write(*module.mppOutPort[i], stream);
        return treewalk::Step::Enter;
    };
    const auto leave = [&](TSModul& module) {
        // A child that visit skipped never got a level, so the top of the path is removed only if
        // it belongs to this module.
        if (!path.empty() && path.back().module == &module) {
            if (TInstr* ownInstrument = path.back().ownInstrument) ownInstrument->mReading = 0;
            path.pop_back();
        }
        if (&module == &root || path.empty()) return;
        Level& parent = path.back();
        ++parent.childrenDone;
        parent.module->SetProgress(std::min(100, parent.childrenDone * parent.steps));
    };
    try {
        treewalk::Walk(&root, visit, leave);
    } catch (...) {
        // Instruments still open when the write fails would keep the mark 2, and later records of
        // their modules would then hold id fields that do not belong there.
        for (auto level = path.rbegin(); level != path.rend(); ++level)
            if (level->ownInstrument != nullptr) level->ownInstrument->mReading = 0;
        throw;
    }
    return stream;
}

namespace {

// A child counts as chosen when it is selected and, if there is a list, also in it. A Voice
// Spreader counts too when the module feeding its first input is chosen, because the wires of that
// module run through it.
bool IsMarkedOrSpreadFromMarked(const TSModul& structure, const TSModul& child,
                                const std::vector<TSModul*>* list) {
    auto listed = [list](const TSModul* m) {
        return list == nullptr || std::find(list->begin(), list->end(), m) != list->end();
    };
    if (child.mSelected != 0 && listed(&child)) return true;
    if (!child.IsVoiceSpreader() || child.mNumInPorts < 1 || child.mppInPort[0] == nullptr) return false;
    const TOutPort* source = child.mppInPort[0]->mpSource;
    if (source == nullptr || source->mpMod == nullptr || source->mpMod->mpParent != &structure) return false;
    return source->mpMod->mSelected != 0 && listed(source->mpMod);
}

// Gives each chosen child its index among the chosen ones and leaves -1 for the others: of four
// children with 1 and 3 chosen, newIndex becomes -1, 0, -1, 1.
SelectionTable BuildSelectionTable(TSModul& structure, const std::vector<TSModul*>* list) {
    SelectionTable table;
    table.structure = &structure;
    table.map.root = &structure;
    const int n = structure.mNumChildren;
    table.map.newIndex.assign(static_cast<std::size_t>(n), -1);
    table.indexWord.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        TSModul* child = structure.mppChild[i];
        table.indexWord[i] = child->mTerminalIndex;
        if (!IsMarkedOrSpreadFromMarked(structure, *child, list)) continue;
        table.map.newIndex[i] = static_cast<std::int32_t>(table.modules.size());
        table.modules.push_back(child);
        if (child->mType == MT_In) ++table.selectedIn;
        if (child->mType == MT_Out) ++table.selectedOut;
    }
    // Terminals are numbered anew among the selected ones.
    for (int u = 0; u < n; ++u) {
        const TSModul* unselected = structure.mppChild[u];
        if (table.map.newIndex[u] >= 0 || !IsTerminalType(unselected->mType)) continue;
        // Each unselected terminal lowers the selected ones of its type behind it: of the inputs
        // 0, 1 and 2 with 0 and 2 selected, input 2 gets the word 1. The comparison uses the
        // modules' own indices, not the lowered words, so the order of the loops does not matter.
        for (int s = 0; s < n; ++s) {
            const TSModul* selected = structure.mppChild[s];
            if (table.map.newIndex[s] >= 0 && selected->mType == unselected->mType &&
                selected->mTerminalIndex > unselected->mTerminalIndex)
                --table.indexWord[s];
        }
    }
    return table;
}

void ReadTreeHook(TSModul& module, TInOut& stream, int interactive, int fileLoad, int renumber,
                  int firstInput, int firstOutput) {
    // Comes before the pass is started, so a stream with another head is turned away with no pass
    // to end.
    ReadExpectedBytes(stream, ModuleTreeStreamHead.data(),
                      static_cast<std::int32_t>(ModuleTreeStreamHead.size()));
    StartStreamPass(module.mpEnsemble);
    try {
        module.ReadModuleTree(stream, fileLoad != 0, interactive != 0, renumber != 0, firstInput,
                              firstOutput);
    } catch (...) {
        // The pass has to end on a failure as well, or the ensemble would stay in it after the
        // caller has dealt with the error.
        if (module.mpEnsemble != nullptr) module.mpEnsemble->EndStreamPass();
        throw;
    }
    if (module.mpEnsemble != nullptr) module.mpEnsemble->EndStreamPass();
}

// `mode` must be the number of a TreeWriteMode, as it is cast without a check.
void WriteTreeHook(TSModul& structure, TInOut& stream, int mode, const std::vector<TSModul*>* list) {
    WriteModuleTreeToStream(structure, stream, static_cast<TreeWriteMode>(mode), list);
}

} // namespace

// The marks on tables and audio files belong to an ensemble and are skipped without one; the
// stored flags are reset either way.
void ClearStoredMarks(TEnsemble* ensemble) {
    if (ensemble != nullptr) ClearTableUsers(ensemble->GetTables());
    ResetStoredFlags();
    if (ensemble != nullptr) ClearMapUsers(ensemble->GetAudioFileBufs());
}

// Writes a complete stream: head, then the tree or the chosen part of it. The marks are cleared
// before the walk, so that nothing counts as already stored from an earlier stream, and again
// afterwards, whether or not the write succeeds.
TInOut& WriteModuleTreeToStream(TSModul& structure, TInOut& stream, TreeWriteMode mode,
                                const std::vector<TSModul*>* list) {
    StartStreamPass(structure.mpEnsemble);
    WriteModuleTreeStreamHead(stream);
    ClearStoredMarks(structure.mpEnsemble);
    try {
        if (mode == TreeWriteMode::Whole || mode == TreeWriteMode::OneRecord) {
            WriteModuleTree(structure, stream, mode, nullptr);
        } else {
            // Thrown inside the try block, so that the marks and the pass are cleaned up as after
            // any other failure. In the remaining selection mode a list that was passed is ignored
            // and the selected children alone decide.
            if (mode == TreeWriteMode::Listed && list == nullptr)
                throw std::logic_error("No module list to write.");
            // The table lives on this frame and is handed on by address, so it is valid just for
            // the call below.
            const SelectionTable table =
                BuildSelectionTable(structure, mode == TreeWriteMode::Listed ? list : nullptr);
            WriteModuleTree(structure, stream, mode, &table);
        }
    } catch (...) {
        ClearStoredMarks(structure.mpEnsemble);
        if (structure.mpEnsemble != nullptr) structure.mpEnsemble->EndStreamPass();
        throw;
    }
    ClearStoredMarks(structure.mpEnsemble);
    if (structure.mpEnsemble != nullptr) structure.mpEnsemble->EndStreamPass();
    return stream;
}

void InstallModuleTreeIO() {
    // Starts from the hooks already installed and replaces two of them, so that any others stay in
    // place.
    ModuleTreeIO io = GetModuleTreeIO();
    io.readTree = &ReadTreeHook;
    io.writeTree = &WriteTreeHook;
    SetModuleTreeIO(io);
}
