// The tape part of a tape deck's module record: the storage mode, the tape's length in whole
// seconds, and the deck's own file when it has one.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "PortRecord.h"
#include "TInOut.h"
#include "TRecordBuffer.h"
#include "TRecordBufferImpl.h"
#include "TStr.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace {

// The length a stored deck gets before its own length is known.
constexpr int32_t kStoredDeckFirstMs = 64;
// A stored length in seconds, within what a tape may hold.
int32_t TapeMsOfSeconds(int32_t seconds) {
    return std::clamp(seconds, 0, TRecordBuffer::kMaxLengthMs / 1000) * 1000;
}

} // namespace

void TSModul::WriteTapePart(TInOut& stream) {
    const TRecordBuffer* tape = mpRecordBuffer;
    const int32_t mode = tape != nullptr && tape->IsDiskMode() ? 1 : 0;
    const int32_t seconds = tape != nullptr ? tape->GetLengthMs() / 1000 : 0;
    // A deck whose audio is in a file of its own names the file; an unsaved recording does not.
    const bool ownFile =
        tape != nullptr && tape->HasFileName() && (mode != 0 || (tape->HasData() && tape->IsModified() == 0));
    stream << static_cast<int>(mode);
    if (ownFile)
        stream << 0 << TStr(tape->GetFileName().path().c_str());
    else
        stream << static_cast<int>(seconds == 0 ? 1 : seconds);
    stream << static_cast<int>(std::max(seconds, 1));
}

void TSModul::ReadTapePart(TInOut& stream, int32_t version) {
    const int32_t mode = version >= 263 ? portrecord::ReadInt(stream) : 0;
    int32_t seconds = 0;
    if (version > 263) {
        seconds = portrecord::ReadInt(stream);
    } else {
        const float stored = portrecord::ReadFloat(stream);
        seconds = std::isfinite(stored) && std::fabs(stored) < 2.0e9f ? static_cast<int32_t>(stored) : 1;
    }
    TStr fileName;
    if (seconds == 0) {
        stream >> fileName;
        portrecord::CheckRead(stream);
    }
    const int32_t length = version >= 266 ? portrecord::ReadInt(stream) : 20;
    if (mpRecordBuffer == nullptr) {
        mpRecordBuffer = MakeRecordBuffer(*this, mType == MT_Tapedeck2Ch ? 2 : 1);
        if (mpRecordBuffer != nullptr) mpRecordBuffer->SetLengthMs(kStoredDeckFirstMs);
    }
    TRecordBuffer* tape = mpRecordBuffer;
    if (tape == nullptr) return;
    if (fileName.GetLength() > 0)
        tape->SetFileName(QX::GP::FileName(
            std::string(fileName.GetText(), static_cast<std::size_t>(fileName.GetLength()))));
    if (seconds != 0 || fileName.GetLength() > 0) tape->SetDiskMode(mode != 0);
    tape->SetLengthMs(TapeMsOfSeconds(seconds != 0 ? seconds : length));
    // A deck that names its own file in memory mode plays that file; a file that cannot be read
    // leaves the tape empty.
    if (!tape->IsDiskMode() && fileName.GetLength() > 0) {
        try {
            tape->EnsureLoaded();
        } catch (const std::exception&) {
        }
    }
    if (mFileName.Get() != nullptr) mFileName->SetFileName(tape->GetFileName());
}
