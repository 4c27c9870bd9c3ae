#include "AppModule_UIA.h"

#include <atomic>

namespace QX::UIA {

namespace {
std::atomic<AppModule*> gModule{nullptr};
} // namespace

AppModule::AppModule() {
    AppModule* expected = nullptr;
    gModule.compare_exchange_strong(expected, this);
}

AppModule::AppModule(HINSTANCE instance, DefaultTag) : instance_(instance) {}

AppModule::~AppModule() {
    // A module that goes away must not stay reachable as the program's module.
    AppModule* expected = this;
    gModule.compare_exchange_strong(expected, nullptr);
}

AppModule* GetAppModule() {
    if (AppModule* module = gModule.load()) return module;
    static AppModule standIn(GetModuleHandleA(nullptr), AppModule::DefaultTag{});
    return &standIn;
}

} // namespace QX::UIA
