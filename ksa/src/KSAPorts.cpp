/*
 * Moves device properties between the library's own records and buffers the caller owns. The size
 * argument goes in as the buffer's capacity and often comes back as the bytes used. Readers check
 * it first, and one that rejects the buffer leaves through notReady, which zeroes it. Fields are
 * copied with memcpy, so the buffers need no alignment. KSAPortSet builds the port list and the
 * stream description from the same two vectors, and a port streams while it is both active and
 * enabled.
 */
#include "KSAPorts.h"

#include "Common/Message_GP.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace QX::KSA {

std::int32_t notReady(std::int32_t* size, std::int32_t* settable) {
    if (size) *size = 0;
    if (settable) *settable = 0;
    return kKSANotReady;
}

// Both pointers must be valid here; only notReady accepts null ones. The extra byte is for the
// closing zero, so "Synth" asks for 6.
std::int32_t nameInfo(const std::string& name, std::int32_t* size, std::int32_t* settable) {
    *size = static_cast<std::int32_t>(name.size()) + 1;
    *settable = 0;
    return kKSAOk;
}

// With "Synth" and 8 bytes, 6 are copied and the size becomes 5, or 6 with TerminateCut. With 4
// bytes, TerminateCut gives "Syn" and a zero, while KeepSize gives "Synt" with no zero, so the
// caller must go by the size, which stays 4 in both cases.
std::int32_t readName(const std::string& name, void* data, std::int32_t* size, NameCut cut) {
    if (!data || *size <= 0) return notReady(size);
    const auto length = static_cast<std::int32_t>(name.size());
    char* out = static_cast<char*>(data);
    if (*size >= length + 1) {
        std::memcpy(out, name.c_str(), static_cast<std::size_t>(length) + 1);
        *size = cut == NameCut::TerminateCut ? length + 1 : length;
        return kKSAOk;
    }
    if (cut == NameCut::TerminateCut) {
        std::memcpy(out, name.data(), static_cast<std::size_t>(*size - 1));
        out[*size - 1] = 0;
    } else {
        std::memcpy(out, name.data(), static_cast<std::size_t>(*size));
    }
    return kKSAOk;
}

std::int32_t readDeviceDescription(std::int32_t driverType, void* data, std::int32_t* size) {
    if (!data || *size < static_cast<std::int32_t>(sizeof(KSADeviceDescription))) return notReady(size);
    const KSADeviceDescription d{kKSAAudioDevice, driverType};
    std::memcpy(data, &d, sizeof d);
    *size = sizeof d;
    return kKSAOk;
}

std::int32_t readInt(std::int32_t value, void* data, std::int32_t* size) {
    if (!data || *size != 4) return notReady(size);
    std::memcpy(data, &value, 4);
    return kKSAOk;
}

bool takeInt(const void* data, std::int32_t size, std::int32_t* value) {
    if (!data || size != 4) return false;
    std::memcpy(value, data, 4);
    return true;
}

// fieldBytes must be at least 1, or the subtraction wraps. A 70-character text in a 64-byte field
// keeps 63 characters. The rest of the field is zeroed so that no old bytes reach the caller.
void copyName(char* field, std::size_t fieldBytes, const std::string& text) {
    const std::size_t n = std::min(text.size(), fieldBytes - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, fieldBytes - n);
}

std::int32_t portRecordCount(const void* data, std::int32_t size) {
    if (!data || size < 4 + kKSAPortRecordBytes) return -1;
    std::int32_t count = 0;
    std::memcpy(&count, data, 4);
    // The division rounds down, so a few spare bytes are accepted: two records need 156 bytes, and
    // 164 bytes (two ports at a stride of 80) also give 2. A valid count is at least 1, because
    // the size is at least 80.
    return count == (size - 4) / kKSAPortRecordBytes ? count : -1;
}

KSAPortDescription portRecord(const void* data, std::int32_t i) {
    KSAPortDescription record;
    std::memcpy(&record, static_cast<const char*>(data) + 4 + i * kKSAPortRecordBytes, sizeof record);
    return record;
}

// The record comes from the caller, so the index is tested for negative values before it is cast
// to an unsigned type. The result points into the vector and is valid only until that vector is
// resized.
KSAPort* KSAPortSet::find(const KSAPortDescription& record) {
    if (record.direction > 1) return nullptr;
    auto& ports = side(record.direction);
    if (record.index < 0 || record.index >= static_cast<std::int32_t>(ports.size())) return nullptr;
    return &ports[static_cast<std::size_t>(record.index)];
}

std::int32_t KSAPortSet::streamingCount(int direction) const {
    const auto& ports = direction == 0 ? inputs : outputs;
    return static_cast<std::int32_t>(
        std::count_if(ports.begin(), ports.end(), [](const KSAPort& p) { return p.streams(); }));
}

std::int32_t KSAPortSet::listInfo(std::int32_t stride, std::int32_t* size, std::int32_t* settable) const {
    *size = 4 + stride * count();
    *settable = 1;
    return kKSAOk;
}

std::int32_t KSAPortSet::readList(void* data, std::int32_t* size, std::int32_t stride) const {
    if (!data || *size < 4 + kKSAPortRecordBytes) return notReady(size);
    char* out = static_cast<char*>(data);
    // The stride only sets the size that is expected. For three ports at stride 80 that is 244
    // bytes.
    if (*size == 4 + stride * count()) {
        const std::int32_t n = count();
        std::memcpy(out, &n, 4);
        std::int32_t i = 0;
        for (int direction = 0; direction < 2; ++direction) {
            const auto& ports = direction == 0 ? inputs : outputs;
            for (std::size_t p = 0; p < ports.size(); ++p, ++i) {
                KSAPortDescription record{};
                record.index = static_cast<std::int32_t>(p);
                record.direction = static_cast<std::uint8_t>(direction);
                record.active = ports[p].active;
                record.enabled = ports[p].enabled;
                copyName(record.name, sizeof record.name, ports[p].name);
                // Records lie 76 bytes apart whatever the stride, the same spacing portRecord
                // reads. Three of them end at byte 232, and anything after that is left as it was.
                std::memcpy(out + 4 + i * kKSAPortRecordBytes, &record, sizeof record);
            }
        }
        return kKSAOk;
    }
    // From here the buffer is input as well: the caller fills in the count and the index and
    // direction of the port it asks about.
    std::int32_t n = 0;
    std::memcpy(&n, out, 4);
    if (*size == 4 + kKSAPortRecordBytes && n == 1) {
        KSAPortDescription record = portRecord(data, 0);
        // The cast is needed because find is not const; the port is only read through it.
        const KSAPort* port = const_cast<KSAPortSet*>(this)->find(record);
        if (!port) return notReady(size);
        record.active = port->active;
        record.enabled = port->enabled;
        std::memcpy(out + 4, &record, sizeof record);
        return kKSAOk;
    }
    QX::GP::debugPrintf("usw ..... \n");
    return kKSAOk;
}

namespace {
// The struct already holds one rate, so two rates take 8 + 8 = 16 bytes: the count, both rates and
// 4 spare bytes, which readRateList leaves zero.
std::int32_t rateListBytes(std::int32_t count) {
    return static_cast<std::int32_t>(sizeof(KSASampleRateList)) + 4 * count;
}
} // namespace

std::int32_t rateListInfo(std::int32_t count, std::int32_t* size, std::int32_t* settable) {
    *size = rateListBytes(count);
    *settable = count > 1 ? 1 : 0;
    return kKSAOk;
}

std::int32_t readRateList(const std::int32_t* rates, std::int32_t count, void* data, std::int32_t* size) {
    if (!data || *size != rateListBytes(count)) return notReady(size);
    char* out = static_cast<char*>(data);
    std::memset(out, 0, static_cast<std::size_t>(*size));
    std::memcpy(out + offsetof(KSASampleRateList, count), &count, 4);
    // An empty list may come with a null rates pointer.
    if (count > 0)
        std::memcpy(out + offsetof(KSASampleRateList, rates), rates, 4 * static_cast<std::size_t>(count));
    return kKSAOk;
}

std::int32_t KSAPortSet::streamSize(bool everyPort) const {
    return kKSAStreamHeaderBytes + 16 * (everyPort ? count() : streamingCount(0) + streamingCount(1));
}

std::int32_t KSAPortSet::readStream(void* data, std::int32_t* size, std::int32_t expectedSize,
                                    std::int32_t countField, std::int32_t blockSize,
                                    std::int32_t sampleRate) const {
    // expectedSize comes from the device. The last test makes sure it has room for the entry of
    // each streaming port before the loop writes them.
    if (!data || *size != expectedSize || expectedSize < streamSize()) return notReady(size);
    char* out = static_cast<char*>(data);
    std::memset(out, 0, static_cast<std::size_t>(*size));
    const KSAStreamDescription header{countField, blockSize, sampleRate};
    std::memcpy(out, &header, sizeof header);
    std::int32_t entry = 0;
    for (int direction = 0; direction < 2; ++direction) {
        const auto& ports = direction == 0 ? inputs : outputs;
        std::int32_t channel = 0;
        // The channel counts streaming ports only, while portIndex keeps the port's place in the
        // full list. With inputs 0 and 2 and output 1 streaming, the entries are channel 0 port 0,
        // channel 1 port 2, then channel 0 port 1. They start at bytes 12, 28 and 44, and the
        // spare entry at 60 stays zero.
        for (std::size_t p = 0; p < ports.size(); ++p) {
            if (!ports[p].streams()) continue;
            KSAStreamEntry e{};
            e.direction = static_cast<std::uint8_t>(direction);
            e.channel = channel++;
            e.portIndex = static_cast<std::int32_t>(p);
            std::memcpy(out + sizeof header + sizeof e * static_cast<std::size_t>(entry++), &e, sizeof e);
        }
    }
    return kKSAOk;
}

} // namespace QX::KSA
