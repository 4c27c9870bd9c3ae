// The shared file pictures of the panels: one SharedBmp record per picture, found by its file
// path, shared by every module that shows it (its clients), and stored in a document once per save:
// the first reference carries the picture, later ones name its path (TBmpManager::WritePictureRef,
// ReadPictureRef). UI thread only.
#pragma once

#include "PanelPicture.h"
#include "TStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class TInOut;
class TSModul;

class SharedBmp {
public:
    // Takes the picture and the path; no clients, write mark 0, the name derived from the path.
    SharedBmp(std::unique_ptr<IBmp> picture, const TStr& path);

    // "?" for an empty path; otherwise the path without what follows its last ".", without what
    // precedes its last ":", then without what precedes its last backslash (or, without one, its
    // last "/").
    static TStr DeriveName(const TStr& path);

    void AddClient(TSModul* module) { mClients.push_back(module); }
    // Removes the first entry of the module; false (and "ERROR: client not found from the client
    // list!\n" shown) when it is not a client.
    bool RemoveClient(TSModul* module);
    int32_t GetClientCount() const { return static_cast<int32_t>(mClients.size()); }

    std::unique_ptr<IBmp> mpPicture;
    TStr mPath;
    TStr mName;
    int32_t mWriteMark = 0;
    std::vector<TSModul*> mClients;
};

class TBmpManager {
public:
    // Version of the module records from which a picture reference starts with a presence word
    // and carries its picture as properties and TGA image.
    static constexpr int32_t kTgaReferenceVersion = 332;

    // The picture of the path, shared: the first record of exactly this path gets the client; else
    // the file is loaded and a record made for it. None for an empty path or a failed load.
    static IBmp* GetPicture(const TStr& path, TSModul* client);
    // Reads an uncompressed 32-bit TGA file (BMP files: the BMP message). Failures show their
    // message and answer none. With makeRecord a record without clients is made for the picture.
    static IBmp* LoadPicture(const TStr& path, bool makeRecord);
    // Appends a record for the picture and the path to the registry.
    static SharedBmp* MakeRecord(std::unique_ptr<IBmp> picture, const TStr& path);

    static void RegisterClient(IBmp* picture, TSModul* client);
    // The record, and its picture, are deleted when the last client leaves.
    static void UnregisterClient(IBmp* picture, TSModul* client);
    static TStr GetPictureName(const IBmp* picture);
    static TStr GetPicturePath(const IBmp* picture);
    // A null or empty text sets "?".
    static void SetPictureName(IBmp* picture, const char* text);
    static SharedBmp* FindByPath(const TStr& path);
    static SharedBmp* FindByPicture(const IBmp* picture);
    // Before a document is written: every picture's data is written again at its first use.
    static void ClearWriteMarks();
    // The records in creation order.
    static const std::vector<std::unique_ptr<SharedBmp>>& Records();
    // Empties the registry (shut-down).
    static void Clear();

    // The picture reference in a module's record: int32 1 and the path when the picture has a
    // record (else int32 0); an int32 data flag, 0 when the picture was written earlier in this
    // save; with data flag 1: int32 1, the name, the properties record and the picture as a 32-bit
    // TGA image, these two always little-endian.
    static void WritePictureRef(TInOut& out, const IBmp* picture);
    // Reads a reference of a record of the module's file version; the module becomes the client of
    // the picture read or found by path. None for no picture or an unknown path. Throws message
    // 20003 for data that ends early or a picture that does not read.
    static IBmp* ReadPictureRef(TInOut& in, TSModul* module);
};
