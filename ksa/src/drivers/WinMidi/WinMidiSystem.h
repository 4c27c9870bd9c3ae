// The Windows MIDI calls (midiIn* and midiOut*) the MIDI ports make, behind an interface: the
// machine's WinMM layer is what the engine registers; tests put a double in its place.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The Windows headers map these names to their A and W calls; here they name the layer's own.
#undef midiInGetDevCaps
#undef midiOutGetDevCaps

namespace QX::KSA {

// What the driver reports to an open input port.
enum class MidiInMessage { Open, Close, Data, LongData, LongError, Other };

inline constexpr std::size_t kMidiSysexBufferBytes = 512;
inline constexpr std::size_t kMidiProductNameBytes = 32;

// What a driver reports about a device, as far as the ports use it: the product name fills the
// field and is terminated only when it is shorter.
struct MidiDevCaps {
    char productName[kMidiProductNameBytes] = {};
};

// One system-exclusive buffer handed to the driver. The layer keeps the driver's own header in
// native and finds the buffer again from it.
struct MidiBuffer {
    std::uint8_t data[kMidiSysexBufferBytes] = {};
    alignas(16) unsigned char native[128] = {};
};

// Receives the input callbacks of one open port, on the driver's callback thread. Data: param1 is
// the packed message, param2 the driver's time stamp in milliseconds since the start. LongData:
// the buffer and param1 the bytes the driver recorded into it.
class MidiInSink {
public:
    virtual void onMidiIn(MidiInMessage kind, std::uint32_t param1, std::uint32_t param2,
                          MidiBuffer* buffer) = 0;

protected:
    ~MidiInSink() = default;
};

class WinMidiSystem {
public:
    using Handle = void*;
    virtual ~WinMidiSystem() = default;

    virtual std::uint32_t inputCount() = 0;
    virtual std::uint32_t outputCount() = 0;
    // What the driver reports about an input or output device; false when the query fails.
    virtual bool midiInGetDevCaps(std::uint32_t device, MidiDevCaps& caps) = 0;
    virtual bool midiOutGetDevCaps(std::uint32_t device, MidiDevCaps& caps) = 0;

    virtual bool inOpen(Handle* handle, std::uint32_t device, MidiInSink* sink) = 0;
    virtual void inMessage(Handle handle, std::uint32_t message) = 0; // both parameters 0
    virtual void inReset(Handle handle) = 0;
    virtual bool inStart(Handle handle) = 0;
    virtual void inStop(Handle handle) = 0;
    virtual void inClose(Handle handle) = 0;
    virtual bool inPrepare(Handle handle, MidiBuffer& buffer) = 0;
    virtual bool inAddBuffer(Handle handle, MidiBuffer& buffer) = 0;
    virtual void inUnprepare(Handle handle, MidiBuffer& buffer) = 0;
    // True once the driver has given the buffer back (or never had it).
    virtual bool bufferDone(MidiBuffer& buffer) = 0;

    virtual bool outOpen(Handle* handle, std::uint32_t device) = 0;
    virtual void outClose(Handle handle) = 0;
    virtual void outShortMessage(Handle handle, std::uint32_t packed) = 0;

    // The multimedia timer in milliseconds.
    virtual std::uint32_t milliseconds() = 0;
};

// The machine's WinMM layer (Windows only).
WinMidiSystem& windowsMidiSystem();

} // namespace QX::KSA
