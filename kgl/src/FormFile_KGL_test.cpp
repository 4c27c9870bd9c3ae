#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "FormSweep_test.h"
#include "KglMessages.h"
#include "ResourceManager_KGL.h"
#include "TMessageText.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::KGL::Form;
using QX::KGL::Rect;

struct FormFile : KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        RegisterTestControls();
    }
};

bool ReadInto(Form& form, const Bytes& bytes) {
    QX::KGL::ByteStream stream(bytes);
    return form.read(stream);
}

// A current control record of TestRect data.
Writer& Record(Writer& w, int32_t id, const std::string& type, const std::string& subtype, Rect r,
               uint32_t colour, int32_t layer = 3) {
    w.i32(1).i32(id).str(type).str(subtype);
    w.i32(6).i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).u8(0).i32(0).i32(layer);
    return w.i32(1).i32(static_cast<int32_t>(colour));
}

// The sample form, compiled by the form compiler from its text source at build time.
TEST_F(FormFile, CompiledFormLoadsByTypeNameAndWritesBackByteIdentically) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(0, 0));
    auto raw = res.openResource(900, "FRM");
    ASSERT_NE(raw, nullptr);
    Bytes original(static_cast<size_t>(raw->getStorage()->getSize()));
    raw->readBytes(original.data(), static_cast<int>(original.size()));

    for (bool subtypeRegistered : {false, true}) {
        if (subtypeRegistered) QX::KGL::AddControlFactory("SpecialRect", &SpecialRect::Create);
        Form form;
        form.setResourceManager(&res);
        ASSERT_TRUE(form.loadFromResource(900));
        EXPECT_EQ(form.getResourceId(), 900);
        EXPECT_EQ(form.getSize(), (QX::KGL::Size{200, 120}));
        EXPECT_EQ(form.getBackground().getColour(), 0xffb0b0b0u);
        EXPECT_FALSE(form.isTransparent());
        EXPECT_EQ(Ids(form), (std::vector<int32_t>{3, 1, 2, 4})) << "layer order";
        auto* two = static_cast<TestRect*>(form.getControl(2));
        EXPECT_EQ(dynamic_cast<SpecialRect*>(two) != nullptr, subtypeRegistered)
            << "a registered subtype wins";
        EXPECT_EQ(two->getTypeName(), "TestRect");
        EXPECT_EQ(two->getSubtypeName(), "SpecialRect");
        EXPECT_EQ(two->colour, 0xff00ff00u);
        EXPECT_EQ(two->getSizing(), 0x32);
        EXPECT_EQ(two->getLayer(), 4);
        EXPECT_EQ(two->getForm(), &form);
        EXPECT_FALSE(form.getControl(1)->isTransparent());
        EXPECT_TRUE(form.getControl(4)->isTransparent());
        EXPECT_EQ(form.getControl(3)->getRect(), (Rect{10, 50, 190, 110}));
        EXPECT_EQ(Written(form), original);
    }
    Form missing;
    missing.setResourceManager(&res);
    EXPECT_FALSE(missing.loadFromResource(901));
    EXPECT_EQ(missing.getResourceId(), -1);
    res.close();
}

// Every form the program carries lies within the form coordinates: each reads whole, and what it
// writes reads whole again and writes the same. (A value field writes the text it shows, so a
// form with one is not written back byte for byte.)
TEST_F(FormFile, EveryFormOfTheProgramReadsWhole) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(0, 0));
    const std::vector<int32_t> ids{KGL_FORM_IDS};
    ASSERT_GE(ids.size(), 20u);
    for (int32_t id : ids) {
        auto raw = res.openResource(id, "FRM");
        ASSERT_NE(raw, nullptr) << id;
        Bytes original(static_cast<size_t>(raw->getStorage()->getSize()));
        raw->readBytes(original.data(), static_cast<int>(original.size()));
        Form form;
        EXPECT_TRUE(ReadInto(form, original)) << id << ": " << form.getReadError();
        // Version 4: the count of control records follows the version, background and size.
        ASSERT_GE(original.size(), 36u) << id;
        const uint32_t count =
            original[32] | original[33] << 8 | original[34] << 16 | uint32_t{original[35]} << 24;
        EXPECT_EQ(form.getControls().size(), count) << id;
        const Bytes first = Written(form);
        Form back;
        EXPECT_TRUE(ReadInto(back, first)) << id << ": " << back.getReadError();
        EXPECT_EQ(Written(back), first) << id;
    }
    res.close();
}

TEST_F(FormFile, AnUnknownTypeEndsTheLoadKeepingTheControlsBeforeIt) {
    Writer w;
    w.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(100).i32(50).i32(3);
    Record(w, 1, "TestRect", "", {0, 0, 5, 5}, 1);
    Record(w, 2, "Nope", "NopeEither", {0, 0, 5, 5}, 2);
    Record(w, 3, "TestRect", "", {0, 0, 5, 5}, 3);
    Form form;
    form.addControl(NewRect(9, {0, 0, 1, 1}));
    EXPECT_FALSE(ReadInto(form, w.bytes));
    EXPECT_EQ(Ids(form), (std::vector<int32_t>{1}));
    EXPECT_NE(form.getReadError().find("Nope"), std::string::npos) << form.getReadError();
    EXPECT_EQ(form.getSize(), (QX::KGL::Size{100, 50}));

    // A count of 0 leaves no controls; a huge count with nothing behind it fails without harm.
    Writer empty;
    empty.i32(4).i32(1).i32(1).i32(0).i32(1).i32(0).i32(10).i32(10).i32(0);
    EXPECT_TRUE(ReadInto(form, empty.bytes));
    EXPECT_TRUE(form.getControls().empty());
    EXPECT_TRUE(form.getReadError().empty());
    Writer huge;
    huge.i32(4).i32(1).i32(1).i32(0).i32(1).i32(0).i32(10).i32(10).i32(-1);
    EXPECT_FALSE(ReadInto(form, huge.bytes));
    EXPECT_TRUE(form.getControls().empty());
}

// Forms of the older versions, made by hand: the background, the size and the old control
// records (the rectangle in the record, the type named in the old base record).
TEST_F(FormFile, OlderFormVersionsRead) {
    struct Case {
        int32_t version;
        int32_t mode, picture;
        QX::KGL::Size size;
    };
    const Case cases[] = {
        {0, 1, 0, {300, 200}}, {1, 2, 26, {300, 200}}, {2, 1, 0, {300, 200}}, {3, 1, 0, {64, 48}}};
    for (const Case& k : cases) {
        Writer w;
        w.i32(k.version);
        if (k.version == 1)
            w.i32(26);
        else
            w.i32(1).i32(1).i32(0xff102030).i32(1).i32(0);
        if (k.version == 3) w.i32(64).i32(48);
        w.i32(3);
        // Base version 2 naming a plug-in by its path: the file name finds the alias.
        w.i32(7).i32(1).i32(2).i32(11).i32(12);
        const std::string path = "C:\\Program Files\\Plugins\\testrect.dll";
        w.i32(2).u8(static_cast<int>(path.size()));
        w.bytes.insert(w.bytes.end(), path.begin(), path.end());
        w.i32(0).i32(0).i32(1).i32(0x11111111);
        // Base version 5 naming the type: transparent 0, sizing 0x21.
        w.i32(8).i32(5).i32(5).i32(15).i32(15).i32(5).u8(8);
        w.bytes.insert(w.bytes.end(), {'T', 'e', 's', 't', 'R', 'e', 'c', 't'});
        w.i32(0).i32(0).i32(0x21).i32(1).i32(0x22222222);
        // Base version 3 naming a file without a folder, transparent 1.
        w.i32(9).i32(0).i32(0).i32(1).i32(1).i32(3).u8(12);
        w.bytes.insert(w.bytes.end(), {'t', 'e', 's', 't', 'r', 'e', 'c', 't', '.', 'd', 'l', 'l'});
        w.i32(0).i32(1).i32(0).i32(1).i32(0x33333333);
        Form form;
        EXPECT_TRUE(ReadInto(form, w.bytes)) << k.version << form.getReadError();
        EXPECT_EQ(form.getBackground().getMode(), k.mode) << k.version;
        EXPECT_EQ(form.getBackground().getPictureId(), k.picture) << k.version;
        EXPECT_EQ(form.getSize(), k.size) << k.version;
        ASSERT_EQ(Ids(form), (std::vector<int32_t>{7, 8, 9})) << k.version;
        auto* a = static_cast<TestRect*>(form.getControl(7));
        auto* b = static_cast<TestRect*>(form.getControl(8));
        auto* c = static_cast<TestRect*>(form.getControl(9));
        EXPECT_EQ(a->getTypeName(), "testrect.dll");
        EXPECT_EQ(a->getRect(), (Rect{1, 2, 11, 12}));
        EXPECT_EQ(a->colour, 0x11111111u);
        EXPECT_TRUE(a->isTransparent());
        EXPECT_EQ(b->getSizing(), 0x21);
        EXPECT_FALSE(b->isTransparent());
        EXPECT_EQ(b->colour, 0x22222222u);
        EXPECT_TRUE(c->isTransparent());
        EXPECT_EQ(c->colour, 0x33333333u);
        EXPECT_EQ(c->getLayer(), 3);
    }
}

TEST_F(FormFile, NegativeIdsAreNotWrittenAndNamesRoundTrip) {
    Form form;
    form.setBackgroundMode(QX::KGL::PanelItem::kModeNone);
    form.addControl(NewRect(1, {0, 0, 10, 10}, 5, true));
    form.addControl(NewRect(-5, {0, 0, 10, 10}));
    TestRect* special = NewRect(2, {3, 4, 5, 6}, 0);
    special->setTypeName("TestRect");
    special->setSubtypeName("Unregistered");
    form.addControl(special);
    for (QX::KGL::Control* c : form.getControls())
        if (c->getTypeName().empty()) c->setTypeName("TestRect");
    const Bytes first = Written(form);
    Form back;
    ASSERT_TRUE(ReadInto(back, first)) << back.getReadError();
    EXPECT_EQ(Ids(back), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(back.getControl(2)->getSubtypeName(), "Unregistered");
    EXPECT_EQ(back.getBackground().getMode(), QX::KGL::PanelItem::kModeNone);
    EXPECT_EQ(Written(back), first);
}

// The reader's message for damaged form data.
std::string DamagedMessage() {
    return TMessageText(QX::KGL::kMsgFormDamaged).Compose().GetText();
}

// The header of a version-4 form: colour background, the size, the count of control records.
Writer& Header(Writer& w, int32_t width, int32_t height, int32_t count) {
    return w.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(width).i32(height).i32(count);
}

// A "List" record of data version 1 (a scroll pane with no data of its own), current or old.
void ListRecord(Writer& w, int32_t id, Rect r) {
    w.i32(1).i32(id).str("List").str("");
    w.i32(6).i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).u8(0).i32(0).i32(3).i32(1);
}
void OldListRecord(Writer& w, int32_t id, Rect r) {
    w.i32(id).i32(r.left).i32(r.top).i32(r.right).i32(r.bottom);
    w.i32(5).u8(4);
    w.bytes.insert(w.bytes.end(), {'L', 'i', 's', 't'});
    w.i32(0).i32(0).i32(0).i32(1);
}

// A "Label" record whose text panel has the margins left, right, top, bottom.
void LabelRecord(Writer& w, int32_t id, Rect margins) {
    w.i32(1).i32(id).str("Label").str("");
    w.i32(6).i32(0).i32(0).i32(50).i32(20).u8(0).i32(0).i32(3);
    w.i32(2).i32(2).i32(1).i32(1).i32(0xff000000).i32(1).i32(0);
    w.i32(1).i32(1).i32(0).i32(0).i32(0).str("text");
    w.i32(margins.left).i32(margins.right).i32(margins.top).i32(margins.bottom).i32(0);
}

// Rectangles, form sizes and text panel margins beyond the form coordinates are damage: the
// record is refused with the reader's message and the controls before it stay. Read, they would
// overflow the scroll pane's widths and margins. The range's own ends read and write back as they
// were.
TEST_F(FormFile, CoordinatesBeyondTheFormRangeAreRefused) {
    constexpr int32_t L = QX::KGL::kMaxFormCoordinate;
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    const Rect bad[] = {{kMin, 0, 10, 10},   {0, kMin, 10, 10},        {0, 0, kMax, 10},
                        {0, 0, 10, kMax},    {kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin},
                        {-L - 1, 0, 10, 10}, {0, 0, L + 1, 10},        {0, -L - 1, 10, L + 1}};
    for (bool old : {false, true}) {
        for (const Rect& r : bad) {
            Writer w;
            if (old) {
                w.i32(3).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(100).i32(50).i32(2);
                OldListRecord(w, 1, {0, 0, 40, 30});
                OldListRecord(w, 2, r);
            } else {
                Header(w, 100, 50, 2);
                ListRecord(w, 1, {0, 0, 40, 30});
                ListRecord(w, 2, r);
            }
            Form form;
            EXPECT_FALSE(ReadInto(form, w.bytes)) << old << " " << r.left << " " << r.right;
            EXPECT_EQ(Ids(form), (std::vector<int32_t>{1})) << old << " " << r.left << " " << r.right;
            EXPECT_EQ(form.getReadError(), DamagedMessage());
        }
        // The ends of the range, inverted too, read and write back unchanged.
        Writer w;
        if (old) {
            w.i32(3).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(100).i32(50).i32(2);
            OldListRecord(w, 1, {-L, -L, L, L});
            OldListRecord(w, 2, {L, L, -L, -L});
        } else {
            Header(w, 100, 50, 2);
            ListRecord(w, 1, {-L, -L, L, L});
            ListRecord(w, 2, {L, L, -L, -L});
        }
        Form form;
        ASSERT_TRUE(ReadInto(form, w.bytes)) << old << form.getReadError();
        EXPECT_EQ(form.getControl(1)->getRect(), (Rect{-L, -L, L, L}));
        EXPECT_EQ(form.getControl(2)->getRect(), (Rect{L, L, -L, -L}));
        const Bytes first = Written(form);
        Form back;
        ASSERT_TRUE(ReadInto(back, first)) << back.getReadError();
        EXPECT_EQ(Written(back), first);
    }

    const QX::KGL::Size sizes[] = {{-1, 10}, {10, -1}, {L + 1, 10}, {10, L + 1}, {kMin, kMin}, {kMax, kMax}};
    for (const QX::KGL::Size& size : sizes) {
        Writer w;
        Header(w, size.width, size.height, 1);
        ListRecord(w, 1, {0, 0, 40, 30});
        Form form;
        form.addControl(NewRect(9, {0, 0, 1, 1}));
        EXPECT_FALSE(ReadInto(form, w.bytes)) << size.width << " x " << size.height;
        EXPECT_TRUE(form.getControls().empty());
        EXPECT_EQ(form.getSize(), (QX::KGL::Size{300, 200})) << "the size is not taken";
        EXPECT_EQ(form.getReadError(), DamagedMessage());
    }
    Writer largest;
    Header(largest, L, 0, 0);
    Form form;
    EXPECT_TRUE(ReadInto(form, largest.bytes));
    EXPECT_EQ(form.getSize(), (QX::KGL::Size{L, 0}));

    const Rect margins[] = {{kMin, 0, 0, 0}, {0, kMax, 0, 0}, {0, 0, L + 1, 0}, {0, 0, 0, -L - 1}};
    for (const Rect& m : margins) {
        Writer w;
        Header(w, 100, 50, 2);
        ListRecord(w, 1, {0, 0, 40, 30});
        LabelRecord(w, 2, m);
        Form label;
        EXPECT_FALSE(ReadInto(label, w.bytes)) << m.left << " " << m.right << " " << m.top << " " << m.bottom;
        EXPECT_EQ(Ids(label), (std::vector<int32_t>{1}));
        EXPECT_EQ(label.getReadError(), DamagedMessage());
    }
    Writer ends;
    Header(ends, 100, 50, 1);
    LabelRecord(ends, 2, {-L, L, -L, L});
    Form label;
    ASSERT_TRUE(ReadInto(label, ends.bytes)) << label.getReadError();
    EXPECT_EQ(Written(label), ends.bytes);
}

// Every truncation and every flipped byte of a form: read without a crash; a cut form never
// reads as whole, and what was read before the damage stays.
TEST_F(FormFile, DamagedFormsNeverCrash) {
    Writer w;
    w.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(100).i32(50).i32(3);
    Record(w, 1, "TestRect", "SpecialRect", {0, 0, 5, 5}, 1);
    Record(w, 2, "TestRect", "", {1, 1, 5, 5}, 2, 12);
    Record(w, 3, "TestRect", "", {2, 2, 5, 5}, 3, -1);
    for (size_t cut = 0; cut < w.bytes.size(); ++cut) {
        Form form;
        EXPECT_FALSE(ReadInto(form, Bytes(w.bytes.begin(), w.bytes.begin() + static_cast<long>(cut)))) << cut;
        EXPECT_LE(form.getControls().size(), 3u);
    }
    for (size_t at = 0; at < w.bytes.size(); ++at)
        for (uint8_t flip : {0xffu, 0x80u, 0x01u}) {
            Bytes damaged = w.bytes;
            damaged[at] ^= flip;
            Form form;
            ReadInto(form, damaged);
            EXPECT_LE(form.getControls().size(), 3u);
            Written(form);
        }
    Form whole;
    ASSERT_TRUE(ReadInto(whole, w.bytes));
    EXPECT_EQ(Ids(whole), (std::vector<int32_t>{1, 2, 3})) << "layers 12 and -1 sort after 7, unclamped";
    EXPECT_EQ(whole.getControl(2)->getLayer(), 12);
}

// The gallery form, compiled by the form compiler: one control of every kind the library
// registers, scroll panes among them. Its truncations and single-byte changes (at most 8000 of
// them, spread over the form) read or are refused with the reader's message; what reads writes back
// stably, and is laid out, resized and painted without harm.
TEST_F(FormFile, MutatedGalleryFormsReadOrAreRefusedAndWriteBackStably) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(0, 0));
    auto raw = res.openResource(940, "FRM");
    ASSERT_NE(raw, nullptr);
    Bytes gallery(static_cast<size_t>(raw->getStorage()->getSize()));
    raw->readBytes(gallery.data(), static_cast<int>(gallery.size()));
    // The whole form, loaded, keeps the pictures and fonts loaded for the mutants.
    Form whole;
    whole.setResourceManager(&res);
    ASSERT_TRUE(whole.loadFromResource(940));
    ASSERT_TRUE(whole.getReadError().empty()) << whole.getReadError();
    ASSERT_GE(whole.getControls().size(), 16u);
    QX::UIA::Picture picture;
    ASSERT_TRUE(picture.create(480, 360));
    const auto start = std::chrono::steady_clock::now();
    const FormSweepCount count = SweepForm(
        gallery, [&](Form& form) { form.setResourceManager(&res); },
        [&](Form& form) {
            form.updateAppearance();
            form.paint(picture, QX::GP::Region(Rect{0, 0, 480, 360}));
            form.setMinimumSize(true, {0, 0});
            form.setSize({480, 360});
            form.paint(picture, QX::GP::Region(Rect{0, 0, 480, 360}));
            form.releaseAppearance();
        },
        8000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("gallery sweep: %d read, %d refused in %.1f s\n", count.read, count.refused, seconds);
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
    whole.releaseAppearance();
    res.close();
}

} // namespace
