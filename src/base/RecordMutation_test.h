// Damaged-record sweeps for the tests of record readers: every truncation of a good record and
// single-byte changes at every place of it are read back; each must either read or be refused with
// the reader's exception carrying message 20003 ("Not a valid $1 file !"). A crash, a hang or an
// allocation the remaining bytes cannot describe shows up under the sanitizers of the host build.
#pragma once

#include "TInOut.h"
#include "TMessageText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace recordmutation {

inline std::vector<uint8_t> BytesOf(MemoryFile& file) {
    const auto size = static_cast<int32_t>(file.getSize());
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.setPosition(0, QX::GP::kSeekStart);
    if (size > 0) file.RawRead(bytes.data(), size);
    return bytes;
}

// A memory stream holding exactly the bytes (its block ends where they end), positioned at the
// start, in the given byte order.
inline void Load(MemoryFile& file, const std::vector<uint8_t>& bytes, int32_t byteOrder = 0) {
    file.create(QX::GP::kModeReadWrite, static_cast<int>(bytes.size()), 0);
    if (!bytes.empty()) file.RawWrite(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.setPosition(0, QX::GP::kSeekStart);
    file.SetByteOrder(byteOrder);
}

// Whether the exception is the reader's refusal of a damaged record.
inline bool IsRefusal(const std::logic_error& error) {
    return std::string(error.what()) == TMessageText(20003).Compose().GetText();
}

struct SweepCount {
    int read = 0;
    int refused = 0;
};

// Runs read(stream) over every truncation of `bytes` and over each byte replaced by every value of
// `changes` (XOR masks: by default each single bit, and all bits). Other exceptions than the
// refusal fail the test. Answers how the mutants ended, so that a test can check that both
// outcomes occurred.
template <class Read>
SweepCount Sweep(const std::vector<uint8_t>& bytes, Read read,
                 std::vector<uint8_t> changes = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF},
                 int32_t byteOrder = 0) {
    SweepCount count;
    auto run = [&](const std::vector<uint8_t>& mutant, const std::string& what) {
        MemoryFile file;
        Load(file, mutant, byteOrder);
        try {
            read(file);
            ++count.read;
        } catch (const std::logic_error& error) {
            if (IsRefusal(error))
                ++count.refused;
            else
                ADD_FAILURE() << what << ": " << error.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << ": " << error.what();
        }
    };
    for (size_t n = 0; n < bytes.size(); ++n)
        run(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
            "cut at " + std::to_string(n));
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t change : changes) {
            std::vector<uint8_t> mutant = bytes;
            mutant[i] = static_cast<uint8_t>(mutant[i] ^ change);
            run(mutant, "byte " + std::to_string(i) + " ^ " + std::to_string(change));
        }
    }
    return count;
}

} // namespace recordmutation
