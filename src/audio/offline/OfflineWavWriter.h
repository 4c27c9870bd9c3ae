// A small writer of 16-bit PCM WAV files for the offline engine host: tests and benchmarks write
// what the engine rendered, so that a person or an outside tool (sox) can look at it. The program's
// own audio-file classes replace it for everything else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes frames of the channels (interleaved in the file) at the sample rate. Samples are limited
// to -1 .. 32767/32768 and rounded to the nearest 16-bit step; NaN is written as 0. False, with the
// reason in error (when given), when the arguments are bad or the file cannot be written completely;
// a file left incomplete is removed.
bool WriteWav16(const std::string& path, const std::vector<const float*>& channels, std::int64_t frames,
                std::int32_t sampleRate, std::string* error = nullptr);
