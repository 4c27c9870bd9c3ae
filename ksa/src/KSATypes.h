// The records, callbacks and result codes of the device library's interface.
#pragma once

#include <atomic>
#include <cstdint>

namespace QX::KSA {

// Results of the interface calls: 0 on success, else one of these.
enum KSAResult : std::int32_t {
    kKSAOk = 0,
    kKSAEngineExists = -9364,    // init while an engine exists
    kKSANoPosition = -9365,      // no position, or no such capture device
    kKSANoDevice = -9366,        // no device with that id, a port or device that cannot open
    kKSAUnknownProperty = -9367, // a name the table lacks, a failed driver query
    kKSANotReady = -9368,        // not acquired, or a size or count that does not fit
};

enum KSADeviceKind : std::int32_t { kKSAAudioDevice = 0, kKSAMidiDevice = 1 };
enum KSADriverType : std::int32_t { kKSADriverAsio = 1, kKSADriverMme = 2, kKSADriverDirectSound = 3 };

// Event kinds of KSAMidiEvent.
enum KSAMidiEventKind : std::int32_t { kKSAMidiSysex = 0, kKSAMidiShort = 2 };

// One MIDI message as the library hands it on.
struct KSAMidiEvent {
    std::int32_t length = 0; // bytes: 1 to 3 for short messages, more for system exclusive
    std::int32_t port = 0;   // the MIDI input port number
    union {
        std::uint8_t bytes[8]; // a short message, status first
        const std::uint8_t* sysex;
    } message = {};
    std::uint64_t timeStamp = 0; // microseconds (short messages only)
    std::int32_t reserved[2] = {0, 0};
    std::int32_t kind = kKSAMidiShort;
};

inline constexpr std::int32_t kKSAEventRingCapacity = 4096;

// The engine's block timing and MIDI event ring. One writer (the MIDI input thread) publishes a
// slot by storing the write index with release; readers load it with acquire before they read
// the slots behind it.
struct KSATimingBlock {
    std::int32_t capacity = kKSAEventRingCapacity;
    std::int32_t reserved = 0;
    std::uint64_t bufferTime = 0; // microseconds of the current audio block
    std::atomic<std::int32_t> writeIndex{0};
    KSAMidiEvent* events = nullptr;
};

struct KSAAudioBlock {
    std::int32_t frames = 0;
    std::int32_t sampleRate = 0;
    std::int32_t inputFrames = 0;
    std::int32_t inputChannelCount = 0;
    float** inputBuffers = nullptr;
    std::int32_t* inputChannels = nullptr;
    std::int32_t outputFrames = 0;
    std::int32_t outputChannelCount = 0;
    float** outputBuffers = nullptr;
    std::int32_t* outputChannels = nullptr;
    KSATimingBlock* timing = nullptr;
};

using KSAAudioCallback = std::int32_t (*)(KSAAudioBlock* block, std::int32_t reserved, void* user,
                                          void* user2);
using KSAMidiCallback = std::int32_t (*)(KSAMidiEvent* event, std::int32_t reserved, void* user, void* user2);
using KSAListener = void (*)(const char* name, std::int32_t deviceId, void* user, void* user2);

// A short MIDI message for sendMidi.
struct KSAShortMessage {
    std::int32_t length = 0;
    std::int32_t port = 0;
    std::uint8_t bytes[4] = {};
};

// Property records. A port list is an int32 count followed by the records.
struct KSAPortDescription {
    std::int32_t index;
    std::uint8_t direction; // 0 input, 1 output
    std::uint8_t active;
    std::uint8_t enabled;
    std::uint8_t unused[5];
    char name[64];
};
static_assert(sizeof(KSAPortDescription) == 76);

struct KSADeviceDescription {
    std::int32_t kind;
    std::int32_t driverType;
};

struct KSAStreamEntry {
    std::uint8_t direction;
    std::uint8_t unused[3];
    std::int32_t channel;
    std::int32_t portIndex;
    std::int32_t unused2;
};
static_assert(sizeof(KSAStreamEntry) == 16);

// The head of a stream description; its entries follow, 16 bytes each, inputs first, and the size
// covers one further unused entry.
struct KSAStreamDescription {
    std::int32_t count;
    std::int32_t blockSize;
    std::int32_t sampleRate;
};
static_assert(sizeof(KSAStreamDescription) + sizeof(KSAStreamEntry) == 28);

// A rate list: count int32 rates in Hz; its size, 8 + 4 per rate, covers one further unused rate.
struct KSASampleRateList {
    std::int32_t count;
    std::int32_t rates[1];
};

struct KSAInDeviceEntry {
    std::int32_t index;
    char name[64];
};
static_assert(sizeof(KSAInDeviceEntry) == 68);

struct KSAClockEntry {
    std::int32_t index;
    char name[128];
};
static_assert(sizeof(KSAClockEntry) == 132);

struct KSALatencyRange {
    std::int32_t count;
    std::int32_t smallest;
    std::int32_t largest;
};

inline constexpr std::int32_t kKSAPortRecordBytes = 76;
inline constexpr std::int32_t kKSAAudioPortListStride = 80; // the full list's size per port
inline constexpr std::int32_t kKSAStreamHeaderBytes =
    sizeof(KSAStreamDescription) + sizeof(KSAStreamEntry); // count, block size, rate, one spare entry

} // namespace QX::KSA
