// What the audio file tests share: the samples of a buffer as integers, and (on the host) what
// sox, python soundfile and sndfile-info read from a file that the program wrote.
#pragma once

#include "IAudioBuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The samples of frames from `first` of an interleaved buffer in memory form, as the integers (or
// float bits) of its words.
inline std::vector<int32_t> SampleWords(IAudioBuf& buffer, int32_t first, int32_t frames) {
    const int32_t bytes = buffer.GetBytesPerSample();
    const auto* p = static_cast<const uint8_t*>(buffer.GetSampleAddress(first, 0));
    std::vector<int32_t> words(static_cast<size_t>(frames) * buffer.GetNumChannels());
    for (size_t i = 0; i < words.size(); ++i, p += bytes) {
        if (bytes == 1) {
            words[i] = static_cast<int8_t>(p[0]);
        } else if (bytes == 2) {
            int16_t v;
            std::memcpy(&v, p, 2);
            words[i] = v;
        } else if (bytes == 3) {
            words[i] =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                     static_cast<uint32_t>(p[2]) << 24) >>
                8;
        } else {
            std::memcpy(&words[i], p, 4);
        }
    }
    return words;
}

#if !defined(_WIN32)
// What sox, python soundfile and sndfile-info read from a file (the AIFF fixture script's read-back,
// TESSORN_AIFF_READ_BACK; empty when it is not set).
struct ReadBack {
    std::map<std::string, std::vector<std::string>> lines;
    std::vector<int32_t> Numbers(const std::string& key) const {
        std::vector<int32_t> values;
        for (const std::string& word : lines.at(key))
            values.push_back(std::stoi(word));
        return values;
    }
};

inline ReadBack ReadBackOf(const std::filesystem::path& file) {
    ReadBack result;
    const char* script = std::getenv("TESSORN_AIFF_READ_BACK");
    if (script == nullptr) return result;
    // The system's python holds libsndfile's module; another one on the path passes the script on.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + std::string(script) + "' --read-back '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::string text;
    char block[4096];
    for (size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;)
        text.append(block, n);
    pclose(pipe);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        auto& values = result.lines[key];
        for (std::string word; words >> word;)
            values.push_back(word);
    }
    return result;
}
#endif
