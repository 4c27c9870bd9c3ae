// The program's OSC network: the controller's network side (osc/OscNetwork) for the ensemble's
// port manager, which the audio bridge installs as its controller's maker.
#pragma once

#include <memory>

class IOscNetwork;
class TOSCPortManager;

std::unique_ptr<IOscNetwork> MakeOscNetwork(TOSCPortManager& ports);
