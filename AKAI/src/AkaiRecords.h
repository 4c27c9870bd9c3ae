// The Akai library's current program and sample: the records that AkaiLibrary::LoadProgram and
// AkaiLibrary::LoadSample fill from a program ("p") or sample ("s") file.
//
// Program file: the header at offset 0, then keygroup i at (i + 1) * h, h bytes each (h 150, or
// 192 in the extended form). Sample file: a header of h bytes (150, or 180 extended), then 16-bit
// signed little-endian mono words.
#pragma once

#include "ChainedList.h"
#include "AkaiDiskLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr uint32_t kAkaiProgramHeader = 150;
constexpr uint32_t kAkaiExtendedProgramHeader = 192;
constexpr uint32_t kAkaiSampleHeader = 150;
constexpr uint32_t kAkaiExtendedSampleHeader = 180;
constexpr int kAkaiZones = 4;
constexpr int kAkaiLoops = 8;
// The keygroup header bytes 3 to 31, and the program header bytes 15 to 42 and 44 to 71.
constexpr int kAkaiKeyGroupBytes = 29;
constexpr int kAkaiProgramCarried = 28;

struct AkaiZoneRecord {
    char sampleName[kAkaiNameLength + 1] = {};
    // Zone bytes 12 to 19: lowest and highest velocity, fine and semitone tune, two carried bytes,
    // pan, loop mode.
    uint8_t bytes[8] = {};
    uint8_t byteA = 0; // keygroup bytes 132 + z and 136 + z, word 140 + 2 z (z: position in file)
    uint8_t byteB = 0;
    uint16_t wordC = 0;
};

struct AkaiKeyGroupRecord {
    uint8_t header[kAkaiKeyGroupBytes] = {};
    AkaiZoneRecord zones[kAkaiZones];
    int32_t zoneCount = 0;
    uint8_t byte130 = 0;
    uint8_t byte131 = 0;
    uint8_t byte148 = 0;
};

class AkaiProgramRecord {
public:
    char name[kAkaiNameLength + 1] = {};
    uint8_t header15[kAkaiProgramCarried] = {}; // bytes 15 to 42; the last is the keygroup count
    uint8_t header44[kAkaiProgramCarried] = {}; // bytes 44 to 71
    ChainedList<AkaiKeyGroupRecord> keygroups;

    int KeyGroupCount() const { return header15[kAkaiProgramCarried - 1]; }
    // 1 on success, 0 when the program's name is invalid.
    int Parse(const uint8_t* data, uint32_t size, uint32_t h);
};

struct AkaiLoopRecord {
    uint32_t position = 0; // relative to the start marker; 0 = no loop
    uint16_t fine = 0;
    uint32_t length = 0;
    uint16_t time = 0;
};

class AkaiSampleRecord {
public:
    uint8_t rootKey = 0;
    char name[kAkaiNameLength + 1] = {};
    uint32_t length = 0; // words
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t loopCount = 0;
    uint8_t loopMode = 0;
    AkaiLoopRecord loops[kAkaiLoops];
    uint16_t sampleRate = 0;
    std::unique_ptr<int16_t[]> data;
    int8_t fineTune = 0;
    int8_t semitoneTune = 0;
    int32_t rateFlag = 0;

    uint32_t NominalRate() const { return rateFlag != 0 ? 44100 : 22050; }
    // `size` is the number of bytes of the file at `file`. 0, 1 (invalid name, markers outside the
    // file or an end before the start) or 2 (out of memory, or more than `memory` bytes of data).
    int Parse(const uint8_t* file, uint32_t size, uint32_t h, bool withData, size_t memory = SIZE_MAX);
    bool FindLoop(uint32_t& loopStart, uint32_t& loopLength) const;
};
