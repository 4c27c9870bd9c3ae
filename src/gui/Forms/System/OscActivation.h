// What the OSC window's "Apply" and switch do with the typed fields: the local identifier and port
// go to the port manager before the ensemble's communication object starts OSC, and a peer goes
// into the port list.
#pragma once

#include <string>

class OscPortList;
class TEnsCom;
class TOSCPortManager;

// The identifier with every '|' replaced by '_', the port (rounded, limited to 1025..65535) and
// stored as the settings that the start reads; then TEnsCom::StartOsc. When the port cannot be
// opened the message names the port actually set and the answer is false.
bool ActivateOsc(TEnsCom& com, TOSCPortManager& ports, const std::string& identifierText, double portValue);

// "Apply" of the peer fields: an empty identifier or host shows its message and stores nothing.
// Otherwise every '|' in the identifier becomes '_' and the peer is stored with the resolved host
// and the port (rounded, modulo 65536); a host that does not resolve is stored with the address
// 255.255.255.255 and port 0. Answers whether the peer was stored.
bool ApplyOscPeer(OscPortList& list, const std::string& identifierText, const std::string& hostText,
                  double portValue);
