// The naming rules of an Akai import and the filter that chooses the zones it takes.
//
// An Akai sample name of at least 12 characters with "-" at position 10 is a channel name: "L" at
// position 11 makes it the left channel of a stereo pair, "R" the right one. Sample files made from
// Akai names keep every character but those a file name cannot hold.
#pragma once

#include "AkaiLibraryInterface.h"
#include "IBase.h"

#include <cstdint>
#include <string>

namespace Akai2Map {

enum ChannelName : int { kNoChannel = 0, kLeftChannel = 1, kRightChannel = 2 };

// 1 left, 2 right, 0 no channel name (a null name is none).
int IsStereoChannelName(const char* name);
// Both are channel names (either side) and their first 10 characters are equal.
bool IsStereoPair(const char* first, const char* second);
// Space, "*", "/", ":", "<", ">", "?", backslash and "|" become "_". A text that is empty or holds
// only dots becomes "_", so that the name always names a file inside its folder.
void MakeFileName(std::string& text);

} // namespace Akai2Map

// Which zones of which keygroups an import takes.
class TSampleFilter : public TBase, public virtual IBase {
public:
    enum NameFilter : int32_t {
        kAllNames = 0,
        kLeftChannels = 1,
        kRightChannels = 2,
        kNoChannelNames = 3,
        kChannelNames = 4,
    };

    // Writes the five values to the debug output.
    TSampleFilter(int32_t minVelocity, int32_t maxVelocity, int32_t minKey, int32_t maxKey,
                  int32_t nameFilter);

    // By the name filter; an unknown mode takes no name.
    bool AcceptsName(const char* name) const;
    // The name, and a velocity range that meets min .. max velocity.
    bool AcceptsZone(const ALZone& zone) const;
    // index below the keygroup's zone count, the zone, and a key range that meets min .. max key.
    bool AcceptsKeyGroupZone(const ALKeyGroup& keygroup, int32_t index) const;

private:
    int32_t minVelocity_;
    int32_t maxVelocity_;
    int32_t minKey_;
    int32_t maxKey_;
    int32_t nameFilter_;
};
