/*
 * Makes the OSC network for a port manager; the caller owns it.
 */
#include "TessornOsc.h"

#include "OscNetwork.h"

std::unique_ptr<IOscNetwork> MakeOscNetwork(TOSCPortManager& ports) {
    return std::make_unique<OscNetwork>(ports);
}
