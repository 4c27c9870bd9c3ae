// The OSC window's monitor. The audio thread's message listener only copies each message into a
// fixed ring of fixed-size records (no formatting, no allocation, no lock); the window's timer
// formats the records into lines and applies the monitor mode to the monitor text.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class OscMessage;

class OscMonitor {
public:
    // The items of "Monitor Options", by their data.
    enum Mode : int32_t { kNewLine = 0, kAppendLine = 1, kClear = 2, kOff = 3 };
    static constexpr int32_t kSlots = 64;
    // An address of up to 127 characters and its terminator; longer addresses are cut.
    static constexpr size_t kAddressSize = 128;
    // Arguments after the first 16 are checked but not shown.
    static constexpr int32_t kMaxValues = 16;
    // "Append Line" keeps this many lines.
    static constexpr int32_t kAppendLines = 5;

    OscMonitor() = default;
    OscMonitor(const OscMonitor&) = delete;
    OscMonitor& operator=(const OscMonitor&) = delete;

    // The message listener (audio thread): Post with the monitor as user data; always false, so
    // that later listeners still run.
    static bool Listen(void* monitor, OscMessage& message);
    // Copies the address and the 'i' and 'f' arguments (audio thread). A message with any other
    // tag or too few bytes is a parse error and is not shown; a full ring drops the message.
    // Answers whether the message was taken.
    bool Post(const OscMessage& message);

    // The user interface thread: formats the waiting records and applies the mode to the text;
    // answers whether the text changed.
    bool Drain();
    // A "Monitor Options" item: "Clear" empties the text, any other item becomes the mode.
    void Choose(int32_t item);
    int32_t GetMode() const { return mMode; }
    const std::string& Text() const { return mText; }

    // The line of one record: the address, a blank, each value followed by a blank (as a standard
    // stream prints it), a line feed.
    struct Record {
        std::array<char, kAddressSize> address{};
        int32_t count = 0;
        std::array<char, kMaxValues> tags{};
        std::array<int32_t, kMaxValues> ints{};
        std::array<float, kMaxValues> floats{};
    };
    static std::string FormatLine(const Record& record);

private:
    void Apply(const std::string& line);

    std::array<Record, kSlots> mRing{};
    std::atomic<uint32_t> mWrite{0};
    std::atomic<uint32_t> mRead{0};
    // Only the user interface thread touches these.
    int32_t mMode = kAppendLine;
    std::string mText;
};
