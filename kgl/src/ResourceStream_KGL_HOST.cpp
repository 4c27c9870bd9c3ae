// The host build's resources: files of the resource folder.
#include "ResourceStream_KGL.h"

#include <fstream>
#include <iterator>

namespace QX::KGL {

// The whole file is read into memory and handed to the stream, so the file can close on return.
std::unique_ptr<QX::GP::Stream> OpenProgramResource(int32_t id, const char* typeName) {
    if (GetResourceFolder().empty() || typeName == nullptr) return nullptr;
    std::ifstream file(GetResourceFolder() + "/" + ResourceFileName(id, typeName), std::ios::binary);
    if (!file) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // ByteStream casts the size to int; a larger file counts as missing.
    if (bytes.size() > 0x7FFFFFFF) return nullptr;
    return std::make_unique<ByteStream>(std::move(bytes));
}

} // namespace QX::KGL
