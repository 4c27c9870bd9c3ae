// The OSC writer and reader against independent peers: python's struct module (the bytes our
// writer must produce), oscsend and python3-liblo (datagrams our reader must parse), and
// malformed datagrams that must be refused without reading outside them.
#include "OscError.h"
#include "OscOversizeNotice.h"
#include "OscPacketReader.h"
#include "OscPacketWriter.h"

#include "src/base/TestFolders_test.h"
#include "testing/MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Fixture(const std::string& name) {
    std::string folder = testfolders::FromEnv("TESSORN_OSC_FIXTURES");
    if (folder.empty()) {
        ADD_FAILURE() << "TESSORN_OSC_FIXTURES is not set: run the tests through ctest, which writes the "
                         "files with OSC_tessorn/testdata/make_osc_fixtures.py first";
        return {};
    }
    std::ifstream in(std::filesystem::path(folder) / (name + ".bin"), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A reader over a copy of the bytes in a buffer of exactly their size (so ASan sees any read
// past the datagram), freed by the reader.
std::unique_ptr<OscPacketReader> ReaderOf(const Bytes& bytes) {
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    UdpAddress source;
    source.SetSpecial(1, 9000);
    return std::make_unique<OscPacketReader>(OscFreeWithStdFree, nullptr, copy, bytes.size(), source);
}

// The messages of a datagram: the address patterns ("" for a malformed one).
std::vector<std::string> Addresses(const Bytes& bytes) {
    auto reader = ReaderOf(bytes);
    std::vector<std::string> out;
    OscMessage m;
    while (reader->nextMessage(m))
        out.push_back(m.address != nullptr ? m.address : "");
    return out;
}

Bytes Written(OscPacketWriter& w, const unsigned char* buffer) {
    return Bytes(buffer, buffer + w.length());
}

// --- our packets equal python struct's -----------------------------------------------------------

TEST(OscPacketWriter, PacketsEqualStructWritersBytes) {
    struct Case {
        const char* fixture;
        void (*write)(OscPacketWriter&);
    };
    const Case cases[] = {
        {"struct_ping",
         [](OscPacketWriter& w) {
             w.reset();
             w.beginMessage("/__PING", 0);
             w.endMessage();
         }},
        {"struct_pong",
         [](OscPacketWriter& w) {
             w.reset();
             w.beginMessage("/__PONG", 1);
             w.addString("Tessorn-17");
             w.endMessage();
         }},
        {"struct_four_char_address",
         [](OscPacketWriter& w) {
             w.reset();
             w.beginMessage("/abc", 1);
             w.addFloat(0.5f);
             w.endMessage();
         }},
        {"struct_three_floats_bundle",
         [](OscPacketWriter& w) {
             w.beginBundle(0x0000000500000000ull);
             w.beginMessage("/osc/send", 3);
             w.addFloat(1.0f);
             w.addFloat(-2.5f);
             w.addFloat(440.0f);
             w.endMessage();
         }},
        {"struct_two_messages_bundle",
         [](OscPacketWriter& w) {
             w.beginBundle(0x123456789ABCDEF0ull);
             w.beginMessage("/abcde", 1);
             w.addString("abcd");
             w.endMessage();
             w.beginMessage("/x", 0);
             w.endMessage();
         }},
        // Time tags 0 and 1 are both written as 1, the largest as the one below it.
        {"struct_tag_zero_bundle",
         [](OscPacketWriter& w) {
             w.beginBundle(0);
             w.beginMessage("/t", 1);
             w.addFloat(3.0f);
             w.endMessage();
         }},
        {"struct_tag_max_bundle",
         [](OscPacketWriter& w) {
             w.beginBundle(0xFFFFFFFFFFFFFFFFull);
             w.beginMessage("/t", 1);
             w.addFloat(3.0f);
             w.endMessage();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        unsigned char buffer[256];
        OscPacketWriter w;
        w.begin(buffer, sizeof buffer);
        c.write(w);
        EXPECT_FALSE(w.failed());
        EXPECT_EQ(Written(w, buffer), Fixture(c.fixture));
    }
}

// --- packets that do not fit -----------------------------------------------------------------------

// An OSC Send with a long name and many inputs: the packet is refused as a whole, nothing is
// written past the slot, and the refusal is shown once through the message sink.
TEST(OscPacketWriter, PacketLargerThanSlotIsRefusedNotWrittenPastOrTruncated) {
    const std::string longName = "/" + std::string(126, 'n');
    struct Case {
        int floats;
        bool fits;
    };
    // 16 header + 4 size + 128 address + tags and values: 28 floats need 148 + 32 + 112 = 292 bytes.
    const Case cases[] = {{1, true}, {20, true}, {28, false}, {64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floats);
        unsigned char slot[256 + 16];
        std::memset(slot, 0xEE, sizeof slot);
        OscPacketWriter w;
        w.begin(slot, 256);
        w.beginBundle(5);
        w.beginMessage(longName.c_str(), c.floats);
        for (int i = 0; i < c.floats; ++i)
            w.addFloat(1.0f);
        EXPECT_EQ(w.endMessage(), c.fits);
        EXPECT_EQ(w.failed(), !c.fits);
        for (int i = 256; i < 256 + 16; ++i)
            ASSERT_EQ(slot[i], 0xEE) << "written past the slot at " << i;
        if (!c.fits) {
            EXPECT_EQ(w.length(), 0u);
        } else {
            auto reader = ReaderOf(Written(w, slot));
            OscMessage m;
            ASSERT_TRUE(reader->nextMessage(m));
            EXPECT_EQ(m.tagCount, c.floats);
        }
    }

    // More arguments than slots would overwrite the padding: refused too.
    unsigned char buffer[64];
    OscPacketWriter w;
    w.begin(buffer, sizeof buffer);
    w.reset();
    w.beginMessage("/a", 1);
    w.addFloat(1.0f);
    w.addFloat(2.0f);
    EXPECT_FALSE(w.endMessage());
    EXPECT_EQ(w.length(), 0u);
}

TEST(OscOversizeNotice, RefusalIsShownOnceThroughTheSink) {
    tessorn::testing::clearRecordedMessages();
    OscOversizeNotice notice;
    EXPECT_FALSE(notice.showPending());
    notice.note("/Send-long", 256);
    notice.note("/other", 256);
    EXPECT_TRUE(notice.showPending());
    EXPECT_FALSE(notice.showPending());
    const auto& shown = tessorn::testing::recordedMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "The OSC packet for /Send-long does not fit in a send slot of 256 bytes and is not sent.");
}

// --- peers' packets parse --------------------------------------------------------------------------

TEST(OscPacketReader, OscsendMessagesParse) {
    auto reader = ReaderOf(Fixture("oscsend_values"));
    EXPECT_FALSE(reader->isBundle());
    EXPECT_EQ(reader->timeTag(), kOscImmediately);
    OscMessage m;
    ASSERT_TRUE(reader->nextMessage(m));
    EXPECT_STREQ(m.address, "/oscsend/values");
    EXPECT_EQ(m.source.address, 0x7F000001u);
    EXPECT_EQ(m.source.port, 9000);
    ASSERT_EQ(m.tagCount, 3);
    EXPECT_EQ(m.nextInt(), 7);
    EXPECT_EQ(m.nextFloat(), 1.5f);
    EXPECT_STREQ(m.nextString(), "hello");
    EXPECT_THROW(m.nextFloat(), OSC::TParseError);
    EXPECT_FALSE(reader->nextMessage(m));

    auto none = ReaderOf(Fixture("oscsend_none"));
    ASSERT_TRUE(none->nextMessage(m));
    EXPECT_STREQ(m.address, "/oscsend/none");
    EXPECT_EQ(m.tagCount, 0);
    EXPECT_THROW(m.nextInt(), OSC::TParseError);
}

TEST(OscPacketReader, PythonLibloMessagesAndBundlesParse) {
    auto single = ReaderOf(Fixture("liblo_message"));
    OscMessage m;
    ASSERT_TRUE(single->nextMessage(m));
    EXPECT_STREQ(m.address, "/liblo/message");
    EXPECT_EQ(m.nextFloat(), 0.25f);
    EXPECT_EQ(m.nextInt(), -3);
    EXPECT_STREQ(m.nextString(), "text");

    auto bundle = ReaderOf(Fixture("liblo_bundle"));
    EXPECT_TRUE(bundle->isBundle());
    EXPECT_EQ(bundle->timeTag() >> 32, 1000u);
    ASSERT_TRUE(bundle->nextMessage(m));
    EXPECT_STREQ(m.address, "/liblo/first");
    EXPECT_EQ(m.timeTag, bundle->timeTag());
    ASSERT_EQ(m.tagCount, 3);
    EXPECT_EQ(m.nextFloat(), 1.0f);
    EXPECT_EQ(m.nextFloat(), 2.0f);
    EXPECT_EQ(m.nextFloat(), 3.0f);
    ASSERT_TRUE(bundle->nextMessage(m));
    EXPECT_STREQ(m.address, "/liblo/second");
    EXPECT_STREQ(m.nextString(), "abc");
    EXPECT_FALSE(bundle->nextMessage(m));
}

TEST(OscPacketReader, TimeTagsAreClampedOnReading) {
    auto zero = ReaderOf(Bytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(zero->isBundle());
    EXPECT_EQ(zero->timeTag(), kOscImmediately);
    OscMessage m;
    EXPECT_FALSE(zero->nextMessage(m));
    Bytes max(16, 0xFF);
    std::memcpy(max.data(), "#bundle", 8);
    EXPECT_EQ(ReaderOf(max)->timeTag(), kOscLatestTimeTag);
    // 15 bytes beginning "#bundle" are a plain message that yields nothing.
    auto short15 = ReaderOf(Bytes(max.begin(), max.begin() + 15));
    EXPECT_FALSE(short15->isBundle());
    EXPECT_FALSE(short15->nextMessage(m));
}

// --- malformed datagrams -------------------------------------------------------------------------

Bytes Cat(std::initializer_list<std::string> parts) {
    Bytes out;
    for (const std::string& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Word(std::uint32_t v) {
    unsigned char b[4];
    WriteBigEndian32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}

const std::string kBundleHead = std::string("#bundle\0", 8) + Word(0) + Word(2);
const std::string kGood = std::string("/ok\0,f\0\0", 8) + Word(0x3F800000);

TEST(OscPacketReader, MalformedDatagramsAreRefusedWithinTheirBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> addresses; // "" for a message without an address pattern
        int firstTagCount;                  // of the first message, when there is one
    };
    const Case cases[] = {
        {"empty", {}, {}, -1},
        {"no slash", Cat({std::string("abc\0", 4)}), {}, -1},
        {"address without zero", Cat({"/abc"}), {""}, -1},
        {"address padding cut off", Cat({std::string("/abcd\0", 6)}), {""}, -1},
        {"junk after the address", Cat({std::string("/ab\0", 4), std::string("/a\0x", 4)}), {"/ab"}, -1},
        {"bad padding byte", Cat({std::string("/a\0x", 4)}), {""}, -1},
        {"no type tags", Cat({std::string("/abc\0\0\0\0", 8)}), {"/abc"}, -1},
        {"type tags without ','", Cat({std::string("/ab\0xf\0\0", 8)}), {"/ab"}, -1},
        {"type tags without zero", Cat({std::string("/ab\0,fff", 8)}), {"/ab"}, -1},
        {"type tags padding not zero", Cat({std::string("/ab\0,f\0x", 8)}), {"/ab"}, -1},
        {"good", Cat({kGood}), {"/ok"}, 1},
        {"bundle element size past the end",
         Cat({kBundleHead, Word(12), kGood, Word(400), kGood}),
         {"/ok"},
         1},
        {"bundle element size cut",
         Cat({kBundleHead, Word(12), kGood, Word(12), kGood.substr(0, 6)}),
         {"/ok"},
         1},
        {"bundle size field cut", Cat({kBundleHead, Word(12), kGood, std::string("\0\0", 2)}), {"/ok"}, 1},
        {"nested bundle ends the walk", Cat({kBundleHead, Word(16), kBundleHead, Word(12), kGood}), {}, -1},
        {"bundle element not a message", Cat({kBundleHead, Word(4), "xxxx", Word(12), kGood}), {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Addresses(c.bytes), c.addresses);
        auto reader = ReaderOf(c.bytes);
        OscMessage m;
        if (reader->nextMessage(m)) {
            EXPECT_EQ(m.tagCount, c.firstTagCount);
            if (m.tagCount < 0) {
                EXPECT_THROW(m.nextFloat(), OSC::TParseError);
            }
        }
    }
}

// An element's message is read only up to the element's end: the bytes of the next element are
// not taken as its arguments or as the end of its texts.
TEST(OscPacketReader, BundleElementIsParsedOnlyWithinItsSize) {
    // Element 1 claims 8 bytes: its address and a type-tag string "fff" that is cut off by the
    // element's end; element 2 follows with the bytes that would complete it.
    Bytes b = Cat({kBundleHead, Word(8), std::string("/ab\0,fff", 8), Word(12), kGood});
    auto reader = ReaderOf(b);
    OscMessage m;
    ASSERT_TRUE(reader->nextMessage(m));
    EXPECT_STREQ(m.address, "/ab");
    EXPECT_EQ(m.tagCount, -1);
    ASSERT_TRUE(reader->nextMessage(m));
    EXPECT_STREQ(m.address, "/ok");

    // Element 1 holds ",f" but no value inside its size: reading the float fails instead of
    // taking the next element's size field.
    Bytes c = Cat({kBundleHead, Word(8), std::string("/a\0\0,f\0\0", 8), Word(12), kGood});
    auto second = ReaderOf(c);
    ASSERT_TRUE(second->nextMessage(m));
    EXPECT_EQ(m.tagCount, 1);
    EXPECT_THROW(m.nextFloat(), OSC::TParseError);

    // A string argument whose zero lies only in the next element.
    Bytes d = Cat({kBundleHead, Word(12), std::string("/a\0\0,s\0\0abcd", 12), Word(12), kGood});
    auto third = ReaderOf(d);
    ASSERT_TRUE(third->nextMessage(m));
    EXPECT_THROW(m.nextString(), OSC::TParseError);
}

TEST(OscMessage, ArgumentReadsCheckTagsBytesAndPadding) {
    struct Case {
        const char* name;
        std::string bytes;
        char read; // 'i', 'f' or 's'
        bool ok;
    };
    const Case cases[] = {
        {"int", std::string("/a\0\0,i\0\0", 8) + Word(5), 'i', true},
        {"int cut", std::string("/a\0\0,i\0\0\0\0", 10), 'i', false},
        {"float as int", std::string("/a\0\0,f\0\0", 8) + Word(5), 'i', false},
        {"unknown tag", std::string("/a\0\0,h\0\0", 8) + Word(5), 'f', false},
        {"string", std::string("/a\0\0,s\0\0abc\0", 12), 's', true},
        {"string unterminated", std::string("/a\0\0,s\0\0abcd", 12), 's', false},
        {"string padding cut", std::string("/a\0\0,s\0\0abcd\0", 13), 's', false},
        {"string padding not zero", std::string("/a\0\0,s\0\0ab\0x", 12), 's', false},
        {"string with no bytes", std::string("/a\0\0,s\0\0", 8), 's', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = ReaderOf(Bytes(c.bytes.begin(), c.bytes.end()));
        OscMessage m;
        ASSERT_TRUE(reader->nextMessage(m));
        auto read = [&] {
            if (c.read == 'i') m.nextInt();
            if (c.read == 'f') m.nextFloat();
            if (c.read == 's') m.nextString();
        };
        if (c.ok) {
            EXPECT_NO_THROW(read());
        } else {
            EXPECT_THROW(read(), OSC::TParseError);
        }
    }
}

} // namespace
