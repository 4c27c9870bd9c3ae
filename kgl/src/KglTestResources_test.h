// Test support of the form library: a resource manager that serves resources from memory, byte
// writers for index, font and picture resources, and glyph strips whose pixels name their glyph.
#pragma once

#include "Form_KGL.h"
#include "Picture_UIA.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "Streams/MemoryStorage_GP.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <bit>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kgltest {

using Bytes = std::vector<uint8_t>;

// Resources by type name and id, as the executable would hold them.
class MemoryResources : public QX::KGL::ResourceManager {
public:
    std::unique_ptr<QX::GP::Stream> openResource(int32_t id, const char* typeName) override {
        auto it = resources.find({typeName, id});
        if (it == resources.end()) return nullptr;
        return std::make_unique<QX::KGL::ByteStream>(it->second);
    }
    void put(const char* typeName, int32_t id, Bytes bytes) { resources[{typeName, id}] = std::move(bytes); }

    std::map<std::pair<std::string, int32_t>, Bytes> resources;
};

// Little-endian values appended to a byte list.
struct Writer {
    Bytes bytes;
    Writer& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Writer& u8(int v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Writer& str(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// The properties record: version 1, transparent, frame layout, frame count, border flags, borders.
inline Writer& Properties(Writer& w, bool transparent, int32_t frameCount, int32_t borderFlags = 0) {
    return w.i32(1)
        .u8(transparent ? 1 : 0)
        .i32(1)
        .i32(frameCount)
        .i32(borderFlags)
        .i32(0)
        .i32(0)
        .i32(0)
        .i32(0);
}

// The control base record (version 6) of a rectangle, then the type's own data.
inline Writer& BaseRecord(Writer& w, QX::KGL::Rect r) {
    return w.i32(6).i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).u8(1).i32(0).i32(3);
}

// A 32-bit float field (its bit pattern).
inline Writer& F32(Writer& w, float v) {
    return w.i32(std::bit_cast<int32_t>(v));
}

// An FNT record naming the glyph, highlight and cursor pictures.
inline Bytes FontRecord(int32_t glyphs, int32_t highlight = 0, int32_t cursor = 0,
                        uint32_t highlightColour = 0xffffffffu, uint32_t cursorColour = 0xffffffffu,
                        int32_t kind = 0) {
    Writer w;
    w.i32(1).i32(kind).i32(1).i32(glyphs).i32(1).i32(highlight).i32(1).i32(cursor);
    w.i32(static_cast<int32_t>(highlightColour)).i32(static_cast<int32_t>(cursorColour));
    return w.bytes;
}

// The picture as the TGA bytes of a "PICTURE" resource.
inline Bytes TgaBytes(const QX::UIA::Picture& picture) {
    QX::GP::MemoryStorage storage;
    storage.create(QX::GP::kModeReadWrite, 0, 1 << 16);
    QX::GP::Stream stream(&storage);
    const int64_t written = picture.writeTGA(stream);
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    return Bytes(block, block + written);
}

// The pixel of glyph c at column x of the strip: opaque, naming the glyph and the column.
inline uint32_t GlyphPixel(int c, int column, int row) {
    return 0xff000000u | (static_cast<uint32_t>(c) << 16) | (static_cast<uint32_t>(column) << 8) |
           static_cast<uint32_t>(row);
}

// A proportional strip (256 markers) where glyph c is widths[c] pixels wide and `height` high
// below the marker row, every pixel GlyphPixel(c, column, row).
inline QX::UIA::Picture ProportionalStrip(const std::vector<int32_t>& widths, int32_t height) {
    int32_t total = 0;
    for (int32_t w : widths)
        total += w;
    QX::UIA::Picture strip;
    strip.create(total, height + 1);
    int32_t x = 0;
    for (int c = 0; c < 256; ++c) {
        strip.setPixel(x, 0, 0xffff0000u);
        for (int32_t col = 0; col < widths[c]; ++col)
            for (int32_t row = 0; row < height; ++row)
                strip.setPixel(x + col, row + 1, GlyphPixel(c, col, row));
        x += widths[c];
    }
    return strip;
}

// Glyph widths: every code 2 wide, except those given.
inline std::vector<int32_t> Widths(std::initializer_list<std::pair<int, int32_t>> special) {
    std::vector<int32_t> widths(256, 2);
    for (auto [c, w] : special)
        widths[c] = w;
    return widths;
}

// The bytes a form's writer gives.
inline Bytes Written(QX::KGL::Form& form) {
    QX::GP::MemoryStorage storage;
    storage.create(QX::GP::kModeReadWrite, 0, 1024);
    QX::GP::Stream stream(&storage);
    EXPECT_TRUE(form.write(stream));
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    return Bytes(block, block + storage.getPosition());
}

// Resources as a first base of a test host, so that they outlive its form manager.
struct HeldResources {
    MemoryResources resources;
};

} // namespace kgltest
