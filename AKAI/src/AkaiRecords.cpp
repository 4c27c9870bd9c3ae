/*
 * Turns the raw bytes of a program or sample file into the fields of a record. Both parsers take
 * the header stride h from the caller, check it against the size before reading at fixed offsets,
 * and convert names in place. The program parser then walks keygroup blocks one stride apart; the
 * sample parser checks markers before it derives loops and copies words. FindLoop works on the
 * loops that parsing left in the record.
 */
#include "AkaiRecords.h"

#include "AkaiBytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kKeyGroupBlockId = 2;

} // namespace

int AkaiProgramRecord::Parse(const uint8_t* data, uint32_t size, uint32_t h) {
    if (size < kAkaiProgramHeader || h < kAkaiProgramHeader) {
        return 0;
    }
    std::memcpy(name, data + 3, kAkaiNameLength);
    if (!AkaiNameToText(name, kAkaiNameLength, true)) {
        return 0;
    }
    // Byte 42, the keygroup count, is the last one copied here, so this has to precede
    // KeyGroupCount().
    std::memcpy(header15, data + 15, kAkaiProgramCarried);
    std::memcpy(header44, data + 44, kAkaiProgramCarried);
    const int count = KeyGroupCount();
    uint64_t offset = h;
    for (int i = 0; i < count;) {
        // Only whole blocks are read: 600 bytes at stride 150 give the header and three keygroups,
        // even if the count says 5. The stored count then stays 5.
        if (offset + h > size) {
            break;
        }
        const uint8_t* kg = data + offset;
        auto keygroup = std::make_unique<AkaiKeyGroupRecord>();
        std::memcpy(keygroup->header, kg + 3, kAkaiKeyGroupBytes);
        for (int z = 0; z < kAkaiZones; ++z) {
            const uint8_t* zone = kg + 34 + 24 * z;
            AkaiZoneRecord& slot = keygroup->zones[keygroup->zoneCount];
            // The name is converted in a local buffer so that a rejected zone leaves its slot
            // blank for the next one. If zone 0 is empty, zone 1 lands in slot 0 but still takes
            // bytes 133 and 137 and the word at 142.
            char zoneName[kAkaiNameLength + 1] = {};
            std::memcpy(zoneName, zone, kAkaiNameLength);
            if (!AkaiNameToText(zoneName, kAkaiNameLength, true) || zoneName[0] == 0) {
                continue;
            }
            std::memcpy(slot.sampleName, zoneName, sizeof zoneName);
            std::memcpy(slot.bytes, zone + 12, sizeof slot.bytes);
            slot.byteA = kg[132 + z];
            slot.byteB = kg[136 + z];
            slot.wordC = AkaiLittle16(kg + 140 + 2 * z);
            ++keygroup->zoneCount;
        }
        keygroup->byte130 = kg[130];
        keygroup->byte131 = kg[131];
        keygroup->byte148 = kg[148];
        keygroups.Append(std::move(keygroup));
        ++i;
        offset += h;
        // Looks ahead at the next block's first byte; on another id the count becomes the number
        // of keygroups read so far. The first keygroup's id is not checked.
        if (i < count && offset < size && data[offset] != kKeyGroupBlockId) {
            header15[kAkaiProgramCarried - 1] = uint8_t(i);
            break;
        }
    }
    return 1;
}

int AkaiSampleRecord::Parse(const uint8_t* file, uint32_t size, uint32_t h, bool withData, size_t memory) {
    if (size < h || h < kAkaiSampleHeader) {
        return 1;
    }
    rateFlag = file[1];
    rootKey = file[2];
    std::memcpy(name, file + 3, kAkaiNameLength);
    name[kAkaiNameLength] = 0;
    if (!AkaiNameToText(name, kAkaiNameLength, true)) {
        return 1;
    }
    // The cap keeps the loop index below within the array.
    loopCount = std::min<uint8_t>(file[16], kAkaiLoops);
    fineTune = int8_t(file[20]);
    semitoneTune = int8_t(file[21]);
    start = AkaiLittle32(file + 30);
    end = AkaiLittle32(file + 34);
    loopMode = file[19];
    for (AkaiLoopRecord& loop : loops) {
        loop = AkaiLoopRecord();
    }
    // The played words must lie inside the file.
    const uint64_t words = (size - h) / 2;
    // The end marker is inclusive: with 1000 words in the file, 999 is the last valid end.
    if (end < start || uint64_t(end) >= words) {
        length = 0;
        return 1;
    }
    length = end - start + 1;
    for (int i = 0; i < loopCount; ++i) {
        const uint8_t* entry = file + 38 + 12 * i;
        const uint32_t point = AkaiLittle32(entry);
        if (point <= start) {
            continue;
        }
        AkaiLoopRecord& loop = loops[i];
        loop.fine = AkaiLittle16(entry + 4);
        loop.length = AkaiLittle32(entry + 6);
        loop.time = AkaiLittle16(entry + 10);
        // The loop ends at its point rounded down to 64 words; it stays inside the sample.
        const int64_t position = int64_t(point - point % 64) + 1 - int64_t(start);
        // Point 1000 with start 100 gives 960 + 1 - 100 = 861. Point 101 would give 64 + 1 - 100 =
        // -35, hence the signed arithmetic and the clamp to 0.
        loop.position = uint32_t(std::clamp<int64_t>(position, 0, length));
        // Keeps position minus length, the loop's start in FindLoop, from wrapping below zero.
        loop.length = std::min(loop.length, loop.position);
    }
    const uint16_t rate = AkaiLittle16(file + 138);
    sampleRate = rate != 0 ? rate : uint16_t(NominalRate());
    data.reset();
    if (withData) {
        if (uint64_t(length) * 2 > memory) {
            return 2;
        }
        data.reset(new (std::nothrow) int16_t[length]);
        if (data == nullptr) {
            return 2;
        }
        // Markers count words, so the start is doubled to get a byte offset.
        const uint8_t* words = file + h + 2 * uint64_t(start);
        int16_t* out = data.get();
        for (uint32_t k = 0; k < length; ++k) {
            out[k] = int16_t(uint16_t(words[2 * k] | (words[2 * k + 1] << 8)));
        }
    }
    return 0;
}

bool AkaiSampleRecord::FindLoop(uint32_t& loopStart, uint32_t& loopLength) const {
    // One more than the length lies beyond the start of a parsed loop, so it can stand for no
    // timed loop found.
    const uint64_t none = uint64_t(length) + 1;
    uint64_t best = none;
    for (const AkaiLoopRecord& loop : loops) {
        if (loop.length == 0 && loop.position == 0) {
            break;
        }
        if (loop.time != 0) {
            // Position is the loop's end: 500 with length 100 begins at 400, and loses to 300 with
            // length 50, which begins at 250.
            best = std::min<uint64_t>(best, uint32_t(loop.position - loop.length));
        }
    }
    loopStart = 0;
    loopLength = 0;
    if (best == none) {
        return true;
    }
    for (const AkaiLoopRecord& loop : loops) {
        if (uint32_t(loop.position - loop.length) == best) {
            loopStart = loop.position - loop.length;
            loopLength = loop.length;
            break;
        }
    }
    return true;
}
