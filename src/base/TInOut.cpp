/*
 * Moves numbers, arrays and texts between memory and a storage in a selectable byte order. The
 * typed operators and array calls convert the data and pass it to Write, Read or the piecewise
 * loops, which end in the RawWrite and RawRead of the file or memory stream. A short transfer sets
 * failed_, so a caller can run a series of calls and check afterwards; a file also goes to
 * ThrowWriteError when a write fails. Writers convert a copy before writing, while readers convert
 * in place after reading. Reader and writer must therefore agree on the byte order and on the
 * order of the fields.
 */
#include "TInOut.h"

#include "ByteOrder.h"
#include "TMessageText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Largest piece handed to the storage in one call (the storages count in 32 bits).
constexpr int64_t kMaxPiece = int64_t{1} << 30;
// The array writers convert a copy (the caller's array is never changed) block by block: small
// arrays in a block on the stack, larger ones in a block that the stream keeps for all its writes,
// large enough that a file gets its data in few calls. No call costs a heap block of its own.
constexpr int32_t kStackBlockBytes = 4096;
constexpr int32_t kSwapBlockBytes = 65536;

// Size of the pieces in which big-endian arrays are read and converted.
constexpr int32_t kReadPieceBytes = 65536;

// Gives SwapCopy the signature that ReadArray expects, with source and destination being the same
// memory.
template <int Size> void ConvertInPlace(void* values, int count) {
    SwapCopy<Size>(values, values, count);
}

// The order flag can be fixed here because ReadArray calls its converter for big-endian data only.
void Convert3(void* values, int count) {
    SwapArray3(static_cast<uint8_t*>(values), count, TInOut::kBigEndian);
}

// Texts written on the Macintosh: its line ends and the characters of its character set that have
// a Latin-1 equivalent here.
void ConvertFromMac(TStr& text) {
    ReplaceText(text, TStr("\n"), TStr("\r\n"));
    static constexpr unsigned char kMacToLatin1[][2] = {
        {0x80, 0xC4}, {0x8A, 0xE4}, {0x85, 0xD6}, {0x9A, 0xF6}, {0x86, 0xDC}, {0x9F, 0xFC}, {0xA7, 0xDF},
    };
    // The replacements run one after another over the whole text. No result value is also a source
    // value in the table, so a character already converted is not converted again.
    for (const auto& pair : kMacToLatin1)
        text.ReplaceChar(static_cast<char>(pair[0]), static_cast<char>(pair[1]));
}

// Assigns the text up to its first zero byte.
void AssignText(TStr& text, const char* bytes, int32_t count) {
    // The bytes read carry no guaranteed terminator, so the search is bounded by count. For 5
    // bytes with a zero at index 2 the length is 2; without a zero all 5 are taken.
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(count));
    const int32_t length =
        zero != nullptr ? static_cast<int32_t>(static_cast<const char*>(zero) - bytes) : count;
    text.Assign(bytes, length);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TInOut

int64_t TInOut::RemainingBytes() {
    // The answer -1 means that there is no storage to ask, which differs from 0, nothing left. A
    // position beyond the end also gives 0.
    QX::GP::IStorage* storage = GetStorage();
    if (storage == nullptr) return -1;
    const int64_t left = storage->getSize() - static_cast<int64_t>(storage->getPosition());
    return left > 0 ? left : 0;
}

// Tells whether count entries can still be in the storage, for checking a count before it is used.
// An unknown remainder or an entry size of zero or less passes any count that is not negative.
bool TInOut::CanHold(int64_t count, int64_t entryBytes) {
    if (count < 0) return false;
    const int64_t left = RemainingBytes();
    if (left < 0 || entryBytes <= 0) return true;
    // Dividing avoids the overflow that count * entryBytes could cause. With 10 bytes left and
    // entries of 4 bytes, 2 entries pass and 3 do not.
    return count <= left / entryBytes;
}

void TInOut::SetByteOrder(int32_t flag) {
    // Every nonzero flag becomes kBigEndian, since the array calls compare byteOrder_ with exactly
    // that value.
    byteOrder_ = flag != 0 ? kBigEndian : 0;
}

void TInOut::Write(const void* data, int32_t bytes) {
    if (RawWrite(data, bytes) != bytes) failed_ = true;
}

int32_t TInOut::Read(void* data, int32_t bytes) {
    const int32_t got = RawRead(data, bytes);
    if (got != bytes) failed_ = true;
    return got;
}

// Splits the data into pieces of at most 1 GiB, so 2.5 GiB take three calls. The result is the
// number of bytes written up to the first incomplete piece.
int64_t TInOut::WriteLarge(const void* data, int64_t bytes) {
    const char* p = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < bytes) {
        const int32_t piece = static_cast<int32_t>(std::min(bytes - done, kMaxPiece));
        const int32_t put = RawWrite(p + done, piece);
        // A negative answer must not reduce the count; it still ends the loop as an incomplete
        // piece.
        if (put > 0) done += put;
        if (put != piece) {
            failed_ = true;
            break;
        }
    }
    return done;
}

int64_t TInOut::ReadLarge(void* data, int64_t bytes) {
    char* p = static_cast<char*>(data);
    int64_t done = 0;
    while (done < bytes) {
        const int32_t piece = static_cast<int32_t>(std::min(bytes - done, kMaxPiece));
        // Read sets failed_ itself on a short piece, so the loop only has to stop.
        const int32_t got = Read(p + done, piece);
        if (got > 0) done += got;
        if (got != piece) break;
    }
    return done;
}

void TInOut::WriteArray(const void* values, int32_t count, int32_t size,
                        void (*swapCopy)(void*, const void*, int)) {
    if (count < 0) {
        failed_ = true;
        return;
    }
    if (count == 0) return;
    if (byteOrder_ != kBigEndian) {
        WriteLarge(values, static_cast<int64_t>(count) * size);
        return;
    }
    // Big-endian data: convert a copy, one block at a time.
    alignas(16) unsigned char stackBlock[kStackBlockBytes];
    unsigned char* block = stackBlock;
    int32_t blockBytes = kStackBlockBytes;
    // The product is taken in 64 bits, as count * size may exceed 32. 512 doubles fill the stack
    // block exactly; 513 ask for the larger one.
    if (static_cast<int64_t>(count) * size > kStackBlockBytes) {
        // The non-throwing form lets a failed allocation fall back to the stack block: the array
        // is then written in more calls, but still completely.
        if (!swapBlock_) swapBlock_.reset(new (std::nothrow) unsigned char[kSwapBlockBytes]);
        if (swapBlock_) {
            block = swapBlock_.get();
            blockBytes = kSwapBlockBytes;
        }
    }
    // Blocks hold whole elements only. The large block takes 8192 doubles, so 20000 of them go out
    // as 8192, 8192 and 3616.
    const int32_t perBlock = blockBytes / size;
    const unsigned char* from = static_cast<const unsigned char*>(values);
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min(count - done, perBlock);
        const int32_t bytes = n * size;
        swapCopy(block, from + static_cast<int64_t>(done) * size, n);
        // This calls RawWrite directly, past Write, and so has to set failed_ itself.
        if (RawWrite(block, bytes) != bytes) {
            failed_ = true;
            return;
        }
        done += n;
    }
}

int32_t TInOut::ReadArray(void* values, int32_t count, int32_t size, void (*convert)(void*, int)) {
    if (count < 0) {
        failed_ = true;
        return 0;
    }
    if (count == 0) return 0;
    // Only complete elements count: 10 bytes read for 4-byte values give 2.
    if (byteOrder_ != kBigEndian)
        return static_cast<int32_t>(ReadLarge(values, static_cast<int64_t>(count) * size) / size);
    // Big-endian data: read and convert piece by piece, each piece while it is still in the cache.
    unsigned char* to = static_cast<unsigned char*>(values);
    // Rounding down keeps an element from being split between pieces: 3-byte samples go 21845 at a
    // time, which is 65535 bytes.
    const int32_t perPiece = kReadPieceBytes / size;
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min(count - done, perPiece);
        const int32_t got = Read(to + static_cast<int64_t>(done) * size, n * size);
        // After a short read only the complete elements are converted and counted; the bytes of a
        // cut element stay in the array as they came.
        const int32_t whole = got / size;
        convert(to + static_cast<int64_t>(done) * size, whole);
        done += whole;
        if (got != n * size) return done;
    }
    return count;
}

void TInOut::WriteDoubles(const double* values, int32_t count) {
    WriteArray(values, count, 8, SwapCopy<8>);
}

void TInOut::WriteInts(const int32_t* values, int32_t count) {
    WriteArray(values, count, 4, SwapCopy<4>);
}

void TInOut::WriteInts(const uint32_t* values, int32_t count) {
    WriteArray(values, count, 4, SwapCopy<4>);
}

void TInOut::WriteShorts(const int16_t* values, int32_t count) {
    WriteArray(values, count, 2, SwapCopy<2>);
}

// A negative size is refused here and never reaches the storage.
void TInOut::WriteBytes(const void* data, int32_t bytes) {
    if (bytes < 0) {
        failed_ = true;
        return;
    }
    Write(data, bytes);
}

// Here count is in samples, so values must have room for 3 * count bytes.
int32_t TInOut::Read24BitArray(uint8_t* values, int32_t count) {
    return ReadArray(values, count, 3, Convert3);
}

int32_t TInOut::ReadDoubles(double* values, int32_t count) {
    return ReadArray(values, count, 8, ConvertInPlace<8>);
}

int32_t TInOut::ReadInts(int32_t* values, int32_t count) {
    return ReadArray(values, count, 4, ConvertInPlace<4>);
}

int32_t TInOut::ReadInts(uint32_t* values, int32_t count) {
    return ReadArray(values, count, 4, ConvertInPlace<4>);
}

int32_t TInOut::ReadShorts(int16_t* values, int32_t count) {
    return ReadArray(values, count, 2, ConvertInPlace<2>);
}

int32_t TInOut::ReadBytes(void* data, int32_t bytes) {
    if (bytes < 0) {
        failed_ = true;
        return 0;
    }
    return Read(data, bytes);
}

TInOut& TInOut::operator<<(char value) {
    Write(&value, 1);
    return *this;
}

TInOut& TInOut::operator<<(short value) {
    int16_t v = value;
    SwapBytes2(&v, byteOrder_);
    Write(&v, 2);
    return *this;
}

TInOut& TInOut::operator<<(int value) {
    int32_t v = value;
    SwapBytes4(&v, byteOrder_);
    Write(&v, 4);
    return *this;
}

TInOut& TInOut::operator<<(double value) {
    // The parameter is already a copy, so swapping it in place leaves the caller's value alone.
    SwapBytes8(&value, byteOrder_);
    Write(&value, 8);
    return *this;
}

TInOut& TInOut::operator<<(TPoint value) {
    return *this << value.x << value.y;
}

TInOut& TInOut::operator<<(TArea value) {
    return *this << value.left << value.top << value.right << value.bottom;
}

// Stores the length as a 4-byte integer in the stream's byte order, then the characters without a
// terminator: a text of 3 characters takes 7 bytes.
TInOut& TInOut::operator<<(const TStr& text) {
    const int32_t length = text.GetLength();
    *this << length;
    Write(text.GetText(), length);
    return *this;
}

TInOut& TInOut::operator>>(char& value) {
    Read(&value, 1);
    return *this;
}

TInOut& TInOut::operator>>(short& value) {
    int16_t v = value;
    Read(&v, 2);
    SwapBytes2(&v, byteOrder_);
    value = v;
    return *this;
}

TInOut& TInOut::operator>>(int& value) {
    int32_t v = value;
    Read(&v, 4);
    SwapBytes4(&v, byteOrder_);
    value = v;
    return *this;
}

TInOut& TInOut::operator>>(double& value) {
    Read(&value, 8);
    SwapBytes8(&value, byteOrder_);
    return *this;
}

TInOut& TInOut::operator>>(TPoint& value) {
    return *this >> value.x >> value.y;
}

TInOut& TInOut::operator>>(TArea& value) {
    return *this >> value.left >> value.top >> value.right >> value.bottom;
}

TInOut& TInOut::operator>>(TStr& text) {
    int32_t length = 0;
    // The length is read without operator>> because only the byte count tells a missing length
    // from a stored one.
    if (Read(&length, 4) != 4) {
        text = "";
        return *this;
    }
    SwapBytes4(&length, byteOrder_);
    // Zero is what the writer stores for an empty text. A negative length gives an empty text too
    // and reads nothing further.
    if (length <= 0) {
        text = "";
        return *this;
    }
    if (length <= kStringBlock) {
        char bytes[kStringBlock];
        if (Read(bytes, length) != length) {
            text = "";
            return *this;
        }
        AssignText(text, bytes, length);
    } else {
        // A long text grows block by block with the data that really arrives: a damaged length
        // costs no more memory than the file holds.
        std::vector<char> bytes;
        for (int32_t done = 0; done < length;) {
            const int32_t n = std::min(length - done, kStringBlock);
            bytes.resize(static_cast<size_t>(done) + static_cast<size_t>(n));
            // The target address is taken anew each round, since the resize may have moved the
            // bytes.
            if (Read(bytes.data() + done, n) != n) {
                text = "";
                return *this;
            }
            done += n;
        }
        // The text is assigned only when all its bytes have arrived. The stream then stands behind
        // the full length, even if a zero byte ends the text earlier.
        AssignText(text, bytes.data(), length);
    }
    if (IsMacOrigin() != 0) ConvertFromMac(text);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// TFile

TFile::~TFile() {
    // A failed close leaves the storage in its error state; the second close ends it.
    if (isOpen()) close();
    // Both calls go to the storage's close() rather than Close(), which hands a failure to
    // ThrowWriteError; an exception leaving a destructor would end the program.
    if (isOpen()) close();
}

std::string TFile::WriteErrorText(const QX::GP::FileName& name) {
    return "Error while writing file '" + name.path() + "'!";
}

void TFile::ThrowWriteError() const {
    ThrowLogicError(WriteErrorText(name_));
}

bool TFile::Open(const QX::GP::FileName& name, int mode, const char* purpose) {
    // A file still open is closed first, and a failure there is reported under the old name, as
    // name_ changes only after the new file is open.
    Close();
    if (!open(name, mode)) {
        close(); // the storage keeps an error state after a refused open: closed again
        ThrowLogicError("Can not open file '" + name.path() + "' for " + purpose + "!");
    }
    name_ = name;
    return true;
}

bool TFile::OpenForReading(const QX::GP::FileName& name) {
    return Open(name, QX::GP::kModeRead, "reading");
}

bool TFile::OpenForWriting(const QX::GP::FileName& name) {
    return Open(name, QX::GP::kModeWrite, "writing");
}

void TFile::Flush() {
    if (!isOpen()) return;
    if (!flush()) ThrowWriteError();
}

void TFile::Close() {
    if (!isOpen()) return;
    if (close()) return;
    close(); // the failure is reported below; the file is closed all the same
    ThrowWriteError();
}

int32_t TFile::RawWrite(const void* data, int32_t bytes) {
    const int32_t put = write(data, bytes);
    // A full count alone is not taken as success; the storage's error state is asked as well. The
    // stream is marked before the error is raised, because an exception would skip the marking in
    // Write.
    if (put != bytes || hasWriteFailed()) {
        MarkFailed();
        ThrowWriteError();
    }
    return put;
}

int32_t TFile::RawRead(void* data, int32_t bytes) {
    // Unlike a failed write, a short read raises nothing here; Read compares the count and sets
    // failed_.
    return read(data, bytes);
}

// ---------------------------------------------------------------------------------------------
// MemoryFile

int32_t MemoryFile::RawWrite(const void* data, int32_t bytes) {
    // A short count is just passed back, and the calling writer turns it into failed_.
    return write(data, bytes);
}

int32_t MemoryFile::RawRead(void* data, int32_t bytes) {
    return read(data, bytes);
}
