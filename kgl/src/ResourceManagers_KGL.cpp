/*
 * Keeps pictures and fonts by id, loads them on first use and unloads them when the last user
 * releases them. An index resource can fill the entry map with records before anything is loaded.
 * The base class finds, counts and releases entries, while the two managers supply the entry type
 * and the loader. An acquire counts as a use even when it returns null, so it needs its release
 * too. The last failure stays behind as a message.
 */
#include "ResourceManagers_KGL.h"

#include "Font_KGL.h"
#include "KglMessages.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "TMessageText.h"

namespace QX::KGL {

namespace {

class PictureEntry : public ResourceManagerBase::Entry {
public:
    bool readRecord(QX::GP::Stream& stream) override {
        const bool good = properties.read(stream) && stream.isGood();
        // A record from an index takes precedence over the properties in the picture's own data.
        if (good) takeFromPicture = false;
        return good;
    }
    void writeRecord(QX::GP::Stream& stream) const override {
        const_cast<QX::UIA::PictureProperties&>(properties).write(stream);
    }
    int32_t recordBytes() const override { return QX::UIA::PictureProperties::kRecordBytes; }
    bool isLoaded() const override { return picture != nullptr; }
    // Only the picture goes; the properties stay for getProperties and for the next load.
    void unload() override { picture.reset(); }

    QX::UIA::PictureProperties properties;
    bool takeFromPicture = true;
    std::unique_ptr<QX::UIA::Picture> picture;
};

class FontEntry : public ResourceManagerBase::Entry {
public:
    bool readRecord(QX::GP::Stream& stream) override {
        // Read only to move past it; the value is not kept.
        stream.readInt32();
        return stream.isGood();
    }
    void writeRecord(QX::GP::Stream& stream) const override { stream.writeInt32(0); }
    int32_t recordBytes() const override { return 4; }
    bool isLoaded() const override { return font != nullptr; }
    void unload() override { font.reset(); }

    std::unique_ptr<Font> font;
};

} // namespace

ResourceManagerBase::ResourceManagerBase(ResourceManager* source) : mSource(source) {}

ResourceManagerBase::~ResourceManagerBase() {
    ResourceManagerBase::close();
}

bool ResourceManagerBase::open(int32_t indexId) {
    // An id of 0 opens the manager without an index, and entries then arise on the first acquire.
    if (indexId == 0) {
        mOpen = true;
        return true;
    }
    mOpen = readIndexResource(indexId);
    return mOpen;
}

bool ResourceManagerBase::addIndex(int32_t indexId) {
    if (!mOpen || indexId == 0) return false;
    // After a failure the manager stays open and keeps the entries read before the damage.
    return readIndexResource(indexId);
}

bool ResourceManagerBase::readIndexResource(int32_t indexId) {
    std::unique_ptr<QX::GP::Stream> stream = openResource(indexId, indexType());
    if (stream == nullptr) {
        reportError(kMsgResourceMissing, indexType(), indexId);
        return false;
    }
    if (!readIndex(*stream)) {
        reportError(kMsgIndexDamaged, indexType(), indexId);
        return false;
    }
    return true;
}

void ResourceManagerBase::close() {
    if (!mOpen) return;
    mEntries.clear();
    mOpen = false;
}

const ResourceManagerBase::Entry* ResourceManagerBase::findEntry(int32_t id) const {
    auto it = mEntries.find(static_cast<uint32_t>(id));
    return it == mEntries.end() ? nullptr : it->second.get();
}

ResourceManagerBase::Entry& ResourceManagerBase::acquireEntry(int32_t id) {
    std::unique_ptr<Entry>& slot = mEntries[static_cast<uint32_t>(id)];
    if (slot == nullptr) slot = createEntry();
    // The result is not looked at: after a failed load the count still rises, the caller gets an
    // entry without an object, and the next acquire tries again.
    if (!slot->isLoaded()) createObject(*slot, id);
    ++slot->useCount;
    return *slot;
}

// True means that the id has no users left, which includes an unknown id. After two acquires the
// first release gives false and keeps the object; the second unloads it and gives true.
bool ResourceManagerBase::release(int32_t id) {
    auto it = mEntries.find(static_cast<uint32_t>(id));
    if (it == mEntries.end()) return true;
    Entry& entry = *it->second;
    if (entry.useCount > 0) --entry.useCount;
    if (entry.useCount == 0 && entry.isLoaded()) entry.unload();
    return entry.useCount == 0;
}

bool ResourceManagerBase::readIndex(QX::GP::Stream& stream) {
    // Taken as unsigned, so a negative number counts as a high version and not as one up to 2.
    const auto version = static_cast<uint32_t>(stream.readInt32());
    if (!stream.isGood()) return false;
    // Versions up to 2 are accepted, but no entries are read from them.
    if (version <= 2) return true;
    const uint32_t count = stream.readUInt32();
    if (!stream.isGood()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<Entry> probe = createEntry();
        // An entry the remaining bytes cannot hold ends the index before anything is read of it.
        const int64_t remaining = QX::UIA::RemainingBytes(stream);
        // The 4 is the id: a font entry needs 4 + 4 = 8 bytes, so 7 left end the index. This also
        // bounds a huge count by the data. A negative remainder skips the check.
        if (remaining >= 0 && remaining < 4 + probe->recordBytes()) return false;
        const int32_t id = stream.readInt32();
        std::unique_ptr<Entry>& slot = mEntries[static_cast<uint32_t>(id)];
        // A repeated id reuses its entry: the later record replaces the earlier one, while a
        // loaded object and its use count stay.
        if (slot == nullptr) slot = std::move(probe);
        if (!slot->readRecord(stream)) return false;
    }
    return true;
}

bool ResourceManagerBase::writeIndex(QX::GP::Stream& stream) {
    stream.writeInt32(3);
    stream.writeInt32(static_cast<int32_t>(mEntries.size()));
    for (const auto& [id, entry] : mEntries) {
        stream.writeInt32(static_cast<int32_t>(id));
        entry->writeRecord(stream);
    }
    return stream.isGood();
}

std::unique_ptr<QX::GP::Stream> ResourceManagerBase::openResource(int32_t id, const char* typeName) {
    // Going through the source lets a derived resource manager supply the data from elsewhere.
    if (mSource != nullptr) return mSource->openResource(id, typeName);
    return OpenProgramResource(id, typeName);
}

void ResourceManagerBase::reportError(unsigned messageId, const char* typeName, int32_t id) {
    TMessageText message(messageId);
    message.SetArg(1, TStr(typeName));
    message.SetArg(2, TStr(std::to_string(id).c_str()));
    mError = message.Compose().GetText();
}

QX::UIA::Picture* PictureManager::acquire(int32_t id) {
    return static_cast<PictureEntry&>(acquireEntry(id)).picture.get();
}

const QX::UIA::PictureProperties* PictureManager::getProperties(int32_t id) const {
    const Entry* entry = findEntry(id);
    return entry != nullptr ? &static_cast<const PictureEntry*>(entry)->properties : nullptr;
}

std::unique_ptr<ResourceManagerBase::Entry> PictureManager::createEntry() {
    return std::make_unique<PictureEntry>();
}

bool PictureManager::createObject(Entry& base, int32_t id) {
    auto& entry = static_cast<PictureEntry&>(base);
    std::unique_ptr<QX::GP::Stream> stream = openResource(id, "PICTURE");
    if (stream == nullptr) {
        reportError(kMsgResourceMissing, "PICTURE", id);
        return false;
    }
    auto picture = std::make_unique<QX::UIA::Picture>();
    // A failure here leaves the entry without a picture, so isLoaded stays false.
    if (!picture->readTGA(*stream, entry.takeFromPicture)) {
        reportError(kMsgPictureDamaged, "PICTURE", id);
        return false;
    }
    // Happens at the first load of an entry that had no index record; reloads after an unload use
    // the properties kept here.
    if (entry.takeFromPicture) {
        entry.properties = *picture;
        entry.takeFromPicture = false;
    }
    // The entry's properties are the picture's from now on.
    static_cast<QX::UIA::PictureProperties&>(*picture) = entry.properties;
    entry.picture = std::move(picture);
    return true;
}

FontManager::~FontManager() {
    // Drops the fonts of an open manager while this class's own members still exist; the base
    // destructor's close then has nothing left to do.
    close();
}

Font* FontManager::acquire(int32_t id) {
    return static_cast<FontEntry&>(acquireEntry(id)).font.get();
}

std::unique_ptr<ResourceManagerBase::Entry> FontManager::createEntry() {
    return std::make_unique<FontEntry>();
}

bool FontManager::createObject(Entry& base, int32_t id) {
    auto& entry = static_cast<FontEntry&>(base);
    // Without a picture manager the load fails and leaves the error message as it was.
    if (mPictures == nullptr) return false;
    std::unique_ptr<QX::GP::Stream> stream = openResource(id, "FNT");
    if (stream == nullptr) {
        reportError(kMsgResourceMissing, "FNT", id);
        return false;
    }
    auto font = std::make_unique<Font>();
    if (!font->read(*stream)) {
        reportError(kMsgFontDamaged, "FNT", id);
        return false;
    }
    // Built after a complete read and stored last, so the entry never holds an unfinished font.
    font->build(mPictures);
    entry.font = std::move(font);
    return true;
}

} // namespace QX::KGL
