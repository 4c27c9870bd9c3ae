/*
 * Reads and writes the fields of AIFF and AIFF-C chunks and carries them over into a TAudioFile.
 * ReadData and WriteData of a chunk must keep the same field order, while ApplyTo turns the fields
 * into settings of the file. The chunks depend on each other: the common chunk asks its parent for
 * the form type, the data chunk counts frames by a format already set, and the form joins markers
 * and instrument into loop positions. ownSize_ tells the readers which bytes the chunk has, so
 * constructors and UpdateOwnSize must keep it true.
 */
#include "AIFFChunks.h"

#include "AudioFileMessages.h"
#include "TAudioFile.h"
#include "TAudioFileUtilities.h"
#include "TInOut.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A number of 1, 2 or 4 bytes through the stream's byte order.
template <class T> T Get(TInOut& file) {
    // The stream is read as char, short or int and the result cast to T, so a byte 0xFF becomes
    // 255 for uint8_t and -1 for int8_t.
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "1, 2 or 4 bytes");
    if constexpr (sizeof(T) == 1) {
        char value = 0;
        file >> value;
        return static_cast<T>(value);
    } else if constexpr (sizeof(T) == 2) {
        short value = 0;
        file >> value;
        return static_cast<T>(value);
    } else {
        int value = 0;
        file >> value;
        return static_cast<T>(value);
    }
}

template <class T> void Put(TInOut& file, T value) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "1, 2 or 4 bytes");
    if constexpr (sizeof(T) == 1)
        file << static_cast<char>(value);
    else if constexpr (sizeof(T) == 2)
        file << static_cast<short>(value);
    else
        file << static_cast<int>(value);
}

// The compression types of AIFF-C that the reader takes.
bool IsCompression(const char* type, const char* name) {
    // The comparison is exact in case, which is why the caller asks for both "fl32" and "FL32".
    return std::strcmp(type, name) == 0;
}

} // namespace

TAIFFFormChunk::TAIFFFormChunk() {
    ownSize_ = 4;
}

void TAIFFFormChunk::ReadData(TInOut& file) {
    // Four of the five bytes are filled; the last stays zero and ends the text for strcmp.
    file.Read(formType_, 4);
}

void TAIFFFormChunk::WriteData(TInOut& file) {
    file.Write(formType_, 4);
}

bool TAIFFFormChunk::IsAIFFC() const {
    return std::strcmp(formType_, "AIFC") == 0;
}

void TAIFFFormChunk::ApplyTo(TAudioFile& file) {
    // The cast gives null for a missing child as well as for one of another class, so both end in
    // the branch without a loop.
    const auto* markers = dynamic_cast<const TAIFFMarkerChunk*>(FindChild("MARK"));
    const auto* instrument = dynamic_cast<const TAIFFInstrumentChunk*>(FindChild("INST"));
    if (markers != nullptr && instrument != nullptr) {
        file.SetLoopStart(markers->FindPosition(instrument->sustainBegin));
        file.SetLoopEnd(markers->FindPosition(instrument->sustainEnd));
    } else {
        // Without both chunks there are no positions to loop between, whatever the sustain mode
        // says.
        file.SetLoopOn(0);
    }
}

TAIFFCommonChunk::TAIFFCommonChunk(TAudioFile& file) {
    SetFrom(file);
    ownSize_ = FixedOwnSize();
}

void TAIFFCommonChunk::SetFrom(TAudioFile& file) {
    channels = static_cast<uint16_t>(file.GetNumChannels());
    frames = static_cast<uint32_t>(file.GetNumFileFrames());
    bits = static_cast<uint16_t>(file.GetBitsPerSample());
    TAudioFileUtilities::DoubleToExtended80(file.GetSampleRate(), rate);
}

void TAIFFCommonChunk::ReadData(TInOut& file) {
    channels = Get<uint16_t>(file);
    frames = Get<uint32_t>(file);
    bits = Get<uint16_t>(file);
    // The rate is ten raw bytes and does not pass through the stream's byte order.
    file.Read(rate, 10);
    const auto* form = dynamic_cast<const TAIFFFormChunk*>(GetParent());
    // 22 is the fixed 18 bytes plus the type. The form must have read its own type before this; in
    // a plain AIFF the compression stays "NONE".
    if (form != nullptr && form->IsAIFFC() && ownSize_ >= 22) file.Read(compression, 4);
}

void TAIFFCommonChunk::WriteData(TInOut& file) {
    Put(file, channels);
    Put(file, frames);
    Put(file, bits);
    file.Write(rate, 10);
}

void TAIFFCommonChunk::ApplyTo(TAudioFile& file) {
    bool isFloat = false;
    if (IsCompression(compression, "sowt")) {
        // 0 stands for little-endian; the other types leave the file's sample order alone.
        file.SetSampleByteOrder(0);
    } else if (IsCompression(compression, "fl32") || IsCompression(compression, "FL32")) {
        isFloat = true;
    } else if (!IsCompression(compression, "NONE") && !IsCompression(compression, "twos")) {
        // "twos" names the same big-endian two's-complement words as "NONE".
        ThrowAudioFileMessage(kMsgFormatNotSupported, StreamPath(file.GetFile()),
                              std::string("\nAIFF-C compression \"") + compression + "\" is not supported.");
    }
    if (isFloat && bits != 32) ThrowAudioFileMessage(kMsgFormatNotSupported, StreamPath(file.GetFile()));
    // The rate is taken truncated to whole hertz; below 1 Hz (NaN included) it is no rate.
    const double hertz = TAudioFileUtilities::Extended80ToDouble(rate);
    // Written as a negation because every comparison with NaN is false. The upper limit keeps the
    // cast to int32_t in range.
    if (!(hertz >= 1.0) || hertz > INT32_MAX) ThrowCorruptFile(file.GetFile());
    file.SetFormat(isFloat, 1, bits, channels, static_cast<int32_t>(std::trunc(hertz)), 0, 0);
}

TAIFFMarkerChunk::TAIFFMarkerChunk(int32_t count, const int32_t* positions) {
    for (int32_t i = 0; i < count; ++i) {
        Marker marker;
        // Ids start at 1 because the instrument chunk names markers 1 and 2 as its loop by
        // default.
        marker.id = static_cast<int16_t>(i + 1);
        marker.position = static_cast<uint32_t>(positions[i]);
        markers.push_back(marker);
    }
    UpdateOwnSize();
}

void TAIFFMarkerChunk::UpdateOwnSize() {
    uint32_t size = 2;
    for (const Marker& marker : markers) {
        const uint32_t length = static_cast<uint32_t>(marker.name.size());
        // 7 is id (2), position (4) and length byte (1). Length byte and text together must be
        // even, so a name of 3 takes 10 bytes, one of 4 takes 12 and an empty one 8.
        size += 7 + length + (length % 2 == 0 ? 1 : 0);
    }
    ownSize_ = size;
}

void TAIFFMarkerChunk::ReadData(TInOut& file) {
    markers.clear();
    if (ownSize_ < 2) return;
    const uint16_t count = Get<uint16_t>(file);
    // Signed and 64 bits wide, so the count of bytes left can't wrap.
    int64_t remaining = int64_t{ownSize_} - 2;
    // A marker that the chunk does not hold whole ends the list.
    for (uint16_t i = 0; i < count && remaining >= 7; ++i) {
        Marker marker;
        marker.id = Get<int16_t>(file);
        marker.position = Get<uint32_t>(file);
        const uint8_t length = Get<uint8_t>(file);
        remaining -= 7;
        const int64_t textBytes = length + (length % 2 == 0 ? 1 : 0);
        // Checked before the text is read: with 3 bytes left, a name of 4 needs 5, so the marker
        // is dropped and nothing is read past the chunk.
        if (textBytes > remaining) break;
        // Length 254 is padded to 255 and 255 needs no pad, so at most 255 bytes are read and a
        // zero remains.
        char text[256] = {};
        file.Read(text, static_cast<int32_t>(textBytes));
        remaining -= textBytes;
        // The pad byte is left out, and a zero byte inside the text ends the name early.
        marker.name.assign(text, strnlen(text, length));
        markers.push_back(marker);
    }
}

void TAIFFMarkerChunk::WriteData(TInOut& file) {
    Put(file, static_cast<uint16_t>(markers.size()));
    for (const Marker& marker : markers) {
        Put(file, marker.id);
        Put(file, marker.position);
        const uint8_t length = static_cast<uint8_t>(std::min<size_t>(marker.name.size(), 255));
        Put(file, length);
        file.Write(marker.name.data(), length);
        if (length % 2 == 0) Put(file, uint8_t{0});
    }
}

int32_t TAIFFMarkerChunk::FindPosition(int32_t id) const {
    for (const Marker& marker : markers)
        if (marker.id == id)
            return marker.position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(marker.position);
    return -1;
}

// A loopOn of 0 wins over alternating: (60, 0, 1) gives mode 0, (60, 1, 0) mode 1 and (60, 1, 1)
// mode 2.
TAIFFInstrumentChunk::TAIFFInstrumentChunk(int32_t rootKey, int32_t loopOn, int32_t alternating)
    : baseNote(static_cast<int8_t>(rootKey)),
      sustainMode(static_cast<int16_t>(loopOn == 0 ? 0 : (alternating != 0 ? 2 : 1))) {
    // Six fields of 1 byte and seven of 2 bytes.
    ownSize_ = 20;
}

void TAIFFInstrumentChunk::ReadData(TInOut& file) {
    // The order in these lists is the order in the file and must match WriteData.
    for (int8_t* field : {&baseNote, &detune, &lowNote, &highNote, &lowVelocity, &highVelocity})
        *field = Get<int8_t>(file);
    for (int16_t* field :
         {&gain, &sustainMode, &sustainBegin, &sustainEnd, &releaseMode, &releaseBegin, &releaseEnd})
        *field = Get<int16_t>(file);
}

void TAIFFInstrumentChunk::WriteData(TInOut& file) {
    for (int8_t field : {baseNote, detune, lowNote, highNote, lowVelocity, highVelocity})
        Put(file, field);
    for (int16_t field : {gain, sustainMode, sustainBegin, sustainEnd, releaseMode, releaseBegin, releaseEnd})
        Put(file, field);
}

void TAIFFInstrumentChunk::ApplyTo(TAudioFile& file) {
    file.SetLoopOn(sustainMode);
    file.SetLoopAlternating(sustainMode == 2);
    file.SetRootKey(baseNote);
}

void TAIFFDataChunk::ReadData(TInOut& file) {
    offset_ = Get<uint32_t>(file);
    blockSize_ = Get<uint32_t>(file);
}

// ownSize_ must already count these 8 bytes: with 4008 the stream moves on by 4000.
void TAIFFDataChunk::WriteData(TInOut& file) {
    Put(file, offset_);
    Put(file, blockSize_);
    // The samples are written by the file object; the stream steps over their place.
    file.GetStorage()->setPosition(static_cast<int>(ownSize_ - 8), QX::GP::kSeekCurrent);
}

void TAIFFDataChunk::ApplyTo(TAudioFile& file) {
    // Needs the format to be set first. Stereo 16-bit has 4 bytes per frame, so an own size of
    // 4008 with offset 0 gives 1000 frames; an incomplete last frame is dropped.
    const int64_t frameBytes = int64_t{file.GetNumChannels()} * file.GetBytesPerSample();
    if (frameBytes <= 0) return;
    // In 64 bits an offset beyond the chunk gives a negative number and so 0 frames, where
    // unsigned 32-bit arithmetic would wrap to a huge count.
    const int64_t sampleBytes = int64_t{ownSize_} - offset_ - 8;
    const int64_t frames = sampleBytes > 0 ? sampleBytes / frameBytes : 0;
    file.SetNumFileFrames(static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX)));
    // Only 0 counts as unset; a loop end of -1 from a missing marker stays.
    if (file.GetLoopEnd() == 0) file.SetLoopEnd(file.GetNumFileFrames());
}
