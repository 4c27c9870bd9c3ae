/*
 * Turns byte requests on a medium into SCSI commands, and decides which found devices are listed
 * as drives. ReadBytes splits a byte range into blocks for ReadSectors, which builds the READ(10)
 * that Execute hands to the transport. Both get the block size through ReadBlockSize, which stores
 * it in the drive's list entry, so the capacity command is not repeated once it has succeeded. A
 * scan must come before SelectDrive, and SelectDrive before a read, because current_ points to an
 * entry of drives_. The static AddAdapterDevices uses no reader state and works only on the reply
 * it is given.
 */
#include "AkaiCdReader.h"

#include "AkaiBytes.h"
#include "AkaiImageTransport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Whole blocks go straight into the caller's buffer in runs of at most this many.
constexpr uint32_t kMaxBlocksPerRead = 32;
// A READ(10) here carries 24-bit block addresses and at most 255 blocks.
constexpr uint64_t kMaxBlockAddress = 0xFFFFFF;
constexpr int kMaxBlocksPerCommand = 255;
// Block sizes beyond this are taken for a damaged reply.
constexpr uint32_t kMaxBlockSize = 65536;
constexpr uint32_t kSignatureBytes = 4096;

// The cast to unsigned char is needed because std::isspace is undefined for negative values, which
// a plain char may hold.
std::string CutTrailingSpace(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

std::string Underscored(std::string text) {
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return text;
}

} // namespace

// Needs at least 36 readable bytes at reply, since the revision takes bytes 32 to 35. Trailing
// blanks stay in the texts; only AkaiMountedDeviceLetter cuts them, on its own copies.
void AkaiFillInquiryTexts(AkaiCdDrive& drive, const uint8_t* reply) {
    drive.vendor.assign(reinterpret_cast<const char*>(reply + 8), 8);
    drive.product.assign(reinterpret_cast<const char*>(reply + 16), 16);
    drive.revision.assign(reinterpret_cast<const char*>(reply + 32), 4);
    // The texts end at a zero byte, as the reply's fixed fields are copied into zero-terminated ones.
    for (std::string* text : {&drive.vendor, &drive.product, &drive.revision}) {
        text->resize(std::strlen(text->c_str()));
    }
}

AkaiCdReader::AkaiCdReader() {
    const char* image = std::getenv(kAkaiImageVariable);
    // A variable that is set but empty counts as not set and leads to the system's transport.
    if (image != nullptr && image[0] != 0) {
        transport_ = std::make_unique<AkaiImageTransport>(std::string(image));
    } else {
        transport_ = CreateSystemTransport();
    }
}

AkaiCdReader::AkaiCdReader(std::unique_ptr<AkaiScsiTransport> transport) : transport_(std::move(transport)) {}

AkaiCdReader::~AkaiCdReader() {
    if (transport_ != nullptr) {
        transport_->CloseDevice();
    }
}

bool AkaiCdReader::ScanDrives() {
    if (transport_ == nullptr) {
        return false;
    }
    transport_->ScanDrives(drives_);
    return true;
}

void AkaiCdReader::SelectDrive(int index) {
    // At comes first, so an index it rejects leaves the open device and the current drive as they
    // were.
    AkaiCdDrive& drive = drives_.At(index);
    // A transport may keep one device open across commands, so it is closed before another drive
    // becomes current; otherwise the next command could reach the old drive.
    if (&drive != current_ && transport_ != nullptr) {
        transport_->CloseDevice();
    }
    current_ = &drive;
    driveSelected_ = true;
}

void AkaiCdReader::CloseDevice() {
    // DriveChanged is false from here until a different drive is selected. The current drive stays
    // selected, so a later read can follow without a new SelectDrive.
    readLast_ = current_;
    if (transport_ != nullptr) {
        transport_->CloseDevice();
    }
}

bool AkaiCdReader::Execute(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length) {
    if (current_ == nullptr) {
        errorCode_ = kAkaiNoCurrentDrive;
        return false;
    }
    if (transport_ == nullptr) {
        return false;
    }
    return transport_->Execute(*current_, cdb, cdbLength, data, length);
}

void AkaiCdReader::ReadBlockSize() {
    if (current_ == nullptr) {
        errorCode_ = kAkaiNoCurrentDrive;
        return;
    }
    if (current_->blockSize != 0 || transport_ == nullptr) {
        return;
    }
    uint8_t cdb[10] = {kScsiReadCapacity10};
    // The size is taken from reply bytes 4 to 7, so at least 8 bytes are requested even if the
    // transport names fewer.
    const uint32_t replyLength = std::max<uint32_t>(8, transport_->CapacityReplyLength());
    std::unique_ptr<uint8_t[]> reply(new (std::nothrow) uint8_t[replyLength]());
    if (reply == nullptr || !Execute(cdb, sizeof cdb, reply.get(), replyLength)) {
        // A size of 0 means unknown: the reads refuse to run, and the next call sends the command
        // again.
        current_->blockSize = 0;
        return;
    }
    // The reply holds the last block's address in bytes 0 to 3 and the block size after it, for
    // example 00 00 08 00 for 2048.
    const uint32_t size = ScsiBigEndian(reply.get() + 4, 4);
    current_->blockSize = size <= kMaxBlockSize ? size : 0;
}

bool AkaiCdReader::ReadSectors(uint32_t block, uint8_t* buffer, int count) {
    if (transport_ == nullptr) {
        return false;
    }
    if (current_ == nullptr) {
        errorCode_ = kAkaiNoCurrentDrive;
        return false;
    }
    errorCode_ = 0;
    ReadBlockSize();
    const uint32_t size = current_->blockSize;
    // These limits keep each value within its command bytes. They also keep the transfer length in
    // 32 bits: at most 65536 * 255 = 16711680.
    if (size == 0 || count < 1 || count > kMaxBlocksPerCommand || block > kMaxBlockAddress) {
        return false;
    }
    // The address goes high byte first into bytes 3 to 5, so block 0x012345 becomes 01 23 45; byte
    // 8 takes the count.
    const uint8_t cdb[10] = {kScsiRead10,    0, 0, uint8_t(block >> 16), uint8_t(block >> 8),
                             uint8_t(block), 0, 0, uint8_t(count),       0};
    return Execute(cdb, sizeof cdb, buffer, size * uint32_t(count));
}

// Worked example with 2048-byte blocks, offset 100 and length 4096: end is 4196, first 0, head
// 100, tail 100, last 2, and block 1 is the only whole one. The copies are 1948 + 2048 + 100 =
// 4096 bytes. If a later read fails, the caller's buffer already holds the earlier parts.
bool AkaiCdReader::ReadBytes(uint8_t* buffer, uint32_t length, uint32_t offset) {
    if (current_ == nullptr) {
        errorCode_ = kAkaiNoCurrentDrive;
        return false;
    }
    ReadBlockSize();
    const uint64_t size = current_->blockSize;
    if (size == 0) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    // In 64 bits: offset + length passes 2^32 at the end of a large medium.
    const uint64_t end = uint64_t(offset) + length;
    const uint64_t first = offset / size;
    const uint64_t head = offset % size;
    const uint64_t tail = end % size;
    // last is the block of the final byte. An end of 4096 with 2048-byte blocks gives 1, not 2.
    // The subtraction cannot wrap, as length is not 0 here and a zero tail then means end is at
    // least one block.
    const uint64_t last = tail == 0 ? end / size - 1 : end / size;
    // The whole blocks run from the first whole one to lastWhole.
    const uint64_t firstWhole = head == 0 ? first : first + 1;
    // If the range ends inside block 0, last is 0 and this wraps to uint64_t(-1). The loop tests
    // for that value, or block 0 would be read whole into a buffer that may be shorter.
    const uint64_t lastWhole = tail == 0 ? last : last - 1;
    if (last > kMaxBlockAddress) {
        return false;
    }
    std::unique_ptr<uint8_t[]> blockBuffer;
    if (head != 0 || tail != 0) {
        blockBuffer.reset(new (std::nothrow) uint8_t[size]);
        if (blockBuffer == nullptr) {
            return false;
        }
    }
    uint8_t* dest = buffer;
    uint64_t block = first;
    while (block <= last) {
        if (head != 0 && block == first) {
            if (!ReadSectors(uint32_t(block), blockBuffer.get(), 1)) {
                return false;
            }
            // The range may end in the block it starts in: offset 100 and length 50 copy min(1948,
            // 50) = 50 bytes, and the loop then ends without the tail copy.
            const uint64_t n = std::min<uint64_t>(size - head, length);
            std::memcpy(dest, blockBuffer.get() + head, n);
            dest += n;
            block += 1;
        } else if (block >= firstWhole && block <= lastWhole && lastWhole != uint64_t(-1)) {
            // Forty whole blocks become a run of 32 and one of 8.
            const uint64_t n = std::min<uint64_t>(lastWhole - block + 1, kMaxBlocksPerRead);
            if (!ReadSectors(uint32_t(block), dest, int(n))) {
                return false;
            }
            dest += n * size;
            block += n;
        } else {
            if (!ReadSectors(uint32_t(block), blockBuffer.get(), 1)) {
                return false;
            }
            // Only a partly used last block gets here, so tail is not 0 and blockBuffer has been
            // allocated.
            std::memcpy(dest, blockBuffer.get(), tail);
            dest += tail;
            block += 1;
        }
    }
    return true;
}

bool AkaiSignatureMatches(const uint8_t* firstBytes) {
    int differing = 0;
    for (int k = 0; k < 64; ++k) {
        // The cast gives the mod 65536: k = 0 gives 9999, bytes 0F 27, and k = 17 gives 66660,
        // which becomes 1124.
        const uint16_t word = uint16_t(9999 + 3333 * k);
        differing += firstBytes[8 + 2 * k] != uint8_t(word);
        differing += firstBytes[9 + 2 * k] != uint8_t(word >> 8);
    }
    return differing <= 4;
}

bool AkaiCdReader::IsAkaiMedium() {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[kSignatureBytes]());
    const bool read = bytes != nullptr && ReadBytes(bytes.get(), kSignatureBytes, 0);
    // A failed read only means "not Akai", so its error code is dropped, including the one for no
    // current drive.
    errorCode_ = 0;
    return read && AkaiSignatureMatches(bytes.get());
}

char AkaiMountedDeviceLetter(const std::string& valueName, const std::string& data, const std::string& vendor,
                             const std::string& product, const std::string& revision) {
    static const std::string kPrefix = "\\DosDevices\\";
    if (valueName.size() <= kPrefix.size() || valueName.compare(0, kPrefix.size(), kPrefix) != 0) {
        return 0;
    }
    const std::string text = Underscored(data);
    size_t previous = 0;
    bool first = true;
    for (const std::string* part : {&vendor, &product, &revision}) {
        // Blanks are cut before the replacement, or they would become "_" themselves: "1.0 " must
        // give "1_0", not "1_0_".
        const size_t at = text.find(Underscored(CutTrailingSpace(*part)));
        // The vendor may stand at position 0; the later parts must start after the one before
        // them.
        if (at == std::string::npos || (!first && at <= previous)) {
            return 0;
        }
        previous = at;
        first = false;
    }
    return char(std::toupper(static_cast<unsigned char>(valueName[kPrefix.size()])));
}

namespace {

// An inquiry record: target (byte 1), LUN (byte 2), next record's offset (byte 8), the INQUIRY
// data from byte 12, of which the reader takes bytes 0 to 35.
constexpr size_t kInquiryRecordBytes = 12 + 36;

bool HasDrive(const ChainedList<AkaiCdDrive>& drives, const AkaiCdDrive& drive) {
    bool found = false;
    drives.ForEach([&](const AkaiCdDrive& other) {
        // found is overwritten for each entry visited, so the result depends on the false return
        // ending the walk at a match.
        found = other.vendor == drive.vendor && other.product == drive.product &&
                other.revision == drive.revision;
        return !found;
    });
    return found;
}

} // namespace

void AkaiCdReader::AddAdapterDevices(ChainedList<AkaiCdDrive>& drives, const uint8_t* reply, size_t size,
                                     const std::string& path, LetterFinder findLetter) {
    if (size < 1) {
        return;
    }
    const int buses = reply[0];
    for (int bus = 0; bus < buses; ++bus) {
        // The bus entries are 8 bytes each from byte 8 on, and each starts with the offset of its
        // first record: bus 1 is at byte 16.
        const size_t at = 8 + 8 * size_t(bus);
        if (at + 4 > size) {
            return;
        }
        size_t offset = AkaiLittle32(reply + at);
        // Each record lies after the one before it, so the walk ends.
        size_t floor = 0;
        while (offset != 0) {
            // The order matters: size - offset would wrap if offset > size were not tested first.
            // In a 2048-byte reply the last offset accepted is 2000.
            if (offset < floor || offset > size || size - offset < kInquiryRecordBytes) {
                break;
            }
            const uint8_t* record = reply + offset;
            const uint8_t* inquiry = record + 12;
            auto drive = std::make_unique<AkaiCdDrive>();
            drive->deviceType = inquiry[0] & 31;
            AkaiFillInquiryTexts(*drive, inquiry);
            // Both are advanced before the filters below, so that a continue moves on to the next
            // record.
            floor = offset + kInquiryRecordBytes;
            offset = AkaiLittle32(record + 8);
            if (drive->deviceType != kScsiCdRom && drive->deviceType != kScsiDirectAccess) {
                continue;
            }
            drive->driveLetter =
                findLetter != nullptr ? findLetter(drive->vendor, drive->product, drive->revision) : 0;
            if (drive->deviceType == kScsiDirectAccess && drive->driveLetter != 0) {
                continue;
            }
            if (HasDrive(drives, *drive)) {
                continue;
            }
            // Kept in a local because drive is empty once it has been moved into the list.
            const bool lettered = drive->driveLetter != 0;
            if (lettered) {
                drive->devicePath = std::string("\\\\.\\") + drive->driveLetter + ":";
            } else {
                drive->devicePath = path;
            }
            drives.Append(std::move(drive));
            if (lettered) {
                return;
            }
        }
    }
}
