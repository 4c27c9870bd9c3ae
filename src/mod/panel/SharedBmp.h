// The shared pictures of the panels. File pictures: one SharedBmp record per picture, found by its
// file path, shared by every module that shows it (its clients), and stored in a document once per
// save: the first reference carries the picture, later ones name its path
// (TBmpManager::WritePictureRef, ReadPictureRef). Tinted resource pictures: one TintedBmp record per
// resource id and pair of colours, shared by the instruments that show it. UI thread only.
#pragma once

#include "PanelPicture.h"
#include "TStr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QX::GP {
class FileName;
}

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

// One resource picture tinted with two colours: the channels of the resource's pixels mix white
// (red), colour 1 (green) and colour 2 (blue).
class TintedBmp {
public:
    static constexpr uint32_t kNoColour = 0xff000000u;

    explicit TintedBmp(int32_t resourceId);

    // Stores the colours, loads the resource afresh and tints it: each colour channel becomes
    // min(255, red + (green x that channel of colour 1 + blue x that channel of colour 2) / 255),
    // alpha kept. False, the picture left without pixels, when the resource does not load.
    bool Tint(uint32_t colour1, uint32_t colour2);

    bool HasClient(const void* client) const;
    // A client is listed once.
    void AddClient(const void* client);
    // Removes every entry of the client; false when it was none.
    bool RemoveClient(const void* client);
    int32_t GetClientCount() const { return static_cast<int32_t>(mClients.size()); }

    std::unique_ptr<IBmp> mpPicture;
    int32_t mResourceId;
    uint32_t mColour1 = kNoColour;
    uint32_t mColour2 = kNoColour;
    std::vector<const void*> mClients;
};

class TBmpManager {
public:
    // Reads the program's picture resource of the id and resource type into the picture; false
    // when there is none or it does not read.
    using ResourceReader = bool (*)(IBmp& picture, int32_t id, const char* typeName);

    // Version of the module records from which a picture reference starts with a presence word
    // and carries its picture as properties and TGA image.
    static constexpr int32_t kTgaReferenceVersion = 332;

    // The picture of the path, shared: the first record of exactly this path gets the client; else
    // the file is loaded and a record made for it. None for an empty path or a failed load.
    static IBmp* GetPicture(const TStr& path, TSModul* client);
    // LoadPictureFile for the platform name of the path; a record made keeps the path as given.
    static IBmp* LoadPicture(const TStr& path, bool makeRecord);
    // Reads a picture file: an uncompressed 24- or 32-bit BMP when the name's type is the bitmap
    // type, otherwise an uncompressed TGA. A file that does not open or read shows its message and
    // gives none, registering nothing. With makeRecord a record without clients is made for the
    // picture, named by the file's path; without it the caller owns the picture.
    static IBmp* LoadPictureFile(const QX::GP::FileName& name, bool makeRecord);
    // Appends a record for the picture and the path to the registry.
    static SharedBmp* MakeRecord(std::unique_ptr<IBmp> picture, const TStr& path);

    static void RegisterClient(IBmp* picture, TSModul* client);
    // The record, and its picture, are deleted when the last client leaves.
    static void UnregisterClient(IBmp* picture, TSModul* client);
    // UnregisterClient for a record the client holds; nothing when the record is no longer in the
    // registry (emptied meanwhile).
    static void LeaveRecord(const SharedBmp* record, TSModul* client);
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
    // Empties both registries (shut-down).
    static void Clear();

    // Appends one row per record, in registry order: the record's name as text, the record as row
    // data; the row of the current picture is selected. List is the form library's list control or
    // any class with its addRow, setCellText, setRowData and selectRow.
    template <class List> static void FillPictureList(List& list, const IBmp* current);
    // The picture of the selected row; none when no row is selected or its data is no record of
    // the registry (any more). List: getSelectedRow and getRowData as the list control has them.
    template <class List> static IBmp* GetSelectedPicture(const List& list);

    // The resource picture of the id tinted with the two colours, shared: a record of the id and
    // both colours gets the client; else a record of the id whose only client this is is tinted
    // afresh; else the client leaves the record of the id it was on and a new record is made.
    // None (nothing registered) when the resource does not load.
    static IBmp* GetTintedPicture(int32_t resourceId, const void* client, uint32_t colour1, uint32_t colour2);
    // The client leaves every tinted record; records left without a client are deleted.
    static void ReleaseTintedPictures(const void* client);
    static const std::vector<std::unique_ptr<TintedBmp>>& TintedRecords();
    // Installs the reader of resource pictures (IBmp::LoadResource); answers the one before.
    static ResourceReader SetResourceReader(ResourceReader reader);
    static ResourceReader GetResourceReader();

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

template <class List> void TBmpManager::FillPictureList(List& list, const IBmp* current) {
    for (const auto& record : Records()) {
        const int32_t row = list.addRow();
        list.setCellText(row, 0, record->mName.GetText(), nullptr);
        list.setRowData(row, reinterpret_cast<intptr_t>(record.get()));
        if (current != nullptr && record->mpPicture.get() == current) list.selectRow(row, true, false, false);
    }
}

template <class List> IBmp* TBmpManager::GetSelectedPicture(const List& list) {
    const int32_t row = list.getSelectedRow();
    if (row < 0) return nullptr;
    const intptr_t data = list.getRowData(row);
    for (const auto& record : Records())
        if (reinterpret_cast<intptr_t>(record.get()) == data) return record->mpPicture.get();
    return nullptr;
}
