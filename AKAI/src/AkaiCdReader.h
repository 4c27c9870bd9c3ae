// AkaiCdReader: the lowest layer of the Akai library. Lists the drives that may hold an Akai medium,
// makes one current, and reads bytes from its medium by raw SCSI commands through a transport
// (AkaiScsiTransport): READ CAPACITY(10) once per drive for the block size, then READ(10).
//
// The transport is chosen at construction: the image file named by the environment variable
// TESSORN_AKAI_IMAGE when it is set, else the system's (Windows: SCSI pass-through). Without a
// transport the reader is not available and every operation fails.
#pragma once

#include "AkaiScsiTransport.h"

#include <cstdint>
#include <memory>
#include <string>

// The environment variable that names an image file to read in place of the drives.
constexpr const char* kAkaiImageVariable = "TESSORN_AKAI_IMAGE";

// The reader's error code when an operation needed a current drive and none was selected.
constexpr int32_t kAkaiNoCurrentDrive = 8;

class AkaiCdReader {
public:
    AkaiCdReader();
    explicit AkaiCdReader(std::unique_ptr<AkaiScsiTransport> transport);
    ~AkaiCdReader();
    AkaiCdReader(const AkaiCdReader&) = delete;
    AkaiCdReader& operator=(const AkaiCdReader&) = delete;

    bool IsAvailable() const { return transport_ != nullptr; }

    // Appends the drives found; false only when the reader is not available.
    bool ScanDrives();
    // Makes drive `index` current; raises the list error for an index past the end.
    void SelectDrive(int index);
    // Fills the current drive's block size when it is still 0.
    void ReadBlockSize();
    // One READ(10) of `count` blocks (1 to 255) into `buffer`.
    bool ReadSectors(uint32_t block, uint8_t* buffer, int count);
    // Exactly `length` bytes at byte `offset` of the medium.
    bool ReadBytes(uint8_t* buffer, uint32_t length, uint32_t offset);
    // True when the medium carries the Akai signature (at most 4 of its 128 bytes differ).
    bool IsAkaiMedium();
    // True when the current drive is not the drive read last.
    bool DriveChanged() const { return current_ != readLast_; }
    // The current drive becomes the drive read last; the device is closed.
    void CloseDevice();

    const ChainedList<AkaiCdDrive>& Drives() const { return drives_; }
    bool DrivesScanned() const { return drivesScanned_; }
    void SetDrivesScanned() { drivesScanned_ = true; }
    bool DriveSelected() const { return driveSelected_; }
    int32_t ErrorCode() const { return errorCode_; }
    void ClearErrorCode() { errorCode_ = 0; }

    // Adds the devices of one adapter from its reply to IOCTL_SCSI_GET_INQUIRY_DATA: CD-ROM drives
    // with or without a letter, disks without one (a lettered disk holds the system's file
    // system); a device equal in vendor, product and revision to one listed is skipped; after a
    // lettered device the adapter's other records are not looked at. Offsets outside the reply end
    // the walk. `path` is the device path given to devices without a letter.
    using LetterFinder = char (*)(const std::string& vendor, const std::string& product,
                                  const std::string& revision);
    static void AddAdapterDevices(ChainedList<AkaiCdDrive>& drives, const uint8_t* reply, size_t size,
                                  const std::string& path, LetterFinder findLetter);

    // The system's transport, or none where the system offers no way to send SCSI commands.
    static std::unique_ptr<AkaiScsiTransport> CreateSystemTransport();
    // The letter of the drive whose mounted-device entry names this device; 0 when none (and on
    // systems without that registry).
    static char FindDriveLetterNt(const std::string& vendor, const std::string& product,
                                  const std::string& revision);

private:
    bool Execute(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length);

    std::unique_ptr<AkaiScsiTransport> transport_;
    bool drivesScanned_ = false;
    AkaiCdDrive* current_ = nullptr;
    const AkaiCdDrive* readLast_ = nullptr;
    bool driveSelected_ = false;
    ChainedList<AkaiCdDrive> drives_;
    int32_t errorCode_ = 0;
};

// The 128 bytes at offsets 8 to 135 of an Akai medium: 64 little-endian words
// (9999 + 3333 k) mod 65536.
bool AkaiSignatureMatches(const uint8_t* firstBytes);

// Whether a mounted-device value's name and data (already converted from UTF-16) name this device:
// the name begins with "\DosDevices\", and vendor, product and revision (trailing white space cut),
// with every character that is not a letter or digit made "_" in them and in the data, occur in
// the data in that order. Gives the drive letter (upper case) or 0.
char AkaiMountedDeviceLetter(const std::string& valueName, const std::string& data, const std::string& vendor,
                             const std::string& product, const std::string& revision);
