#include "ModuleTreeStream.h"

#include "TInOut.h"
#include "PortRecord.h"
#include "TMessageText.h"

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
