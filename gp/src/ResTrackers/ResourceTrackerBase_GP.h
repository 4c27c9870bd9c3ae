// Base of the resource trackers: objects told how much of a resource a pool takes.
#pragma once

#include <string>

namespace QX::GP {

class ResourceTrackerBase {
public:
    ResourceTrackerBase();
    virtual ~ResourceTrackerBase();

    // The tracker's name ("?" until one is given).
    const char* name() const { return mName.c_str(); }
    void setName(const char* name);

private:
    std::string mName;
};

} // namespace QX::GP
