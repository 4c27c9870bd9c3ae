// The files of testdata/make_ensemble_records.py, written before the test program runs.
#pragma once

#include "TestFolders_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ensemblerecordtest {

// Returns the whole file as raw bytes. An unset or empty variable, or a file that does not open,
// records a failure without stopping the test, and the result is then empty, so a caller must
// check the size before indexing.
inline std::vector<uint8_t> EnsembleRecordFixture(const std::string& name) {
    const char* folder = std::getenv("TESSORN_ENSEMBLE_RECORD_FIXTURES");
    if (folder == nullptr || *folder == 0) {
        ADD_FAILURE() << "TESSORN_ENSEMBLE_RECORD_FIXTURES is not set: run the tests through ctest, which "
                         "writes the files with src/mod/testdata/make_ensemble_records.py first";
        return {};
    }
    std::ifstream in(std::filesystem::path(testfolders::ForThisBuild(folder)) / name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    // Stream buffer iterators do no formatted input, so bytes that equal whitespace are kept.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ensemblerecordtest
