/*
 * Checks the picture and font managers, the ResourceManager that opens them as a pair, and the
 * container's ownership of form managers. Most tests use a fixture of in-memory resources: opening
 * reads the indexes, acquiring loads an object, and releasing or closing frees it. Errors are
 * compared as whole composed texts. One test opens the program's real resources instead, and the
 * container tests read none.
 */
#include "Font_KGL.h"
#include "FormManager_KGL.h"
#include "KglMessages.h"
#include "KglTestResources_test.h"
#include "ResourceManager_KGL.h"
#include "TMessageText.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdlib>

namespace {

using namespace kgltest;
using QX::KGL::FontManager;
using QX::KGL::PictureManager;

// Type name as argument 1 and id as argument 2, as reportError() fills them, so a test can compare
// getError() with the exact text.
std::string Message(unsigned id, const char* type, int32_t resourceId) {
    TMessageText text(id);
    text.SetArg(1, TStr(type));
    text.SetArg(2, TStr(std::to_string(resourceId).c_str()));
    return text.Compose().GetText();
}

// A 4 x 2 picture, its first pixel half transparent when asked.
QX::UIA::Picture SmallPicture(bool transparent) {
    QX::UIA::Picture picture;
    picture.create(4, 2);
    picture.fill(0xff102030u);
    if (transparent) picture.setPixel(0, 0, 0x80102030u);
    return picture;
}

// A "PM" index listing the ids, each with frame count 3 and not transparent.
Bytes PictureIndex(const std::vector<int32_t>& ids) {
    Writer w;
    w.i32(3).i32(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        Properties(w.i32(id), false, 3);
    return w.bytes;
}

// Each entry is its id and one zero value, 8 bytes, after 8 bytes of version and count: two ids
// make 24 bytes.
Bytes FontIndex(const std::vector<int32_t>& ids) {
    Writer w;
    w.i32(3).i32(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        w.i32(id).i32(0);
    return w.bytes;
}

// Tests rely on what is left out here: font 2 is listed but has no resource, picture 30 has a
// resource but is in no index, and picture indexes 5 and 9 and font index 7 do not exist. The
// fixture is built anew for each test, so a resource that one test replaces does not reach
// another.
struct Resources : ::testing::Test {
    void SetUp() override {
        res.put("PM", 1, PictureIndex({26, 27}));
        res.put("PM", 2, PictureIndex({40}));
        res.put("FM", 1, FontIndex({1, 2}));
        res.put("FM", 2, FontIndex({3}));
        res.put("PICTURE", 26, TgaBytes(SmallPicture(true)));
        res.put("PICTURE", 30, TgaBytes(SmallPicture(true)));
        res.put("PICTURE", 101, TgaBytes(ProportionalStrip(Widths({}), 5)));
        res.put("FNT", 1, FontRecord(101));
    }
    void TearDown() override { res.close(); }
    MemoryResources res;
};

TEST_F(Resources, OpenMakesBothManagersOrNone) {
    struct Case {
        int32_t pictureIndex, fontIndex;
        bool opens;
        std::string error;
    };
    // In the last case the picture index opens and only the font index is missing; the picture
    // manager must be gone all the same.
    const Case cases[] = {
        {0, 0, true, ""},
        {1, 1, true, ""},
        {5, 1, false, Message(QX::KGL::kMsgResourceMissing, "PM", 5)},
        {1, 7, false, Message(QX::KGL::kMsgResourceMissing, "FM", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pictureIndex << "," << c.fontIndex);
        EXPECT_EQ(res.open(c.pictureIndex, c.fontIndex), c.opens);
        EXPECT_EQ(res.isOpen(), c.opens);
        EXPECT_EQ(res.getPictureManager() != nullptr, c.opens);
        EXPECT_EQ(res.getFontManager() != nullptr, c.opens);
        EXPECT_EQ(res.getError(), c.error);
        if (c.opens && c.pictureIndex == 1) {
            EXPECT_EQ(res.getPictureManager()->getEntryCount(), 2u);
            EXPECT_EQ(res.getFontManager()->getEntryCount(), 2u);
        }
        res.close();
        EXPECT_FALSE(res.isOpen());
    }
}

TEST_F(Resources, OpenTwiceKeepsTheManagers) {
    ASSERT_TRUE(res.open(1, 1));
    PictureManager* pictures = res.getPictureManager();
    // Neither index exists, so the true answer shows that an open resource manager does not look
    // at the new ids.
    EXPECT_TRUE(res.open(5, 7));
    EXPECT_EQ(res.getPictureManager(), pictures);
}

TEST_F(Resources, AddIndexesAsksOnlyForNonZeroIds) {
    EXPECT_FALSE(res.addIndexes(2, 2)) << "closed";
    ASSERT_TRUE(res.open(1, 1));
    EXPECT_FALSE(res.addIndexes(0, 0));
    EXPECT_TRUE(res.addIndexes(2, 0));
    EXPECT_EQ(res.getPictureManager()->getEntryCount(), 3u);
    EXPECT_EQ(res.getFontManager()->getEntryCount(), 2u);
    EXPECT_TRUE(res.addIndexes(0, 2));
    EXPECT_EQ(res.getFontManager()->getEntryCount(), 3u);
    EXPECT_FALSE(res.addIndexes(9, 2)) << "a requested index is missing";
    EXPECT_EQ(res.getError(), Message(QX::KGL::kMsgResourceMissing, "PM", 9));
}

TEST_F(Resources, SharedPictureIsFreedWithItsLastUserAndKeepsTheIndexProperties) {
    ASSERT_TRUE(res.open(1, 1));
    PictureManager& pm = *res.getPictureManager();
    QX::UIA::Picture* first = pm.acquire(26);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pm.acquire(26), first);
    // The index says three frames, opaque; the TGA's own pixels say transparent.
    EXPECT_FALSE(first->isTransparent());
    EXPECT_EQ(first->getFrameCount(), 3);
    // Two uses were counted above: this release leaves one and keeps the picture, the next leaves
    // none and unloads it. The entry itself stays, and with it the index's properties for the next
    // load.
    EXPECT_FALSE(pm.release(26));
    EXPECT_EQ(pm.findEntry(26)->useCount, 1);
    EXPECT_TRUE(pm.release(26));
    EXPECT_FALSE(pm.findEntry(26)->isLoaded());
    QX::UIA::Picture* again = pm.acquire(26);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isTransparent());
    EXPECT_EQ(again->getFrameCount(), 3);
    EXPECT_TRUE(pm.release(26));

    // Not listed: the picture's own properties, taken on first load.
    QX::UIA::Picture* own = pm.acquire(30);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isTransparent());
    // acquire() created this entry, which took its properties from the loaded picture:
    // transparent, through the one pixel with alpha 0x80.
    EXPECT_TRUE(pm.getProperties(30)->isTransparent());
    EXPECT_TRUE(pm.release(30));
    EXPECT_TRUE(pm.release(12345)) << "never acquired";
}

// A failed load still owes a release: acquire(2) returns null with a use count of 1, and the
// release that brings it to 0 answers true. Picture 99 does the same without being listed.
TEST_F(Resources, MissingObjectsStillCountTheirUse) {
    ASSERT_TRUE(res.open(1, 1));
    FontManager& fm = *res.getFontManager();
    EXPECT_EQ(fm.acquire(2), nullptr);
    EXPECT_EQ(fm.findEntry(2)->useCount, 1);
    EXPECT_EQ(fm.getError(), Message(QX::KGL::kMsgResourceMissing, "FNT", 2));
    EXPECT_TRUE(fm.release(2));
    EXPECT_EQ(res.getPictureManager()->acquire(99), nullptr);
    EXPECT_TRUE(res.getPictureManager()->release(99));
}

TEST_F(Resources, FontTakesItsStripFromThePictureManagerAndGivesItBack) {
    ASSERT_TRUE(res.open(1, 1));
    QX::KGL::Font* font = res.getFontManager()->acquire(1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getHeight(), 5);
    EXPECT_EQ(font->getTextWidth("abc"), 6);
    // Loading the font counted one use of its strip; releasing the font must bring that back to 0,
    // or the strip would stay loaded.
    EXPECT_EQ(res.getPictureManager()->findEntry(101)->useCount, 1);
    EXPECT_TRUE(res.getFontManager()->release(1));
    EXPECT_EQ(res.getPictureManager()->findEntry(101)->useCount, 0);
    EXPECT_FALSE(res.getPictureManager()->findEntry(101)->isLoaded());
}

// A count of 5 follows the version but no entries do, so a reader that went on past an old version
// would report damage instead of opening empty.
TEST_F(Resources, OldIndexVersionsOpenEmpty) {
    for (int32_t version : {0, 1, 2}) {
        res.put("PM", 3, Writer().i32(version).i32(5).bytes);
        EXPECT_TRUE(res.open(3, 0)) << version;
        EXPECT_EQ(res.getPictureManager()->getEntryCount(), 0u);
        res.close();
    }
}

TEST_F(Resources, IndexWrittenBackReadsToTheSameBytes) {
    ASSERT_TRUE(res.open(1, 1));
    // The bytes can match because the fixture's indexes already have version 3 and ascending ids;
    // one listing 2, 1 would come back as 1, 2.
    for (QX::KGL::ResourceManagerBase* manager : std::initializer_list<QX::KGL::ResourceManagerBase*>{
             res.getPictureManager(), res.getFontManager()}) {
        QX::GP::MemoryStorage storage;
        storage.create(QX::GP::kModeReadWrite, 0, 256);
        QX::GP::Stream stream(&storage);
        ASSERT_TRUE(manager->writeIndex(stream));
        const auto* block = static_cast<const uint8_t*>(storage.getBlock());
        const Bytes written(block, block + storage.getPosition());
        EXPECT_EQ(written, res.resources.at({manager->indexType(), 1}));
    }
}

// Every truncation and single-byte change of the indexes and resources either reads or is refused
// with the manager's message; the sanitizers catch a read past the bytes or a huge allocation.
TEST_F(Resources, DamagedResourcesAreRefusedWithoutHarm) {
    struct Target {
        const char* type;
        int32_t id;
    };
    const Target targets[] = {{"PM", 1}, {"FM", 1}, {"FNT", 1}, {"PICTURE", 26}};
    int refused = 0;
    for (const Target& t : targets) {
        const Bytes good = res.resources.at({t.type, t.id});
        // A resource of n bytes gives n truncations, from empty to n - 1 bytes, and 3n changed
        // copies: the 24-byte font index gives 24 + 72 = 96.
        std::vector<Bytes> mutants;
        for (size_t n = 0; n < good.size(); ++n)
            mutants.emplace_back(good.begin(), good.begin() + n);
        for (size_t i = 0; i < good.size(); ++i)
            for (uint8_t mask : {0x01, 0x80, 0xff}) {
                Bytes m = good;
                // The masks flip the lowest bit, the highest bit and all bits: 0x03 becomes 0x02,
                // 0x83 and 0xfc.
                m[i] ^= mask;
                mutants.push_back(m);
            }
        for (const Bytes& m : mutants) {
            res.put(t.type, t.id, m);
            const bool opened = res.open(1, 1);
            // Opening reads only the indexes, so damaged "FNT" and "PICTURE" bytes get past it and
            // are met by acquire() below; a refusal therefore names the changed index. A failed
            // open leaves no managers, so nothing needs closing before the next round.
            if (!opened) {
                ++refused;
                EXPECT_EQ(res.getError(), Message(QX::KGL::kMsgIndexDamaged, t.type, t.id));
                continue;
            }
            // Objects that still load are also drawn, since a changed value may matter only then.
            // Null from acquire() is an accepted outcome.
            QX::UIA::Picture target;
            target.create(16, 16);
            if (QX::KGL::Font* font = res.getFontManager()->acquire(1))
                font->drawText(target, -1, -1, -3, 0, 16, 16, "ab\xff", true);
            if (QX::UIA::Picture* picture = res.getPictureManager()->acquire(26))
                target.drawFrame(0, 0, *picture, 0, nullptr);
            // Frees the font and picture acquired without a release, and lets the next open() read
            // the next mutant.
            res.close();
        }
        res.put(t.type, t.id, good);
    }
    EXPECT_GT(refused, 0);
}

TEST_F(Resources, DamagedIndexKeepsTheEntriesBeforeTheDamage) {
    Bytes index = PictureIndex({5, 6, 7});
    // The cut reaches into entry 7 only; 5 and 6 stay whole, hence two entries.
    index.resize(index.size() - 10);
    res.put("PM", 4, index);
    ASSERT_TRUE(res.open(0, 0));
    EXPECT_FALSE(res.getPictureManager()->addIndex(4));
    EXPECT_EQ(res.getPictureManager()->getEntryCount(), 2u);
    EXPECT_EQ(res.getPictureManager()->getError(), Message(QX::KGL::kMsgIndexDamaged, "PM", 4));
    // A count far beyond the bytes reads what is there and stops.
    Bytes huge = PictureIndex({8});
    // The low three bytes of the little-endian count become 0xff, giving 0x00ffffff or 16,777,215
    // entries, still a positive number.
    huge[4] = huge[5] = huge[6] = 0xff;
    res.put("PM", 5, huge);
    EXPECT_FALSE(res.getPictureManager()->addIndex(5));
    EXPECT_NE(res.getPictureManager()->findEntry(8), nullptr);
}

// Both resources exist but cannot be read, so the messages must be the damage ones, not
// kMsgResourceMissing. No index is open; acquire() makes the entries.
TEST_F(Resources, ShortFontRecordAndDamagedPictureAreReported) {
    Bytes record = FontRecord(101);
    record.resize(39);
    res.put("FNT", 1, record);
    res.put("PICTURE", 26, Bytes(20, 0));
    ASSERT_TRUE(res.open(0, 0));
    EXPECT_EQ(res.getFontManager()->acquire(1), nullptr);
    EXPECT_EQ(res.getFontManager()->getError(), Message(QX::KGL::kMsgFontDamaged, "FNT", 1));
    EXPECT_EQ(res.getPictureManager()->acquire(26), nullptr);
    EXPECT_EQ(res.getPictureManager()->getError(), Message(QX::KGL::kMsgPictureDamaged, "PICTURE", 26));
}

// The program's own picture fonts: from the executable under Windows, from the build's resource
// folder on the host.
TEST(ProgramResources, GeneratedFontsOpenFromTheIndexes) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(1, 1)) << res.getError();
    // The form library's fonts 1 to 6, the popup menus' font 14 and the panels' fonts 8 to 21; fonts
    // 4, 12 and 13 are the monospaced face, the panels' small fonts are 8 pixels high.
    const struct {
        int32_t id;
        bool mono;
        int32_t minHeight;
    } fonts[] = {{1, false, 9},  {2, false, 9},  {3, false, 9},  {4, true, 9},   {5, false, 9},
                 {6, false, 9},  {8, false, 8},  {9, false, 9},  {10, false, 8}, {11, false, 9},
                 {12, true, 7},  {13, true, 9},  {14, false, 9}, {15, false, 9}, {17, false, 9},
                 {18, false, 8}, {19, false, 9}, {21, false, 9}};
    // Compared before the loop, because acquiring an unlisted id would add an entry and hide a
    // missing one.
    EXPECT_EQ(res.getFontManager()->getEntryCount(), std::size(fonts));
    for (const auto& f : fonts) {
        QX::KGL::Font* font = res.getFontManager()->acquire(f.id);
        ASSERT_NE(font, nullptr) << f.id;
        ASSERT_NE(font->getNormalFont(), nullptr) << f.id;
        // The monospaced fonts are not of the fixed-width kind either; their even spacing shows
        // only in equal text widths, compared below.
        EXPECT_FALSE(font->getNormalFont()->isFixedWidth()) << f.id;
        EXPECT_GE(font->getHeight(), f.minHeight) << f.id;
        if (f.mono)
            EXPECT_EQ(font->getTextWidth("W"), font->getTextWidth("i")) << f.id;
        else
            EXPECT_GT(font->getTextWidth("W"), font->getTextWidth("i")) << f.id;
        EXPECT_TRUE(font->getGlyphPicture().get()->isTransparent()) << "the index says so";
        res.getFontManager()->release(f.id);
    }
    res.close();
}

struct CountingFormManager : QX::KGL::FormManager {
    explicit CountingFormManager(int& deaths) : deaths(deaths) {}
    ~CountingFormManager() override { ++deaths; }
    int& deaths;
};

struct TestContainer : QX::KGL::ManagerContainer {
    using ManagerContainer::ManagerContainer;
    QX::UIA::WindowBase* getWindow() override { return nullptr; }
    QX::UIA::EventTarget* getEventTarget() override { return nullptr; }
};

TEST(ManagerContainer, OwnsTheFormManagerItMadeOrWasGivenToOwn) {
    int deaths = 0;
    {
        TestContainer made(nullptr, nullptr, false);
        EXPECT_NE(made.getFormManager(), nullptr);
        EXPECT_TRUE(made.ownsFormManager());
    }
    // Lives outside the container's block and must survive it. The count stays 0 when this manager
    // is replaced, becomes 1 when the first owned one is replaced, and 2 when the container goes
    // with the second; 3 would mean this one was deleted too.
    CountingFormManager kept(deaths);
    {
        TestContainer container(nullptr, &kept, false);
        auto* owned = new CountingFormManager(deaths);
        container.setFormManager(owned, true);
        EXPECT_EQ(deaths, 0) << "the old manager was not the container's";
        container.setFormManager(new CountingFormManager(deaths), true);
        EXPECT_EQ(deaths, 1) << "the owned one goes first";
    }
    EXPECT_EQ(deaths, 2);
}

TEST(ManagerContainer, TakesTheParentsResourceManager) {
    // Declared first, so it is destroyed after the containers that refer to it. The parent has it
    // before the child is made.
    QX::KGL::ResourceManager resources;
    TestContainer parent(nullptr, nullptr, true);
    parent.setResourceManager(&resources);
    TestContainer child(&parent, nullptr, true);
    EXPECT_EQ(child.getParent(), &parent);
    EXPECT_EQ(child.getResourceManager(), &resources);
    TestContainer orphan(nullptr, nullptr, true);
    EXPECT_EQ(orphan.getResourceManager(), nullptr);
}

} // namespace
