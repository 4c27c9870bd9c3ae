// Display parameter records of panel controls: the module's slots and the holder count, the
// colours' stream form, round trips of every record kind, the layouts of older files, damaged
// copies, and copies between records.
#include "CtrlViewData.h"
#include "PanelPictureTestSupport_test.h"
#include "RecordMutation_test.h"
#include "TRealArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace modtest;
using namespace paneltest;

namespace viewparamstest {

// Modules get this version unless a case names another. Read chooses its layout by it, so it
// stands for a current file.
constexpr int32_t kVersion = 357;

// Every test builds its records on modules owned here. Records point to their module, so a test
// has to let go of them before the fixture is destroyed.
class ViewParamsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // This runs after the test body, when its records are gone. A picture still listed here
        // means that a client was registered and never taken out.
        EXPECT_TRUE(TBmpManager::Records().empty()) << "a picture outlived its clients";
        // The list is emptied even after a failure, so that one test cannot spoil the next.
        TBmpManager::Clear();
    }
    TSModul* Module(int32_t type, int32_t version = kVersion) {
        modules.push_back(MakeLoose(&tree.ensemble, tree.top.get(), type));
        // The version has to be in place before a record on this module reads, since the record
        // asks its module for it.
        modules.back()->mFileVersion = version;
        return modules.back().get();
    }
    // The picture goes through a real TGA file, which gives it the name that records store. The
    // width tells the pictures of one test apart; the height is 2 for all.
    IBmp* Picture(const char* name, int32_t width) {
        return TBmpManager::LoadPicture(WriteTgaFile(*PatternPicture(width, 2), name).c_str(), true);
    }

    // The modules are declared after the tree they hang in and are therefore destroyed before it.
    Tree tree;
    std::vector<std::unique_ptr<TSModul>> modules;
};

std::vector<uint8_t> WriteRecord(const TCtrlViewParams& record) {
    MemoryFile m;
    Create(m);
    // The write marks belong to the picture manager and outlast one stream. Clearing them starts
    // every record from the same state, which the byte comparisons of the round trips rely on.
    TBmpManager::ClearWriteMarks();
    record.Write(m);
    return Written(m);
}

TEST_F(ViewParamsTest, ARecordTakesItsSlotsAndLeavesThemWithItsLastHolder) {
    struct Case {
        const char* what;
        std::function<TCtrlViewParams*(TSModul*)> make;
        // These are the module's members that must point to the record while it lives and be null
        // afterwards.
        std::vector<void * TSModul::*> slots;
    };
    using Slot = void* TSModul::*;
    // The slots have different pointer types. They are brought to one type so that a case can list
    // them, and they are used for comparisons with null only.
    auto slot = [](auto member) { return reinterpret_cast<Slot>(member); };
    const Case cases[] = {
        {"base", [](TSModul* m) { return new TCtrlViewParams(m); }, {slot(&TSModul::mpCtrlViewParams)}},
        {"XY",
         [](TSModul* m) { return new TXYViewParams(m); },
         {slot(&TSModul::mpCtrlViewParams), slot(&TSModul::mpXYViewParams)}},
        {"picture",
         [](TSModul* m) { return new TBitmapCtrlViewParams(m); },
         {slot(&TSModul::mpCtrlViewParams), slot(&TSModul::mpBitmapViewParams)}},
        {"waveform",
         [](TSModul* m) { return new TWaveformViewParams(m); },
         {slot(&TSModul::mpCtrlViewParams), slot(&TSModul::mpWaveformViewParams)}},
        {"table",
         [](TSModul* m) { return new TArrayViewParams(m); },
         {slot(&TSModul::mpCtrlViewParams), slot(&TSModul::mpWaveformViewParams),
          slot(&TSModul::mpArrayViewParams)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All kinds are made on the same type of module, as the slots depend on the record's class
        // and not on the module.
        TSModul* module = Module(MT_XY);
        TCtrlViewParams* record = c.make(module);
        record->AddHolder(); // panel A
        record->AddHolder(); // panel B
        for (Slot s : c.slots)
            EXPECT_NE(module->*s, nullptr);
        // The base slot holds the record of a derived class as well, so code that knows only the
        // base finds it there.
        EXPECT_EQ(module->mpCtrlViewParams, record);
        record->Release();
        // The first release only lowers the count; the record is still there and may be asked.
        EXPECT_EQ(record->GetHolderCount(), 1);
        // The last release ends the record, so from here on only the module may be looked at.
        record->Release();
        for (Slot s : c.slots)
            EXPECT_EQ(module->*s, nullptr);
    }
}

TEST_F(ViewParamsTest, ColoursAreStoredWithRedAndBlueExchanged) {
    Held<TCtrlViewParams> record(Module(MT_XY));
    const uint32_t colour = 0xff112233u;
    // Red, green and blue differ, so an exchange of any two channels would show.
    record->SetColour(0, &colour);
    const std::vector<uint8_t> bytes = WriteRecord(*record.get());
    // A base record is three colours of four bytes each and the frame style, 16 bytes in all.
    ASSERT_EQ(bytes.size(), 16u);
    // The colour 0xff112233 is stored with red, 0x11, in the first byte, blue, 0x33, in the third
    // and alpha in the last.
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0xff);
    Held<TCtrlViewParams> back(Module(MT_XY));
    MemoryFile m;
    Load(m, bytes);
    back->Read(m);
    EXPECT_EQ(back->GetForegroundColour(), colour);
    // No frame style was set on the first record, so 3 is the style that a new record starts with.
    EXPECT_EQ(back->GetFrameStyle(), 3);
}

// Each kind is set up, written, read into a new record and written again. Checks on getters name
// the field that went wrong, and the comparison of the bytes covers the fields that no getter is
// asked for.
TEST_F(ViewParamsTest, EveryRecordKindWritesReadsAndWritesAgainByteIdentically) {
    IBmp* first = Picture("first.tga", 3);
    IBmp* second = Picture("second.tga", 1);
    // The alphas differ on purpose: 0x80 in the foreground must survive, while an XY record
    // replaces that of its background according to the fade.
    const uint32_t colours[3] = {0x80102030u, 0xff405060u, 0x20708090u};
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Held<TCtrlViewParams>>(TSModul*)> make;
        // The settings move away from the defaults, because a field that was never read would
        // otherwise look right.
        std::function<void(TCtrlViewParams&)> setUp;
        // It gets the source first and the record read back second, and is null where the common
        // checks are enough.
        std::function<void(TCtrlViewParams&, TCtrlViewParams&)> check;
    };
    const Case cases[] = {
        {"base", nullptr, [&](TCtrlViewParams& r) { r.SetFrameStyle(1); }, nullptr},
        {"XY", nullptr,
         [&](TCtrlViewParams& r) {
             auto& xy = static_cast<TXYViewParams&>(r);
             xy.SetObjectType(9);
             // Cursor type 4 also sets both arms, to 20, and the check below looks at the arm and
             // not at the type.
             xy.SetCursorType(4);
             xy.SetFadeTime(30);
             xy.SetXLabel("Cutoff");
             xy.SetYLabel("Res");
             xy.SetIncremental(1);
             xy.SetDisplayWord(5);
             xy.SetPicture(first);
             xy.SetSecondPicture(second);
         },
         [](TCtrlViewParams& a, TCtrlViewParams& b) {
             auto& x = static_cast<TXYViewParams&>(a);
             auto& y = static_cast<TXYViewParams&>(b);
             EXPECT_EQ(y.GetObjectType(), 9);
             EXPECT_EQ(y.GetCursorArmX(), 20);
             EXPECT_EQ(y.GetFade(), 30);
             // A fade of 30 gives 17850 / 100, cut to an alpha of 178.
             EXPECT_EQ(y.GetBackgroundColour() >> 24, (25500u - 30u * 255u) / 100u);
             EXPECT_EQ(std::string(y.GetXLabel().GetText()), "Cutoff");
             EXPECT_EQ(y.GetDisplayWord(), 5);
             // Pictures are compared by name, which comes back without the file's extension.
             EXPECT_EQ(TBmpManager::GetPictureName(y.GetPicture()), TStr("first"));
             EXPECT_EQ(TBmpManager::GetPictureName(y.GetSecondPicture()), TStr("second"));
             // The light shade is not in the stream. It agrees only if Read derives it again after
             // the colours and the object type.
             EXPECT_EQ(y.GetLightMarkColour(), x.GetLightMarkColour());
         }},
        {"picture", nullptr,
         [&](TCtrlViewParams& r) {
             auto& p = static_cast<TBitmapCtrlViewParams&>(r);
             p.SetPictureIndex(7);
             p.SetIncremental(true);
             p.SetPicture(first);
         },
         [](TCtrlViewParams&, TCtrlViewParams& b) {
             auto& p = static_cast<TBitmapCtrlViewParams&>(b);
             EXPECT_EQ(p.GetPictureIndex(), 7);
             EXPECT_TRUE(p.IsIncremental());
             EXPECT_EQ(p.GetPicture()->GetWidth(), 3);
             // The flag stays down here; a stored frame style that raises it is a case of the test
             // for older files.
             EXPECT_FALSE(p.GetOldPanelLayout().setFrameFlag);
         }},
        {"waveform", nullptr,
         [&](TCtrlViewParams& r) {
             auto& w = static_cast<TWaveformViewParams&>(r);
             w.SetMouseMode(2);
             w.SetDisplayStyle(5);
             w.GetUnits().SetRate(44100.0f);
             w.GetUnits().SetUnitType(2);
             w.GetXGrid().SetEnabled(1);
             w.GetValueGrid().SetLevel(2, 6);
             // Zooming to a span also turns automatic fitting off, which is checked separately
             // below.
             w.GetXZoom().ZoomToSpan(100.0f, 400.0f);
             w.GetValueZoom().SetAlign(0.0f);
         },
         [](TCtrlViewParams&, TCtrlViewParams& b) {
             auto& w = static_cast<TWaveformViewParams&>(b);
             EXPECT_EQ(w.GetMouseMode(), 2);
             EXPECT_EQ(w.GetDisplayStyle(), 5);
             // At a rate of 44100, as many samples last one second, so the text proves that both
             // the rate and the unit type came back.
             EXPECT_EQ(std::string(w.FormatX(44100.0f).GetText()), "1000.0 ms");
             EXPECT_EQ(w.GetValueGrid().GetLevel(2), 6);
             EXPECT_EQ(w.GetXZoom().IsAutoFit(), 0);
             EXPECT_FLOAT_EQ(w.GetXZoom().GetSpan(), 400.0f);
         }},
        {"table", nullptr,
         [&](TCtrlViewParams& r) {
             auto& t = static_cast<TArrayViewParams&>(r);
             // The two-dimensional style is set first; the value grid checked below then stands
             // for the row grid.
             t.SetDisplayStyle(3);
             t.GetRowGrid().SetStep(2.0f);
             t.GetRowZoom().ZoomToSpan(1.0f, 4.0f);
         },
         [](TCtrlViewParams&, TCtrlViewParams& b) {
             auto& t = static_cast<TArrayViewParams&>(b);
             EXPECT_EQ(t.GetDisplayStyle(), 3);
             EXPECT_FLOAT_EQ(t.GetValueGrid().GetStep(), 2.0f); // the row grid in the 2D styles
             EXPECT_FLOAT_EQ(t.GetRowZoom().GetSpan(), 4.0f);
             EXPECT_EQ(t.GetVScrollVisible(), 1);
         }},
    };
    // The makers stand in the same order as the cases and are picked by the same index. The casts
    // in setUp and check depend on that, so a new kind has to go into both lists at the same
    // place.
    const std::function<TCtrlViewParams*(TSModul*)> makers[] = {
        [](TSModul* m) { return new TCtrlViewParams(m); },
        [](TSModul* m) { return new TXYViewParams(m); },
        [](TSModul* m) { return new TBitmapCtrlViewParams(m); },
        [](TSModul* m) { return new TWaveformViewParams(m); },
        [](TSModul* m) { return new TArrayViewParams(m); },
    };
    TSModul* pictureOwner = Module(MT_Picture);
    // A module outside the loop is a client of both pictures, which keeps them listed while the
    // records of each case come and go.
    TBmpManager::RegisterClient(first, pictureOwner);
    TBmpManager::RegisterClient(second, pictureOwner);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        TCtrlViewParams* source = makers[i](Module(MT_XY));
        // The record needs a holder, since the matching Release is what ends it.
        source->AddHolder();
        for (int32_t kind = 0; kind < 3; ++kind)
            source->SetColour(kind, &colours[kind]);
        c.setUp(*source);
        const std::vector<uint8_t> bytes = WriteRecord(*source);

        TCtrlViewParams* target = makers[i](Module(MT_XY));
        target->AddHolder();
        MemoryFile m;
        Load(m, bytes);
        target->Read(m);
        // Reading must stop exactly at the end. A field read too often or left out shows here even
        // when the values look right.
        EXPECT_EQ(m.getPosition(), static_cast<int>(bytes.size()));
        EXPECT_EQ(target->GetForegroundColour(), colours[0]);
        if (c.check) c.check(*source, *target);
        // The second writing starts from what Read stored, so a setting lost on the way changes
        // the bytes.
        EXPECT_EQ(WriteRecord(*target), bytes);
        target->Release();
        source->Release();
    }
    // Both clients go before TearDown, which expects an empty picture list.
    TBmpManager::UnregisterClient(first, pictureOwner);
    TBmpManager::UnregisterClient(second, pictureOwner);
}

// The words of the control size and the two panel positions of files up to version 312, and the
// colours and frame style of files from 308.
Bytes OldBase(bool points, bool colours) {
    Bytes b;
    // The size is 40 by 30, followed by the positions 5, 6 and 7, 8 of the two panels.
    if (points) b.Int(40).Int(30).Int(5).Int(6).Int(7).Int(8);
    // The colours are given as stored, so 0xff332211 reads as 0xff112233. The last word is the
    // frame style, 2.
    if (colours) b.Int(0xff332211u).Int(0xffffffffu).Int(0x80404040u).Int(2);
    return b;
}

// The bytes are put together by hand, because Write knows only the current layout. Each case names
// a version, the words of such a file and what must come out of them.
TEST_F(ViewParamsTest, RecordsOfOlderFilesReadAsTheirVersionSays) {
    struct Case {
        const char* what;
        int32_t version;
        std::function<TCtrlViewParams*(TSModul*)> make;
        Bytes bytes;
        std::function<void(TCtrlViewParams&)> check;
    };
    auto xy = [](TSModul* m) -> TCtrlViewParams* { return new TXYViewParams(m); };
    auto picture = [](TSModul* m) -> TCtrlViewParams* { return new TBitmapCtrlViewParams(m); };
    auto waveform = [](TSModul* m) -> TCtrlViewParams* { return new TWaveformViewParams(m); };
    auto asXY = [](TCtrlViewParams& r) -> TXYViewParams& { return static_cast<TXYViewParams&>(r); };
    // XY words after the base: object type, cursor type and arms; before 308 a word and three colours.
    auto xyWords = [](Bytes b, int32_t type, bool oldColours) {
        // The type varies with the case; the cursor type is 3, with both arms at 10.
        b.Int(static_cast<uint32_t>(type)).Int(3).Int(10).Int(10);
        if (oldColours) b.Int(0).Int(0xff332211u).Int(0xffffffffu).Int(0x80404040u);
        // Two spare words come first, then the X range 0 to 1, the Y range -1 to 1 and the word
        // that Read skips.
        b.Int(0).Int(0).Float(0.0f).Float(1.0f).Float(-1.0f).Float(1.0f).Int(0);
        return b;
    };
    const Case cases[] = {
        {"XY of version 300: type 8 becomes 9", 300, xy,
         xyWords(OldBase(true, false), 8, true).Str("X").Str("Y").Str("").Int(0).Int(0),
         [&](TCtrlViewParams& r) {
             // Before version 308 types from 7 up are raised by one.
             EXPECT_EQ(asXY(r).GetObjectType(), 9);
             // This colour comes from the XY words, as the base part of such a file holds none.
             EXPECT_EQ(r.GetForegroundColour(), 0xff112233u);
             // The six leading words are kept aside for the panel layout: the first is the width,
             // 40, and the last the second panel's y, 8.
             EXPECT_TRUE(r.GetOldPanelLayout().hasPlacement);
             EXPECT_EQ(r.GetOldPanelLayout().size.x, 40);
             EXPECT_EQ(r.GetOldPanelLayout().positionB.y, 8);
         }},
        {"XY of version 310 keeps type 8", 310, xy,
         xyWords(OldBase(true, true), 8, false)
             .Str("X")
             .Str("Y")
             .Str("")
             .Int(0)
             .Int(0)
             .Int(40)
             .Int(1)
             .Int(0)
             .Str("")
             .Int(0)
             .Int(0)
             .Int(1),
         [&](TCtrlViewParams& r) {
             // From version 308 the numbering is the current one, so the same 8 stays.
             EXPECT_EQ(asXY(r).GetObjectType(), 8);
             // The fade is now a word of its own, and the background's alpha no longer decides it.
             EXPECT_EQ(asXY(r).GetFade(), 40);
             EXPECT_EQ(asXY(r).GetIncremental(), 1);
             EXPECT_EQ(r.GetFrameStyle(), 2);
         }},
        {"XY of version 306: the fade from the background's alpha", 306, xy,
         xyWords(OldBase(true, false), 3, true).Str("X").Str("Y").Str("").Int(0).Int(0),
         [&](TCtrlViewParams& r) {
             // The stored alpha 0x80 is 128, and (25500 - 12800) / 255 is cut to 49.
             EXPECT_EQ(asXY(r).GetFade(), 49);
             // The stream holds white for the second colour, which Read replaces for this object
             // type.
             EXPECT_EQ(r.GetSecondColour(), 0xffc0c0c0u); // object type 3
         }},
        {"XY of version 264: no labels or pictures", 264, xy, xyWords(OldBase(true, false), 1, true),
         [&](TCtrlViewParams& r) { EXPECT_EQ(std::string(asXY(r).GetXLabel().GetText()), "X"); }},
        {"picture of version 331: three words skipped, frame cleared, a second picture", 331, picture,
         OldBase(false, true)
             .Int(7)
             .Int(1)
             .Int(0)
             .Str("")
             .Int(0)
             .Int(0)
             .Str("two.tga")
             .Int(1)
             .Int(1)
             .Int(0xff0000ffu),
         [&](TCtrlViewParams& r) {
             auto& p = static_cast<TBitmapCtrlViewParams&>(r);
             // The stored 7 is one of the skipped words, so the index stays at 0.
             EXPECT_EQ(p.GetPictureIndex(), 0);
             // The stored style 2 is dropped and, in this version, does not raise the frame flag
             // either.
             EXPECT_EQ(p.GetFrameStyle(), 0);
             EXPECT_FALSE(p.GetOldPanelLayout().setFrameFlag);
             ASSERT_NE(p.GetSecondPicture(), nullptr);
             // The pixel word comes back as it was stored, unlike the colours of a record, whose
             // red and blue are exchanged.
             EXPECT_EQ(p.GetSecondPicture()->getPixel(0, 0), 0xff0000ffu);
         }},
        {"picture of version 303: no second picture", 303, picture,
         OldBase(true, false).Int(7).Int(1).Int(0).Str("").Int(0).Int(0),
         [&](TCtrlViewParams& r) { EXPECT_EQ(r.GetSecondPicture(), nullptr); }},
        {"picture of a newer file with a frame style: the panel data's frame flag", kVersion, picture,
         OldBase(false, true).Int(4).Int(1).Int(0).Int(0),
         [&](TCtrlViewParams& r) {
             auto& p = static_cast<TBitmapCtrlViewParams&>(r);
             // The first word after the base is the picture index here and no longer skipped.
             EXPECT_EQ(p.GetPictureIndex(), 4);
             // The record itself has no frame. The stored style 2 lives on only as the flag that
             // tells the panel data to show one.
             EXPECT_EQ(p.GetFrameStyle(), 0);
             EXPECT_TRUE(p.GetOldPanelLayout().setFrameFlag);
         }},
        {"waveform of version 264: one word of flags, the style limited", 264, waveform,
         [] {
             Bytes b = OldBase(true, false);
             // The third word holds the flags, here 5, and the last is a style of 9, beyond the
             // limit.
             b.Int(0).Int(1).Int(5).Int(1).Int(2).Int(9);
             b.Int(0).Float(48.0f).Float(120.0f).Float(1.0f).Int(24).Int(4).Int(0).Float(1.0f).Float(1.0f);
             // Two grids of four words each are followed by two zooms of six, for the X axis and
             // the value axis.
             for (int g = 0; g < 2; ++g)
                 b.Int(0).Float(1.0f).Float(0.0f).Int(0);
             for (int z = 0; z < 2; ++z)
                 b.Int(1).Int(0).Float(0.0f).Float(0.5f).Int(0).Float(10.0f);
             return b;
         }(),
         [](TCtrlViewParams& r) {
             auto& w = static_cast<TWaveformViewParams&>(r);
             // The flags 5 are 4 + 1: the 1 shows the loop, the 4 the vertical scroll bar, and the
             // horizontal bar stays off. The getters return the bit as it stands, hence 4 and not
             // 1.
             EXPECT_EQ(w.GetShowLoop(), 1);
             EXPECT_EQ(w.GetHScrollVisible(), 0);
             EXPECT_EQ(w.GetVScrollVisible(), 4);
             EXPECT_EQ(w.GetMouseMode(), 2);
             // The stored 9 is limited to 5, the highest style a waveform takes from such a file.
             EXPECT_EQ(w.GetDisplayStyle(), 5);
             EXPECT_EQ(w.GetXGrid().GetLevelCount(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The module carries the version of the case, which is the only way the record learns how
        // to read the bytes.
        TCtrlViewParams* record = c.make(Module(MT_XY, c.version));
        record->AddHolder();
        MemoryFile m;
        Load(m, c.bytes.data);
        record->Read(m);
        // The end position also proves that skipped words were really consumed, which no getter
        // could show.
        EXPECT_EQ(m.getPosition(), static_cast<int>(c.bytes.data.size()));
        c.check(*record);
        record->Release();
    }
}

// A good record of each kind is written once and then read in many damaged forms. Every copy must
// either read or end in an exception, and in both cases leave no client behind.
TEST_F(ViewParamsTest, DamagedCopiesOfEveryRecordKindReadOrAreRefused) {
    IBmp* first = Picture("sweep1.tga", 2);
    TSModul* owner = Module(MT_Picture);
    // This client keeps the picture listed for the whole sweep, so that the reference in each copy
    // can still be found.
    TBmpManager::RegisterClient(first, owner);
    struct Case {
        const char* what;
        std::function<TCtrlViewParams*(TSModul*)> make;
    };
    const Case cases[] = {
        {"base", [](TSModul* m) { return new TCtrlViewParams(m); }},
        {"XY", [](TSModul* m) { return new TXYViewParams(m); }},
        {"picture", [](TSModul* m) { return new TBitmapCtrlViewParams(m); }},
        {"waveform", [](TSModul* m) { return new TWaveformViewParams(m); }},
        {"table", [](TSModul* m) { return new TArrayViewParams(m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCtrlViewParams* source = c.make(Module(MT_XY));
        source->AddHolder();
        // With a picture set, the reference to it becomes part of the bytes that are damaged.
        source->SetPicture(first);
        const std::vector<uint8_t> good = WriteRecord(*source);
        source->Release();
        const recordmutation::SweepCount count = recordmutation::Sweep(good, [&](MemoryFile& m) {
            // Every copy gets a module of its own, so nothing that a damaged record left there
            // reaches the next. It is declared before the record and outlives it.
            auto module = MakeLoose(&tree.ensemble, tree.top.get(), MT_XY);
            module->mFileVersion = kVersion;
            TCtrlViewParams* record = c.make(module.get());
            record->AddHolder();
            try {
                record->Read(m);
            } catch (...) {
                // Without this release a refused copy would leave its record, and perhaps a
                // picture client, behind. The exception goes on because the sweep counts refusals
                // by it.
                record->Release();
                throw;
            }
            record->Release();
        });
        EXPECT_GT(count.read, 0);
        // The sweep's stream has 16 bytes of room after the record: shorter records read.
        if (good.size() > 16) {
            // The base record has exactly 16 bytes and is exempt; every longer kind must be
            // refused at least once.
            EXPECT_GT(count.refused, 0);
        }
    }
    // The owner leaves last, after all the records that used the picture.
    TBmpManager::UnregisterClient(first, owner);
}

TEST_F(ViewParamsTest, CopiesTakeSettingsAndFindPicturesAgainForTheirModule) {
    IBmp* picture = Picture("copy.tga", 2);
    Held<TXYViewParams> a(Module(MT_XY));
    a->SetPicture(picture);
    a->SetObjectType(5);
    a->SetCursorType(2);
    const uint32_t red = 0xffff0000u;
    a->SetColour(0, &red);
    Held<TXYViewParams> b(Module(MT_XY));
    // The copy goes to a record on another module, so the picture needs a second client and not
    // just a copied pointer.
    b->CopyAll(*a.get());
    EXPECT_EQ(b->GetPicture(), picture);
    // The newest client is the module of the copy, and with the first record's module that makes
    // two.
    EXPECT_EQ(TBmpManager::FindByPicture(picture)->mClients.back(), b->GetModule());
    EXPECT_EQ(TBmpManager::FindByPicture(picture)->GetClientCount(), 2);
    EXPECT_EQ(b->GetObjectType(), 5);
    // Cursor type 2 stands for an arm of 3.
    EXPECT_EQ(b->GetCursorArmY(), 3);
    EXPECT_EQ(b->GetForegroundColour(), red);
    // Pure red keeps 255 in the light shade, while its empty channels rise to 127; in the dark
    // shade red falls to 127.
    EXPECT_EQ(b->GetLightMarkColour(), 0xffff7f7fu);
    EXPECT_EQ(b->GetDarkMarkColour(), 0xff7f0000u);
}

TEST_F(ViewParamsTest, SettersKeepTheirValuesInRange) {
    Held<TXYViewParams> xy(Module(MT_XY));
    xy->SetCursorType(4);
    // Type 6 has no arm length of its own. It is stored, and the arms keep the 20 of type 4.
    xy->SetCursorType(6);
    EXPECT_EQ(xy->GetCursorType(), 6);
    EXPECT_EQ(xy->GetCursorArmX(), 20);
    xy->SetObjectType(12);
    // A type past the last one becomes 0 and is not limited to the highest.
    EXPECT_EQ(xy->GetObjectType(), 0);
    // The instrument's graph colours at creation.
    TInstr* instr = xy->GetModule()->mpInstr;
    ASSERT_NE(instr, nullptr);
    EXPECT_EQ(xy->GetForegroundColour(), instr->GetColours().Get(PCC_GraphLine));

    // The selection of a waveform display (a table's also follows the table, below).
    Held<TWaveformViewParams> wave(Module(MT_Tapedeck1Ch));
    struct Selection {
        int32_t start, length, storedStart, storedLength;
    };
    // The part before 0 is cut off: -5 with 20 leaves 15 from 0, and -30 with 20 leaves nothing. A
    // negative length becomes 0 and keeps its start.
    for (const Selection& s : {Selection{-5, 20, 0, 15}, Selection{-30, 20, 0, 0}, Selection{3, -1, 3, 0}}) {
        wave->SetSelectionX(s.start, s.length);
        EXPECT_EQ(wave->GetSelectionStart(), s.storedStart) << s.start;
        EXPECT_EQ(wave->GetSelectionLength(), s.storedLength) << s.start;
        wave->SetSelectionY(s.start, s.length);
        EXPECT_EQ(wave->GetRowSelectionStart(), s.storedStart) << s.start;
        EXPECT_EQ(wave->GetRowSelectionLength(), s.storedLength) << s.start;
    }
    Held<TArrayViewParams> table(Module(MT_XY));
    struct Mode {
        int32_t set, stored;
    };
    // Modes 0 to 6 frame the range: 6 and 0 are kept, while 7, 9 and -1 fall back to 1.
    for (const Mode& m : {Mode{9, 1}, Mode{7, 1}, Mode{6, 6}, Mode{0, 0}, Mode{-1, 1}}) {
        table->SetMouseMode(m.set);
        EXPECT_EQ(table->GetMouseMode(), m.stored) << m.set;
    }
    table->SetMouseMode(1);
    // Starting from mode 1 the toggle goes to 6, 2 and back to 1; the fourth step shows that the
    // circle closes.
    for (int32_t next : {6, 2, 1, 6}) {
        table->ToggleMouseMode();
        EXPECT_EQ(table->GetMouseMode(), next);
    }
    table->SetDisplayStyle(4); // 1 -> 4 crosses into the two-dimensional styles
    EXPECT_EQ(table->GetPreviousDisplayStyle(), 1);
    table->SetDisplayStyle(3);
    // A change from 4 to 3 stays among the two-dimensional styles, so the style remembered from
    // before them is kept.
    EXPECT_EQ(table->GetPreviousDisplayStyle(), 1);
    table->SetDisplayStyle(8);
    // Style 8 does not exist and becomes 0. That leaves the two-dimensional styles, so now 3 is
    // remembered.
    EXPECT_EQ(table->GetDisplayStyle(), 0);
    EXPECT_EQ(table->GetPreviousDisplayStyle(), 3);
}

TEST_F(ViewParamsTest, ATableSelectsOnlyInSelectModeAndWithinItsCells) {
    TSModul* module = Module(MT_EventTable);
    auto* cells = new TRealArray(&tree.ensemble);
    // The table has 10 columns and 3 rows, the limits for the selections below. SetSize answers 0
    // on success.
    ASSERT_EQ(cells->SetSize(10, 3), 0);
    module->SetTable(cells);
    Held<TArrayViewParams> table(module);
    struct Case {
        int32_t mode;
        int32_t start, length;
        int32_t x, xLength; // stored X selection
        int32_t y, yLength; // stored row selection
    };
    // The cases build on each other, since all use one record. Start 2 and length 4 fit the
    // columns but leave one of 3 rows; -5 and 20 cover the whole table; a start of 12 moves to the
    // end, 10 and 3, with nothing selected. The last case finds that state unchanged.
    const Case cases[] = {
        {6, 2, 4, 0, 0, 0, 0}, // the control mode selects nothing
        {2, 2, 4, 2, 4, 2, 1},   {2, -5, 20, 0, 10, 0, 3},
        {2, 12, 5, 10, 0, 3, 0}, {1, 1, 1, 10, 0, 3, 0}, // the draw mode leaves the selection
    };
    for (const Case& c : cases) {
        // The mode comes first, because the selection setters act according to it.
        table->SetMouseMode(c.mode);
        table->SetSelectionX(c.start, c.length);
        table->SetSelectionY(c.start, c.length);
        EXPECT_EQ(table->GetSelectionStart(), c.x) << c.start;
        EXPECT_EQ(table->GetSelectionLength(), c.xLength) << c.start;
        EXPECT_EQ(table->GetRowSelectionStart(), c.y) << c.start;
        EXPECT_EQ(table->GetRowSelectionLength(), c.yLength) << c.start;
    }

    // The ruler's label width and the texts follow the table's X unit.
    struct Unit {
        int32_t type;
        int32_t labelWidth;
        const char* text; // of 480 at 48 samples a second
    };
    // The rate and unit are set on the table and not on the record, whose texts must follow.
    cells->mXUnits.SetRate(48.0f);
    // At 48 samples a second, 480 samples last ten seconds, or 10000.0 ms. Spread over the ten
    // columns they make 48 for each.
    for (const Unit& u : {Unit{0, 24, "480"}, Unit{1, 24, "48.0000"} /* ten columns */,
                          Unit{2, 40, "10000.0 ms"}, Unit{3, 32, "6:1:0"}, Unit{4, 20, "480"}}) {
        ASSERT_EQ(cells->mXUnits.SetUnitType(u.type), 1);
        EXPECT_EQ(table->GetRulerLabelWidth(), u.labelWidth) << u.type;
        EXPECT_EQ(std::string(table->FormatX(480.0f).GetText()), u.text) << u.type;
    }

    // Zoomed scroll bars: more than one column (row) and the zoom not fitting; the rows stand for
    // the values in the two-dimensional styles.
    EXPECT_EQ(table->GetXScrollColour(), 0xffa0a0a0u);
    // Select mode is needed for the two selections to be stored at all.
    table->SetMouseMode(2);
    table->SetSelectionX(2, 4);
    table->SetSelectionY(1, 2);
    table->ZoomToSelection();
    // The lighter grey marks a bar whose axis is zoomed; 0xffa0a0a0 stands for one that shows
    // everything.
    EXPECT_EQ(table->GetXScrollColour(), 0xffc0c0c0u);
    EXPECT_EQ(table->GetRowZoom().IsAutoFit(), 1) << "rows are zoomed only in the 2D styles";
    EXPECT_EQ(table->GetYScrollColour(), 0xffa0a0a0u);
    table->SetDisplayStyle(3);
    // The same selection is zoomed to again, and this time the rows take part.
    table->ZoomToSelection();
    EXPECT_EQ(table->GetRowZoom().IsAutoFit(), 0);
    // The row selection begins at 1 and holds 2 rows, which become the span.
    EXPECT_FLOAT_EQ(table->GetRowZoom().GetSpan(), 2.0f);
    EXPECT_EQ(table->GetYScrollColour(), 0xffc0c0c0u);

    // The record outlives its table here and has to manage without one: a default label width, a
    // question mark for texts and the plain bar colour, although the zoom was set before.
    module->SetTable(nullptr);
    EXPECT_EQ(table->GetRulerLabelWidth(), 32);
    EXPECT_EQ(std::string(table->FormatX(3.0f).GetText()), "?");
    EXPECT_EQ(table->GetXScrollColour(), 0xffa0a0a0u);
}

TEST_F(ViewParamsTest, BothPanelsShowOneRecordAndItsChanges) {
    Held<TXYViewParams> xy(Module(MT_XY));
    // The holder's two records of a control share the module's record.
    XYViewData a, b;
    // The view data of both panels find the record through the module and make none of their own.
    a.Init(xy->GetModule(), 1);
    b.Init(xy->GetModule(), 2);
    ASSERT_EQ(a.Params(), xy.get());
    ASSERT_EQ(b.Params(), xy.get());
    const uint32_t green = 0xff00ff00u;
    b.Params()->SetColour(0, &green);
    EXPECT_EQ(a.Params()->GetForegroundColour(), green);
    // The derived mark colour must follow too, as the views draw with it and not with the colour
    // that was set.
    EXPECT_EQ(a.Params()->GetOpaqueMarkColour(), green);
    // The two view data hold the record beside the test's own holder.
    EXPECT_EQ(xy->GetHolderCount(), 3);
}

TEST_F(ViewParamsTest, DisplaySwitchesStoreTheirFlags) {
    Held<TWaveformViewParams> wave(Module(MT_Tapedeck1Ch));
    struct Case {
        const char* what;
        std::function<void(TWaveformViewParams&, int32_t)> set;
        std::function<int32_t(TWaveformViewParams&)> get;
    };
    const Case cases[] = {
        {"horizontal scroll bar", &TWaveformViewParams::SetHScrollVisible,
         &TWaveformViewParams::GetHScrollVisible},
        {"vertical scroll bar", &TWaveformViewParams::SetVScrollVisible,
         &TWaveformViewParams::GetVScrollVisible},
        {"ruler", &TWaveformViewParams::SetRulerVisible, &TWaveformViewParams::GetRulerVisible},
        {"read position", &TWaveformViewParams::SetShowReadPosition,
         &TWaveformViewParams::GetShowReadPosition},
        {"write position", &TWaveformViewParams::SetShowWritePosition,
         &TWaveformViewParams::GetShowWritePosition},
    };
    // The value 2 shows that a flag is stored as given and not reduced to 1. The 0 after it shows
    // that a flag can be cleared again.
    for (const Case& c : cases)
        for (int32_t flag : {2, 0, 1}) {
            c.set(*wave.get(), flag);
            EXPECT_EQ(c.get(*wave.get()), flag) << c.what;
        }
}

TEST(ViewParamsFrame, DrawFrameDrawsARaisedRectangleClippedToThePicture) {
    // F fill, L light, D dark, . untouched; a 6 x 4 picture.
    struct Case {
        const char* what;
        int32_t x, y, width, height;
        // One text for each row of the picture, with a letter for each pixel.
        std::vector<std::string> rows;
    };
    // Light runs along the top and left edges, dark along the bottom and right. Dark wins where
    // they meet, as the corners of the first case show. With a single row or column the light edge
    // wins instead. Clipping cuts the frame and does not move it: from -1, -1 only the fill and
    // the dark edges remain in view.
    const Case cases[] = {
        {"inside", 1, 1, 4, 3, {"......", ".LLLD.", ".LFFD.", ".DDDD."}},
        {"one row: no dark bottom", 0, 0, 3, 1, {"LLD...", "......", "......", "......"}},
        {"one column: no dark right", 5, 0, 1, 3, {".....L", ".....L", ".....D", "......"}},
        {"clipped left and top", -1, -1, 3, 3, {"FD....", "DD....", "......", "......"}},
        {"clipped right and bottom", 4, 2, 5, 5, {"......", "......", "....LL", "....LF"}},
        {"outside", 7, 0, 3, 3, {"......", "......", "......", "......"}},
        {"empty", 1, 1, 0, 3, {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        IBmp picture;
        ASSERT_TRUE(picture.create(6, 4));
        // Zero is none of the three drawing colours, so a pixel that was not drawn stays
        // recognisable.
        picture.fill(0u);
        // The colours are the plain numbers 1 for fill, 2 for light and 3 for dark, small enough
        // to serve as an index below.
        TCtrlViewParams::DrawFrame(&picture, c.x, c.y, c.width, c.height, 1u, 2u, 3u);
        std::vector<std::string> rows;
        for (int32_t y = 0; y < 4; ++y) {
            std::string row;
            // Each pixel value picks its letter, so a failure prints the picture as rows of text.
            for (int32_t x = 0; x < 6; ++x)
                row += ".FLD"[picture.getPixel(x, y) & 3u];
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    TCtrlViewParams::DrawFrame(nullptr, 0, 0, 2, 2, 1u, 2u, 3u); // no picture: nothing
}

} // namespace viewparamstest
