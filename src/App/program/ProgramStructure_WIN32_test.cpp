// The structure windows used as a user uses them: tessorn.exe started with the library files of
// tests/data in its instrument and macro library folders, File > New, then the Insert menu (by the
// mouse, then by its keys), the library entries and the "Open..." dialogs answered by keys, the
// structure's own background menu, a double click that opens an instrument's structure window at
// its default place, and the edit keys (Ctrl+C, Ctrl+V, Ctrl+D, Ctrl+X, Delete), each one step that
// one Ctrl+Z takes back; forty wires dragged from one output, the 41st refused with its message and
// no step, and a Ctrl-drag over a full mixer that shows a new block of inputs and makes it with
// the wire as one step. What a structure shows is read from its back buffer once the screen shows
// it; boxes are found in it by their frames. The program_structure step runs it.
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace structure_insert {

using namespace tessorn::testing::program;

// Menu paths (Down presses at each level, separators skipped). The main menu's Insert: "Insert
// Module", "Insert Macro", "Insert Instrument"; each library menu: its file, then "Open...".
// "Insert Module": Panel 0, MIDI In 1, MIDI Out 2, Math 3, ..., Terminal 14; "Math": Constant 0,
// Add 1.
const std::vector<int> kInsertAdd = {0, 3, 1};
const std::vector<int> kInsertFilterMacro = {1, 0};
const std::vector<int> kOpenMacro = {1, 1};
const std::vector<int> kOpenInstrument = {2, 1};
// The instrument library's entry by the mouse: "Insert Instrument" (the third of Insert's three
// submenus), then "voice" (the first of "voice" and "Open...").
constexpr int kInstrumentMenu = 2, kVoiceEntry = 0, kInstrumentMenuItems = 2;
// An instrument's background menu starts with the catalogue: the same path as Insert.
const std::vector<int> kBackgroundAdd = kInsertAdd;

// Where the boxes go in the instrument's structure (points of a 16-pixel grid, which every grid the
// window may snap to keeps).
constexpr POINT kAddByKeys = {32, 32};
constexpr POINT kAddByRightClick = {160, 32};
constexpr POINT kAddByMouseAt = {288, 32};
constexpr POINT kFilterFromLibrary = {32, 128};
constexpr POINT kFilterFromFile = {160, 128};
constexpr POINT kVoiceFromFile = {288, 128};
// A point of the instrument's structure that no box takes.
constexpr POINT kEmpty = {400, 300};

constexpr char kVoiceTitle[] = "Voice - Structure";

// A new ensemble with the instrument Voice inserted from the library by the main menu (the mouse),
// its structure window opened by a double click on the box: that window, its painter and the
// ensemble structure's, or why not.
struct NewVoice {
    HWND ensemble = nullptr;
    HWND ensemblePainter = nullptr;
    POINT voiceBox = {};
    HWND voice = nullptr;
    HWND voicePainter = nullptr;
};

std::string OpenNewVoice(StructureSession& session, NewVoice* made) {
    std::string failure = session.newEnsemble(&made->ensemble);
    if (!failure.empty()) return failure;
    made->ensemblePainter = session.painter(made->ensemble);
    if (made->ensemblePainter == nullptr) return "the ensemble's structure window wrote no back buffer";
    const gui::Image empty = session.shown(made->ensemblePainter, "structure-new-ensemble");
    const auto spot = EmptySpot(empty, 112, 80);
    if (!spot) return "the new ensemble's structure has no empty place";
    made->voiceBox = *spot;
    // A click on the background makes the structure the active one and puts its insert point there.
    if (!session.click(made->ensemblePainter, made->voiceBox))
        return "the click on the background was refused";
    failure = session.insertByMouse(kInstrumentMenu, kVoiceEntry, kInstrumentMenuItems);
    if (!failure.empty()) return "Insert > Insert Instrument > voice: " + failure;
    const gui::Image inserted = session.changedFrom(made->ensemblePainter, empty, "structure-voice-inserted");
    if (inserted.pixels.empty())
        return "Insert > Insert Instrument > voice drew no box (the title reads \"" + session.run().title() +
               "\": with \" *\" the instrument was inserted)";
    const auto box = BoxAt(inserted, made->voiceBox);
    if (!box) return "no box at the insert point where the background was clicked";
    if (box->width != 88 || box->height != 56)
        return "the instrument's box is " + std::to_string(box->width) + " x " + std::to_string(box->height);
    // A double click on the box's body (not its label strip) opens the instrument's structure.
    if (!session.doubleClick(made->ensemblePainter, POINT{made->voiceBox.x + 44, made->voiceBox.y + 20}))
        return "the double click was refused";
    made->voice = session.waitForWindow(kVoiceTitle);
    if (made->voice == nullptr)
        return std::string("no window titled ") + kVoiceTitle + ChildTitles(session.run().main());
    made->voicePainter = session.painter(made->voice);
    if (made->voicePainter == nullptr) return "the instrument's structure window wrote no back buffer";
    return {};
}

TEST(ProgramStructure, TheInsertMenusFillTheStructuresOfANewEnsemble) {
    StructureSession session("structure_insert");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(500, "program-structure-insert");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();

    NewVoice voice;
    ASSERT_EQ(OpenNewVoice(session, &voice), "");
    EXPECT_NE(run.title().find(" *"), std::string::npos)
        << "inserting the instrument left the title " << run.title();

    // A new instrument's structure window: at (75, 75) of the main window's client, 450 x 400.
    const RECT placed = StructureSession::placement(voice.voice);
    EXPECT_EQ(placed.left, 75);
    EXPECT_EQ(placed.top, 75);
    EXPECT_EQ(placed.right - placed.left, 450);
    EXPECT_EQ(placed.bottom - placed.top, 400);
    const gui::Image empty = session.shown(voice.voicePainter, "structure-voice-empty");
    ASSERT_FALSE(empty.pixels.empty());
    EXPECT_EQ(empty.at(kEmpty.x, kEmpty.y), kStructureBackground) << "the empty structure's background";

    // Insert > Insert Module > Math > Add by the menu's keys: the box lands where the background was
    // clicked, 32 wide and 16 pixels a port pair taller than 16.
    ASSERT_TRUE(session.click(voice.voicePainter, kAddByKeys));
    ASSERT_TRUE(session.insertByKeys(kInsertAdd)) << run.windowList();
    const gui::Image oneAdd = session.changedFrom(voice.voicePainter, empty, "structure-add-by-keys");
    ASSERT_FALSE(oneAdd.pixels.empty()) << "Insert > Insert Module > Math > Add drew nothing";
    const auto add = BoxAt(oneAdd, kAddByKeys);
    ASSERT_TRUE(add.has_value()) << "no box at the insert point";
    EXPECT_EQ(add->width, 32);
    EXPECT_TRUE(add->height >= 32 && add->height % 16 == 0)
        << "an Add of its inputs is " << add->height << " high";

    // The same entry with the Insert menu opened by the mouse on the menu bar, then its keys.
    ASSERT_TRUE(session.click(voice.voicePainter, kAddByMouseAt));
    ASSERT_TRUE(session.insertByMouseThenKeys(kInsertAdd)) << run.windowList();
    const gui::Image addByMouse = session.changedFrom(voice.voicePainter, oneAdd, "structure-add-by-mouse");
    ASSERT_FALSE(addByMouse.pixels.empty()) << "Insert (the mouse) > Insert Module > Math > Add drew nothing";
    EXPECT_TRUE(BoxAt(addByMouse, kAddByMouseAt).has_value()) << "the Add is not at the insert point";

    // The background's own menu: a right click puts the insert point where it was pressed, snapped
    // down to the 4-pixel grid, and its catalogue inserts there.
    HWND menu =
        session.rightClickMenu(voice.voicePainter, POINT{kAddByRightClick.x + 3, kAddByRightClick.y + 2});
    ASSERT_NE(menu, nullptr) << "no menu on the structure's background" << run.windowList();
    ASSERT_TRUE(session.choose(menu, kBackgroundAdd));
    const gui::Image twoAdds =
        session.changedFrom(voice.voicePainter, oneAdd, "structure-add-by-right-click");
    ASSERT_FALSE(twoAdds.pixels.empty()) << "the background menu's Add drew nothing";
    EXPECT_TRUE(BoxAt(twoAdds, kAddByRightClick).has_value())
        << "the Add is not at the right click's snapped point";

    // Insert > Insert Macro > filter (the macro library's entry) and Insert > Insert Macro > Open...
    // with the file typed into the dialog: the macro box each time where the background was clicked.
    struct FileCase {
        const char* what;
        POINT at;
        std::vector<int> path;
        const char* dialog; // the open dialog's title, or null for a library entry
        const char* file;
    };
    const FileCase files[] = {
        {"macro from the library", kFilterFromLibrary, kInsertFilterMacro, nullptr, nullptr},
        {"macro from Open...", kFilterFromFile, kOpenMacro, "Open Macro", kFilterFile},
        {"instrument from Open...", kVoiceFromFile, kOpenInstrument, "Open Instrument", kVoiceFile},
    };
    gui::Image before = twoAdds;
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(session.click(voice.voicePainter, c.at));
        ASSERT_TRUE(session.insertByKeys(c.path)) << run.windowList();
        if (c.dialog != nullptr) {
            HWND dialog = run.waitForDialog(c.dialog);
            ASSERT_NE(dialog, nullptr) << "no dialog titled " << c.dialog << run.windowList();
            run.toFront(dialog);
            ASSERT_TRUE(gui::typeText(session.file(c.file)) && run.pressKey(VK_RETURN));
            ASSERT_TRUE(run.waitUntilGone(dialog)) << "the open dialog stayed" << run.windowList();
        }
        const gui::Image after =
            session.changedFrom(voice.voicePainter, before, std::string("structure-") + c.what);
        ASSERT_FALSE(after.pixels.empty()) << "nothing was inserted";
        EXPECT_TRUE(BeginsAt(after, c.at)) << "no box begins where the background was clicked";
        before = after;
    }

    // The structure as built, on the screen as in its back buffer and as kept in tests/data.
    ASSERT_TRUE(session.click(voice.voicePainter, kEmpty));
    const gui::Image built = session.shown(voice.voicePainter, "structure-voice-built");
    ExpectKeptPicture(session.data(), built, "structure-inserted.png");
}

TEST(ProgramStructure, EachEditKeyIsOneStepThatCtrlZTakesBack) {
    StructureSession session("structure_edit");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(500, "program-structure-edit");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();
    NewVoice voice;
    ASSERT_EQ(OpenNewVoice(session, &voice), "");

    // One Add, nothing selected.
    ASSERT_TRUE(session.click(voice.voicePainter, kAddByKeys));
    ASSERT_TRUE(session.insertByKeys(kInsertAdd)) << run.windowList();
    const gui::Image empty = session.shown(voice.voicePainter, "edit-empty");
    ASSERT_TRUE(session.click(voice.voicePainter, kEmpty));
    const gui::Image base = session.changedFrom(voice.voicePainter, empty, "edit-base");
    ASSERT_FALSE(base.pixels.empty());
    ASSERT_TRUE(BoxAt(base, kAddByKeys).has_value()) << "no Add to edit";

    // The Add selected by a rubber band from the background across it.
    auto selectAdd = [&] {
        return session.drag(voice.voicePainter, POINT{kAddByKeys.x - 12, kAddByKeys.y - 12},
                            POINT{kAddByKeys.x + 48, kAddByKeys.y + 64});
    };
    // The picture with nothing selected (a click on the empty background).
    auto settled = [&](const std::string& name) {
        session.click(voice.voicePainter, kEmpty);
        return session.shown(voice.voicePainter, name);
    };
    auto ctrl = [&](char letter) { return run.toFront(run.main()) && run.pressCtrl(letter); };

    // Ctrl+C changes nothing that shows.
    ASSERT_TRUE(selectAdd());
    ASSERT_TRUE(ctrl('C'));
    EXPECT_EQ(settled("edit-copied").pixels, base.pixels) << "Ctrl+C changed the structure";

    // Ctrl+V puts the copy 4 pixels right of and below the insert point (the last click on the
    // background).
    constexpr POINT kPasteClick = {160, 32};
    ASSERT_TRUE(session.click(voice.voicePainter, kPasteClick));
    ASSERT_TRUE(ctrl('V'));
    const gui::Image pasted = session.changedFrom(voice.voicePainter, base, "edit-pasted");
    ASSERT_FALSE(pasted.pixels.empty()) << "Ctrl+V drew nothing";
    const auto copy = BoxAt(pasted, POINT{kPasteClick.x + 4, kPasteClick.y + 4});
    ASSERT_TRUE(copy.has_value()) << "the copy is not 4 pixels further than the insert point";
    EXPECT_EQ(copy->width, 32);
    EXPECT_EQ(copy->height, BoxAt(base, kAddByKeys)->height);
    EXPECT_NE(run.title().find(" *"), std::string::npos) << "the paste left the title " << run.title();

    struct StepCase {
        const char* what;
        bool select;
        uint16_t key; // with Ctrl, or the Delete key alone
        bool ctrl;
        bool addStays; // whether the Add is still there after the step
    };
    const StepCase steps[] = {
        {"Ctrl+V", false, 'V', true, true},
        {"Ctrl+D", true, 'D', true, true},
        {"Ctrl+X", true, 'X', true, false},
        {"Delete", true, VK_DELETE, false, false},
    };
    // The paste above is undone first, as the first case.
    ASSERT_TRUE(ctrl('Z'));
    EXPECT_TRUE(session.becomes(voice.voicePainter, base, "edit-paste-undone"))
        << "one Ctrl+Z left the paste";
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.what);
        if (c.select) {
            ASSERT_TRUE(selectAdd());
        } else {
            ASSERT_TRUE(session.click(voice.voicePainter, kPasteClick));
        }
        const bool sent =
            c.ctrl ? ctrl(static_cast<char>(c.key)) : run.toFront(run.main()) && run.pressKey(c.key);
        ASSERT_TRUE(sent);
        gui::pumpUntilIdle(200, 2000);
        const gui::Image after = settled(std::string("edit-") + c.what);
        EXPECT_NE(after.pixels, base.pixels) << c.what << " changed nothing";
        EXPECT_EQ(BoxAt(after, kAddByKeys).has_value(), c.addStays);
        ASSERT_TRUE(ctrl('Z'));
        session.click(voice.voicePainter, kEmpty);
        EXPECT_TRUE(session.becomes(voice.voicePainter, base, std::string("edit-undone-") + c.what))
            << "one Ctrl+Z did not take " << c.what << " back";
    }
}

// Background menu paths of an instrument's structure: "Insert Module", then the group ("MIDI In" 1,
// "Math" 3, "Signal Path" 4), then the entry ("Pitchbend" 1; "Constant" 0, "Add" 1; "Amp/Mixer" 5).
const std::vector<int> kBackgroundConstant = {0, 3, 0};
const std::vector<int> kBackgroundMixer = {0, 4, 5};
const std::vector<int> kBackgroundPitchbend = {0, 1, 1};

TEST(ProgramStructure, AnOutputTakesFortyWiresAndAFullMixerGrowsByACtrlDrag) {
    StructureSession session("structure_wires");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(580, "program-structure-wires");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();
    NewVoice voice;
    ASSERT_EQ(OpenNewVoice(session, &voice), "");
    HWND painter = voice.voicePainter;

    // The Constant whose output takes the wires (60 x 16, its output at the right end), the mixer
    // the 41st wire tries (its inputs Lvl and In at the left), a second Constant for the mixer's
    // audio input In and a Pitchbend for its event input Lvl.
    constexpr POINT kConstant = {16, 16}, kMixer = {16, 96}, kSecond = {16, 208}, kPitchbend = {16, 256};
    const POINT constantOut = {kConstant.x + 56, kConstant.y + 8};
    const POINT secondOut = {kSecond.x + 56, kSecond.y + 8};
    const POINT mixerLvl = {kMixer.x + 3, kMixer.y + 12}, mixerIn = {kMixer.x + 3, kMixer.y + 28};
    struct Insert {
        POINT at;
        const std::vector<int>* path;
    };
    std::vector<Insert> inserts = {{kConstant, &kBackgroundConstant},
                                   {kMixer, &kBackgroundMixer},
                                   {kSecond, &kBackgroundConstant},
                                   {kPitchbend, &kBackgroundPitchbend}};
    // Adds on a grid right of them, as many as 40 inputs need (each Add's inputs stand 16 apart).
    std::vector<POINT> slots;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 6; ++column)
            slots.push_back(POINT{128 + 48 * column, 16 + 64 * row});
    gui::Image picture = session.shown(painter, "wires-empty");
    auto insert = [&](POINT at, const std::vector<int>& path) {
        HWND menu = session.rightClickMenu(painter, at);
        if (menu == nullptr || !session.choose(menu, path)) return false;
        const gui::Image after = session.changedFrom(painter, picture, "wires-inserted");
        if (after.pixels.empty()) return false;
        picture = after;
        return true;
    };
    for (const Insert& i : inserts)
        ASSERT_TRUE(insert(i.at, *i.path)) << "no module at (" << i.at.x << ", " << i.at.y << ")";
    ASSERT_TRUE(insert(slots[0], kBackgroundAdd));
    const auto firstAdd = BoxAt(picture, slots[0]);
    ASSERT_TRUE(firstAdd.has_value()) << "no Add at its slot";
    const int inputsPerAdd = (firstAdd->height - 16) / 16;
    ASSERT_GT(inputsPerAdd, 0);
    std::vector<POINT> inputs;
    for (size_t slot = 0; inputs.size() < 40 && slot < slots.size(); ++slot) {
        if (slot > 0) {
            ASSERT_TRUE(insert(slots[slot], kBackgroundAdd)) << "Add " << slot;
        }
        for (int i = 0; i < inputsPerAdd; ++i)
            inputs.push_back(POINT{slots[slot].x + 3, slots[slot].y + 16 * i + 8});
    }
    ASSERT_GE(inputs.size(), 40u) << "the Adds take only " << inputs.size() << " inputs";
    inputs.resize(40);

    // Forty wires from the Constant's output, each a step that draws a wire.
    ASSERT_TRUE(session.click(painter, kEmpty));
    picture = session.shown(painter, "wires-unwired");
    gui::Image beforeLast;
    for (size_t n = 0; n < inputs.size(); ++n) {
        SCOPED_TRACE(n + 1);
        if (n + 1 == inputs.size()) beforeLast = picture;
        ASSERT_TRUE(session.drag(painter, constantOut, inputs[n]));
        ASSERT_TRUE(session.click(painter, kEmpty));
        const gui::Image wired = session.changedFrom(painter, picture, "wires-wired");
        ASSERT_FALSE(wired.pixels.empty()) << "the drag drew no wire";
        picture = wired;
    }

    // The 41st: message 20015, no wire and no step (one Ctrl+Z takes the 40th back).
    ASSERT_TRUE(session.drag(painter, constantOut, mixerLvl));
    HWND box = session.waitForAnyDialog(10000);
    if (box == nullptr) session.shown(painter, "wires-41st-no-message");
    ASSERT_NE(box, nullptr) << "the 41st wire of an output showed no message" << run.windowList();
    EXPECT_EQ(RunningProgram::MessageOf(box).rfind("Too many wires connnected to one output!", 0), 0u)
        << RunningProgram::MessageOf(box);
    run.toFront(box);
    ASSERT_TRUE(run.pressKey(VK_RETURN));
    ASSERT_TRUE(run.waitUntilGone(box));
    ASSERT_TRUE(session.click(painter, kEmpty));
    EXPECT_TRUE(session.becomes(painter, picture, "wires-41st-refused"))
        << "the refused wire changed the structure";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    ASSERT_TRUE(session.click(painter, kEmpty));
    EXPECT_TRUE(session.becomes(painter, beforeLast, "wires-40th-undone"))
        << "one Ctrl+Z after the refused wire did not take the 40th wire back";
    picture = beforeLast;

    // The mixer full (Lvl wired from the Pitchbend, In from the second Constant): a Ctrl-drag from
    // the Constant's output below the mixer's last input shows a new block of inputs (Lvl, In) while
    // the button is down; the drop on the new In makes the ports and the wire, which one Ctrl+Z
    // takes back together.
    const auto pitchbend = BoxAt(picture, kPitchbend);
    ASSERT_TRUE(pitchbend.has_value()) << "no Pitchbend box";
    const POINT pitchbendOut = {pitchbend->x + pitchbend->width - 4, pitchbend->y + 8};
    for (auto [output, input] : {std::pair{pitchbendOut, mixerLvl}, std::pair{secondOut, mixerIn}}) {
        ASSERT_TRUE(session.drag(painter, output, input));
        ASSERT_TRUE(session.click(painter, kEmpty));
        const gui::Image wired = session.changedFrom(painter, picture, "wires-mixer");
        ASSERT_FALSE(wired.pixels.empty()) << "no wire into the mixer";
        picture = wired;
    }
    const auto full = BoxAt(picture, kMixer);
    ASSERT_TRUE(full.has_value()) << "no mixer box";
    EXPECT_EQ(full->width, 88);
    EXPECT_EQ(full->height, 56);
    gui::Image during;
    ASSERT_TRUE(session.ctrlDrag(painter, secondOut, POINT{kMixer.x + 44, kMixer.y + 52}, &during,
                                 "wires-preview", [&](const gui::Image& image) {
                                     const auto box = BoxAt(image, kMixer);
                                     return box.has_value() && box->height == 88;
                                 }));
    const auto previewed = BoxAt(during, kMixer);
    ASSERT_TRUE(previewed.has_value());
    EXPECT_EQ(previewed->height, 88) << "the Ctrl-drag over the full mixer showed no new block";
    ASSERT_TRUE(session.click(painter, kEmpty));
    const gui::Image grown = session.changedFrom(painter, picture, "wires-mixer-grown");
    ASSERT_FALSE(grown.pixels.empty()) << "the drop changed nothing";
    const auto mixer = BoxAt(grown, kMixer);
    ASSERT_TRUE(mixer.has_value());
    EXPECT_EQ(mixer->height, 88) << "the drop made no block of inputs";
    // The block looks as it did under the pointer; what the drop adds is the wire into its In.
    EXPECT_NE(grown.pixels, during.pixels) << "the drop drew no wire";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    ASSERT_TRUE(session.click(painter, kEmpty));
    EXPECT_TRUE(session.becomes(painter, picture, "wires-mixer-undone"))
        << "one Ctrl+Z did not take the ports and the wire back together";
}

// The ensemble tests/data/sine-note.ens opened as a shortcut opens it: its ensemble structure shows
// the instrument Sine (a box with the blue label of instruments) wired to the Audio Out; a double
// click on the box's body opens the instrument's structure, which draws its boxes and wires as the
// picture kept in tests/data.
TEST(ProgramStructure, TheSineNoteEnsembleShowsItsStructures) {
    StructureSession session("structure_sine_note");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-structure-sine-note");
    ASSERT_EQ(session.start({WindowsPath(session.data() + "/tests/data/sine-note.ens")}), "");
    RunningProgram& run = session.run();
    ASSERT_TRUE(run.waitForTitle("Tessorn 4 - sine-note.ens")) << "the title reads " << run.title();
    HWND ensemble = session.waitForWindowEndingWith(kStructureSuffix);
    ASSERT_NE(ensemble, nullptr) << "the ensemble opened no structure window" << ChildTitles(run.main());
    HWND ensemblePainter = session.painter(ensemble);
    ASSERT_NE(ensemblePainter, nullptr);
    const gui::Image top = session.shown(ensemblePainter, "sine-note-ensemble");
    // The instrument's box: 88 wide, its label strip (the bottom 13 rows) in the instruments' blue
    // or, selected, in the selection's red.
    constexpr uint32_t kInstrumentLabel = 0x5b708a, kSelectedLabel = 0x974444;
    std::optional<FoundBox> sine;
    for (const FoundBox& box : FindBoxes(top)) {
        const uint32_t label = top.at(box.x + 2, box.y + box.height - 3);
        if (box.width == 88 && (label == kInstrumentLabel || label == kSelectedLabel)) sine = box;
    }
    ASSERT_TRUE(sine.has_value()) << "no instrument box in the ensemble's structure";
    ASSERT_TRUE(session.doubleClick(ensemblePainter, POINT{sine->x + 44, sine->y + 20}));
    HWND structure = session.waitForWindow("Sine - Structure");
    ASSERT_NE(structure, nullptr) << "no window titled Sine - Structure" << ChildTitles(run.main());
    HWND painter = session.painter(structure);
    ASSERT_NE(painter, nullptr);
    const gui::Image inside = session.shown(painter, "sine-note-structure");
    EXPECT_GE(FindBoxes(inside).size(), 6u) << "fewer boxes than the instrument's modules show whole";
    ExpectKeptPicture(session.data(), inside, "sine-note-structure.png");
}

} // namespace structure_insert
