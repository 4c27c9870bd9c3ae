// The edits of a tape deck's audio through its panel: copying frames of the tape into a new buffer,
// removing frames (the frames after them move down and the recorded length shortens) and
// overwriting frames with a buffer repeated from its start. The tape's buffer is shared with the
// audio thread, which plays and records it: the edits that change it run between blocks, with the
// deck's sample playing held off as for a sample reload, and the deck takes the changed tape
// afterwards. The length edited is the recorded length, never more than the buffer holds. UI thread.
#pragma once

#include <cstdint>

class IAudioBuf;
class TSModul;

// The deck's length in frames: its recorded frames within the frames its buffer holds; 0 without
// a deck.
int32_t TapeDeckLength(const TSModul& module);
// The deck's buffer; null for a module without a deck.
IAudioBuf* TapeDeckBuffer(const TSModul& module);

// A new buffer (owned by the caller) of the deck buffer's format with `length` frames and 10 guard
// frames, into which the frames from `start` are copied as far as the deck's length reaches; the
// frames past it keep the zeros they were made with. Null without a deck, for a negative length,
// or when the buffer cannot be made.
IAudioBuf* CopyTapeFrames(const TSModul& module, int32_t start, int32_t length);
// Removes up to `length` frames from `start` (no more than the deck's length leaves) and answers
// the frames removed; 0 without a deck or with the start at or beyond the length.
int32_t RemoveTapeFrames(TSModul& module, int32_t start, int32_t length);
// Overwrites up to `length` frames from `start` (no more than the deck's length leaves) with the
// clip's frames, read from its start and repeated when it is shorter, in the channels that both
// have; answers the frames written (0 without a deck, with the start beyond the length or a clip
// without frames). The deck's length stays.
int32_t PasteTapeFrames(TSModul& module, IAudioBuf& clip, int32_t start, int32_t length);
