/*
 * Reads, measures, writes and applies a tree of chunks. Reading starts at the root: ReadChunk
 * bounds a body, lets the virtual ReadData take the own data, then creates and reads children
 * until the container is used up. Sizes and offsets are not stored but summed from ownSize_ over
 * the tree, so each own size has to be right before a chunk is measured or written. ApplyChunkTree
 * finally hands the contents to the audio file, parents before children.
 */
#include "TFileChunk.h"

#include "AudioFileMessages.h"
#include "TAudioFile.h"
#include "ByteOrder.h"
#include "TInOut.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

int64_t Position(TInOut& file) {
    return file.GetStorage()->getPosition();
}

void MoveTo(TInOut& file, int64_t position) {
    file.GetStorage()->setPosition(static_cast<int>(position), QX::GP::kSeekStart);
}

} // namespace

TFileChunk::~TFileChunk() {
    for (TFileChunk* child : children_)
        delete child;
}

bool TFileChunk::IsBigEndian() const {
    return parent_ != nullptr && parent_->IsBigEndian();
}

TFileChunk* TFileChunk::FindChild(const char* tag) const {
    for (TFileChunk* child : children_)
        if (std::strcmp(child->GetTag().GetText(), tag) == 0) return child;
    return nullptr;
}

void TFileChunk::AddChild(TFileChunk* chunk) {
    children_.push_back(chunk);
    chunk->parent_ = this;
}

void TFileChunk::RemoveChild(TFileChunk* chunk) {
    children_.erase(std::remove(children_.begin(), children_.end(), chunk), children_.end());
}

int64_t TFileChunk::GetTotalSize() const {
    int64_t total = ownSize_;
    for (const TFileChunk* child : children_)
        total += child->GetExtent();
    return total;
}

// A chunk with 3 bytes of data takes 8 + 3 + 1 = 12 bytes.
int64_t TFileChunk::GetExtent() const {
    const int64_t total = GetTotalSize();
    return 8 + total + (total & 1);
}

// Counts from a root at offset 0, so the first child of a "RIFF" has its data at 8 + 4 + 8 = 20. A
// later child also adds the extents of the siblings before it, so changing their sizes moves it.
int64_t TFileChunk::GetDataOffset() const {
    if (parent_ == nullptr) return 8;
    int64_t offset = parent_->GetDataOffset() + parent_->ownSize_;
    for (const TFileChunk* sibling : parent_->children_) {
        if (sibling == this) break;
        offset += sibling->GetExtent();
    }
    return offset + 8;
}

int64_t TFileChunk::ReadChunk(TInOut& file, int64_t limit) {
    uint32_t declared = 0;
    if (file.Read(&declared, 4) == 4) SwapBytes4(reinterpret_cast<int32_t*>(&declared), file.GetByteOrder());
    // The pad byte after an odd size belongs to the chunk's extent but not to its data (an 8-bit
    // "data" chunk of 441 bytes holds 441 samples); no chunk reaches past its container or the end
    // of the file.
    const int64_t start = Position(file);
    // MoveTo takes positions as int, so the body must also end within the int32 range.
    const int64_t inFile = std::min<int64_t>(file.RemainingBytes(), INT32_MAX - start);
    const int64_t room = std::min(limit, inFile < 0 ? int64_t{0} : inFile);
    // The sum is made in 64 bits: a declared 0xFFFFFFFF plus its pad byte would wrap to 0 in 32.
    const int64_t size = std::min(int64_t{declared} + (declared & 1), room);
    const int64_t dataSize = std::min(int64_t{declared}, room);
    if (IsContainer()) {
        if (size < 4) ThrowCorruptFile(file);
        ReadData(file);
        ownSize_ = 4;
        int64_t remaining = size - 4;
        // Fewer than 8 bytes cannot hold a tag and a size; they are stepped over at the end.
        while (remaining >= 8) {
            TFileChunk* child = CreateFileChunk(file, false);
            if (child == nullptr) break;
            // The child joins the tree before its body is read, so if that throws, deleting the
            // root frees it too.
            AddChild(child);
            remaining -= child->ReadChunk(file, remaining - 8) + 8;
        }
    } else {
        // Set before ReadData, because readers such as SkipData and the "smpl" chunk rely on the
        // own size, already cut to the room there is.
        ownSize_ = static_cast<uint32_t>(dataSize);
        file.ClearFailed();
        ReadData(file);
        // A reader may stop early, since the move below skips the rest, but it may not pass the
        // end of its data.
        if (file.IsFailed() || Position(file) > start + dataSize) ThrowCorruptFile(file);
    }
    MoveTo(file, start + size);
    return size;
}

void TFileChunk::WriteChunk(TInOut& file) {
    const int64_t total = GetTotalSize();
    if (total > UINT32_MAX) ThrowCorruptFile(file);
    file.Write(GetTag().GetText(), 4);
    file << static_cast<int>(static_cast<uint32_t>(total));
    const int64_t start = Position(file);
    WriteData(file);
    for (TFileChunk* child : children_)
        child->WriteChunk(file);
    // Fails when a WriteData moved the stream by anything other than its own size, which would
    // make the size fields and offsets wrong.
    if (Position(file) != start + total) ThrowCorruptFile(file);
    if (total & 1) file << char{0};
}

void TFileChunk::ApplyChunkTree(TAudioFile& file) {
    ApplyTo(file);
    TFileChunk* common = file.AppliesCommonChunkFirst() ? FindChild("COMM") : nullptr;
    if (common != nullptr) common->ApplyChunkTree(file);
    // By index: a chunk may append children to the tree while it is applied.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i] != common && std::strcmp(children_[i]->GetTag().GetText(), "COMM") != 0)
            children_[i]->ApplyChunkTree(file);
}

void TLargeFileChunk::SkipData(TInOut& file) {
    MoveTo(file, Position(file) + ownSize_);
}

TRIFFChunk::TRIFFChunk() {
    ownSize_ = 4;
}

void TRIFFChunk::ReadData(TInOut& file) {
    file.Read(formType_, 4);
}

void TRIFFChunk::WriteData(TInOut& file) {
    file.Write(formType_, 4);
}

void TRIFFChunk::ApplyTo(TAudioFile& file) {
    // ApplyChunkTree calls this before any child is applied, so a file lacking either chunk is
    // refused before its format reaches the audio file.
    if (FindChild("fmt ") == nullptr || FindChild("data") == nullptr)
        ThrowAudioFileMessage(kMsgNotAWaveFile, StreamPath(file.GetFile()));
    if (FindChild("smpl") == nullptr) file.SetLoopOn(0);
}

TFileChunk* ReadRootChunk(TInOut& file) {
    TFileChunk* root = CreateFileChunk(file, true);
    if (root == nullptr) ThrowCorruptFile(file);
    try {
        root->ReadChunk(file, INT32_MAX);
    } catch (...) {
        // Also frees the children read so far, which the root already owns.
        delete root;
        throw;
    }
    return root;
}
