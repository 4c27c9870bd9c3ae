// The machine's ASIO drivers, from the registry, created through COM.
#pragma once

#include "AsioDriver.h"

namespace QX::KSA {

AsioDriverList& windowsAsioDriverList();

} // namespace QX::KSA
