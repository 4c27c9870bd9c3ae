// The block that IOCTL_SCSI_PASS_THROUGH_DIRECT takes: the platform's SCSI_PASS_THROUGH_DIRECT
// (56 bytes in 64 bits, 44 in 32) and the sense area behind it, every size and offset taken from
// the compiler.
#pragma once

#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

struct PassThroughBlock {
    SCSI_PASS_THROUGH_DIRECT header;
    ULONG filler;
    UCHAR sense[32];
};

static_assert(sizeof(void*) != 8 || sizeof(SCSI_PASS_THROUGH_DIRECT) == 56,
              "the 64-bit pass-through structure holds a 64-bit data pointer");

// Seconds a pass-through command may take.
constexpr ULONG kPassThroughTimeOut = 50;
constexpr UCHAR kPassThroughSenseBytes = 24;
constexpr int kPassThroughCdbBytes = int(sizeof(SCSI_PASS_THROUGH_DIRECT::Cdb));

// One command with `length` bytes of data coming in to `data` (cdbLength 1 to 16).
inline void FillPassThroughBlock(PassThroughBlock& block, const uint8_t* cdb, int cdbLength, uint8_t* data,
                                 uint32_t length) {
    std::memset(&block, 0, sizeof block);
    block.header.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    block.header.PathId = 0;
    block.header.TargetId = 1;
    block.header.Lun = 0;
    block.header.CdbLength = UCHAR(cdbLength);
    block.header.SenseInfoLength = kPassThroughSenseBytes;
    block.header.DataIn = SCSI_IOCTL_DATA_IN;
    block.header.DataTransferLength = length;
    block.header.TimeOutValue = kPassThroughTimeOut;
    block.header.DataBuffer = data;
    block.header.SenseInfoOffset = offsetof(PassThroughBlock, sense);
    std::memcpy(block.header.Cdb, cdb, size_t(cdbLength));
}
