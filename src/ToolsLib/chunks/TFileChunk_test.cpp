/*
 * Checks chunk trees and number conversions against bytes laid out by hand. Bytes, Chunk and Fmt16
 * build a file image, Tree reads it through a memory stream, and the tests compare tags, sizes and
 * fields with what the image holds. The images include sizes that are too long, chunks that are
 * cut short and tags that are incomplete, to pin down where reading is bounded and where it
 * throws. Writing is checked by reading the written bytes back.
 */
#include "TAudioFileUtilities.h"
#include "TFileChunk.h"
#include "WAVChunks.h"

#include "TInOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Little-endian chunk bytes, written by hand.
struct Bytes {
    std::string data;
    Bytes& Tag(const char* tag) {
        // The explicit length keeps zero bytes inside a tag, which the "fm\0 " case needs.
        data.append(tag, 4);
        return *this;
    }
    Bytes& Raw(const char* text, size_t n) {
        data.append(text, n);
        return *this;
    }
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v) {
        data.push_back(static_cast<char>(v));
        data.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    Bytes& Fill(size_t n, char c = 0) {
        data.append(n, c);
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data += other.data;
        return *this;
    }
};

// A negative declared size means the body's real length; any other value goes into the header as
// given, so a test can state a false size. No pad byte is added after an odd body: the caller
// appends it.
Bytes Chunk(const char* tag, const Bytes& body, int64_t declared = -1) {
    return Bytes()
        .Tag(tag)
        .U32(declared < 0 ? static_cast<uint32_t>(body.data.size()) : static_cast<uint32_t>(declared))
        .Append(body);
}

// The defaults give 44100 * 2 * 16 / 8 = 176400 bytes per second and 4 bytes per frame, in a chunk
// of 8 + 16 = 24 bytes.
Bytes Fmt16(uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16) {
    return Chunk("fmt ", Bytes()
                             .U16(1)
                             .U16(channels)
                             .U32(rate)
                             .U32(rate * channels * bits / 8)
                             .U16(static_cast<uint16_t>(channels * bits / 8))
                             .U16(bits));
}

// Reads a tree from the bytes; the stream lives with the result.
struct Tree {
    // The stream is attached to this copy's memory, so the copy is declared first: members are
    // destroyed in reverse order, and the bytes go last.
    std::string bytes;
    MemoryFile stream;
    std::unique_ptr<TFileChunk> root;
    explicit Tree(const Bytes& b) : bytes(b.data) {
        stream.attach(QX::GP::kModeRead, bytes.data(), static_cast<int>(bytes.size()));
        // An exception from here leaves the constructor, which is what the test of corrupt files
        // catches.
        root.reset(ReadRootChunk(stream));
    }
};

std::vector<std::string> TagsOf(const TFileChunk& chunk) {
    std::vector<std::string> tags;
    for (const TFileChunk* child : chunk.GetChildren())
        tags.push_back(child->GetTag().GetText());
    return tags;
}

} // namespace

TEST(TFileChunk, ATreeReadsWithItsTagsSizesAndOffsets) {
    Bytes body = Bytes().Tag("WAVE").Append(Fmt16());
    // "LIST" is not a tag the factory knows, so it is expected back as "unkw".
    body.Append(Chunk("LIST", Bytes().Fill(3), 3)).Fill(1); // odd size: the pad byte belongs to it
    body.Append(Chunk("smpl", Bytes().Fill(36 + 24)));
    body.Append(Chunk("data", Bytes().Fill(400)));
    Tree tree(Chunk("RIFF", body));
    ASSERT_TRUE(tree.root->IsContainer());
    EXPECT_FALSE(tree.root->IsBigEndian());
    EXPECT_EQ(TagsOf(*tree.root), (std::vector<std::string>{"fmt ", "unkw", "smpl", "data"}));
    EXPECT_EQ(tree.root->GetChildren()[1]->GetOwnSize(), 3u);
    EXPECT_EQ(static_cast<TRIFFChunk*>(tree.root.get())->GetFormType(), std::string("WAVE"));
    const TFileChunk* data = tree.root->FindChild("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetOwnSize(), 400u);
    // The terms are the root's header, the form type, "fmt " (8 + 16), "LIST" (8 + 3 + 1 pad),
    // "smpl" (8 + 60) and the header of "data" itself: 124.
    EXPECT_EQ(data->GetDataOffset(), 8 + 4 + 24 + 12 + 68 + 8);
    EXPECT_EQ(tree.root->GetTotalSize(), static_cast<int64_t>(body.data.size()));
    auto* fmt = static_cast<TWAVFormatChunk*>(tree.root->FindChild("fmt "));
    EXPECT_EQ(fmt->channels, 2);
    EXPECT_EQ(fmt->sampleRate, 44100u);
    EXPECT_EQ(fmt->bitsPerSample, 16);
    // The whole tag has to match, including its trailing space.
    EXPECT_EQ(tree.root->FindChild("fmt"), nullptr);

    // The tree's own operations: children are owned until removed.
    TFileChunk* smpl = tree.root->FindChild("smpl");
    // From here until AddChild the test alone holds the chunk; adding it again gives it back to
    // the tree, now behind "data".
    tree.root->RemoveChild(smpl);
    EXPECT_EQ(tree.root->FindChild("smpl"), nullptr);
    EXPECT_EQ(smpl->GetParent(), tree.root.get());
    tree.root->AddChild(smpl);
    EXPECT_EQ(TagsOf(*tree.root).back(), "smpl");
}

TEST(TFileChunk, SizesAreBoundedByTheContainerAndTheFile) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> tags;
        // Own size expected of the last child, after any cut to the room left.
        uint32_t lastOwnSize;
    };
    // In the first case 100 bytes remain of the 0xFFFFFFF0 declared. In the second the container
    // holds 4 + 24 + 8 + 20 = 56 bytes, so "data" gets 20 even though 500 more follow in the file.
    // The nested "RIFF" stays one closed chunk, so its inner "fmt " does not show among the tags.
    // The leftover "dat" and "da" are under 8 bytes and end the loop over the children.
    const Case cases[] = {
        {"root and data longer than the file",
         Chunk("RIFF", Bytes().Tag("WAVE").Append(Fmt16()).Tag("data").U32(0xFFFFFFF0u).Fill(100),
               0xFFFFFFFFu),
         {"fmt ", "data"},
         100},
        {"child longer than its container",
         Chunk("RIFF", Bytes().Tag("WAVE").Append(Fmt16()).Tag("data").U32(1000).Fill(20), 4 + 24 + 8 + 20)
             .Fill(500),
         {"fmt ", "data"},
         20},
        {"nested RIFF is an unknown chunk",
         Chunk(
             "RIFF",
             Bytes().Tag("WAVE").Append(Chunk("RIFF", Bytes().Tag("WAVE").Append(Fmt16()))).Append(Fmt16())),
         {"unkw", "fmt "},
         16},
        {"1 to 7 bytes after the last child end the container",
         Chunk("RIFF", Bytes().Tag("WAVE").Append(Fmt16()).Raw("dat", 3)),
         {"fmt "},
         16},
        {"tag cut short by the end of the file",
         Bytes().Tag("RIFF").U32(1000).Tag("WAVE").Append(Fmt16()).Raw("da", 2),
         {"fmt "},
         16},
        {"a zero byte ends a tag",
         Chunk("RIFF", Bytes().Tag("WAVE").Append(Chunk("fm\0 ", Bytes().Fill(4)))),
         {"unkw"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(c.file);
        EXPECT_EQ(TagsOf(*tree.root), c.tags);
        // Stops the case before back() is called on an empty vector.
        ASSERT_FALSE(tree.root->GetChildren().empty());
        EXPECT_EQ(tree.root->GetChildren().back()->GetOwnSize(), c.lastOwnSize);
    }
}

TEST(TFileChunk, DataThatDoNotFitTheirChunkAreCorrupt) {
    // In turn: no tag, a tag of 3 bytes, a container too small for its form type, a "fmt " of 8
    // bytes whose reader takes 16, a "smpl" of 20 whose reader takes at least 32, and a "fmt "
    // that declares 16 bytes where the file has 6 left.
    const Bytes cases[] = {
        Bytes(),
        Bytes().Raw("RIF", 3),
        Chunk("RIFF", Bytes().Raw("WA", 2)),
        Chunk("RIFF", Bytes().Tag("WAVE").Append(Chunk("fmt ", Bytes().Fill(8)))),
        Chunk("RIFF", Bytes().Tag("WAVE").Append(Chunk("smpl", Bytes().Fill(20)))),
        Bytes().Tag("RIFF").U32(100).Tag("WAVE").Tag("fmt ").U32(16).Fill(6),
    };
    for (const Bytes& file : cases) {
        SCOPED_TRACE(file.data.size());
        try {
            Tree tree(file);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "read";
        } catch (const std::logic_error& e) {
            // The two spaces surround the place of the path, which is empty for these streams in
            // memory.
            EXPECT_EQ(std::string(e.what()), "The file  seems to be corrupt !");
        }
    }
}

TEST(TFileChunk, ATreeWritesWhatItReads) {
    TRIFFChunk root;
    auto* fmt = new TWAVFormatChunk();
    // The default constructor leaves the own size at 0, while WriteData puts out 16 bytes; without
    // this line WriteChunk would find the position off and throw.
    fmt->SetOwnSize(16);
    fmt->channels = 1;
    fmt->sampleRate = 48000;
    fmt->bitsPerSample = 16;
    root.AddChild(fmt);
    root.AddChild(new TWAVSampleChunk(64, 100, 200, 1, 1));
    MemoryFile out;
    ASSERT_TRUE(out.create(QX::GP::kModeReadWrite, 0, 4096));
    root.WriteChunk(out);
    // Root header, form type, "fmt " and "smpl" with one loop: 104 bytes.
    ASSERT_EQ(out.getPosition(), 8 + 4 + 24 + 68);
    std::string bytes(static_cast<const char*>(out.getBlock()), static_cast<size_t>(out.getPosition()));
    Tree tree(Bytes{bytes});
    auto* smpl = static_cast<TWAVSampleChunk*>(tree.root->FindChild("smpl"));
    ASSERT_NE(smpl, nullptr);
    EXPECT_EQ(smpl->unityNote, 64u);
    ASSERT_EQ(smpl->loops.size(), 1u);
    EXPECT_EQ(smpl->loops[0].type, 1u);
    EXPECT_EQ(smpl->loops[0].start, 100u);
    // The constructor got 200 as the frame after the loop; the chunk stores the last frame inside
    // it.
    EXPECT_EQ(smpl->loops[0].end, 199u);
    EXPECT_EQ(static_cast<TWAVFormatChunk*>(tree.root->FindChild("fmt "))->sampleRate, 48000u);

    // A loop count beyond the chunk's size reads the loops that fit.
    Bytes many = Bytes().Fill(28).U32(1000000).U32(0);
    // The body is 36 bytes of header and two loops of 24, 84 in all, so (84 - 36) / 24 = 2 loops
    // are read despite the count of 1000000.
    for (int i = 0; i < 2; ++i)
        many.U32(0).U32(0).U32(10 * i).U32(10 * i + 5).U32(0).U32(0);
    Tree loops(Chunk("RIFF", Bytes().Tag("WAVE").Append(Chunk("smpl", many))));
    EXPECT_EQ(static_cast<TWAVSampleChunk*>(loops.root->FindChild("smpl"))->loops.size(), 2u);
}

TEST(TAudioFileUtilities, ExtendedNumbersConvertBothWays) {
    struct Case {
        double value;
        uint8_t bytes[10];
    };
    // One third has no finite binary form: its 53 significant bits fill the mantissa down to 0xA8
    // and the remaining bits are zero.
    const Case cases[] = {
        {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {48000.0, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-0.75, {0xBF, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.0 / 3.0, {0x3F, 0xFD, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xA8, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        uint8_t bytes[10];
        TAudioFileUtilities::DoubleToExtended80(c.value, bytes);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 10), 0);
        // The -0.0 case passes because its ten zero bytes read as +0, which compares equal to -0.
        EXPECT_EQ(TAudioFileUtilities::Extended80ToDouble(c.bytes), c.value);
    }
    // A value above 2^31 takes the branch that handles the top bit separately.
    EXPECT_EQ(TAudioFileUtilities::DoubleToUInt32(3000000000.0), 3000000000u);
    EXPECT_EQ(TAudioFileUtilities::UInt32ToDouble(3000000000u), 3000000000.0);
    // Every pattern reads as some double; the largest exponent beyond the range as an infinity.
    const uint8_t huge[10] = {0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    // The exponent field 0x7FFE is still an ordinary number, 2^16383, so the infinity comes from
    // ldexp overflowing and not from the branch for 0x7FFF.
    EXPECT_TRUE(std::isinf(TAudioFileUtilities::Extended80ToDouble(huge)));
}
