// Chunk trees of WAV and AIFF files. A chunk is a four-character tag, a 32-bit size and a body; a
// container ("RIFF", "FORM": only ever the root) holds a four-character form type followed by
// further chunks. The tree's byte order is that of the stream: the factory sets it from the root
// tag ("RIFF" little-endian, "FORM" big-endian) and every size and typed number goes through it.
//
// Reading is bounded by the file: a size is unsigned, an odd size is followed by a pad byte that
// the chunk steps over (its own size stays the odd size of its data), and a chunk
// never reaches past its container or the end of the file (a longer size is cut to what remains);
// a tag cut short by the end ends the container. A reader that needs more bytes than its chunk
// holds makes the file corrupt.
#pragma once

#include "TStr.h"

#include <cstdint>
#include <vector>

class TAudioFile;
class TInOut;

class TFileChunk {
public:
    TFileChunk() = default;
    TFileChunk(const TFileChunk&) = delete;
    TFileChunk& operator=(const TFileChunk&) = delete;
    // Destroys every child.
    virtual ~TFileChunk();

    // The chunk's own data (for a container its form type), at the stream's position.
    virtual void ReadData(TInOut&) {}
    virtual void WriteData(TInOut&) {}
    // Hands what the chunk holds to the audio file.
    virtual void ApplyTo(TAudioFile&) {}
    virtual bool IsContainer() const { return false; }
    virtual TStr GetTag() const = 0;
    // The parent's answer; false for a chunk without parent.
    virtual bool IsBigEndian() const;
    // The first child whose tag equals the text, or null.
    virtual TFileChunk* FindChild(const char* tag) const;
    // Appends the chunk; the tree owns it from then on.
    virtual void AddChild(TFileChunk* chunk);
    // Removes every occurrence without destroying it; its parent link stays.
    virtual void RemoveChild(TFileChunk* chunk);

    // Reads the rest of a chunk whose tag has just been read: size, own data and, for a container,
    // its children. limit is the most bytes its body may take (what remains of its container);
    // the end of the file limits it as well. Answers the bytes the body took. Throws "The file $1
    // seems to be corrupt !" when the chunk's data do not fit its size.
    int64_t ReadChunk(TInOut& file, int64_t limit);
    // Writes the chunk with its header and its subtree at the position (and a pad byte after an odd
    // size).
    void WriteChunk(TInOut& file);
    // ApplyTo, then the children's trees: with AppliesCommonChunkFirst a "COMM" child first, then
    // the others in file order (children appended meanwhile included).
    void ApplyChunkTree(TAudioFile& file);
    // Own size plus the extent of every child: the size field written.
    int64_t GetTotalSize() const;
    // Header, total size and the pad byte of an odd size: the bytes the chunk takes in its file.
    int64_t GetExtent() const;
    // Offset from the start of the file of the chunk's own data.
    int64_t GetDataOffset() const;

    uint32_t GetOwnSize() const { return ownSize_; }
    void SetOwnSize(uint32_t size) { ownSize_ = size; }
    TFileChunk* GetParent() const { return parent_; }
    const std::vector<TFileChunk*>& GetChildren() const { return children_; }

protected:
    // Bytes of the own data: without header and children.
    uint32_t ownSize_ = 0;

private:
    std::vector<TFileChunk*> children_;
    TFileChunk* parent_ = nullptr;
};

// A chunk whose data stay in the file: reading and writing step over them.
class TLargeFileChunk : public TFileChunk {
public:
    void ReadData(TInOut& file) override { SkipData(file); }
    void WriteData(TInOut& file) override { SkipData(file); }
    // Moves the stream by the own size.
    void SkipData(TInOut& file);
};

// The chunk of a tag the factory does not know: its tag is the text it was made with ("unkw").
class TUnknownFileChunk : public TLargeFileChunk {
public:
    explicit TUnknownFileChunk(const char* tag) : tag_(tag) {}
    TStr GetTag() const override { return tag_; }

private:
    TStr tag_;
};

// The WAV container: form type "WAVE", little-endian.
class TRIFFChunk : public TFileChunk {
public:
    TRIFFChunk();
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // Needs "fmt " and "data" children ("$1 is not a valid wavefile !"); without "smpl" the loop
    // is switched off.
    void ApplyTo(TAudioFile& file) override;
    bool IsContainer() const override { return true; }
    bool IsBigEndian() const override { return false; }
    TStr GetTag() const override { return "RIFF"; }

    const char* GetFormType() const { return formType_; }

private:
    char formType_[5] = "WAVE";
};

// Reads the next 4 bytes as a tag and makes the chunk of its class, with nothing else read; the
// caller owns it. root: "RIFF" and "FORM" make containers (and set the stream's byte order) only
// here; below the root they are unknown chunks. Null when fewer than 4 bytes remain.
TFileChunk* CreateFileChunk(TInOut& file, bool root);
// CreateFileChunk for the root, then its ReadChunk: the whole tree from the position. A file that
// does not begin with a whole chunk is corrupt.
TFileChunk* ReadRootChunk(TInOut& file);
