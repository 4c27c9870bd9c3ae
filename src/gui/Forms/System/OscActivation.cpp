#include "OscActivation.h"

#include "TEnsCom.h"
#include "TMessageText.h"
#include "TOSCPortManager.h"
#include "UdpAddress.h"

#include <algorithm>
#include <cmath>

namespace {

enum OscWindowMessage : unsigned {
    kMsgPortAllocationFailed = 21460,
    kMsgNoIdentifier = 21461,
    kMsgNoHost = 21462,
};

int32_t RoundedPort(double value) {
    const double rounded = std::nearbyint(value);
    return std::isnan(rounded) ? 0 : static_cast<int32_t>(std::clamp(rounded, -1.0e9, 1.0e9));
}

} // namespace

bool ActivateOsc(TEnsCom& com, TOSCPortManager& ports, const std::string& identifierText, double portValue) {
    const TStr identifier = OscPortList::CleanIdentifier(identifierText.c_str());
    ports.setLocalIdent(identifier);
    ports.setLocalPort(RoundedPort(portValue));
    // The start takes identifier and port from the settings when they hold both, and builds a
    // default identifier when they hold none: the values typed here must be the ones it finds,
    // and the typed identifier stands.
    ports.writeSettings();
    if (com.StartOsc()) {
        ports.setLocalIdent(identifier);
        return true;
    }
    TMessageText message(kMsgPortAllocationFailed);
    message.SetArg(1, TStr("%d", static_cast<int>(ports.getLocalPort())));
    MessageOkMsg(message);
    return false;
}

bool ApplyOscPeer(OscPortList& list, const std::string& identifierText, const std::string& hostText,
                  double portValue) {
    if (identifierText.empty()) {
        MessageOkMsg(TMessageText(kMsgNoIdentifier));
        return false;
    }
    if (hostText.empty()) {
        MessageOkMsg(TMessageText(kMsgNoHost));
        return false;
    }
    const int32_t port = ((RoundedPort(portValue) % 65536) + 65536) % 65536;
    UdpAddress resolved;
    OscPeerAddress peer{0xFFFFFFFFu, 0};
    if (resolved.SetHost(hostText.c_str(), port) == 0) peer = {resolved.address, resolved.port};
    list.update(OscPortList::CleanIdentifier(identifierText.c_str()), peer);
    return true;
}
