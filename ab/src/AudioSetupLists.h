// The list controls of the audio setup's forms: the routing page's channel table and the MIDI page's
// port lists, list controls of the form library under their own type names.
#pragma once

#include "ListControl_KGL.h"

namespace QX::AB {

class AudioRoutingList : public KGL::ListControl {
public:
    static const char* Name() { return "AudioRoutingList"; }
    static KGL::Control* Create() { return new AudioRoutingList; }
};

class AudioMidiList : public KGL::ListControl {
public:
    static const char* Name() { return "AudioMidiList"; }
    static KGL::Control* Create() { return new AudioMidiList; }
};

// Registers both types with the form library unless its control factory knows them already (it
// forgets them when the library stops).
void RegisterAudioSetupLists();

} // namespace QX::AB
