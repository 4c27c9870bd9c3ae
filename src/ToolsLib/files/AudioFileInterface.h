// Opening audio files: the rest of the program never names a file class; it opens WAV and AIFF
// files through these functions and uses the IAudioFile that comes back (held in an
// EPtr<IAudioFile>). Every failure is a std::logic_error with the message text, thrown after the
// half-made file object is destroyed.
#pragma once

#include "IAudioFile.h"

#include "Files/FileName_GP.h"

#include <cstdint>

class IAudioAnalysis;

// Opens an existing file, reads its header with a block buffer of blockFrames frames and puts its
// loop inside the file (start outside 0 .. frames: 0; end before the start or beyond the frames:
// the frames). mode is not used. The caller owns the result.
IAudioFile* OpenAudioFileForReading(const QX::GP::FileName& name, int32_t blockFrames, int32_t mode);
// Creates or overwrites a file of that format, frames, loop and root key (and analysis, which
// stays the caller's) and writes its header; the caller then writes fileFrames frames (Save,
// WriteFrames). reserved and mode are not used. The caller owns the result.
IAudioFile* OpenAudioFileForWriting(const QX::GP::FileName& name, int32_t isFloat, int32_t interleaved,
                                    int32_t bits, int32_t channels, int32_t rate, int32_t reserved,
                                    int32_t fileFrames, int32_t loopOn, int32_t loopAlternating,
                                    int32_t option, int32_t loopStart, int32_t loopEnd, int32_t rootKey,
                                    IAudioAnalysis* analysis, int32_t mode);
// 0 when the file exists or a 16-bit, 44100 Hz file of 1024 silent frames (loop 0 .. 1023, off;
// root key 60) was created; -1 when it could not be created.
int32_t CreateSilentAudioFile(const QX::GP::FileName& name, int32_t channels);
