// The application module: the object that stands for the executable, with its instance handle and
// the attached application object; the library's start-up and exit, the process road from the main
// function to the message loop and back, and the command line.
// String-table entries and other resources of the program are loaded through the instance handle.
#pragma once

#include <windows.h>

#include <string>

namespace QX::GP {
class Stream;
}

namespace QX::UIA {

class Application;

// The version words the library is built as.
inline constexpr unsigned kUIAVersion = 0x02010003u;
inline constexpr unsigned kUIABuild = 0x00060031u;

class AppModule {
public:
    // The first module constructed becomes the program's module (later ones do not replace it).
    AppModule();
    // Deletes an application still attached.
    virtual ~AppModule();

    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    // The program's start-up and shut-down (the program's module overrides both).
    virtual bool Init() { return true; }
    virtual void Exit(bool /*startResult*/) {}

    // Links the module as its own list, runs Init and keeps its result.
    bool start();
    // Runs Exit with the start result and unlinks the module.
    void stop();
    bool isStarted() const { return mList == this; }

    // Attaches the application and runs its Run (Exit(false) when that fails); false, with nothing
    // changed, when an application is attached already.
    bool setApplication(Application* application);
    // Runs the application's Exit with the start result and hands the application back (null when
    // none is attached).
    Application* detachApplication();
    void deleteApplication();
    Application* getApplication() const;
    bool hasApplication() const { return getApplication() != nullptr; }

    // Module handle of the executable (0 until set).
    HINSTANCE getInstance() const { return instance_; }
    void setInstance(HINSTANCE instance) { instance_ = instance; }

    // A new stream over the resource of this module's instance with the id and type name, with the
    // byte order given (the caller deletes it); null when the module has no such resource.
    QX::GP::Stream* openResource(int id, const char* typeName, int byteOrder) const;
    // Appends the executable's file version, or "?.??.???" (answering false) when there is none.
    bool getVersion(std::string& text) const;
    // Tells the application, then opens the path with the shell; true when the shell did.
    bool openDocument(const char* path);

private:
    struct DefaultTag {};
    // The stand-in module answered while no module is registered; it is never registered itself.
    AppModule(HINSTANCE instance, DefaultTag);
    friend AppModule* GetAppModule();

    bool mStartResult = false;
    HINSTANCE instance_ = nullptr;
    AppModule* mList = nullptr;
    Application* mListApplication = nullptr;
    Application* mApplication = nullptr;
};

// The program's module. Until a module has been constructed this is a stand-in whose instance is the
// running executable, so that string tables load in every program; never null.
AppModule* GetAppModule();
// The registered module only: null while no module has been constructed.
AppModule* GetRegisteredAppModule();
// Stores the instance handle in the program's module and answers the module.
AppModule* SetAppModuleInstance(HINSTANCE instance);

// The process road: InitAppModule, then RunApplication when it succeeded, then ShutdownAppModule.
void RunAppModule();
bool InitAppModule();
void RunApplication();
void ShutdownAppModule();

// Checks the version words (a mismatch is a fatal report that ends the process) and starts the
// library; a failing step undoes the start and answers false.
bool InitUIA(unsigned version, unsigned build);
void CheckUIAVersion(unsigned version, unsigned build);
void ExitUIA();

// The desktop work area (the screen without the task bar).
void GetWorkArea(RECT& area);

// The process's command line: switches ("register"/"regserver", "unregister"/"unregserver" without
// case; "p", "pt" exactly) and one file name (a later one replaces an earlier one).
class CommandLineInfo {
public:
    enum Flags : int {
        kRegister = 1,
        kUnregister = 2,
        kNothingParsed = 4,
        kFileName = 8,
        kPrint = 16,
        kPrintTo = 32,
    };
    CommandLineInfo() = default;
    virtual ~CommandLineInfo() = default;
    // One argument (a switch without its '-' or '/'); false when a plain argument was ignored.
    virtual bool parse(const char* argument, bool isSwitch, bool isLast);
    // Feeds the arguments (argv[0] is the program) to parse.
    void parseArguments(int argc, char** argv);

    int flags = kNothingParsed;
    int lastSwitch = 0;
    std::string fileName, printerName, driverName, portName;
};

} // namespace QX::UIA

// The executable's export: the program's module for a selector of 0 or below, else null. Both
// arguments are 32-bit; the first is ignored.
extern "C" __declspec(dllexport) QX::UIA::AppModule* QXUIAEntry(int reserved, int selector);
