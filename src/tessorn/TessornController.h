// TessornController: the main controller as the program runs it, with what the module model's
// TTessorn leaves to the program: the start of an imported MIDI file on the ensemble's audio
// controller, the main window's title, and the file named on the command line, which the start-up
// restore opens.
#pragma once

#include "TTessorn.h"

#include <string>

class TAudioIO;

class TessornController : public TTessorn {
public:
    TessornController() = default;

    // Unless the player plays already: the clock restarts from the song's start with a MIDI start,
    // and the player is switched on.
    void StartMidiFilePlayback() override;
    // The main window (when there is one) shows the title text.
    void UpdateMainWindowTitle() override;

    // The file named on the command line (empty: none); it opens nothing itself.
    void SetCommandLineFile(const std::string& file) { mCommandLineFile = file; }
    const std::string& GetCommandLineFile() const { return mCommandLineFile; }
    // The restore's start-up document: the command-line file (once: the name is then forgotten),
    // else a new ensemble.
    void OpenStartupDocument() override;

private:
    TAudioIO* Audio() const;
    std::string mCommandLineFile;
};
