/*
 * Tests the control base and its factory: name lookup, layers and redraw flags, listener lists
 * that change during a walk, and the base record in old and current versions. The controls are in
 * no form, so the tests see only what a control keeps itself. The factory table and the all-parts
 * mask are shared by the process, so the tests that change them set them up again before they end.
 */
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "Streams/MemoryStorage_GP.h"

#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::KGL::Control;
using QX::KGL::ControlListener;
using QX::KGL::CreateControlByType;
using QX::KGL::Rect;

struct ControlFactory : KglStarted {};

// Makes a type that dynamic_cast can tell from the one registered first.
Control* MakeOther() {
    return new SpecialRect;
}

TEST_F(ControlFactory, NamesCompareExactlyAndTheFirstRegistrationWins) {
    RegisterTestControls();
    QX::KGL::AddControlFactory("TestRect", &MakeOther);
    std::unique_ptr<Control> made(CreateControlByType("TestRect"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<SpecialRect*>(made.get()), nullptr) << "the first entry of the name wins";
    EXPECT_EQ(made->getTypeName(), "TestRect");
    std::unique_ptr<Control> alias(CreateControlByType("testrect.dll"));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->getTypeName(), "testrect.dll");
    // Near misses of the registered names: other case, a trailing space, a missing letter.
    // "testrect" fails although "testrect.dll" is registered, so the extension is not ignored.
    for (const char* unknown : {"testrect", "TestRect ", "TestRec", "", "label"})
        EXPECT_EQ(CreateControlByType(unknown), nullptr) << unknown;
    QX::KGL::ExitKGL();
    EXPECT_EQ(CreateControlByType("TestRect"), nullptr) << "the library's exit empties the table";
    // The exit above ran in the middle of the test, so the library is started again before it
    // ends.
    ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
}

TEST(ControlBase, LayerMaskTabIndexAndVisibility) {
    TestRect c;
    for (auto [set, stored] :
         std::vector<std::pair<int32_t, int32_t>>{{9, 6}, {-1, 6}, {7, 7}, {0, 0}, {8, 6}}) {
        c.setLayer(set);
        EXPECT_EQ(c.getLayer(), stored) << set;
    }
    c.invalidate(0);
    EXPECT_EQ(c.takeRedrawFlags(), 0xffffu);
    EXPECT_EQ(c.getRedrawFlags(), 0u);
    // This mask lacks the top bit, so the next two calls show that flags add up: 0x7fffffff |
    // 0x80000000 is 0xffffffff.
    QX::KGL::SetAllPartsMask(0x7fffffffu);
    c.invalidate(0);
    c.invalidate(0x80000000u);
    EXPECT_EQ(c.takeRedrawFlags(), 0xffffffffu);
    // Put back because the mask outlives the control; later tests expect 0xffff.
    QX::KGL::SetAllPartsMask(0xffffu);

    c.setTabIndex(4);
    EXPECT_TRUE(c.hasTabIndex());
    EXPECT_EQ(c.getTabIndex(1), -1);
    EXPECT_TRUE(c.isTabIndex(4));
    c.setTabIndex(-1);
    EXPECT_FALSE(c.hasTabIndex());
    // -1 stands for no tab index, so it must not match even itself.
    EXPECT_FALSE(c.isTabIndex(-1));

    c.setVisible(true);
    EXPECT_EQ(c.takeRedrawFlags(), 0xffffu) << "shown: marked whole";
    c.setVisible(false);
    EXPECT_EQ(c.takeRedrawFlags(), 0u) << "hidden: nothing of itself";
    c.setUserData(0, 7);
    EXPECT_EQ(c.takeRedrawFlags(), 0xffffu);
    // The same value again returns early and marks nothing.
    c.setUserData(0, 7);
    EXPECT_EQ(c.takeRedrawFlags(), 0u);
}

// A listener that runs an action on its notification and counts calls.
struct Listener : ControlListener {
    bool controlChanged(int32_t id, int32_t code, void*) override {
        ++calls;
        lastId = id;
        lastCode = code;
        // Calling an empty std::function would throw, so listeners without an action skip it.
        if (action) action();
        return answer;
    }
    int calls = 0;
    int32_t lastId = 0, lastCode = 0;
    bool answer = false;
    std::function<void()> action;
};

TEST(ControlListeners, ListenersRemovedDuringANotificationAreSkipped) {
    TestRect c;
    c.setId(12);
    Listener a, b, d, late;
    c.addListener(&a);
    c.addListener(&b);
    c.addListener(&d);
    // a removes itself and b, and adds a late listener: b is not called, d is, late is not.
    a.action = [&] {
        c.removeListener(&a);
        c.removeListener(&b);
        c.addListener(&late);
    };
    EXPECT_FALSE(c.notifyListeners(100001, nullptr, false));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(late.calls, 0);
    EXPECT_EQ(d.lastId, 12);
    EXPECT_EQ(d.lastCode, 100001);
    // Three entries, less a and b, plus late: d and late remain, in that order.
    EXPECT_EQ(c.getListenerCount(), 2u);

    // Answers are ORed; stopAtFirst ends the walk at the first that handled it.
    d.answer = true;
    // d stands before late and handles the notification, so the walk ends before late is called.
    EXPECT_TRUE(c.notifyListeners(100001, nullptr, true));
    EXPECT_EQ(late.calls, 0);
    EXPECT_TRUE(c.notifyListeners(100001, nullptr, false));
    EXPECT_EQ(late.calls, 1);

    // The same listener twice: removal takes the first entry only.
    c.addListener(&d);
    // The list goes from d, late, d to late, d. Removing b, which is no longer there, changes
    // nothing, so two entries remain.
    c.removeListener(&d);
    c.removeListener(&b);
    EXPECT_EQ(c.getListenerCount(), 2u);
}

TEST(ControlListeners, FocusChangeTellsTheListenersOfFocusableControlsOnly) {
    TestRect c;
    Listener l;
    c.addListener(&l);
    c.setKeyFocus(true);
    // Not focusable yet, so the call returned before it stored or told anything.
    EXPECT_EQ(l.calls, 0);
    c.setFocusable(true);
    // Starts at a value that neither focus state gives, so 1 and 0 below must come from the
    // notification.
    uint8_t seen = 9;
    c.addListener(&l);
    // Takes out one of the two entries of l, so l stays registered once beside f.
    c.removeListener(&l);
    struct FocusListener : ControlListener {
        bool controlChanged(int32_t, int32_t code, void* data) override {
            if (code == QX::KGL::kNotifyFocusChanged)
                *seen = static_cast<QX::KGL::FocusChangedRecord*>(data)->focus;
            return false;
        }
        uint8_t* seen;
    } f;
    f.seen = &seen;
    c.addListener(&f);
    c.setFocusMark(true);
    c.setKeyFocus(true);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(c.hasKeyFocus());
    c.setKeyFocus(false);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(c.hasFocusMark()) << "losing the focus loses the focus mark";
}

// The base record of every version: what is read, and what stays.
TEST(ControlRecord, BaseRecordsOfEveryVersion) {
    struct Case {
        std::vector<int32_t> afterName; // int32 fields after the short string (old versions)
        int32_t version;
        bool transparent;
        int32_t sizing;
    };
    // The fives fill fields that are discarded; 0 is the transparent flag and 0x21 the sizing.
    // Versions 0 to 2 and -3 keep the defaults, transparent with sizing 0, and for -3 the last two
    // fields are not even read.
    const Case cases[] = {
        {{5}, 0, true, 0},           {{5}, 1, true, 0},     {{5, 5}, 2, true, 0},
        {{5, 0, 5}, 3, false, 0},    {{5, 0}, 4, false, 0}, {{5, 0, 0x21}, 5, false, 0x21},
        {{5, 0, 0x21}, -3, true, 0},
    };
    for (const Case& k : cases) {
        Writer w;
        // The name is a length byte, 4, followed by its four characters.
        w.i32(k.version).u8(4).bytes.insert(w.bytes.end(), {'a', '.', 'd', 'l'});
        for (int32_t v : k.afterName)
            w.i32(v);
        QX::KGL::ByteStream stream(w.bytes);
        TestRect c;
        // A rectangle other than the default, so that the check below can tell kept from reset.
        c.layout({1, 2, 3, 4});
        // The qualified call bypasses virtual dispatch, so the base record is read alone.
        EXPECT_TRUE(c.Control::read(stream)) << k.version;
        EXPECT_EQ(c.isTransparent(), k.transparent) << k.version;
        EXPECT_EQ(c.getSizing(), k.sizing) << k.version;
        EXPECT_EQ(c.getLayer(), 3) << k.version;
        EXPECT_EQ(c.getRect(), (Rect{1, 2, 3, 4})) << "old records carry no rectangle";
    }
    // Version 6: every field, the layer unclamped; a short record changes nothing.
    Writer w;
    // Layer 12 lies above the range of setLayer and so shows that read stores it unclamped.
    w.i32(6).i32(10).i32(20).i32(30).i32(40).u8(0).i32(0x13).i32(12);
    // Tries every prefix of the 29-byte record, from nothing to the whole. Only the full length
    // may succeed; 28 bytes must still leave all defaults in place.
    for (size_t cut = 0; cut <= w.bytes.size(); ++cut) {
        QX::KGL::ByteStream stream(Bytes(w.bytes.begin(), w.bytes.begin() + static_cast<long>(cut)));
        TestRect c;
        const bool ok = c.Control::read(stream);
        EXPECT_EQ(ok, cut == w.bytes.size()) << cut;
        EXPECT_EQ(c.getLayer(), ok ? 12 : 3);
        EXPECT_EQ(c.getSizing(), ok ? 0x13 : 0);
        // The record's flag is 0 and the default is true, so the control is opaque exactly when
        // the read succeeded.
        EXPECT_EQ(c.isTransparent(), !ok);
        EXPECT_EQ(c.getRect(), ok ? (Rect{10, 20, 30, 40}) : Rect{});
    }
    // Written: version 6, the transparent flag as 0 or 1.
    TestRect c;
    QX::KGL::ByteStream in(w.bytes);
    ASSERT_TRUE(c.Control::read(in));
    QX::GP::MemoryStorage storage;
    storage.create(QX::GP::kModeReadWrite, 0, 256);
    QX::GP::Stream out(&storage);
    ASSERT_TRUE(c.Control::write(out));
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    // Compares only up to the write position, since the block may be larger than what was written.
    EXPECT_EQ(Bytes(block, block + storage.getPosition()), w.bytes);
}

} // namespace
