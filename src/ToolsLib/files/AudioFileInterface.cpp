/*
 * Opens WAV and AIFF files for the rest of the program and hands each back as an IAudioFile that
 * the caller owns. Both openers build the file object from its name and hold it in a unique_ptr
 * while they open the file and read or write the header, so a throw on the way destroys it.
 * HandOver gives up that ownership once the work is done. CreateSilentAudioFile uses the writing
 * opener and turns its exceptions into a result code.
 */
#include "AudioFileInterface.h"

#include "AudioFileMessages.h"
#include "TAudioFile.h"

#include "Files/FileManager_GP.h"

#include <memory>
#include <stdexcept>

namespace {

// The file object for the name, named after it; destroyed when the caller's work on it fails.
std::unique_ptr<TAudioFile> MakeFileObject(const QX::GP::FileName& name) {
    EPtr<IFileName> fileName(CreateFileName());
    fileName->SetFileName(name);
    std::unique_ptr<TAudioFile> file(CreateAudioFileForName(fileName.Get()));
    file->SetFileName(fileName.Get());
    return file;
}

IAudioFile* HandOver(std::unique_ptr<TAudioFile> file) {
    return file.release();
}

} // namespace

IAudioFile* OpenAudioFileForReading(const QX::GP::FileName& name, int32_t blockFrames, int32_t) {
    std::unique_ptr<TAudioFile> file = MakeFileObject(name);
    file->GetFile().OpenForReading(name);
    file->ReadHeader(blockFrames);
    const int32_t frames = file->GetNumFileFrames();
    // The start is corrected first because the end is checked against it. In a file of 1000
    // frames, a loop of 1200 to 800 gets start 0 and keeps its end of 800; with the checks swapped
    // the end would become 1000.
    if (file->GetLoopStart() < 0 || file->GetLoopStart() > frames) file->SetLoopStart(0);
    if (file->GetLoopEnd() < file->GetLoopStart() || file->GetLoopEnd() > frames) file->SetLoopEnd(frames);
    return HandOver(std::move(file));
}

IAudioFile* OpenAudioFileForWriting(const QX::GP::FileName& name, int32_t isFloat, int32_t interleaved,
                                    int32_t bits, int32_t channels, int32_t rate, int32_t, int32_t fileFrames,
                                    int32_t loopOn, int32_t loopAlternating, int32_t option,
                                    int32_t loopStart, int32_t loopEnd, int32_t rootKey,
                                    IAudioAnalysis* analysis, int32_t) {
    std::unique_ptr<TAudioFile> file = MakeFileObject(name);
    // A file that no reader would take back is not written.
    if (channels < 1 || rate <= 0 || bits < 1 || fileFrames < 0)
        ThrowAudioFileMessage(kMsgFormatNotSupported, name.path());
    // Opening comes after the check because it overwrites a file of that name: a refused format
    // leaves the old file as it was.
    file->GetFile().OpenForWriting(name);
    file->SetFormat(isFloat, interleaved, bits, channels, rate, 262144, 0);
    file->SetNumFileFrames(fileFrames);
    file->SetLoopOn(loopOn);
    file->SetLoopAlternating(loopAlternating);
    file->SetOption(option);
    file->SetLoopStart(loopStart);
    file->SetLoopEnd(loopEnd);
    file->SetRootKey(rootKey);
    if (analysis != nullptr) file->SetAnalysis(analysis);
    file->WriteHeader();
    return HandOver(std::move(file));
}

int32_t CreateSilentAudioFile(const QX::GP::FileName& name, int32_t channels) {
    if (QX::GP::FileManager::exists(name)) return 0;
    EPtr<IAudioBuf> buffer;
    EPtr<IAudioFile> file;
    try {
        buffer.Reset(CreateAudioBuf());
        buffer->SetFormat(0, 1, 16, channels, 44100, 0, 0);
        buffer->Allocate(1024);
        buffer->Clear();
        file.Reset(OpenAudioFileForWriting(name, 0, 1, 16, buffer->GetNumChannels(), 44100, 1024, 1024, 0, 0,
                                           1, 0, 1023, 60, nullptr, 0));
    } catch (const std::exception&) {
        return -1;
    }
    file->Cancel();
    file->Save(*buffer, 1024);
    file->Close();
    return 0;
}
