/*
 * Keeps two registries of shared pictures and decides when a picture is loaded, reused, stored in
 * a document or deleted. File pictures enter through a path lookup, a file load or a document
 * reference, and each record counts its clients by list entries; the record goes when
 * UnregisterClient removes the last entry. Tinted pictures are looked up by resource id and colour
 * pair, and their pixels come through an installed reader function. Callers get raw picture
 * pointers that stay owned by the records, so a pointer is valid only while its record lives.
 * Before a document is saved, ClearWriteMarks must run, since the marks decide which reference
 * carries the pixels.
 */
#include "SharedBmp.h"

#include "TInOut.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "ViewParamsStream.h"

#include "Files/FileName_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr unsigned kMsgNotEnoughMemory = 20001;

// Records are held by unique_ptr so that their addresses, and the picture pointers handed out,
// survive growth of the vector and the erasing of other records.
std::vector<std::unique_ptr<SharedBmp>>& Registry() {
    static std::vector<std::unique_ptr<SharedBmp>> records;
    return records;
}

std::vector<std::unique_ptr<TintedBmp>>& TintedRegistry() {
    static std::vector<std::unique_ptr<TintedBmp>> records;
    return records;
}

// Returned by reference so that SetResourceReader can assign to it. It is null until a reader is
// installed, and LoadResource then fails.
TBmpManager::ResourceReader& InstalledReader() {
    static TBmpManager::ResourceReader reader = nullptr;
    return reader;
}

// Resource ids from here on name pictures of the resource type "TGAX".
constexpr int32_t kFirstTgaxResource = 7600;

// The record must be in the registry: erasing the end iterator of a failed search would be
// undefined. The record is destroyed here, so the caller must not touch it afterwards.
void EraseTinted(const TintedBmp* record) {
    auto& records = TintedRegistry();
    records.erase(std::find_if(records.begin(), records.end(),
                               [&](const std::unique_ptr<TintedBmp>& r) { return r.get() == record; }));
}

std::string Text(const TStr& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// The document's storage as a platform stream in the given byte order.
class DocumentStream : public QX::GP::Stream {
public:
    DocumentStream(TInOut& io, bool littleEndian) : Stream(io.GetStorage()) {
        setByteOrder(littleEndian ? QX::GP::kByteOrderLittleEndian : QX::GP::kByteOrderBigEndian);
    }
};

TStr ReadString(TInOut& in) {
    TStr text;
    in >> text;
    viewstream::CheckRead(in);
    return text;
}

// The reference of records before the TGA form: path, width, height, then width x height pixel
// words for a new picture, or (width or height 0) the picture of the path.
SharedBmp* ReadOldPictureRef(TInOut& in) {
    const TStr path = ReadString(in);
    const int32_t width = viewstream::ReadInt(in);
    const int32_t height = viewstream::ReadInt(in);
    // With no pixel words stored, nothing more belongs to this reference, and the result is null
    // when no record has the path.
    if (width == 0 || height == 0) return TBmpManager::FindByPath(path);
    if (width < 0 || height < 0) viewstream::Refuse();
    // The product is formed in 64 bits because two large 32-bit sizes would overflow. The count is
    // checked against the input before memory is requested for it, so a damaged size is refused
    // first.
    const int64_t count = static_cast<int64_t>(width) * height;
    if (!in.CanHold(count, 4)) viewstream::Refuse();
    auto picture = std::make_unique<IBmp>();
    if (picture->create(width, height)) {
        in.ReadInts(picture->getPixels(), static_cast<int32_t>(count));
    } else {
        MessageOkId(kMsgNotEnoughMemory);
        // The pixel words must still be consumed, or whatever follows the reference would be read
        // from the wrong position. They go through a fixed buffer in blocks: 2500 words are read
        // as 1024, 1024 and 452. The record is made all the same, with the picture that could not
        // be created.
        uint32_t block[1024];
        for (int64_t left = count; left > 0; left -= 1024)
            in.ReadInts(block, static_cast<int32_t>(std::min<int64_t>(left, 1024)));
    }
    viewstream::CheckRead(in);
    return TBmpManager::MakeRecord(std::move(picture), path);
}

// Whether the name's type, by its extension, is the bitmap file type.
bool IsBitmapFile(const QX::GP::FileName& name) {
    std::string extension = name.extension();
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    if (extension.empty()) return false;
    using QX::GP::FileTypeManager;
    // A running type manager decides by its registered types. Without it only the extension "bmp"
    // counts, in any letter case: ".BMP" loses its dot and is lowered to "bmp".
    if (FileTypeManager::isStarted())
        return FileTypeManager::findTypeByExtension(extension) ==
               FileTypeManager::getStandardType(QX::GP::kStandardTypeBitmap);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "bmp";
}

// A TGA file's header, which the picture reader takes without looking: no image id (whose bytes
// would be read as pixels), no colour map and uncompressed true colour, so that a compressed or
// mapped file is refused instead of read as garbage. The stream stays at the file's start.
bool IsUncompressedTga(QX::GP::Stream& stream) {
    QX::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr) return false;
    const int start = storage->getPosition();
    const int idLength = stream.readUInt8();
    const int colourMapType = stream.readUInt8();
    const int imageType = stream.readUInt8();
    const bool good = stream.isGood() && idLength == 0 && colourMapType == 0 && imageType == 2;
    // The seek stands first so that the position is restored even when the header is rejected. A
    // failed seek also gives false, as the picture reader could not start at the header.
    return stream.seek(start) && good;
}

} // namespace

SharedBmp::SharedBmp(std::unique_ptr<IBmp> picture, const TStr& path)
    : mpPicture(std::move(picture)), mPath(path), mName(DeriveName(path)) {}

TStr SharedBmp::DeriveName(const TStr& path) {
    if (path.IsEmpty()) return TStr("?");
    // The cuts run in this order: "C:\pics\panel.tga" becomes "C:\pics\panel", then "\pics\panel",
    // then "panel". A "/" is looked for only when no backslash is left after the first two cuts.
    std::string name = Text(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos) name.erase(0, colon + 1);
    size_t separator = name.rfind('\\');
    if (separator == std::string::npos) separator = name.rfind('/');
    if (separator != std::string::npos) name.erase(0, separator + 1);
    TStr result;
    result.Assign(name.data(), static_cast<int>(name.size()));
    return result;
}

// AddClient does not check for duplicates, so a module that registered twice has two entries and
// must leave twice. One entry goes per call.
bool SharedBmp::RemoveClient(TSModul* module) {
    const auto it = std::find(mClients.begin(), mClients.end(), module);
    if (it == mClients.end()) {
        MessageOk("ERROR: client not found from the client list!\n");
        return false;
    }
    mClients.erase(it);
    return true;
}

// Each call adds another client entry, even for a module that already has one, so calls must be
// balanced by UnregisterClient. The record is looked up again after loading because LoadPicture
// returns only the picture.
IBmp* TBmpManager::GetPicture(const TStr& path, TSModul* client) {
    if (path.IsEmpty()) return nullptr;
    SharedBmp* record = FindByPath(path);
    if (record == nullptr) {
        IBmp* picture = LoadPicture(path, true);
        if (picture == nullptr) return nullptr;
        record = FindByPicture(picture);
    }
    record->AddClient(client);
    return record->mpPicture.get();
}

IBmp* TBmpManager::LoadPicture(const TStr& path, bool makeRecord) {
    // The file is loaded without a record so that the record made below carries the path exactly
    // as given. FindByPath compares that text, and a path rewritten by the file name class might
    // not be found the next time.
    std::unique_ptr<IBmp> picture(LoadPictureFile(QX::GP::FileName(Text(path)), false));
    if (picture == nullptr) return nullptr;
    if (!makeRecord) return picture.release();
    return MakeRecord(std::move(picture), path)->mpPicture.get();
}

IBmp* TBmpManager::LoadPictureFile(const QX::GP::FileName& name, bool makeRecord) {
    const std::string& path = name.path();
    TFile file;
    // Only logic_error is turned into a message and a null result; any other exception passes on
    // to the caller.
    try {
        file.OpenForReading(name);
    } catch (const std::logic_error&) {
        MessageOk("Cannot open <" + path + "> for reading.");
        return nullptr;
    }
    auto picture = std::make_unique<IBmp>();
    DocumentStream stream(file, true);
    if (IsBitmapFile(name)) {
        if (!picture->readBMP(stream)) {
            MessageOk("Error reading BMP file <" + path + ">.\nFile format must be uncompressed 24 bit.");
            return nullptr;
        }
    } else if (!IsUncompressedTga(stream) || !picture->readTGA(stream, true)) {
        MessageOk("Error reading TGA file <" + path +
                  ">.\nFile format must be uncompressed 32-bit (24-bit colour + alpha channel).");
        return nullptr;
    }
    // Ownership passes to the caller here, who must delete the picture; in the other case the
    // record keeps it.
    if (!makeRecord) return picture.release();
    TStr recordPath;
    recordPath.Assign(path.data(), static_cast<int>(path.size()));
    return MakeRecord(std::move(picture), recordPath)->mpPicture.get();
}

// No check is made for an existing record of the same path. Two records may share a path, and
// FindByPath then gives the older one.
SharedBmp* TBmpManager::MakeRecord(std::unique_ptr<IBmp> picture, const TStr& path) {
    Registry().push_back(std::make_unique<SharedBmp>(std::move(picture), path));
    return Registry().back().get();
}

void TBmpManager::RegisterClient(IBmp* picture, TSModul* client) {
    if (SharedBmp* record = FindByPicture(picture)) record->AddClient(client);
}

// Deleting the record deletes its picture too, so the last client must not use the pointer
// afterwards. A record that never had a client is not deleted here, because RemoveClient finds no
// entry and returns false.
void TBmpManager::UnregisterClient(IBmp* picture, TSModul* client) {
    SharedBmp* record = FindByPicture(picture);
    if (record == nullptr || !record->RemoveClient(client) || record->GetClientCount() > 0) return;
    auto& records = Registry();
    records.erase(std::find_if(records.begin(), records.end(),
                               [&](const std::unique_ptr<SharedBmp>& r) { return r.get() == record; }));
}

// The given record is only compared by address until it is found in the registry, so a pointer to
// a record already deleted may be passed. The loop must end right after UnregisterClient, which
// may erase from the vector being walked.
void TBmpManager::LeaveRecord(const SharedBmp* record, TSModul* client) {
    for (const auto& held : Registry())
        if (held.get() == record) {
            UnregisterClient(held->mpPicture.get(), client);
            return;
        }
}

TStr TBmpManager::GetPictureName(const IBmp* picture) {
    const SharedBmp* record = FindByPicture(picture);
    return record != nullptr ? record->mName : TStr();
}

TStr TBmpManager::GetPicturePath(const IBmp* picture) {
    const SharedBmp* record = FindByPicture(picture);
    return record != nullptr ? record->mPath : TStr();
}

void TBmpManager::SetPictureName(IBmp* picture, const char* text) {
    if (SharedBmp* record = FindByPicture(picture))
        record->mName = (text == nullptr || *text == 0) ? "?" : text;
}

// Paths are compared byte by byte: "a.bmp" and "A.BMP" are two different pictures, even where the
// file system treats them as one.
SharedBmp* TBmpManager::FindByPath(const TStr& path) {
    const std::string wanted = Text(path);
    for (const auto& record : Registry())
        if (Text(record->mPath) == wanted) return record.get();
    return nullptr;
}

SharedBmp* TBmpManager::FindByPicture(const IBmp* picture) {
    if (picture == nullptr) return nullptr;
    for (const auto& record : Registry())
        if (record->mpPicture.get() == picture) return record.get();
    return nullptr;
}

void TBmpManager::ClearWriteMarks() {
    for (const auto& record : Registry())
        record->mWriteMark = 0;
}

const std::vector<std::unique_ptr<SharedBmp>>& TBmpManager::Records() {
    return Registry();
}

// This deletes records whatever their client counts, so picture pointers still held by clients
// become invalid.
void TBmpManager::Clear() {
    Registry().clear();
    TintedRegistry().clear();
}

// On failure the picture is cleared, so that no pixels of an earlier or partial load remain. Id
// 7599 is still read as "PICTURE", 7600 as "TGAX".
bool IBmp::LoadResource(int32_t id) {
    const TBmpManager::ResourceReader reader = TBmpManager::GetResourceReader();
    if (reader == nullptr || !reader(*this, id, id >= kFirstTgaxResource ? "TGAX" : "PICTURE")) {
        clear();
        return false;
    }
    return true;
}

TintedBmp::TintedBmp(int32_t resourceId) : mpPicture(std::make_unique<IBmp>()), mResourceId(resourceId) {}

bool TintedBmp::Tint(uint32_t colour1, uint32_t colour2) {
    mColour1 = colour1;
    mColour2 = colour2;
    // The resource is reloaded each time because tinting replaces the channel weights with
    // finished colours; tinting the result again would take those colours for weights. The new
    // colours are already stored when loading fails, so the caller has to drop the record.
    if (!mpPicture->LoadResource(mResourceId)) return false;
    mpPicture->tint(colour2, colour1 | 0xff000000u);
    return true;
}

bool TintedBmp::HasClient(const void* client) const {
    return std::find(mClients.begin(), mClients.end(), client) != mClients.end();
}

void TintedBmp::AddClient(const void* client) {
    if (!HasClient(client)) mClients.push_back(client);
}

bool TintedBmp::RemoveClient(const void* client) {
    const auto end = std::remove(mClients.begin(), mClients.end(), client);
    const bool found = end != mClients.end();
    mClients.erase(end, mClients.end());
    return found;
}

// Clients are plain addresses used only for comparison, so an object of whatever type can be one.
// Exact matches are searched first, so that a picture already tinted this way is shared before one
// is changed or made.
IBmp* TBmpManager::GetTintedPicture(int32_t resourceId, const void* client, uint32_t colour1,
                                    uint32_t colour2) {
    auto& records = TintedRegistry();
    for (const auto& record : records)
        if (record->mResourceId == resourceId && record->mColour1 == colour1 && record->mColour2 == colour2) {
            record->AddClient(client);
            return record->mpPicture.get();
        }
    for (const auto& held : records) {
        TintedBmp* record = held.get();
        if (record->mResourceId != resourceId || !record->HasClient(client)) continue;
        // As the sole client, the caller can have its picture retinted in place: the pointer it
        // holds stays the same while the pixels change. With other clients on the record this
        // would recolour their picture as well.
        if (record->GetClientCount() == 1) {
            if (record->Tint(colour1, colour2)) return record->mpPicture.get();
            // The record now bears the new colours but has no pixels; left in the registry, it
            // would be returned as a match by the next request for these colours.
            EraseTinted(record);
            return nullptr;
        }
        // The record had more than one client, so it keeps at least one and needs no deletion.
        record->RemoveClient(client);
        break;
    }
    auto record = std::make_unique<TintedBmp>(resourceId);
    if (!record->Tint(colour1, colour2)) return nullptr;
    // Registration waits until tinting has succeeded, so a resource that does not load leaves no
    // new record behind.
    record->AddClient(client);
    records.push_back(std::move(record));
    return records.back()->mpPicture.get();
}

// First the client leaves its records, then the empty ones are erased in one pass. Pictures of the
// remaining records keep their addresses, as only the unique_ptrs move within the vector.
void TBmpManager::ReleaseTintedPictures(const void* client) {
    auto& records = TintedRegistry();
    for (const auto& record : records)
        record->RemoveClient(client);
    records.erase(
        std::remove_if(records.begin(), records.end(),
                       [](const std::unique_ptr<TintedBmp>& r) { return r->GetClientCount() == 0; }),
        records.end());
}

const std::vector<std::unique_ptr<TintedBmp>>& TBmpManager::TintedRecords() {
    return TintedRegistry();
}

TBmpManager::ResourceReader TBmpManager::SetResourceReader(ResourceReader reader) {
    const ResourceReader before = InstalledReader();
    InstalledReader() = reader;
    return before;
}

TBmpManager::ResourceReader TBmpManager::GetResourceReader() {
    return InstalledReader();
}

// A picture used twice in one save gives 1, path, 1, 1, name, properties and image the first time,
// and 1, path, 0 the second. A reader therefore has to meet the references in the order they were
// written.
void TBmpManager::WritePictureRef(TInOut& out, const IBmp* picture) {
    SharedBmp* record = FindByPicture(picture);
    viewstream::WriteInt(out, record != nullptr ? 1 : 0);
    if (record == nullptr) return;
    out << record->mPath;
    const int32_t withData = record->mWriteMark != 0 ? 0 : 1;
    viewstream::WriteInt(out, withData);
    if (withData == 0) return;
    viewstream::WriteInt(out, 1);
    out << record->mName;
    DocumentStream stream(out, true);
    record->mpPicture->WriteProperties(stream);
    record->mpPicture->writeTGA(stream);
    // Set only after the data is out, and kept until ClearWriteMarks; if that were not called
    // before the next save, the new document would hold the path without the picture.
    record->mWriteMark = 1;
}

IBmp* TBmpManager::ReadPictureRef(TInOut& in, TSModul* module) {
    SharedBmp* record = nullptr;
    // Older records have no presence word, so the version must be known before the first word is
    // read: mFileVersion has to be set on the module beforehand.
    if (module->mFileVersion < kTgaReferenceVersion) {
        record = ReadOldPictureRef(in);
    } else {
        if (viewstream::ReadInt(in) == 0) return nullptr;
        const TStr path = ReadString(in);
        const int32_t withData = viewstream::ReadInt(in);
        if (withData < 1) {
            record = FindByPath(path);
        } else {
            // The writer puts a constant 1 here. Its value is not used, but it must be read to
            // reach the name.
            viewstream::ReadInt(in);
            const TStr name = ReadString(in);
            auto picture = std::make_unique<IBmp>();
            DocumentStream stream(in, in.GetByteOrder() == 0);
            picture->ReadProperties(stream);
            // A picture that does not read fails the record rather than leaving an empty one.
            if (!stream.isGood() || !picture->readTGA(stream, false)) viewstream::Refuse();
            record = MakeRecord(std::move(picture), path);
            // The stored name replaces the one derived from the path, so a name given through
            // SetPictureName survives saving and loading.
            record->mName = name;
        }
    }
    if (record == nullptr) return nullptr;
    record->AddClient(module);
    return record->mpPicture.get();
}
