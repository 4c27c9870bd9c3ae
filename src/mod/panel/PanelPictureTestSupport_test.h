// Shared pieces of the panel-picture and display-record tests: a holder that counts itself on a
// record as the panel data do, memory streams, pictures written as TGA files and read back by the
// loader, and the folders of the ImageMagick fixtures and checks.
#pragma once

#include "ModTestSupport_test.h"
#include "TestFolders_test.h"
#include "PanelRecordTestSupport_test.h"
#include "SharedBmp.h"
#include "TInOut.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace paneltest {

// A record made and counted the way a holder makes it; released when the holder goes.
template <class T> class Held {
public:
    explicit Held(TSModul* module) : record_(new T(module)) { record_->AddHolder(); }
    ~Held() { record_->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return record_; }
    T* get() const { return record_; }

private:
    T* record_;
};

using panelrecordtest::Written;

inline void Create(MemoryFile& m, int32_t order = 0) {
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 256, 4096));
    m.SetByteOrder(order);
}

// Exactly the bytes, at the start, in the byte order.
inline void Load(MemoryFile& m, const std::vector<uint8_t>& bytes, int32_t order = 0) {
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, static_cast<int>(bytes.size()), 0));
    if (!bytes.empty()) m.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.setPosition(0, QX::GP::kSeekStart);
    m.SetByteOrder(order);
}

// A folder named by an environment variable, in the form this build opens; empty when unset.
inline std::string FolderFromEnv(const char* variable) {
    return testfolders::FromEnv(variable);
}

// A picture of the size whose pixels differ in every channel, with some frame properties.
inline std::unique_ptr<IBmp> PatternPicture(int32_t width, int32_t height) {
    auto picture = std::make_unique<IBmp>();
    EXPECT_TRUE(picture->create(width, height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture->setPixel(x, y,
                              0x01000000u * static_cast<uint32_t>(17 * y + 3) +
                                  0x00010203u * static_cast<uint32_t>(x + 1) +
                                  0x00400000u * static_cast<uint32_t>(y));
    picture->setFrameCount(height);
    picture->setTopBottomBorders(true);
    picture->setTopBorder(1);
    return picture;
}

// Writes the picture as a TGA file under the temporary folder; answers its path.
inline std::string WriteTgaFile(const IBmp& picture, const std::string& name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    QX::GP::MemoryStorage storage;
    EXPECT_TRUE(storage.create(QX::GP::kModeReadWrite, 256, 4096));
    QX::GP::Stream stream(&storage);
    picture.writeTGA(stream);
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(storage.getBlock()), storage.getPosition());
    EXPECT_TRUE(file.good()) << path;
    return path.string();
}

// The words (little- or big-endian) and strings of a hand-made record.
struct Bytes {
    std::vector<uint8_t> data;
    bool bigEndian = false;
    Bytes& Int(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
        return *this;
    }
    Bytes& Str(const std::string& s) {
        Int(static_cast<uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Float(float f) {
        uint32_t w = 0;
        std::memcpy(&w, &f, sizeof w);
        return Int(w);
    }
    Bytes& Raw(const std::vector<uint8_t>& b) {
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
};

} // namespace paneltest
