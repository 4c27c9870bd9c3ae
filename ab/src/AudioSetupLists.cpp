/*
 * Draws the routing list's button column and makes both list types known to the form library.
 * drawCell sends that column to DrawButtonCell and leaves the others to the base list.
 * Registration has to come before a form creates these controls by name.
 */
#include "AudioSetupLists.h"

#include <algorithm>
#include <memory>

namespace QX::AB {

void AudioRoutingList::drawCell(QX::UIA::Picture& picture, const KGL::Rect& cell, const std::string& text,
                                bool highlighted, std::int32_t column) {
    if (column == kButtonColumn)
        DrawButtonCell(picture, cell);
    else
        ListControl::drawCell(picture, cell, text, highlighted, column);
}

void AudioRoutingList::DrawButtonCell(QX::UIA::Picture& picture, const KGL::Rect& cell) {
    const std::int32_t width = cell.right - cell.left;
    const std::int32_t height = cell.bottom - cell.top;
    if (width < 4 || height < 4) return;
    picture.fillArea(cell.left, cell.top, width, height, kButtonFace);
    picture.drawHLine(cell.left, cell.top, width, kButtonLight);
    picture.drawVLine(cell.left, cell.top, height, kButtonLight);
    picture.drawHLine(cell.left, cell.bottom - 1, width, kButtonShadow);
    picture.drawVLine(cell.right - 1, cell.top, height, kButtonShadow);
    // The arrow: rows of 2k + 1 pixels narrowing downwards, centred in the face.
    const std::int32_t half = std::max(1, std::min((width - 4) / 2, (height - 4) / 2) / 2);
    const std::int32_t cx = cell.left + width / 2;
    const std::int32_t top = cell.top + (height - half - 1) / 2;
    for (std::int32_t k = half; k >= 0; --k)
        picture.drawHLine(cx - k, top + (half - k), 2 * k + 1, kButtonArrow);
}

void RegisterAudioSetupLists() {
    // The control made for this probe is deleted at once by the unique_ptr.
    if (std::unique_ptr<KGL::Control>(KGL::CreateControlByType(AudioRoutingList::Name())) == nullptr)
        KGL::RegisterControlType(&AudioRoutingList::Name, &AudioRoutingList::Create);
    if (std::unique_ptr<KGL::Control>(KGL::CreateControlByType(AudioMidiList::Name())) == nullptr)
        KGL::RegisterControlType(&AudioMidiList::Name, &AudioMidiList::Create);
}

} // namespace QX::AB
