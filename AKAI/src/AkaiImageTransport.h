// AkaiImageTransport: one drive whose medium is an image, a file (or bytes in memory) of 2048-byte
// blocks, answering INQUIRY, READ CAPACITY(10) and READ(10) as a CD-ROM drive would. The reader uses
// it when TESSORN_AKAI_IMAGE names a file; tests hand it images they build. The drive's letter comes
// from the system's mounted-device entries, as a real drive's does.
#pragma once

#include "AkaiScsiTransport.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t kAkaiImageBlockSize = 2048;

class AkaiImageTransport : public AkaiScsiTransport {
public:
    // The INQUIRY texts of the image drive.
    static constexpr const char* kVendor = "TESSORN ";
    static constexpr const char* kProduct = "AKAI CD IMAGE   ";
    static constexpr const char* kRevision = "1.0 ";

    explicit AkaiImageTransport(std::string path);
    explicit AkaiImageTransport(std::vector<uint8_t> image);
    // The first `size` bytes of an image that others may share (never more than it holds).
    AkaiImageTransport(std::shared_ptr<const std::vector<uint8_t>> image, uint64_t size);
    ~AkaiImageTransport() override;

    void ScanDrives(ChainedList<AkaiCdDrive>& drives) override;
    bool Execute(const AkaiCdDrive& drive, const uint8_t* cdb, int cdbLength, uint8_t* data,
                 uint32_t length) override;
    void CloseDevice() override;

    // The READ(10) commands answered so far: first block and count of each.
    struct Read {
        uint32_t block;
        uint32_t count;
    };
    const std::vector<Read>& Reads() const { return reads_; }
    int DeviceOpens() const { return opens_; }

private:
    bool Open();
    uint64_t Size();
    bool ReadAt(uint64_t offset, uint8_t* data, uint32_t length);

    std::string path_;
    std::shared_ptr<const std::vector<uint8_t>> image_;
    uint64_t imageSize_ = 0;
    std::ifstream file_;
    std::vector<Read> reads_;
    int opens_ = 0;
};
