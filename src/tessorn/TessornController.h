// TessornController: the main controller as the program runs it, with what the module model's
// TTessorn leaves to the program: the recent-ensemble list and the MIDI file player of the
// ensemble's audio controller.
#pragma once

#include "RecentFileList.h"
#include "TTessorn.h"

#include <memory>

class TAudioIO;

class TessornController : public TTessorn {
public:
    TessornController() = default;

    // The recent ensembles (null until the settings restore made the list).
    RecentFileList* GetRecentFiles() const { return mRecentFiles.get(); }
    void SetRecentFiles(std::unique_ptr<RecentFileList> list) { mRecentFiles = std::move(list); }

    void AddRecentFile(const QX::GP::FileName& file) override;
    const QX::GP::FileName* GetRecentFile(int32_t index) const override;
    // The player of the ensemble's audio controller reads the file; false without one.
    bool LoadMidiFile(const QX::GP::FileName& file) override;
    // Unless the player plays already: the clock restarts from the song's start with a MIDI start,
    // and the player is switched on.
    void StartMidiFilePlayback() override;

private:
    TAudioIO* Audio() const;

    std::unique_ptr<RecentFileList> mRecentFiles;
};
