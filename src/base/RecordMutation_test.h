// Damaged-record sweeps for the tests of record readers: every truncation of a good record and
// single-byte changes at every place of it are read back; each must either read or be refused with
// the reader's exception carrying message 20003 ("Not a valid $1 file !"). A crash, a hang or an
// allocation the remaining bytes cannot describe shows up under the sanitizers of the host build.
#pragma once

#include "TInOut.h"
#include "TMessageText.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Whether the exception is the reader's refusal of a damaged record: message 20003, with whatever
// the reader put in its place of the argument (a kind of file or a version).
inline bool IsRefusal(const std::logic_error& error) {
    TMessageText message(20003);
    // Without the program's string table no text is the refusal.
    if (message.Text().GetLength() == 0) return false;
    message.SetArg(1, TStr("\x01"));
    const std::string pattern = message.Compose().GetText();
    const size_t argument = pattern.find('\x01');
    const std::string text = error.what();
    if (argument == std::string::npos) return text == pattern;
    const std::string before = pattern.substr(0, argument);
    const std::string after = pattern.substr(argument + 1);
    return text.size() >= before.size() + after.size() && text.compare(0, before.size(), before) == 0 &&
           text.compare(text.size() - after.size(), after.size(), after) == 0;
}

// Whether the exception is the reader's refusal of a record of a newer version than it knows
// (message 20004): a changed version word may give it.
inline bool IsNewerVersionRefusal(const std::logic_error& error) {
    return std::string(error.what()) == TMessageText(20004).Compose().GetText();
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

// For readers with a writer: rewrite(in, out) reads the stream `in` as the program does and writes
// what it read to `out`. The unchanged bytes must read; then `bytes` is swept as Sweep does (a
// refusal of a newer version also counts as the reader's refusal), and
// each mutant that reads must write bytes that read again, and those must write the same bytes
// again. `limit` bounds the mutants run (0: all), taking every n-th byte place evenly when the file
// is larger; n is odd, so that the places fall on every byte of the 32-bit words, not always on the
// same one.
template <class Rewrite>
SweepCount SweepRewrite(const std::vector<uint8_t>& bytes, Rewrite rewrite, size_t limit = 0,
                        std::vector<uint8_t> changes = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF},
                        int32_t byteOrder = 0) {
    const size_t perPlace = changes.size() + 1;
    size_t stride = 1;
    if (limit > 0 && bytes.size() * perPlace > limit) {
        stride = (bytes.size() * perPlace + limit - 1) / limit;
        if (stride % 2 == 0) ++stride;
    }
    SweepCount count;
    auto written = [&](const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
        MemoryFile from;
        Load(from, in, byteOrder);
        MemoryFile to;
        to.create(QX::GP::kModeReadWrite, 0, 4096);
        to.SetByteOrder(byteOrder);
        rewrite(from, to);
        // What was written ends where the writer left the stream.
        const auto* block = static_cast<const uint8_t*>(to.getBlock());
        out->assign(block, block + to.getPosition());
    };
    auto run = [&](const std::vector<uint8_t>& mutant, const std::string& what) {
        std::vector<uint8_t> first;
        try {
            written(mutant, &first);
        } catch (const std::logic_error& error) {
            if (IsRefusal(error) || IsNewerVersionRefusal(error))
                ++count.refused;
            else
                ADD_FAILURE() << what << ": " << error.what();
            return;
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << ": " << error.what();
            return;
        }
        ++count.read;
        std::vector<uint8_t> second;
        try {
            written(first, &second);
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << ": what it read was written to bytes that are refused: " << error.what();
            return;
        }
        if (second != first) {
            const auto [at, unused] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
            (void)unused;
            ADD_FAILURE() << what
                          << ": what it read does not write the same bytes twice (first difference at "
                          << (at - first.begin()) << " of " << first.size() << " and " << second.size()
                          << ")";
        }
    };
    // A sweep over bytes that do not read at all would only count refusals.
    run(bytes, "unchanged");
    if (count.read != 1) {
        ADD_FAILURE() << "the unchanged bytes do not read";
        return count;
    }
    count.read = 0;
    for (size_t n = 0; n < bytes.size(); n += stride)
        run(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
            "cut at " + std::to_string(n));
    for (size_t i = 0; i < bytes.size(); i += stride) {
        for (uint8_t change : changes) {
            std::vector<uint8_t> mutant = bytes;
            mutant[i] = static_cast<uint8_t>(mutant[i] ^ change);
            run(mutant, "byte " + std::to_string(i) + " ^ " + std::to_string(change));
        }
    }
    return count;
}

} // namespace recordmutation
