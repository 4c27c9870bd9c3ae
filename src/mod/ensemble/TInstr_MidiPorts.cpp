// The texts of an instrument's MIDI input and output ports, and its source-follower query.
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

namespace {

using PortName = void (DocumentObserver::*)(TStr&, int32_t) const;

// The order of the tests decides: an inactive port reads "inactive" even with all set, and all
// hides the port number. Active 1, all 0, port -1 gives "None". The getter passed as name runs
// only for a port of 0 or more.
void PortText(const TEnsemble* ensemble, int32_t active, int32_t all, int32_t port, PortName name,
              TStr& text) {
    if (active == 0) {
        text = "inactive";
    } else if (all != 0) {
        text = "All";
    } else if (port < 0) {
        text = "None";
    } else if (ensemble != nullptr && ensemble->mpObserver != nullptr) {
        (ensemble->mpObserver->*name)(text, port);
    } else {
        // A port is chosen, but without an ensemble or observer its name can't be looked up.
        text = "invalid";
    }
}

} // namespace

void TInstr::GetMidiAssignmentText(TStr& text) const {
    PortText(mpEnsemble, mMidiInActive, mAllMidiInputs, mMidiInPort, &DocumentObserver::GetMidiInPortName,
             text);
}

void TInstr::GetMidiAssignmentText2(TStr& text) const {
    PortText(mpEnsemble, mMidiOutActive, mAllMidiOutputs, mMidiOutPort, &DocumentObserver::GetMidiOutPortName,
             text);
}

// An instrument without a module or value source answers false.
bool TInstr::HasSourceFollowers() const {
    return mpModule != nullptr && mpModule->mpSrcVar != nullptr && mpModule->mpSrcVar->HasFollowers();
}
