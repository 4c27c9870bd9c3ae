// The report after a structure (ensemble, instrument, macro, sample map) was read: how many sound
// files could not be loaded for lack of memory or because they are corrupt, the offer to locate
// every file that was not found, and how many are still missing. Each failed buffer is reported
// once: every pass clears the failed mark of what it counts.
#pragma once

#include "TAudioFileBuf.h"

#include "Files/FileName_GP.h"

#include <string>

// What the report needs of the program's controller.
class ISampleLoadController {
public:
    // Batch mode: nothing is asked, missing files are logged.
    virtual bool IsBatchMode() = 0;
    // A line of the batch log.
    virtual void Log(const std::string& text) = 0;
    // Marks that the batch job met a warning.
    virtual void SetWarning() = 0;
    // The file-open dialog for audio files with that title, starting at start; true with the
    // picked file, false when the user cancelled.
    virtual bool ShowOpenFileDialog(const std::string& title, const QX::GP::FileName& start,
                                    QX::GP::FileName& picked) = 0;
    // The folder of the "AudioWorkDir" setting.
    virtual std::string GetAudioWorkDir() = 0;

protected:
    ~ISampleLoadController() = default;
};

// Reports the failed buffers of the registry and offers to locate the missing files.
void LoadStructureSampleFiles(TAudioFileBufList* registry, ISampleLoadController* controller);

// The folder of the last file the user located, kept for the program run and tried first for every
// later missing file.
std::string& LocatedSampleFolder();
