/*
 * Checks the Windows side of the reader without a real drive. One test inspects the block that
 * FillPassThroughBlock builds for a READ(10). The other writes values to the registry's mounted
 * devices and expects FindDriveLetterNt, and a scan of the image transport, to find the letters.
 * It needs the right to write under HKEY_LOCAL_MACHINE.
 */
#include "AkaiCdReader.h"
#include "AkaiImageTransport.h"
#include "AkaiPassThrough_WIN32.h"

#include <gtest/gtest.h>

#include <string>

// The pass-through block is the platform's 64-bit structure: its length, the sense area's offset
// and the data pointer come from the compiler.
TEST(AkaiCdReaderWindows, PassThroughBlockTakesThePlatformsSizes) {
    const uint8_t cdb[10] = {0x28, 0, 0, 1, 2, 3, 0, 0, 4, 0};
    uint8_t data[4 * 2048];
    PassThroughBlock block;
    // The non-zero fill exposes bytes that FillPassThroughBlock fails to clear; the checks on
    // Cdb[10] and sense[31] rely on it.
    std::memset(&block, 0xEE, sizeof block);
    FillPassThroughBlock(block, cdb, sizeof cdb, data, sizeof data);
    // 56 is the structure's length with 8-byte pointers.
    EXPECT_EQ(block.header.Length, 56);
    EXPECT_EQ(block.header.SenseInfoOffset, offsetof(PassThroughBlock, sense));
    EXPECT_GE(block.header.SenseInfoOffset, 56u);
    EXPECT_EQ(block.header.SenseInfoOffset + block.header.SenseInfoLength,
              offsetof(PassThroughBlock, sense) + 24);
    EXPECT_LE(block.header.SenseInfoOffset + block.header.SenseInfoLength, sizeof block);
    EXPECT_EQ(block.header.DataBuffer, data);
    EXPECT_EQ(block.header.DataTransferLength, sizeof data);
    EXPECT_EQ(block.header.DataIn, SCSI_IOCTL_DATA_IN);
    EXPECT_EQ(block.header.CdbLength, 10);
    EXPECT_EQ(block.header.TargetId, 1);
    EXPECT_EQ(block.header.TimeOutValue, 50u);
    EXPECT_EQ(std::memcmp(block.header.Cdb, cdb, sizeof cdb), 0);
    EXPECT_EQ(block.header.Cdb[10], 0);
    EXPECT_EQ(block.sense[31], 0);
}

namespace {

// A mounted-device value under HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices, removed again at the end.
class MountedDevice {
public:
    // Stores the text without a terminating zero. The size is given in bytes, so it is the
    // character count times sizeof(wchar_t).
    MountedDevice(const char* name, const std::wstring& data) : name_(name) {
        HKEY key = nullptr;
        ok_ = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (ok_) {
            ok_ = RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(data.data()),
                                 DWORD(data.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
    }
    ~MountedDevice() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, name_);
            RegCloseKey(key);
        }
    }
    bool Ok() const { return ok_; }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the test passes literals.
    const char* name_;
    bool ok_ = false;
};

} // namespace

// The image drive's letter comes from the registry's mounted devices, as a real drive's does.
TEST(AkaiCdReaderWindows, DriveLettersComeFromTheMountedDevices) {
    const std::string vendor = AkaiImageTransport::kVendor;
    const std::string product = AkaiImageTransport::kProduct;
    const std::string revision = AkaiImageTransport::kRevision;
    // No value may name the image drive beforehand, or the later checks would prove nothing.
    EXPECT_EQ(AkaiCdReader::FindDriveLetterNt(vendor, product, revision), 0);
    {
        // A second device under another letter shows that the data decides the match, not the
        // order of the values.
        MountedDevice other("\\DosDevices\\K:", L"\\??\\SCSI#CdRom&Ven_OTHER&Prod_DRIVE&Rev_2#1");
        // The lower-case letter checks that the result is made upper case.
        MountedDevice image("\\DosDevices\\m:",
                            L"\\??\\SCSI#CdRom&Ven_TESSORN&Prod_AKAI_CD_IMAGE&Rev_1.0#1&2#{id}");
        ASSERT_TRUE(other.Ok() && image.Ok());
        EXPECT_EQ(AkaiCdReader::FindDriveLetterNt(vendor, product, revision), 'M');
        EXPECT_EQ(AkaiCdReader::FindDriveLetterNt("OTHER", "DRIVE", "2"), 'K');
        AkaiCdReader reader(std::make_unique<AkaiImageTransport>(std::vector<uint8_t>(4096, 0)));
        ASSERT_TRUE(reader.ScanDrives());
        ASSERT_EQ(reader.Drives().Count(), 1);
        EXPECT_EQ(reader.Drives().At(0).driveLetter, 'M');
    }
    // Both values were removed when the scope above closed, so the letter is gone again.
    EXPECT_EQ(AkaiCdReader::FindDriveLetterNt(vendor, product, revision), 0);
}
