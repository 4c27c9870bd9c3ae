/*
 * Exercises a sample map from outside: entries are added, edited, removed, saved and read back,
 * and the results are judged by the entry that a key and velocity find, by the written bytes or by
 * the error text. The fixture makes a new owner, audio registry and map for each test, and the map
 * is given pointers to the other two. Stream tests build bytes by hand or with the map's own
 * writer, and usually read them into a second registry so that no buffer already loaded can supply
 * the samples. Message boxes, dialogs and the external editor only record, with their answers set
 * before the call.
 */
#include "TAudioFileMap_test.h"

#include "Settings.h"
#include "TAudioBuf.h"
#include "TMessageText.h"

#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace maptest {

// The map file type, registered for the test's time.
struct MapFileType {
    // The manager is started only when nobody has done so yet, and that fact is kept for the
    // destructor. Registering between begin and end ties the map type to one mark, so it can be
    // taken out again without touching other registered types.
    MapFileType() : started(!QX::GP::FileTypeManager::isStarted()) {
        if (started) QX::GP::FileTypeManager::init();
        mark = QX::GP::FileTypeManager::beginRegistration();
        RegisterMapFileType();
        QX::GP::FileTypeManager::endRegistration(mark);
    }
    ~MapFileType() {
        // The registration goes first, while the manager still runs; after exit() there may be
        // nothing left to remove it from.
        QX::GP::FileTypeManager::removeRegistration(mark);
        if (started) QX::GP::FileTypeManager::exit();
    }
    // True only if this object started the manager, so that a manager started elsewhere is left
    // running. It is declared ahead of the mark and set in the initializer list, before init()
    // changes what isStarted() answers.
    bool started;
    // Handed out by beginRegistration and needed twice more, to close the registration and to
    // remove it.
    QX::GP::FileTypeManager::RegistrationMark mark{};
};

// The order of the members matters. The file type is registered before anything that may load a
// map and removed after all else is gone. The map comes last, so it is destroyed first, while the
// owner and the registry whose addresses it was given still exist.
struct MapFixture : ::testing::Test {
    MapFileType mapFileType;
    Folder folder;
    Boxes boxes;
    Owner owner;
    TAudioFileBufList registry;
    std::unique_ptr<TAudioFileMap> map = std::make_unique<TAudioFileMap>(&owner, 0, &registry);

    // Returns the stream of a map as plain bytes, so that two maps can be compared with ==. With
    // withAudio 1 the samples are put in the stream, with 0 they are not. The samples of a buffer
    // are written once per document, so a repeated call for the same registry need not give the
    // same bytes unless ClearMapUsers is called between.
    std::vector<uint8_t> Written(TAudioFileMap& m, int32_t withAudio) {
        MemoryFile file;
        Open(file);
        m.WriteMapStream(file, withAudio);
        return BytesOf(file);
    }
    // Reads the bytes into a new map of a new registry (the caller keeps both).
    std::unique_ptr<TAudioFileMap> ReadInto(const std::vector<uint8_t>& bytes, TAudioFileBufList* reg) {
        auto m = std::make_unique<TAudioFileMap>(&owner, 0, reg);
        MemoryFile file;
        Load(file, bytes);
        // When this throws, the unique_ptr destroys the partly read map on the way out, before the
        // caller's registry goes.
        m->ReadMapStream(file, 0);
        return m;
    }
    // Gives the text of the reader's logic_error, or an empty string when the bytes were read.
    // Exceptions of other types are not caught and so fail the test. The registry is declared
    // outside the try block and outlives the map in either case.
    std::string ReadError(const std::vector<uint8_t>& bytes) {
        TAudioFileBufList reg;
        try {
            ReadInto(bytes, &reg);
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "";
    }
    // Key range of every entry, in list order.
    static std::vector<std::pair<int32_t, int32_t>> Ranges(const TAudioFileMap& m) {
        std::vector<std::pair<int32_t, int32_t>> r;
        for (int32_t i = 0; i < m.GetNumEntries(); ++i)
            r.emplace_back(m.GetEntryAt(i)->GetLowKey(), m.GetEntryAt(i)->GetHighKey());
        return r;
    }
};

// The head of a current stream up to the entry count.
StreamBytes Head357(int32_t mappSize = 12, int32_t groups = 0, const char* magic = "QXMapFile",
                    const char* tag = "mapp") {
    StreamBytes s;
    // The leading 0 stands ahead of the version only in some layouts: the version 340 stream
    // further down starts with the version itself. The defaults for the magic and the tag let a
    // test spoil just one of them.
    s.Int(0).Int(357).Raw(magic).Name(QX::GP::FileName()).Raw(tag).Int(mappSize).Int(1).Int(0);
    // A size of 12 covers three words: 1, 0 and the group count. Every further 4 bytes add a zero
    // word, so 20 adds two. A size of 8 still writes all three words, which leaves the size as the
    // only wrong value in that stream.
    for (int32_t i = 12; i < mappSize; i += 4)
        s.Int(0);
    s.Int(groups);
    return s;
}

// The number arguments of AddSamples are low key, high key, low velocity, high velocity and root
// key. The cases show that a lookup drops the sign and then limits to 127: key -5 at velocity 200
// looks in cell 5, 127 and finds the corner entry. INT_MIN has no positive counterpart in 32 bits,
// so it is tried separately and must find nothing.
TEST_F(MapFixture, FindEntryClampsKeyAndVelocityIntoTheTable) {
    // One entry answers only key 5 at velocity 127; another the rest of key 5.
    TAudioFileMapEntry* corner = map->AddSamples(folder.Wav("a.wav", 100), 5, 5, 127, 127, 60);
    TAudioFileMapEntry* rest = map->AddSamples(folder.Wav("b.wav", 100), 5, 5, 0, 126, 60);
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(rest, nullptr);
    struct Case {
        int32_t key, velocity;
        TAudioFileMapEntry* want;
    } cases[] = {{-5, 200, corner}, {5, 127, corner},   {5, -127, corner},     {5, INT_MAX, corner},
                 {-5, 126, rest},   {5, 0, rest},       {INT_MIN, 0, nullptr}, {6, 127, nullptr},
                 {4, 127, nullptr}, {200, 200, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(map->FindEntry(c.key, c.velocity), c.want) << c.key << ", " << c.velocity;
}

// Where ranges overlap, the entry added later answers: key 45 gives the second entry and key 39,
// just outside 40 .. 50, the first. Removing the second must fill its cells from the entries that
// remain, not just empty them.
TEST_F(MapFixture, LaterEntryOwnsOverlapAndRemovalHandsCellsBack) {
    TAudioFileMapEntry* first = map->AddSamples(folder.Wav("a.wav", 100), 0, 127, 0, 127, 60);
    TAudioFileMapEntry* second = map->AddSamples(folder.Wav("b.wav", 100), 40, 50, 0, 127, 60);
    EXPECT_EQ(map->FindEntry(45, 64), second);
    EXPECT_EQ(map->FindEntry(39, 64), first);
    EXPECT_EQ(second->GetIndex(), 1);
    second->SetSelected(1);
    // With true only the selected entries go, which is why the second one is selected first; false
    // removes all.
    map->RemoveEntries(true);
    EXPECT_EQ(map->GetNumEntries(), 1);
    EXPECT_EQ(map->FindEntry(45, 64), first);
    // The count is back at 0, so each suspension of the owner during the edits was matched by a
    // resumption.
    EXPECT_EQ(owner.suspended, 0);
}

TEST_F(MapFixture, UnloadedEntryIsNeverReturned) {
    // A map stream naming a missing file: the entry owns every cell but plays nothing.
    StreamBytes s = Head357();
    // The 1 after the chunk size is the layout word. It is written by hand because
    // MapEntryParams::Write leaves it out, although Read expects it in a current record.
    s.Int(1).Audio(folder.Name("missing.wav")).Raw("entr").Int(96).Int(1);
    MapEntryParams p;
    p.lowKey = 0;
    p.highKey = 127;
    // The record is written to a file of its own first, and its bytes are then appended, since
    // StreamBytes and MemoryFile are separate buffers.
    MemoryFile params;
    Open(params);
    p.Write(params);
    const std::vector<uint8_t> pb = BytesOf(params);
    s.bytes.insert(s.bytes.end(), pb.begin(), pb.end());
    TAudioFileBufList reg;
    auto m = ReadInto(s.bytes, &reg);
    ASSERT_EQ(m->GetNumEntries(), 1);
    // The entry stays in the list with its ranges although its file is missing, so a saved map
    // keeps it. Only the lookup leaves it out.
    EXPECT_FALSE(m->GetEntryAt(0)->HasData());
    for (int32_t k = 0; k < 128; k += 9)
        EXPECT_EQ(m->FindEntry(k, 100), nullptr);
    // Adding a file that does not load tells the user and leaves the map as it was.
    EXPECT_EQ(map->AddSampleFiles(folder.Name("gone.wav")), nullptr);
    EXPECT_TRUE(map->IsEmpty());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("Adding sample "), std::string::npos);
    EXPECT_NE(boxes.texts()[0].find("gone.wav failed!"), std::string::npos);
}

// The playback rate is a speed per hertz of the played note. Multiplied by 261.6256 Hz, the pitch
// of key 60, it gives the speed at that key: 1.0 when the root key is 60.
TEST_F(MapFixture, RootKeySixtyPlaysAtItsOwnSpeed) {
    TAudioFileMapEntry* entry = map->AddSampleFiles(folder.Wav("a.wav", 441));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetRootKey(), 60);
    EXPECT_NEAR(entry->GetPlaybackRate() * 261.6256, 1.0, 1e-5);
    // Root key 48 is an octave, twelve keys, below key 60. Key 60 then has twice the root's
    // frequency and the sample runs at speed 2.0.
    entry->SetRootKey(48);
    EXPECT_NEAR(entry->GetPlaybackRate() * 261.6256, 2.0, 2e-5);
    // A 22050 Hz file in a 44100 Hz ensemble plays at half speed at its root key.
    TAudioFileMapEntry* half = map->AddSamples(folder.Wav("h.wav", 441, 22050), 0, 0, 0, 127, 60);
    EXPECT_NEAR(half->GetPlaybackRate() * 261.6256, 0.5, 1e-5);
}

// Each case sets the range of a first entry and then adds a second. In the first case 40 .. 100 is
// cut to 40 .. 60 and the new entry gets 61 .. 127. In the second, 70 .. 90 is cut to its own low
// key 70, since it starts above 60. In the third no key is left above 127, so the old entry stays
// as it is and the new one gets key 60 alone.
TEST_F(MapFixture, AddedSamplesTakeTheKeysAboveTheHighestEntry) {
    struct Case {
        int32_t low, high;
        std::pair<int32_t, int32_t> old, added;
        int32_t root;
    } cases[] = {{40, 100, {40, 60}, {61, 127}, 61},
                 {70, 90, {70, 70}, {71, 127}, 71},
                 {127, 127, {127, 127}, {60, 60}, 60}};
    for (const Case& c : cases) {
        TAudioFileMap m(&owner, 0, &registry);
        TAudioFileMapEntry* first = m.AddSampleFiles(folder.Wav("a.wav", 50));
        // In an empty map the first sample takes the whole keyboard.
        EXPECT_EQ(Ranges(m), (std::vector<std::pair<int32_t, int32_t>>{{0, 127}}));
        first->SetLowKey(c.low);
        first->SetHighKey(c.high);
        TAudioFileMapEntry* added = m.AddSampleFiles(folder.Wav("b.wav", 50));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Ranges(m), (std::vector<std::pair<int32_t, int32_t>>{c.old, c.added})) << c.low;
        // The root key follows the new range: it is the lowest key the entry was given, so that
        // key plays the sample at its own pitch.
        EXPECT_EQ(added->GetRootKey(), c.root);
        EXPECT_EQ(m.FindEntry(c.added.first, 0), added);
        EXPECT_EQ(m.IsModified(), 1);
    }
}

TEST_F(MapFixture, SpreadingChromaticallyWrapsAfterKey127) {
    const QX::GP::FileName wav = folder.Wav("a.wav", 50);
    TAudioFileMapEntry* a = map->AddSamples(wav, 80, 90, 0, 127, 60);
    TAudioFileMapEntry* b = map->AddSamples(wav, 10, 20, 0, 127, 60);
    TAudioFileMapEntry* c = map->AddSamples(wav, 40, 50, 0, 127, 60);
    // Entries are taken by their low keys, not in list order: b (10), c (40), a (80). From 126
    // they get 126, 127 and, after the wrap, 0. Each keeps a single key, so key 1 is empty
    // afterwards.
    map->SpreadChromatically(126);
    EXPECT_EQ(b->GetLowKey(), 126);
    EXPECT_EQ(c->GetLowKey(), 127);
    EXPECT_EQ(a->GetLowKey(), 0);
    EXPECT_EQ(map->FindEntry(0, 5), a);
    EXPECT_EQ(map->FindEntry(1, 5), nullptr);
    // The three entries share one buffer of the file.
    EXPECT_EQ(registry.size(), 1u);
}

TEST_F(MapFixture, CurrentStreamRoundTripsByteForByte) {
    const QX::GP::FileName wav = folder.Wav("a.wav", 300);
    TAudioFileMapEntry* a = map->AddSamples(wav, 0, 59, 0, 127, 48);
    TAudioFileMapEntry* b = map->AddSamples(folder.Wav("b.wav", 200, 22050), 60, 127, 10, 100, 72);
    a->SetTune(0.25f);
    a->SetPan(-0.5f);
    b->SetGain(-3.0f);
    // The arguments are start and length, not start and end: 20 and 100 give the loop end 120 that
    // is checked on the copy.
    b->SetLoop(20, 100);
    b->SetTempo(120);
    map->SetStereoAsMono(1);
    for (int32_t withAudio : {0, 1}) {
        const std::vector<uint8_t> bytes = Written(*map, withAudio);
        // A new registry for each pass makes the copy load its own audio data instead of finding
        // the buffers of the first map. It is declared before the copy, so it outlives it.
        TAudioFileBufList reg;
        auto copy = ReadInto(bytes, &reg);
        // Comparing bytes also covers the fields that have no check of their own here, such as
        // tune, pan, gain and tempo.
        EXPECT_EQ(Written(*copy, withAudio), bytes) << withAudio;
        EXPECT_EQ(copy->GetStereoAsMono(), 1);
        EXPECT_EQ(Ranges(*copy), Ranges(*map));
        // Velocity 50 lies within b's 10 .. 100, so this lookup reaches the entry with the loop.
        EXPECT_EQ(copy->FindEntry(61, 50)->GetLoopEnd(), 120);
    }
    // With audio, the samples travel: they read back after the files are gone, tagged with the
    // owner's document kind. A new document writes each buffer's samples again.
    ClearMapUsers(registry);
    const std::vector<uint8_t> bytes = Written(*map, 1);
    // With the WAV files deleted, the 300 frames found below can only have come from the stream.
    std::filesystem::remove_all(folder.path);
    TAudioFileBufList reg;
    auto copy = ReadInto(bytes, &reg);
    ASSERT_NE(copy->FindEntry(10, 64), nullptr);
    EXPECT_EQ(copy->FindEntry(10, 64)->GetAudioData()->GetAudioBuf()->GetNumFrames(), 300);
    EXPECT_EQ(copy->FindEntry(10, 64)->GetAudioData()->GetSource(), 3);
}

// The editor's words are filled with 1, 11, 21 and so on. All are different and none is 0, so a
// shifted, swapped or uncopied word shows up. An index outside the list, -1 or 2 here, gives index
// -1 and zero words instead of an error.
TEST_F(MapFixture, EntryAreaGivesTheEntrysNumberAndTheEditorsWords) {
    map->AddSamples(folder.Wav("a.wav", 10), 0, 59, 0, 127, 60);
    TAudioFileMapEntry* second = map->AddSamples(folder.Wav("b.wav", 10), 60, 127, 0, 127, 60);
    ASSERT_NE(second, nullptr);
    for (int32_t i = 0; i < 9; ++i)
        second->GetEditorArea()[i] = 10 * i + 1;
    const MapEntryArea place = map->GetEntryArea(1);
    EXPECT_EQ(place.index, 1);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(place.area[i], 10 * i + 1) << i;
    EXPECT_EQ(map->GetEntryArea(0).area[0], 0);
    for (int32_t n : {-1, 2}) {
        EXPECT_EQ(map->GetEntryArea(n).index, -1) << n;
        EXPECT_EQ(map->GetEntryArea(n).area[4], 0) << n;
    }
}

TEST_F(MapFixture, SharedAudioDataTravelsOnceInAStream) {
    const QX::GP::FileName wav = folder.Wav("a.wav", 1000);
    map->AddSamples(wav, 0, 59, 0, 127, 60);
    map->AddSamples(wav, 60, 127, 0, 127, 60);
    // One set of samples is 1000 floats, or 4000 bytes. The difference between the two sizes must
    // lie between 4000 and 8000: more than one set because of the framing, less than two because
    // the second entry only refers to the first one's data.
    const size_t once = Written(*map, 1).size();
    const size_t none = Written(*map, 0).size();
    // 1000 float samples and the buffer's framing, written for the first entry only.
    EXPECT_GT(once, none + 4000);
    EXPECT_LT(once, none + 2 * 4000);
}

TEST_F(MapFixture, OlderStreamLayoutsRead) {
    const QX::GP::FileName wav = folder.Wav("a.wav", 500);
    // Version 340: no layout word, fine tune in hundredths, gain an integer.
    {
        // This layout starts with the version itself, with no word ahead of it. The record has no
        // layout word either, so the fine tune 50 must come out as 0.5 and the whole number -6 as
        // the gain -6.0.
        StreamBytes s;
        s.Int(340).Raw("QXMapFile").Name(QX::GP::FileName()).Raw("mapp").Int(12).Int(1).Int(0).Int(0).Int(1);
        s.Audio(wav).Raw("entr").Int(96);
        s.Int(10).Int(20).Int(0).Int(127).Int(15).Int(2).Int(50).Int(-6).Float(0.5f).Int(0).Int(0);
        s.Int(0).Int(1).Int(0).Int(1).Int(5).Int(400).Int(0).Int(0).Int(0);
        TAudioFileBufList reg;
        auto m = ReadInto(s.bytes, &reg);
        TAudioFileMapEntry* e = m->GetEntryAt(0);
        EXPECT_FLOAT_EQ(e->GetTune(), 0.5f);
        EXPECT_FLOAT_EQ(e->GetGain(), -6.0f);
        EXPECT_FLOAT_EQ(e->GetPan(), 0.5f);
        EXPECT_EQ(e->GetTempo(), 1);     // a tempo of 0 is clamped
        EXPECT_EQ(e->GetSampleEnd(), 4); // version 340 keeps 0 .. 0, made 0 .. 4
        EXPECT_EQ(m->FindEntry(15, 9), e);
        EXPECT_EQ(m->FindEntry(21, 9), nullptr);
    }
    // Version 330 with start = end = 0: the whole sample.
    {
        // The record is 21 words here against 20 in version 340, and its chunk size is 4 bytes
        // larger to match. The tempo is stored as -40 and, like the 0 above, is raised to 1.
        StreamBytes s;
        s.Int(330).Raw("QXMapFile").Name(QX::GP::FileName()).Raw("mapp").Int(12).Int(1).Int(0).Int(0).Int(1);
        s.Audio(wav).Raw("entr").Int(100);
        s.Int(0).Int(127).Int(0).Int(127).Int(60).Int(0).Int(0).Int(0).Float(0.0f).Int(0).Int(0);
        s.Int(0).Int(0).Int(0).Int(1).Int(0).Int(0).Int(0).Int(-40).Int(0).Int(0);
        TAudioFileBufList reg;
        auto m = ReadInto(s.bytes, &reg);
        EXPECT_EQ(m->GetEntryAt(0)->GetSampleEnd(), 500);
        EXPECT_EQ(m->GetEntryAt(0)->GetTempo(), 1);
    }
    // Versions 200 and 150 (big-endian): start keys only, spread over the keys.
    for (int32_t version : {200, 150}) {
        // The two versions lie on either side of the changes at 162 and 191: version 200 has all
        // the optional fields below and version 150 has none, so both forms of each condition are
        // read.
        StreamBytes s;
        s.big = version == 150;
        // The first word tells the byte order: 1 for big-endian and 0 for little-endian. The 3
        // after the version is the number of entries.
        s.Int(s.big ? 1 : 0).Int(version).Int(3).Int(0).Int(1).Int(0);
        if (version >= 191) s.Name(QX::GP::FileName());
        for (int32_t key : {0, 48, 72}) {
            s.Audio(wav).Int(key).Int(key).Int(0).Int(0).Int(0);
            if (version >= 191) s.Float(0.0f);
            s.Int(0).Int(0);
            if (version >= 162) s.Int(0).Int(0).Int(0).Int(1);
            s.Int(0).Int(0).Int(0).Int(100);
        }
        TAudioFileBufList reg;
        auto m = ReadInto(s.bytes, &reg);
        // Each entry ends one key below the next start and the last reaches 127: the starts 0, 48
        // and 72 give 0 .. 47, 48 .. 71 and 72 .. 127.
        EXPECT_EQ(Ranges(*m), (std::vector<std::pair<int32_t, int32_t>>{{0, 47}, {48, 71}, {72, 127}}))
            << version;
        EXPECT_EQ(m->FindEntry(47, 1), m->GetEntryAt(0));
        EXPECT_EQ(m->GetEntryAt(2)->GetSampleEnd(), 500);
        // The three entries name the same file and so share one buffer.
        EXPECT_EQ(reg.size(), 1u);
    }
}

// The entry record by itself: both layouts read through the older-layout flag, the current one
// written.
TEST_F(MapFixture, EntryRecordsReadByTheirLayoutFlag) {
    // The stored words and the flag go in and the same field values must come out for each case.
    // Tune and gain stand in the case because the two layouts store them differently: as floats in
    // the current one, as hundredths and a whole number in the older one.
    struct Case {
        const char* name;
        bool oldLayout;
        std::vector<int32_t> words; // as stored
        float tune, gain;
    };
    // Builds a current record of 21 words: the layout word, six integers, three floats and eleven
    // numbered words. Numbering the last ones 0 .. 10 lets a check tell which word a field was
    // read from.
    auto current = [](int32_t layoutWord) {
        std::vector<int32_t> w = {layoutWord, 10, 20, 30, 100, 15, 2};
        for (float f : {1.5f, -6.0f, 0.25f}) {
            // The stream is put together from integers, so a float is passed on by its bit
            // pattern. A conversion would store 1 for 1.5.
            int32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            w.push_back(bits);
        }
        for (int32_t i = 0; i < 11; ++i)
            w.push_back(i);
        return w;
    };
    // The same values in the older form: no layout word, 1.5 as 150 hundredths and the gain as a
    // whole number. Only the pan is a float here.
    std::vector<int32_t> older = {10, 20, 30, 100, 15, 2, 150, -6};
    {
        const float pan = 0.25f;
        int32_t bits = 0;
        std::memcpy(&bits, &pan, sizeof bits);
        older.push_back(bits);
        for (int32_t i = 0; i < 11; ++i)
            older.push_back(i);
    }
    const Case cases[] = {{"current", false, current(1), 1.5f, -6.0f},
                          {"current, odd layout word", false, current(7), 1.5f, -6.0f},
                          {"older", true, older, 1.5f, -6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBytes s;
        for (int32_t w : c.words)
            s.Int(w);
        MemoryFile file;
        Load(file, s.bytes);
        MapEntryParams p;
        // The flag has to be set before Read, as the record does not say which layout it has. In
        // the current layout the first word is skipped over whatever its value: 7 reads like 1.
        p.oldLayout = c.oldLayout;
        ASSERT_TRUE(p.Read(file));
        EXPECT_EQ(p.lowKey, 10);
        EXPECT_EQ(p.highKey, 20);
        EXPECT_EQ(p.lowVelocity, 30);
        EXPECT_EQ(p.highVelocity, 100);
        EXPECT_EQ(p.rootKey, 15);
        EXPECT_EQ(p.transpose, 2);
        EXPECT_FLOAT_EQ(p.fineTune, c.tune);
        EXPECT_FLOAT_EQ(p.gain, c.gain);
        EXPECT_FLOAT_EQ(p.pan, 0.25f);
        // Tempo is the word numbered 9 among the last eleven, so a read that slipped by one word
        // would give 8 or 10.
        EXPECT_EQ(p.tempo, 9);
        // Written back: the current layout's twenty words, velocities lowest then highest.
        MemoryFile out;
        Open(out);
        p.Write(out);
        const std::vector<uint8_t> bytes = BytesOf(out);
        ASSERT_EQ(bytes.size(), 80u);
        std::vector<int32_t> written(20);
        std::memcpy(written.data(), bytes.data(), 80);
        // Whichever layout was read, the current one is written, so the expectation comes from the
        // current record. Its first word is dropped because Write does not put out the layout
        // word, which leaves 20 words or 80 bytes.
        std::vector<int32_t> expected = current(1);
        expected.erase(expected.begin());
        expected[19] = 0; // the reserved word
        EXPECT_EQ(written, expected);
    }
    // A stream that ends inside the record.
    StreamBytes shortStream;
    // Two words are far fewer than a record needs. Read reports this by returning false, not by
    // throwing, so its caller has to look at the result.
    shortStream.Int(1).Int(2);
    MemoryFile file;
    Load(file, shortStream.bytes);
    MapEntryParams p;
    EXPECT_FALSE(p.Read(file));
}

// A rebuild writes the table that the sampling routines do not read and then hands it over: a key
// always answers what the latest build says, and cells an entry left are empty in either table.
TEST_F(MapFixture, RebuildsHandOverWholeTables) {
    TAudioFileMapEntry* entry = map->AddSamples(folder.Wav("a.wav", 100), 10, 20, 0, 127, 60);
    ASSERT_NE(entry, nullptr);
    // Five builds go round the two tables more than once, so a table is written again while it
    // still holds an earlier range. At step 2 the range is 12 .. 22, and key 11, which earlier
    // builds filled, must now be empty.
    for (int32_t step = 0; step < 5; ++step) {
        entry->SetLowKey(10 + step);
        entry->SetHighKey(20 + step);
        map->BuildLookupTable();
        EXPECT_EQ(map->FindEntry(9 + step, 64), nullptr) << step;
        EXPECT_EQ(map->FindEntry(10 + step, 64), entry) << step;
        EXPECT_EQ(map->FindEntry(20 + step, 64), entry) << step;
        EXPECT_EQ(map->FindEntry(21 + step, 64), nullptr) << step;
    }
    map->RemoveEntries(false);
    for (int32_t k = 0; k < 128; k += 7)
        EXPECT_EQ(map->FindEntry(k, 64), nullptr);
}

// Older maps whose entries all start above the keyboard read nothing outside the table.
TEST_F(MapFixture, SpreadingEntriesAboveTheKeyboardFillsNothing) {
    StreamBytes s;
    s.Int(200).Int(2).Int(0).Int(1).Int(0).Name(QX::GP::FileName());
    const QX::GP::FileName wav = folder.Wav("a.wav", 50);
    // Both start keys lie above 127, the last key of the table. Building the table must limit the
    // ranges to the keyboard, not use these keys as positions.
    for (int32_t key : {130, 140}) {
        s.Audio(wav).Int(key).Int(60).Int(0).Int(0).Int(0).Float(0);
        s.Int(0).Int(0).Int(0).Int(0).Int(0).Int(1).Int(0).Int(0).Int(0).Int(85);
    }
    TAudioFileBufList reg;
    auto m = ReadInto(s.bytes, &reg);
    ASSERT_EQ(m->GetNumEntries(), 2);
    // Every key answers an entry of the map or none (the host build's address checks watch the
    // table's bounds).
    for (int32_t k = 0; k < 128; k += 9) {
        TAudioFileMapEntry* found = m->FindEntry(k, 64);
        EXPECT_TRUE(found == nullptr || found == m->GetEntryAt(0) || found == m->GetEntryAt(1)) << k;
    }
}

TEST_F(MapFixture, SpreadKeyRangesReachDownToKeyZero) {
    StreamBytes s;
    s.Int(200).Int(3).Int(0).Int(1).Int(0).Name(QX::GP::FileName());
    const QX::GP::FileName wav = folder.Wav("a.wav", 50);
    for (int32_t key : {10, 40, 80})
        s.Audio(wav)
            .Int(key)
            .Int(60)
            .Int(0)
            .Int(0)
            .Int(0)
            .Float(0)
            .Int(0)
            .Int(0)
            .Int(0)
            .Int(0)
            .Int(0)
            .Int(1)
            .Int(0)
            .Int(0)
            .Int(0)
            .Int(85);
    TAudioFileBufList reg;
    auto m = ReadInto(s.bytes, &reg);
    // The lowest entry starts at key 10 in the stream but is widened down to 0, so no key below it
    // stays silent. The others keep their starts of 40 and 80.
    EXPECT_EQ(Ranges(*m), (std::vector<std::pair<int32_t, int32_t>>{{0, 39}, {40, 79}, {80, 127}}));
    EXPECT_EQ(m->FindEntry(0, 0), m->GetEntryAt(0));
}

TEST_F(MapFixture, DamagedHeadsAreRefusedWithTheirMessages) {
    const std::string corrupt = "Sample-Map is corrupt.";
    // The stream ends right after the version 358, one above the current 357. The version message
    // must therefore come before anything further is read; otherwise the missing bytes would be
    // reported as a corrupt map.
    StreamBytes bigVersion;
    bigVersion.Int(0).Int(358);
    // Apart from the version case, each stream has one wrong value in an otherwise sound head or
    // entry: the chunk size, a letter of the magic or of a tag, the group count or the entry size.
    // The message is thus tied to that value.
    struct Case {
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {Head357(8).Int(0).bytes, corrupt},
        {Head357(12, 0, "QXMapFilf").Int(0).bytes, corrupt},
        {Head357(12, 0, "QXMapFile", "mapq").Int(0).bytes, corrupt},
        {Head357(12, 1).Int(0).bytes,
         "Sample-Map contains Groups which is not supported in this Tessorn Version"},
        {Head357(12).Int(1).Audio(folder.Name("x.wav")).Raw("entx").Int(96).bytes, corrupt},
        {Head357(12).Int(1).Audio(folder.Name("x.wav")).Raw("entr").Int(92).bytes, corrupt},
        {bigVersion.bytes, TMessageText(20175).Compose().GetText()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.bytes), c.message);
    EXPECT_EQ(std::string(TMessageText(20175).Compose().GetText()),
              "Sorry - cannot read Data ! File Version is more recent than the application version.");
    // A "mapp" chunk of 20 is read with its extension skipped.
    TAudioFileBufList reg;
    auto m = ReadInto(Head357(20).Int(0).bytes, &reg);
    EXPECT_TRUE(m->IsEmpty());
}

TEST_F(MapFixture, OlderSingleSamplesGetNamesOfTheirOwn) {
    // Builds the record of an older sample: root key, frame count as a float, sample rate, then
    // three 16-bit samples of one value, low byte first.
    auto older = [](int32_t root, int16_t value) {
        StreamBytes s;
        s.Int(root).Float(3.0f).Int(22050);
        for (int i = 0; i < 3; ++i)
            s.bytes.insert(s.bytes.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
        return s.bytes;
    };
    TAudioFileMap m1(&owner, 0, &registry), m2(&owner, 0, &registry);
    MemoryFile f1, f2;
    Load(f1, older(48, 16384));
    Load(f2, older(72, -8192));
    m1.ReadOlderMapFile(f1, true);
    m2.ReadOlderMapFile(f2, true);
    // These records carry no file name. Buffers are shared by name, so each map has to give its
    // sample a name of its own, or the second map would play the first one's sample.
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_NE(registry[0]->GetFileName().path(), registry[1]->GetFileName().path());
    // The single entry covers the whole keyboard, so even key 100 at velocity 1 finds it.
    EXPECT_EQ(m1.FindEntry(100, 1)->GetRootKey(), 48);
    // Saved with their samples and read back into one ensemble, each map keeps its own sample.
    const std::vector<uint8_t> s1 = Written(m1, 1), s2 = Written(m2, 1);
    TAudioFileBufList reg;
    auto r1 = ReadInto(s1, &reg);
    auto r2 = ReadInto(s2, &reg);
    auto first = [](TAudioFileMap& m) {
        return static_cast<float*>(m.GetEntryAt(0)->GetAudioData()->GetAudioBuf()->GetSampleAddress(0, 0))[0];
    };
    // Samples are divided by 32768: 16384 becomes 0.5 and -8192 becomes -0.25.
    EXPECT_FLOAT_EQ(first(*r1), 0.5f);
    EXPECT_FLOAT_EQ(first(*r2), -0.25f);
    EXPECT_EQ(r2->GetEntryAt(0)->GetAudioData()->GetAudioBuf()->GetNumFrames(), 3);
    // A frame count the remaining bytes cannot hold is refused before anything is allocated.
    StreamBytes huge;
    // The count claims a billion frames, or 2 billion bytes of 16-bit samples, with no bytes
    // behind it.
    huge.Int(60).Float(1.0e9f).Int(44100);
    MemoryFile f3;
    Load(f3, huge.bytes);
    TAudioFileMap m3(&owner, 0, &registry);
    EXPECT_THROW(m3.ReadOlderMapFile(f3, true), std::logic_error);
    // A sample of no frames (and no rate) leaves the map empty, with nothing registered, and the
    // stream goes on after its three words.
    StreamBytes empty;
    // The 1234 belongs to whatever follows the record. Its 4 bytes must still be unread
    // afterwards, or the next reader of the same stream would start at the wrong place.
    empty.Int(60).Float(0.0f).Int(0).Int(1234);
    MemoryFile f4;
    Load(f4, empty.bytes);
    TAudioFileMap m4(&owner, 0, &registry);
    m4.ReadOlderMapFile(f4, true);
    EXPECT_TRUE(m4.IsEmpty());
    // Still the two buffers of m1 and m2: neither the refused record nor the empty one left
    // anything behind.
    EXPECT_EQ(registry.size(), 2u);
    EXPECT_EQ(f4.RemainingBytes(), 4);
}

// A sample of an older module record plays all its frames, and a map that holds it writes bytes
// that read back to the same map and write the same bytes again.
TEST_F(MapFixture, OlderSingleSamplesWriteWhatReadsBackTheSame) {
    struct Case {
        int16_t frames;
        int32_t end; // the play range's end: every frame, at least 4
    } cases[] = {{6, 6}, {2, 4}};
    // Six frames give the play range 0 .. 6. Two frames give 0 .. 4, since a range is at least 4
    // long, while the buffer still counts 2 frames. That longer end must survive writing and
    // reading unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        StreamBytes s;
        s.Int(50).Float(static_cast<float>(c.frames)).Int(32000);
        for (int16_t i = 0; i < c.frames; ++i)
            s.bytes.insert(s.bytes.end(), {static_cast<uint8_t>(i * 100), 0});
        TAudioFileBufList reg;
        TAudioFileMap older(&owner, 0, &reg);
        MemoryFile file;
        Load(file, s.bytes);
        older.ReadOlderMapFile(file, true);
        ASSERT_EQ(older.GetNumEntries(), 1);
        EXPECT_EQ(older.GetEntryAt(0)->GetSampleStart(), 0);
        EXPECT_EQ(older.GetEntryAt(0)->GetSampleEnd(), c.end);

        const std::vector<uint8_t> first = Written(older, 1);
        TAudioFileBufList again;
        auto read = ReadInto(first, &again);
        ASSERT_EQ(read->GetNumEntries(), 1);
        EXPECT_EQ(read->GetEntryAt(0)->GetSampleStart(), 0);
        EXPECT_EQ(read->GetEntryAt(0)->GetSampleEnd(), c.end);
        EXPECT_EQ(read->GetEntryAt(0)->GetNumFrames(), c.frames);
        // The second writing equals the first, so a map saved again and again does not drift.
        EXPECT_EQ(Written(*read, 1), first);
    }
}

TEST_F(MapFixture, MapFilesSaveAndLoadWithTheirQuestion) {
    map->AddSamples(folder.Wav("a.wav", 100), 0, 127, 0, 127, 60);
    const QX::GP::FileName file = folder.Name("set.map");
    // The file holds the samples too, so it can be loaded without the WAV.
    map->SaveToFile(file, 1);
    TAudioFileMap loaded(&owner, 0, &registry);
    loaded.AddSampleFiles(folder.Wav("b.wav", 10));
    // Modified: the question; No keeps everything.
    Boxes::answer() = QX::GP::kResultNo;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.GetNumEntries(), 1);
    EXPECT_EQ(loaded.IsModified(), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Are you sure you want to discard changes made to the map \n   \"b.wav\" ?");
    Boxes::answer() = QX::GP::kResultYes;
    loaded.LoadFromFile(file);
    // Loading replaces the content, so the map counts as unmodified and takes the name of the
    // file. The 100 frames below are those of a.wav, which shows that b.wav is gone.
    EXPECT_EQ(loaded.IsModified(), 0);
    EXPECT_EQ(loaded.GetFileInfo(), TStr("set.map"));
    ASSERT_NE(loaded.FindEntry(64, 64), nullptr);
    EXPECT_EQ(loaded.FindEntry(64, 64)->GetAudioData()->GetAudioBuf()->GetNumFrames(), 100);
    EXPECT_EQ(owner.suspended, 0);
    // A WAV file loads as a one-entry map over all keys.
    TAudioFileMap single(&owner, 0, &registry);
    single.LoadFromFile(folder.Wav("c.wav", 20));
    EXPECT_EQ(Ranges(single), (std::vector<std::pair<int32_t, int32_t>>{{0, 127}}));
    EXPECT_EQ(single.GetFileInfo(), TStr("c.wav"));
    single.Clear();
    EXPECT_EQ(single.GetFileInfo(), TStr("empty"));
}

// The messages a map reader ends in.
bool IsReaderMessage(const std::string& text) {
    return text == "Sample-Map is corrupt." || text == "The audio data in the stream is corrupt." ||
           text == "The audio data of the stream is corrupt." ||
           text == "Sample-Map contains Groups which is not supported in this Tessorn Version" ||
           text == TMessageText(20175).Compose().GetText();
}

// Feeds a good stream, cut short or with one byte changed, through both ways of reading. Each
// input has to be read or be refused with one of the known messages; a logic_error with other text
// is a failure, and exceptions of other types are not caught.
TEST_F(MapFixture, DamagedStreamsAndMapFilesReadOrEndInTheReadersMessage) {
    const QX::GP::FileName wav = folder.Wav("a.wav", 40);
    map->AddSamples(wav, 0, 59, 0, 127, 60);
    map->AddSamples(folder.Wav("b.wav", 30), 60, 127, 0, 127, 60);
    const std::vector<uint8_t> good = Written(*map, 1);
    int read = 0, refused = 0;
    auto run = [&](const std::vector<uint8_t>& bytes, bool asFile) {
        TAudioFileBufList reg;
        try {
            if (asFile) {
                const QX::GP::FileName file = folder.Name("m.map");
                // The stream is a temporary and closes at the end of this statement, so all bytes
                // are in the file before it is loaded.
                std::ofstream(folder.path / "m.map", std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
                // A new map is unmodified, so loading into it asks no question.
                TAudioFileMap m(&owner, 0, &reg);
                m.LoadFromFile(file);
            } else {
                ReadInto(bytes, &reg);
            }
            ++read;
        } catch (const std::logic_error& e) {
            if (IsReaderMessage(e.what()))
                ++refused;
            else
                ADD_FAILURE() << e.what();
        }
    };
    // The stream pass tries every length from 0 to one byte short, and every byte. The file pass
    // writes a file for each input, so it takes only every 7th length and every 3rd byte.
    for (bool asFile : {false, true}) {
        for (size_t n = 0; n < good.size(); n += asFile ? 7 : 1)
            run(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), asFile);
        for (size_t i = 0; i < good.size(); i += asFile ? 3 : 1)
            for (uint8_t change : {0x01, 0x10, 0x80, 0xFF}) {
                // The changes flip the lowest bit, a middle one, the highest one or all eight.
                // Small and very large wrong counts and negative numbers are thereby tried as
                // well.
                std::vector<uint8_t> mutant = good;
                mutant[i] = static_cast<uint8_t>(mutant[i] ^ change);
                run(mutant, asFile);
            }
    }
    // Both counts must be above 0. If every input were refused, or none, the loop would have
    // tested only one of the two outcomes.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
    // Reads that ended in an exception must also have resumed the owner.
    EXPECT_EQ(owner.suspended, 0);
}

} // namespace maptest

namespace maptest {

// Every edit that the map editor must show anew hands the owner to it.
TEST_F(MapFixture, SpreadingRootKeysAndLoadingUpdateTheMapEditor) {
    const QX::GP::FileName wav = folder.Wav("a.wav", 50);
    map->AddSamples(wav, 10, 20, 0, 127, 60);
    // Adding samples may have updated the editor already, so the checks count from here. Each of
    // the three edits must add exactly one update.
    const int before = owner.editorUpdates;
    map->SpreadChromatically(30);
    EXPECT_EQ(owner.editorUpdates, before + 1);
    map->SetRootKeysFromLowKeys(0);
    EXPECT_EQ(owner.editorUpdates, before + 2);
    // Spreading from 30 moved the entry's low key to 30, and the root key was then taken from it.
    EXPECT_EQ(map->GetEntryAt(0)->GetRootKey(), 30);
    map->LoadFromFile(wav);
    EXPECT_EQ(owner.editorUpdates, before + 3);
}

// The "EditorPath" setting for the test's time (in a settings store of the test's own when the
// program has none), put back afterwards.
struct EditorSetting {
    explicit EditorSetting(const std::string& path)
        : ownStore(QX::GP::Registry::instance() == nullptr &&
                   QX::GP::Registry::create("Tessorn 4 SampleMap Test", "Tsn4")),
          before(GetSettingString(TStr("EditorPath"), TStr(""))) {
        SetSettingString(TStr("EditorPath"), TStr(path.c_str()));
    }
    ~EditorSetting() {
        // The old value goes back while the store still exists; only a store that this object made
        // is destroyed after that.
        SetSettingString(TStr("EditorPath"), before);
        if (ownStore) QX::GP::Registry::destroy();
    }
    static std::string Current() { return GetSettingString(TStr("EditorPath"), TStr("")).GetText(); }
    // Declared ahead of the saved value and so initialized first: the store has to exist before
    // the setting is read. create() is called only when there is no instance, so this is true just
    // for a store made here.
    bool ownStore;
    TStr before;
};

// Takes the place of the routine that starts the external editor and notes the program and file of
// each call. The list is static because the starter is a plain function without an object, so it
// outlives a test and has to be cleared before use.
struct StartedEditor {
    static std::vector<std::pair<std::string, std::string>>& Calls() {
        static std::vector<std::pair<std::string, std::string>> calls;
        return calls;
    }
    static void Start(const std::string& editor, const std::string& path, void*) {
        Calls().emplace_back(editor, path);
    }
};

// Without the editor program the user is asked; No or a cancelled dialog opens nothing; a picked
// program becomes the setting and gets the selected entries that hold data, one start each.
TEST_F(MapFixture, EditingInTheSampleEditorFindsTheProgramFirst) {
    const QX::GP::FileName first = folder.Wav("first.wav", 40);
    const QX::GP::FileName second = folder.Wav("second.wav", 40);
    TAudioFileMapEntry* a = map->AddSamples(first, 0, 59, 0, 127, 60);
    TAudioFileMapEntry* b = map->AddSamples(second, 60, 127, 0, 127, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->SetSelected(1);
    const std::string program = (folder.path / "My Editor.exe").string();
    // The program only has to exist as a file, since the recording starter never runs it.
    std::ofstream(program) << "x";
    EditorSetting setting((folder.path / "gone.exe").string());
    StartedEditor::Calls().clear();
    // The previous starter is kept so that it can be put back at the end; it applies to the whole
    // program, not just this map.
    const ExternalEditorStarter before = SetExternalEditorStarter(&StartedEditor::Start);

    struct Case {
        int answer;
        std::string picked; // empty: the dialog is cancelled
        size_t dialogs;
    } cases[] = {{QX::GP::kResultNo, program, 0}, {QX::GP::kResultYes, "", 1}};
    // With No there is no dialog at all. With Yes the dialog opens but returns an empty path.
    // Either way nothing is started and the setting keeps its old value.
    for (const Case& c : cases) {
        Boxes::texts().clear();
        owner.dialogTitles.clear();
        Boxes::answer() = c.answer;
        owner.application = c.picked;
        map->EditInSampleEditor(true);
        ASSERT_EQ(Boxes::texts().size(), 1u);
        EXPECT_EQ(Boxes::texts()[0], "Is there a sample-editing-application installed?");
        ASSERT_EQ(owner.dialogTitles.size(), c.dialogs);
        if (c.dialogs > 0) {
            EXPECT_EQ(owner.dialogTitles[0], "Please locate sample-editing application");
        }
        EXPECT_TRUE(StartedEditor::Calls().empty());
        EXPECT_EQ(EditorSetting::Current(), (folder.path / "gone.exe").string());
    }

    Boxes::texts().clear();
    Boxes::answer() = QX::GP::kResultYes;
    owner.application = program;
    map->EditInSampleEditor(true);
    // The expected path goes through FileName, as the setting and the starter get it in that form,
    // which may differ from the text of the standard path.
    const std::string programPath = folder.Name("My Editor.exe").path();
    EXPECT_EQ(EditorSetting::Current(), programPath);
    ASSERT_EQ(StartedEditor::Calls().size(), 1u);
    EXPECT_EQ(StartedEditor::Calls()[0].first, programPath);
    // Only b is selected, so the one start is for the second file.
    EXPECT_EQ(StartedEditor::Calls()[0].second, second.path());

    // The program exists now: no question; all entries open, but not one without data.
    Boxes::texts().clear();
    StartedEditor::Calls().clear();
    // A file that cannot be loaded gives no entry but shows a message. The map still has two
    // entries, and the message is cleared next so that the check for no question starts from an
    // empty list.
    TAudioFileMapEntry* empty = map->AddSamples(folder.Name("missing.wav"), 0, 0, 0, 0, 60);
    EXPECT_EQ(empty, nullptr);
    Boxes::texts().clear();
    map->EditInSampleEditor(false);
    EXPECT_TRUE(Boxes::texts().empty());
    ASSERT_EQ(StartedEditor::Calls().size(), 2u);
    EXPECT_EQ(StartedEditor::Calls()[0].second, first.path());
    // The entry's own command starts nothing once the program is gone.
    std::filesystem::remove(program);
    // The entry checks for the program itself and asks nothing when it is missing, so the count
    // stays at 2.
    a->OpenInSampleEditor();
    EXPECT_EQ(StartedEditor::Calls().size(), 2u);
    SetExternalEditorStarter(before);
}

// The 16-bit words that the AKAI import hands over become the entry's float samples, once per
// shared name; a layout the converter does not serve is refused.
TEST_F(MapFixture, AkaiSamplesBecomeFloatAudioDataOfTheirName) {
    struct Case {
        int32_t channels;
        int32_t interleaved;
    } cases[] = {{1, 0}, {2, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels * 10 + c.interleaved);
        EPtr<IAudioBuf> akai(CreateAudioBuf());
        akai->SetFormat(0, c.interleaved, 16, c.channels, 32000, 5, 0);
        // The words include both ends of the 16-bit range: -32768 becomes exactly -1.0 and 32767
        // just under 1.0.
        const int16_t words[] = {0, 16384, -32768, 32767, -1};
        // The second channel holds the words in reverse order, negated and halved, so mixed-up
        // channels or frames show. The sum is done in int: -(-32768) / 2 is 16384 and fits into 16
        // bits again.
        for (int32_t f = 0; f < 5; ++f)
            for (int32_t ch = 0; ch < c.channels; ++ch)
                *static_cast<int16_t*>(akai->GetSampleAddress(f, ch)) =
                    static_cast<int16_t>(ch == 0 ? words[f] : -words[4 - f] / 2);
        TAudioFileMap m(&owner, 1, &registry);
        auto entry = std::make_unique<TAudioFileMapEntry>(&m);
        // The name includes the channel count and the layout because audio data is shared by name.
        // With one name for all, the later cases would get the data converted for the first.
        const QX::GP::FileName name =
            folder.Name("AKAI_" + std::to_string(c.channels) + std::to_string(c.interleaved) + ".wav");
        entry->LoadFromAkai(*akai, name);
        TAudioFileBuf* data = entry->GetAudioData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetSource(), kSourceAkai);
        EXPECT_TRUE(entry->HasData());
        EXPECT_TRUE(data->HasAnalysis()); // the map wants analysis
        IAudioBuf* audio = data->GetAudioBuf();
        EXPECT_EQ(audio->IsFloat(), 1);
        EXPECT_EQ(audio->GetNumChannels(), c.channels);
        EXPECT_EQ(audio->GetSampleRate(), 32000);
        ASSERT_EQ(audio->GetNumFrames(), 5);
        for (int32_t f = 0; f < 5; ++f)
            for (int32_t ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(audio->GetSample(f, ch),
                          static_cast<float>(ch == 0 ? words[f] : -words[4 - f] / 2) / 32768.0f)
                    << f << " " << ch;

        // A second entry of the name takes the same data and converts nothing.
        akai->SetSample(0, 0.5f, 0);
        TAudioFileMapEntry again(&m);
        again.LoadFromAkai(*akai, name);
        EXPECT_EQ(again.GetAudioData(), data);
        EXPECT_EQ(audio->GetSample(0, 0), 0.0f);
    }

    EPtr<IAudioBuf> wide(CreateAudioBuf());
    // Three channels are more than the converter takes. The entry still gets an audio data object
    // before the refusal, but one without samples, so HasData stays false.
    wide->SetFormat(0, 1, 16, 3, 32000, 5, 0);
    TAudioFileMapEntry entry(map.get());
    EXPECT_THROW(entry.LoadFromAkai(*wide, folder.Name("wide.wav")), std::logic_error);
    ASSERT_NE(entry.GetAudioData(), nullptr);
    EXPECT_FALSE(entry.HasData());
}

} // namespace maptest
