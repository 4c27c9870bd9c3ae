// The program's OSC network: the OSC library's network side for the ensemble's port manager,
// which the audio bridge installs as its controller's maker.
#pragma once

#include <memory>

class IOscNetwork;
class TOSCPortManager;

std::unique_ptr<IOscNetwork> MakeOscNetwork(TOSCPortManager& ports);
