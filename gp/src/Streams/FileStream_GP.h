// A stream over a file storage of its own.
#pragma once

#include "Streams/FileStorage_GP.h"
#include "Streams/Stream_GP.h"

namespace QX::GP {

class FileStream : public Stream {
public:
    // Over its own closed storage; byte order 1.
    FileStream() : Stream(&mFile) {}
    // Destroys the storage, which closes the file.
    ~FileStream() override = default;

    bool open(const FileName& name, int mode) { return mFile.open(name, mode); }
    // Answers false when the close or any write before it failed.
    bool close() { return mFile.close(); }
    FileStorage& getFileStorage() { return mFile; }

private:
    FileStorage mFile;
};

} // namespace QX::GP
