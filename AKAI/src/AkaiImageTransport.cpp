/*
 * Answers the SCSI commands of a CD-ROM drive from an image in memory or a file. Commands enter
 * through Execute, which opens the file when needed, decodes the command block and fetches blocks
 * through the range-checked ReadAt. A scan asks the image drive for its own INQUIRY data and
 * closes the file again, so the next command reopens it. When an image in memory is present, the
 * file is not used.
 */
#include "AkaiImageTransport.h"

#include "AkaiBytes.h"
#include "AkaiCdReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kInquiryLength = 96;

// SCSI replies carry the high byte first: 2048 (0x800) is stored as 00 00 08 00.
void PutBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

} // namespace

AkaiImageTransport::AkaiImageTransport(std::string path) : path_(std::move(path)) {}

AkaiImageTransport::AkaiImageTransport(std::vector<uint8_t> image)
    : AkaiImageTransport(std::make_shared<const std::vector<uint8_t>>(std::move(image)), UINT64_MAX) {}

// image_ is declared before imageSize_ and so is set first; the size must be taken from the
// member, as the parameter has been moved from. A null image counts as size 0.
AkaiImageTransport::AkaiImageTransport(std::shared_ptr<const std::vector<uint8_t>> image, uint64_t size)
    : image_(std::move(image)), imageSize_(image_ != nullptr ? std::min<uint64_t>(size, image_->size()) : 0) {
}

AkaiImageTransport::~AkaiImageTransport() {
    CloseDevice();
}

// Only real openings of the file are counted; an image in memory or an already open file leaves
// opens_ as it is.
bool AkaiImageTransport::Open() {
    if (image_ != nullptr || file_.is_open()) {
        return true;
    }
    file_.open(path_, std::ios::binary);
    if (!file_.is_open()) {
        return false;
    }
    ++opens_;
    return true;
}

void AkaiImageTransport::CloseDevice() {
    if (file_.is_open()) {
        file_.close();
    }
    // A failed open leaves an error state behind, which is reset here as well.
    file_.clear();
}

uint64_t AkaiImageTransport::Size() {
    if (image_ != nullptr) {
        return imageSize_;
    }
    // A read that hit the end leaves flags set that would make the seek fail. A failed tellg gives
    // -1, reported as size 0.
    file_.clear();
    file_.seekg(0, std::ios::end);
    const std::streamoff size = file_.tellg();
    return size < 0 ? 0 : uint64_t(size);
}

bool AkaiImageTransport::ReadAt(uint64_t offset, uint8_t* data, uint32_t length) {
    const uint64_t size = Size();
    // Compares with the remainder, so offset + length cannot overflow: with 4096 bytes, offset
    // 2048 and length 4096, 2048 < 4096 refuses the read.
    if (offset > size || size - offset < length) {
        return false;
    }
    if (image_ != nullptr) {
        std::memcpy(data, image_->data() + offset, length);
        return true;
    }
    file_.clear();
    file_.seekg(std::streamoff(offset), std::ios::beg);
    file_.read(reinterpret_cast<char*>(data), std::streamsize(length));
    return bool(file_) && uint64_t(file_.gcount()) == length;
}

void AkaiImageTransport::ScanDrives(ChainedList<AkaiCdDrive>& drives) {
    auto drive = std::make_unique<AkaiCdDrive>();
    drive->devicePath = path_;
    uint8_t reply[kInquiryLength] = {};
    const uint8_t cdb[6] = {kScsiInquiry, 0, 0, 0, uint8_t(kInquiryLength), 0};
    if (!Execute(*drive, cdb, sizeof cdb, reply, sizeof reply)) {
        CloseDevice();
        return;
    }
    CloseDevice();
    // The low five bits of the first INQUIRY byte are the device type.
    drive->deviceType = reply[0] & 31;
    AkaiFillInquiryTexts(*drive, reply);
    drive->driveLetter = AkaiCdReader::FindDriveLetterNt(drive->vendor, drive->product, drive->revision);
    drives.Append(std::move(drive));
}

bool AkaiImageTransport::Execute(const AkaiCdDrive& /*drive*/, const uint8_t* cdb, int cdbLength,
                                 uint8_t* data, uint32_t length) {
    if (cdbLength < 6 || !Open()) {
        return false;
    }
    switch (cdb[0]) {
    case kScsiInquiry: {
        // Byte 4 counts the bytes that follow it, 96 - 5 = 91. The texts are padded with blanks to
        // exactly 8, 16 and 4 bytes and stored without a terminator.
        uint8_t reply[kInquiryLength] = {kScsiCdRom, 0x80, 2, 2, kInquiryLength - 5};
        std::memcpy(reply + 8, kVendor, 8);
        std::memcpy(reply + 16, kProduct, 16);
        std::memcpy(reply + 32, kRevision, 4);
        std::memcpy(data, reply, std::min<uint32_t>(length, sizeof reply));
        return true;
    }
    case kScsiReadCapacity10: {
        const uint64_t blocks = Size() / kAkaiImageBlockSize;
        if (cdbLength < 10 || length < 8 || blocks == 0) {
            return false;
        }
        // The command reports the last block's address and not the number of blocks: 20480 bytes
        // are 10 blocks and give 9. Zero blocks are refused above, as 0 - 1 would wrap. An
        // incomplete block at the end does not count.
        PutBigEndian32(data, uint32_t(std::min<uint64_t>(blocks - 1, 0xFFFFFFFF)));
        PutBigEndian32(data + 4, kAkaiImageBlockSize);
        return true;
    }
    case kScsiRead10: {
        if (cdbLength < 10) {
            return false;
        }
        const uint32_t block = ScsiBigEndian(cdb + 2, 4);
        const uint32_t count = ScsiBigEndian(cdb + 7, 2);
        // Noted before the length and range checks, so reads refused below are listed too.
        reads_.push_back({block, count});
        if (uint64_t(count) * kAkaiImageBlockSize != length) {
            return false;
        }
        return ReadAt(uint64_t(block) * kAkaiImageBlockSize, data, length);
    }
    default:
        return false;
    }
}
