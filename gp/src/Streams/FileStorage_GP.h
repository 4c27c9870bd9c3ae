// A storage over a file of the runtime's buffered file layer.
#pragma once

#include "Files/FileName_GP.h"
#include "Streams/Storage_GP.h"

#include <cstdio>

namespace QX::GP {

class FileStorage : public IStorage {
public:
    // Closed, no name, no file.
    FileStorage() = default;
    // Closes when open.
    ~FileStorage() override;

    // Closes first when open. Mode kModeRead opens the file for binary reading; kModeWrite needs
    // a name of kind 1 with a file type (else false, and nothing is created) and creates or
    // truncates the file; kModeReadWrite makes sure the file exists and opens it for reading and
    // writing without truncating. Other modes answer false. When the system refuses the file, the
    // storage is left in the error state without a file and the answer is false.
    bool open(const FileName& name, int mode);
    // Closes the file. Answers false when the close failed or when a write or flush failed since
    // the file was opened (the bytes on disk are then incomplete); the storage then stays in the
    // error state, without a file, until it is closed again. Otherwise the storage is closed.
    bool close();

    // Reads up to count bytes: fewer set the error state; all of them with nothing behind set the
    // end state.
    int read(void* buffer, int count) override;
    // Writes count bytes: answers count (state open), or 0 with the error state recorded.
    int write(const void* buffer, int count) override;
    // -1 when not open or without a file; a failed or unrepresentable position sets the error state
    // and answers -1.
    int getPosition() override;
    // A failed seek sets the error state; a successful one makes an error state open again,
    // unless a write failed.
    void setPosition(int offset, int origin) override;
    // The file's length, or -1 without a file.
    long long getSize() override;
    // Writes the runtime's buffer to the file; a failure is recorded as a failed write.
    bool flush() override;

    const FileName& getFileName() const { return mName; }

private:
    enum LastTransfer { kNoTransfer, kLastRead, kLastWrite };
    // Pushes buffered writes out before a seek or a size query, recording a failure.
    bool settleWrites();
    // The runtime needs a seek or flush between a read and a write on the same file.
    void switchTo(LastTransfer transfer);

    FileName mName;
    std::FILE* mFile = nullptr;
    LastTransfer mLast = kNoTransfer;
};

} // namespace QX::GP
