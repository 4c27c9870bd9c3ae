// The list controls of the audio setup's forms: the routing page's channel table and the MIDI page's
// port lists, list controls of the form library under their own type names.
#pragma once

#include "ListControl_KGL.h"

#include <cstdint>
#include <string>

namespace QX::AB {

// The channel table: the channel and device-channel columns are text cells as in the library's list;
// the narrow last column is a button cell that shows the row's channel menu can be opened.
class AudioRoutingList : public KGL::ListControl {
public:
    static constexpr std::int32_t kButtonColumn = 2;
    static constexpr std::uint32_t kButtonFace = 0xFFD4D0C8u;
    static constexpr std::uint32_t kButtonLight = 0xFFFFFFFFu;
    static constexpr std::uint32_t kButtonShadow = 0xFF808080u;
    static constexpr std::uint32_t kButtonArrow = 0xFF000000u;

    static const char* Name() { return "AudioRoutingList"; }
    static KGL::Control* Create() { return new AudioRoutingList; }

    void drawCell(QX::UIA::Picture& picture, const KGL::Rect& cell, const std::string& text, bool highlighted,
                  std::int32_t column) override;
    // The button part: a raised face with a downward arrow, inside the cell and its clip.
    static void DrawButtonCell(QX::UIA::Picture& picture, const KGL::Rect& cell);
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
