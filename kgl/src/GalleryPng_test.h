// A PNG file of 8-bit RGB pixels, written without compression (zlib stored blocks), so that a
// person can look at what a GUI test photographed.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kgltest {

// Returns the running CRC-32 without the final inversion, so a caller must XOR the result with
// 0xffffffff before storing it. In exchange a result can be passed back as `crc` to go on with
// further bytes; with size 0 it comes back unchanged.
inline uint32_t PngCrc(const uint8_t* data, size_t size, uint32_t crc = 0xffffffffu) {
    // Built once, on the first call; the language makes the initialisation of a local static safe
    // between threads.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight steps take the bits of n from the lowest up, using the bit-reversed CRC-32
            // polynomial. For n = 1 this gives 0x77073096.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

// Writes the 0x00RRGGBB pixels (rows top-down) as a PNG file; false when the file could not be
// written.
inline bool WritePng(const std::string& file, int width, int height, const std::vector<uint32_t>& pixels) {
    // Refused before any file is opened. The width is widened first, so the product is not
    // computed in int.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
    // PNG numbers have their highest byte first: 0x01020304 is appended as 01 02 03 04.
    const auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    // The image data: each row after its filter byte 0.
    std::vector<uint8_t> raw;
    // A picture of 2 by 2 pixels needs 2 * (1 + 6) = 14 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    // zlib: header, stored blocks of at most 65535 bytes, Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    // A picture of 420 by 330 has 330 * 1261 = 416130 raw bytes, which become six full blocks and
    // a last one of 22920.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // Bit 0 marks the last block, and the zero bits above it mean stored. Length and
        // complement follow with the low byte first, unlike put32: 22920 is 0x5988 and gives 88 59
        // 77 a6.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (at == raw.size()) break;
    }
    // The checksum covers the raw rows and not the block headers. Taking the remainder at every
    // byte keeps both sums below 65536, so they fit side by side in 32 bits.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length counts the data alone, while the CRC covers type and data; `start` is therefore
    // taken after the length is written. The type must have four characters.
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(png, static_cast<uint32_t>(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32(png, PngCrc(png.data() + start, png.size() - start) ^ 0xffffffffu);
    };
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk("IHDR", header);
    chunk("IDAT", z);
    // An empty chunk still carries its length 0 and a CRC, here over the type alone.
    chunk("IEND", {});

    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may fail to reach the file only at closing, so that result counts too.
    // fclose() stands first so that it also runs after a short write.
    return std::fclose(f) == 0 && written;
}

// Reads a PNG file as WritePng writes it (8-bit RGB, stored zlib blocks, no filters) into 0x00RRGGBB
// pixels; false for any other file.
inline bool ReadStoredPng(const std::string& file, int* width, int* height, std::vector<uint32_t>* pixels) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    std::vector<uint8_t> png;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
        png.insert(png.end(), buffer, buffer + n);
    std::fclose(f);
    // Does no range check itself: the caller must know that four bytes exist at the offset.
    const auto get32 = [&](size_t at) {
        return static_cast<uint32_t>(png[at]) << 24 | static_cast<uint32_t>(png[at + 1]) << 16 |
               static_cast<uint32_t>(png[at + 2]) << 8 | png[at + 3];
    };
    // 25 bytes are a whole IHDR chunk: length 4, type 4, data 13 and CRC 4.
    if (png.size() < 8 + 25 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') return false;
    std::vector<uint8_t> z;
    int w = 0, h = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = get32(at);
        // The loop condition keeps this subtraction from going below zero, and comparing this way
        // round avoids a sum that could overflow.
        if (length > png.size() - at - 12) return false;
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (type == "IHDR") {
            // The data starts at offset 8 of the chunk, so after width and height 16 is the bit
            // depth and 17 the colour type.
            if (length != 13 || png[at + 16] != 8 || png[at + 17] != 2) return false;
            w = static_cast<int>(get32(at + 8));
            h = static_cast<int>(get32(at + 12));
        } else if (type == "IDAT") {
            // Image data may be spread over several chunks, which together form one zlib stream.
            z.insert(z.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                     png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    // Without an IHDR both are still 0 and end here, as do sizes that turned negative in the cast.
    // The limit is 16384 each way.
    if (w <= 0 || h <= 0 || w > 1 << 14 || h > 1 << 14) return false;
    std::vector<uint8_t> raw;
    // Skips the two bytes of the zlib header.
    size_t at = 2;
    for (bool last = false; !last;) {
        // Bits 1 and 2 hold the block type, 0 for stored. Each round moves on by at least five
        // bytes or returns, so the loop ends even without a last block.
        if (at + 5 > z.size() || (z[at] & 6) != 0) return false; // stored blocks only
        last = (z[at] & 1) != 0;
        const size_t n = z[at + 1] | static_cast<size_t>(z[at + 2]) << 8;
        at += 5;
        if (n > z.size() - at) return false;
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
                   z.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    const size_t stride = 1 + 3 * static_cast<size_t>(w);
    // The exact size keeps every row read below inside the buffer.
    if (raw.size() != stride * static_cast<size_t>(h)) return false;
    // From here the caller's pixels are overwritten even if a row is refused, whereas width and
    // height are set only on success.
    pixels->assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = raw.data() + stride * static_cast<size_t>(y);
        if (row[0] != 0) return false;
        for (int x = 0; x < w; ++x)
            (*pixels)[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(row[1 + 3 * x]) << 16 |
                                                        static_cast<uint32_t>(row[2 + 3 * x]) << 8 |
                                                        row[3 + 3 * x];
    }
    *width = w;
    *height = h;
    return true;
}

} // namespace kgltest
