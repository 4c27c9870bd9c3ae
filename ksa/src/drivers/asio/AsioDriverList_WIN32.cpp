// The machine's ASIO drivers: listed under HKEY_LOCAL_MACHINE\SOFTWARE\ASIO (one key per driver
// with its class id in "CLSID") and created in-process through COM.
#include "AsioDriverList_WIN32.h"

#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>

#include <cstring>

namespace QX::KSA {

using AsioLong = std::int32_t; // the drivers' long

// The driver object's interface: the three calls of IUnknown, then the driver calls in their fixed
// order.
struct IAsioDriver {
    // Calls into the driver's binary go by position in the virtual table, so this order is the
    // contract. Inserting, removing or reordering a method, or adding a virtual destructor, would
    // make later calls land in the wrong driver function.
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
    virtual AsioLong init(void* systemHandle) = 0;
    // ComAsioDriver does not use the name, version, error text and sample position calls, but
    // their declarations must stay to hold the places of the methods after them.
    virtual void getDriverName(char* name) = 0;
    virtual AsioLong getDriverVersion() = 0;
    virtual void getErrorMessage(char* message) = 0;
    virtual AsioLong start() = 0;
    virtual AsioLong stop() = 0;
    virtual AsioLong getChannels(AsioLong* inputs, AsioLong* outputs) = 0;
    virtual AsioLong getLatencies(AsioLong* input, AsioLong* output) = 0;
    virtual AsioLong getBufferSize(AsioLong* minimum, AsioLong* maximum, AsioLong* preferred,
                                   AsioLong* granularity) = 0;
    virtual AsioLong canSampleRate(double rate) = 0;
    virtual AsioLong getSampleRate(double* rate) = 0;
    virtual AsioLong setSampleRate(double rate) = 0;
    virtual AsioLong getClockSources(AsioClockSource* sources, AsioLong* count) = 0;
    virtual AsioLong setClockSource(AsioLong index) = 0;
    virtual AsioLong getSamplePosition(AsioTimeStamp* position, AsioTimeStamp* time) = 0;
    virtual AsioLong getChannelInfo(AsioChannelInfo* info) = 0;
    virtual AsioLong createBuffers(AsioBufferInfo* infos, AsioLong count, AsioLong size,
                                   const AsioCallbacks* callbacks) = 0;
    virtual AsioLong disposeBuffers() = 0;
    virtual AsioLong controlPanel() = 0;
    virtual AsioLong future(AsioLong selector, void* parameter) = 0;
    virtual AsioLong outputReady() = 0;
};

namespace {

// Adapts the COM interface to AsioDriver, so the calling layer needs no COM types. It owns one
// reference to the driver object from construction to destruction.
class ComAsioDriver final : public AsioDriver {
public:
    explicit ComAsioDriver(IAsioDriver* driver) : mDriver(driver) {}
    // Gives back the reference obtained by CoCreateInstance; the COM object goes away once its
    // last reference is released.
    ~ComAsioDriver() override { mDriver->Release(); }

    // Here nonzero means success, the reverse of the other calls, where kAsioOk is 0.
    bool init(void* systemReference) override { return mDriver->init(systemReference) != 0; }
    std::int32_t getChannels(std::int32_t* inputs, std::int32_t* outputs) override {
        return mDriver->getChannels(inputs, outputs);
    }
    std::int32_t getLatencies(std::int32_t* input, std::int32_t* output) override {
        return mDriver->getLatencies(input, output);
    }
    std::int32_t getBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                               std::int32_t* granularity) override {
        return mDriver->getBufferSize(minimum, maximum, preferred, granularity);
    }
    std::int32_t canSampleRate(double rate) override { return mDriver->canSampleRate(rate); }
    std::int32_t getSampleRate(double* rate) override { return mDriver->getSampleRate(rate); }
    std::int32_t setSampleRate(double rate) override { return mDriver->setSampleRate(rate); }
    std::int32_t getClockSources(AsioClockSource* sources, std::int32_t* count) override {
        return mDriver->getClockSources(sources, count);
    }
    std::int32_t setClockSource(std::int32_t index) override { return mDriver->setClockSource(index); }
    std::int32_t getChannelInfo(AsioChannelInfo* info) override { return mDriver->getChannelInfo(info); }
    std::int32_t createBuffers(AsioBufferInfo* infos, std::int32_t count, std::int32_t size,
                               const AsioCallbacks* callbacks) override {
        return mDriver->createBuffers(infos, count, size, callbacks);
    }
    std::int32_t disposeBuffers() override { return mDriver->disposeBuffers(); }
    std::int32_t start() override { return mDriver->start(); }
    std::int32_t stop() override { return mDriver->stop(); }
    std::int32_t outputReady() override { return mDriver->outputReady(); }
    std::int32_t future(std::int32_t selector, void* parameter) override {
        return mDriver->future(selector, parameter);
    }
    std::int32_t controlPanel() override { return mDriver->controlPanel(); }

private:
    // Not null for objects made by load, which checks the pointer first; the methods rely on that.
    IAsioDriver* mDriver;
};

constexpr const char* kAsioKey = "SOFTWARE\\ASIO";

class WindowsAsioDriverList final : public AsioDriverList {
public:
    // Lists the subkeys of the ASIO key; the result is empty when that key cannot be opened.
    std::vector<std::string> names() override {
        std::vector<std::string> result;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAsioKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return result;
        char name[256];
        // The index runs until the registry reports something other than success, normally the end
        // of the keys. Another error also ends the loop and keeps the names found so far.
        for (DWORD i = 0;; ++i) {
            // Must be set again in each round: the call takes the buffer's capacity in it and
            // overwrites it with the length of the name, without the terminator.
            DWORD length = sizeof name;
            if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            result.emplace_back(name, length < sizeof name ? length : sizeof name - 1);
        }
        RegCloseKey(key);
        return result;
    }
    AsioDriver* load(const std::string& name) override {
        // A driver named "Foo" is looked up under SOFTWARE\ASIO\Foo, so the name has to be the key
        // name as names() gives it.
        const std::string path = std::string(kAsioKey) + "\\" + name;
        char text[128] = {};
        // One byte is held back, so at most 127 are written and the last byte of the zeroed buffer
        // remains a terminator.
        DWORD bytes = sizeof text - 1;
        if (RegGetValueA(HKEY_LOCAL_MACHINE, path.c_str(), "CLSID", RRF_RT_REG_SZ, nullptr, text, &bytes) !=
            ERROR_SUCCESS)
            return nullptr;
        text[sizeof text - 1] = 0;
        wchar_t wide[128] = {};
        // The length of -1 converts up to and including the terminator, which CLSIDFromString
        // needs. At most 127 characters and the terminator fit the 128 wide ones.
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 128) == 0) return nullptr;
        CLSID clsid;
        if (CLSIDFromString(wide, &clsid) != NOERROR) return nullptr;
        // COM must be initialised on the calling thread before an object can be created. A thread
        // that has already done so gets a different success or mode code, which does not matter
        // for the creation that follows.
        CoInitialize(nullptr);
        void* object = nullptr;
        // A driver's class id is also the id of its interface.
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid, &object)) || !object)
            return nullptr;
        // The wrapper takes over the new reference, and the caller must end it through remove().
        return new ComAsioDriver(static_cast<IAsioDriver*>(object));
    }
    // The deletion releases the COM reference through the wrapper's destructor; null does nothing.
    void remove(AsioDriver* driver) override { delete driver; }
    // The 32-bit count wraps to 0 after about 49.7 days, so times should be compared by unsigned
    // difference.
    std::uint32_t milliseconds() override { return timeGetTime(); }
};

} // namespace

// The list is built on the first call and lasts until the program ends, so pointers to it stay
// valid meanwhile.
AsioDriverList& windowsAsioDriverList() {
    static WindowsAsioDriverList list;
    return list;
}

} // namespace QX::KSA
