// Shared panel pictures: the registry and its clients, picture files (BMP and TGA, damaged ones),
// the picture list, structure icons shared by modules, the picture reference in module records
// (stored in full at its first use in a save, by path afterwards), older references, damaged
// references, and the TGA images checked against ImageMagick.
#include "EditTestSupport_test.h"
#include "ModuleCommands.h"
#include "PanelPictureTestSupport_test.h"
#include "PictureCommands.h"
#include "RecordMutation_test.h"
#include "TMessageText.h"
#include "testing/MessageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace modtest;
using namespace paneltest;

namespace sharedbmptest {

// Module records of this version use the reference form that begins with a presence word. Tests
// that need the older form, path and size followed by pixel words, pass 331 to Module() instead.
constexpr int32_t kVersion = 357;

// The picture registry is static and so outlives any one test. The fixture therefore requires it
// to be empty before and after each test body. Pictures are kept alive by their clients, here the
// modules that Module() makes, so a test that registers a client has to take it out again, either
// by hand or by letting its Held object go.
class SharedBmpTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so leftovers of an earlier test are
    // not blamed on this one.
    void SetUp() override { ASSERT_TRUE(TBmpManager::Records().empty()); }
    void TearDown() override {
        // Locals of the test body are gone by now, but the fixture's modules are not. A record
        // found here thus shows a registration that was not taken back, not a module still waiting
        // to be destroyed.
        EXPECT_TRUE(TBmpManager::Records().empty()) << "a picture outlived its clients";
        // Empties the registry even after a failure, so that the next test's SetUp does not fail
        // because of this one.
        TBmpManager::Clear();
    }

    // The fixture owns the module. The returned pointer stays valid while the vector grows,
    // because only the unique_ptrs move, not the modules they point to.
    TSModul* Module(int32_t version = kVersion) {
        modules.push_back(MakeLoose(&tree.ensemble, tree.top.get(), MT_Picture));
        modules.back()->mFileVersion = version;
        return modules.back().get();
    }

    // Declared before the modules and so destroyed after them: the modules were made with this
    // tree's ensemble and top module.
    Tree tree;
    std::vector<std::unique_ptr<TSModul>> modules;
};

// Writes the references of the pictures in one save.
std::vector<uint8_t> WriteRefs(const std::vector<IBmp*>& pictures, int32_t order = 0) {
    MemoryFile m;
    Create(m, order);
    // The marks tell which pictures the current save already holds in full. With marks left from
    // an earlier save, the first reference would be written by path alone. A picture listed twice
    // in one call gives one full reference and then one by path.
    TBmpManager::ClearWriteMarks();
    for (IBmp* picture : pictures)
        TBmpManager::WritePictureRef(m, picture);
    return Written(m);
}

void ExpectSamePixels(const IBmp& a, const IBmp& b) {
    // The sizes come first, since the loops run over the size of a and would otherwise ask b for
    // pixels it may not have. A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            ASSERT_EQ(a.getPixel(x, y), b.getPixel(x, y)) << x << "," << y;
}

TEST_F(SharedBmpTest, AReferenceWritesReadsAndWritesAgainByteIdentically) {
    struct Case {
        int32_t width, height;
        const char* file;
    };
    // "knob.v2.tga" shows that just the last dot ends the name, and the 0 x 0 picture that a
    // reference without pixels still carries its 18-byte TGA header.
    for (const Case& c : {Case{1, 1, "one.tga"}, Case{3, 2, "knob.v2.tga"}, Case{0, 0, "empty.tga"}}) {
        SCOPED_TRACE(c.file);
        const std::string path = WriteTgaFile(*PatternPicture(c.width, c.height), c.file);
        Held<TBitmapCtrlViewParams> source(Module());
        // LoadPicture makes a record that has no clients yet; SetPicture then registers the
        // module, which keeps the record alive.
        ASSERT_TRUE(source->SetPicture(TBmpManager::LoadPicture(path.c_str(), true)));
        // The stored TGA image has no place for a frame count, so the 5 expected after reading has
        // to travel in the properties record.
        TBmpManager::FindByPicture(source->GetPicture())->mpPicture->setFrameCount(5);
        const std::vector<uint8_t> bytes = WriteRefs({source->GetPicture()});

        // Presence, path, data flag 1, 1, name, the 33-byte properties record, the TGA image.
        const size_t name = 4 + 4 + path.size() + 4 + 4;
        const std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
        // Strings are stored as a 4-byte length and their characters, with no terminator. For
        // "knob.v2.tga" of 3 x 2 pixels the part from the name on takes 4 + 7 + 33 + 18 + 24 = 86
        // bytes, after 16 bytes plus the path.
        ASSERT_EQ(bytes.size(), name + 4 + stem.size() + 33 + 18 + 4u * c.width * c.height);
        // The low byte of the presence word: with order 0 the words are little-endian.
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[name - 8], 1); // data flag
        EXPECT_EQ(std::string(bytes.begin() + name + 4, bytes.begin() + name + 4 + stem.size()), stem);
        EXPECT_EQ(bytes[name + 4 + stem.size() + 33 + 2], 2);   // uncompressed true colour
        EXPECT_EQ(bytes[name + 4 + stem.size() + 33 + 16], 32); // bits per pixel

        Held<TBitmapCtrlViewParams> target(Module());
        MemoryFile m;
        Load(m, bytes);
        // Besides answering the picture, the call registers the given module as its client, which
        // the caller must undo once it has its own registration.
        IBmp* read = TBmpManager::ReadPictureRef(m, target->GetModule());
        ASSERT_NE(read, nullptr);
        EXPECT_NE(read, source->GetPicture()); // data flag 1 always makes its own record
        ExpectSamePixels(*read, *source->GetPicture());
        EXPECT_EQ(read->getFrameCount(), 5);
        // Two records now have the same path, and a search by path has to go on answering the
        // earlier one.
        EXPECT_EQ(TBmpManager::FindByPath(path.c_str())->mpPicture.get(), source->GetPicture());
        // The order matters: SetPicture registers the module a second time before the reader's
        // registration is dropped. The other way round, the record would lose its last client and
        // go, while read still points to its picture.
        target->SetPicture(read);
        TBmpManager::UnregisterClient(read, target->GetModule()); // the reader's registration
        // The new record has the same path, name, properties and pixels, and WriteRefs clears the
        // marks, so the full form comes out again.
        EXPECT_EQ(WriteRefs({read}), bytes);
    }
}

// Goes through whole module records rather than bare references: ten modules write into one
// stream, all of them are destroyed, and ten new ones read the stream back in the same order.
TEST_F(SharedBmpTest, OnePictureOfTenModulesIsStoredOnceAndSharedAgainAfterReading) {
    const std::string path = WriteTgaFile(*PatternPicture(4, 4), "shared.tga");
    std::vector<std::unique_ptr<Held<TBitmapCtrlViewParams>>> writers;
    IBmp* picture = TBmpManager::LoadPicture(path.c_str(), true);
    // One registration for each module: ten clients on a single record.
    for (int i = 0; i < 10; ++i) {
        writers.push_back(std::make_unique<Held<TBitmapCtrlViewParams>>(Module()));
        (*writers.back())->SetPicture(picture);
    }
    ASSERT_EQ(TBmpManager::Records().size(), 1u);
    EXPECT_EQ(TBmpManager::Records()[0]->GetClientCount(), 10);

    MemoryFile out;
    Create(out);
    // Cleared once for the whole save and not between the records. The mark that the first record
    // sets is what makes the later ones store the path alone.
    TBmpManager::ClearWriteMarks();
    std::vector<size_t> ends;
    for (auto& w : writers) {
        (*w)->Write(out);
        // The stream position after each record; the difference of two neighbours is the size of
        // one record.
        ends.push_back(static_cast<size_t>(out.getPosition()));
    }
    const std::vector<uint8_t> bytes = Written(out);
    // The size of the third record, which refers to the picture by path. The records after it must
    // have the same size, as they hold the same path and no pixels.
    const size_t byPath = ends[2] - ends[1];
    for (size_t i = 2; i < ends.size(); ++i)
        EXPECT_EQ(ends[i] - ends[i - 1], byPath) << i;
    // What the full form adds after its data flag: 4 for the word 1, 4 + 6 for the name with its
    // length, 33 for the properties, 18 for the TGA header and 64 for the 16 pixels, 129 bytes in
    // all.
    EXPECT_EQ(ends[0], byPath + 4 + 4 + 6 + 33 + 18 + 4 * 16); // 1, name "shared", properties, TGA
    // The pixels are in the stream once.
    const std::vector<uint8_t> tgaHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0};
    size_t found = 0;
    // The search looks for the 18-byte header of a 4 x 4 image of 32 bits per pixel. Stepping one
    // byte on after a match finds the next one even if it overlaps.
    for (auto it = bytes.begin();
         (it = std::search(it, bytes.end(), tgaHeader.begin(), tgaHeader.end())) != bytes.end(); ++it)
        ++found;
    EXPECT_EQ(found, 1u);

    // From here on picture dangles, since its record went with the last writer. The empty registry
    // also means that the readers below have to build the picture from the stream.
    writers.clear();
    EXPECT_TRUE(TBmpManager::Records().empty()); // the last client took the picture with it

    std::vector<std::unique_ptr<Held<TBitmapCtrlViewParams>>> readers;
    MemoryFile in;
    Load(in, bytes);
    // The readers are kept alive together on purpose. The records after the first hold just the
    // path, which finds the picture only while an earlier reader is still its client.
    for (int i = 0; i < 10; ++i) {
        readers.push_back(std::make_unique<Held<TBitmapCtrlViewParams>>(Module()));
        (*readers.back())->Read(in);
    }
    // One record again with ten clients: the registrations made while reading were taken back, or
    // the count would be higher.
    ASSERT_EQ(TBmpManager::Records().size(), 1u);
    EXPECT_EQ(TBmpManager::Records()[0]->GetClientCount(), 10);
    for (auto& r : readers)
        EXPECT_EQ((*r)->GetPicture(), (*readers[0])->GetPicture());

    MemoryFile again;
    Create(again);
    // Starts a new save. The marks of the first one belong to a record that is gone, and the first
    // reader's picture has to be written in full for the bytes to match.
    TBmpManager::ClearWriteMarks();
    for (auto& r : readers)
        (*r)->Write(again);
    EXPECT_EQ(Written(again), bytes);
}

// The 33 bytes of the properties record: an int, the transparency byte and seven more ints, 4 + 1
// + 28. The byte order affects the ints but not the single byte.
std::vector<uint8_t> Properties(bool bigEndian) {
    Bytes b;
    b.bigEndian = bigEndian;
    b.Int(1);
    b.data.push_back(1); // transparent
    b.Int(1).Int(2).Int(0).Int(0).Int(0).Int(0).Int(0);
    return b.data;
}

// An image as it lies in a reference, in either byte order. The pixels are taken as given, so the
// caller has to put their bytes in the matching order.
std::vector<uint8_t> Tga(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                         bool bigEndian) {
    // A width of 1 becomes 00 01 in big-endian order and 01 00 in little-endian order.
    auto w16 = [&](uint16_t v) {
        return bigEndian ? std::vector<uint8_t>{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}
                         : std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    std::vector<uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (auto v : {width, height}) {
        auto b = w16(v);
        t.insert(t.end(), b.begin(), b.end());
    }
    t.push_back(32);
    // Bit 5 of the descriptor puts the origin at the top left, so the first pixel of the data is
    // the one at (0, 0).
    t.push_back(0x20);
    t.insert(t.end(), pixels.begin(), pixels.end());
    return t;
}

TEST_F(SharedBmpTest, HandMadeReferencesOfEachFormReadAsTheirLayoutSays) {
    const std::string known = WriteTgaFile(*PatternPicture(2, 1), "known.tga");
    Held<TBitmapCtrlViewParams> owner(Module());
    // Keeps a record for the known path alive during the whole test, so that the cases stored by
    // path have something to find.
    owner->SetPicture(TBmpManager::LoadPicture(known.c_str(), true));
    const IBmp* knownPicture = owner->GetPicture();

    // A case expects one of three results: the known picture when same is set, no picture when
    // same is null and width is 0, or else a new picture of the given width and top left pixel.
    struct Case {
        const char* what;
        int32_t version;
        Bytes bytes;
        int32_t order;
        const IBmp* same; // the picture found, when by path
        int32_t width;    // of a new picture, 0 for none or by path
        uint32_t topLeft;
    };
    Bytes be;
    be.bigEndian = true;
    // In the byte-swapped image a pixel is stored as alpha, red, green, blue, so FF 11 22 33 reads
    // as 0xFF112233. The older form has no presence word and no data flag: path, width, height,
    // then width x height ARGB words. In its last case the width is 0, so no pixel words follow
    // and the path decides.
    const std::vector<Case> cases = {
        {"no picture", kVersion, Bytes().Int(0), 0, nullptr, 0, 0},
        {"data flag 0, known path", kVersion, Bytes().Int(1).Str(known).Int(0), 0, knownPicture, 0, 0},
        {"data flag 0, unknown path", kVersion, Bytes().Int(1).Str("nowhere.tga").Int(0), 0, nullptr, 0, 0},
        {"data flag 1 of a byte-swapped document: properties and image big-endian", kVersion,
         Bytes(be)
             .Int(1)
             .Str("mac.tga")
             .Int(1)
             .Int(1)
             .Str("mac")
             .Raw(Properties(true))
             .Raw(Tga(1, 1, {0xFF, 0x11, 0x22, 0x33}, true)),
         1, nullptr, 1, 0xFF112233u},
        {"before the TGA form: pixel words", 331,
         Bytes().Str("old.tga").Int(2).Int(1).Int(0x80102030u).Int(7), 0, nullptr, 2, 0x80102030u},
        {"before the TGA form: size 0 takes the path", 331, Bytes().Str(known).Int(0).Int(5), 0, knownPicture,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The version of the module selects the form that ReadPictureRef expects, not anything in
        // the bytes. Declared inside the loop, the reader gives up its picture before the next
        // case.
        Held<TBitmapCtrlViewParams> reader(Module(c.version));
        MemoryFile m;
        Load(m, c.bytes.data, c.order);
        IBmp* read = TBmpManager::ReadPictureRef(m, reader->GetModule());
        // The reference must be used up exactly. One that read too little or too much would shift
        // all that follows it in a module record.
        EXPECT_EQ(m.getPosition(), static_cast<int>(c.bytes.data.size()));
        if (c.same != nullptr) {
            EXPECT_EQ(read, c.same);
        } else if (c.width == 0) {
            EXPECT_EQ(read, nullptr);
        } else {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetWidth(), c.width);
            EXPECT_EQ(read->getPixel(0, 0), c.topLeft);
        }
        // Both known and new pictures come through here. For the known one the clients are then
        // the owner followed by the reader, so the reader is last in the list.
        if (read != nullptr) {
            reader->SetPicture(read); // the record's own registration; the reader's goes
            TBmpManager::UnregisterClient(read, reader->GetModule());
            EXPECT_EQ(TBmpManager::FindByPicture(read)->mClients.back(), reader->GetModule());
        }
    }
}

TEST_F(SharedBmpTest, DamagedReferencesReadOrAreRefusedAndNeverAllocateBeyondTheirBytes) {
    const std::string path = WriteTgaFile(*PatternPicture(3, 2), "sweep.tga");
    std::vector<uint8_t> good;
    {
        Held<TBitmapCtrlViewParams> source(Module());
        source->SetPicture(TBmpManager::LoadPicture(path.c_str(), true));
        // The same picture twice gives a full reference and one by path, so the damage reaches
        // both forms.
        good = WriteRefs({source->GetPicture(), source->GetPicture()});
    }
    // Makes the function that the sweep runs on each variant. It builds its own module instead of
    // calling Module(), which would pile up modules in the fixture. The reader is declared after
    // the module and so goes first, also when a refusal is thrown halfway, and no client is left
    // behind.
    auto read = [&](int32_t version) {
        return [this, version](MemoryFile& m) {
            auto module = MakeLoose(&tree.ensemble, tree.top.get(), MT_Picture);
            module->mFileVersion = version;
            Held<TBitmapCtrlViewParams> reader(module.get());
            // Two turns, as good holds two references.
            for (int i = 0; i < 2; ++i) {
                IBmp* picture = TBmpManager::ReadPictureRef(m, reader->GetModule());
                reader->SetPicture(picture);
                TBmpManager::UnregisterClient(picture, reader->GetModule());
            }
        };
    };
    const recordmutation::SweepCount count = recordmutation::Sweep(good, read(kVersion));
    // Both outcomes have to occur. If no variant read, or none was refused, the sweep would have
    // tried only one side of the reader.
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);

    // Sizes that the bytes cannot back: a TGA of 65535 x 65535, an older reference of 2^31-1 squared.
    struct Huge {
        const char* what;
        int32_t version;
        std::vector<uint8_t> bytes;
    };
    // 65535 x 65535 pixels of 4 bytes are 17,179,344,900 bytes, which no longer fits in 32 bits.
    // For 2^31-1 squared the byte count is 2^64 - 2^34 + 4, beyond a signed 64-bit number.
    // 0xFFFFFFFF is -1 as a signed width. The sizes therefore have to be compared with the bytes
    // present before any multiplication is relied on or memory taken.
    const Huge huge[] = {
        {"TGA", kVersion,
         Bytes()
             .Int(1)
             .Str("big.tga")
             .Int(1)
             .Int(1)
             .Str("big")
             .Raw(Properties(false))
             .Raw(Tga(65535, 65535, {}, false))
             .data},
        {"older pixel words", 331, Bytes().Str("big.tga").Int(0x7FFFFFFF).Int(0x7FFFFFFF).Int(0).data},
        {"older negative size", 331, Bytes().Str("big.tga").Int(0xFFFFFFFF).Int(5).data},
    };
    for (const Huge& h : huge) {
        SCOPED_TRACE(h.what);
        MemoryFile m;
        Load(m, h.bytes);
        // The reader has to throw. Catching std::logic_error alone does not prove a refusal, since
        // std::length_error, thrown by a container asked for too much, is one too; IsRefusal tells
        // them apart. A std::bad_alloc is no logic_error and would leave this handler, which fails
        // the test as well.
        try {
            read(h.version)(m);
            ADD_FAILURE() << "read";
        } catch (const std::logic_error& error) {
            EXPECT_TRUE(recordmutation::IsRefusal(error)) << error.what();
        }
        // Damage can turn such a reference into one that reads, so nothing is asked of the read
        // count.
        const recordmutation::SweepCount c = recordmutation::Sweep(h.bytes, read(h.version));
        EXPECT_GT(c.refused, 0);
    }
}

// GetPicture finds or loads the picture and registers the client in one call; UnregisterClient is
// its counterpart. The test follows one record from its first client to its last.
TEST_F(SharedBmpTest, ClientsShareAPictureUntilTheLastLeaves) {
    const std::string path = WriteTgaFile(*PatternPicture(1, 1), "clients.tga");
    TSModul* a = Module();
    TSModul* b = Module();
    IBmp* first = TBmpManager::GetPicture(path.c_str(), a);
    ASSERT_NE(first, nullptr);
    // The second request finds the record by its path and adds a client instead of loading the
    // file again.
    EXPECT_EQ(TBmpManager::GetPicture(path.c_str(), b), first);
    EXPECT_EQ(TBmpManager::GetPictureName(first), TStr("clients"));
    EXPECT_EQ(TBmpManager::GetPicturePath(first), TStr(path.c_str()));

    tessorn::testing::clearRecordedMessages();
    TBmpManager::UnregisterClient(first, Module()); // not a client: reported, nothing changes
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text,
              "ERROR: client not found from the client list!\n");
    TBmpManager::UnregisterClient(first, a);
    // b still holds the picture after a has left, so the record stays.
    ASSERT_EQ(TBmpManager::Records().size(), 1u);
    EXPECT_EQ(TBmpManager::Records()[0]->GetClientCount(), 1);
    // The last client takes the record with it, and first must not be used after this.
    TBmpManager::UnregisterClient(first, b);
    EXPECT_TRUE(TBmpManager::Records().empty());

    EXPECT_EQ(TBmpManager::GetPicture("", a), nullptr);
    // Cleared so that the single message counted below is the one about the missing file.
    tessorn::testing::clearRecordedMessages();
    EXPECT_EQ(TBmpManager::GetPicture("no such file.tga", a), nullptr);
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text, "Cannot open <no such file.tga> for reading.");
}

// The bytes as a file under the temporary folder; answers its path.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The name is fixed, so a file from an earlier run may be there; trunc removes its contents,
    // which could otherwise leave extra bytes behind a short case. The stream closes on return,
    // before the caller loads the file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(file.good()) << path;
    return path.string();
}

// Appends the low 16 bits, low byte first, and drops the rest: 0x8000 becomes 00 80.
void Le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x01020304 becomes 04 03 02 01.
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    Le16(out, v & 0xffff);
    Le16(out, v >> 16);
}

// A TGA header and `pixelBytes` bytes of pixels (byte i is i).
std::vector<uint8_t> Tga(int idLength, int mapType, int imageType, uint32_t width, uint32_t height, int depth,
                         size_t pixelBytes) {
    // The header fields are written as given, even if the rest does not bear them out: an idLength
    // of 4 adds no id bytes, and pixelBytes need not match the width and height. That is how the
    // damaged cases are made.
    std::vector<uint8_t> out = {static_cast<uint8_t>(idLength), static_cast<uint8_t>(mapType),
                                static_cast<uint8_t>(imageType)};
    // Colour map description and origin, all zero. With the three bytes before them they fill the
    // first 12 bytes, so the width starts at offset 12.
    out.insert(out.end(), 9, 0);
    Le16(out, width);
    Le16(out, height);
    out.push_back(static_cast<uint8_t>(depth));
    out.push_back(0x20);
    for (size_t i = 0; i < pixelBytes; ++i)
        out.push_back(static_cast<uint8_t>(i));
    return out;
}

// A BMP of the bit count whose rows (bottom-up, padded to 4 bytes for 24 bits) are `rows`.
std::vector<uint8_t> Bmp(const char* magic, int32_t width, int32_t height, int bitCount,
                         const std::vector<uint8_t>& rows, uint32_t dataOffset = 54) {
    // The file header takes 2 + 4 + 4 + 4 = 14 bytes and the info header 40, hence the usual data
    // offset of 54. A caller can pass another offset to make the header point elsewhere; the rows
    // still follow directly.
    std::vector<uint8_t> out = {static_cast<uint8_t>(magic[0]), static_cast<uint8_t>(magic[1])};
    Le32(out, static_cast<uint32_t>(54 + rows.size()));
    Le32(out, 0);
    Le32(out, dataOffset);
    Le32(out, 40);
    Le32(out, static_cast<uint32_t>(width));
    // A positive height means that the rows run from the bottom up.
    Le32(out, static_cast<uint32_t>(height));
    Le16(out, 1);
    Le16(out, static_cast<uint32_t>(bitCount));
    // Compression (0 is uncompressed), image size, two resolutions and two colour counts, 24 bytes
    // that complete the info header.
    for (int i = 0; i < 6; ++i)
        Le32(out, 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// The two tails begin with the bracket that closes the file name; the test puts the part before it
// together. They also tell it which of the two readers a case belongs to.
constexpr const char* kTgaMessage =
    ">.\nFile format must be uncompressed 32-bit (24-bit colour + alpha channel).";
constexpr const char* kBmpMessage = ">.\nFile format must be uncompressed 24 bit.";

// Files that do not read: each shows the reader's message once, gives no picture and registers
// nothing, through the loader as through a module's request for the path.
TEST_F(SharedBmpTest, DamagedPictureFilesGiveTheirMessageAndRegisterNothing) {
    // Two rows of two 24-bit pixels: 6 colour bytes and 2 of padding in each, 16 bytes in all.
    const std::vector<uint8_t> twoRows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // 2 x 2 pixels need 16 bytes; one is taken off, so the image is short by the least possible
    // amount.
    std::vector<uint8_t> tgaCut = Tga(0, 0, 2, 2, 2, 32, 16);
    tgaCut.pop_back();
    std::vector<uint8_t> bmpCut = Bmp("BM", 2, 2, 24, twoRows);
    bmpCut.pop_back();
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Most cases spoil a single thing. The 8-bit, run-length, mapped and image id files have more
    // than enough bytes, so their header alone must turn them away. Sides of 0x8000 are -32768 as
    // signed 16-bit numbers, and their product is positive again, so a look at the product would
    // not notice. The offset of 4000 lies beyond the 70 bytes of that file. "a-tga-named.bmp"
    // shows that the ending of the name, in either case, chooses the reader, not the contents.
    const Case cases[] = {
        {"empty.tga", {}, kTgaMessage},
        {"header-only.tga", Tga(0, 0, 2, 2, 2, 32, 0), kTgaMessage},
        {"header-cut.tga", std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0}, kTgaMessage},
        {"pixels-cut.tga", tgaCut, kTgaMessage},
        {"claims-65535-square.tga", Tga(0, 0, 2, 0xffff, 0xffff, 32, 64), kTgaMessage},
        {"negative-sides.tga", Tga(0, 0, 2, 0x8000, 0x8000, 32, 64), kTgaMessage},
        {"8-bit.tga", Tga(0, 0, 2, 2, 2, 8, 64), kTgaMessage},
        {"run-length.tga", Tga(0, 0, 10, 2, 2, 32, 64), kTgaMessage},
        {"colour-mapped.tga", Tga(0, 1, 1, 2, 2, 32, 64), kTgaMessage},
        {"with-image-id.tga", Tga(4, 0, 2, 2, 2, 32, 64), kTgaMessage},
        {"text.tga",
         std::vector<uint8_t>(std::begin("not a picture at all, only words"),
                              std::end("not a picture at all, only words")),
         kTgaMessage},
        {"empty.bmp", {}, kBmpMessage},
        {"not-bm.bmp", Bmp("XX", 2, 2, 24, twoRows), kBmpMessage},
        {"rows-cut.BMP", bmpCut, kBmpMessage},
        {"8-bit.bmp", Bmp("BM", 2, 2, 8, twoRows), kBmpMessage},
        {"claims-huge.bmp", Bmp("BM", 0x7fffffff, 0x7fffffff, 24, twoRows), kBmpMessage},
        {"offset-past-end.bmp", Bmp("BM", 2, 2, 24, twoRows, 4000), kBmpMessage},
        {"a-tga-named.bmp", Tga(0, 0, 2, 1, 1, 32, 4), kBmpMessage},
    };
    // One module serves all cases, because a request that fails must not make it a client.
    TSModul* module = Module();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = WriteFile(c.file, c.bytes);
        const std::string kind = std::string(c.message) == kTgaMessage ? "TGA" : "BMP";
        // The message names the file as the platform name spells it.
        const std::string expected =
            "Error reading " + kind + " file <" + QX::GP::FileName(path).path() + c.message;
        // The first pass loads directly, the second asks on behalf of the module. Messages are
        // cleared in each pass, so one shown twice on either way would be noticed.
        for (bool request : {false, true}) {
            tessorn::testing::clearRecordedMessages();
            IBmp* picture = request ? TBmpManager::GetPicture(path.c_str(), module)
                                    : TBmpManager::LoadPicture(path.c_str(), true);
            EXPECT_EQ(picture, nullptr);
            EXPECT_TRUE(TBmpManager::Records().empty());
            ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
            EXPECT_EQ(tessorn::testing::recordedMessages()[0].text, expected);
        }
    }
}

// Uncompressed 24- and 32-bit BMP files and 24- and 32-bit TGA files read to their pixels; the
// record keeps the path as given and is named after it.
TEST_F(SharedBmpTest, BmpAndTgaFilesReadToTheirPixels) {
    // Bottom-up rows: the second row of the file is the top one.
    const std::vector<uint8_t> rows24 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0,
                                         0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0, 0};
    // One pixel in each row, stored as blue, green, red, alpha. Rows of 32 bits need no padding.
    const std::vector<uint8_t> rows32 = {0x01, 0x02, 0x03, 0x80, 0x11, 0x12, 0x13, 0x40};
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> pixels; // top row first
    };
    // A pixel of 24 bits gets alpha 0xff: the file bytes 11 12 13 become 0xff131211. For the BMP
    // files the row stored last is expected first. The TGA bytes count up from 0, so the first
    // 24-bit pixel is 0xff020100; its rows are already stored top down.
    const Case cases[] = {
        {"rgb.bmp", Bmp("BM", 2, 2, 24, rows24), {0xff131211u, 0xff161514u, 0xff030201u, 0xff060504u}},
        {"argb.Bmp", Bmp("BM", 1, 2, 32, rows32), {0x40131211u, 0x80030201u}},
        {"rgb.tga", Tga(0, 0, 2, 2, 1, 24, 6), {0xff020100u, 0xff050403u}},
        {"argb.tga", Tga(0, 0, 2, 1, 1, 32, 4), {0x03020100u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = WriteFile(c.file, c.bytes);
        tessorn::testing::clearRecordedMessages();
        TSModul* module = Module();
        IBmp* picture = TBmpManager::GetPicture(path.c_str(), module);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
        const int32_t width = picture->GetWidth();
        ASSERT_EQ(static_cast<size_t>(width * picture->GetHeight()), c.pixels.size());
        // Turns the index into a position: with a width of 2, index 3 is the pixel at (1, 1).
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(picture->getPixel(static_cast<int32_t>(i) % width, static_cast<int32_t>(i) / width),
                      c.pixels[i])
                << i;
        EXPECT_EQ(TBmpManager::GetPicturePath(picture), TStr(path.c_str()));
        const std::string file = c.file;
        EXPECT_EQ(TBmpManager::GetPictureName(picture), TStr(file.substr(0, file.find('.')).c_str()));
        // The picture's one client leaves, so the record goes before the next file is read.
        TBmpManager::UnregisterClient(picture, module);
    }
}

// A file read without a record belongs to the caller; with one, the record is named by the file.
TEST_F(SharedBmpTest, LoadPictureFileMakesARecordOnlyWhenAsked) {
    const std::string path = WriteTgaFile(*PatternPicture(2, 3), "loose.tga");
    // With false nothing enters the registry and the caller must delete the picture, hence the
    // unique_ptr. With true the record owns it, and deleting it here as well would free it twice.
    std::unique_ptr<IBmp> loose(TBmpManager::LoadPictureFile(QX::GP::FileName(path), false));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetHeight(), 3);
    EXPECT_TRUE(TBmpManager::Records().empty());
    IBmp* kept = TBmpManager::LoadPictureFile(QX::GP::FileName(path), true);
    ASSERT_EQ(TBmpManager::Records().size(), 1u);
    EXPECT_EQ(TBmpManager::Records()[0]->mpPicture.get(), kept);
    EXPECT_EQ(TBmpManager::Records()[0]->GetClientCount(), 0);
    EXPECT_EQ(TBmpManager::GetPictureName(kept), TStr("loose"));
    TSModul* module = Module();
    // A record that never had a client does not go by itself. Adding one and taking it away again
    // removes it, as TearDown expects an empty registry.
    TBmpManager::RegisterClient(kept, module);
    TBmpManager::UnregisterClient(kept, module);
}

// A list with the form library list control's operations, as the picture page fills it.
struct FakeList {
    // What the list keeps for a row: the text of column 0, the number attached by the filler and
    // the selection. A data value of 0 marks a row that no filler has touched.
    struct Row {
        std::string text;
        intptr_t data = 0;
        bool selected = false;
    };
    // Answers the index of the new row, which the other operations take. They use at(), so an
    // index outside the list throws instead of writing elsewhere.
    int32_t addRow() {
        rows.emplace_back();
        return static_cast<int32_t>(rows.size()) - 1;
    }
    // Text for other columns is accepted and dropped.
    bool setCellText(int32_t row, int32_t column, const char* text, const char*) {
        if (column == 0) rows.at(static_cast<size_t>(row)).text = text;
        return true;
    }
    bool setRowData(int32_t row, intptr_t value) {
        rows.at(static_cast<size_t>(row)).data = value;
        return true;
    }
    // Leaves the other rows as they are, so the test has to deselect one row before it selects
    // another.
    void selectRow(int32_t row, bool select, bool, bool) {
        rows.at(static_cast<size_t>(row)).selected = select;
    }
    // The first selected row, or -1 when there is none.
    int32_t getSelectedRow() const {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].selected) return static_cast<int32_t>(i);
        return -1;
    }
    intptr_t getRowData(int32_t row) const { return rows.at(static_cast<size_t>(row)).data; }
    std::vector<Row> rows;
};

TEST_F(SharedBmpTest, ThePictureListShowsEveryRecordAndAnswersTheSelectedPicture) {
    TSModul* module = Module();
    IBmp* knob = TBmpManager::GetPicture(WriteTgaFile(*PatternPicture(1, 1), "knob.tga").c_str(), module);
    IBmp* back = TBmpManager::GetPicture(WriteTgaFile(*PatternPicture(2, 1), "back.tga").c_str(), module);
    // Replaces the name taken from the file, so the list shows "Background" and not "back".
    TBmpManager::SetPictureName(back, "Background");

    FakeList list;
    list.addRow(); // a row of the caller's stays in front
    // Appends a row for each record in registry order and selects the one of the picture passed
    // in. The caller's row keeps index 0, which puts knob at 1 and back at 2.
    TBmpManager::FillPictureList(list, back);
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[1].text, "knob");
    EXPECT_EQ(list.rows[2].text, "Background");
    EXPECT_EQ(list.getSelectedRow(), 2);
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), back);
    list.rows[2].selected = false;
    list.rows[1].selected = true;
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), knob);
    list.rows[1].selected = false;
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), nullptr) << "no row selected";
    list.rows[0].selected = true;
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), nullptr) << "a row that holds no record";

    // A record gone since the list was filled is no answer.
    list.rows[0].selected = false;
    list.rows[1].selected = true;
    // knob was registered once, so its record goes here while row 1 still carries the data of that
    // record. The answer has to depend on the records that exist now, not on what the row was
    // given.
    TBmpManager::UnregisterClient(knob, module);
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), nullptr);

    FakeList none;
    // Without a picture to mark, no row is selected; the single row is that of back.
    TBmpManager::FillPictureList(none, nullptr);
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.getSelectedRow(), -1);
    TBmpManager::UnregisterClient(back, module);
}

// Two macros that show one picture file as their structure icon share its record; it goes when
// the second of them is deleted and its deletion leaves the history.
TEST(SharedBmpModules, TwoStructuresShareOneIconUntilBothAreDeleted) {
    // This test does not use the fixture and so makes the check for an empty registry itself.
    ASSERT_TRUE(TBmpManager::Records().empty());
    {
        // The inner block destroys the structure, with its modules and history, before the
        // registry is cleared at the end.
        edittest::EditStructure s;
        TSModul* first = s.Create(MT_Macro);
        TSModul* second = s.Create(MT_Macro);
        const std::string path = WriteTgaFile(*PatternPicture(2, 2), "icon.tga");
        // As the picture page does: a record without clients, then the command.
        IBmp* icon = TBmpManager::LoadPicture(path.c_str(), true);
        s.undo().Execute(std::make_unique<SetMacroStructBmpCmd>(first, icon));
        s.undo().Execute(std::make_unique<SetMacroStructBmpCmd>(second, icon));
        // Drops the two commands from the history, so the clients counted next are those of the
        // two macros.
        s.undo().Clear();
        ASSERT_EQ(TBmpManager::Records().size(), 1u);
        EXPECT_EQ(TBmpManager::Records()[0]->GetClientCount(), 2);

        tessorn::testing::clearRecordedMessages();
        ModulDeleteCommand::doDelete(&s.ensemble, first, true);
        // A deletion in the history can still be undone and would need the icon again. The count
        // is therefore read only after the history is cleared and the pending objects are
        // released.
        s.undo().Clear();
        s.ensemble.ReleasePendingObjects();
        ASSERT_EQ(TBmpManager::Records().size(), 1u);
        EXPECT_EQ(TBmpManager::Records()[0]->GetClientCount(), 1);
        ModulDeleteCommand::doDelete(&s.ensemble, second, true);
        s.undo().Clear();
        s.ensemble.ReleasePendingObjects();
        EXPECT_TRUE(TBmpManager::Records().empty());
        // Leaving a record without being its client is reported, so the silence shows that each
        // registration was taken back no more than once.
        EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
    }
    TBmpManager::Clear();
}

TEST(SharedBmpName, IsThePathWithoutTypeDriveAndFolders) {
    // The last dot ends the name, and an empty path gives "?". One kind of separator is cut: in
    // "dir\sub/x" the backslash wins and the slash stays in the name, and in the first case it
    // wins over the colon. The colon counts when neither of the others is present.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\pics\\knob.v2.tga", "knob.v2"},
        {"knob", "knob"},
        {"", "?"},
        {"/home/user/pics/fader.tga", "fader"},
        {"HD:Pictures:lamp.tga", "lamp"},
        {"dir\\sub/x", "sub/x"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(SharedBmp::DeriveName(path), TStr(name)) << path;
}

// ImageMagick's side: the TGA of a record goes to TESSORN_PICTURE_OUT with its expected pixels
// (testdata/check_pictures.py runs identify and convert on it after this program), and TGA images
// that convert made from known pixels (testdata/make_pictures.py) load to those pixels.
TEST_F(SharedBmpTest, TgaImagesAgreeWithImageMagick) {
    const std::string fixtures = FolderFromEnv("TESSORN_PICTURE_FIXTURES");
    const std::string out = FolderFromEnv("TESSORN_PICTURE_OUT");
    // Fails rather than skips, so a run without the fixtures cannot pass for a comparison that
    // took place.
    if (fixtures.empty() || out.empty())
        GTEST_FAIL() << "run through ctest, which makes the pictures with src/mod/testdata/make_pictures.py";
    namespace fs = std::filesystem;
    std::ifstream expectedFile(fs::path(fixtures) / "pattern.argb", std::ios::binary);
    const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(expectedFile)),
                                        std::istreambuf_iterator<char>());
    // The width and height take 8 bytes, which must be there before they are indexed below.
    ASSERT_GE(expected.size(), 8u);
    // Takes the low two bytes of each little-endian 32-bit size, enough for sides up to 65535.
    const int32_t width = expected[0] | expected[1] << 8;
    const int32_t height = expected[4] | expected[5] << 8;
    ASSERT_EQ(expected.size(), 8u + 4u * width * height);
    // Puts pixel i together from its four bytes after the sizes, low byte first, whatever the byte
    // order of the machine: 33 22 11 FF gives 0xFF112233.
    auto word = [&](size_t i) {
        return static_cast<uint32_t>(expected[8 + 4 * i]) | static_cast<uint32_t>(expected[9 + 4 * i]) << 8 |
               static_cast<uint32_t>(expected[10 + 4 * i]) << 16 |
               static_cast<uint32_t>(expected[11 + 4 * i]) << 24;
    };
    // The same picture in both row orders. Both must give the same pixels at the same places, so a
    // reader that ignores the origin bit fails on one of them.
    for (const char* name : {"topdown.tga", "bottomup.tga"}) {
        SCOPED_TRACE(name);
        IBmp* picture = TBmpManager::LoadPicture((fs::path(fixtures) / name).string().c_str(), true);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetWidth(), width);
        ASSERT_EQ(picture->GetHeight(), height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                EXPECT_EQ(picture->getPixel(x, y), word(static_cast<size_t>(y * width + x))) << x << "," << y;
        // LoadPicture left a record without clients; registering and leaving again removes it
        // before the next file.
        TSModul* module = Module();
        TBmpManager::RegisterClient(picture, module);
        TBmpManager::UnregisterClient(picture, module);
    }

    // A record's picture: its TGA bytes, cut out of the record, and its pixels (ARGB words).
    const std::string path = WriteTgaFile(*PatternPicture(5, 3), "record.tga");
    Held<TBitmapCtrlViewParams> source(Module());
    source->SetPicture(TBmpManager::LoadPicture(path.c_str(), true));
    const std::vector<uint8_t> bytes = WriteRefs({source->GetPicture()});
    // The header and 15 pixels of 4 bytes, 78 bytes. The image is the last part of a full
    // reference, so it can be cut off from the end without decoding what comes before.
    const size_t tgaBytes = 18 + 4 * 5 * 3;
    fs::create_directories(out);
    std::ofstream tga(fs::path(out) / "record.tga", std::ios::binary);
    tga.write(reinterpret_cast<const char*>(bytes.data() + bytes.size() - tgaBytes),
              static_cast<std::streamsize>(tgaBytes));
    std::ofstream argb(fs::path(out) / "record.argb", std::ios::binary);
    // The same layout as pattern.argb, two size words and then the pixels with the top row first,
    // written in the byte order of the machine.
    const uint32_t size[2] = {5, 3};
    argb.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint32_t pixel = source->GetPicture()->getPixel(x, y);
            argb.write(reinterpret_cast<const char*>(&pixel), 4);
        }
    EXPECT_TRUE(tga.good() && argb.good());
}

} // namespace sharedbmptest
