#include "AudioSetupLists.h"

#include <memory>

namespace QX::AB {

void RegisterAudioSetupLists() {
    if (std::unique_ptr<KGL::Control>(KGL::CreateControlByType(AudioRoutingList::Name())) == nullptr)
        KGL::RegisterControlType(&AudioRoutingList::Name, &AudioRoutingList::Create);
    if (std::unique_ptr<KGL::Control>(KGL::CreateControlByType(AudioMidiList::Name())) == nullptr)
        KGL::RegisterControlType(&AudioMidiList::Name, &AudioMidiList::Create);
}

} // namespace QX::AB
