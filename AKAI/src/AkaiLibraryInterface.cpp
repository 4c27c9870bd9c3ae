/*
 * Implements the "AL" functions on one shared, use-counted library object. Most calls run inside
 * Guarded, which turns exceptions into return codes, and begin with a common step: the drive
 * functions scan once, the others demand a selected drive and up-to-date partitions. They then
 * resolve indices or names to records and copy the results into the caller's structures. A caller
 * creates the library, asks for the devices, selects one and only then goes down to partitions,
 * volumes, samples and programs. The shared object is used without any locking here.
 */
#include "AkaiLibraryInterface.h"

#include "AkaiLibrary.h"

#include "FloatToInt.h"

#include "Common/Message_GP.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Created by the first ALCreateLibraryOn and deleted with the last matching ALDeleteLibrary; null
// in between.
AkaiLibrary* gLibrary = nullptr;
// ALCreateLibrary calls not yet matched by ALDeleteLibrary.
int gLibraryUsers = 0;

// A failed step of a call, carrying its return code.
struct ALFailure {
    int code;
};

// Cuts text that is too long and always ends it with a zero. The size must be at least 1, because
// size - 1 is unsigned and would wrap for 0.
void CopyText(char* dest, size_t size, const std::string& text) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(dest, text.data(), n);
    dest[n] = 0;
}

// Runs a call: the list error becomes 7, running out of memory 15, any other failure its code.
template <typename F> int Guarded(F&& call) {
    // Without a library each guarded call ends as if there were no drive.
    if (gLibrary == nullptr) {
        return kALNoDrive;
    }
    try {
        return call(*gLibrary);
    } catch (const ALFailure& failure) {
        return failure.code;
    } catch (const ChainedListExeption& e) {
        QX::GP::debugPrintf("Akai: list error %d/%d\n", int(e.code), int(e.detail));
        return kALListError;
    } catch (const std::bad_alloc&) {
        return kALNoMemory;
    } catch (...) {
        return kALListError;
    }
}

// The drive functions: the one-time scan, then the reader's pending code.
void DriveSteps(AkaiLibrary& library) {
    // The scan is marked as done even when it finds no drive, so it is not repeated for the life
    // of the library.
    AkaiCdReader& reader = library.Reader();
    if (!reader.DrivesScanned()) {
        reader.ScanDrives();
        reader.SetDrivesScanned();
    }
    // A pending code is reported once: it is cleared before the throw, so the next call can go on.
    if (const int code = reader.ErrorCode(); code != 0) {
        reader.ClearErrorCode();
        throw ALFailure{code};
    }
}

// The functions on partitions and below: the pending code, a selected drive, the partitions.
void MediumSteps(AkaiLibrary& library) {
    // Does not scan, so a drive must have been chosen through ALSelectDevice before. The
    // partitions come last because reading them needs that drive. Callers look up records only
    // after this step, as it may discard the old ones.
    AkaiCdReader& reader = library.Reader();
    if (const int code = reader.ErrorCode(); code != 0) {
        reader.ClearErrorCode();
        throw ALFailure{code};
    }
    if (!reader.DriveSelected()) {
        throw ALFailure{kALNoDrive};
    }
    if (!library.EnsurePartitions()) {
        throw ALFailure{kALNoPartitions};
    }
}

// The reference lasts only until the partition list is cleared, so it must not be kept beyond the
// call.
AkaiPartitionRecord& PartitionAt(AkaiLibrary& library, int partition) {
    if (partition < 0 || partition >= library.Partitions().Count()) {
        throw ALFailure{kALIndexOutOfRange};
    }
    return library.Partitions().At(partition);
}

AkaiVolumeRecord& VolumeAt(AkaiLibrary& library, int partition, int volume) {
    AkaiPartitionRecord& record = PartitionAt(library, partition);
    if (volume < 0 || volume >= record.volumes.Count()) {
        throw ALFailure{kALIndexOutOfRange};
    }
    return record.volumes.At(volume);
}

// A volume reference: only the low 8 bits of its indices count.
AkaiVolumeRecord& VolumeOf(AkaiLibrary& library, int32_t partition, int32_t volume) {
    // 256 becomes 0 and -1 becomes 255; the result still goes through the range checks of
    // VolumeAt.
    return VolumeAt(library, partition & 0xFF, volume & 0xFF);
}

uint16_t PartitionStartOf(AkaiLibrary& library, int32_t partition) {
    return PartitionAt(library, partition & 0xFF).firstBlock;
}

// The name of the index-th file of the kind, or none.
const AkaiFileRecord* NthFile(AkaiVolumeRecord& volume, int index, bool (*kind)(AkaiFileKind)) {
    const AkaiFileRecord* found = nullptr;
    // n++ is evaluated only for files of the wanted kind, so others do not use up an index: in the
    // list sample, program, sample the index 1 for samples finds the third file.
    int n = 0;
    volume.GetFiles().ForEach([&](const AkaiFileRecord& file) {
        if (kind(file.kind) && n++ == index) {
            found = &file;
        }
        return found == nullptr;
    });
    return found;
}

// The reverse of NthFile, with the same counting within one kind, or -1 when there is no such
// name. If two files share a name, the index of the first is returned.
int IndexOfFile(AkaiVolumeRecord& volume, const char* name, bool (*kind)(AkaiFileKind)) {
    int index = -1;
    int n = 0;
    volume.GetFiles().ForEach([&](const AkaiFileRecord& file) {
        if (kind(file.kind)) {
            if (std::strcmp(file.name, name) == 0) {
                index = n;
                return false;
            }
            ++n;
        }
        return true;
    });
    return index;
}

bool HasSample(AkaiVolumeRecord& volume, const char* name) {
    return IndexOfFile(volume, name, IsAkaiSampleKind) >= 0;
}

// Maps the results of AkaiLibrary::LoadSample; 1 and values not listed become kALSampleUnreadable.
int SampleLoadCode(int result) {
    switch (result) {
    case 0:
        return kALOk;
    case 2:
        return kALNoMemory;
    case 3:
        return kALNameNotFound;
    default:
        return kALSampleUnreadable;
    }
}

void FillSampleInfo(const AkaiSampleRecord& sample, int32_t partition, int32_t volume, ALSampleInfo* info) {
    info->partition = partition;
    info->volume = volume;
    info->rootKey = sample.rootKey;
    std::memcpy(info->name, sample.name, kALNameSize);
    info->length = sample.length;
    info->start = sample.start;
    info->end = sample.end;
    // Stored modes 0 to 3 become 1 to 4, which leaves 0 for any other stored value.
    info->loopMode = sample.loopMode <= 3 ? sample.loopMode + 1 : 0;
    sample.FindLoop(info->loopStart, info->loopLength);
    info->sampleRate = sample.sampleRate;
    info->nominalRate = sample.NominalRate();
    info->fineTune = sample.fineTune;
    info->semitoneTune = sample.semitoneTune;
}

void FillKeyGroup(const AkaiKeyGroupRecord& record, ALKeyGroup* keygroup) {
    // Zones that are not filled below stay all zero.
    std::memset(keygroup, 0, sizeof *keygroup);
    keygroup->lowKey = record.header[0];
    keygroup->highKey = record.header[1];
    // Tune bytes are signed: 0xFE means -2.
    keygroup->fineTune = int8_t(record.header[2]);
    keygroup->semitoneTune = int8_t(record.header[3]);
    std::memcpy(keygroup->carried, record.header + 4, sizeof keygroup->carried);
    // Limited by the record's count and by the room in the caller's structure, so neither array is
    // overrun.
    for (int z = 0; z < record.zoneCount && z < kALZonesPerKeyGroup; ++z) {
        const AkaiZoneRecord& from = record.zones[z];
        ALZone& zone = keygroup->zones[z];
        std::memcpy(zone.sampleName, from.sampleName, kALNameSize);
        zone.lowVelocity = from.bytes[0];
        zone.highVelocity = from.bytes[1];
        zone.fineTune = int8_t(from.bytes[2]);
        zone.semitoneTune = int8_t(from.bytes[3]);
        zone.carried16 = from.bytes[4];
        zone.carried17 = from.bytes[5];
        zone.pan = int8_t(from.bytes[6]);
        // Only 0 to 4 are passed on; other values become 0.
        zone.loopMode = from.bytes[7] <= 4 ? from.bytes[7] : 0;
        zone.byteA = from.byteA;
        zone.byteB = from.byteB;
        zone.wordC = from.wordC;
    }
    keygroup->zoneCount = record.zoneCount;
    keygroup->byte130 = record.byte130;
    keygroup->byte131 = record.byte131;
    keygroup->byte148 = record.byte148;
}

// One tune pair: the fine byte in cents (50 per 127), the semitone byte as it is.
void AddTune(int8_t semitone, int8_t fine, int& semitones, int& cents) {
    // Integer division cuts towards zero: 127 gives 50 cents, 64 gives 25, -1 gives 0 and -128
    // gives -50.
    cents += fine * 50 / 127;
    semitones += semitone;
}

} // namespace

int ALCreateLibraryOn(std::unique_ptr<AkaiScsiTransport> transport, size_t sampleMemory) {
    // Counted even when the allocation below fails, so each call needs its own ALDeleteLibrary.
    ++gLibraryUsers;
    // When a library already exists it is shared, and the transport and memory limit passed here
    // have no effect.
    if (gLibrary == nullptr) {
        gLibrary = transport != nullptr ? new (std::nothrow) AkaiLibrary(std::move(transport), sampleMemory)
                                        : new (std::nothrow) AkaiLibrary();
    }
    return gLibrary != nullptr ? kALOk : kALNoMemory;
}

int ALCreateLibrary() {
    // With a null transport the library is built by its default constructor, which leaves the
    // choice of transport to the reader.
    return ALCreateLibraryOn(nullptr);
}

int ALDeleteLibrary() {
    // Surplus calls are ignored. The last matching one also frees sample data the library still
    // holds, so pointers from ALLoadSample without take end here.
    if (gLibraryUsers > 0 && --gLibraryUsers == 0) {
        delete gLibrary;
        gLibrary = nullptr;
    }
    return kALOk;
}

int ALGetNumDevices(int* count) {
    // Usually the first call after creation, as it triggers the scan. The count is set to 0 on
    // each failure, so it can be used without looking at the code.
    const int result = Guarded([&](AkaiLibrary& library) -> int {
        DriveSteps(library);
        *count = library.Reader().Drives().Count();
        return kALOk;
    });
    if (result != kALOk) {
        *count = 0;
    }
    return result;
}

int ALGetDeviceInfo(int index, ALDeviceInfo* info) {
    return Guarded([&](AkaiLibrary& library) -> int {
        DriveSteps(library);
        const ChainedList<AkaiCdDrive>& drives = library.Reader().Drives();
        if (index < 0 || index >= drives.Count()) {
            return kALIndexOutOfRange;
        }
        const AkaiCdDrive& drive = drives.At(index);
        CopyText(info->vendor, sizeof info->vendor, drive.vendor);
        CopyText(info->product, sizeof info->product, drive.product);
        CopyText(info->revision, sizeof info->revision, drive.revision);
        info->adapter = drive.adapter;
        info->target = drive.target;
        info->lun = drive.lun;
        // Tells a direct-access device from other types such as a CD-ROM drive.
        info->isDisk = drive.deviceType == kScsiDirectAccess;
        info->driveLetter = drive.driveLetter;
        return kALOk;
    });
}

// Works without an earlier ALGetNumDevices, because DriveSteps scans if that has not been done.
int ALSelectDevice(int index) {
    return Guarded([&](AkaiLibrary& library) -> int {
        DriveSteps(library);
        if (index < 0 || index >= library.Reader().Drives().Count()) {
            return kALIndexOutOfRange;
        }
        library.Reader().SelectDrive(index);
        return kALOk;
    });
}

// Hands over and clears the reader's pending code without scanning or reading partitions, so a
// code reported here is not seen again by the next call.
int ALCheckDevice() {
    if (gLibrary == nullptr) {
        return kALNoDrive;
    }
    AkaiCdReader& reader = gLibrary->Reader();
    if (const int code = reader.ErrorCode(); code != 0) {
        reader.ClearErrorCode();
        return code;
    }
    return reader.DriveSelected() ? kALOk : kALNoDrive;
}

bool ALIsAkaiCd() {
    return gLibrary != nullptr && gLibrary->Reader().IsAkaiMedium();
}

// The next call that needs the medium finds the list empty and reads the partition table again.
int ALReleasePartitions() {
    if (gLibrary != nullptr) {
        gLibrary->Partitions().Clear();
    }
    return kALOk;
}

int ALGetNumPartitions(int* count) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        *count = library.Partitions().Count();
        return kALOk;
    });
}

// On failure the count is left unchanged, unlike in ALGetNumDevices.
int ALGetNumVolumes(int partition, int* count) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        *count = PartitionAt(library, partition).volumes.Count();
        return kALOk;
    });
}

int ALGetVolume(int partition, int volume, ALVolumeInfo* info) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        AkaiVolumeRecord& record = VolumeAt(library, partition, volume);
        int samples = 0;
        int programs = 0;
        uint32_t total = 0;
        record.GetFiles().ForEach([&](const AkaiFileRecord& file) {
            // The kind tests add 0 or 1. A file of neither kind adds only to the total size.
            samples += IsAkaiSampleKind(file.kind);
            programs += IsAkaiProgramKind(file.kind);
            total += file.size;
            return true;
        });
        // The indices stored here turn the structure into the reference that the sample and
        // program functions take. It holds no pointer, so they look up the volume anew each time.
        info->partition = partition;
        info->volume = volume;
        std::memset(info->name, 0, sizeof info->name);
        std::memcpy(info->name, record.name, kALNameSize);
        info->samples = samples;
        info->programs = programs;
        info->totalBytes = int32_t(total);
        return kALOk;
    });
}

int ALGetSampleName(const ALVolumeInfo* ref, int index, char* name) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        // Checked against the count in the caller's structure first; the lookup below then covers
        // a file list that has fewer samples than that count says.
        if (index < 0 || index >= ref->samples) {
            return kALIndexOutOfRange;
        }
        const AkaiFileRecord* file =
            NthFile(VolumeOf(library, ref->partition, ref->volume), index, IsAkaiSampleKind);
        if (file == nullptr) {
            return kALIndexOutOfRange;
        }
        std::memcpy(name, file->name, kALNameSize);
        return kALOk;
    });
}

int ALGetSampleIndex(const ALVolumeInfo* ref, const char* name, int* index) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        // The index counts samples only and fits ALGetSampleName.
        const int found = IndexOfFile(VolumeOf(library, ref->partition, ref->volume), name, IsAkaiSampleKind);
        if (found < 0) {
            return kALNameNotFound;
        }
        *index = found;
        return kALOk;
    });
}

// Loads the header alone, which replaces the library's current sample. Data from an ALLoadSample
// without take must therefore not be used after this call.
int ALGetSample(const ALVolumeInfo* ref, const char* name, ALSampleInfo* info) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        AkaiVolumeRecord& volume = VolumeOf(library, ref->partition, ref->volume);
        const int code = SampleLoadCode(
            library.LoadSample(volume, PartitionStartOf(library, ref->partition), name, false));
        if (code != kALOk) {
            return code;
        }
        FillSampleInfo(library.Sample(), ref->partition, ref->volume, info);
        return kALOk;
    });
}

// With take the caller owns the words and has to return them through ALFreeSampleData. Without it
// the library keeps them, and the pointer is good only until the next sample call, which may reuse
// or free the buffer. The sample is found again by the partition, volume and name in info, so its
// header is read a second time.
int ALLoadSample(const ALSampleInfo* info, int16_t** data, bool take) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        AkaiVolumeRecord& volume = VolumeOf(library, info->partition, info->volume);
        const int code = SampleLoadCode(
            library.LoadSample(volume, PartitionStartOf(library, info->partition), info->name, true));
        if (code != kALOk) {
            return code;
        }
        *data = take ? library.Sample().data.release() : library.Sample().data.get();
        return kALOk;
    });
}

void ALFreeSampleData(int16_t* data) {
    // Matches the new[] in AkaiLibrary::ReadSampleWords. It must be used only for data that was
    // taken, as the library frees the rest itself; null is allowed.
    delete[] data;
}

int ALGetProgramName(const ALVolumeInfo* ref, int index, char* name) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        if (index < 0 || index >= ref->programs) {
            return kALIndexOutOfRange;
        }
        // The index counts programs only, passing over samples in the same list.
        const AkaiFileRecord* file =
            NthFile(VolumeOf(library, ref->partition, ref->volume), index, IsAkaiProgramKind);
        if (file == nullptr) {
            return kALIndexOutOfRange;
        }
        std::memcpy(name, file->name, kALNameSize);
        return kALOk;
    });
}

int ALGetProgramIndex(const ALVolumeInfo* ref, const char* name, int* index) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        const int found =
            IndexOfFile(VolumeOf(library, ref->partition, ref->volume), name, IsAkaiProgramKind);
        if (found < 0) {
            return kALNameNotFound;
        }
        *index = found;
        return kALOk;
    });
}

// Fills info and one entry per keygroup; entries of the array beyond the program's count are left
// as they were.
int ALGetProgramWKeyGroups(const ALVolumeInfo* ref, const char* name, ALProgramInfo* info, int capacity,
                           ALKeyGroup* keygroups) {
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        AkaiVolumeRecord& volume = VolumeOf(library, ref->partition, ref->volume);
        // LoadProgram only tells success from failure, so an unknown name also ends in
        // kALProgramUnreadable and not in kALNameNotFound.
        if (!library.LoadProgram(volume, PartitionStartOf(library, ref->partition), name)) {
            return kALProgramUnreadable;
        }
        const AkaiProgramRecord& program = library.Program();
        info->partition = ref->partition;
        info->volume = ref->volume;
        std::memcpy(info->name, program.name, kALNameSize);
        // Two header pieces of kAkaiProgramCarried bytes each, with a single zero byte between
        // them; code reading info->header depends on this layout.
        std::memcpy(info->header, program.header15, kAkaiProgramCarried);
        info->header[kAkaiProgramCarried] = 0;
        std::memcpy(info->header + kAkaiProgramCarried + 1, program.header44, kAkaiProgramCarried);
        const int count = program.KeyGroupCount();
        // info is already complete here, so it is filled even when the array is too small. No
        // keygroup is written in that case.
        if (capacity < count) {
            return kALKeyGroupArrayTooSmall;
        }
        for (int i = 0; i < count; ++i) {
            FillKeyGroup(program.keygroups.At(i), &keygroups[i]);
        }
        return kALOk;
    });
}

// Finding no pair is not an error: the call returns kALOk with both texts empty, so callers have
// to test the texts as well as the code.
int ALGetStereoPartner(const ALVolumeInfo* ref, const char* name, char* base, char* partner) {
    base[0] = 0;
    partner[0] = 0;
    const size_t length = strnlen(name, kALNameSize);
    // At least one character must stand before "-L" or "-R", hence 3. The length test comes first,
    // so that length - 2 cannot wrap for an empty name.
    if (length < 3 || length > 12 || name[length - 2] != '-' ||
        (name[length - 1] != 'L' && name[length - 1] != 'R')) {
        return kALOk;
    }
    return Guarded([&](AkaiLibrary& library) -> int {
        MediumSteps(library);
        AkaiVolumeRecord& volume = VolumeOf(library, ref->partition, ref->volume);
        if (!HasSample(volume, name)) {
            return kALOk;
        }
        // Starts as zeros, so the copied name stays terminated.
        char other[kALNameSize] = {};
        std::memcpy(other, name, length);
        other[length - 1] = name[length - 1] == 'L' ? 'R' : 'L';
        if (!HasSample(volume, other)) {
            return kALOk;
        }
        std::memcpy(partner, other, kALNameSize);
        // The base is the name without its last two characters: "PIANO C3-L" has length 10, so the
        // zero at position 8 leaves "PIANO C3".
        std::memcpy(base, other, kALNameSize);
        base[length - 2] = 0;
        // A third sample named like the pair's base makes the pair unusable.
        if (HasSample(volume, base)) {
            base[0] = 0;
            partner[0] = 0;
        }
        return kALOk;
    });
}

// Adds the tuning of zone, keygroup and sample and takes off the distance between the sample's
// rate and its nominal rate. Cents are not carried over into semitones: three fine values of 127
// give 150 cents.
void AkaiZoneTune(const ALKeyGroup* keygroup, const ALSampleInfo* sample, const ALZone* zone,
                  int16_t* semitones, int16_t* cents) {
    int s = 0;
    int c = 0;
    AddTune(zone->semitoneTune, zone->fineTune, s, c);
    AddTune(keygroup->semitoneTune, keygroup->fineTune, s, c);
    // A zero rate would give a division by zero or the logarithm of zero, so the rate part is left
    // out then.
    if (sample->sampleRate != 0 && sample->nominalRate != 0) {
        // The ratio in semitones, 12 to the octave. For 48000 against 44100 it is about 1.467,
        // which takes off 1 semitone and 46 cents.
        const double x = 12.0 * std::log2(double(sample->sampleRate) / double(sample->nominalRate));
        const int whole = TruncToInt(x);
        s -= whole;
        c -= TruncToInt((x - whole) * 100.0);
    }
    AddTune(sample->semitoneTune, sample->fineTune, s, c);
    *semitones = int16_t(s);
    *cents = int16_t(c);
}
