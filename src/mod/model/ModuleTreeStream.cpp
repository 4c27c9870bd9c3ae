/*
 * Holds the small fixed pieces of a module stream: the opening bytes, the check for expected
 * bytes, the six-int selection header and lookups in a selection table. Readers refuse bad data by
 * throwing one shared message. The current file job is a single value for the whole program, kept
 * until the next SetFileJob.
 */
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

// Zero or negative lengths return before the stream is touched. A refusal does not rewind, so the
// bytes already read stay consumed.
void ReadExpectedBytes(TInOut& stream, const void* expected, std::int32_t length) {
    if (length <= 0) return;
    if (length > kMaxExpectedBytes) ThrowMessageId(portrecord::kMsgNotValidFile);
    unsigned char buffer[kMaxExpectedBytes];
    // The count is tested first, so memcmp never compares buffer bytes that the read left unset.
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
    // All six ints are consumed before the check. With children 2, an inTerminals of 2 passes and
    // 3 is refused.
    if (version != ModuleRecordHeader::kVersion || children < 0 || children > TSModul::kMaxChildren ||
        inTerminals < 0 || inTerminals > children || outTerminals < 0 || outTerminals > children)
        ThrowMessageId(portrecord::kMsgNotValidFile);
}

void ResetStoredFlags() {
    TBmpManager::ClearWriteMarks();
}
