// Akai media built in memory for the library's tests and benchmark: the signature, the partition
// table, volume lists, directories, and program and sample files, each field written at its place
// in the layout the sampler uses (numbers little-endian, blocks of 8192 bytes).
#pragma once

#include "AkaiImageTransport.h"
#include "AkaiLibrary.h"
#include "AkaiLibraryInterface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace akai_test {

constexpr uint32_t kBlock = 8192;

// Names in the sampler's character set, padded with spaces (code 10).
inline std::vector<uint8_t> AkaiName(const std::string& text) {
    static const std::string kChars = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
    std::vector<uint8_t> bytes(12, 10);
    for (size_t i = 0; i < text.size() && i < 12; ++i) {
        bytes[i] = uint8_t(kChars.find(text[i]));
    }
    return bytes;
}

inline void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

struct Loop {
    uint32_t point;
    uint32_t length;
    uint16_t time;
};

struct SampleSpec {
    std::string name;
    bool extended = false;
    uint8_t rateFlag = 1;
    uint8_t root = 60;
    std::vector<int16_t> words;
    uint32_t start = 0;
    uint32_t end = UINT32_MAX; // words - 1 unless set
    std::vector<Loop> loops;
    uint8_t loopCount = 0xFF; // loops.size() unless set
    uint8_t loopMode = 0;
    int8_t fine = 0;
    int8_t semitone = 0;
    uint16_t rate = 44100;
    uint32_t word26 = 1;
};

inline std::vector<uint8_t> SampleFile(const SampleSpec& s) {
    const size_t h = s.extended ? 180 : 150;
    std::vector<uint8_t> file(h + 2 * s.words.size(), 0);
    file[1] = s.rateFlag;
    file[2] = s.root;
    const std::vector<uint8_t> name = AkaiName(s.name);
    std::copy(name.begin(), name.end(), file.begin() + 3);
    file[16] = s.loopCount != 0xFF ? s.loopCount : uint8_t(s.loops.size());
    file[19] = s.loopMode;
    file[20] = uint8_t(s.fine);
    file[21] = uint8_t(s.semitone);
    Put32(file, 26, s.word26);
    Put32(file, 30, s.start);
    Put32(file, 34, s.end != UINT32_MAX ? s.end : uint32_t(s.words.size()) - 1);
    for (size_t i = 0; i < s.loops.size() && i < 8; ++i) {
        Put32(file, 38 + 12 * i, s.loops[i].point);
        Put32(file, 38 + 12 * i + 6, s.loops[i].length);
        Put16(file, 38 + 12 * i + 10, s.loops[i].time);
    }
    Put16(file, 138, s.rate);
    for (size_t k = 0; k < s.words.size(); ++k) {
        Put16(file, h + 2 * k, uint16_t(s.words[k]));
    }
    return file;
}

struct ZoneSpec {
    std::string sample; // 12 spaces when empty
    uint8_t lowVelocity = 0;
    uint8_t highVelocity = 127;
    int8_t fine = 0;
    int8_t semitone = 0;
    int8_t pan = 0;
    uint8_t loopMode = 0;
};

struct KeyGroupSpec {
    uint8_t low = 0;
    uint8_t high = 127;
    int8_t fine = 0;
    int8_t semitone = 0;
    std::vector<ZoneSpec> zones;
    uint8_t blockId = 2;
};

struct ProgramSpec {
    std::string name;
    bool extended = false;
    std::vector<KeyGroupSpec> keygroups;
    int storedCount = -1; // keygroups.size() unless set
};

inline std::vector<uint8_t> ProgramFile(const ProgramSpec& p) {
    const size_t h = p.extended ? 192 : 150;
    std::vector<uint8_t> file(h * (1 + p.keygroups.size()), 0);
    file[0] = 1;
    const std::vector<uint8_t> name = AkaiName(p.name);
    std::copy(name.begin(), name.end(), file.begin() + 3);
    file[42] = uint8_t(p.storedCount >= 0 ? p.storedCount : int(p.keygroups.size()));
    for (size_t i = 0; i < p.keygroups.size(); ++i) {
        const KeyGroupSpec& g = p.keygroups[i];
        const size_t at = h * (i + 1);
        file[at] = g.blockId;
        file[at + 3] = g.low;
        file[at + 4] = g.high;
        file[at + 5] = uint8_t(g.fine);
        file[at + 6] = uint8_t(g.semitone);
        for (size_t z = 0; z < 4; ++z) {
            const size_t zone = at + 34 + 24 * z;
            const ZoneSpec spec = z < g.zones.size() ? g.zones[z] : ZoneSpec();
            const std::vector<uint8_t> zoneName = AkaiName(spec.sample);
            std::copy(zoneName.begin(), zoneName.end(), file.begin() + zone);
            file[zone + 12] = spec.lowVelocity;
            file[zone + 13] = spec.highVelocity;
            file[zone + 14] = uint8_t(spec.fine);
            file[zone + 15] = uint8_t(spec.semitone);
            file[zone + 18] = uint8_t(spec.pan);
            file[zone + 19] = spec.loopMode;
            // The per-zone bytes tell the zone's position in the file.
            file[at + 132 + z] = uint8_t(10 + z);
            file[at + 136 + z] = uint8_t(20 + z);
            Put16(file, at + 140 + 2 * z, 300 + z);
        }
        file[at + 130] = 7;
        file[at + 131] = 8;
        file[at + 148] = 9;
    }
    return file;
}

// A file of a directory: its name, type byte ('p', 's', or with bit 7), its bytes and first block
// (within the partition).
struct FileSpec {
    std::string name;
    uint8_t type;
    std::vector<uint8_t> bytes;
    uint16_t block;
    uint32_t size = UINT32_MAX; // bytes.size() unless set
};

class ImageBuilder {
public:
    std::vector<uint8_t> image;

    void PutBytes(uint64_t offset, const std::vector<uint8_t>& bytes) {
        if (image.size() < offset + bytes.size()) {
            image.resize(offset + bytes.size(), 0);
        }
        std::copy(bytes.begin(), bytes.end(), image.begin() + std::ptrdiff_t(offset));
    }
    void PutByte(uint64_t offset, uint8_t value) { PutBytes(offset, {value}); }
    void PutWord(uint64_t offset, uint32_t value) { PutBytes(offset, {uint8_t(value), uint8_t(value >> 8)}); }

    void Signature() {
        for (int k = 0; k < 64; ++k) {
            PutWord(8 + 2 * k, (9999 + 3333 * k) & 0xFFFF);
        }
    }
    // The partition table with `count` as its count byte (the number of sizes unless given).
    void PartitionTable(const std::vector<uint16_t>& sizes, int count = -1) {
        const uint64_t at = 2 * kBlock + 1280;
        PutByte(at, uint8_t(count >= 0 ? count : int(sizes.size())));
        for (size_t i = 0; i < sizes.size(); ++i) {
            PutWord(at + 2 + 2 * i, sizes[i]);
        }
    }
    void VolumeEntry(uint32_t partitionStart, int index, const std::string& name, uint16_t firstBlock,
                     uint16_t used = 1) {
        const uint64_t at = uint64_t(partitionStart) * kBlock + 202 + 16 * index;
        PutBytes(at, AkaiName(name));
        PutWord(at + 12, used);
        PutWord(at + 14, firstBlock);
    }
    void DirectoryEntry(uint32_t directoryBlock, int index, const std::string& name, uint8_t type,
                        uint32_t size, uint16_t firstBlock, uint16_t used = 1) {
        const uint64_t at = uint64_t(directoryBlock) * kBlock + 24 * index;
        PutBytes(at, AkaiName(name));
        PutBytes(at + 16, {type, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16)});
        PutWord(at + 20, firstBlock);
        PutWord(at + 22, used);
    }
    // The files of one directory, each written at its first block.
    void Files(uint32_t partitionStart, uint32_t directoryBlock, const std::vector<FileSpec>& files) {
        for (size_t i = 0; i < files.size(); ++i) {
            const FileSpec& f = files[i];
            DirectoryEntry(partitionStart + directoryBlock, int(i), f.name, f.type,
                           f.size != UINT32_MAX ? f.size : uint32_t(f.bytes.size()), f.block);
            PutBytes(uint64_t(partitionStart + f.block) * kBlock, f.bytes);
        }
    }
    // Pads to whole image blocks and at least `blocks` medium blocks.
    std::vector<uint8_t> Finish(uint32_t blocks = 0) {
        if (image.size() < uint64_t(blocks) * kBlock) {
            image.resize(uint64_t(blocks) * kBlock, 0);
        }
        image.resize((image.size() + kAkaiImageBlockSize - 1) / kAkaiImageBlockSize * kAkaiImageBlockSize, 0);
        return image;
    }
};

// A medium of one partition "A" with one volume "VOL" whose directory is block 3.
inline std::vector<uint8_t> OneVolume(const std::vector<FileSpec>& files, uint16_t size = 200) {
    ImageBuilder b;
    b.Signature();
    b.PartitionTable({size});
    b.VolumeEntry(0, 0, "VOL", 3);
    b.Files(0, 3, files);
    return b.Finish(size);
}

// The "AL" functions' library over an image, its drive selected, for one test.
class ALSession {
public:
    explicit ALSession(std::vector<uint8_t> image, bool select = true)
        : ALSession(std::make_shared<const std::vector<uint8_t>>(std::move(image)), UINT64_MAX, select) {}
    // The first `size` bytes of a shared image.
    ALSession(std::shared_ptr<const std::vector<uint8_t>> image, uint64_t size, bool select = true) {
        auto transport = std::make_unique<AkaiImageTransport>(std::move(image), size);
        transport_ = transport.get();
        ALCreateLibraryOn(std::move(transport));
        int count = 0;
        ALGetNumDevices(&count);
        if (select && count > 0) {
            ALSelectDevice(0);
        }
    }
    ~ALSession() { ALDeleteLibrary(); }
    ALSession(const ALSession&) = delete;
    ALSession& operator=(const ALSession&) = delete;
    AkaiImageTransport& Transport() { return *transport_; }

    // The reference of volume v of partition p (fails the test's expectations when missing).
    static ALVolumeInfo Volume(int p = 0, int v = 0) {
        ALVolumeInfo info = {};
        ALGetVolume(p, v, &info);
        return info;
    }

private:
    AkaiImageTransport* transport_ = nullptr;
};

inline std::vector<int16_t> Ramp(size_t n, int step = 3) {
    std::vector<int16_t> words(n);
    for (size_t k = 0; k < n; ++k) {
        words[k] = int16_t(int(k) * step - 20000);
    }
    return words;
}

} // namespace akai_test
