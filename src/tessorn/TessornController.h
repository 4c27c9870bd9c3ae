// TessornController: the main controller as the program runs it, with what the module model's
// TTessorn leaves to the program: the start of an imported MIDI file on the ensemble's audio
// controller.
#pragma once

#include "TTessorn.h"

class TAudioIO;

class TessornController : public TTessorn {
public:
    TessornController() = default;

    // Unless the player plays already: the clock restarts from the song's start with a MIDI start,
    // and the player is switched on.
    void StartMidiFilePlayback() override;

private:
    TAudioIO* Audio() const;
};
