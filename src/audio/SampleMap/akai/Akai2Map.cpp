/*
 * Reads the stereo side out of an Akai sample name, turns such names into file names, and decides
 * which zones pass an import's limits. The filter's checks nest: a keygroup zone is tested by
 * index, then by name and velocity, then by the keygroup's key range. The name test rests on the
 * same side lookup that pairs left and right samples. The filter's limits are set once in the
 * constructor, so its checks can run in any order.
 */
#include "Akai2Map.h"

#include "Common/Message_GP.h"

#include <cstring>

namespace Akai2Map {

namespace {
constexpr std::size_t kChannelMarkPosition = 10;
} // namespace

int IsStereoChannelName(const char* name) {
    if (name == nullptr) return kNoChannel;
    // Bounded, so a name that fills its field without a terminator is not read past kALNameSize.
    const std::size_t length = strnlen(name, kALNameSize);
    // The length must cover indexes 10 and 11: "PIANO C3  -L" has 12 characters and passes,
    // "PIANO-L" does not.
    if (length < kChannelMarkPosition + 2 || name[kChannelMarkPosition] != '-') return kNoChannel;
    switch (name[kChannelMarkPosition + 1]) {
    case 'L':
        return kLeftChannel;
    case 'R':
        return kRightChannel;
    default:
        return kNoChannel;
    }
}

// Two left names with the same stem also match, so a caller needing opposite sides must check that
// itself.
bool IsStereoPair(const char* first, const char* second) {
    return IsStereoChannelName(first) != kNoChannel && IsStereoChannelName(second) != kNoChannel &&
           std::strncmp(first, second, kChannelMarkPosition) == 0;
}

void MakeFileName(std::string& text) {
    for (char& c : text) {
        switch (c) {
        case ' ':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            c = '_';
            break;
        default:
            break;
        }
    }
    // Also true for an empty text; without it, ".." would name the parent folder.
    if (text.find_first_not_of('.') == std::string::npos) text = "_";
}

} // namespace Akai2Map

TSampleFilter::TSampleFilter(int32_t minVelocity, int32_t maxVelocity, int32_t minKey, int32_t maxKey,
                             int32_t nameFilter)
    : minVelocity_(minVelocity), maxVelocity_(maxVelocity), minKey_(minKey), maxKey_(maxKey),
      nameFilter_(nameFilter) {
    QX::GP::debugPrintf(
        "\nSample Filter Info:\n minVel     = %d\n maxVel     = %d\n minKey     = %d\n maxKey     = "
        "%d\n nameFilter = %d",
        static_cast<int>(minVelocity), static_cast<int>(maxVelocity), static_cast<int>(minKey),
        static_cast<int>(maxKey), static_cast<int>(nameFilter));
}

bool TSampleFilter::AcceptsName(const char* name) const {
    const int channel = Akai2Map::IsStereoChannelName(name);
    switch (nameFilter_) {
    case kAllNames:
        return true;
    case kLeftChannels:
        return channel == Akai2Map::kLeftChannel;
    case kRightChannels:
        return channel == Akai2Map::kRightChannel;
    case kNoChannelNames:
        return channel == Akai2Map::kNoChannel;
    case kChannelNames:
        return channel != Akai2Map::kNoChannel;
    default:
        return false;
    }
}

bool TSampleFilter::AcceptsZone(const ALZone& zone) const {
    // Ranges need only overlap, ends included: a zone of 0 to 64 passes a filter of 64 to 127.
    return AcceptsName(zone.sampleName) && zone.highVelocity >= minVelocity_ &&
           zone.lowVelocity <= maxVelocity_;
}

bool TSampleFilter::AcceptsKeyGroupZone(const ALKeyGroup& keygroup, int32_t index) const {
    // Must come before zones is indexed; the constant caps the index even when zoneCount is
    // larger.
    if (index < 0 || index >= keygroup.zoneCount || index >= kALZonesPerKeyGroup) return false;
    return AcceptsZone(keygroup.zones[index]) && keygroup.highKey >= minKey_ && keygroup.lowKey <= maxKey_;
}
