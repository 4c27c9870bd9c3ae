// The messages of the audio file readers and writers: string-table texts with the file's path as
// "$1", thrown as std::logic_error.
#pragma once

#include <string>

class TInOut;

enum AudioFileMessage : unsigned {
    kMsgFileCorrupt = 20210,        // "The file $1 seems to be corrupt !"
    kMsgNotAWaveFile = 20211,       // "$1 is not a valid wavefile !"
    kMsgNoAudioFileKind = 20212,    // "$1 is no WAV, AIFF or SD2 file!"
    kMsgFormatNotSupported = 20213, // "The format of $1 is currently not supported."
    kMsgNoSpaceToWrite = 20214,     // "Not enough space to write file $1 !"
    kMsgStreamBlockLength = 21540,  // "The file $1 cannot be streamed in blocks of that length."
    kMsgStreamBufferShort = 21541,  // "The file $1 is longer than the buffer it is to be read into."
};

// The path of the file under a stream (empty for a stream that is no file).
std::string StreamPath(TInOut& stream);
// The message of the id with $1 = path, followed by the tail.
std::string AudioFileMessageText(unsigned id, const std::string& path, const std::string& tail = "");
[[noreturn]] void ThrowAudioFileMessage(unsigned id, const std::string& path, const std::string& tail = "");
// "The file $1 seems to be corrupt !" for the file under the stream.
[[noreturn]] void ThrowCorruptFile(TInOut& stream);
