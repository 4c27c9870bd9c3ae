// The Akai library's interface: flat functions whose names begin with "AL", over the one library
// object of the process. They read Akai sampler media (CD-ROMs and unmounted SCSI disks) by raw
// SCSI commands, list drives, partitions, volumes, programs and samples, and copy what they find
// into the plain records below, supplied by the caller. Each returns an ALResult code (0 success);
// no exception leaves them. They run on one thread at a time.
//
// Texts in the records are zero-terminated byte strings. A volume is referred to by the
// ALVolumeInfo that ALGetVolume filled (only the low 8 bits of its two indices count).
#pragma once

#include <cstdint>

// The codes the "AL" functions return.
enum ALResult : int {
    kALOk = 0,
    // An index is out of range (drive, partition, volume, sample or program), or no sample or
    // program has that index.
    kALIndexOutOfRange = 5,
    // No sample or program of that name in the volume.
    kALNameNotFound = 6,
    // The library's list error was raised inside the call.
    kALListError = 7,
    // No drive is selected (or there is no library object).
    kALNoDrive = 8,
    // The partitions of the medium cannot be read.
    kALNoPartitions = 9,
    // The sample file cannot be read (read failure, invalid name, bad header).
    kALSampleUnreadable = 13,
    // The program cannot be found or read.
    kALProgramUnreadable = 14,
    // No memory for the sample data.
    kALNoMemory = 15,
    // The caller's keygroup array is smaller than the program's number of keygroups.
    kALKeyGroupArrayTooSmall = 26,
};

// Size of the name fields of samples, programs and zones (12 characters and the terminating zero).
constexpr int kALNameSize = 13;

struct ALDeviceInfo {
    char vendor[32];
    char product[32];
    char revision[32];
    int32_t adapter; // 255 when the drive is reached through the system's pass-through
    int32_t target;
    int32_t lun;
    bool isDisk;      // a direct-access disk rather than a CD-ROM drive
    char driveLetter; // upper case; 0 when the drive has none
};

struct ALVolumeInfo {
    int32_t partition;
    int32_t volume;
    char name[16];
    int32_t samples;    // files of the sample kinds
    int32_t programs;   // files of the program kinds
    int32_t totalBytes; // sum of the sizes of those files
};

struct ALSampleInfo {
    int32_t partition; // from the volume reference
    int32_t volume;
    uint8_t rootKey; // MIDI note at which the sample sounds at its own pitch
    char name[kALNameSize];
    uint32_t length; // in sample words: end - start + 1
    uint32_t start;  // start and end markers (word indices)
    uint32_t end;
    int32_t loopMode;   // 1 to 4
    uint32_t loopStart; // both 0 without a loop
    uint32_t loopLength;
    uint32_t sampleRate;  // Hz
    uint32_t nominalRate; // 44100 or 22050
    int8_t fineTune;
    int8_t semitoneTune;
};

// The program header's bytes 15 to 71 as the medium holds them; kALProgramKeyGroupCount is the
// index of the number of keygroups among them.
constexpr int kALProgramHeaderBytes = 57;
constexpr int kALProgramKeyGroupCount = 27;

struct ALProgramInfo {
    int32_t partition;
    int32_t volume;
    char name[kALNameSize];
    uint8_t header[kALProgramHeaderBytes];
};

inline int ALKeyGroupCount(const ALProgramInfo& program) {
    return program.header[kALProgramKeyGroupCount];
}

struct ALZone {
    char sampleName[kALNameSize];
    uint8_t lowVelocity;
    uint8_t highVelocity;
    int8_t fineTune;
    int8_t semitoneTune;
    uint8_t carried16; // zone bytes 16 and 17, as stored
    uint8_t carried17;
    int8_t pan;       // -50 (left) to +50 (right)
    int32_t loopMode; // 0 to 4: 1 loop in release, 3 and 4 no loop, else loop
    uint8_t byteA;    // per-zone keygroup bytes of the zone's position in the file
    uint8_t byteB;
    uint16_t wordC;
};

constexpr int kALZonesPerKeyGroup = 4;

struct ALKeyGroup {
    uint8_t lowKey;
    uint8_t highKey;
    int8_t fineTune;
    int8_t semitoneTune;
    uint8_t carried[25];               // keygroup bytes 7 to 31, as stored
    ALZone zones[kALZonesPerKeyGroup]; // the zones kept, from the first; the rest zeroed
    int32_t zoneCount;                 // 0 to 4
    uint8_t byte130;
    uint8_t byte131;
    uint8_t byte148;
};

// Creates the library object; each call is matched by one ALDeleteLibrary, and the object lives
// until the last of them (every ensemble document holds one).
int ALCreateLibrary();
int ALDeleteLibrary();

// Drives. The first of these three functions that runs lists the drives once.
int ALGetNumDevices(int* count);
int ALGetDeviceInfo(int index, ALDeviceInfo* info);
int ALSelectDevice(int index);
// kALNoDrive without a selected drive, else 0 (or the reader's pending code).
int ALCheckDevice();
// True when the selected drive's medium carries the Akai signature.
bool ALIsAkaiCd();
// Forgets the partitions read; the next call reads the medium again.
int ALReleasePartitions();

int ALGetNumPartitions(int* count);
int ALGetNumVolumes(int partition, int* count);
int ALGetVolume(int partition, int volume, ALVolumeInfo* info);

// Names are kALNameSize bytes.
int ALGetSampleName(const ALVolumeInfo* ref, int index, char* name);
int ALGetSampleIndex(const ALVolumeInfo* ref, const char* name, int* index);
// The sample's header without its data.
int ALGetSample(const ALVolumeInfo* ref, const char* name, ALSampleInfo* info);
// The sample named by info (partition and volume from info) with its data: *data points to
// info->length words. The library keeps the array until its next sample load; with take the
// caller owns it and releases it with ALFreeSampleData.
int ALLoadSample(const ALSampleInfo* info, int16_t** data, bool take);
void ALFreeSampleData(int16_t* data);

int ALGetProgramName(const ALVolumeInfo* ref, int index, char* name);
int ALGetProgramIndex(const ALVolumeInfo* ref, const char* name, int* index);
// Fills *info, then (when capacity holds the program's keygroups) keygroups[0 ... count - 1].
int ALGetProgramWKeyGroups(const ALVolumeInfo* ref, const char* name, ALProgramInfo* info, int capacity,
                           ALKeyGroup* keygroups);

// For a sample "NAME-L" or "NAME-R" whose other channel is in the volume: base "NAME" and the
// partner's name; base and partner empty when there is no usable pair. Both kALNameSize bytes.
int ALGetStereoPartner(const ALVolumeInfo* ref, const char* name, char* base, char* partner);

// The tuning of one zone's sample: semitones and cents from the zone's, the keygroup's and the
// sample's tune bytes and from the sample's rate against its nominal rate.
void AkaiZoneTune(const ALKeyGroup* keygroup, const ALSampleInfo* sample, const ALZone* zone,
                  int16_t* semitones, int16_t* cents);
