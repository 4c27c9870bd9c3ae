/*
 * Builds the texts of audio file errors from message ids and throws them, with the path taken from
 * the stream where needed.
 */
#include "AudioFileMessages.h"

#include "TInOut.h"
#include "TMessageText.h"

std::string StreamPath(TInOut& stream) {
    // The pointer form of the cast gives null for other streams; a reference cast would throw.
    const TFile* file = dynamic_cast<const TFile*>(&stream);
    return file != nullptr ? file->GetFileName().path() : std::string();
}

std::string AudioFileMessageText(unsigned id, const std::string& path, const std::string& tail) {
    TMessageText message(id);
    message.SetArg(1, TStr(path.c_str()));
    return std::string(message.Compose().GetText()) + tail;
}

void ThrowAudioFileMessage(unsigned id, const std::string& path, const std::string& tail) {
    ThrowLogicError(AudioFileMessageText(id, path, tail));
}

void ThrowCorruptFile(TInOut& stream) {
    ThrowAudioFileMessage(kMsgFileCorrupt, StreamPath(stream));
}
