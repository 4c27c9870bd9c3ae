/*
 * Moves the parameter structs to and from a stream as blocks of 32-bit words, whose order in Read
 * and Write has to agree index by index. Floats travel as bit patterns inside integer words, so
 * the stream's integer calls carry them too. Fields are assigned only once the whole block has
 * arrived, so a stream that runs out leaves the struct as it was.
 */
#include "MapEntryParams.h"

#include "TInOut.h"

#include <cstring>

namespace {

// Copies the bits without a numeric conversion: the word 0x3F800000 becomes 1.0f, not a number
// near a billion.
float FloatFromWord(int32_t word) {
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

int32_t WordFromFloat(float value) {
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

} // namespace

bool MapEntryParams::Read(TInOut& in, bool integerTuning) {
    int32_t w[20] = {};
    if (in.ReadInts(w, 20) != 20) return false;
    lowKey = w[0];
    highKey = w[1];
    lowVelocity = w[2];
    highVelocity = w[3];
    rootKey = w[4];
    transpose = w[5];
    if (integerTuning) {
        // A stored 50 becomes 0.5 semitone.
        fineTune = static_cast<float>(w[6]) * 0.01f;
        gain = static_cast<float>(w[7]);
    } else {
        fineTune = FloatFromWord(w[6]);
        gain = FloatFromWord(w[7]);
    }
    pan = FloatFromWord(w[8]);
    sampleStart = w[9];
    sampleEnd = w[10];
    extraSwitch = w[11];
    loopOn = w[12];
    loopAlternating = w[13];
    option = w[14];
    loopStart = w[15];
    loopEnd = w[16];
    analysisWanted = w[17];
    tempo = w[18];
    reserved = w[19];
    return true;
}

bool MapEntryParams::Read(TInOut& in) {
    if (oldLayout) return ReadOldLayout(in);
    int32_t layout = 0;
    if (in.ReadInts(&layout, 1) != 1) return false;
    return Read(in, false);
}

// Writes no layout word, though the Read without a flag takes one before the 20. A caller whose
// stream is read back that way has to write it first.
void MapEntryParams::Write(TInOut& out) const {
    const int32_t w[20] = {lowKey,
                           highKey,
                           lowVelocity,
                           highVelocity,
                           rootKey,
                           transpose,
                           WordFromFloat(fineTune),
                           WordFromFloat(gain),
                           WordFromFloat(pan),
                           sampleStart,
                           sampleEnd,
                           extraSwitch,
                           loopOn,
                           loopAlternating,
                           option,
                           loopStart,
                           loopEnd,
                           analysisWanted,
                           tempo,
                           0};
    out.WriteInts(w, 20);
}

bool MapParams::Read(TInOut& in) {
    int32_t words[2] = {};
    in.ReadInts(words, 2);
    if (in.IsFailed()) return false;
    mapOption = words[0];
    stereoAsMono = words[1];
    return true;
}

void MapParams::Write(TInOut& out) const {
    const int32_t words[2] = {mapOption, stereoAsMono};
    out.WriteInts(words, 2);
}
