// A double of the Windows MIDI calls in place of WinMM, for the tests of the MIDI device and of
// the program's MIDI paths over it.
#pragma once

#include "WinMidiSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QX::KSA {

// Two input and two output devices. Their product names are reported as a driver fills its field:
// bytes after the terminator are left over from before; a device without a name fails the query.
// Every input open reports itself unless told otherwise; the first dataOpens opens see a message at
// once; sent messages are recorded, and messages for an output handle that is not open counted.
class FakeMidiSystem final : public WinMidiSystem {
public:
    std::uint32_t inputCount() override { return 2; }
    std::uint32_t outputCount() override { return 2; }
    bool midiInGetDevCaps(std::uint32_t device, MidiDevCaps& caps) override {
        return reportCaps(inProducts.at(device), caps);
    }
    bool midiOutGetDevCaps(std::uint32_t device, MidiDevCaps& caps) override {
        return reportCaps(outProducts.at(device), caps);
    }
    static bool reportCaps(const std::string& product, MidiDevCaps& caps) {
        if (product.empty()) return false;
        std::memset(caps.productName, '#', sizeof caps.productName);
        std::memcpy(caps.productName, product.data(), std::min(product.size(), sizeof caps.productName));
        if (product.size() < sizeof caps.productName) caps.productName[product.size()] = 0;
        return true;
    }
    bool inOpen(Handle* handle, std::uint32_t device, MidiInSink* s) override {
        ++inOpens;
        sink = s;
        *handle = reinterpret_cast<Handle>(std::uintptr_t{device} + 1);
        if (reportOpen) s->onMidiIn(MidiInMessage::Open, 0, 0, nullptr);
        if (dataOpens > 0) {
            --dataOpens;
            s->onMidiIn(MidiInMessage::Data, 0x90 | 60u << 8 | 100u << 16, 0, nullptr);
        }
        return true;
    }
    void inMessage(Handle, std::uint32_t message) override { driverMessages.push_back(message); }
    void inReset(Handle) override {}
    bool inStart(Handle) override { return true; }
    void inStop(Handle) override {}
    void inClose(Handle) override {
        if (sink) sink->onMidiIn(MidiInMessage::Close, 0, 0, nullptr);
        ++inCloses;
    }
    bool inPrepare(Handle, MidiBuffer&) override { return true; }
    bool inAddBuffer(Handle, MidiBuffer& buffer) override {
        queued.push_back(&buffer);
        return true;
    }
    void inUnprepare(Handle, MidiBuffer&) override {}
    bool bufferDone(MidiBuffer&) override { return true; }
    bool outOpen(Handle* handle, std::uint32_t device) override {
        if (device == failingOutput) return false;
        *handle = reinterpret_cast<Handle>(std::uintptr_t{device} + 100);
        std::lock_guard<std::mutex> lock(sentMutex);
        openOutputs.push_back(*handle);
        return true;
    }
    void outClose(Handle handle) override {
        std::lock_guard<std::mutex> lock(sentMutex);
        openOutputs.erase(std::remove(openOutputs.begin(), openOutputs.end(), handle), openOutputs.end());
    }
    // A message for a handle that is not open (closed, or never opened) is counted, not sent.
    void outShortMessage(Handle handle, std::uint32_t packed) override {
        std::lock_guard<std::mutex> lock(sentMutex);
        if (std::find(openOutputs.begin(), openOutputs.end(), handle) == openOutputs.end()) {
            ++sentToClosed;
            return;
        }
        sent.push_back(packed);
    }
    std::uint32_t milliseconds() override { return now; }

    // Hands the next queued buffer back to the port with these bytes recorded.
    void returnBuffer(const std::vector<std::uint8_t>& bytes) {
        MidiBuffer* buffer = queued.front();
        queued.erase(queued.begin());
        std::memcpy(buffer->data, bytes.data(), bytes.size());
        sink->onMidiIn(MidiInMessage::LongData, static_cast<std::uint32_t>(bytes.size()), 0, buffer);
    }
    std::size_t sentCount() {
        std::lock_guard<std::mutex> lock(sentMutex);
        return sent.size();
    }
    std::vector<std::uint32_t> waitForSent(std::size_t n) {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> lock(sentMutex);
                if (sent.size() >= n) return sent;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> lock(sentMutex);
        return sent;
    }

    std::vector<std::string> inProducts{"In 0", "In 1"};
    std::vector<std::string> outProducts{"Out 0", ""};
    MidiInSink* sink = nullptr;
    bool reportOpen = true;
    int dataOpens = 0;
    int inOpens = 0;
    int inCloses = 0;
    std::uint32_t failingOutput = 99;
    std::uint32_t now = 5000;
    std::vector<std::uint32_t> driverMessages;
    std::vector<MidiBuffer*> queued;
    std::mutex sentMutex;
    std::vector<std::uint32_t> sent;
    std::vector<Handle> openOutputs;
    int sentToClosed = 0;
};

} // namespace QX::KSA
