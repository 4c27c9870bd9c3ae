// The damaged-record sweep with a writer, run over a small reader of its own: which mutants it
// counts as refused, which places a bounded sweep reaches, and the failures it reports.
#include "RecordMutation_test.h"

#include "TInOut.h"
#include "TMessageText.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace recordmutationtest {

using recordmutation::SweepRewrite;

// A record of 4-byte words: a count and that many words. A count beyond the data is refused with
// the message the readers give (its argument naming what kind of file it is).
std::vector<int32_t> ReadWords(TInOut& in) {
    int32_t count = 0;
    in >> count;
    if (in.IsFailed() || count < 0 || !in.CanHold(count, 4)) {
        TMessageText message(20003);
        message.SetArg(1, TStr("word list"));
        throw std::logic_error(message.Compose().GetText());
    }
    std::vector<int32_t> words(static_cast<size_t>(count));
    for (int32_t& word : words)
        in >> word;
    return words;
}

void WriteWords(TInOut& out, const std::vector<int32_t>& words) {
    out << static_cast<int32_t>(words.size());
    for (int32_t word : words)
        out << word;
}

std::vector<uint8_t> Record(int32_t count) {
    MemoryFile file;
    file.create(QX::GP::kModeReadWrite, 0, 4096);
    WriteWords(file, std::vector<int32_t>(static_cast<size_t>(count), 7));
    std::vector<uint8_t> bytes = recordmutation::BytesOf(file);
    bytes.resize(static_cast<size_t>(4 + 4 * count));
    return bytes;
}

TEST(RecordMutation, RefusalsWithTheReadersArgumentCountAsRefused) {
    const recordmutation::SweepCount count =
        SweepRewrite(Record(3), [](TInOut& in, TInOut& out) { WriteWords(out, ReadWords(in)); });
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
}

// A bounded sweep changes bytes at every place of the 4-byte words, not always the same one.
TEST(RecordMutation, ABoundedSweepReachesEveryByteOfTheWords) {
    const std::vector<uint8_t> bytes = Record(99);
    std::set<size_t> placesInWord;
    size_t runs = 0;
    SweepRewrite(
        bytes,
        [&](MemoryFile& in, MemoryFile& out) {
            ++runs;
            const std::vector<uint8_t> mutant = recordmutation::BytesOf(in);
            if (mutant.size() == bytes.size())
                for (size_t i = 0; i < bytes.size(); ++i)
                    if (mutant[i] != bytes[i]) placesInWord.insert(i % 4);
            in.setPosition(0, QX::GP::kSeekStart);
            WriteWords(out, ReadWords(in));
        },
        400);
    EXPECT_EQ(placesInWord, (std::set<size_t>{0, 1, 2, 3}));
    EXPECT_LE(runs, 2u * 440u) << "the bound holds (each mutant that reads is written twice)";
}

TEST(RecordMutation, ARecordThatDoesNotReadUnchangedFailsTheSweep) {
    EXPECT_NONFATAL_FAILURE(SweepRewrite(Record(2),
                                         [](TInOut&, TInOut&) {
                                             TMessageText message(20003);
                                             throw std::logic_error(message.Compose().GetText());
                                         }),
                            "the unchanged bytes do not read");
}

// The writer adds a word to whatever it read, so that what it wrote is written again with one word
// more: the sweep reports it, from the unchanged record on.
TEST(RecordMutation, WhatReadsButWritesOtherBytesTheSecondTimeFailsTheSweep) {
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        SweepRewrite(Record(2), [](MemoryFile& in, MemoryFile& out) {
            std::vector<int32_t> words = ReadWords(in);
            words.push_back(1);
            WriteWords(out, words);
        });
    }
    ASSERT_GT(failures.size(), 0);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                  .find("unchanged: what it read does not write the same bytes twice"),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
}

} // namespace recordmutationtest
