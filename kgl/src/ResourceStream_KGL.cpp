/*
 * Provides the stream over owned bytes, and the file names and single shared folder setting of the
 * host build's resources.
 */
#include "ResourceStream_KGL.h"

namespace QX::KGL {

ByteStream::ByteStream(std::vector<uint8_t> bytes) : QX::GP::Stream(&mMemory), mBytes(std::move(bytes)) {
    // An empty vector's data() may be null, so empty input attaches this byte with length 0.
    static uint8_t none = 0;
    mMemory.attach(QX::GP::kModeRead, mBytes.empty() ? &none : mBytes.data(),
                   static_cast<int>(mBytes.size()));
    setByteOrder(QX::GP::kByteOrderLittleEndian);
}

std::string ResourceFileName(int32_t id, const char* typeName) {
    return std::string(typeName) + "_" + std::to_string(id) + ".bin";
}

namespace {
std::string& Folder() {
    static std::string folder;
    return folder;
}
} // namespace

void SetResourceFolder(const std::string& folder) {
    Folder() = folder;
}

const std::string& GetResourceFolder() {
    return Folder();
}

} // namespace QX::KGL
