// TInOut: the typed binary stream under every file format of the program. It writes and reads
// 8-, 16-, 24- and 32-bit integers, doubles, arrays of them, points, rectangles and strings over a
// storage that only moves bytes, and converts the byte order of every multi-byte value when the
// data is stored big-endian. It writes no header: each format writes its own version first.
//
// TFile puts the stream over a file, MemoryFile over a block of memory.
//
// A stream belongs to the thread that uses it; there is no lock.
#pragma once

#include "TArea.h"
#include "TStr.h"

#include "Files/FileName_GP.h"
#include "Streams/FileStorage_GP.h"
#include "Streams/MemoryStorage_GP.h"
#include "Streams/Storage_GP.h"

#include <cstdint>
#include <memory>
#include <string>

class TInOut {
public:
    // Byte order flag of big-endian data: every multi-byte value is stored with its bytes reversed.
    static constexpr int32_t kBigEndian = 1;
    // Longest string that is read in one piece from a buffer on the stack; longer ones are read in
    // blocks of this size, so that a length from a damaged file never allocates more than the data
    // that is really there.
    static constexpr int32_t kStringBlock = 4096;

    // Byte order 0 (little-endian), Mac-origin flag 0, tag 0, not failed.
    TInOut() = default;
    TInOut(const TInOut&) = delete;
    TInOut& operator=(const TInOut&) = delete;
    virtual ~TInOut() = default;

    // Any flag other than 0 selects big-endian data (flag 1): a format that keeps its byte-order
    // word as it was read may pass that word unchanged.
    virtual void SetByteOrder(int32_t flag);
    // Writes bytes to the storage; answers the number written.
    virtual int32_t RawWrite(const void* data, int32_t bytes) = 0;
    // The array writers never change the caller's array: with big-endian data they convert a copy.
    virtual void WriteDoubles(const double* values, int32_t count);
    virtual void WriteInts(const int32_t* values, int32_t count);
    virtual void WriteInts(const uint32_t* values, int32_t count);
    virtual void WriteShorts(const int16_t* values, int32_t count);
    // Writes bytes as they are (Write).
    virtual void WriteBytes(const void* data, int32_t bytes);
    // Reads up to bytes from the storage; answers the number read.
    virtual int32_t RawRead(void* data, int32_t bytes) = 0;
    // The array readers read into the caller's array, convert the whole values read and answer
    // their number. A value cut short keeps the bytes that arrived over its previous contents.
    // 3-byte values (24-bit samples): with big-endian data their first and third bytes change
    // places.
    virtual int32_t Read24BitArray(uint8_t* values, int32_t count);
    virtual int32_t ReadDoubles(double* values, int32_t count);
    virtual int32_t ReadInts(int32_t* values, int32_t count);
    virtual int32_t ReadInts(uint32_t* values, int32_t count);
    virtual int32_t ReadShorts(int16_t* values, int32_t count);
    // Reads bytes as they are (Read).
    virtual int32_t ReadBytes(void* data, int32_t bytes);
    // Not 0: the data was written on the Macintosh, and strings read are converted from its line
    // ends and characters.
    virtual int32_t IsMacOrigin() const { return macOrigin_; }
    // A value kept for the stream's user.
    virtual int32_t GetTag() const { return tag_; }
    virtual void SetMacOrigin(int32_t flag) { macOrigin_ = flag; }
    virtual void SetTag(int32_t tag) { tag_ = tag; }
    // The storage under the stream, for positioning.
    virtual QX::GP::IStorage* GetStorage() = 0;

    // 1 for big-endian data, otherwise 0.
    int32_t GetByteOrder() const { return byteOrder_; }

    // The bytes between the position and the end of the storage (0 at or past the end); -1 when
    // the stream has no storage. Readers check a count from the data against it before they loop
    // or allocate for it.
    int64_t RemainingBytes();
    // Whether `count` entries of at least `entryBytes` bytes each can still follow: false for a
    // negative count, or when the storage holds fewer bytes than they need (computed in 64 bits).
    bool CanHold(int64_t count, int64_t entryBytes);

    // RawWrite / RawRead; a transfer of fewer bytes than asked marks the stream failed.
    void Write(const void* data, int32_t bytes);
    int32_t Read(void* data, int32_t bytes);

    // Since the stream was made (or ClearFailed): a read or write moved fewer bytes than asked, an
    // array count was negative, or a stored string length was more than the data that follows.
    // Reading past the end still behaves as before (short values, see the readers); this only
    // tells the caller that it happened.
    bool IsFailed() const { return failed_; }
    void ClearFailed() { failed_ = false; }

    // Writers, each answering the stream for chaining.
    TInOut& operator<<(char value);   // 1 byte, never converted
    TInOut& operator<<(short value);  // 2 bytes
    TInOut& operator<<(int value);    // 4 bytes
    TInOut& operator<<(double value); // 8 bytes
    TInOut& operator<<(TPoint value); // x, y as 32-bit integers
    TInOut& operator<<(TArea value);  // left, top, right, bottom as 32-bit integers
    // A 32-bit length n, then the n bytes of the text (no terminator).
    TInOut& operator<<(const TStr& text);

    // Readers. A reader that gets fewer bytes than it asked for leaves what arrived over the
    // previous contents of the value and marks the stream failed.
    TInOut& operator>>(char& value);
    TInOut& operator>>(short& value);
    TInOut& operator>>(int& value);
    TInOut& operator>>(double& value);
    TInOut& operator>>(TPoint& value);
    TInOut& operator>>(TArea& value);
    // The stored length n, then n bytes; the text ends at the first zero byte among them. A length
    // of 0 or less gives the empty string and reads nothing more. A length beyond the data that
    // follows gives the empty string and marks the stream failed (the rest of the data is used up,
    // as by any short read).
    TInOut& operator>>(TStr& text);

protected:
    void MarkFailed() { failed_ = true; }

private:
    // Moves counts of bytes beyond the 32-bit range in pieces; answers the bytes moved.
    int64_t WriteLarge(const void* data, int64_t bytes);
    int64_t ReadLarge(void* data, int64_t bytes);
    // Writes count values of size bytes; with big-endian data through a converted copy made block
    // by block (swapCopy reverses the bytes of n values from its source into a block).
    void WriteArray(const void* values, int32_t count, int32_t size,
                    void (*swapCopy)(void*, const void*, int));
    // Reads count values of size bytes and converts the whole ones read.
    int32_t ReadArray(void* values, int32_t count, int32_t size, void (*convert)(void*, int));

    // The block of the converted copies of large arrays, made on first use.
    std::unique_ptr<unsigned char[]> swapBlock_;
    int32_t byteOrder_ = 0;
    int32_t macOrigin_ = 0;
    int32_t tag_ = 0;
    bool failed_ = false;
};

// The stream over a file. Reading and writing go to the file storage. A write, flush or close that
// the file refuses (a full disk, a file opened for reading) throws std::logic_error naming the
// file, so that a save never looks complete when the file is not: a saver ends with Close(), which
// reports what the runtime still held back.
class TFile : public QX::GP::FileStorage, public TInOut {
public:
    // Closed, with an empty file name.
    TFile() = default;
    // Closes the file when it is open; a failure is not reported here (call Close for that).
    ~TFile() override;

    // Close the open file first (Close, so a failed write of that file throws), then open the name
    // for reading or writing. Answer true; throw std::logic_error "Can not open file '<path>' for
    // reading!" (or "... for writing!") when it cannot be opened: the file is then closed and the
    // previous name kept.
    bool OpenForReading(const QX::GP::FileName& name);
    bool OpenForWriting(const QX::GP::FileName& name);
    // Pushes the bytes held by the runtime to the file; throws std::logic_error when that or an
    // earlier write failed. Nothing happens when no file is open.
    void Flush();
    // Closes the file; throws std::logic_error when the close, a flush or a write failed since the
    // file was opened. The file is closed in either case. Nothing happens when no file is open.
    void Close();

    // The name of the file opened last.
    const QX::GP::FileName& GetFileName() const { return name_; }

    // Throws std::logic_error when the file takes fewer bytes than given.
    int32_t RawWrite(const void* data, int32_t bytes) override;
    int32_t RawRead(void* data, int32_t bytes) override;
    QX::GP::IStorage* GetStorage() override { return this; }

    // The text of the exception of a failed write, flush or close of the file.
    static std::string WriteErrorText(const QX::GP::FileName& name);

private:
    bool Open(const QX::GP::FileName& name, int mode, const char* purpose);
    [[noreturn]] void ThrowWriteError() const;

    QX::GP::FileName name_;
};

// The stream over a block of memory: create the block (QX::GP::MemoryStorage::create), write, set
// the position back to the start and read the same data. A write that does not fit a fixed block
// (or a block that cannot grow) is cut and marks the stream failed.
class MemoryFile : public QX::GP::MemoryStorage, public TInOut {
public:
    MemoryFile() = default;
    ~MemoryFile() override = default;

    int32_t RawWrite(const void* data, int32_t bytes) override;
    int32_t RawRead(void* data, int32_t bytes) override;
    QX::GP::IStorage* GetStorage() override { return this; }
};
