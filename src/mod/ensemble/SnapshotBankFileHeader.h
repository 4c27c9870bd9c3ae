// The start of a snapshot file, as the instrument writes and reads it and as the browser reads it
// for the names: the format tag, the application name, an empty text, the file version and the
// count of slot records (strings as a 32-bit length and the characters).
#pragma once

#include "TInOut.h"
#include "TStr.h"

#include <cstdint>

struct SnapshotBankFileHeader {
    static constexpr const char* kFormatTag = "KickTheMajikOrvaneGoatUnderTheBelt";
    static constexpr const char* kApplicationName = "APPLICATION_NAME";
    // The version written; readers refuse newer ones.
    static constexpr int32_t kVersion = 357;
    // From this version on a slot record holds four words after its name, before it one.
    static constexpr int32_t kFirstUnpackedVersion = 342;

    TStr tag;
    TStr application;
    TStr spare;
    int32_t version = kVersion;
    int32_t count = 0;

    bool HasFormatTag() const { return tag == TStr(kFormatTag); }
    bool IsNewer() const { return version > kVersion; }
    // The words after each slot record's name.
    int32_t SlotWords() const { return version < kFirstUnpackedVersion ? 1 : 4; }
    // Writes the tag, the application name, an empty text, kVersion and the count.
    void Write(TInOut& out) const {
        out << TStr(kFormatTag) << TStr(kApplicationName) << TStr() << kVersion << count;
    }
    // Reads the three texts and the version (not the count); the stream's failure flag tells
    // whether they were there.
    void ReadStart(TInOut& in) { in >> tag >> application >> spare >> version; }
};
