// The browser's Struct tab as a user meets it. Its structure commands: a new ensemble holding the
// library instrument "Voice" (its structure window open) and the browser (F5); with the Modules
// tab shown Ctrl+C is not the browser's, so Ctrl+V in the ensemble's structure pastes nothing; with
// the Struct tab's row of "Voice" selected Ctrl+C copies it, Ctrl+V in the structure window pastes
// a second box, and one Ctrl+Z takes it back. Its snapshot banks: tests/data/knob-panel.ens with a
// snapshot stored in the snapshot window (F6) and the level knob turned; in the browser the
// instrument's "Snapshots" node and its bank list the snapshot, and a double click on its row
// recalls it: the panel's knob is back where it was. Its file drag: a folder of the instrument
// library holding two instruments and a file of no known type, listed by the Instr. tab; the three
// rows selected with Ctrl and dragged onto the ensemble's structure carry the two instruments,
// which the drop opens there (the Struct tab lists two rows). Its wiring rows: on the Wiring tab
// of tests/data/knob-panel.ens the instrument's output lists the Audio Out's inputs it is wired
// to; a click on the first marked row removes that wire, a second click makes it again (the list
// as before), and a removal is one step that one Ctrl+Z takes back.
#include "BrowserWindow_WIN32_test.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

// Named: the test programs compile their files together.
namespace browserstructtest {

using namespace tessorn::testing::program;

// Points of the browser's form: the Struct and Modules switches; the tree's rows; the list's
// first row.
constexpr POINT kStructSwitch = {129, 11};
constexpr POINT kModulesSwitch = {179, 11};
constexpr int kTreeRowX = 40, kFirstTreeRowY = 48, kTreeRowHeight = 15;
constexpr POINT kFirstListRow = {60, 263};
constexpr int kListRowHeight = 18;
// The list's last line of pixels above its frame.
constexpr int kLastListY = 412;
constexpr POINT kInstrSwitch = {29, 29};
constexpr POINT kWiringSwitch = {129, 29};
// The knob-panel fixture: its panel, the level knob and its picture; the snapshot window's APPEND.
constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr POINT kLevelKnob = {32, 63};
constexpr RECT kLevelKnobArea = {10, 45, 55, 96};
constexpr POINT kAppendSwitch = {37, 48};

POINT TreeRow(int index) {
    return POINT{kTreeRowX, kFirstTreeRowY + index * kTreeRowHeight};
}

TEST(ProgramBrowserStruct, CtrlCOnTheStructTabCopiesWhatCtrlVPastesAndTheModulesTabIgnoresIt) {
    StructureSession session("browser_struct_copy");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-struct-copy");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();

    // A new ensemble holding the instrument Voice from the library.
    EnsembleWithVoice ensemble;
    ASSERT_EQ(NewEnsembleWithVoice(session, ensemble, "browser-struct"), "");
    HWND ensemblePainter = ensemble.painter;
    const gui::Image& voice = ensemble.picture;
    // A click on the background leaves nothing selected.
    const auto blank = EmptySpot(voice, 48, 48);
    ASSERT_TRUE(blank.has_value());
    const POINT background = {blank->x + 24, blank->y + 24};
    ASSERT_FALSE(
        AfterClick(session, ensemblePainter, background, voice, "browser-struct-deselected").pixels.empty());

    HWND browser = OpenBrowser(session);
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    const gui::Image disks = session.shown(browser, "browser-struct-disks");

    // The Modules tab: Ctrl+C there copies nothing, so the structure takes no paste.
    const gui::Image modules = AfterClick(session, browser, kModulesSwitch, disks, "browser-struct-modules");
    ASSERT_FALSE(modules.pixels.empty()) << "the Modules switch changed nothing";
    ASSERT_TRUE(ClickAt(session, browser, TreeRow(0)));
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('C'));
    gui::pumpUntilIdle(100, 1000);
    session.activate(ensemblePainter);
    const gui::Image beforeIgnored = session.shown(ensemblePainter, "browser-struct-before-ignored");
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('V'));
    gui::pumpUntilIdle(200, 2000);
    EXPECT_TRUE(session.changedFrom(ensemblePainter, beforeIgnored, "browser-struct-ignored").pixels.empty())
        << "Ctrl+C on the Modules tab copied something that Ctrl+V pasted";

    // The Struct tab lists the ensemble's instrument; its row selected, Ctrl+C copies it.
    const gui::Image structure =
        AfterClick(session, browser, kStructSwitch, modules, "browser-struct-struct");
    ASSERT_FALSE(structure.pixels.empty()) << "the Struct switch changed nothing";
    const gui::Image selected =
        AfterClick(session, browser, kFirstListRow, structure, "browser-struct-selected");
    ASSERT_FALSE(selected.pixels.empty()) << "the click selected no row";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('C'));
    gui::pumpUntilIdle(100, 1000);

    // Ctrl+V in the structure window: a second box, one step.
    ASSERT_TRUE(session.click(ensemblePainter, background));
    gui::pumpUntilIdle(100, 1000);
    const gui::Image beforePaste = session.shown(ensemblePainter, "browser-struct-before-paste");
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('V'));
    const gui::Image pasted = session.changedFrom(ensemblePainter, beforePaste, "browser-struct-pasted");
    ASSERT_FALSE(pasted.pixels.empty()) << "Ctrl+V pasted nothing after Ctrl+C on the Struct tab";
    EXPECT_EQ(FindBoxes(pasted).size(), FindBoxes(beforePaste).size() + 1);
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(session.becomes(ensemblePainter, beforePaste, "browser-struct-undone"))
        << "one Ctrl+Z left the pasted box";
}

TEST(ProgramBrowserStruct, TheBrowsersSnapshotBankListsTheSnapshotAndADoubleClickRecallsIt) {
    StructureSession session("browser_struct_snapshots");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-struct-snapshots");
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("knob-panel.ens", kPanelTitle, &panel, &panelPainter), "");
    RunningProgram& run = session.run();
    const gui::Image opened = session.shown(panelPainter, "browser-snapshots-panel");
    ASSERT_FALSE(opened.pixels.empty());

    // F6: APPEND and Return store the panel as the instrument's first snapshot.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F6));
    HWND snapshots = session.waitForWindow("Snapshots");
    ASSERT_NE(snapshots, nullptr) << ChildTitles(run.main());
    HWND snapshotsPainter = session.painter(snapshots);
    ASSERT_NE(snapshotsPainter, nullptr);
    const gui::Image empty = session.shown(snapshotsPainter, "browser-snapshots-window");
    const gui::Image editing =
        AfterClick(session, snapshotsPainter, kAppendSwitch, empty, "browser-snapshots-editing");
    ASSERT_FALSE(editing.pixels.empty()) << "APPEND opened no name edit";
    ASSERT_TRUE(run.pressKey(VK_RETURN));
    ASSERT_FALSE(session.changedFrom(snapshotsPainter, editing, "browser-snapshots-stored").pixels.empty())
        << "Return stored nothing";

    // The level knob pulled down.
    session.activate(panelPainter);
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(Drag(panelPainter, kLevelKnob, POINT{kLevelKnob.x, kLevelKnob.y + 200}));
    const gui::Image turned = session.changedFrom(panelPainter, opened, "browser-snapshots-turned");
    ASSERT_FALSE(turned.pixels.empty());
    ASSERT_FALSE(SameInside(turned, opened, kLevelKnobArea)) << "the level knob did not turn";

    // The browser's Struct tab: the instrument opened, its "Snapshots" node, its bank.
    HWND browser = OpenBrowser(session);
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    const gui::Image disks = session.shown(browser, "browser-snapshots-disks");
    const gui::Image structure =
        AfterClick(session, browser, kStructSwitch, disks, "browser-snapshots-struct");
    ASSERT_FALSE(structure.pixels.empty()) << "the Struct switch changed nothing";
    const gui::Image instrument =
        AfterClick(session, browser, TreeRow(1), structure, "browser-snapshots-instrument", true);
    ASSERT_FALSE(instrument.pixels.empty()) << "the double click did not open the instrument";
    const gui::Image banks =
        AfterClick(session, browser, TreeRow(2), instrument, "browser-snapshots-banks", true);
    ASSERT_FALSE(banks.pixels.empty()) << "the double click did not open \"Snapshots\"";
    const gui::Image bank = AfterClick(session, browser, TreeRow(3), banks, "browser-snapshots-bank");
    ASSERT_FALSE(bank.pixels.empty()) << "the click on the bank listed nothing";

    // A double click on the snapshot's row: the knob is back.
    ASSERT_TRUE(DoubleClickAt(session, browser, kFirstListRow));
    session.activate(panelPainter);
    const bool back = gui::pumpUntil(
        [&] {
            if (SameInside(session.shown(panelPainter, "browser-snapshots-recalled"), opened, kLevelKnobArea))
                return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    EXPECT_TRUE(back) << "the recall did not put the knob back";
}

// A click with Ctrl held, as a user adds a row to a selection.
bool CtrlClickAt(StructureSession& session, HWND painter, POINT at) {
    const gui::Key ctrl{VK_CONTROL, 0x1D};
    session.activate(painter);
    Hover(painter, at);
    if (!gui::queueKeys({{ctrl, false}})) return false;
    gui::pumpUntilIdle(50, 300);
    const bool clicked = gui::sendLeftButton(true) && gui::sendLeftButton(false);
    gui::pumpUntilIdle(100, 1000);
    return gui::queueKeys({{ctrl, true}}) && clicked;
}

// The rows a list shows: the rows from the first down to the first whose band is all background.
int ListedRows(const gui::Image& browser) {
    const uint32_t background = browser.at(30, kLastListY);
    int rows = 0;
    for (int middle = kFirstListRow.y; middle + 3 < kLastListY; middle += kListRowHeight, ++rows) {
        bool blank = true;
        for (int y = middle - 3; blank && y <= middle + 3; ++y)
            for (int x = 30; blank && x < 190; ++x)
                blank = browser.at(x, y) == background;
        if (blank) break;
    }
    return rows;
}

TEST(ProgramBrowserStruct, AFileDragOfThreeRowsOneOfNoKnownTypeCarriesTwo) {
    StructureSession session("browser_struct_files");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-struct-files");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();

    // A new ensemble holding the instrument Voice, whose structure window is the drop's target.
    EnsembleWithVoice ensemble;
    ASSERT_EQ(NewEnsembleWithVoice(session, ensemble, "browser-files"), "");
    HWND voicePainter = OpenVoiceStructure(session, ensemble);
    ASSERT_NE(voicePainter, nullptr) << ChildTitles(run.main());

    // A folder of the library (made after the Insert menu was used, which lists the library):
    // two copies of its instrument and a file whose extension no type has.
    namespace fs = std::filesystem;
    const fs::path library = fs::path(session.file("x")).parent_path().parent_path() / "Instruments";
    const fs::path pads = library / "Pads";
    fs::create_directories(pads);
    for (const char* name : {"Alpha.ism", "Beta.ism"})
        fs::copy_file(library / "voice.ism", pads / name);
    std::ofstream(pads / "notes.midi") << "x";

    // The browser beside it; its Struct tab lists what Voice holds, its Instr. tab the folder.
    HWND browser = OpenBrowser(session);
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    ASSERT_TRUE(PlaceRightOfBrowser(voicePainter, browser, run.main()));
    const gui::Image disks = session.shown(browser, "browser-files-disks");
    const gui::Image tab = AfterClick(session, browser, kStructSwitch, disks, "browser-files-struct-tab");
    ASSERT_FALSE(tab.pixels.empty()) << "the Struct switch changed nothing";
    const gui::Image held = AfterClick(session, browser, TreeRow(1), tab, "browser-files-voice-held");
    ASSERT_FALSE(held.pixels.empty()) << "the click on Voice changed nothing";
    const gui::Image folder = AfterClick(session, browser, kInstrSwitch, held, "browser-files-folder");
    ASSERT_FALSE(folder.pixels.empty()) << "the Instr. switch changed nothing";
    ASSERT_TRUE(ClickAt(session, browser, TreeRow(0)));
    // "Alpha.ism", "Beta.ism", "notes.midi" (sorted by name), all three selected.
    gui::Image selected = session.shown(browser, "browser-files-listed");
    ASSERT_EQ(ListedRows(selected), 3);
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(
            CtrlClickAt(session, browser, POINT{kFirstListRow.x, kFirstListRow.y + row * kListRowHeight}));
        const gui::Image next = session.changedFrom(browser, selected, "browser-files-selected");
        ASSERT_FALSE(next.pixels.empty()) << "Ctrl+click on row " << row << " selected nothing";
        selected = next;
    }

    // The drag onto Voice's structure.
    const gui::Image before = session.shown(voicePainter, "browser-files-before");
    ASSERT_TRUE(DragOnto(session, browser, kFirstListRow, voicePainter, POINT{64, 64}));
    ASSERT_FALSE(session.changedFrom(voicePainter, before, "browser-files-dropped").pixels.empty())
        << "the drop made nothing in Voice's structure";

    // Two instruments came: Voice's list on the Struct tab holds two rows more.
    const gui::Image listed = AfterClick(session, browser, kStructSwitch, selected, "browser-files-struct");
    ASSERT_FALSE(listed.pixels.empty()) << "the Struct switch changed nothing";
    EXPECT_EQ(ListedRows(listed), ListedRows(held) + 2);
}

TEST(ProgramBrowserStruct, AClickOnAMarkedWiringRowRemovesTheWireAndAgainMakesIt) {
    StructureSession session("browser_struct_wiring");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-struct-wiring");
    ASSERT_EQ(session.start({WindowsPath(session.data() + "/tests/data/knob-panel.ens")}), "");
    RunningProgram& run = session.run();
    HWND browser = OpenBrowser(session);
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    const gui::Image disks = session.shown(browser, "browser-wiring-disks");
    const gui::Image roots = AfterClick(session, browser, kWiringSwitch, disks, "browser-wiring-roots");
    ASSERT_FALSE(roots.pixels.empty()) << "the Wiring switch changed nothing";
    // "Audio Out", then "Knobs", opened: its output's row lists the Audio Out's two inputs.
    const gui::Image opened = AfterClick(session, browser, TreeRow(1), roots, "browser-wiring-opened", true);
    ASSERT_FALSE(opened.pixels.empty()) << "the double click did not open the instrument";
    const gui::Image wired = AfterClick(session, browser, TreeRow(2), opened, "browser-wiring-wired");
    ASSERT_FALSE(wired.pixels.empty()) << "the click on the output listed nothing";

    const gui::Image removed = AfterClick(session, browser, kFirstListRow, wired, "browser-wiring-removed");
    ASSERT_FALSE(removed.pixels.empty()) << "a click on the marked row changed nothing";
    EXPECT_NE(run.title().find(" *"), std::string::npos) << "the title reads " << run.title();
    ASSERT_TRUE(ClickAt(session, browser, kFirstListRow));
    EXPECT_TRUE(session.becomes(browser, wired, "browser-wiring-again")) << "a second click made no wire";

    // The removal again, taken back by one Ctrl+Z: the output's list, shown anew, is as before.
    ASSERT_TRUE(ClickAt(session, browser, kFirstListRow));
    ASSERT_FALSE(session.changedFrom(browser, wired, "browser-wiring-removed-again").pixels.empty());
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    gui::pumpUntilIdle(100, 1000);
    ASSERT_TRUE(ClickAt(session, browser, TreeRow(1)));
    ASSERT_TRUE(ClickAt(session, browser, TreeRow(2)));
    EXPECT_TRUE(session.becomes(browser, wired, "browser-wiring-undone"))
        << "one Ctrl+Z left the wire removed";
}

} // namespace browserstructtest
