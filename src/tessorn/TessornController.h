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
    // The event-loop warning's Yes: the module is selected and the structure window that contains
    // it opens.
    void ShowModuleInStructure(TSModul* module) override;

private:
    TAudioIO* Audio() const;
};
