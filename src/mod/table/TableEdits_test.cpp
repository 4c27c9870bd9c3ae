// Editing tables: the region edits with their undo copy, drawn lines, pasting audio, importing
// files into a region, the notices to the panel views, the copy of a table in its modules' voice
// memories, the table file types and the table file dialogs.
#include "EnsembleTestSupport_test.h"
#include "FileChooser.h"
#include "IBase.h"
#include "ModTestSupport_test.h"
#include "RoutineTestSupport_test.h"
#include "TAudioBuf.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TableFiles.h"
#include "TableRoutines.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tableedittest {

// A table module of the tree with a table of x by y holding 0, 1, 2, ...
class TableEdits : public enstest::PlatformSuite {
protected:
    TRealArray& Table(int x, int y) {
        TSModul* module = tree.Add(MT_EventTable);
        auto* table = new TRealArray(&tree.ensemble);
        EXPECT_EQ(table->SetSize(x, y), 0);
        for (int i = 0; i < x * y; ++i)
            table->mpValues[i] = static_cast<float>(i);
        module->SetTable(table);
        table->mModified.store(0);
        return *table;
    }
    static std::vector<float> Values(const TRealArray& t) {
        return std::vector<float>(t.mpValues, t.mpValues + static_cast<size_t>(t.mX) * t.mY);
    }
    modtest::Tree tree;
};

// Every edit on a table of 4 by 3 holding 0 .. 11: what it answers, the sizes and values it leaves;
// the undo copy made before it brings back the former bytes and sizes.
TEST_F(TableEdits, RegionEditsAndTheirUndo) {
    using Edit = std::function<int32_t(TRealArray&)>;
    const std::vector<float> start = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Case {
        const char* what;
        Edit edit;
        int32_t result;
        int32_t x, y;
        std::vector<float> values; // empty: the values as they were
    } cases[] = {
        {"scale all by 0.5",
         [](TRealArray& t) { return t.ScaleRegionRamp(0.5f, 0.5f, 0, 4, 0, 3); },
         0,
         4,
         3,
         {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f}},
        {"ramp 1 to 2 over columns 1..3 of row 0",
         [](TRealArray& t) { return t.ScaleRegionRamp(1.0f, 2.0f, 1, 3, 0, 1); },
         0,
         4,
         3,
         {0, 1, 3, 6, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"ramp on one column takes a",
         [](TRealArray& t) { return t.ScaleRegionRamp(2.0f, 3.0f, 3, 1, 2, 1); },
         0,
         4,
         3,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22}},
        {"scale past the last column",
         [](TRealArray& t) { return t.ScaleRegionRamp(2.0f, 2.0f, 2, 3, 0, 1); },
         1,
         4,
         3,
         {}},
        {"rotate row 0 right by 1",
         [](TRealArray& t) { return t.RotateRegion(0, 4, 1, 0, 1, 0); },
         0,
         4,
         3,
         {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"rotate a 2 by 2 corner by -3 and 1",
         [](TRealArray& t) { return t.RotateRegion(1, 2, -3, 1, 2, 1); },
         0,
         4,
         3,
         {0, 1, 2, 3, 4, 10, 9, 7, 8, 6, 5, 11}},
        {"rotate an empty region",
         [](TRealArray& t) { return t.RotateRegion(1, 0, 1, 1, 2, 1); },
         0,
         4,
         3,
         {}},
        {"rotate from column -1",
         [](TRealArray& t) { return t.RotateRegion(-1, 2, 1, 0, 1, 0); },
         1,
         4,
         3,
         {}},
        {"mirror X cut at the edge",
         [](TRealArray& t) { return t.MirrorRegionX(2, 10, 0, 1); },
         0,
         4,
         3,
         {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"mirror X from column 4", [](TRealArray& t) { return t.MirrorRegionX(4, 1, 0, 1); }, 1, 4, 3, {}},
        {"mirror Y cut at the edge",
         [](TRealArray& t) { return t.MirrorRegionY(0, 1, 0, 5); },
         0,
         4,
         3,
         {8, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11}},
        {"mirror Y of 1 by 1", [](TRealArray& t) { return t.MirrorRegionY(3, 1, 2, 1); }, 0, 4, 3, {}},
        {"crop cut to 2 by 2",
         [](TRealArray& t) { return t.CropToRegion(1, 2, 1, 5); },
         0,
         2,
         2,
         {5, 6, 9, 10}},
        {"crop to the last element", [](TRealArray& t) { return t.CropToRegion(3, 9, 2, 9); }, 0, 1, 1, {11}},
        {"crop to nothing", [](TRealArray& t) { return t.CropToRegion(0, 0, 0, 1); }, 1, 4, 3, {}},
        {"crop from row 3", [](TRealArray& t) { return t.CropToRegion(0, 1, 3, 1); }, 1, 4, 3, {}},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(4, 3);
        ASSERT_EQ(t.SaveUndoCopy(), 1) << c.what;
        EXPECT_EQ(c.edit(t), c.result) << c.what;
        EXPECT_EQ(t.mX, c.x) << c.what;
        EXPECT_EQ(t.mY, c.y) << c.what;
        EXPECT_EQ(t.mLastX, c.x - 1) << c.what;
        EXPECT_EQ(Values(t), c.values.empty() ? start : c.values) << c.what;
        EXPECT_EQ(t.mModified.load(), c.result == 0 ? 1 : 0) << c.what;
        ASSERT_EQ(t.SwapWithUndoCopy(), 1) << c.what;
        ASSERT_EQ(t.mX, 4) << c.what;
        ASSERT_EQ(t.mY, 3) << c.what;
        EXPECT_EQ(std::memcmp(t.mpValues, start.data(), start.size() * sizeof(float)), 0) << c.what;
    }
}

TEST_F(TableEdits, ScalingByOneLeavesTheModifiedFlagClear) {
    TRealArray& t = Table(3, 1);
    EXPECT_EQ(t.ScaleRegionRamp(1.0f, 1.0f, 0, 3, 0, 1), 0);
    EXPECT_EQ(t.mModified.load(), 0);
    EXPECT_EQ(Values(t), (std::vector<float>{0, 1, 2}));
}

// Lines on a table of 8 by 2 of zeros: endpoints, direction, wrapped columns and rows, quantizing.
TEST_F(TableEdits, LinesReachBothEndsAndWrapAround) {
    struct Case {
        int32_t m;
        float a;
        int32_t n;
        float b;
        int32_t row, quantize;
        std::vector<float> values;
    } cases[] = {
        {1, 0.0f, 5, 4.0f, 0, 0, {0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5, 4.0f, 1, 0.0f, 0, 0, {0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {6, 0.0f, 9, 3.0f, -1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 1}},
        {-1, 7.0f, 0, 8.0f, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 7}},
        {0, 0.0f, 3, 1.0f, 0, 1, {0, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 1.0f, 2, 5.0f, 0, 0, {}},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(8, 2);
        t.FillWithDefault();
        t.mStep = 0.5f;
        t.mModified.store(0);
        t.DrawLine(c.m, c.a, c.n, c.b, c.row, c.quantize);
        EXPECT_EQ(Values(t), c.values.empty() ? std::vector<float>(16, 0.0f) : c.values)
            << c.m << ".." << c.n;
        EXPECT_EQ(t.mModified.load(), c.values.empty() ? 0 : 1) << c.m << ".." << c.n;
    }
}

// Lines whose ends lie far apart on a row of 8: every column ends with the value of the line's last
// 8 columns up to its end (in either direction), the other row keeps its values, and the walk takes
// no longer than the row is wide.
TEST_F(TableEdits, FarApartEndsWriteTheLastColumnsOfTheLine) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t m;
        float a;
        int32_t n;
        float b;
        std::vector<float> row0;
        float tolerance;
    } cases[] = {
        // one column more than the row: columns 0 and 1 are written twice, the second time with 8, 9
        {0, 0.0f, 9, 9.0f, {8, 9, 2, 3, 4, 5, 6, 7}, 0.0f},
        {9, 9.0f, 0, 0.0f, {0, 1, 2, 3, 4, 5, 6, 7}, 0.0f},
        // the whole int range: the last 8 columns lie within 2e-9 of the end value
        {kMin, 0.0f, kMax, 1.0f, std::vector<float>(8, 1.0f), 1e-6f},
        {kMax, 5.0f, kMin, -3.0f, std::vector<float>(8, -3.0f), 1e-6f},
        {kMin, -2.0f, kMin + 1000000000, 2.0f, std::vector<float>(8, 2.0f), 1e-5f},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(8, 2);
        t.DrawLine(c.m, c.a, c.n, c.b, 0, 0);
        const std::vector<float> values = Values(t);
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(values[i], c.row0[i], c.tolerance) << c.m << ".." << c.n << " column " << i;
            EXPECT_EQ(values[8 + i], 8.0f + static_cast<float>(i)) << c.m << ".." << c.n << " column " << i;
        }
        EXPECT_EQ(t.mModified.load(), 1);
    }
}

// 3 frames of 2 channels pasted into a table of 4 by 3.
TEST_F(TableEdits, AudioIsPastedFrameByColumnAndChannelByRow) {
    EPtr<IAudioBuf> buffer(TAudioBuf::Create(1, 0, 32, 2, 44100, 3, 0));
    ASSERT_NE(buffer.Get(), nullptr);
    for (int frame = 0; frame < 3; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            buffer->SetSample(frame, 0.1f * static_cast<float>(frame + 1) + static_cast<float>(channel),
                              channel);
    struct Case {
        int32_t x, width, y, height, result;
        std::vector<float> values;
    } cases[] = {
        // width and height 0: up to the last column and row; the buffer's 3 frames and 2 channels
        {0, 0, 0, 0, 0, {0.1f, 0.2f, 0.3f, 3, 1.1f, 1.2f, 1.3f, 7, 8, 9, 10, 11}},
        {2, 5, 2, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0.1f, 0.2f}},
        {1, 1, 1, 9, 0, {0, 1, 2, 3, 4, 0.1f, 6, 7, 8, 1.1f, 10, 11}},
        {0, 1, 3, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(4, 3);
        EXPECT_EQ(t.PasteFromAudio(*buffer, c.x, c.width, c.y, c.height), c.result);
        const std::vector<float> values = Values(t);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-6f) << c.x << " " << c.y << " at " << i;
    }
}

// An audio file of 5 samples fills a region row by row and stops; a table file is pasted; the
// tables of the files go again.
TEST_F(TableEdits, ImportedFilesFillTheRegion) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessorn_table_import";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const QX::GP::FileName wav = TableFileNameOf((folder / "five.wav").string());
    const QX::GP::FileName qtf = TableFileNameOf((folder / "two.qtf").string());
    {
        TRealArray five(nullptr);
        ASSERT_EQ(five.SetSize(5, 1), 0);
        for (int i = 0; i < 5; ++i)
            five.mpValues[i] = 0.125f * static_cast<float>(i + 1);
        ASSERT_TRUE(five.WriteFile(wav));
        TRealArray two(nullptr);
        ASSERT_EQ(two.SetSize(2, 2), 0);
        for (int i = 0; i < 4; ++i)
            two.mpValues[i] = -static_cast<float>(i + 1);
        ASSERT_TRUE(two.WriteFile(qtf));
    }
    struct Case {
        const QX::GP::FileName* file;
        int32_t x, width, y, height;
        std::vector<float> values;
    } cases[] = {
        {&wav, 0, 3, 0, 4, {0.125f, 0.25f, 0.375f, 3, 0.5f, 0.625f, 6, 7, 8, 9, 10, 11}},
        // column 4 lies outside: its sample is skipped
        {&wav, 2, 3, 1, 4, {0, 1, 2, 3, 4, 5, 0.125f, 0.25f, 8, 9, 0.5f, 0.625f}},
        {&wav, 0, 1, 1, 2, {0, 1, 2, 3, 0.125f, 5, 6, 7, 0.25f, 9, 10, 11}},
        {&qtf, 3, 0, 1, 0, {0, 1, 2, 3, 4, 5, 6, -1, 8, 9, 10, -3}},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(4, 3);
        const size_t tables = tree.ensemble.GetTables().Tables().size();
        EXPECT_EQ(t.ImportIntoRegion(*c.file, c.x, c.width, c.y, c.height), 1);
        // The samples went through 16 bits.
        const std::vector<float> values = Values(t);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1.0f / 16384.0f)
                << c.file->path() << " " << c.x << " at " << i;
        EXPECT_EQ(tree.ensemble.GetTables().Tables().size(), tables);
    }
    TRealArray& t = Table(2, 1);
    EXPECT_EQ(t.ImportIntoRegion(TableFileNameOf((folder / "none.txt").string()), 0, 1, 0, 1), 0);
    std::filesystem::remove_all(folder);
}

// A panel hook that records what the tables tell it, and to which module.
struct RecordingPanels : TablePanelHook {
    void ShowFileName(TSModul& module, const std::string& path) override {
        notices.push_back({&module, path});
    }
    void Redraw(TSModul& module) override { notices.push_back({&module, "redraw"}); }
    std::vector<std::pair<TSModul*, std::string>> notices;
};

TEST_F(TableEdits, ThePanelsOfEveryClientHearOfNamesAndRedraws) {
    RecordingPanels panels;
    TablePanelHook* before = SetTablePanelHook(&panels);
    TRealArray& t = Table(2, 1);
    TSModul* first = t.GetClients()[0];
    TSModul* second = tree.Add(MT_AudioTable);
    second->SetTable(&t);
    t.SetFileName("c:\\tables\\a.qtf");
    ASSERT_EQ(t.SaveUndoCopy(), 1);
    ASSERT_EQ(t.SwapWithUndoCopy(), 1);
    SetTablePanelHook(before);
    const std::vector<std::pair<TSModul*, std::string>> expected = {
        {first, t.GetPath()}, {second, t.GetPath()}, {first, "redraw"}, {second, "redraw"}};
    EXPECT_EQ(panels.notices, expected);
    EXPECT_FALSE(t.GetPath().empty());
}

// The Audio Table's routine reads the table through its voice memory: a new size and the swap with
// the undo copy reach the memory, and the routine reads the new values.
TEST_F(TableEdits, TheVoiceMemoryFollowsTheTable) {
    TRealArray& t = Table(4, 1);
    TSModul* module = tree.Add(MT_AudioTable);
    module->SetTable(&t);
    routinetest::FakeMem m = routinetest::FakeMem::Mono(6, 3);
    m.mem.mpModule = module;
    module->mpMem = &m.mem;
    const auto read = [&](float x) {
        m.In(0) = x;
        AudioRoutine routine = PickMonoTableRoutine(*module);
        EXPECT_NE(routine, nullptr);
        if (routine != nullptr) routine(&m.mem);
        return m.Out(2);
    };
    EXPECT_EQ(read(3.0f), 3.0f);
    ASSERT_EQ(t.SaveUndoCopy(), 1);
    ASSERT_EQ(t.CropToRegion(2, 2, 0, 1), 0);
    EXPECT_EQ(m.mem.mTable.values, t.mpValues);
    EXPECT_EQ(m.mem.mTable.nx, 2);
    EXPECT_EQ(m.mem.mTable.ny, 1);
    ASSERT_EQ(t.SwapWithUndoCopy(), 1);
    EXPECT_EQ(m.mem.mTable.values, t.mpValues);
    EXPECT_EQ(m.mem.mTable.nx, 4);
    EXPECT_EQ(read(3.0f), 3.0f);
    module->mpMem = nullptr;
}

TEST_F(TableEdits, TheTableFileTypesAndTheirGroup) {
    using FTM = QX::GP::FileTypeManager;
    ASSERT_TRUE(FTM::isStarted());
    const auto mark = FTM::beginRegistration();
    const QX::GP::FileTypeGroupHandle group = RegisterTableFileTypes();
    FTM::endRegistration(mark);
    ASSERT_FALSE(group.isNull());
    EXPECT_EQ(group, TableFileGroup());
    EXPECT_EQ(group->name(), "Table File");
    EXPECT_EQ(group->pluralName(), "Table Files");
    const QX::GP::FileTypeHandle table = FTM::findTypeByExtension("QTF");
    EXPECT_EQ(table->name(), "Orvane Table File");
    EXPECT_EQ(table->pluralName(), "Orvane Table Files");
    EXPECT_EQ(FTM::findTypeByExtension("txt")->name(), "Text File");
    EXPECT_EQ(group->members(),
              (std::vector<QX::GP::FileTypeHandle>{table, FTM::getStandardType(QX::GP::kStandardTypeWav),
                                                   FTM::getStandardType(QX::GP::kStandardTypeAiff)}));
    FTM::removeRegistration(mark);
    EXPECT_EQ(FTM::findTypeByExtension("qtf")->name(), "Unknown");
}

// What the save dialogs write to: a name of another type takes the table extension.
TEST_F(TableEdits, SaveNamesOfOtherTypesBecomeTableFiles) {
    struct Case {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"c:\\t\\a.txt", "c:\\t\\a.qtf"},
        {"c:\\t\\a.WAV", "c:\\t\\a.WAV"},
        {"c:\\t\\a.aif", "c:\\t\\a.aif"},
        {"c:\\t\\a.qtf", "c:\\t\\a.qtf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabledialog::SaveNameFor(TableFileNameOf(c.chosen)).path(), TableFileNameOf(c.saved).path())
            << c.chosen;
    TRealArray& t = Table(2, 1);
    EXPECT_TRUE(tabledialog::SaveNeedsDialog(t));
    t.SetFileName("c:\\t\\a.qtf");
    EXPECT_FALSE(tabledialog::SaveNeedsDialog(t));
}

// Answers the file dialogs in the user's place: the next answer in the list (empty: cancel), and
// keeps what each dialog was asked.
struct AnsweringChooser : FileChooser {
    AnsweringChooser() : before(SetFileChooser(this)) {}
    ~AnsweringChooser() { SetFileChooser(before); }
    bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) override {
        asked.push_back(choice);
        const std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (answer.empty()) return false;
        chosen = TableFileNameOf(answer);
        return true;
    }
    std::vector<std::string> answers;
    std::vector<FileChoice> asked;
    FileChooser* before;
};

// Each table file dialog: its kind, title, start and file group; a cancel changes nothing, and
// what the chosen file does (loaded for the module, imported into the region, saved); each chosen
// file's folder is where the next dialog starts.
TEST_F(TableEdits, TheTableFileDialogs) {
    using FTM = QX::GP::FileTypeManager;
    const auto mark = FTM::beginRegistration();
    const QX::GP::FileTypeGroupHandle group = RegisterTableFileTypes();
    FTM::endRegistration(mark);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessorn_table_dialogs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto in = [&](const char* file) { return (folder / file).string(); };
    {
        TRealArray source(nullptr);
        ASSERT_EQ(source.SetSize(2, 1), 0);
        source.mpValues[0] = -1.0f;
        source.mpValues[1] = -2.0f;
        ASSERT_TRUE(source.WriteFile(TableFileNameOf(in("source.qtf"))));
    }
    const std::string firstFolder = tabledialog::RememberedFolder();
    const std::string chosenFolder = TableFileNameOf(in("source.qtf")).getDirectoryPath();
    AnsweringChooser chooser;
    auto expectAsked = [&](FileChoice::Kind kind, const char* title, const std::string& file,
                           const std::string& startFolder) {
        ASSERT_EQ(chooser.asked.size(), 1u) << title;
        const FileChoice& c = chooser.asked.front();
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.title, title);
        EXPECT_EQ(c.file.path(), file);
        EXPECT_EQ(c.folder, startFolder);
        EXPECT_EQ(c.group, group);
        chooser.asked.clear();
    };

    // Open Table File for a module: cancelled, then the chosen file's table.
    TRealArray& own = Table(3, 1);
    TSModul* module = own.GetClients().front();
    EXPECT_EQ(OpenTableFileDialog(module), nullptr);
    expectAsked(FileChoice::kOpen, "Open Table File", "", firstFolder);
    EXPECT_EQ(module->mpTable, &own);
    EXPECT_EQ(tabledialog::RememberedFolder(), firstFolder);
    chooser.answers = {in("source.qtf")};
    TRealArray* opened = OpenTableFileDialog(module);
    expectAsked(FileChoice::kOpen, "Open Table File", "", firstFolder);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(module->mpTable, opened);
    EXPECT_EQ(opened->GetPath(), TableFileNameOf(in("source.qtf")).path());
    EXPECT_EQ(Values(*opened), (std::vector<float>{-1.0f, -2.0f}));
    EXPECT_EQ(tabledialog::RememberedFolder(), chosenFolder);

    // Open Table File into a region, starting at the table's file: cancelled, then imported.
    TRealArray& target = Table(3, 2);
    target.SetFileName(TableFileNameOf(in("target.qtf")));
    EXPECT_EQ(OpenTableFileDialog2(target, 1, 2, 1, 1), 0);
    expectAsked(FileChoice::kOpen, "Open Table File", TableFileNameOf(in("target.qtf")).path(), chosenFolder);
    EXPECT_EQ(Values(target), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    chooser.answers = {in("source.qtf")};
    EXPECT_EQ(OpenTableFileDialog2(target, 1, 2, 1, 1), 1);
    chooser.asked.clear();
    EXPECT_EQ(Values(target), (std::vector<float>{0, 1, 2, 3, -1, -2}));

    // Save Table Data of an unnamed table asks in the remembered folder; a text name becomes a
    // table file.
    TRealArray& unnamed = Table(2, 1);
    EXPECT_FALSE(SaveTableDataDialog(unnamed));
    expectAsked(FileChoice::kSave, "Save Table Data", "", chosenFolder);
    EXPECT_TRUE(unnamed.GetFileName().isEmpty());
    chooser.answers = {in("saved.txt")};
    EXPECT_TRUE(SaveTableDataDialog(unnamed));
    expectAsked(FileChoice::kSave, "Save Table Data", "", chosenFolder);
    EXPECT_FALSE(std::filesystem::exists(folder / "saved.txt"));
    EXPECT_EQ(unnamed.GetPath(), TableFileNameOf(in("saved.qtf")).path());
    // Named now: saved to its file without a dialog.
    unnamed.mpValues[1] = 7.0f;
    EXPECT_TRUE(SaveTableDataDialog(unnamed));
    EXPECT_TRUE(chooser.asked.empty());
    TSModul* reader = tree.Add(MT_EventTable);
    // A table read from a text file is saved as a table file beside it.
    { std::ofstream(folder / "numbers.txt") << "0.5 2 -1"; }
    TRealArray* text = TRealArray::LoadFile(TableFileNameOf(in("numbers.txt")), reader);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(SaveTableDataDialog(*text));
    EXPECT_TRUE(chooser.asked.empty());
    EXPECT_EQ(text->GetPath(), TableFileNameOf(in("numbers.qtf")).path());

    // Save Table Data As... starts at the table's file and writes the chosen name as it is.
    EXPECT_FALSE(SaveTableDataDialog2(unnamed));
    expectAsked(FileChoice::kSave, "Save Table Data", TableFileNameOf(in("saved.qtf")).path(), chosenFolder);
    chooser.answers = {in("copy.wav")};
    EXPECT_TRUE(SaveTableDataDialog2(unnamed));
    chooser.asked.clear();
    EXPECT_EQ(unnamed.GetPath(), TableFileNameOf(in("copy.wav")).path());
    EXPECT_TRUE(std::filesystem::exists(folder / "copy.wav"));

    // What the saves wrote reads back.
    TSModul* check = tree.Add(MT_EventTable);
    TRealArray* saved = TRealArray::LoadFile(TableFileNameOf(in("saved.qtf")), check);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Values(*saved), (std::vector<float>{0.0f, 7.0f}));
    // The text table's file: the table file head and its 3 values.
    EXPECT_EQ(std::filesystem::file_size(folder / "numbers.qtf"), 124u + 3u * 4u);

    // Without a chooser nothing is chosen.
    SetFileChooser(nullptr);
    EXPECT_EQ(OpenTableFileDialog(module), nullptr);
    EXPECT_EQ(module->mpTable, opened);
    SetFileChooser(&chooser);
    FTM::removeRegistration(mark);
    std::filesystem::remove_all(folder);
}

} // namespace tableedittest
