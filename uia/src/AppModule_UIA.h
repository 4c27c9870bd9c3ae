// The application module: the object that stands for the executable, with its instance handle.
// String-table entries and other resources of the program are loaded through this handle.
#pragma once

#include <windows.h>

namespace QX::UIA {

class AppModule {
public:
    // The first module constructed becomes the program's module (later ones do not replace it).
    AppModule();
    virtual ~AppModule();

    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    // Module handle of the executable (0 until set).
    HINSTANCE getInstance() const { return instance_; }
    void setInstance(HINSTANCE instance) { instance_ = instance; }

private:
    struct DefaultTag {};
    // The stand-in module answered while no module is registered; it is never registered itself.
    AppModule(HINSTANCE instance, DefaultTag);
    friend AppModule* GetAppModule();

    HINSTANCE instance_ = nullptr;
};

// The program's module. Until a module has been constructed this is a stand-in whose instance is the
// running executable, so that string tables load in every program; never null.
AppModule* GetAppModule();

} // namespace QX::UIA
