// Snapshot files: the snapshots of the current bank of an instrument, with the values of its panel
// controls matched by snapshot id, so that a file can be loaded into any instrument whose controls
// carry the same ids.
//
// Layout (32-bit numbers in the stream's byte order, floats as their bit pattern, strings as a
// 32-bit length and the characters): the format tag, the application name, an empty string, the
// version and the count of slot records; the slot records (name, unison voices, third voice count,
// used flag, unison spread; before version 342 one packed word after the name); the count of
// control records and the records: the id (snapshot id + 2000, + 102000 for an XY), one value per
// slot record (at least one), and for an XY as many values of its Y axis.
#include "TInstr.h"

#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "ModuleTypeId.h"
#include "PortRecord.h"
#include "SafeFileSave.h"
#include "SnapshotBankFileHeader.h"
#include "Settings.h"
#include "TFileName.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"
#include "TEnsemble.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Older files: integer values (below 320), with a Fader's integers in thousandths (below 260);
// ids that may repeat (below 346).
constexpr int32_t kFirstFloatVersion = 320;
constexpr int32_t kFirstWholeFaderVersion = 260;
constexpr int32_t kFirstUniqueIdVersion = 346;
constexpr int32_t kIdOffset = 2000;
constexpr int32_t kXYIdOffset = 102000;
constexpr int32_t kStoredIdOffset = 10000;
constexpr unsigned kMsgUnknownFormat = 20014;
constexpr unsigned kMsgNewerVersion = 20004;
constexpr const char* kNotEnoughSlots = "Not enough storage locations in this bank! Load into a new bank?";
constexpr const char* kSettingFolder = "SnapShotFilesWorkDir";

// A control of the file: a panel control whose value source has a current array; for an XY also
// its Y source.
struct FileControl {
    TSModul* module;
    TSrcVar* x;
    TSrcVar* y;
};

std::vector<FileControl> FileControls(const TMidiInTables& tables) {
    std::vector<FileControl> controls;
    for (const TMidiTableEntry& entry : tables.Get(TMidiInTables::PanelElements).entries) {
        TSModul* module = entry.record != nullptr ? entry.record->mpModule : nullptr;
        if (module == nullptr || module->mpSrcVar == nullptr ||
            module->mpSrcVar->GetCurrentSnapValues() == nullptr)
            continue;
        TSrcVar* y = module->mType == MT_XY ? module->mpSrcVar2 : nullptr;
        if (y != nullptr && y->GetCurrentSnapValues() == nullptr) y = nullptr;
        controls.push_back({module, module->mpSrcVar, y});
    }
    return controls;
}

void WriteFloat(TInOut& out, float value) {
    out << std::bit_cast<int32_t>(value);
}

[[noreturn]] void Refuse() {
    ThrowMessageId(portrecord::kMsgNotValidFile);
}

// One slot record as read.
struct SlotRecord {
    TStr name;
    int32_t voices = 1;
    int32_t third = 1;
    int32_t used = 0;
    float spread = 0.0f;
};

SlotRecord ReadSlotRecord(TInOut& in, int32_t version) {
    SlotRecord record;
    in >> record.name;
    portrecord::CheckRead(in);
    if (version < SnapshotBankFileHeader::kFirstUnpackedVersion) {
        const int32_t word = portrecord::ReadInt(in);
        record.spread = static_cast<float>(word & 0xFFFF) * 0.0005f;
        record.voices = (word >> 16) & 0xFF;
        record.third = (word >> 24) & 0x3F;
        record.used = (word >> 30) != 0 ? 1 : 0; // a signed two-bit field
        return record;
    }
    record.voices = portrecord::ReadInt(in);
    record.third = portrecord::ReadInt(in);
    record.used = portrecord::ReadInt(in);
    record.spread = std::bit_cast<float>(portrecord::ReadInt(in));
    return record;
}

// The values of one axis of a control record as the reader keeps them until the whole file is read.
struct PendingValues {
    std::vector<float> x;
    std::vector<float> y;
};

// Reads `count` stored values (the first one already read), keeping the first `kept` in `values`
// (when given) in normalised form.
void ReadValues(TInOut& in, int32_t version, int32_t count, int32_t kept, int32_t first,
                const TSrcVar* source, std::vector<float>* values) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t stored = i == 0 ? first : portrecord::ReadInt(in);
        if (values == nullptr || i >= kept) continue;
        if (version >= kFirstFloatVersion) {
            (*values)[i] = std::bit_cast<float>(stored);
            continue;
        }
        int64_t legacy = stored;
        if (version < kFirstWholeFaderVersion && source->mpModule->mType == MT_Fader) legacy *= 1000;
        legacy = std::clamp<int64_t>(legacy, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max());
        (*values)[i] = source->ConvertLegacyValue(static_cast<int32_t>(legacy));
    }
}

void ApplyValues(TSrcVar* source, const std::vector<float>& values, int32_t firstSlot, bool requantize) {
    float* array = source->GetCurrentSnapValues();
    if (array == nullptr) return;
    for (size_t i = 0; i < values.size(); ++i) {
        const int32_t slot = firstSlot + static_cast<int32_t>(i);
        array[slot] = values[i];
        if (requantize) source->RequantizeSlot(slot);
    }
    source->mGridMismatch = 0;
}

// The folder of the snapshot-file setting as the dialogs' start.
QX::GP::FileName StartName(const TStr& fileName) {
    QX::GP::FileName name;
    const TStr folder = GetSettingString(kSettingFolder, TStr());
    if (folder.GetLength() > 0) name.setParentDirectory(folder.GetText());
    if (fileName.GetLength() > 0) name.setFileName(fileName.GetText());
    return name;
}

} // namespace

void TInstr::WriteBankFile(TInOut& out) const {
    const TSnapBank* bank = GetCurrentBank();
    std::vector<int32_t> slots;
    for (int32_t slot = 0; bank != nullptr && slot < kSnapshotSlots; ++slot)
        if (bank->mUsed[slot] != 0) slots.push_back(slot);
    SnapshotBankFileHeader header;
    header.count = static_cast<int32_t>(slots.size());
    header.Write(out);
    for (int32_t slot : slots) {
        out << bank->mSnapName[slot] << bank->mUnisonVoices[slot] << bank->mThirdVoiceCount[slot]
            << bank->mUsed[slot];
        WriteFloat(out, bank->mUnisonSpread[slot]);
    }
    const std::vector<FileControl> controls = FileControls(mMidiTables);
    out << static_cast<int32_t>(controls.size());
    for (const FileControl& control : controls) {
        const int64_t id =
            control.module->GetSnapIdNumber() + int64_t{control.y != nullptr ? kXYIdOffset : kIdOffset};
        out << static_cast<int32_t>(static_cast<uint32_t>(id));
        for (const TSrcVar* source : {control.x, control.y}) {
            if (source == nullptr) continue;
            const float* values = source->GetCurrentSnapValues();
            for (int32_t slot : slots)
                WriteFloat(out, values[slot]);
            if (slots.empty() && source == control.x) out << 0;
        }
    }
}

int32_t TInstr::ReadBankFile(TInOut& in, int32_t firstSlot) {
    SnapshotBankFileHeader header;
    header.ReadStart(in);
    if (!header.HasFormatTag()) ThrowMessageId(kMsgUnknownFormat);
    portrecord::CheckRead(in);
    const int32_t version = header.version;
    if (header.IsNewer()) {
        const TMessageText message(kMsgNewerVersion);
        MessageBoxMsg(message, QX::GP::kButtonsOk);
        ThrowMessageId(kMsgNewerVersion);
    }
    const int32_t count = portrecord::ReadInt(in);
    // Every slot record holds at least its name's length and one word (five words from 342 on),
    // and the control count follows them.
    const int64_t slotBytes = 4 + 4 * int64_t{header.SlotWords()};
    if (count < 0 || !in.CanHold(count, slotBytes) || !in.CanHold(1, 4 + slotBytes * count)) Refuse();

    int32_t base = std::max(firstSlot, 0);
    bool newBank = false;
    if (count > 0 && static_cast<int64_t>(base) + count > kSnapshotSlots) {
        switch (MessageBoxText(kNotEnoughSlots, QX::GP::kButtonsYesNoCancel)) {
        case QX::GP::kResultYes:
            newBank = true;
            base = 0;
            break;
        case QX::GP::kResultNo:
            break;
        default:
            return count;
        }
    }
    // The records that find a slot of the bank's snapshots; the rest are read and dropped.
    const int32_t kept = std::clamp(kSnapshotSlots - base, 0, count);

    // Everything is read into these first and applied only when the whole file read cleanly.
    std::vector<SlotRecord> records;
    records.reserve(static_cast<size_t>(kept));
    for (int32_t i = 0; i < count; ++i) {
        SlotRecord record = ReadSlotRecord(in, version);
        if (i < kept) records.push_back(std::move(record));
    }

    const std::vector<FileControl> controls = FileControls(mMidiTables);
    std::map<int64_t, size_t> byId;
    for (size_t c = 0; c < controls.size(); ++c)
        byId.emplace(controls[c].module->GetSnapIdNumber(), c);
    // Files below 346 may repeat an id: the k-th record of an id names the control that the k-1-th
    // renumbering of that id gave. Only ids that can lead somewhere are counted.
    std::map<int64_t, int32_t> repeats;
    if (version < kFirstUniqueIdVersion) {
        for (const auto& entry : byId)
            repeats.emplace(entry.first, 0);
        for (const auto& pair : mSnapshotIds)
            repeats.emplace(int64_t{pair.first} - kStoredIdOffset, 0);
    }
    auto find = [&](int64_t id) -> const FileControl* {
        int32_t seen = 0;
        if (version < kFirstUniqueIdVersion) {
            const auto counted = repeats.find(id);
            if (counted == repeats.end()) return nullptr;
            seen = counted->second++;
        }
        if (seen == 0) {
            const auto found = byId.find(id);
            return found != byId.end() ? &controls[found->second] : nullptr;
        }
        for (const auto& pair : mSnapshotIds) {
            if (pair.first != id + kStoredIdOffset || --seen > 0) continue;
            const TSModul* module = mpModule != nullptr ? mpModule->FindBySnapshotId(pair.second) : nullptr;
            for (const FileControl& control : controls)
                if (control.module == module) return &control;
            return nullptr;
        }
        return nullptr;
    };

    const int32_t controlCount = portrecord::ReadInt(in);
    // Each control record holds its id and at least one value.
    if (controlCount < 0 || !in.CanHold(controlCount, 4 + 4 * static_cast<int64_t>(std::max(count, 1))))
        Refuse();
    std::vector<PendingValues> pending(controls.size());
    std::vector<bool> loaded(controls.size(), false);
    for (int32_t r = 0; r < controlCount; ++r) {
        const int32_t stored = portrecord::ReadInt(in);
        const int32_t first = portrecord::ReadInt(in);
        const bool xy = stored >= kXYIdOffset;
        const FileControl* control = find(int64_t{stored} - (xy ? kXYIdOffset : kIdOffset));
        PendingValues* values = nullptr;
        if (control != nullptr) {
            const auto index = static_cast<size_t>(control - controls.data());
            values = &pending[index];
            values->x.assign(static_cast<size_t>(kept), 0.0f);
            if (control->y != nullptr && xy)
                values->y.assign(static_cast<size_t>(kept), 0.0f);
            else
                values->y.clear();
            loaded[index] = true;
        }
        ReadValues(in, version, std::max(count, 1), kept, first, control != nullptr ? control->x : nullptr,
                   values != nullptr ? &values->x : nullptr);
        if (!xy) continue;
        const bool keepY = values != nullptr && control->y != nullptr;
        if (count > 0) {
            const int32_t firstY = portrecord::ReadInt(in);
            ReadValues(in, version, count, kept, firstY, keepY ? control->y : nullptr,
                       keepY ? &values->y : nullptr);
        }
    }

    // A new bank must be there and current: its slots from 0 on are the ones filled.
    if (newBank) {
        const int32_t row = CreateSnapBank();
        if (row < 0 || row != mCurrentBankRow) return count;
    }
    TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr) return count;
    for (int32_t i = 0; i < kept; ++i) {
        const int32_t slot = base + i;
        SlotRecord& record = records[static_cast<size_t>(i)];
        bank->mSnapName[slot] = record.name;
        bank->mUnisonVoices[slot] = record.voices;
        bank->mThirdVoiceCount[slot] = record.third;
        bank->mUsed[slot] = record.used;
        bank->mUnisonSpread[slot] = record.spread;
    }
    const bool requantize = version < kFirstUniqueIdVersion;
    for (size_t c = 0; c < controls.size(); ++c) {
        if (!loaded[c]) continue;
        ApplyValues(controls[c].x, pending[c].x, base, requantize);
        if (controls[c].y != nullptr && !pending[c].y.empty())
            ApplyValues(controls[c].y, pending[c].y, base, requantize);
    }
    // The loaded snapshots are no step of the history: the ensemble counts as changed, so that
    // closing it asks to save them.
    if (count > 0) {
        if (mpEnsemble != nullptr) mpEnsemble->SetUnsavedChange(true);
        MarkSnapshotWindow(kMarkCurrentSnapshot | kMarkBankAdded);
    }
    return count;
}

void TInstr::RegisterSnapshotFileType() {
    QX::GP::FileTypeManager::addType("Snapshot File", "Snapshot Files", FileKindExtension(kFileKindSsf),
                                     "QxSs");
}

bool TInstr::OpenBankFile() {
    QX::GP::FileName name = StartName(TStr());
    DocumentObserver* owner = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    if (!ShowOpenFileDialog(owner, "Open Snapshots", name, kFileKindSsf)) return false;
    TFile file;
    file.OpenForReading(name);
    ReadBankFile(file, FirstFreeSlot());
    file.Close();
    return true;
}

bool TInstr::SaveBankFile() {
    const TSnapBank* bank = GetCurrentBank();
    TStr proposal = mpModule != nullptr ? mpModule->mName : TStr();
    if (bank != nullptr && bank->mName.GetLength() > 0) {
        if (proposal.GetLength() > 0) proposal += TStr(" ");
        proposal += bank->mName;
    }
    QX::GP::FileName name = StartName(proposal);
    DocumentObserver* owner = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    if (!ShowSaveFileDialog(owner, "Save Snapshots", name, kFileKindSsf)) return false;
    const char* extension = FileKindExtension(kFileKindSsf);
    if (name.extension().empty()) name.setExtension(extension, false);
    name.setFileType(QX::GP::FileTypeManager::findTypeByExtension(extension));

    // A failed save leaves the user's file as it was.
    SaveStreamSafely(name, [this](TFile& file) { WriteBankFile(file); });
    return true;
}
