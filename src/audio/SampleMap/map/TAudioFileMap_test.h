// What the tests of the sample maps share: a folder of their own, mono 16-bit WAV files written
// into it, an owner module that counts the map's calls, and a message sink that answers as told.
#pragma once

#include "SampleMapOwner.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TFileName.h"
#include "TInOut.h"

#include "Common/Message_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace maptest {

struct Owner : ISampleMapOwner {
    double GetSystemSampleRate() const override { return rate; }
    int32_t GetSampleModuleType() const override { return type; }
    void UpdateSampleVoiceStates(int32_t) override { ++voiceUpdates; }
    void SuspendForSampleLoad() override { ++suspended; }
    void EndSampleLoad() override { --suspended; }
    int32_t GetRecordSampleSource() const override { return 3; }
    bool LogBatchWarning(const std::string& line) override {
        if (batch) log += line;
        return batch;
    }
    bool LiesInside(const TSModul* structure) const override {
        return structure == nullptr || structure == inside;
    }
    bool GetBackupSamples() const override { return backup; }
    void SetBackupSamples() override { backup = true; }
    void UpdateMapEditor() override { ++editorUpdates; }
    bool LocateApplication(const std::string& title, QX::GP::FileName& picked) override {
        dialogTitles.push_back(title);
        if (application.empty()) return false;
        picked = QX::GP::FileName(application);
        return true;
    }
    int editorUpdates = 0;
    std::vector<std::string> dialogTitles;
    // What the application dialog picks; empty: the user cancels.
    std::string application;
    const TSModul* inside = nullptr;
    bool backup = false;
    double rate = 44100.0;
    int32_t type = 220;
    int voiceUpdates = 0;
    int suspended = 0;
    bool batch = false;
    std::string log;
};

// Records every message box and answers with `answer`.
struct Boxes {
    Boxes() : before(QX::GP::setMessageSink(&Sink)) {
        texts().clear();
        answer() = QX::GP::kResultYes;
    }
    ~Boxes() { QX::GP::setMessageSink(before); }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
    static int& answer() {
        static int a = QX::GP::kResultYes;
        return a;
    }
    static int Sink(const char* text, const char*, int, int) {
        texts().push_back(text);
        return answer();
    }
    QX::GP::MessageSink before;
};

// A folder of the running test under the system's temporary folder, named with the process id so
// that two runs of the program at once never share one.
struct Folder {
    Folder() {
#if defined(_WIN32)
        const long long process = _getpid();
#else
        const long long process = getpid();
#endif
        path = std::filesystem::temp_directory_path() /
               ("tessorn_maps_" + std::to_string(process) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::filesystem::remove_all(path);
    }
    QX::GP::FileName Name(const std::string& file) const {
        TFileName name;
        name.SetPath(TStr((path / file).string().c_str()));
        return name.GetFileName();
    }
    // A mono 16-bit WAV of `frames` samples (sample i is i * step) at the rate; with a unity note of
    // 0 or more, a sampler chunk names it as the file's root key.
    QX::GP::FileName Wav(const std::string& file, int32_t frames, int32_t rate = 44100, int16_t step = 7,
                         int16_t channels = 1, int32_t unityNote = -1) const {
        std::vector<uint8_t> b;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        };
        const uint32_t data = static_cast<uint32_t>(frames) * 2u * static_cast<uint32_t>(channels);
        const uint32_t sampler = unityNote >= 0 ? 8u + 36u : 0u;
        b.insert(b.end(), {'R', 'I', 'F', 'F'});
        u32(36 + sampler + data);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        u32(16);
        u16(1);
        u16(static_cast<uint16_t>(channels));
        u32(static_cast<uint32_t>(rate));
        u32(static_cast<uint32_t>(rate) * 2u * static_cast<uint32_t>(channels));
        u16(static_cast<uint16_t>(2 * channels));
        u16(16);
        if (unityNote >= 0) {
            // Manufacturer, product, sample period, unity note, pitch fraction, SMPTE format and
            // offset, no loops, no sampler data.
            b.insert(b.end(), {'s', 'm', 'p', 'l'});
            u32(36);
            for (uint32_t word : {0u, 0u, 22676u, static_cast<uint32_t>(unityNote), 0u, 0u, 0u, 0u, 0u})
                u32(word);
        }
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        u32(data);
        for (int32_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                u16(static_cast<uint16_t>(static_cast<int16_t>(i * step)));
        std::ofstream(path / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return Name(file);
    }
    std::filesystem::path path;
};

// An empty memory stream, open for writing.
inline void Open(MemoryFile& file) {
    file.create(QX::GP::kModeReadWrite, 0, 256);
}

// The bytes written into a stream made by Open.
inline std::vector<uint8_t> BytesOf(MemoryFile& file) {
    const auto size = static_cast<int32_t>(file.getPosition());
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.setPosition(0, QX::GP::kSeekStart);
    if (size > 0) file.RawRead(bytes.data(), size);
    return bytes;
}

inline void Load(MemoryFile& file, const std::vector<uint8_t>& bytes) {
    file.create(QX::GP::kModeReadWrite, static_cast<int>(bytes.size()), 0);
    if (!bytes.empty()) file.RawWrite(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.setPosition(0, QX::GP::kSeekStart);
    file.SetByteOrder(0);
}

// Words and texts of a hand-made stream, little- or big-endian.
struct StreamBytes {
    bool big = false;
    std::vector<uint8_t> bytes;
    StreamBytes& Int(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(u >> (big ? 8 * (3 - i) : 8 * i)));
        return *this;
    }
    StreamBytes& Float(float f) {
        int32_t w = 0;
        std::memcpy(&w, &f, 4);
        return Int(w);
    }
    StreamBytes& Raw(const char* text) {
        for (const char* c = text; *c != 0; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
        return *this;
    }
    // The stream form of a file name, as the program writes it.
    StreamBytes& Name(const QX::GP::FileName& name) {
        MemoryFile f;
        Open(f);
        f.SetByteOrder(big ? 1 : 0);
        TFileName n;
        n.SetFileName(name);
        f << static_cast<const IFileName&>(n);
        const std::vector<uint8_t> b = BytesOf(f);
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // An audio data part naming the file, without samples.
    StreamBytes& Audio(const QX::GP::FileName& name) { return Name(name).Int(0); }
};

} // namespace maptest
