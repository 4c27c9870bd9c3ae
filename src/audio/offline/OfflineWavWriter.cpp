/*
 * Turns float channels into a 16-bit PCM WAV file. WriteWav16 checks its arguments before touching
 * the disk, builds the 44-byte header in memory with the Put helpers, then converts and writes the
 * interleaved samples in pieces. Sizes go into the header first, so they are computed from the
 * frame count and never patched later. Errors leave through Fail, and a failed write also removes
 * the file.
 */
#include "OfflineWavWriter.h"

#include "FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Low byte first, as WAV wants it: 0x1234 is stored as 34 12.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::int16_t ToSample(float x) {
    // NaN fails both comparisons below and would reach the integer conversion unlimited.
    if (std::isnan(x)) return 0;
    // The upper limit is one step below 1, because 1.0 times 32768 would not fit 16 bits. So 1.5
    // gives 32767 and -2 gives -32768.
    const float limited = x < -1.0f ? -1.0f : (x > 32767.0f / 32768.0f ? 32767.0f / 32768.0f : x);
    return static_cast<std::int16_t>(RoundToInt(limited * 32768.0f));
}

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

} // namespace

bool WriteWav16(const std::string& path, const std::vector<const float*>& channels, std::int64_t frames,
                std::int32_t sampleRate, std::string* error) {
    const std::size_t count = channels.size();
    if (count == 0 || count > 65535 || frames < 0 || sampleRate <= 0)
        return Fail(error, "bad channel count, frame count or sample rate");
    for (const float* channel : channels)
        if (channel == nullptr && frames > 0) return Fail(error, "missing channel data");
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * count * 2;
    // The RIFF size field holds the data bytes plus 36 and must fit 32 bits; for stereo that
    // allows 1073741814 frames.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 36u)
        return Fail(error, "too many frames for a WAV file");

    std::vector<std::uint8_t> header;
    PutTag(header, "RIFF");
    // The 36 bytes are the WAVE tag (4), the whole fmt chunk (24) and the data chunk's tag and
    // size (8).
    PutU32(header, static_cast<std::uint32_t>(36 + dataBytes));
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    PutU32(header, 16);
    PutU16(header, 1); // PCM
    PutU16(header, static_cast<std::uint32_t>(count));
    PutU32(header, static_cast<std::uint32_t>(sampleRate));
    PutU32(header, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(count) * 2u);
    PutU16(header, static_cast<std::uint32_t>(count * 2));
    PutU16(header, 16);
    PutTag(header, "data");
    PutU32(header, static_cast<std::uint32_t>(dataBytes));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return Fail(error, "cannot open '" + path + "' for writing");
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    std::vector<std::uint8_t> block;
    // Converting in pieces keeps the buffer small however long the recording is.
    constexpr std::int64_t kFramesPerWrite = 4096;
    for (std::int64_t start = 0; ok && start < frames; start += kFramesPerWrite) {
        const std::int64_t end = std::min(frames, start + kFramesPerWrite);
        block.clear();
        for (std::int64_t i = start; i < end; ++i)
            for (const float* channel : channels)
                PutU16(block, static_cast<std::uint16_t>(ToSample(channel[i])));
        ok = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    }
    // fclose stands first so that the file is closed even after a failed write; its own result
    // counts because it flushes buffered data.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        return Fail(error, "cannot write '" + path + "'");
    }
    return true;
}
