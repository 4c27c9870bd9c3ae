#include "ModuleTreeStream.h"

#include "PortRecord.h"
#include "SharedBmp.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TSModul.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kMaxExpectedBytes = 1000;

FileJob gFileJob = FileJob::None;

} // namespace

int SelectionTable::IndexOf(const TSModul* module) const {
    const auto it = std::find(modules.begin(), modules.end(), module);
    return it == modules.end() ? -1 : static_cast<int>(it - modules.begin());
}

FileJob GetFileJob() {
    return gFileJob;
}

void SetFileJob(FileJob job) {
    gFileJob = job;
}

void WriteModuleTreeStreamHead(TInOut& stream) {
    stream.Write(ModuleTreeStreamHead.data(), static_cast<std::int32_t>(ModuleTreeStreamHead.size()));
}

void ReadExpectedBytes(TInOut& stream, const void* expected, std::int32_t length) {
    if (length <= 0) return;
    if (length > kMaxExpectedBytes) ThrowMessageId(portrecord::kMsgNotValidFile);
    unsigned char buffer[kMaxExpectedBytes];
    if (stream.Read(buffer, length) != length ||
        std::memcmp(buffer, expected, static_cast<std::size_t>(length)) != 0)
        ThrowMessageId(portrecord::kMsgNotValidFile);
}

bool SelectionTable::HasSelectedTerminal(int32_t terminalType, int32_t port) const {
    for (const TSModul* module : modules)
        if (module->mType == terminalType && module->mTerminalIndex == port) return true;
    return false;
}

void SelectionHeader::Write(TInOut& stream) const {
    stream << version << children << inTerminals << outTerminals << structureNumber << instrumentNumber;
}

void SelectionHeader::Read(TInOut& stream) {
    version = portrecord::ReadInt(stream);
    children = portrecord::ReadInt(stream);
    inTerminals = portrecord::ReadInt(stream);
    outTerminals = portrecord::ReadInt(stream);
    structureNumber = portrecord::ReadInt(stream);
    instrumentNumber = portrecord::ReadInt(stream);
    if (version != ModuleRecordHeader::kVersion || children < 0 || children > TSModul::kMaxChildren ||
        inTerminals < 0 || inTerminals > children || outTerminals < 0 || outTerminals > children)
        ThrowMessageId(portrecord::kMsgNotValidFile);
}

void ModViewData::Write(TInOut& stream) const {
    stream << kVersion << (mBoxFlag != 0 ? 1 : 0) << mArea;
}

void ModViewData::Read(TInOut& stream, std::int32_t) {
    portrecord::ReadInt(stream);
    mBoxFlag = portrecord::ReadInt(stream) != 0 ? 1 : 0;
    stream >> mArea;
    portrecord::CheckRead(stream);
}

void ModViewWithStructureData::Write(TInOut& stream) const {
    ModViewData::Write(stream);
    stream << kVersion << kScreenSets << kWindows;
    for (const auto& set : mWindows)
        for (const TWndProperty& window : set)
            window.Write(stream);
    stream << mPictureOption << mWord;
}

void ModViewWithStructureData::Read(TInOut& stream, std::int32_t recordVersion) {
    ModViewData::Read(stream, recordVersion);
    const std::int32_t version = portrecord::ReadInt(stream);
    const std::int32_t sets = version >= 3 ? portrecord::ReadInt(stream) : 1;
    const std::int32_t windows = portrecord::ReadInt(stream);
    // Each window record holds at least its version and its stored flag.
    if (version < 1 || sets < 1 || sets > kScreenSets || windows < 0 || windows > kWindows ||
        !stream.CanHold(static_cast<std::int64_t>(sets) * windows, 8))
        ThrowMessageId(portrecord::kMsgNotValidFile);
    for (int set = 0; set < sets; ++set) {
        for (int w = 0; w < windows; ++w) {
            mWindows[set][w].Read(stream);
            portrecord::CheckRead(stream);
            if (w > 0 && recordVersion < 346) mWindows[set][w].SetStored(false);
        }
    }
    if (sets == 1)
        for (int w = 0; w < kWindows; ++w)
            mWindows[1][w] = mWindows[0][w];
    if (version > 1) mPictureOption = portrecord::ReadInt(stream);
    if (version >= 4) mWord = portrecord::ReadInt(stream);
}

ModViewData* CreateModViewData(const TSModul& module) {
    if (module.IsStructure()) return new ModViewWithStructureData();
    return new ModViewData();
}

void ResetStoredFlags() {
    TBmpManager::ClearWriteMarks();
}
