// The picture and font managers: resource ids turned into shared objects, loaded on first use,
// freed with their last user, and primed from index resources ("PM" lists pictures with the
// properties to give them, "FM" lists fonts).
#pragma once

#include "Picture_UIA.h"
#include "Streams/Stream_GP.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace QX::KGL {

class Font;
class ResourceManager;

// What both managers share: the open flag, the entries by id (ascending) and their use counts, the
// index resources and the resource source.
class ResourceManagerBase {
public:
    class Entry {
    public:
        virtual ~Entry() = default;
        // The entry's record in an index; a short read shows in the stream's state.
        virtual bool readRecord(QX::GP::Stream& stream) = 0;
        virtual void writeRecord(QX::GP::Stream& stream) const = 0;
        // The bytes of the record, checked against what remains before it is read.
        virtual int32_t recordBytes() const = 0;
        virtual bool isLoaded() const = 0;
        // Deletes the loaded object.
        virtual void unload() = 0;
        int32_t useCount = 0;
    };

    // source: where the index, picture and font resources come from (null: the program's own).
    explicit ResourceManagerBase(ResourceManager* source);
    // Closes when open.
    virtual ~ResourceManagerBase();
    ResourceManagerBase(const ResourceManagerBase&) = delete;
    ResourceManagerBase& operator=(const ResourceManagerBase&) = delete;

    // Id 0: open with no index. Otherwise open exactly when the index resource exists and reads
    // whole; entries read before a damage stay.
    virtual bool open(int32_t indexId);
    // A further index into an open manager; false when closed, for id 0, or when the index is
    // missing or damaged.
    virtual bool addIndex(int32_t indexId);
    // Deletes every entry with its object.
    virtual void close();
    // Counts one use less; deletes the object when none is left. True for an unknown id and when
    // the count is 0.
    virtual bool release(int32_t id);
    // Version 2 or lower: nothing to read. Otherwise the count and the entries; false at the first
    // entry the remaining bytes cannot hold.
    virtual bool readIndex(QX::GP::Stream& stream);
    // Version 3, the count, then each entry's id and record in ascending id order.
    virtual bool writeIndex(QX::GP::Stream& stream);
    virtual const char* indexType() const = 0;

    bool isOpen() const { return mOpen; }
    // The entry of the id, or null.
    const Entry* findEntry(int32_t id) const;
    size_t getEntryCount() const { return mEntries.size(); }
    // The message of the last index or resource that was missing or damaged (empty: none).
    const std::string& getError() const { return mError; }

protected:
    // Finds or creates the entry, loads its object when it has none, and counts the use.
    Entry& acquireEntry(int32_t id);
    virtual std::unique_ptr<Entry> createEntry() = 0;
    // Loads the object of the id into the entry; false when it cannot be had.
    virtual bool createObject(Entry& entry, int32_t id) = 0;
    std::unique_ptr<QX::GP::Stream> openResource(int32_t id, const char* typeName);
    // The message id with the resource's type name and id.
    void reportError(unsigned messageId, const char* typeName, int32_t id);

private:
    bool readIndexResource(int32_t indexId);

    bool mOpen = false;
    ResourceManager* mSource;
    std::map<uint32_t, std::unique_ptr<Entry>> mEntries;
    std::string mError;
};

// Pictures from "PICTURE" resources (uncompressed TGA).
class PictureManager : public ResourceManagerBase {
public:
    using Object = QX::UIA::Picture;

    explicit PictureManager(ResourceManager* source = nullptr) : ResourceManagerBase(source) {}
    ~PictureManager() override = default;

    // The shared picture of the id (null when it cannot be read); the use counts either way.
    QX::UIA::Picture* acquire(int32_t id);
    const char* indexType() const override { return "PM"; }
    // The properties the entry of the id gives its picture, or null without entry.
    const QX::UIA::PictureProperties* getProperties(int32_t id) const;

protected:
    std::unique_ptr<Entry> createEntry() override;
    bool createObject(Entry& entry, int32_t id) override;
};

// Fonts from "FNT" resources, their glyph pictures from the picture manager.
class FontManager : public ResourceManagerBase {
public:
    using Object = Font;

    explicit FontManager(PictureManager* pictures, ResourceManager* source = nullptr)
        : ResourceManagerBase(source), mPictures(pictures) {}
    // Closes here, while the fonts can still release their pictures.
    ~FontManager() override;

    // The shared font of the id (null when it cannot be read); the use counts either way.
    Font* acquire(int32_t id);
    const char* indexType() const override { return "FM"; }
    PictureManager* getPictureManager() const { return mPictures; }

protected:
    std::unique_ptr<Entry> createEntry() override;
    bool createObject(Entry& entry, int32_t id) override;

private:
    PictureManager* mPictures;
};

} // namespace QX::KGL
