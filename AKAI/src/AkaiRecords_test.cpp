#include "AkaiRecords.h"

#include "AkaiImageBuilder_test.h"

#include <gtest/gtest.h>

#include <vector>

using namespace akai_test;

namespace {

struct Parsed {
    int result;
    AkaiSampleRecord record;
};

// Parses a sample file as the library does: the file's bytes in a buffer of whole blocks.
void ParseSample(const SampleSpec& spec, AkaiSampleRecord& record, int& result, bool withData = true) {
    std::vector<uint8_t> file = SampleFile(spec);
    const uint32_t size = uint32_t(file.size());
    file.resize((file.size() / kBlock + 1) * kBlock, 0);
    result = record.Parse(file.data(), size, spec.extended ? 180 : 150, withData);
}

} // namespace

// A loop's position is its point rounded down to 64 words, plus 1, from the start marker; points
// at or before the start give no loop; at most 8 loops are read.
TEST(AkaiRecords, LoopPositionsFromTheirPoints) {
    SampleSpec spec;
    spec.name = "S";
    spec.words = Ramp(3000);
    spec.start = 100;
    spec.loops = {{1000, 50, 1}, {100, 20, 1}, {64, 20, 1}, {2000, 30, 0}};
    AkaiSampleRecord record;
    int result = -1;
    ParseSample(spec, record, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(record.length, 2900u);
    EXPECT_EQ(record.loops[0].position, 861u);
    EXPECT_EQ(record.loops[0].length, 50u);
    EXPECT_EQ(record.loops[1].position, 0u);
    EXPECT_EQ(record.loops[1].length, 0u);
    EXPECT_EQ(record.loops[2].position, 0u);
    EXPECT_EQ(record.loops[3].position, 1984u + 1u - 100u);
    // The data starts at the start marker.
    ASSERT_NE(record.data, nullptr);
    EXPECT_EQ(record.data[0], spec.words[100]);
    EXPECT_EQ(record.data[2899], spec.words[2999]);

    spec.loops.assign(12, Loop{1000, 10, 1});
    ParseSample(spec, record, result);
    EXPECT_EQ(record.loopCount, 8);
    EXPECT_EQ(record.loops[7].position, 861u);
}

// The loop taken is the one of non-zero time that begins first; none gives start and length 0.
TEST(AkaiRecords, FindLoopTakesTheEarliestTimedLoop) {
    struct Case {
        const char* name;
        std::vector<AkaiLoopRecord> loops;
        uint32_t start;
        uint32_t length;
    };
    const Case cases[] = {
        {"timed before untimed", {{500, 0, 100, 5}, {300, 0, 50, 0}}, 400, 100},
        {"earliest of two timed", {{500, 0, 100, 5}, {300, 0, 50, 1}}, 250, 50},
        {"no timed loop", {{500, 0, 100, 0}}, 0, 0},
        {"none", {}, 0, 0},
        {"an empty loop ends the list", {{500, 0, 100, 5}, {0, 0, 0, 0}, {300, 0, 250, 1}}, 400, 100},
    };
    for (const Case& c : cases) {
        AkaiSampleRecord record;
        record.length = 1000;
        for (size_t i = 0; i < c.loops.size(); ++i) {
            record.loops[i] = c.loops[i];
        }
        uint32_t start = 77;
        uint32_t length = 77;
        EXPECT_TRUE(record.FindLoop(start, length));
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
}

// Markers and loops come from the file: words outside it or an end before the start make the
// sample unreadable; loops stay inside the sample; a rate of 0 is the nominal rate.
TEST(AkaiRecords, SampleHeadersThatPointOutsideTheFileAreRefused) {
    struct Case {
        const char* name;
        uint32_t start;
        uint32_t end;
        Loop loop;
        uint16_t rate;
        uint8_t rateFlag;
        int result;
        uint32_t loopStart;
        uint32_t loopLength;
        uint32_t sampleRate;
    };
    const Case cases[] = {
        {"plain", 0, 999, {640, 100, 1}, 32000, 1, 0, 541, 100, 32000},
        {"end before start", 500, 100, {640, 100, 1}, 32000, 1, 1, 0, 0, 0},
        {"end past the file", 0, 1000, {640, 100, 1}, 32000, 1, 1, 0, 0, 0},
        {"end far past the file", 0, 0xFFFFFFF0u, {640, 100, 1}, 32000, 1, 1, 0, 0, 0},
        {"start and end past the file", 0xFFFFFFF0u, 0xFFFFFFFFu, {640, 100, 1}, 1, 1, 1, 0, 0, 0},
        {"loop longer than its position", 0, 999, {640, 5000, 1}, 32000, 1, 0, 0, 641, 32000},
        {"loop past the end", 0, 999, {70000, 100, 1}, 32000, 1, 0, 900, 100, 32000},
        {"rate 0 at 44100", 0, 999, {640, 100, 1}, 0, 1, 0, 541, 100, 44100},
        {"rate 0 at 22050", 0, 999, {640, 100, 1}, 0, 0, 0, 541, 100, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleSpec spec;
        spec.name = "S";
        spec.words = Ramp(1000);
        spec.start = c.start;
        spec.end = c.end;
        spec.loops = {c.loop};
        spec.rate = c.rate;
        spec.rateFlag = c.rateFlag;
        for (bool withData : {false, true}) {
            AkaiSampleRecord record;
            int result = -1;
            ParseSample(spec, record, result, withData);
            EXPECT_EQ(result, c.result);
            if (result != 0) {
                continue;
            }
            uint32_t start = 0;
            uint32_t length = 0;
            record.FindLoop(start, length);
            EXPECT_EQ(start, c.loopStart);
            EXPECT_EQ(length, c.loopLength);
            EXPECT_LE(start + length, record.length);
            EXPECT_EQ(record.sampleRate, c.sampleRate);
            EXPECT_EQ(record.data != nullptr, withData);
        }
    }
    // A file shorter than its header.
    AkaiSampleRecord record;
    std::vector<uint8_t> file(kBlock, 0);
    EXPECT_EQ(record.Parse(file.data(), 100, 150, false), 1);
    // More data than the memory allowed.
    SampleSpec spec;
    spec.name = "S";
    spec.words = Ramp(1000);
    file = SampleFile(spec);
    EXPECT_EQ(record.Parse(file.data(), uint32_t(file.size()), 150, true, 1999), 2);
    EXPECT_EQ(record.Parse(file.data(), uint32_t(file.size()), 150, true, 2000), 0);
}

// Keygroups follow the header at its stride; a keygroup whose block id is not 2 ends the program;
// empty or invalid zones are not kept and later zones move up with their own per-zone bytes.
TEST(AkaiRecords, ProgramKeyGroupsAndZones) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        ProgramSpec spec;
        spec.name = "PROG";
        spec.extended = extended;
        KeyGroupSpec first;
        first.low = 10;
        first.high = 20;
        first.fine = -5;
        first.semitone = 3;
        first.zones = {{"", 0, 127}, {"SAMPLE B", 5, 60, -127, -2, -50, 1}, {"SAMPLE C", 61, 127}};
        KeyGroupSpec second;
        second.blockId = 3;
        second.zones = {{"X"}};
        KeyGroupSpec third;
        spec.keygroups = {first, second, third};
        std::vector<uint8_t> file = ProgramFile(spec);
        file[(extended ? 192 : 150) + 34 + 24 * 3] = 41; // the fourth zone's name is invalid
        file.resize(kBlock, 0);
        AkaiProgramRecord program;
        ASSERT_EQ(program.Parse(file.data(), kBlock, extended ? 192 : 150), 1);
        EXPECT_STREQ(program.name, "PROG");
        EXPECT_EQ(program.KeyGroupCount(), 1);
        ASSERT_EQ(program.keygroups.Count(), 1);
        const AkaiKeyGroupRecord& kg = program.keygroups.At(0);
        EXPECT_EQ(kg.header[0], 10);
        EXPECT_EQ(kg.header[1], 20);
        EXPECT_EQ(int8_t(kg.header[2]), -5);
        EXPECT_EQ(kg.zoneCount, 2);
        EXPECT_STREQ(kg.zones[0].sampleName, "SAMPLE B");
        EXPECT_EQ(kg.zones[0].bytes[0], 5);
        EXPECT_EQ(kg.zones[0].bytes[1], 60);
        EXPECT_EQ(int8_t(kg.zones[0].bytes[2]), -127);
        EXPECT_EQ(int8_t(kg.zones[0].bytes[6]), -50);
        EXPECT_EQ(kg.zones[0].bytes[7], 1);
        EXPECT_EQ(kg.zones[0].byteA, 11); // position 1 in the file
        EXPECT_EQ(kg.zones[0].byteB, 21);
        EXPECT_EQ(kg.zones[0].wordC, 301);
        EXPECT_STREQ(kg.zones[1].sampleName, "SAMPLE C");
        EXPECT_EQ(kg.zones[1].byteA, 12);
        EXPECT_STREQ(kg.zones[2].sampleName, "");
        EXPECT_EQ(kg.byte130, 7);
        EXPECT_EQ(kg.byte148, 9);
    }
    // A file shorter than its keygroups keeps those that fit and the stored count.
    ProgramSpec spec;
    spec.name = "SHORT";
    spec.keygroups.assign(5, KeyGroupSpec{});
    std::vector<uint8_t> file = ProgramFile(spec);
    AkaiProgramRecord program;
    ASSERT_EQ(program.Parse(file.data(), 150 * 4, 150), 1);
    EXPECT_EQ(program.keygroups.Count(), 3);
    EXPECT_EQ(program.KeyGroupCount(), 5);
    // An invalid program name.
    file[5] = 99;
    AkaiProgramRecord invalid;
    EXPECT_EQ(invalid.Parse(file.data(), uint32_t(file.size()), 150), 0);
}
