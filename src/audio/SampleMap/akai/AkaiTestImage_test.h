// Akai media for the tests, written byte by byte in the sampler's layout: the signature in block
// 0, one partition (its volume list in block 0, the partition table in block 2), and per volume a
// directory block followed by its program and sample files, each in whole 8192-byte blocks. The
// image goes into a file that TESSORN_AKAI_IMAGE names while a test's library exists.
#pragma once

#include "AkaiLibraryInterface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace akaitest {

// The unit of every address on the medium: directory entries and the volume list store block
// numbers, not byte offsets.
constexpr uint32_t kBlock = 8192;
// Bytes of a program's header, of each keygroup record after it, and of the header before a
// sample's words.
constexpr uint32_t kHeader = 150;

// The defaults give a readable sample without a loop. SampleFile sets the loop flag when
// loopLength or loopTime is not 0; a loopPoint alone does not switch the loop on.
struct Sample {
    std::string name;
    std::vector<int16_t> data;
    uint16_t rate = 44100;
    uint8_t rateFlag = 1; // nominal 44100
    uint8_t rootKey = 60;
    int8_t fine = 0;
    int8_t semitone = 0;
    // One loop: its point (the word where it ends), its length and time (0: not taken).
    uint32_t loopPoint = 0;
    uint32_t loopLength = 0;
    uint16_t loopTime = 0;
    // Header word 26; 0 makes the sample unreadable.
    uint32_t word26 = 1;
};

struct Zone {
    // The reference is by name, as on the medium. Nothing checks that the volume holds such a
    // sample, so a zone can also name one that is absent.
    std::string sample;
    uint8_t lowVelocity = 0;
    uint8_t highVelocity = 127;
    int8_t fine = 0;
    int8_t semitone = 0;
    int8_t pan = 0;
    uint8_t loopMode = 0;
    // Stored outside the zone's own 24 bytes, at 132 plus the zone number in the keygroup record.
    uint8_t byteA = 0;
};

struct KeyGroup {
    uint8_t lowKey = 0;
    uint8_t highKey = 127;
    int8_t fine = 0;
    int8_t semitone = 0;
    // ProgramFile writes the first four and drops the rest.
    std::vector<Zone> zones;
};

struct Program {
    std::string name;
    std::vector<KeyGroup> keygroups;
};

struct Volume {
    std::string name;
    std::vector<Program> programs;
    std::vector<Sample> samples;
};

// Digits map to 0 to 9, the space to 10 and capitals to 11 to 36, so 'C' gives 11 + 2 = 13.
// Lower-case letters and other characters become spaces, so a name with them does not read back as
// it was written.
inline uint8_t AkaiCharacter(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(11 + c - 'A');
    switch (c) {
    case '#':
        return 37;
    case '+':
        return 38;
    case '-':
        return 39;
    case '.':
        return 40;
    default:
        return 10; // space
    }
}

// The field is 12 bytes, padded with the code of the space and without a closing zero; longer
// names are cut. The caller must have sized bytes to at least at + 12.
inline void PutName(std::vector<uint8_t>& bytes, std::size_t at, const std::string& name) {
    for (std::size_t i = 0; i < 12; ++i)
        bytes[at + i] = AkaiCharacter(i < name.size() ? name[i] : ' ');
}

// Low byte first, as 0x1234 goes out as 0x34, 0x12; bits above the sixteenth are dropped.
inline void Put16(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// Record 0 is the program's header and keygroup k follows at (k + 1) * 150. Zone 1 of the first
// keygroup therefore starts at 150 + 34 + 24 = 208.
inline std::vector<uint8_t> ProgramFile(const Program& program) {
    std::vector<uint8_t> file((program.keygroups.size() + 1) * kHeader, 0);
    PutName(file, 3, program.name);
    // One byte holds the count, so a program for these tests can have at most 255 keygroups.
    file[42] = static_cast<uint8_t>(program.keygroups.size());
    for (std::size_t k = 0; k < program.keygroups.size(); ++k) {
        const KeyGroup& group = program.keygroups[k];
        const std::size_t at = (k + 1) * kHeader;
        file[at] = 2;
        file[at + 3] = group.lowKey;
        file[at + 4] = group.highKey;
        file[at + 5] = static_cast<uint8_t>(group.fine);
        file[at + 6] = static_cast<uint8_t>(group.semitone);
        // Four zones of 24 bytes from offset 34 end at 130, just before the bytes at 132 to 135
        // that byteA fills; a fifth would overwrite them.
        for (std::size_t z = 0; z < group.zones.size() && z < 4; ++z) {
            const Zone& zone = group.zones[z];
            const std::size_t zoneAt = at + 34 + 24 * z;
            PutName(file, zoneAt, zone.sample);
            file[zoneAt + 12] = zone.lowVelocity;
            file[zoneAt + 13] = zone.highVelocity;
            file[zoneAt + 14] = static_cast<uint8_t>(zone.fine);
            file[zoneAt + 15] = static_cast<uint8_t>(zone.semitone);
            file[zoneAt + 18] = static_cast<uint8_t>(zone.pan);
            file[zoneAt + 19] = zone.loopMode;
            file[at + 132 + z] = zone.byteA;
        }
    }
    return file;
}

inline std::vector<uint8_t> SampleFile(const Sample& sample) {
    std::vector<uint8_t> file(kHeader + 2 * sample.data.size(), 0);
    file[1] = sample.rateFlag;
    file[2] = sample.rootKey;
    PutName(file, 3, sample.name);
    file[16] = sample.loopTime != 0 || sample.loopLength != 0 ? 1 : 0;
    file[20] = static_cast<uint8_t>(sample.fine);
    file[21] = static_cast<uint8_t>(sample.semitone);
    Put32(file, 26, sample.word26);
    Put32(file, 30, 0);
    // This is the index of the last word, not the length: 100 words give 99. The empty case is
    // split off because size() - 1 would wrap round to a huge number.
    Put32(file, 34, sample.data.empty() ? 0 : static_cast<uint32_t>(sample.data.size() - 1));
    Put32(file, 38, sample.loopPoint);
    Put32(file, 44, sample.loopLength);
    Put16(file, 48, sample.loopTime);
    Put16(file, 138, sample.rate);
    for (std::size_t k = 0; k < sample.data.size(); ++k)
        Put16(file, kHeader + 2 * k, static_cast<uint16_t>(sample.data[k]));
    return file;
}

// Rounds up: 8192 bytes take one block, 8193 take two, and none take none.
inline uint32_t BlocksOf(std::size_t bytes) {
    return static_cast<uint32_t>((bytes + kBlock - 1) / kBlock);
}

// The whole medium.
// The whole medium; without the signature it is no Akai medium.
inline std::vector<uint8_t> Image(const std::vector<Volume>& volumes, bool signature = true) {
    // Blocks 0 to 2 hold the fixed tables, so the first volume's directory becomes block 3.
    std::vector<uint8_t> image(3 * kBlock, 0);
    // The words grow by 3333 and wrap at 16 bits: for k = 17, 9999 + 56661 = 66660 is stored as
    // 1124.
    for (uint32_t k = 0; k < 64 && signature; ++k)
        Put16(image, 8 + 2 * k, (9999 + 3333 * k) & 0xFFFF);
    for (std::size_t v = 0; v < volumes.size(); ++v) {
        const Volume& volume = volumes[v];
        // Taken before the resize below, so it is the number of the block about to be appended.
        const uint32_t directory = static_cast<uint32_t>(image.size() / kBlock);
        const std::size_t entry = 202 + 16 * v;
        PutName(image, entry, volume.name);
        Put16(image, entry + 12, 1);
        Put16(image, entry + 14, directory);
        image.resize(image.size() + kBlock, 0);
        // An offset and not a pointer, because appending files may move the vector's storage.
        // Entries are 24 bytes, so one directory block has room for 341 files; a further entry
        // would run into the block after it.
        std::size_t dirEntry = directory * kBlock;
        auto addFile = [&](const std::string& name, uint8_t type, const std::vector<uint8_t>& file) {
            // The image is a whole number of blocks at each call, so this division is exact. The
            // resize at the end of the lambda restores that for the next file.
            const uint32_t first = static_cast<uint32_t>(image.size() / kBlock);
            PutName(image, dirEntry, name);
            image[dirEntry + 16] = type;
            image[dirEntry + 17] = static_cast<uint8_t>(file.size());
            image[dirEntry + 18] = static_cast<uint8_t>(file.size() >> 8);
            image[dirEntry + 19] = static_cast<uint8_t>(file.size() >> 16);
            Put16(image, dirEntry + 20, first);
            Put16(image, dirEntry + 22, 1);
            dirEntry += 24;
            image.insert(image.end(), file.begin(), file.end());
            image.resize(static_cast<std::size_t>(first + BlocksOf(file.size())) * kBlock, 0);
        };
        for (const Program& program : volume.programs)
            addFile(program.name, 'p', ProgramFile(program));
        for (const Sample& sample : volume.samples)
            addFile(sample.name, 's', SampleFile(sample));
    }
    // One partition over the whole medium.
    image[2 * kBlock + 1280] = 1;
    // Written last, when all volumes are appended and the block count is final. The field has 16
    // bits, which limits the medium to 65535 blocks.
    Put16(image, 2 * kBlock + 1282, static_cast<uint32_t>(image.size() / kBlock));
    return image;
}

// A test's medium: the image written to a file of its own, named by TESSORN_AKAI_IMAGE, and the
// Akai library made over it; both go with the object.
class Medium {
public:
    explicit Medium(const std::vector<Volume>& volumes, bool signature = true,
                    const std::string& tag = "medium")
        : path_(std::filesystem::temp_directory_path() /
                ("tessorn_akai_" + tag + "_" + std::to_string(Counter()++) + ".img")) {
        const std::vector<uint8_t> bytes = Image(volumes, signature);
        // The stream is a temporary and closes at the end of this statement, so the whole image is
        // in the file before the variable names it and the library is made.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        SetImage(path_.string());
        ALCreateLibrary();
    }
    // A copy would delete the library and the file a second time.
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;
    // Undoes the constructor in reverse, the library first, so that the file is no longer in use
    // when it is removed. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~Medium() {
        ALDeleteLibrary();
        SetImage("");
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

    // An empty path takes the variable away. _putenv_s does that by itself when the value is
    // empty, while setenv would leave a variable with an empty value, hence the separate unsetenv.
    static void SetImage(const std::string& path) {
#ifdef _WIN32
        _putenv_s(kAkaiImageVariableName, path.c_str());
#else
        if (path.empty())
            unsetenv(kAkaiImageVariableName);
        else
            setenv(kAkaiImageVariableName, path.c_str(), 1);
#endif
    }

private:
    static constexpr const char* kAkaiImageVariableName = "TESSORN_AKAI_IMAGE";
    // A static inside an inline member function is shared by all translation units of the program,
    // so two media in one run never get the same number.
    static int& Counter() {
        static int counter = 0;
        return counter;
    }
    std::filesystem::path path_;
};

// A mono sample of the length whose words count up from first.
inline std::vector<int16_t> Ramp(std::size_t length, int16_t first = 0, int16_t step = 7) {
    std::vector<int16_t> words(length);
    int32_t value = first;
    for (int16_t& word : words) {
        word = static_cast<int16_t>(value);
        // Summed in 32 bits and wrapped below 30000, so the words cannot overflow. With the
        // default step, word 4285 is 29995 and the next is 30002 % 30000 = 2.
        value = (value + step) % 30000;
    }
    return words;
}

} // namespace akaitest
