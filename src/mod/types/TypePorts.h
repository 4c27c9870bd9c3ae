// The building blocks of the types' port records: the port kinds as the records store them, the
// makers of input and output records, and the port tables over arrays of records. The families'
// port headers (OscillatorPorts.h and its neighbours) build their records from these.
#pragma once

#include "ModuleTypeTable.h"

#include <array>
#include <cstddef>

namespace type_ports {

// Port kinds as stored in the records.
constexpr int kMonoAudio = 0;
constexpr int kPolyAudio = 1;
constexpr int kMonoEvent = 2;
constexpr int kPolyEvent = 3;

// An input record with a name, kind and slot; everything else 0 or empty.
constexpr TInPortData In(const char* name, int kind, int slot) {
    return {name, 0, kind, slot, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
}

// An output record with a name, kind and slot; everything else 0 or empty.
constexpr TOutPortData Out(const char* name, int kind, int slot = 0) {
    return {name, 0, kind, slot, 0, ""};
}

// A port table over an array of records; `count` ports for a new module (all records by default,
// fewer when records after them are block templates).
template <class Record, std::size_t N>
constexpr TPortTable<Record> Ports(const Record (&records)[N], int count = static_cast<int>(N)) {
    return {count, static_cast<int>(N), records};
}
template <class Record, std::size_t N>
constexpr TPortTable<Record> Ports(const std::array<Record, N>& records) {
    return {static_cast<int>(N), static_cast<int>(N), records.data()};
}

constexpr TInPortTable kNoIns{0, 0, nullptr};
constexpr TOutPortTable kNoOuts{0, 0, nullptr};

// The 16 channels of the audio device modules: ports "1" to "16" on slots 0 to 15, mono audio.
constexpr const char* kChannelNames[16] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                           "9", "10", "11", "12", "13", "14", "15", "16"};

template <class Record, class Make> constexpr std::array<Record, 16> ChannelPorts(Make make) {
    std::array<Record, 16> ports{};
    for (int c = 0; c < 16; ++c)
        ports[static_cast<std::size_t>(c)] = make(kChannelNames[c], kMonoAudio, c);
    return ports;
}

// An input record with a name, kind and slot and the range and default value of a control made
// for it; everything else 0 or empty.
constexpr TInPortData InRange(const char* name, int kind, int slot, float low, float high, float value) {
    return {name, 0, kind, slot, 0.0f, "", low, high, 0.0f, value, 0, 0, ""};
}

} // namespace type_ports
