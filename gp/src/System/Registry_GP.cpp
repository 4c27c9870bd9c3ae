#include "System/Registry_GP.h"

namespace QX::GP {

namespace {
Registry* gStore = nullptr;
} // namespace

bool Registry::create(const std::string& applicationName, const std::string& /*applicationTag*/) {
    // A second create replaces the store of the first: flush and close it rather than leak it.
    destroy();
    gStore = createStore(applicationName).release();
    return true;
}

bool Registry::destroy() {
    if (gStore) {
        gStore->flush();
        delete gStore;
        gStore = nullptr;
    }
    return true;
}

Registry* Registry::instance() {
    return gStore;
}

} // namespace QX::GP
