// A small Standard MIDI File reader for the tests: the header, every track, delta times with
// running status, channel messages and the tempo meta event. The tracks are merged in tick order
// (events of one tick keep their track order) and each event gets the frame at which it falls at
// the given sample rate, following the tempo changes. System exclusive and other meta events are
// read over and left out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace audiotest {

// One channel message placed in the render: the frame counts from the start of the song at the
// sample rate given to the reader, and data2 is 0 for messages that carry one data byte.
struct TimedMidiEvent {
    std::int64_t frame = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    bool operator==(const TimedMidiEvent&) const = default;
};

// A cursor over the bytes: mAt is the next byte and mEnd the limit of the open chunk. mAt never
// passes mEnd, so the unsigned mEnd - mAt in the length checks cannot wrap. Events opens the
// chunks, ReadTrack turns each track body into Raw records in ticks, and Events sorts them and
// converts ticks to frames.
class MidiFileReader {
public:
    // Throws std::runtime_error with the reason when the bytes are no MIDI file this reader knows
    // (SMPTE time division included).
    static std::vector<TimedMidiEvent> Read(const std::vector<std::uint8_t>& bytes, double sampleRate) {
        MidiFileReader reader(bytes);
        return reader.Events(sampleRate);
    }
    // An empty file opens without error here and then throws from Byte, since no header can be
    // read.
    static std::vector<TimedMidiEvent> ReadFile(const std::string& path, double sampleRate) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        return Read(bytes, sampleRate);
    }

private:
    // An event still in ticks. Track and order settle the sequence within a tick; the tempo flag
    // tells whether microsPerBeat or the message bytes count.
    struct Raw {
        std::int64_t tick;
        int track;
        int order;
        bool tempo;
        std::uint32_t microsPerBeat;
        std::uint8_t status, data1, data2;
    };

    explicit MidiFileReader(const std::vector<std::uint8_t>& bytes) : mBytes(bytes) {}

    [[noreturn]] static void Fail(const std::string& why) { throw std::runtime_error("MIDI file: " + why); }

    // The limit is the open chunk, not the whole file, so a damaged track cannot read on into the
    // next chunk.
    std::uint8_t Byte() {
        if (mAt >= mEnd) Fail("data ends inside a chunk");
        return mBytes[mAt++];
    }
    // Most significant byte first: 01 E0 gives 480. More than four bytes would shift the first
    // ones out.
    std::uint32_t Big(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    // Seven bits a byte, highest first, the top bit set while more follow: 81 48 gives 1 * 128 +
    // 72 = 200.
    std::uint32_t VariableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = Byte();
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
        Fail("a variable-length number is longer than four bytes");
    }
    std::string ChunkId() {
        std::string id;
        for (int i = 0; i < 4; ++i)
            id += static_cast<char>(Byte());
        return id;
    }
    // Opens the chunk at the current position: answers its id, limits reading to its body.
    std::string OpenChunk() {
        // mEnd still marks the end of the previous chunk, so it is widened to the file before the
        // id and length are read. The caller must have moved mAt to that end first.
        mEnd = mBytes.size();
        const std::string id = ChunkId();
        const std::uint32_t length = Big(4);
        if (length > mBytes.size() - mAt) Fail("chunk " + id + " is longer than the file");
        mEnd = mAt + length;
        return id;
    }

    void ReadTrack(int track, std::vector<Raw>& out) {
        std::int64_t tick = 0;
        std::uint8_t running = 0;
        int order = 0;
        while (mAt < mEnd) {
            tick += VariableLength();
            std::uint8_t status = Byte();
            if (status == 0xFF) {
                const std::uint8_t type = Byte();
                const std::uint32_t length = VariableLength();
                if (length > mEnd - mAt) Fail("a meta event runs past its track");
                if (type == 0x51) {
                    if (length != 3) Fail("a tempo event is not three bytes");
                    const std::uint32_t micros = Big(3);
                    // With zero, the ticks up to the next tempo event would all fall on one frame.
                    if (micros == 0) Fail("a tempo of zero microseconds per beat");
                    out.push_back({tick, track, order++, true, micros, 0, 0, 0});
                } else {
                    mAt += length;
                }
                if (type == 0x2F) break;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                const std::uint32_t length = VariableLength();
                if (length > mEnd - mAt) Fail("a system exclusive event runs past its track");
                mAt += length;
                // A data byte straight after a system exclusive event therefore fails instead of
                // joining an older message.
                running = 0;
                continue;
            }
            std::uint8_t data1;
            // Below 0x80 the byte is already the first data byte: after 90 3C 64, a delta time and
            // 3E 64 strike key 62 with the same status.
            if (status < 0x80) {
                if (running == 0) Fail("running status without a status byte before it");
                data1 = status;
                status = running;
            } else {
                running = status;
                data1 = Byte();
            }
            const int kind = status >> 4;
            // Program change (0xC) and channel pressure (0xD) have one data byte; reading a second
            // would swallow the next delta time.
            const bool twoBytes = kind != 0xC && kind != 0xD;
            const std::uint8_t data2 = twoBytes ? Byte() : 0;
            if ((data1 | data2) & 0x80) Fail("a data byte with its top bit set");
            out.push_back({tick, track, order++, false, 0, status, data1, data2});
        }
        // Bytes after the end-of-track event are skipped, so that the next OpenChunk starts at a
        // chunk header.
        mAt = mEnd;
    }

    std::vector<TimedMidiEvent> Events(double sampleRate) {
        if (OpenChunk() != "MThd" || mEnd - mAt < 6) Fail("no MThd header");
        const std::uint32_t format = Big(2);
        const std::uint32_t tracks = Big(2);
        const std::uint32_t division = Big(2);
        if (format > 1) Fail("format " + std::to_string(format) + " is not read");
        if (division == 0 || (division & 0x8000) != 0)
            Fail("only ticks per beat are read as the time division");
        // A header longer than six bytes is allowed; its rest is passed over.
        mAt = mEnd;
        std::vector<Raw> raw;
        for (std::uint32_t t = 0; t < tracks; ++t) {
            // Chunks other than tracks are passed over.
            std::string id;
            // Skipped chunks do not count towards the header's number of tracks. With fewer tracks
            // than promised, OpenChunk runs out of data and throws.
            while ((id = OpenChunk()) != "MTrk")
                mAt = mEnd;
            ReadTrack(static_cast<int>(t), raw);
        }
        std::stable_sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            return a.track != b.track ? a.track < b.track : a.order < b.order;
        });
        std::vector<TimedMidiEvent> events;
        double seconds = 0.0;
        std::int64_t lastTick = 0;
        double secondsPerTick = 0.5 / static_cast<double>(division); // 120 beats a minute until a tempo event
        for (const Raw& r : raw) {
            // The time since the last event runs at the tempo before this one, so a tempo event
            // acts only on later ticks. With 480 ticks a beat and no tempo event, tick 480 falls
            // at 0.5 s, frame 22050 at 44.1 kHz.
            seconds += static_cast<double>(r.tick - lastTick) * secondsPerTick;
            lastTick = r.tick;
            if (r.tempo) {
                secondsPerTick = static_cast<double>(r.microsPerBeat) * 1e-6 / static_cast<double>(division);
                continue;
            }
            // Rounding the running sum, not each step, keeps rounding errors from adding up over
            // the song.
            events.push_back({std::llround(seconds * sampleRate), r.status, r.data1, r.data2});
        }
        return events;
    }

    // A reference, not a copy: the bytes must outlive the reader, which lives only inside Read.
    const std::vector<std::uint8_t>& mBytes;
    std::size_t mAt = 0;
    std::size_t mEnd = 0;
};

} // namespace audiotest
