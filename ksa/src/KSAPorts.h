// What the devices share of their properties: the name, the description, the port lists and the
// stream description, read from and written to caller-owned buffers whose sizes are checked first.
#pragma once

#include "KSATypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QX::KSA {

enum class NameCut {
    KeepSize,     // a short buffer gets as many characters as it holds, the size stays
    TerminateCut, // a short buffer gets size - 1 characters and a zero
};

// "DeviceName": info gives the length + 1 and settable 0.
std::int32_t nameInfo(const std::string& name, std::int32_t* size, std::int32_t* settable);
// "DeviceName" read: a buffer that fits gets the name and its zero, and the size becomes the length
// (with TerminateCut: the length + 1).
std::int32_t readName(const std::string& name, void* data, std::int32_t* size, NameCut cut);
// "DeviceDescription": {0, driver type}; a size below 8 gives kKSANotReady.
std::int32_t readDeviceDescription(std::int32_t driverType, void* data, std::int32_t* size);
// Writes one int32 when the size is exactly 4; else kKSANotReady and size 0.
std::int32_t readInt(std::int32_t value, void* data, std::int32_t* size);
// Reads one int32 from a write of exactly 4 bytes; false otherwise.
bool takeInt(const void* data, std::int32_t size, std::int32_t* value);
// Copies a text into a fixed field, cut to fit, always terminated.
void copyName(char* field, std::size_t fieldBytes, const std::string& text);
// Fails with kKSANotReady and writes size 0 (and settable 0 when given).
std::int32_t notReady(std::int32_t* size, std::int32_t* settable = nullptr);

// "SampleRateList" info: the size of a KSASampleRateList of count rates, settable when there are
// at least two.
std::int32_t rateListInfo(std::int32_t count, std::int32_t* size, std::int32_t* settable);
// "SampleRateList" read: with exactly that size, the KSASampleRateList of the rates.
std::int32_t readRateList(const std::int32_t* rates, std::int32_t count, void* data, std::int32_t* size);

// The number of port records a write carries: the count word when the size is at least 80 and the
// count equals (size - 4) / 76; -1 otherwise.
std::int32_t portRecordCount(const void* data, std::int32_t size);
// Record i of a port list (copied out: the caller's buffer may be unaligned).
KSAPortDescription portRecord(const void* data, std::int32_t i);

struct KSAPort {
    bool active = false;
    bool enabled = false;
    std::string name;
    bool streams() const { return active && enabled; }
};

// The ports of one device, inputs and outputs, each numbered from 0 in its direction.
class KSAPortSet {
public:
    std::vector<KSAPort> inputs;
    std::vector<KSAPort> outputs;

    std::int32_t count() const { return static_cast<std::int32_t>(inputs.size() + outputs.size()); }
    std::vector<KSAPort>& side(int direction) { return direction == 0 ? inputs : outputs; }
    // The port a record addresses, or null when its direction or index is out of range.
    KSAPort* find(const KSAPortDescription& record);
    std::int32_t streamingCount(int direction) const;

    // "PortDescription" info: 4 + stride per port, settable 1.
    std::int32_t listInfo(std::int32_t stride, std::int32_t* size, std::int32_t* settable) const;
    // "PortDescription" read: the full list (size 4 + stride per port), one record's flags (size
    // 80, count 1), or, for several records that are not the full list, nothing and 0 (with the
    // debug text). A size below 80 and a single record out of range give kKSANotReady.
    std::int32_t readList(void* data, std::int32_t* size, std::int32_t stride) const;
    // Calls apply for each record of a valid write whose port exists; kKSANotReady for a size or
    // count that does not fit.
    template <class F> std::int32_t writeRecords(const void* data, std::int32_t size, F apply) {
        const std::int32_t n = portRecordCount(data, size);
        if (n < 0) return kKSANotReady;
        for (std::int32_t i = 0; i < n; ++i) {
            const KSAPortDescription record = portRecord(data, i);
            if (KSAPort* port = find(record)) apply(*port, record);
        }
        return kKSAOk;
    }
    // "StreamDescription": 28 + 16 per entry, with entries for the streaming ports (or for every
    // port where the device describes all of them).
    std::int32_t streamSize(bool everyPort = false) const;
    // A read of exactly expectedSize bytes: the count word, block size, rate and one entry per
    // streaming port, inputs first, channels counted from 0 per direction.
    std::int32_t readStream(void* data, std::int32_t* size, std::int32_t expectedSize,
                            std::int32_t countField, std::int32_t blockSize, std::int32_t sampleRate) const;
};

} // namespace QX::KSA
