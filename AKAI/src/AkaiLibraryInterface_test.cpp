/*
 * Runs the flat "AL" functions against sampler media built in memory and compares their return
 * codes and records with what was put on the medium. The tests hold the library through an
 * ALSession for the length of a scope, or through ALCreateLibraryOn with matching ALDeleteLibrary
 * calls. Control goes from a drive to a partition, then to a volume reference, and from there to
 * samples and programs by index or name. The library object belongs to the whole process, so a
 * user left over from one test would keep it alive into the next. Stereo pairing and zone tuning
 * are checked from tables of cases.
 */
#include "AkaiLibraryInterface.h"

#include "AkaiImageBuilder_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace akai_test;

namespace {

SampleSpec Sample(const std::string& name, size_t words) {
    SampleSpec s;
    s.name = name;
    s.words = Ramp(words);
    return s;
}

// The type byte must agree with the layout SampleFile writes, so both follow from s.extended: 0xF3
// for an extended sample, 's' for a plain one.
FileSpec SampleEntry(const SampleSpec& s, uint16_t block) {
    return FileSpec{s.name, uint8_t(s.extended ? 0xF3 : 's'), SampleFile(s), block};
}

// Non-empty bytes replace the file built from p, which lets a test store a damaged program under a
// valid directory name. Empty bytes mean the regular file.
FileSpec ProgramEntry(const ProgramSpec& p, uint16_t block, std::vector<uint8_t> bytes = {}) {
    return FileSpec{p.name, uint8_t(p.extended ? 0xF0 : 'p'), bytes.empty() ? ProgramFile(p) : bytes, block};
}

// One volume with samples and programs for every path of the interface.
std::vector<uint8_t> LibraryMedium() {
    // The drive test expects these loop values back changed: mode 1 is reported as 2, and marker
    // 1000 with length 200 as a loop from 761 up to 961.
    SampleSpec left = Sample("PIANO C3-L", 3000);
    left.loops = {{1000, 200, 3}};
    left.loopMode = 1;
    left.root = 48;
    SampleSpec ext = Sample("EXT", 500);
    // An extended sample has a longer header, so loading it shows that the data offset follows the
    // sample's kind. With rateFlag 0 the nominal rate is expected to be 22050.
    ext.extended = true;
    ext.rateFlag = 0;
    ext.rate = 11025;
    ext.fine = -20;
    ext.semitone = 2;
    SampleSpec zero = Sample("ZERO26", 100);
    zero.word26 = 0;
    // Only the name inside the file is spoiled. The directory entry still says BADNAME, so the
    // lookup succeeds and the failure comes from reading the header.
    std::vector<uint8_t> badName = SampleFile(Sample("BADNAME", 100));
    badName[3] = 77;

    ProgramSpec prog;
    prog.name = "PROG";
    KeyGroupSpec low;
    low.low = 36;
    low.high = 59;
    // The two zones split the velocities at 63 and 64. After the velocities, the first zone sets
    // fine tune 10, semitone 1, pan -50 and loop mode 3.
    low.zones = {{"PIANO C3-L", 0, 63, 10, 1, -50, 3}, {"EXT", 64, 127}};
    KeyGroupSpec high;
    high.low = 60;
    high.high = 96;
    high.semitone = -1;
    high.zones = {{"PIANO C3-R"}};
    prog.keygroups = {low, high};
    ProgramSpec shortProgram;
    shortProgram.name = "SHORT";
    shortProgram.keygroups.assign(53, high);
    // The header claims 100 keygroups while the file holds 53, so reading runs out of file before
    // the claimed count is reached.
    shortProgram.storedCount = 100;
    std::vector<uint8_t> shortBytes = ProgramFile(shortProgram);
    shortBytes.push_back(2); // a block id behind the last keygroup that fits
    ProgramSpec none;
    none.name = "NOKEYGROUPS";

    // The order matters: the tests expect sample and program indices to follow it, counted
    // separately for each kind. NOKEYGROUPS is the tenth entry but program index 2.
    return OneVolume({
        SampleEntry(left, 10),
        SampleEntry(Sample("PIANO C3-R", 3000), 12),
        SampleEntry(Sample("BASS-L", 200), 14),
        SampleEntry(ext, 15),
        SampleEntry(zero, 16),
        FileSpec{"BADNAME", 's', badName, 17},
        ProgramEntry(prog, 18),
        ProgramEntry(shortProgram, 19, shortBytes),
        ProgramEntry(none, 21),
        // A sample whose blocks lie beyond the medium.
        FileSpec{"LOST", 's', {}, 198, 5 * kBlock},
    });
}

// Counts the sample entries above, including ZERO26, BADNAME and LOST: a sample that cannot be
// read is still listed and counted.
constexpr int kSamples = 7;
constexpr int kPrograms = 3;

} // namespace

// Every failure of the interface is its return code.
TEST(AkaiLibraryInterface, ReturnCodes) {
    struct Case {
        const char* name;
        int code;
        // Receives the reference to the medium's volume and returns the code to compare. Cases
        // about drives, partitions or volume indices ignore it.
        std::function<int(const ALVolumeInfo&)> call;
    };
    char name[kALNameSize] = {};
    int count = 0;
    ALDeviceInfo device = {};
    ALSampleInfo sample = {};
    ALProgramInfo program = {};
    // Larger than the 100 keygroups SHORT claims, so that case gets past the capacity check and
    // ends in kALListError rather than kALKeyGroupArrayTooSmall.
    std::vector<ALKeyGroup> keygroups(200);
    int16_t* data = nullptr;
    // The case with the small array must stay last, because the program record it fills is checked
    // after the loop. The index lookups ask for "PROG" as a sample and "EXT" as a program: both
    // names exist, but as the other kind, so they count as not found.
    const Case cases[] = {
        {"device past the end", kALIndexOutOfRange, [&](auto&) { return ALGetDeviceInfo(1, &device); }},
        {"device -1", kALIndexOutOfRange, [&](auto&) { return ALSelectDevice(-1); }},
        {"partition past the end", kALIndexOutOfRange, [&](auto&) { return ALGetNumVolumes(1, &count); }},
        {"volume past the end", kALIndexOutOfRange,
         [&](auto&) {
             ALVolumeInfo v;
             return ALGetVolume(0, 1, &v);
         }},
        {"volume -1", kALIndexOutOfRange,
         [&](auto&) {
             ALVolumeInfo v;
             return ALGetVolume(0, -1, &v);
         }},
        {"sample index = count", kALIndexOutOfRange,
         [&](auto& v) { return ALGetSampleName(&v, v.samples, name); }},
        {"program index -1", kALIndexOutOfRange, [&](auto& v) { return ALGetProgramName(&v, -1, name); }},
        {"reference to another partition", kALIndexOutOfRange,
         [&](auto& v) {
             // The reference arrives const, so a copy is changed. "EXT" does exist in the real
             // volume, which shows that the bad partition decides the result and not the name.
             ALVolumeInfo other = v;
             other.partition = 3;
             return ALGetSampleIndex(&other, "EXT", &count);
         }},
        {"no such sample", kALNameNotFound, [&](auto& v) { return ALGetSample(&v, "NONE", &sample); }},
        {"no such sample index", kALNameNotFound,
         [&](auto& v) { return ALGetSampleIndex(&v, "PROG", &count); }},
        {"no such program index", kALNameNotFound,
         [&](auto& v) { return ALGetProgramIndex(&v, "EXT", &count); }},
        {"program shorter than its keygroups", kALListError,
         [&](auto& v) { return ALGetProgramWKeyGroups(&v, "SHORT", &program, 200, keygroups.data()); }},
        {"word 26 is 0", kALSampleUnreadable, [&](auto& v) { return ALGetSample(&v, "ZERO26", &sample); }},
        {"invalid name in the header", kALSampleUnreadable,
         [&](auto& v) { return ALGetSample(&v, "BADNAME", &sample); }},
        {"blocks beyond the medium", kALSampleUnreadable,
         [&](auto& v) {
             // Filled by hand, since ALLoadSample takes just the partition, the volume and the
             // name from the record. No earlier ALGetSample is needed, and the remaining fields
             // stay zero.
             ALSampleInfo lost = {};
             lost.partition = v.partition;
             lost.volume = v.volume;
             std::strcpy(lost.name, "LOST");
             return ALLoadSample(&lost, &data, false);
         }},
        {"no such program", kALProgramUnreadable,
         [&](auto& v) { return ALGetProgramWKeyGroups(&v, "NONE", &program, 4, keygroups.data()); }},
        {"program without keygroups", kALProgramUnreadable,
         [&](auto& v) { return ALGetProgramWKeyGroups(&v, "NOKEYGROUPS", &program, 4, keygroups.data()); }},
        {"keygroup array too small", kALKeyGroupArrayTooSmall,
         [&](auto& v) { return ALGetProgramWKeyGroups(&v, "PROG", &program, 1, keygroups.data()); }},
    };
    // The lambdas above only captured references, so the library needs to exist from here on, when
    // the loop calls them.
    ALSession session(LibraryMedium());
    const ALVolumeInfo volume = ALSession::Volume();
    // Stops the test on a mismatch, because the "sample index = count" case takes its first
    // invalid index from this field.
    ASSERT_EQ(volume.samples, kSamples);
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(volume), c.code) << c.name;
    }
    // The program's record is filled also when the array is too small.
    EXPECT_STREQ(program.name, "PROG");
    // The call offered room for 1 keygroup, yet the count reads 2, so a caller can learn the
    // capacity it needs and call again.
    EXPECT_EQ(ALKeyGroupCount(program), 2);
}

TEST(AkaiLibraryInterface, ReturnCodesWithoutADriveOrPartitions) {
    int count = -1;
    {
        // With false the session leaves the drive unselected, so the calls before ALSelectDevice
        // must report kALNoDrive.
        ALSession session(LibraryMedium(), false);
        EXPECT_EQ(ALCheckDevice(), kALNoDrive);
        EXPECT_EQ(ALGetNumPartitions(&count), kALNoDrive);
        EXPECT_EQ(ALSelectDevice(0), kALOk);
        EXPECT_EQ(ALCheckDevice(), kALOk);
        EXPECT_EQ(ALGetNumPartitions(&count), kALOk);
        EXPECT_EQ(count, 1);
    }
    {
        // A medium of two blocks has no partition table.
        ALSession session(std::vector<uint8_t>(2 * kBlock, 0));
        EXPECT_EQ(ALGetNumPartitions(&count), kALNoPartitions);
        EXPECT_FALSE(ALIsAkaiCd());
    }
    {
        // At most 100 bytes of sample data.
        ALCreateLibraryOn(std::make_unique<AkaiImageTransport>(LibraryMedium()), 100);
        // Without an ALSession the drive has to be listed and selected by hand, and the
        // ALDeleteLibrary at the end of this block releases the object.
        ASSERT_EQ(ALGetNumDevices(&count), kALOk);
        ASSERT_EQ(ALSelectDevice(0), kALOk);
        const ALVolumeInfo volume = ALSession::Volume();
        ALSampleInfo info = {};
        // Reading the header succeeds under the limit. Only the data, 500 words or 1000 bytes
        // against 100, is too large.
        ASSERT_EQ(ALGetSample(&volume, "EXT", &info), kALOk);
        int16_t* data = nullptr;
        EXPECT_EQ(ALLoadSample(&info, &data, true), kALNoMemory);
        // A failed load hands over no array even with take set, so there is nothing for the caller
        // to free.
        EXPECT_EQ(data, nullptr);
        ALDeleteLibrary();
    }
    // Without a library object.
    EXPECT_EQ(ALGetNumDevices(&count), kALNoDrive);
    // The count is set to 0 on failure too, replacing the value left by the earlier calls.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ALCheckDevice(), kALNoDrive);
    EXPECT_FALSE(ALIsAkaiCd());
}

// Each ALCreateLibrary is matched by one ALDeleteLibrary: the object lives until the last.
TEST(AkaiLibraryInterface, TheLibraryLivesUntilItsLastUser) {
    int count = -1;
    ALCreateLibraryOn(std::make_unique<AkaiImageTransport>(LibraryMedium()));
    ALCreateLibrary();
    ALDeleteLibrary();
    // Two creates and one delete leave one user. The count of 1 shows that the second create
    // joined the existing object and kept its image drive.
    EXPECT_EQ(ALGetNumDevices(&count), kALOk);
    EXPECT_EQ(count, 1);
    ALDeleteLibrary();
    EXPECT_EQ(ALGetNumDevices(&count), kALNoDrive);
    // One delete more than there were creates must change nothing: the next call still reports
    // kALNoDrive.
    ALDeleteLibrary();
    EXPECT_EQ(ALGetNumDevices(&count), kALNoDrive);
}

TEST(AkaiLibraryInterface, DrivesVolumesSamplesAndPrograms) {
    ALSession session(LibraryMedium());
    EXPECT_TRUE(ALIsAkaiCd());
    ALDeviceInfo device = {};
    ASSERT_EQ(ALGetDeviceInfo(0, &device), kALOk);
    // The text keeps the blank that pads it to the 8 characters of the SCSI vendor field; it is
    // not trimmed.
    EXPECT_STREQ(device.vendor, "TESSORN ");
    EXPECT_FALSE(device.isDisk);
    EXPECT_EQ(device.adapter, 255);
    int count = 0;
    ASSERT_EQ(ALGetNumPartitions(&count), kALOk);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(ALGetNumVolumes(0, &count), kALOk);
    EXPECT_EQ(count, 1);
    const ALVolumeInfo volume = ALSession::Volume();
    EXPECT_STREQ(volume.name, "VOL");
    EXPECT_EQ(volume.samples, kSamples);
    EXPECT_EQ(volume.programs, kPrograms);

    std::vector<std::string> samples;
    char name[kALNameSize];
    // Takes each index to its name and back, which works because the names in this volume are
    // unique.
    for (int i = 0; i < volume.samples; ++i) {
        ASSERT_EQ(ALGetSampleName(&volume, i, name), kALOk);
        samples.push_back(name);
        int index = -1;
        EXPECT_EQ(ALGetSampleIndex(&volume, name, &index), kALOk);
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(samples, (std::vector<std::string>{"PIANO C3-L", "PIANO C3-R", "BASS-L", "EXT", "ZERO26",
                                                 "BADNAME", "LOST"}));
    ASSERT_EQ(ALGetProgramName(&volume, 2, name), kALOk);
    EXPECT_STREQ(name, "NOKEYGROUPS");

    ALSampleInfo info = {};
    ASSERT_EQ(ALGetSample(&volume, "PIANO C3-L", &info), kALOk);
    EXPECT_EQ(info.length, 3000u);
    // The end marker is inclusive: 2999 - 0 + 1 gives the 3000 words of length.
    EXPECT_EQ(info.end, 2999u);
    EXPECT_EQ(info.rootKey, 48);
    EXPECT_EQ(info.loopMode, 2);
    EXPECT_EQ(info.loopStart, 961u - 200u);
    EXPECT_EQ(info.loopLength, 200u);
    EXPECT_EQ(info.nominalRate, 44100u);
    ASSERT_EQ(ALGetSample(&volume, "EXT", &info), kALOk);
    EXPECT_EQ(info.length, 500u);
    EXPECT_EQ(info.sampleRate, 11025u);
    EXPECT_EQ(info.nominalRate, 22050u);
    EXPECT_EQ(info.fineTune, -20);
    EXPECT_EQ(info.semitoneTune, 2);
    // The extended header is 180 bytes: the data begins there.
    int16_t* data = nullptr;
    // Without take the array stays the library's and lasts until the next load, so it is compared
    // before "PIANO C3-R" is loaded below.
    ASSERT_EQ(ALLoadSample(&info, &data, false), kALOk);
    const std::vector<int16_t> words = Ramp(500);
    EXPECT_TRUE(std::equal(words.begin(), words.end(), data));
    ASSERT_EQ(ALGetSample(&volume, "PIANO C3-R", &info), kALOk);
    // With take the array belongs to the test, which must release it with ALFreeSampleData. The
    // earlier pointer can be overwritten because the library owned that array.
    ASSERT_EQ(ALLoadSample(&info, &data, true), kALOk);
    const std::vector<int16_t> right = Ramp(3000);
    EXPECT_TRUE(std::equal(right.begin(), right.end(), data));
    ALFreeSampleData(data);

    ALProgramInfo program = {};
    std::vector<ALKeyGroup> keygroups(2);
    // A capacity equal to the number of keygroups is enough.
    ASSERT_EQ(ALGetProgramWKeyGroups(&volume, "PROG", &program, 2, keygroups.data()), kALOk);
    EXPECT_EQ(ALKeyGroupCount(program), 2);
    EXPECT_EQ(keygroups[0].lowKey, 36);
    EXPECT_EQ(keygroups[0].highKey, 59);
    EXPECT_EQ(keygroups[0].zoneCount, 2);
    EXPECT_STREQ(keygroups[0].zones[0].sampleName, "PIANO C3-L");
    EXPECT_EQ(keygroups[0].zones[0].highVelocity, 63);
    EXPECT_EQ(keygroups[0].zones[0].fineTune, 10);
    EXPECT_EQ(keygroups[0].zones[0].pan, -50);
    EXPECT_EQ(keygroups[0].zones[0].loopMode, 3);
    EXPECT_EQ(keygroups[0].zones[1].lowVelocity, 64);
    // Zones from zoneCount on are zeroed, so with two zones kept the third has an empty name.
    EXPECT_EQ(keygroups[0].zones[2].sampleName[0], 0);
    EXPECT_EQ(keygroups[1].semitoneTune, -1);
    EXPECT_EQ(keygroups[1].zoneCount, 1);
}

// "NAME-L" pairs with "NAME-R" unless a third sample is named "NAME".
TEST(AkaiLibraryInterface, StereoPartners) {
    struct Case {
        const char* name;
        std::vector<std::string> samples;
        std::string asked;
        std::string base;
        std::string partner;
    };
    // The base must keep at least one character: "A-L" gives "A", while "-L" leaves nothing and so
    // has no pair. A suffix other than L or R, as in "PIANO-X", gives no pair either.
    const Case cases[] = {
        {"pair", {"PIANO C3-L", "PIANO C3-R"}, "PIANO C3-L", "PIANO C3", "PIANO C3-R"},
        {"pair from the right", {"PIANO C3-L", "PIANO C3-R"}, "PIANO C3-R", "PIANO C3", "PIANO C3-L"},
        {"third sample", {"PIANO C3-L", "PIANO C3-R", "PIANO C3"}, "PIANO C3-L", "", ""},
        {"no partner", {"BASS-L"}, "BASS-L", "", ""},
        {"two characters", {"-L", "-R"}, "-L", "", ""},
        {"shortest pair", {"A-L", "A-R"}, "A-L", "A", "A-R"},
        {"not a channel", {"PIANO-X", "PIANO-L"}, "PIANO-X", "", ""},
    };
    for (const Case& c : cases) {
        std::vector<FileSpec> files;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            // Ten words fit in one block, so the samples can take consecutive blocks from 10 on.
            files.push_back(SampleEntry(Sample(c.samples[i], 10), uint16_t(10 + i)));
        }
        ALSession session(OneVolume(files));
        const ALVolumeInfo volume = ALSession::Volume();
        // Starts non-empty, so an empty result proves that the call wrote the terminating zero.
        char base[kALNameSize] = "x";
        char partner[kALNameSize] = "x";
        EXPECT_EQ(ALGetStereoPartner(&volume, c.asked.c_str(), base, partner), kALOk) << c.name;
        EXPECT_EQ(std::string(base), c.base) << c.name;
        if (!c.base.empty()) {
            EXPECT_EQ(std::string(partner), c.partner) << c.name;
        }
    }
    ALSession session(OneVolume({}));
    char base[kALNameSize] = "x";
    char partner[kALNameSize] = "x";
    // The name has 15 characters, more than the 12 a sample name can hold. It is turned down
    // without using the volume, which is why a null reference does here.
    EXPECT_EQ(ALGetStereoPartner(nullptr, "ABCDEFGHIJKLM-L", base, partner), kALOk);
    EXPECT_EQ(base[0], 0);
}

// Semitones and cents of a zone: the fine bytes (signed, 50 cents per 127) and semitone bytes of
// zone, keygroup and sample, and the sample's rate against its nominal rate.
TEST(AkaiLibraryInterface, ZoneTuning) {
    struct Case {
        const char* name;
        int8_t zoneFine, zoneSemi, groupFine, groupSemi, sampleFine, sampleSemi;
        uint32_t rate, nominal;
        int semitones, cents;
    };
    // Semitone bytes add up: 1 - 2 + 5 gives 4. Fine bytes become cents cut towards zero: 127, -64
    // and 30 give 50, -25 and 11, together 36. A rate below nominal raises the tuning, so half the
    // rate gives +12. 48000 against 44100 is about -146.7 cents, split into -1 semitone and -46
    // cents. A rate of 0 adds nothing.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, 44100, 44100, 0, 0},
        {"half rate", 0, 0, 0, 0, 0, 0, 22050, 44100, 12, 0},
        {"double rate", 0, 0, 0, 0, 0, 0, 44100, 22050, -12, 0},
        {"zone fine -127", -127, 0, 0, 0, 0, 0, 44100, 44100, 0, -50},
        {"fine with a semitone counts signed", -10, 3, 0, 0, 0, 0, 44100, 44100, 3, -3},
        {"all pairs", 127, 1, -64, -2, 30, 5, 44100, 44100, 4, 50 - 25 + 11},
        {"48000 of 44100", 0, 0, 0, 0, 0, 0, 48000, 44100, -1, -46},
        {"no rate", 0, 0, 0, 0, 0, 2, 0, 44100, 2, 0},
    };
    for (const Case& c : cases) {
        ALZone zone = {};
        zone.fineTune = c.zoneFine;
        zone.semitoneTune = c.zoneSemi;
        ALKeyGroup group = {};
        group.fineTune = c.groupFine;
        group.semitoneTune = c.groupSemi;
        ALSampleInfo sample = {};
        sample.fineTune = c.sampleFine;
        sample.semitoneTune = c.sampleSemi;
        sample.sampleRate = c.rate;
        sample.nominalRate = c.nominal;
        // No case expects 99, so an output the function failed to write would show up as a
        // mismatch.
        int16_t semitones = 99;
        int16_t cents = 99;
        AkaiZoneTune(&group, &sample, &zone, &semitones, &cents);
        EXPECT_EQ(semitones, c.semitones) << c.name;
        EXPECT_EQ(cents, c.cents) << c.name;
    }
}
