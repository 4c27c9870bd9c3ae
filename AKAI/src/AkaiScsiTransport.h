// AkaiScsiTransport: how the Akai CD reader reaches drives. A transport lists the drives it can
// reach and sends one SCSI command with data coming in to one of them; the reader builds the
// commands (INQUIRY, READ CAPACITY(10), READ(10)) and reads their replies. The system's transport
// (on Windows the SCSI pass-through of the drive's device) and the image transport (a file of
// 2048-byte blocks answering the same commands) implement it.
#pragma once

#include "ChainedList.h"

#include <cstdint>
#include <string>

// One drive that may hold an Akai medium.
struct AkaiCdDrive {
    uint32_t blockSize = 0; // bytes per logical block; 0 until READ CAPACITY(10) answered
    std::string vendor;     // INQUIRY bytes 8-15, 16-31 and 32-35 as they are
    std::string product;
    std::string revision;
    int32_t adapter = 255; // 255 when the drive is not reached through a host adapter number
    int32_t target = 255;
    int32_t lun = 255;
    int32_t deviceType = 31; // INQUIRY byte 0, low 5 bits: 5 CD-ROM, 0 direct-access disk
    char driveLetter = 0;    // upper case; 0 when none
    std::string devicePath;  // the path the transport opens; empty when it needs none
};

// SCSI peripheral device types that may hold an Akai medium.
constexpr int32_t kScsiDirectAccess = 0;
constexpr int32_t kScsiCdRom = 5;

// The INQUIRY reply fields the reader takes: vendor, product, revision of a standard reply.
void AkaiFillInquiryTexts(AkaiCdDrive& drive, const uint8_t* reply);

class AkaiScsiTransport {
public:
    virtual ~AkaiScsiTransport() = default;
    // Appends a record for every drive found.
    virtual void ScanDrives(ChainedList<AkaiCdDrive>& drives) = 0;
    // Sends one command whose data comes in: `length` bytes into `data`. True when the transport
    // delivered it.
    virtual bool Execute(const AkaiCdDrive& drive, const uint8_t* cdb, int cdbLength, uint8_t* data,
                         uint32_t length) = 0;
    // Closes what Execute opened for the drive it talked to.
    virtual void CloseDevice() = 0;
    // The data-in length of a READ CAPACITY(10) command.
    virtual uint32_t CapacityReplyLength() const { return 8; }
};
