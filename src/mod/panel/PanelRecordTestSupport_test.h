// Helpers of the tests of the panel records: exact memory streams, the fixtures of
// testdata/make_holder_records.py and the mutants of a damaged-record sweep.
#pragma once

#include "TInOut.h"
#include "TestFolders_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace panelrecordtest {

// The bytes written so far into a memory stream.
inline std::vector<uint8_t> Written(MemoryFile& m) {
    const auto* block = static_cast<const uint8_t*>(m.getBlock());
    return std::vector<uint8_t>(block, block + m.getPosition());
}

// What write(stream) writes into a new memory stream of the byte order.
template <class Write> std::vector<uint8_t> WriteWith(Write write, int32_t order = 0) {
    MemoryFile m;
    m.create(QX::GP::kModeReadWrite, 0, 1024);
    m.SetByteOrder(order);
    write(m);
    return Written(m);
}

// Runs read(stream) over a stream of exactly the bytes (nothing beyond them); answers the bytes
// left unread.
template <class Read> int64_t ReadWith(const std::vector<uint8_t>& bytes, Read read, int32_t order = 0) {
    MemoryFile m;
    m.create(QX::GP::kModeReadWrite, static_cast<int>(bytes.size()), 0);
    if (!bytes.empty()) m.RawWrite(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.setPosition(0, QX::GP::kSeekStart);
    m.SetByteOrder(order);
    read(m);
    return static_cast<int64_t>(bytes.size()) - m.getPosition();
}

// The mutant the sweep's stream holds (its block ends where the mutant ends).
inline std::vector<uint8_t> SweptBytes(MemoryFile& swept) {
    const auto* block = static_cast<const uint8_t*>(swept.getBlock());
    return std::vector<uint8_t>(block, block + swept.getSize());
}

// A file written by make_holder_records.py before the test program runs.
inline std::vector<uint8_t> Fixture(const std::string& name) {
    const char* folder = std::getenv("TESSORN_HOLDER_FIXTURES");
    if (folder == nullptr || *folder == 0) {
        ADD_FAILURE() << "TESSORN_HOLDER_FIXTURES is not set: run the tests through ctest, which writes "
                         "the files with src/mod/testdata/make_holder_records.py first";
        return {};
    }
    std::string path = folder;
    path = testfolders::ForThisBuild(path);
    std::ifstream in(std::filesystem::path(path) / name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace panelrecordtest
