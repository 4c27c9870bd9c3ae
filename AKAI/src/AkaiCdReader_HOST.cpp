// The host has no way to send SCSI commands to drives: only images are read there.
#include "AkaiCdReader.h"

std::unique_ptr<AkaiScsiTransport> AkaiCdReader::CreateSystemTransport() {
    return nullptr;
}

char AkaiCdReader::FindDriveLetterNt(const std::string& /*vendor*/, const std::string& /*product*/,
                                     const std::string& /*revision*/) {
    return 0;
}
