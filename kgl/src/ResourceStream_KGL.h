// The program's resources as streams: FRM forms, "PM" and "FM" indexes, "PICTURE" TGA images and
// "FNT" font records. Under Windows they are resources of the executable; the host build reads the
// same compiled files from a folder, one file "<type>_<id>.bin" per resource.
#pragma once

#include "Streams/MemoryStorage_GP.h"
#include "Streams/Stream_GP.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QX::KGL {

// A read-only stream over bytes it owns, little-endian.
class ByteStream : public QX::GP::Stream {
public:
    explicit ByteStream(std::vector<uint8_t> bytes);
    ~ByteStream() override = default;

private:
    std::vector<uint8_t> mBytes;
    QX::GP::MemoryStorage mMemory;
};

// A new little-endian stream over the program's resource of the id and type name, or null when the
// program has none.
std::unique_ptr<QX::GP::Stream> OpenProgramResource(int32_t id, const char* typeName);

// The file name of a resource in the host build's folder: "<type>_<id>.bin".
std::string ResourceFileName(int32_t id, const char* typeName);

// The folder the host build reads resources from (empty: none; the Windows build ignores it).
void SetResourceFolder(const std::string& folder);
const std::string& GetResourceFolder();

} // namespace QX::KGL
