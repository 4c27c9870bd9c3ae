// The Windows way of reaching drives: on the NT family, SCSI pass-through on a handle opened on the
// drive's device ("\\.\X:" or "\\.\PHYSICALDRIVEn"); the drive letters come from the mounted-device
// entries of the registry. Outside the NT family the ASPI layer would be the way, but its request
// blocks hold 32-bit pointers: a 64-bit program has none, and the reader is then not available.
#include "AkaiCdReader.h"
#include "AkaiPassThrough_WIN32.h"

#include "Common/Message_GP.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kInquiryReplyBytes = 2048;
constexpr int kMaxPhysicalDrives = 128;

// Sharing both ways lets the open succeed while others hold the device open. Failure gives
// INVALID_HANDLE_VALUE, not null, so callers compare with that.
HANDLE OpenDevice(const std::string& path, DWORD access) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

// Sends commands through one handle that the first Execute opens and that stays open until
// CloseDevice. Scanning uses short-lived handles of its own and leaves this one alone.
class AkaiPassThroughTransport : public AkaiScsiTransport {
public:
    ~AkaiPassThroughTransport() override { CloseDevice(); }

    void ScanDrives(ChainedList<AkaiCdDrive>& drives) override {
        const DWORD letters = GetLogicalDrives();
        for (char letter = 'C'; letter <= 'Z'; ++letter) {
            // Bit 0 stands for A, so C is tested with mask 4. A and B are not tried.
            if ((letters & (1u << (letter - 'A'))) == 0) {
                continue;
            }
            const std::string path = std::string("\\\\.\\") + letter + ":";
            HANDLE handle = OpenDevice(path, GENERIC_READ);
            if (handle != INVALID_HANDLE_VALUE) {
                AddAdapterDevices(drives, handle, path);
                CloseHandle(handle);
            }
        }
        // This pass comes after the letters, so a device already listed under its letter is
        // skipped as a duplicate and keeps its lettered path. The first number that does not open
        // ends the search.
        for (int n = 0; n < kMaxPhysicalDrives; ++n) {
            const std::string path = "\\\\.\\PHYSICALDRIVE" + std::to_string(n);
            HANDLE handle = OpenDevice(path, GENERIC_READ);
            if (handle == INVALID_HANDLE_VALUE) {
                break;
            }
            AddAdapterDevices(drives, handle, path);
            CloseHandle(handle);
        }
    }

    bool Execute(const AkaiCdDrive& drive, const uint8_t* cdb, int cdbLength, uint8_t* data,
                 uint32_t length) override {
        return ExecPassThrough(drive, cdb, cdbLength, data, length);
    }

    void CloseDevice() override {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

    uint32_t CapacityReplyLength() const override { return 200; }

private:
    static void AddAdapterDevices(ChainedList<AkaiCdDrive>& drives, HANDLE handle, const std::string& path) {
        // The zero fill matters because the whole buffer is handed on, not just the returned
        // bytes: a part the system did not write reads as offset 0, which ends a chain.
        std::vector<uint8_t> reply(kInquiryReplyBytes, 0);
        DWORD returned = 0;
        if (!DeviceIoControl(handle, IOCTL_SCSI_GET_INQUIRY_DATA, nullptr, 0, reply.data(),
                             DWORD(reply.size()), &returned, nullptr)) {
            return;
        }
        AkaiCdReader::AddAdapterDevices(drives, reply.data(), reply.size(), path,
                                        &AkaiCdReader::FindDriveLetterNt);
    }

    bool ExecPassThrough(const AkaiCdDrive& drive, const uint8_t* cdb, int cdbLength, uint8_t* data,
                         uint32_t length) {
        // Checked before FillPassThroughBlock is given the length, as the block has room for only
        // kPassThroughCdbBytes command bytes.
        if (cdbLength < 1 || cdbLength > kPassThroughCdbBytes) {
            return false;
        }
        // An open handle is used whatever drive is passed in, so CloseDevice must be called before
        // commands go to a different drive, as AkaiCdReader::SelectDrive does.
        if (handle_ == INVALID_HANDLE_VALUE) {
            // The pass-through request needs write access as well as read access, even for
            // commands that only read.
            handle_ = OpenDevice(drive.devicePath, GENERIC_READ | GENERIC_WRITE);
            if (handle_ == INVALID_HANDLE_VALUE) {
                return false;
            }
        }
        PassThroughBlock block;
        FillPassThroughBlock(block, cdb, cdbLength, data, length);
        DWORD returned = 0;
        // The block serves as input and output. It carries only a pointer to the data, so data
        // must stay valid until this synchronous call returns.
        return DeviceIoControl(handle_, IOCTL_SCSI_PASS_THROUGH_DIRECT, &block, sizeof block, &block,
                               sizeof block, &returned, nullptr) != FALSE;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool IsNtFamily() {
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof version);
    // GetVersionExA fails unless the structure's size is set beforehand.
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL known = GetVersionExA(&version);
#pragma GCC diagnostic pop
    return known && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

std::unique_ptr<AkaiScsiTransport> AkaiCdReader::CreateSystemTransport() {
    if (!IsNtFamily()) {
        QX::GP::debugPrintf("Akai: no SCSI pass-through on this system\n");
        return nullptr;
    }
    return std::make_unique<AkaiPassThroughTransport>();
}

char AkaiCdReader::FindDriveLetterNt(const std::string& vendor, const std::string& product,
                                     const std::string& revision) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    char letter = 0;
    // Ends with the first value that names the device, or with letter still 0 when the enumeration
    // returns anything but success.
    for (DWORD index = 0; letter == 0; ++index) {
        char name[1024] = {};
        // Both lengths are in-out: the capacity goes in and the used length comes out, so they are
        // set afresh in each round.
        DWORD nameLength = sizeof name;
        std::vector<BYTE> data(2048, 0);
        DWORD dataLength = DWORD(data.size());
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, data.data(), &dataLength) !=
            ERROR_SUCCESS) {
            break;
        }
        // The data is a UTF-16 text (the device's name); into the ANSI code page.
        const int chars = int(dataLength / 2);
        // The extra element keeps the vector non-empty when the value has no data. An odd last
        // byte is dropped: 13 bytes give 6 characters.
        std::vector<wchar_t> wide(size_t(chars) + 1, 0);
        std::memcpy(wide.data(), data.data(), size_t(chars) * 2);
        char text[2048] = {};
        // The source length is passed because registry data need not end in a zero. One byte of
        // text is held back, so the result is zero-terminated.
        WideCharToMultiByte(CP_ACP, 0, wide.data(), chars, text, sizeof text - 1, nullptr, nullptr);
        letter = AkaiMountedDeviceLetter(std::string(name, nameLength), std::string(text), vendor, product,
                                         revision);
    }
    RegCloseKey(key);
    return letter;
}
