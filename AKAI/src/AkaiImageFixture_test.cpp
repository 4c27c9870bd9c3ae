// The library on the image that tools/make_akai_image.py writes (an independent writer of the
// layout), found through TESSORN_AKAI_FIXTURES with what must be read from it; then the same image
// cut short at every block and with single bytes changed, where every call ends in a return code.
#include "AkaiLibraryInterface.h"

#include "AkaiImageBuilder_test.h"
#include "AkaiImageTransport.h"

#include "TestFolders_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace akai_test;

namespace {

// An empty result makes SetUp skip the tests instead of failing them.
std::string FixtureFolder() {
    return testfolders::FromEnv("TESSORN_AKAI_FIXTURES");
}

std::string FixturePath(const char* name) {
#if defined(_WIN32)
    return FixtureFolder() + "\\" + name;
#else
    return FixtureFolder() + "/" + name;
#endif
}

// A file that cannot be opened gives an empty vector, which the size check in SetUp turns into a
// failure. Binary mode keeps the platform from translating line-end bytes inside the image.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One entry per line, split at tabs; the first field tells the kind of line and the others are
// read by position. A missing file gives no entries, so the caller has to check how many lines it
// got.
std::vector<std::vector<std::string>> ExpectedLines() {
    std::ifstream in(FixturePath("akai-expected.txt"));
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t')) {
            fields.push_back(field);
        }
        lines.push_back(fields);
    }
    return lines;
}

// An empty path removes the variable on every platform: _putenv_s does so for an empty value, and
// elsewhere unsetenv is called.
void SetImageVariable(const std::string& path) {
#if defined(_WIN32)
    _putenv_s(kAkaiImageVariable, path.c_str());
#else
    if (path.empty()) {
        unsetenv(kAkaiImageVariable);
    } else {
        setenv(kAkaiImageVariable, path.c_str(), 1);
    }
#endif
}

// Weights each word by its position, modulo 2^32, so that swapped words change the sum: {1, -1}
// gives 1 + 2 * 0xFFFFFFFF = 0xFFFFFFFF, while {-1, 1} gives 0xFFFFFFFF + 2 = 1. The expected
// lines must hold sums made with the same formula.
uint32_t Check(const int16_t* words, uint32_t length) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < length; ++k) {
        sum += (k + 1) * uint32_t(int32_t(words[k]));
    }
    return sum;
}

// Every call over everything on the medium; the codes they returned.
std::set<int> Walk() {
    std::set<int> codes;
    // Records the code and tells whether the call succeeded, so a failure ends only the branch
    // that needs its result.
    auto note = [&](int code) {
        codes.insert(code);
        return code == kALOk;
    };
    int drives = 0;
    // The calls on partitions and below need a selected drive, so the walk ends when this step
    // fails.
    if (!note(ALGetNumDevices(&drives)) || drives < 1 || !note(ALSelectDevice(0))) {
        return codes;
    }
    // Returns a bool and not a code, so there is nothing to note; it only has to run on damaged
    // images too.
    ALIsAkaiCd();
    int partitions = 0;
    if (!note(ALGetNumPartitions(&partitions))) {
        return codes;
    }
    // Here and in the volume, sample and program loops the last index is one past the end, so even
    // an intact image yields kALIndexOutOfRange next to kALOk.
    for (int p = 0; p <= partitions; ++p) {
        int volumes = 0;
        if (!note(ALGetNumVolumes(p, &volumes))) {
            continue;
        }
        for (int v = 0; v <= volumes; ++v) {
            ALVolumeInfo volume = {};
            if (!note(ALGetVolume(p, v, &volume))) {
                continue;
            }
            for (int s = 0; s <= volume.samples; ++s) {
                char name[kALNameSize] = {};
                if (!note(ALGetSampleName(&volume, s, name))) {
                    continue;
                }
                int index = -1;
                note(ALGetSampleIndex(&volume, name, &index));
                char base[kALNameSize];
                char partner[kALNameSize];
                note(ALGetStereoPartner(&volume, name, base, partner));
                ALSampleInfo info = {};
                if (!note(ALGetSample(&volume, name, &info))) {
                    continue;
                }
                int16_t* data = nullptr;
                // Even samples are taken over and freed here, odd ones stay with the library, so
                // the walk passes through both kinds of ownership and the changes between them.
                if (note(ALLoadSample(&info, &data, s % 2 == 0))) {
                    // The sum is dropped; computing it reads each returned word up to info.length.
                    Check(data, info.length);
                    if (s % 2 == 0) {
                        ALFreeSampleData(data);
                    }
                }
            }
            for (int g = 0; g <= volume.programs; ++g) {
                char name[kALNameSize] = {};
                if (!note(ALGetProgramName(&volume, g, name))) {
                    continue;
                }
                int index = -1;
                note(ALGetProgramIndex(&volume, name, &index));
                ALProgramInfo program = {};
                std::vector<ALKeyGroup> keygroups(256);
                // More than 256 keygroups are answered with kALKeyGroupArrayTooSmall, and the
                // zones are then left out.
                if (note(ALGetProgramWKeyGroups(&volume, name, &program, 256, keygroups.data()))) {
                    for (int k = 0; k < ALKeyGroupCount(program); ++k) {
                        // Both rates are zero, so AkaiZoneTune skips its rate part and only adds
                        // up the tune values.
                        ALSampleInfo info = {};
                        int16_t semitones = 0;
                        int16_t cents = 0;
                        for (int z = 0; z < keygroups[size_t(k)].zoneCount; ++z) {
                            AkaiZoneTune(&keygroups[size_t(k)], &info, &keygroups[size_t(k)].zones[z],
                                         &semitones, &cents);
                        }
                    }
                }
            }
        }
    }
    return codes;
}

// The codes a call may end in on a damaged image. A new return code has to be added here, or the
// two damage tests fail as soon as it turns up.
const std::set<int> kReturnCodes = {
    kALOk,           kALIndexOutOfRange,  kALNameNotFound,      kALListError, kALNoDrive,
    kALNoPartitions, kALSampleUnreadable, kALProgramUnreadable, kALNoMemory,  kALKeyGroupArrayTooSmall};

class AkaiImageFixture : public testing::Test {
protected:
    void SetUp() override {
        if (FixtureFolder().empty()) {
            GTEST_SKIP() << "TESSORN_AKAI_FIXTURES is not set (ctest sets it)";
        }
        // Read anew for each test, so bytes changed by one test cannot reach another.
        image_ = std::make_shared<std::vector<uint8_t>>(ReadFile(FixturePath("akai.img")));
        // A fatal failure in SetUp keeps the test body from running, so no test indexes into an
        // empty or much too short image.
        ASSERT_GT(image_->size(), 100u * kBlock);
    }
    std::shared_ptr<std::vector<uint8_t>> image_;
};

} // namespace

// The image named by TESSORN_AKAI_IMAGE holds what its writer put there: volumes, samples with
// their rates, roots, loops and words, programs with their keygroups (also the one read around the
// sample inside its blocks), a stereo pair.
TEST_F(AkaiImageFixture, TheLibraryReadsWhatTheWriterPutOnTheImage) {
    // The variable has to be set before the library is created and is removed right after, so that
    // libraries created later in this process do not pick up the image. The drive scan itself
    // comes only with ALGetNumDevices below.
    SetImageVariable(FixturePath("akai.img"));
    ALCreateLibrary();
    SetImageVariable("");
    int count = 0;
    ASSERT_EQ(ALGetNumDevices(&count), kALOk);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(ALSelectDevice(0), kALOk);
    EXPECT_TRUE(ALIsAkaiCd());
    ASSERT_EQ(ALGetNumPartitions(&count), kALOk);
    EXPECT_EQ(count, 2);
    int lines = 0;
    for (const std::vector<std::string>& f : ExpectedLines()) {
        SCOPED_TRACE(testing::PrintToString(f));
        ASSERT_GE(f.size(), 5u);
        ++lines;
        // Fields 1 and 2 are the partition and volume index in all kinds of line.
        const ALVolumeInfo volume = ALSession::Volume(std::stoi(f[1]), std::stoi(f[2]));
        if (f[0] == "V") {
            EXPECT_EQ(volume.samples, std::stoi(f[3]));
            EXPECT_EQ(volume.programs, std::stoi(f[4]));
        } else if (f[0] == "S") {
            // Fields of a sample line: kind, partition, volume, name, length, sample rate, nominal
            // rate, root key, loop start, loop length and the sum that Check makes over the words.
            ASSERT_EQ(f.size(), 11u);
            ALSampleInfo info = {};
            ASSERT_EQ(ALGetSample(&volume, f[3].c_str(), &info), kALOk);
            EXPECT_EQ(info.length, std::stoul(f[4]));
            EXPECT_EQ(info.sampleRate, std::stoul(f[5]));
            EXPECT_EQ(info.nominalRate, std::stoul(f[6]));
            EXPECT_EQ(info.rootKey, std::stoul(f[7]));
            EXPECT_EQ(info.loopStart, std::stoul(f[8]));
            EXPECT_EQ(info.loopLength, std::stoul(f[9]));
            int16_t* data = nullptr;
            // The library keeps the data, so it is summed before the next load and not freed here.
            ASSERT_EQ(ALLoadSample(&info, &data, false), kALOk);
            EXPECT_EQ(Check(data, info.length), std::stoul(f[10]));
        } else {
            // A kind other than "V" and "S" is taken as a program: name, number of keygroups and
            // the zones of all keygroups together.
            ASSERT_EQ(f.size(), 6u);
            ALProgramInfo program = {};
            std::vector<ALKeyGroup> keygroups(256);
            ASSERT_EQ(ALGetProgramWKeyGroups(&volume, f[3].c_str(), &program, 256, keygroups.data()), kALOk);
            EXPECT_EQ(ALKeyGroupCount(program), std::stoi(f[4]));
            int zones = 0;
            for (int k = 0; k < ALKeyGroupCount(program); ++k) {
                zones += keygroups[size_t(k)].zoneCount;
            }
            EXPECT_EQ(zones, std::stoi(f[5]));
        }
    }
    // Without this a missing or empty list of expected lines would pass, because the loop would
    // check nothing.
    EXPECT_GT(lines, 10);
    const ALVolumeInfo piano = ALSession::Volume(0, 0);
    char base[kALNameSize];
    char partner[kALNameSize];
    ASSERT_EQ(ALGetStereoPartner(&piano, "PIANO C3-L", base, partner), kALOk);
    EXPECT_STREQ(base, "PIANO C3");
    EXPECT_STREQ(partner, "PIANO C3-R");
    // On the intact image the only failures are the indices one past the end that Walk asks for.
    EXPECT_EQ(Walk(), (std::set<int>{kALOk, kALIndexOutOfRange}));
    ALDeleteLibrary();
}

// The image cut short at every block: every call returns one of the codes.
TEST_F(AkaiImageFixture, TruncatedImagesEndInReturnCodes) {
    std::set<int> seen;
    // Starts with an empty medium and adds one 2048-byte block at a time, so the cut falls before,
    // inside and behind each structure of the image.
    for (size_t size = 0; size <= image_->size(); size += kAkaiImageBlockSize) {
        SCOPED_TRACE(size);
        ALSession session(image_, size);
        for (int code : Walk()) {
            EXPECT_TRUE(kReturnCodes.count(code)) << code;
            seen.insert(code);
        }
    }
    // The cuts must really reach the partition table, the samples and the programs; otherwise the
    // loop above could pass without touching these failure paths.
    EXPECT_TRUE(seen.count(kALNoPartitions));
    EXPECT_TRUE(seen.count(kALSampleUnreadable));
    EXPECT_TRUE(seen.count(kALProgramUnreadable));
}

// Single bytes of the table, the volume lists, the directories and the file headers changed: every
// call returns one of the codes.
TEST_F(AkaiImageFixture, ChangedBytesEndInReturnCodes) {
    // A run of bytes in the image, given in bytes from its start; each byte of it is changed on
    // its own.
    struct Region {
        size_t offset;
        size_t length;
    };
    const Region regions[] = {
        {2 * kBlock + 1280, 128}, // partition table
        {202, 40},
        {100 * kBlock + 202, 24}, // volume lists
        {3 * kBlock, 100},
        {4 * kBlock, 100}, // directories
        {105 * kBlock, 50},
        {20 * kBlock, 180},
        {24 * kBlock, 200}, // sample headers
        {40 * kBlock, 180},
        {110 * kBlock, 180},
        {26 * kBlock, 460},
        {42 * kBlock, 400}, // programs and their keygroups
        {50 * kBlock, 320},
        {112 * kBlock, 310},
    };
    std::set<int> seen;
    // A fixed seed gives the same changes on each run, so a failure can be repeated from the
    // offset in its message.
    uint32_t random = 12345;
    for (const Region& region : regions) {
        for (size_t at = region.offset; at < region.offset + region.length; ++at) {
            random = random * 1103515245u + 12345u;
            // The set low bit keeps the mask from being zero, so the byte does change: a drawn
            // 0x40 becomes 0x41. Applying the same mask again after the walk restores the byte, so
            // exactly one byte differs at a time.
            const uint8_t flip = uint8_t((random >> 16) | 1);
            (*image_)[at] ^= flip;
            {
                // A new session for each change, so no partitions cached from the previous image
                // are used. The size is capped to what the image holds.
                ALSession session(image_, UINT64_MAX);
                for (int code : Walk()) {
                    EXPECT_TRUE(kReturnCodes.count(code)) << at << " " << code;
                    seen.insert(code);
                }
            }
            (*image_)[at] ^= flip;
        }
    }
    // Shows that the changes led to several different outcomes and did not go unnoticed by the
    // library.
    EXPECT_GE(seen.size(), 4u);
}
