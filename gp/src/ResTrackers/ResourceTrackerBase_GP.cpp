/*
 * Keeps a tracker's name as its own copy, with "?" in place of null.
 */
#include "ResTrackers/ResourceTrackerBase_GP.h"

namespace QX::GP {

ResourceTrackerBase::ResourceTrackerBase() : mName("?") {}

ResourceTrackerBase::~ResourceTrackerBase() = default;

void ResourceTrackerBase::setName(const char* name) {
    mName = name != nullptr ? name : "?";
}

} // namespace QX::GP
