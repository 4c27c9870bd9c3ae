/*
 * Writes and checks the frame around a port record and reads its plain fields. A record goes
 * through head, fields and end in that order, on writing as on reading. The writer and the reader
 * build the head with the same function, so the two cannot drift apart. Each failed check ends in
 * the same message, thrown as an exception.
 */
#include "PortRecord.h"

#include "TInOut.h"
#include "TMessageText.h"

#include <bit>
#include <cstring>
#include <vector>

namespace portrecord {

namespace {

// "[", the tag's length as 32-bit little-endian, the tag, the version as 32-bit little-endian.
std::vector<uint8_t> Head(const char* tag, int32_t version) {
    const auto length = static_cast<uint32_t>(std::strlen(tag));
    std::vector<uint8_t> bytes;
    bytes.push_back('[');
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: the length 7 of "KInPort" gives 7, 0, 0, 0, and the whole head takes
        // 1 + 4 + 7 + 4 = 16 bytes.
        bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    }
    bytes.insert(bytes.end(), tag, tag + length);
    const auto v = static_cast<uint32_t>(version);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return bytes;
}

} // namespace

void WriteHead(TInOut& out, const char* tag, int32_t version) {
    const std::vector<uint8_t> bytes = Head(tag, version);
    out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void ReadHead(TInOut& in, const char* tag, int32_t version) {
    const std::vector<uint8_t> expected = Head(tag, version);
    std::vector<uint8_t> bytes(expected.size());
    const int32_t got = in.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The count is compared as well as the bytes, so a stream that ends inside the head is
    // refused.
    if (got != static_cast<int32_t>(bytes.size()) || bytes != expected) {
        ThrowMessageId(kMsgNotValidFile);
    }
}

void WriteEnd(TInOut& out) {
    out << ']';
}

void ReadEnd(TInOut& in) {
    char c = 0;
    if (in.Read(&c, 1) != 1 || c != ']') {
        ThrowMessageId(kMsgNotValidFile);
    }
}

void CheckRead(const TInOut& in) {
    if (in.IsFailed()) {
        ThrowMessageId(kMsgNotValidFile);
    }
}

int32_t ReadInt(TInOut& in) {
    int value = 0;
    in >> value;
    // The check comes before the value is returned, so a caller never gets the 0 of a failed read.
    CheckRead(in);
    return value;
}

float ReadFloat(TInOut& in) {
    return std::bit_cast<float>(ReadInt(in));
}

void WriteFloat(TInOut& out, float value) {
    out << std::bit_cast<int32_t>(value);
}

void Refuse() {
    ThrowMessageId(kMsgNotValidFile);
}

} // namespace portrecord
