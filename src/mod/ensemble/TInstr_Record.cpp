// The instrument part of an instrument module's record.
#include "TInOut.h"
#include "TInstr.h"

#include <stdexcept>

void TInstr::Write(TInOut&) const {
    throw std::logic_error("instrument records are not available");
}

void TInstr::Read(TInOut&) {
    throw std::logic_error("instrument records are not available");
}
