// The parameter words of map streams: the two words of the map's "mapp" chunk, and the 20 words
// of a sample-map entry in both layouts: the current one (fine tune, gain and pan as floats) and
// the one of streams before version 345 (fine tune in hundredths of a semitone and gain as
// integers, pan as a float after them).
#pragma once

#include <cstdint>

class TInOut;

struct MapEntryParams {
    int32_t lowKey = 0;
    int32_t highKey = -1;
    int32_t lowVelocity = 0;
    int32_t highVelocity = 127;
    int32_t rootKey = 60;
    int32_t transpose = 0;
    float fineTune = 0.0f;
    float gain = 0.0f;
    float pan = 0.0f;
    int32_t sampleStart = -1;
    int32_t sampleEnd = -1;
    int32_t extraSwitch = 0;
    int32_t loopOn = 0;
    int32_t loopAlternating = 0;
    int32_t option = 1;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    int32_t analysisWanted = 0;
    int32_t tempo = 85;
    int32_t reserved = 0;
    // Not stored: set by the entry reader for streams of versions 316 to 344, whose entries hold the
    // older layout.
    bool oldLayout = false;

    // Reads the 20 words; integerTuning selects the layout of streams before version 345. Answers
    // false when the stream ran out.
    bool Read(TInOut& in, bool integerTuning);
    // The layout the flag names: the older one, or the current one (a layout word, whatever its
    // value, then the 20 words).
    bool Read(TInOut& in);
    // The older layout: fine tune in hundredths of a semitone and gain in whole dB as integers.
    bool ReadOldLayout(TInOut& in) { return Read(in, true); }
    // Writes the 20 words of the current layout (the reserved word as 0).
    void Write(TInOut& out) const;
};

// The two words of the "mapp" chunk after its size: the map option and the stereo-as-mono switch.
struct MapParams {
    int32_t mapOption = 1;
    int32_t stereoAsMono = 0;

    // Answers false when the stream ran out.
    bool Read(TInOut& in);
    void Write(TInOut& out) const;
};
