// Doubles of the device library's devices for the bridge's tests: an audio device with ports,
// rate, latencies and capture devices that runs blocks on demand, and a MIDI device whose event
// ring the test writes as the MIDI input thread would. A registrar puts them into the engine.
#pragma once

#include "KSA.h"
#include "KSAPorts.h"
#include "KSAudioEngine.h"

#include <cstring>
#include <string>
#include <vector>

namespace abtest {

using namespace QX::KSA;

// Streaming needs acquire first and prime second: prime refuses an unacquired device, and runMicro
// calls the callback only while primed. Properties are dispatched by name onto public fields, so a
// test can set a field beforehand and read back what the bridge wrote.
class TestAudioDevice : public KSADevice {
public:
    TestAudioDevice(std::string name, std::int32_t driverType, int inputs, int outputs)
        : KSADevice(kKSAAudioDevice), name(std::move(name)), driverType(driverType) {
        // Both port flags start false. Names count from 1 while port numbers count from 0, so
        // input 0 is "In 1".
        for (int i = 0; i < inputs; ++i)
            ports.inputs.push_back({false, false, "In " + std::to_string(i + 1)});
        for (int i = 0; i < outputs; ++i)
            ports.outputs.push_back({false, false, "Out " + std::to_string(i + 1)});
    }

    std::int32_t acquire(bool on) override {
        // A refused acquire returns before any state changes.
        if (on && failAcquire) return kKSANoDevice;
        // Releasing also ends priming, so a later acquire must be followed by a new prime before
        // blocks reach the callback.
        if (!on) primed = false;
        acquired = on;
        return 0;
    }
    bool isAcquired() const override { return acquired; }
    std::int32_t prime(bool on) override {
        if (!acquired) return kKSANotReady;
        primed = on;
        return 0;
    }
    bool isPrimed() const override { return primed; }

    // Sizes are answered whether or not the device is acquired, unlike most values in getProperty.
    std::int32_t getPropertyInfo(const char* n, std::int32_t* size, std::int32_t* settable) override {
        const std::string p = n;
        if (p == "DeviceName") return nameInfo(name, size, settable);
        if (p == "PortDescription") return ports.listInfo(kKSAAudioPortListStride, size, settable);
        // The two default rates give 8 + 4 * 2 = 16 bytes; the rate counts as settable only when
        // there is more than one to choose from.
        if (p == "SampleRateList")
            return set(size, settable, 8 + 4 * static_cast<int>(rates.size()), rates.size() > 1);
        // With latencyInfo off, both latency names fall through to the unknown-property answer
        // here, although getProperty still reads their values.
        if (p == "Latency" && latencyInfo) return set(size, settable, hasRange ? 12 : 4, latencySettable);
        if (p == "SetInLatency" && latencyInfo)
            return set(size, settable, hasRange ? 12 : 4, latencySettable);
        if (p == "BufferSize") return set(size, settable, 4, true);
        if (p == "AudioInDeviceList")
            return set(size, settable, 68 * static_cast<int>(captures.size()), false);
        return kKSAUnknownProperty;
    }
    std::int32_t setProperty(const char* n, const void* data, std::int32_t size) override {
        const std::string p = n;
        std::int32_t v = 0;
        if (p == "PortDescription")
            return ports.writeRecords(data, size, [](KSAPort& port, const KSAPortDescription& r) {
                port.active = r.active != 0;
                port.enabled = r.enabled != 0;
            });
        // Changes one flag and leaves the other as it was, whereas PortDescription takes both from
        // each record.
        if (p == "EnableAudioPort")
            return ports.writeRecords(data, size, [](KSAPort& port, const KSAPortDescription& r) {
                port.enabled = r.enabled != 0;
            });
        if (p == "ActiveAudioPort")
            return ports.writeRecords(
                data, size, [](KSAPort& port, const KSAPortDescription& r) { port.active = r.active != 0; });
        // The comma expression stores the value and answers 0; if takeInt refuses, control falls
        // through to the unknown-property answer. No range is checked, so a test sees exactly the
        // value that was sent.
        if (p == "SampleRate" && takeInt(data, size, &v)) return sampleRate = v, 0;
        if (p == "Latency" && takeInt(data, size, &v)) return latency = v, 0;
        if (p == "SetInLatency" && takeInt(data, size, &v)) return inLatency = v, 0;
        // The choice is written under this name but read back as ActiveAudioInDevice.
        if (p == "AudioInDevice" && size == 68) {
            std::memcpy(&activeCapture, data, 68);
            return 0;
        }
        return kKSAUnknownProperty;
    }
    std::int32_t getProperty(const char* n, void* data, std::int32_t* size) override {
        const std::string p = n;
        // The name and description can be read before acquiring, so devices can be listed without
        // opening them; everything below the acquired check cannot.
        if (p == "DeviceName") return readName(name, data, size, NameCut::KeepSize);
        if (p == "DeviceDescription") return readDeviceDescription(driverType, data, size);
        if (!acquired) return notReady(size);
        if (p == "PortDescription") return ports.readList(data, size, kKSAAudioPortListStride);
        if (p == "SampleRate") return readInt(sampleRate, data, size);
        if (p == "BufferSize") return readInt(bufferSize, data, size);
        if (p == "Latency" || p == "SetInLatency") {
            const std::int32_t value = p == "Latency" ? latency : inLatency;
            // The caller's size picks the form: 12 bytes get the range record if there is a range,
            // otherwise the plain value is read as an integer.
            if (*size == 12 && hasRange) {
                const KSALatencyRange r{2, rangeMin, rangeMax};
                std::memcpy(data, &r, 12);
                return 0;
            }
            return readInt(value, data, size);
        }
        if (p == "SampleRateList") {
            const std::int32_t want = 8 + 4 * static_cast<std::int32_t>(rates.size());
            // The size must match exactly here, while the capture list below accepts a larger
            // buffer and reports the bytes used: two captures in a 200-byte buffer set the size to
            // 136.
            if (*size != want) return notReady(size);
            const std::int32_t count = static_cast<std::int32_t>(rates.size());
            std::memcpy(data, &count, 4);
            std::memcpy(static_cast<char*>(data) + 4, rates.data(), 4 * rates.size());
            return 0;
        }
        if (p == "AudioInDeviceList") {
            const std::int32_t want = 68 * static_cast<std::int32_t>(captures.size());
            if (*size < want) return notReady(size);
            std::memcpy(data, captures.data(), static_cast<std::size_t>(want));
            *size = want;
            return 0;
        }
        if (p == "ActiveAudioInDevice") {
            if (*size < 68) return notReady(size);
            std::memcpy(data, &activeCapture, 68);
            *size = 68;
            return 0;
        }
        return kKSAUnknownProperty;
    }

    // One block of the streaming ports on the calling thread: inputs read from the signals (0 past
    // their end), outputs kept per port. The block's time is its end in milliseconds.
    void run(int frames, std::uint64_t endMs) { runMicro(frames, endMs * 1000); }
    // Runs a whole block before returning: zeroed buffers, input copies, the block record, the
    // callback, then collection of the outputs. When the device is not primed or has no callback,
    // silence is still collected and the position still advances.
    void runMicro(int frames, std::uint64_t endMicroseconds) {
        inBuffers.clear();
        outBuffers.clear();
        inNumbers.clear();
        outNumbers.clear();
        // Every port gets a buffer, streaming or not, and all are allocated before any pointer is
        // taken, so the pointers handed to the block stay valid.
        storage.assign(ports.count(), std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
        // This index runs on through both loops and also counts skipped ports: with two inputs,
        // output 1 uses buffer 3.
        std::size_t s = 0;
        for (std::size_t i = 0; i < ports.inputs.size(); ++i, ++s) {
            if (!ports.inputs[i].streams()) continue;
            if (i < inputSignals.size())
                for (int f = 0; f < frames; ++f) {
                    // Signals continue across blocks: after a first block of 512 frames, the next
                    // one starts at sample 512.
                    const std::size_t at = position + static_cast<std::size_t>(f);
                    storage[s][static_cast<std::size_t>(f)] =
                        at < inputSignals[i].size() ? inputSignals[i][at] : 0.0f;
                }
            inBuffers.push_back(storage[s].data());
            inNumbers.push_back(static_cast<std::int32_t>(i));
        }
        for (std::size_t i = 0; i < ports.outputs.size(); ++i, ++s) {
            if (!ports.outputs[i].streams()) continue;
            outBuffers.push_back(storage[s].data());
            // Buffers are packed, so the port number is kept beside each: if only output 1
            // streams, there is one buffer and its number is 1.
            outNumbers.push_back(static_cast<std::int32_t>(i));
        }
        block.frames = block.inputFrames = block.outputFrames = frames;
        block.sampleRate = sampleRate;
        block.inputChannelCount = static_cast<std::int32_t>(inBuffers.size());
        block.outputChannelCount = static_cast<std::int32_t>(outBuffers.size());
        block.inputBuffers = inBuffers.data();
        block.outputBuffers = outBuffers.data();
        block.inputChannels = inNumbers.data();
        block.outputChannels = outNumbers.data();
        // The time must be set before the callback, which may read it. A 512-frame block starting
        // at 2000000 microseconds at 44100 Hz is stamped 2011609.
        if (timing) timing->bufferTime = endMicroseconds;
        block.timing = timing;
        if (primed && audioCallback) audioCallback(&block, 0, user, user2);
        if (output.size() < ports.outputs.size()) output.resize(ports.outputs.size());
        // Only ports that streamed grow, so positions in two outputs need not match in time: a
        // port that joins for the second of two 64-frame blocks holds 64 samples against 128.
        for (std::size_t k = 0; k < outNumbers.size(); ++k) {
            auto& out = output[static_cast<std::size_t>(outNumbers[k])];
            out.insert(out.end(), outBuffers[k], outBuffers[k] + frames);
        }
        position += static_cast<std::size_t>(frames);
    }

    std::string name;
    std::int32_t driverType;
    KSAPortSet ports;
    // failAcquire affects only switching on; releasing still succeeds.
    bool acquired = false, primed = false, failAcquire = false;
    std::int32_t sampleRate = 44100, bufferSize = 512, latency = 10, inLatency = 10;
    bool latencyInfo = true, latencySettable = true, hasRange = false;
    std::int32_t rangeMin = 0, rangeMax = 0;
    std::vector<std::int32_t> rates{44100, 48000};
    std::vector<KSAInDeviceEntry> captures;
    KSAInDeviceEntry activeCapture{-1, "no device"};
    std::vector<std::vector<float>> inputSignals;
    std::vector<std::vector<float>> output; // per output port, every block run
    std::size_t position = 0;

private:
    // The settable pointer may be null, but size must not be.
    static std::int32_t set(std::int32_t* size, std::int32_t* settable, std::int32_t s, bool f) {
        *size = s;
        if (settable) *settable = f ? 1 : 0;
        return 0;
    }
    // These are members rather than locals because the block record keeps pointers into them after
    // runMicro returns; the next run replaces their contents.
    std::vector<std::vector<float>> storage;
    std::vector<float*> inBuffers, outBuffers;
    std::vector<std::int32_t> inNumbers, outNumbers;
};

// The MIDI device: ports to switch, messages sent.
class TestMidiDevice : public KSADevice {
public:
    TestMidiDevice() : KSADevice(kKSAMidiDevice) {
        for (int i = 0; i < 2; ++i) {
            ports.inputs.push_back({false, false, "MIDI In " + std::to_string(i + 1)});
            ports.outputs.push_back({false, false, "MIDI Out " + std::to_string(i + 1)});
        }
    }
    // Keeps a copy, so the caller's message may go away afterwards. Neither acquiring nor priming
    // is required.
    std::int32_t sendMidi(const KSAShortMessage* message) override {
        sent.push_back(*message);
        return 0;
    }
    std::int32_t acquire(bool on) override { return acquired = on, 0; }
    bool isAcquired() const override { return acquired; }
    // Unlike the audio device, this one accepts priming without a prior acquire.
    std::int32_t prime(bool on) override { return primed = on, 0; }
    bool isPrimed() const override { return primed; }
    std::int32_t getPropertyInfo(const char* n, std::int32_t* size, std::int32_t* settable) override {
        if (std::strcmp(n, "DeviceName") == 0) return nameInfo("WinMidi", size, settable);
        if (std::strcmp(n, "PortDescription") == 0)
            return ports.listInfo(kKSAPortRecordBytes, size, settable);
        return kKSAUnknownProperty;
    }
    std::int32_t setProperty(const char* n, const void* data, std::int32_t size) override {
        // Both flags are written together from each record; the single-flag names of the audio
        // device are unknown here.
        if (std::strcmp(n, "PortDescription") != 0) return kKSAUnknownProperty;
        return ports.writeRecords(data, size, [](KSAPort& p, const KSAPortDescription& r) {
            p.active = r.active != 0;
            p.enabled = r.enabled != 0;
        });
    }
    std::int32_t getProperty(const char* n, void* data, std::int32_t* size) override {
        if (std::strcmp(n, "DeviceName") == 0) return readName("WinMidi", data, size, NameCut::KeepSize);
        if (std::strcmp(n, "PortDescription") == 0) return ports.readList(data, size, kKSAPortRecordBytes);
        return kKSAUnknownProperty;
    }

    // Writes a short message into the event ring, as the MIDI input thread does.
    void receive(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint64_t microseconds,
                 int port = 0) {
        KSAMidiEvent e;
        // The length is 3 for every status, even one-byte messages such as 0xF8, so a reader must
        // go by the status byte.
        e.length = 3;
        e.port = port;
        e.message.bytes[0] = status;
        e.message.bytes[1] = d1;
        e.message.bytes[2] = d2;
        e.timeStamp = microseconds;
        e.kind = kKSAMidiShort;
        put(e);
    }
    // Needs timing to be set. The index can be loaded relaxed because the writer is the one that
    // changes it.
    void put(const KSAMidiEvent& e) {
        const std::int32_t w = timing->writeIndex.load(std::memory_order_relaxed);
        timing->events[w] = e;
        // The release store comes after the event is written, so a reader that loads the index
        // with acquire sees a complete event. From the last slot the index wraps to 0.
        timing->writeIndex.store((w + 1) % timing->capacity, std::memory_order_release);
    }

    KSAPortSet ports;
    bool acquired = false, primed = false;
    std::vector<KSAShortMessage> sent;
};

// The devices the next engine registers: the MIDI device first, then the audio devices.
struct Rig {
    // Refilled whenever registerRig runs, so pointers saved from an earlier engine must not be
    // used after a new one registers.
    std::vector<TestAudioDevice*> audio;
    TestMidiDevice* midi = nullptr;
    std::vector<TestAudioDevice*> (*make)() = nullptr;
};
// An inline function's static is one object for the whole program, so every test source shares the
// same rig.
inline Rig& rig() {
    static Rig r;
    return r;
}
inline void registerRig(KSAudioEngine& engine) {
    Rig& r = rig();
    r.midi = new TestMidiDevice;
    engine.addDevice(r.midi, DeviceRole::Midi);
    // Without a make function there is one device of driver type 3 with two inputs and two
    // outputs, which the mapping below registers as DirectSound.
    r.audio = r.make ? r.make() : std::vector<TestAudioDevice*>{new TestAudioDevice("Test Device", 3, 2, 2)};
    for (TestAudioDevice* d : r.audio)
        engine.addDevice(d, d->driverType == 1   ? DeviceRole::Asio
                            : d->driverType == 2 ? DeviceRole::Mme
                                                 : DeviceRole::DirectSound);
}

// Installs the registrar for its life; the engine must be gone before it ends.
class ScopedRig {
public:
    explicit ScopedRig(std::vector<TestAudioDevice*> (*make)() = nullptr) {
        // Set before the registrar is installed, since registerRig reads it when choosing the
        // devices.
        rig().make = make;
        mBefore = setDeviceRegistrar(registerRig);
    }
    ~ScopedRig() {
        // The engine ends first, while the rig's pointers are still in place; only then are the
        // former registrar restored and the rig cleared for the next test.
        QX::KSA::exit();
        setDeviceRegistrar(mBefore);
        rig() = Rig{};
    }
    // A copy would end the engine and restore the registrar a second time.
    ScopedRig(const ScopedRig&) = delete;
    ScopedRig& operator=(const ScopedRig&) = delete;

private:
    DeviceRegistrar mBefore;
};

} // namespace abtest
