/*
 * Runs the life of a program's module: registration, start, message loop and shutdown, along with
 * the library's own setup and teardown. The first default-constructed AppModule registers itself
 * in gModule, and the free functions reach it there. RunAppModule leads through start, the loop of
 * the attached application, and stop. Modules share one application through the list head mList,
 * so getApplication gives the same answer from each of them while a head is set. Command line
 * parsing, resource streams, version text and opening documents build on the same module or on
 * plain Win32 calls.
 */
#include "AppModule_UIA.h"

#include "Application_UIA.h"
#include "ClipBoard_UIA_WIN32.h"
#include "CursorManager_WIN32.h"
#include "GdiObjects_WIN32.h"
#include "Keys_UIA.h"
#include "MenuText_UIA.h"
#include "StringTable_WIN32.h"
#include "WindowImpl_UIA_WIN32.h"

#include "Common/CommonAllocator_GP.h"
#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "Streams/ResourceStream_GP.h"

#include <shellapi.h>

#include <atomic>
#include <new>
#include <vector>

namespace QX::UIA {

namespace {
std::atomic<AppModule*> gModule{nullptr};

// The long form of an existing path; a name that does not exist stays as given.
std::string longPath(const char* path) {
    char buffer[MAX_PATH];
    const DWORD n = GetLongPathNameA(path, buffer, MAX_PATH);
    // GetLongPathNameA returns 0 on failure and the needed size when the buffer is too small, so
    // both cases fall back to the given path.
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string(path);
}

// The program's texts come from the string table of the program's module.
HINSTANCE StringTableInstance() {
    return GetAppModule()->getInstance();
}
} // namespace

AppModule::AppModule() {
    AppModule* expected = nullptr;
    // The exchange succeeds only while no module is registered, so a second module leaves the
    // first in place.
    gModule.compare_exchange_strong(expected, this);
    SetStringTableInstanceSource(StringTableInstance);
}

// Does not touch gModule, so the fallback module of GetAppModule never counts as registered.
AppModule::AppModule(HINSTANCE instance, DefaultTag) : instance_(instance) {}

AppModule::~AppModule() {
    // The application goes before mList is cleared, because detachApplication finds the shared
    // slot through mList.
    if (mApplication) deleteApplication();
    if (mList == this) mList = nullptr;
    // A module that goes away must not stay reachable as the program's module.
    AppModule* expected = this;
    // Clears the registration only if it is this module's; another registered module stays.
    gModule.compare_exchange_strong(expected, nullptr);
}

// The first module to start becomes the list head. The result of Init is kept because stop and
// detachApplication hand it to the Exit calls.
bool AppModule::start() {
    if (!mList) mList = this;
    mStartResult = Init();
    return mStartResult;
}

void AppModule::stop() {
    Exit(mStartResult);
    if (mList == this) mList = nullptr;
}

Application* AppModule::getApplication() const {
    return mList ? mList->mListApplication : mApplication;
}

// Attaches the application and runs it. False means either that a slot was already taken, with
// nothing changed, or that Run failed, in which case the application stays attached until it is
// detached.
bool AppModule::setApplication(Application* application) {
    AppModule* list = mList ? mList : this;
    if (list->mListApplication || mApplication) return false;
    // Both slots and the module link are set before Run, so code called from Run can already find
    // the application through getApplication.
    list->mListApplication = application;
    mApplication = application;
    application->setModule(this);
    const bool ran = application->Run();
    if (!ran) application->Exit(false);
    return ran;
}

// Gives the application back to the caller, who then owns it; deleteApplication relies on this.
// Returns null if nothing is attached.
Application* AppModule::detachApplication() {
    AppModule* list = mList ? mList : this;
    Application* application = mApplication;
    if (!application || !list->mListApplication) return nullptr;
    // Exit runs while the module link and both slots are still set, so it can still reach them.
    application->Exit(mStartResult);
    application->setModule(nullptr);
    list->mListApplication = nullptr;
    mApplication = nullptr;
    return application;
}

void AppModule::deleteApplication() {
    delete detachApplication();
}

// The caller owns the returned stream. If the resource cannot be opened, the stream is deleted
// here and the result is null.
QX::GP::Stream* AppModule::openResource(int id, const char* typeName, int byteOrder) const {
    auto* stream = new QX::GP::ResourceStream;
    if (!stream->open(instance_, id, typeName)) {
        delete stream;
        return nullptr;
    }
    stream->setByteOrder(byteOrder);
    return stream;
}

// Appends to text instead of replacing it. Without a version resource or the queried entry, it
// appends a placeholder and returns false.
bool AppModule::getVersion(std::string& text) const {
    char file[MAX_PATH + 1] = {};
    GetModuleFileNameA(instance_, file, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (size != 0) {
        std::vector<char> buffer(size + 1);
        void* value = nullptr;
        UINT length = 0;
        if (GetFileVersionInfoA(file, 0, size, buffer.data()) &&
            VerQueryValueA(buffer.data(), "\\StringFileInfo\\000004b0\\FileVersion", &value, &length) &&
            length > 0) {
            const char* chars = static_cast<const char*>(value);
            // The reported length can include the terminating zero, so strnlen ends the text at
            // the first zero or at length.
            text.append(chars, strnlen(chars, length));
            return true;
        }
    }
    text += "?.??.???";
    return false;
}

bool AppModule::openDocument(const char* path) {
    if (!path) return false;
    // The copy keeps the path usable for ShellExecuteA even if onOpenDocument changes the caller's
    // buffer.
    const std::string copy = path;
    if (Application* application = getApplication()) application->onOpenDocument(copy.c_str(), true);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", copy.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success with a value above 32; lower values are error codes.
    return result > 32;
}

AppModule* GetRegisteredAppModule() {
    return gModule.load();
}

// Never returns null: without a registered module it creates one on first use, with the handle of
// the process's executable.
AppModule* GetAppModule() {
    if (AppModule* module = gModule.load()) return module;
    static AppModule standIn(GetModuleHandleA(nullptr), AppModule::DefaultTag{});
    return &standIn;
}

AppModule* SetAppModuleInstance(HINSTANCE instance) {
    AppModule* module = GetRegisteredAppModule();
    if (module) module->setInstance(instance);
    return module;
}

bool InitAppModule() {
    AppModule* module = GetRegisteredAppModule();
    if (!module) return false;
    try {
        return module->start();
    } catch (const std::bad_alloc&) {
        QX::GP::outOfMemory("Cannot initialize application!");
        return false;
    }
}

void RunApplication() {
    try {
        AppModule* module = GetRegisteredAppModule();
        if (module && module->getApplication()) module->getApplication()->messageLoop();
    } catch (const std::bad_alloc&) {
        QX::GP::outOfMemory(nullptr);
    }
}

void ShutdownAppModule() {
    AppModule* module = GetRegisteredAppModule();
    if (!module) return;
    try {
        module->stop();
    } catch (const std::bad_alloc&) {
        QX::GP::outOfMemory("Cannot shut down application!");
    }
}

// Shutdown also follows a failed start, and stop then passes the false result on to Exit.
void RunAppModule() {
    if (InitAppModule()) RunApplication();
    ShutdownAppModule();
}

void CheckUIAVersion(unsigned version, unsigned build) {
    if (version != kUIAVersion) QX::GP::fatalError(__FILE__, __LINE__, nullptr);
    // Together with the range below, this admits a single build, 0x60031: 0x60032 fails here,
    // while 0x70031 passes here and fails the range.
    if ((build & 0xFFFFu) != 0x31u) QX::GP::fatalError(__FILE__, __LINE__, nullptr);
    if (build < 0x60000u || build > 0x6FFFFu) QX::GP::fatalError(__FILE__, __LINE__, nullptr);
}

bool InitUIA(unsigned version, unsigned build) {
    QX::GP::checkLibraryVersion(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
    CheckUIAVersion(version, build);
    bool ok = false;
    try {
        // The chain stops at the first failure and skips the later steps. ExitUIA then runs in
        // full, so its calls must cope with steps that never ran.
        ok = KeysWin32::init() && InitKeyNames() && InitDefaultFont() && InitGDI() &&
             RegisterWindowClasses() && CursorManager::init();
    } catch (...) {
        ok = false;
    }
    if (!ok) ExitUIA();
    return ok;
}

// Cursors, window classes, GDI and default font go down in the reverse of their order in InitUIA.
void ExitUIA() {
    ClipBoard::exit();
    ExitKeyNames();
    CursorManager::exit();
    UnregisterWindowClasses();
    ExitGDI();
    ExitDefaultFont();
}

void GetWorkArea(RECT& area) {
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Takes one argument at a time, and lastSwitch carries the meaning of the plain arguments that
// follow. After "-pt A B C" the three names fill printerName, driverName and portName in turn, and
// a fourth returns false.
bool CommandLineInfo::parse(const char* argument, bool isSwitch, bool isLast) {
    if (isSwitch) {
        // An unknown switch leaves this at 0, so a plain argument after it is taken as the file
        // name.
        lastSwitch = 0;
        if (!lstrcmpiA(argument, "register") || !lstrcmpiA(argument, "regserver"))
            lastSwitch = kRegister;
        else if (!lstrcmpiA(argument, "unregister") || !lstrcmpiA(argument, "unregserver"))
            lastSwitch = kUnregister;
        else if (!strcmp(argument, "p"))
            lastSwitch = kPrint;
        else if (!strcmp(argument, "pt"))
            lastSwitch = kPrintTo;
        flags |= lastSwitch;
    } else if (lastSwitch == kRegister || lastSwitch == kUnregister) {
        return false;
    } else if (lastSwitch == kPrintTo) {
        std::string* slot = printerName.empty()  ? &printerName
                            : driverName.empty() ? &driverName
                            : portName.empty()   ? &portName
                                                 : nullptr;
        if (!slot) return false;
        *slot = longPath(argument);
    } else {
        fileName = longPath(argument);
    }
    // Only the last argument can settle flags when no known switch has changed them: kFileName if
    // a name was stored, otherwise 0.
    if (isLast && flags == kNothingParsed) flags = fileName.empty() ? 0 : kFileName;
    return true;
}

void CommandLineInfo::parseArguments(int argc, char** argv) {
    // Starts at 1 to skip the program name. With no further arguments parse is never called and
    // flags keeps its initial value.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool isSwitch = argument[0] == '-' || argument[0] == '/';
        parse(isSwitch ? argument + 1 : argument, isSwitch, i == argc - 1);
    }
}

} // namespace QX::UIA

QX::UIA::AppModule* QXUIAEntry(int /*reserved*/, int selector) {
    return selector <= 0 ? QX::UIA::GetRegisteredAppModule() : nullptr;
}
