// The key-by-velocity matrix on a form of the matrix page's size over a map of real WAV entries:
// its geometry and zoom, the zones it draws, the mouse and key edits and the files dropped on it.
#include "MatrixMappingControl.h"

#include "DragDrop_UIA.h"
#include "Events_UIA.h"
#include "Form_KGL.h"
#include "KglTestControls_test.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "TAudioFileMap_test.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace matrix_test {

using QX::KGL::Rect;
using QX::UIA::kCtrlBit;
using QX::UIA::kShiftBit;

// Each listener event with a copy of its record.
struct Heard : QX::KGL::ControlListener {
    struct Entry {
        int32_t code;
        MatrixMappingEvent record;
    };
    bool controlChanged(int32_t, int32_t code, void* data) override {
        if (code == QX::KGL::kNotifyFocusChanged) return false;
        entries.push_back(
            {code, data != nullptr ? *static_cast<MatrixMappingEvent*>(data) : MatrixMappingEvent{}});
        return true;
    }
    int count(int32_t code) const {
        int n = 0;
        for (const Entry& e : entries)
            n += e.code == code ? 1 : 0;
        return n;
    }
    std::vector<Entry> entries;
};

struct Zone {
    int32_t lowKey, highKey, lowVelocity, highVelocity, rootKey;
    bool operator==(const Zone&) const = default;
};

Zone ZoneOf(const TAudioFileMapEntry& e) {
    return {e.GetLowKey(), e.GetHighKey(), e.GetLowVelocity(), e.GetHighVelocity(), e.GetRootKey()};
}

void PrintTo(const Zone& z, std::ostream* os) {
    *os << z.lowKey << ".." << z.highKey << " vel " << z.lowVelocity << ".." << z.highVelocity << " root "
        << z.rootKey;
}

class Matrix : public kgltest::KglStarted {
protected:
    void SetUp() override {
        KglStarted::SetUp();
        startedTypes = !QX::GP::FileTypeManager::isStarted();
        if (startedTypes) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
        }
        form = std::make_unique<QX::KGL::Form>();
        form->setSize({455, 219});
        form->setContainer(&container);
        matrix = new MatrixMappingControl;
        matrix->setId(1);
        // The matrix's rectangle on the matrix page.
        matrix->layout({6, 5, 449, 187});
        form->addControl(matrix);
        form->updateAppearance();
        matrix->SetMap(map.get());
        matrix->addListener(&heard);
    }
    void TearDown() override {
        form.reset();
        map.reset();
        if (startedTypes) QX::GP::FileTypeManager::exit();
        KglStarted::TearDown();
    }

    TAudioFileMapEntry* Add(int32_t lowKey, int32_t highKey, int32_t lowVelocity, int32_t highVelocity,
                            int32_t rootKey) {
        const std::string name = "z" + std::to_string(map->GetNumEntries()) + ".wav";
        return map->AddSamples(folder.Wav(name, 100), lowKey, highKey, lowVelocity, highVelocity, rootKey);
    }
    int Button(int32_t x, int32_t y, int32_t action, int32_t modifiers = 0, int32_t button = 1) {
        QX::UIA::MouseButtonEvent e{x, y, modifiers, button, action};
        return form->processEvent(QX::UIA::kEventMouseButton, &e);
    }
    int Move(int32_t x, int32_t y, int32_t modifiers = 0) {
        QX::UIA::MouseMoveEvent e{x, y, modifiers};
        return form->processEvent(QX::UIA::kEventMouseMove, &e);
    }
    int Key(int32_t keyValue) {
        QX::UIA::KeyEvent e{keyValue, -1, true};
        return form->processEvent(QX::UIA::kEventKeyDown, &e);
    }
    // A press at (x, y), moves to (x + dx, y + dy) in two steps, and the release there.
    void Drag(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t modifiers = 0) {
        Button(x, y, 1, modifiers);
        Move(x + dx / 2, y + dy / 2, modifiers);
        Move(x + dx, y + dy, modifiers);
        Button(x + dx, y + dy, 2, modifiers);
    }
    // Pixels for a number of velocity rows, half a row more so that truncation keeps the count.
    int32_t Rows(int32_t rows) const {
        const long double s = matrix->GetVelocityStep();
        return static_cast<int32_t>(std::lround(static_cast<double>((std::abs(rows) + 0.5L) * s))) *
               (rows < 0 ? -1 : 1);
    }
    int32_t MiddleY(const Rect& r) const { return (r.top + r.bottom) / 2; }
    int32_t MiddleX(const Rect& r) const { return (r.left + r.right) / 2; }

    maptest::Folder folder;
    maptest::Boxes boxes;
    maptest::Owner owner;
    TAudioFileBufList registry;
    std::unique_ptr<TAudioFileMap> map = std::make_unique<TAudioFileMap>(&owner, 0, &registry);
    kgltest::RecordingContainer container;
    std::unique_ptr<QX::KGL::Form> form;
    MatrixMappingControl* matrix = nullptr;
    Heard heard;
    bool startedTypes = false;
};

// ---- geometry and zoom ----

TEST_F(Matrix, KeyWidthAndZoneFollowTheHorizontalZoom) {
    TAudioFileMapEntry* key60 = Add(60, 60, 0, 127, 60);
    const Rect area = matrix->GetMatrixArea();
    const struct {
        float zoom;
        int32_t width;
    } cases[] = {{1.0f, 6}, {0.7f, 6}, {0.5f, 10}, {0.34f, 10}, {0.3f, 16}, {0.2f, 16}};
    for (const auto& c : cases) {
        matrix->SetZoom(c.zoom, 1.0f, false);
        matrix->scrollTo(0, 0);
        const Rect zone = matrix->GetZoneRect(*key60);
        EXPECT_EQ(zone.left - area.left, 60 * c.width) << c.zoom;
        EXPECT_EQ(zone.right - zone.left, c.width) << c.zoom;
        int32_t w = 0, h = 0;
        matrix->GetContentSize(w, h);
        EXPECT_EQ(w, 12 * c.width * 128 / 12) << c.zoom;
    }
}

TEST_F(Matrix, VelocityRowsFillTheMatrixAreaFromTheTop) {
    const Rect area = matrix->GetMatrixArea();
    const Rect strip = matrix->GetKeyboardArea();
    // The keyboard picture's height and two pixels below the matrix area.
    EXPECT_EQ(strip.top - area.bottom, 2);
    EXPECT_EQ(strip.bottom - strip.top, 41);
    const Rect top = matrix->GetZoneRect(0, 0, 127, 127);
    const Rect bottom = matrix->GetZoneRect(0, 0, 0, 0);
    EXPECT_EQ(top.top, area.top);
    EXPECT_EQ(bottom.top, area.bottom);
    // Velocities 1..127 reach exactly to the bottom edge.
    EXPECT_EQ(matrix->GetZoneRect(0, 0, 1, 127).bottom, area.bottom);
    // A reversed key range still gets a zone one pixel wide.
    const Rect reversed = matrix->GetZoneRect(20, 10, 0, 127);
    EXPECT_EQ(reversed.right - reversed.left, 1);
}

TEST_F(Matrix, ZoomStepsStopAtTheirLimitsAndKeepTheKeyAtTheLeftEdge) {
    struct Step {
        bool (MatrixMappingControl::*hook)();
        float horizontal, vertical;
    };
    matrix->SetZoom(0.25f, 1.0f, false);
    const Step steps[] = {{&MatrixMappingControl::ZoomInHorizontal, 0.2f, 1.0f},
                          {&MatrixMappingControl::ZoomInHorizontal, 0.2f, 1.0f},
                          {&MatrixMappingControl::ZoomOutHorizontal, 0.6f, 1.0f},
                          {&MatrixMappingControl::ZoomOutHorizontal, 1.0f, 1.0f},
                          {&MatrixMappingControl::ZoomOutHorizontal, 1.0f, 1.0f},
                          {&MatrixMappingControl::ZoomInVertical, 1.0f, 0.875f},
                          {&MatrixMappingControl::ZoomOutVertical, 1.0f, 1.0f},
                          {&MatrixMappingControl::ZoomOutVertical, 1.0f, 1.0f}};
    for (const Step& s : steps) {
        EXPECT_TRUE((matrix->*s.hook)());
        EXPECT_FLOAT_EQ(matrix->GetHorizontalZoom(), s.horizontal);
        EXPECT_FLOAT_EQ(matrix->GetVerticalZoom(), s.vertical);
    }
    for (int i = 0; i < 8; ++i)
        matrix->ZoomInVertical();
    EXPECT_FLOAT_EQ(matrix->GetVerticalZoom(), 0.125f);
    // A zoom drag never goes below 0.25 nor above 1.
    matrix->StoreZoomBase();
    matrix->SetZoom(1.0f, 1.0f, false);
    matrix->StoreZoomBase();
    matrix->ZoomHorizontalBy(1.0f);
    EXPECT_FLOAT_EQ(matrix->GetHorizontalZoom(), 0.25f);
    matrix->ZoomHorizontalBy(-1.0f);
    EXPECT_FLOAT_EQ(matrix->GetHorizontalZoom(), 1.0f);
    matrix->ZoomVerticalBy(2.0f);
    EXPECT_FLOAT_EQ(matrix->GetVerticalZoom(), 0.125f);
    // Scroll x -120 at key width 6 becomes -200 at key width 10.
    matrix->SetZoom(1.0f, 1.0f, false);
    matrix->scrollTo(-120, 0);
    matrix->SetZoom(0.5f, 1.0f, false);
    EXPECT_EQ(matrix->getScrollX(), -200);
    // NaN from a caller changes nothing.
    matrix->SetZoom(std::nanf(""), std::nanf(""), false);
    EXPECT_FLOAT_EQ(matrix->GetHorizontalZoom(), 0.5f);
}

TEST_F(Matrix, ThePaneButtonsZoom) {
    // The horizontal bar's plus button sits at the right end of the bar under the viewport.
    const Rect& view = matrix->getViewport();
    const int32_t x = view.right - 6, y = view.bottom + 3 + 6;
    Button(x, y, 1);
    Button(x, y, 2);
    EXPECT_FLOAT_EQ(matrix->GetHorizontalZoom(), 0.6f);
}

TEST_F(Matrix, KeyShapesAndHandles) {
    Rect a, b;
    const Rect strip = matrix->GetKeyboardArea();
    // C#3 (61) is a black key: one rectangle of the reference shape, five octaves to the right.
    matrix->GetKeyShape(61, a, b);
    EXPECT_EQ(a, (Rect{strip.left + 5 * 72 + 6, strip.top + 1, strip.left + 5 * 72 + 13, strip.top + 24}));
    EXPECT_TRUE(b.isEmpty());
    // E at 10 pixels per key: both rectangles scaled by 120 / 72.
    matrix->SetZoom(0.5f, 1.0f, false);
    matrix->GetKeyShape(4, a, b);
    EXPECT_EQ(a, (Rect{strip.left + 41, strip.top + 1, strip.left + 50, strip.top + 24}));
    EXPECT_EQ(b, (Rect{strip.left + 35, strip.top + 24, strip.left + 50, strip.top + 40}));
    const Rect zone{10, 20, 50, 60};
    const struct {
        int32_t type;
        Rect expected;
    } handles[] = {{2, {10, 20, 14, 24}},
                   {3, {47, 20, 51, 24}},
                   {4, {10, 57, 14, 61}},
                   {5, {47, 57, 51, 61}},
                   {1, {}},
                   {19, {}}};
    for (const auto& h : handles)
        EXPECT_EQ(matrix->GetHandleRect(zone, h.type), h.expected) << h.type;
}

// The matrix page's form as the program's resources hold it: the matrix made by its type name, its
// keyboard pictures and font resolved, the keys drawn from the picture.
TEST_F(Matrix, TheMatrixPageFormHoldsTheMatrixWithItsPictures) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(0, 0));
    MatrixMappingControl::Register();
    MatrixMappingControl::Register();
    {
        QX::KGL::Form page;
        page.setResourceManager(&resources);
        ASSERT_TRUE(page.loadFromResource(8));
        EXPECT_EQ(page.getReadError(), "");
        EXPECT_EQ(page.getSize().width, 455);
        auto* loaded = dynamic_cast<MatrixMappingControl*>(page.getControl(1));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getRect(), (Rect{6, 5, 449, 187}));
        ASSERT_NE(loaded->GetKeyboardPicture(), nullptr);
        EXPECT_EQ(loaded->GetKeyboardPicture()->getWidth(), 72);
        ASSERT_NE(loaded->GetFont(), nullptr);
        EXPECT_GT(loaded->GetFont()->getHeight(), 0);
        loaded->SetZoom(0.3f, 1.0f, false);
        ASSERT_NE(loaded->GetKeyboardPicture(), nullptr);
        EXPECT_EQ(loaded->GetKeyboardPicture()->getWidth(), 192);
        // A white key's lower part is light, a black key dark, as the picture has them.
        loaded->SetZoom(1.0f, 1.0f, false);
        loaded->scrollTo(0, 0);
        QX::UIA::Picture p;
        p.create(455, 219);
        loaded->Draw(p);
        Rect a, b;
        loaded->GetKeyShape(0, a, b);
        EXPECT_GT(p.getPixel(MiddleX(b), MiddleY(b)) & 0xffu, 0xc0u);
        loaded->GetKeyShape(1, a, b);
        EXPECT_LT(p.getPixel(MiddleX(a), MiddleY(a)) & 0xffu, 0x40u);
    }
    resources.close();
}

// ---- drawing ----

class MatrixDrawing : public Matrix {
protected:
    QX::UIA::Picture Drawn() {
        QX::UIA::Picture picture;
        picture.create(455, 219);
        picture.fill(0xff123456u);
        matrix->Draw(picture);
        return picture;
    }
    uint32_t Rgb(uint32_t argb) const { return argb & 0xffffffu; }
};

TEST_F(MatrixDrawing, ThinZonesDrawOnlyTheirBorder) {
    constexpr uint32_t kBackground = 0xff002954u;
    // Reversed keys: one pixel wide; ten velocity rows high, and a single row of one pixel.
    TAudioFileMapEntry* line = Add(20, 19, 30, 40, 20);
    TAudioFileMapEntry* dot = Add(30, 29, 100, 100, 30);
    const Rect l = matrix->GetZoneRect(*line);
    const Rect d = matrix->GetZoneRect(*dot);
    ASSERT_EQ(l.right - l.left, 1);
    ASSERT_GE(l.bottom - l.top, 9);
    ASSERT_EQ(d.right - d.left, 1);
    ASSERT_EQ(d.bottom - d.top, 1);
    const QX::UIA::Picture p = Drawn();
    EXPECT_EQ(Rgb(p.getPixel(l.left, l.top)), Rgb(kBackground));
    for (int32_t y = l.top + 1; y <= l.bottom - 2; ++y)
        EXPECT_EQ(Rgb(p.getPixel(l.left, y)), 0xffffffu) << y;
    EXPECT_EQ(Rgb(p.getPixel(l.left, l.bottom - 1)), Rgb(kBackground));
    EXPECT_EQ(Rgb(p.getPixel(l.left + 1, l.top + 2)), Rgb(kBackground));
    EXPECT_EQ(Rgb(p.getPixel(d.left, d.top)), 0xffffffu);
    EXPECT_EQ(Rgb(p.getPixel(d.left + 1, d.top)), Rgb(kBackground));
}

TEST_F(MatrixDrawing, ZonesBlendTheirFillAndTheCurrentOneLiesOnTop) {
    TAudioFileMapEntry* under = Add(0, 10, 0, 127, 5);
    TAudioFileMapEntry* over = Add(5, 15, 0, 127, 5);
    matrix->SetSelectedColours(0xff00ff00u, 0xffff0000u);
    // The first entry is current and selected: its opaque fill covers the later entry's zone.
    under->SetSelected(1);
    map->SetSelectedIndex(0);
    const Rect u = matrix->GetZoneRect(*under);
    const Rect o = matrix->GetZoneRect(*over);
    QX::UIA::Picture p = Drawn();
    const int32_t y = MiddleY(u);
    EXPECT_EQ(Rgb(p.getPixel(o.left + 2, y)), 0x00ff00u);
    EXPECT_EQ(Rgb(p.getPixel(u.left, y)), 0xff0000u);
    EXPECT_EQ(Rgb(p.getPixel(u.right, y)), 0xff0000u);
    // Its corner handles in the handle colour (black by default).
    EXPECT_EQ(Rgb(p.getPixel(u.left + 1, u.top + 1)), 0u);
    // Beyond it the later, unselected zone: the fixed fill blended at alpha 0xc0 over the ground.
    const uint32_t ground = 0xff002954u, fill = 0xc095d4dcu;
    const auto blend = [](uint32_t a, uint32_t o, int shift) {
        const uint32_t alpha = a >> 24;
        return ((((a >> shift) & 0xff) * alpha + ((o >> shift) & 0xff) * (256 - alpha)) / 256) << shift;
    };
    const uint32_t expected = blend(fill, ground, 16) | blend(fill, ground, 8) | blend(fill, ground, 0);
    EXPECT_EQ(Rgb(p.getPixel(o.right - 2, y)), expected);
}

TEST_F(Matrix, KeysAreNamedBySemitoneAndOctave) {
    const struct {
        int32_t key;
        const char* name;
    } names[] = {{0, "C-2"}, {11, "B-2"}, {12, "C-1"}, {60, "C3"}, {61, "C#3"}, {70, "A#3"}, {127, "G8"}};
    for (const auto& n : names)
        EXPECT_EQ(MatrixMappingControl::KeyName(n.key), n.name) << n.key;
}

// ---- editing with the mouse ----

TEST_F(Matrix, NarrowZonesAreHitAsIfWider) {
    // One key: 6 pixels wide, taken as 8 with 3-pixel edge bands; over all velocities: tall.
    TAudioFileMapEntry* e = Add(20, 20, 0, 127, 20);
    e->SetSelected(1);
    map->SetSelectedIndex(0);
    const Rect z = matrix->GetZoneRect(*e);
    ASSERT_EQ(z.right - z.left, 6);
    const int32_t y = MiddleY(z);
    const struct {
        int32_t x, y;
        bool ctrl;
        int32_t hit;
    } cases[] = {
        {z.left - 3, y, false, 0},
        {z.left - 2, y, false, 10},
        {z.left, y, false, 10},
        {z.left + 1, y, false, 19},
        {z.right - 1, y, false, 19},
        {z.right, y, false, 9},
        {z.right + 2, y, false, 9},
        {z.right + 3, y, false, 0},
        {z.left - 1, z.top, false, 2},
        // Ctrl without a neighbour: the plain edge.
        {z.left, y, true, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matrix->HitTest({c.x, c.y}, c.ctrl, true), c.hit) << c.x - z.left << ", " << c.y - z.top;
    // A neighbour to the left makes the Ctrl edge the coupled one.
    Add(10, 15, 0, 127, 12);
    EXPECT_EQ(matrix->HitTest({z.left, y}, true, true), 17);
    EXPECT_EQ(matrix->HitTest({z.right, y}, true, true), 9);
}

TEST_F(Matrix, DraggingPastTheAreaScrollsAndTheZoneFollows) {
    TAudioFileMapEntry* e = Add(40, 45, 0, 127, 42);
    const Rect area = matrix->GetMatrixArea();
    const Rect z = matrix->GetZoneRect(*e);
    ASSERT_EQ(matrix->getScrollX(), 0);
    Button(MiddleX(z), MiddleY(z), 1);
    // Forty pixels right of the area: the pane scrolls by forty, the anchor with it.
    Move(area.right + 40, MiddleY(z));
    EXPECT_EQ(matrix->getScrollX(), -40);
    const int32_t moved = (area.right + 40 - MiddleX(z) + 40) / matrix->GetKeyWidth();
    EXPECT_EQ(e->GetLowKey(), 40 + moved);
    Button(area.right + 40, MiddleY(z), 2);
}

TEST_F(Matrix, ZoneDragsByMode) {
    const int32_t kw = matrix->GetKeyWidth();
    struct Case {
        const char* what;
        Zone start;
        // Where the press lands on the zone: 'l' left edge, 'r' right edge, 't' top, 'b' bottom,
        // 'm' middle; the offset in keys and velocity rows (up positive).
        char part;
        int32_t keys, rows;
        bool autoMove;
        Zone expected;
    };
    const Case cases[] = {
        {"left edge right past the right edge", {10, 20, 0, 127, 15}, 'l', 15, 0, true, {20, 20, 0, 127, 15}},
        {"right edge left past the left edge", {10, 20, 0, 127, 15}, 'r', -15, 0, true, {10, 10, 0, 127, 15}},
        {"move with the root key", {30, 35, 0, 127, 32}, 'm', 12, 0, true, {42, 47, 0, 127, 44}},
        {"move without the root key", {30, 35, 0, 127, 32}, 'm', 12, 0, false, {42, 47, 0, 127, 32}},
        {"move left stops at key 0", {3, 8, 0, 127, 5}, 'm', -6, 0, true, {0, 5, 0, 127, 0}},
        {"move down stops at velocity 0", {30, 40, 0, 40, 35}, 'm', 0, -20, true, {30, 40, 0, 40, 35}},
        {"move up stops at velocity 127", {30, 40, 90, 110, 35}, 'm', 0, 30, true, {30, 40, 107, 127, 35}},
        {"top edge down never below 1", {30, 40, 0, 10, 35}, 't', 0, -40, true, {30, 40, 0, 1, 35}},
        {"bottom edge up stops at the top", {30, 40, 0, 20, 35}, 'b', 0, 40, true, {30, 40, 20, 20, 35}},
    };
    for (const Case& c : cases) {
        map->RemoveEntries(false);
        heard.entries.clear();
        TAudioFileMapEntry* e =
            Add(c.start.lowKey, c.start.highKey, c.start.lowVelocity, c.start.highVelocity, c.start.rootKey);
        matrix->SetAutoMoveRootKey(c.autoMove);
        const Rect z = matrix->GetZoneRect(*e);
        int32_t x = MiddleX(z), y = MiddleY(z);
        if (c.part == 'l') x = z.left;
        if (c.part == 'r') x = z.right - 1;
        if (c.part == 't') y = z.top;
        if (c.part == 'b') y = z.bottom - 1;
        Drag(x, y, c.keys * kw, -Rows(c.rows));
        EXPECT_EQ(ZoneOf(*e), c.expected) << c.what;
        // The map hears of a drag only when it left the zone different.
        EXPECT_EQ(heard.count(MatrixMappingControl::kRangesChanged) > 0, !(c.expected == c.start)) << c.what;
        EXPECT_EQ(matrix->GetDragMode(), 0) << c.what;
    }
}

TEST_F(Matrix, MovingAZoneAtTheRightEndKeepsIt) {
    TAudioFileMapEntry* e = Add(120, 127, 0, 127, 124);
    matrix->scrollTo(-(110 * matrix->GetKeyWidth()), 0);
    const Rect z = matrix->GetZoneRect(*e);
    Drag(MiddleX(z), MiddleY(z), 3 * matrix->GetKeyWidth(), 0);
    EXPECT_EQ(e->GetLowKey(), 120);
    EXPECT_EQ(e->GetHighKey(), 127);
}

TEST_F(Matrix, ADragBackToTheAnchorKeepsThePreviousStep) {
    TAudioFileMapEntry* e = Add(30, 35, 0, 127, 32);
    const Rect z = matrix->GetZoneRect(*e);
    const int32_t kw = matrix->GetKeyWidth();
    Button(MiddleX(z), MiddleY(z), 1);
    Move(MiddleX(z) + 4 * kw, MiddleY(z));
    ASSERT_EQ(e->GetLowKey(), 34);
    const int events = heard.count(MatrixMappingControl::kRangesChanged);
    Move(MiddleX(z) + 1, MiddleY(z));
    EXPECT_EQ(e->GetLowKey(), 34);
    EXPECT_EQ(heard.count(MatrixMappingControl::kRangesChanged), events);
    Button(MiddleX(z) + 1, MiddleY(z), 2);
}

TEST_F(Matrix, PressesChooseTheLatestZoneAndShiftTogglesTheSelection) {
    TAudioFileMapEntry* whole = Add(0, 127, 0, 127, 60);
    TAudioFileMapEntry* part = Add(40, 50, 0, 127, 45);
    const Rect p = matrix->GetZoneRect(*part);
    const Rect w = matrix->GetZoneRect(*whole);
    // Where zones overlap, the later entry: the one the lookup table plays there.
    Button(MiddleX(p), MiddleY(p), 1);
    Button(MiddleX(p), MiddleY(p), 2);
    EXPECT_EQ(map->GetSelectedIndex(), 1);
    EXPECT_EQ(map->FindEntry(45, 64), part);
    ASSERT_FALSE(heard.entries.empty());
    EXPECT_EQ(heard.entries.back().code, MatrixMappingControl::kSelectionChanged);
    EXPECT_EQ(heard.entries.back().record.entryIndex, 1);
    // Shift-click adds the other one and never starts a move.
    Button(w.left + 20, MiddleY(w), 1, kShiftBit);
    EXPECT_EQ(matrix->GetDragMode(), 0);
    Button(w.left + 20, MiddleY(w), 2, kShiftBit);
    EXPECT_EQ(map->CountSelected(), 2);
    EXPECT_EQ(map->GetSelectedIndex(), 0);
    // Shift-click on the selected current zone unselects it: the first selected becomes current.
    Button(w.left + 20, MiddleY(w), 1, kShiftBit);
    Button(w.left + 20, MiddleY(w), 2, kShiftBit);
    EXPECT_EQ(whole->IsSelected(), 0);
    EXPECT_EQ(map->GetSelectedIndex(), 1);
    // A plain press inside a selected zone moves every selected zone by the same offset.
    whole->SetSelected(1);
    Drag(MiddleX(p), MiddleY(p), 2 * matrix->GetKeyWidth(), 0);
    EXPECT_EQ(part->GetLowKey(), 42);
    EXPECT_EQ(whole->GetLowKey(), 0); // 0..127 cannot move right
    EXPECT_EQ(whole->GetHighKey(), 127);
}

TEST_F(Matrix, RubberBandSelectsWhatItMeets) {
    TAudioFileMapEntry* a = Add(2, 4, 0, 60, 3);
    TAudioFileMapEntry* b = Add(8, 10, 0, 60, 9);
    TAudioFileMapEntry* c = Add(40, 45, 0, 60, 42);
    const Rect ra = matrix->GetZoneRect(*a), rb = matrix->GetZoneRect(*b);
    const Rect area = matrix->GetMatrixArea();
    // From empty space above the zones down across the first two.
    Button(ra.left + 1, area.top + 2, 1);
    EXPECT_TRUE(matrix->IsBandActive());
    Move(rb.right - 1, MiddleY(ra));
    EXPECT_EQ(a->IsSelected(), 1);
    EXPECT_EQ(b->IsSelected(), 1);
    EXPECT_EQ(c->IsSelected(), 0);
    EXPECT_EQ(map->GetSelectedIndex(), 1);
    EXPECT_EQ(heard.entries.back().code, MatrixMappingControl::kSelectionChanged);
    // Back to nothing: all unselected, no current entry.
    Move(ra.left + 2, area.top + 3);
    EXPECT_EQ(map->CountSelected(), 0);
    EXPECT_EQ(map->GetSelectedIndex(), -1);
    Button(ra.left + 2, area.top + 3, 2);
    EXPECT_FALSE(matrix->IsBandActive());
}

TEST_F(Matrix, CtrlEdgesMoveTheNeighbourWithinTheKeysAndVelocities) {
    // Below: 40..50 at 0..60; above: 40..50 at 61..127.
    TAudioFileMapEntry* lower = Add(40, 50, 0, 60, 45);
    TAudioFileMapEntry* upper = Add(40, 50, 61, 127, 45);
    const Rect l = matrix->GetZoneRect(*lower);
    Button(MiddleX(l), MiddleY(l), 1);
    Button(MiddleX(l), MiddleY(l), 2);
    Drag(MiddleX(l), l.top, 0, -Rows(10), kCtrlBit);
    EXPECT_EQ(lower->GetHighVelocity(), 70);
    EXPECT_EQ(upper->GetLowVelocity(), 71);
    // Without Ctrl the top edge moves alone.
    Drag(MiddleX(l), matrix->GetZoneRect(*lower).top, 0, Rows(5));
    EXPECT_EQ(lower->GetHighVelocity(), 65);
    EXPECT_EQ(upper->GetLowVelocity(), 71);

    map->RemoveEntries(false);
    TAudioFileMapEntry* left = Add(0, 10, 0, 127, 5);
    TAudioFileMapEntry* right = Add(11, 30, 0, 127, 20);
    const Rect r = matrix->GetZoneRect(*right);
    Button(MiddleX(r), MiddleY(r), 1);
    Button(MiddleX(r), MiddleY(r), 2);
    // The right zone's left edge 25 keys to the left: both stop at key 0.
    Drag(r.left, MiddleY(r), -25 * matrix->GetKeyWidth(), 0, kCtrlBit);
    EXPECT_EQ(right->GetLowKey(), 0);
    EXPECT_EQ(left->GetHighKey(), 0);
    map->BuildLookupTable();
    EXPECT_EQ(map->FindEntry(0, 64), right);
    // 130 keys to the right: the zone stops at its high key, and the left zone's high key, which
    // follows by the offset, stays a key (10 + 130 would be 140).
    right->SetLowKey(11);
    left->SetHighKey(10);
    Drag(matrix->GetZoneRect(*right).left, MiddleY(r), 130 * matrix->GetKeyWidth(), 0, kCtrlBit);
    EXPECT_EQ(right->GetLowKey(), 30);
    EXPECT_EQ(left->GetHighKey(), 127);
}

TEST_F(Matrix, KeyboardNotesAndTheRootKeyDrag) {
    TAudioFileMapEntry* e = Add(0, 127, 0, 127, 12);
    map->SetSelectedIndex(0);
    Rect a, b;
    matrix->GetKeyShape(12, a, b);
    // Near the bottom of a white key: loud; the release far below the keyboard stays at 127.
    Button(MiddleX(b), b.bottom - 2, 1);
    ASSERT_EQ(heard.entries.back().code, MatrixMappingControl::kNoteOn);
    EXPECT_EQ(heard.entries.back().record.key, 12);
    EXPECT_GE(heard.entries.back().record.velocity, 115);
    EXPECT_TRUE(matrix->IsRootKeyDrag());
    // Dragged along the keyboard to D (14): the root key follows and the map hears of it.
    Rect d, db;
    matrix->GetKeyShape(14, d, db);
    Move(MiddleX(db), db.top + 2);
    EXPECT_EQ(e->GetRootKey(), 14);
    EXPECT_GE(heard.count(MatrixMappingControl::kRangesChanged), 1);
    Button(MiddleX(db), matrix->GetKeyboardArea().bottom + 40, 2);
    ASSERT_EQ(heard.entries.back().code, MatrixMappingControl::kNoteOff);
    EXPECT_EQ(heard.entries.back().record.key, 12);
    EXPECT_EQ(heard.entries.back().record.velocity, 127);
    EXPECT_EQ(matrix->GetPressedKey(), -1);
    // Near the top of a black key: soft.
    Rect sharp, none;
    matrix->GetKeyShape(13, sharp, none);
    Button(MiddleX(sharp), sharp.top + 1, 1);
    EXPECT_LE(heard.entries.back().record.velocity, 8);
    Button(MiddleX(sharp), sharp.top + 1, 2);
}

TEST_F(Matrix, LosingTheGrabEndsTheNoteWithVelocityZero) {
    Add(0, 127, 0, 127, 60);
    Rect a, b;
    matrix->GetKeyShape(5, a, b);
    Button(MiddleX(a), a.top + 5, 1);
    form->processEvent(QX::KGL::kEventGrabCancelled, nullptr);
    ASSERT_EQ(heard.entries.back().code, MatrixMappingControl::kNoteOff);
    EXPECT_EQ(heard.entries.back().record.key, 5);
    EXPECT_EQ(heard.entries.back().record.velocity, 0);
    EXPECT_EQ(heard.entries.back().record.sourceCode, 100001);
}

TEST_F(Matrix, TabWalksTheEntriesAndDeleteAsksForTheSelected) {
    EXPECT_EQ(Key(MatrixMappingControl::kKeyTab), 1); // no entries: handled, nothing else
    for (int i = 0; i < 3; ++i)
        Add(i * 10, i * 10 + 5, 0, 127, i * 10);
    const struct {
        int32_t keyValue;
        int32_t expected;
    } steps[] = {{6, 0}, {6 | kShiftBit, 2}, {6, 0}, {6, 1}, {6, 2}, {6, 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(Key(s.keyValue), 1);
        EXPECT_EQ(map->GetSelectedIndex(), s.expected);
        EXPECT_EQ(map->CountSelected(), 1);
        EXPECT_EQ(heard.entries.back().code, MatrixMappingControl::kSelectionChanged);
    }
    heard.entries.clear();
    EXPECT_EQ(Key(MatrixMappingControl::kKeyDelete), 1);
    ASSERT_EQ(heard.entries.size(), 1u);
    EXPECT_EQ(heard.entries[0].code, MatrixMappingControl::kDeleteSelected);
    map->ClearSelection();
    EXPECT_EQ(Key(MatrixMappingControl::kKeyDelete), 0);
}

TEST_F(Matrix, RightPressAsksForTheContextAndDoubleClickReports) {
    TAudioFileMapEntry* e = Add(10, 20, 0, 127, 15);
    const Rect z = matrix->GetZoneRect(*e);
    Button(MiddleX(z), MiddleY(z), 1, 0, 2);
    EXPECT_EQ(heard.entries.back().code, MatrixMappingControl::kContextRequest);
    EXPECT_EQ(heard.entries.back().record.x, MiddleX(z));
    EXPECT_EQ(matrix->GetDragMode(), 0);
    EXPECT_EQ(map->GetSelectedIndex(), 0);
    Button(MiddleX(z), MiddleY(z), 3);
    EXPECT_EQ(heard.entries.back().code, MatrixMappingControl::kDoubleClicked);
}

TEST_F(Matrix, WithoutAMapNothingIsChosen) {
    matrix->SetMap(nullptr);
    const Rect area = matrix->GetMatrixArea();
    Button(area.left + 30, area.top + 30, 1);
    Button(area.left + 30, area.top + 30, 2);
    EXPECT_EQ(matrix->HitTest({area.left + 30, area.top + 30}, false, true), 0);
    EXPECT_EQ(Key(MatrixMappingControl::kKeyTab), 1);
    QX::UIA::Picture p;
    p.create(455, 219);
    matrix->Draw(p);
    EXPECT_EQ(p.getPixel(area.left + 30, area.top + 30) & 0xffffffu, 0x002954u);
}

// ---- dropping files ----

class MatrixDrop : public Matrix {
protected:
    // A drag over the form at (x, y) and, when the matrix took it, the drop on it.
    bool DragAndDrop(const std::vector<std::string>& files, int32_t x, int32_t y, bool drop = true) {
        names.clear();
        for (const std::string& f : files) {
            QX::GP::FileName name = f == "bad.wav" ? Damaged() : folder.Wav(f, 200);
            QX::GP::FileTypeManager::getTypeOfFile(name);
            names.push_back(name);
        }
        QX::UIA::DragDropEvent over;
        over.data = &names;
        over.x = x;
        over.y = y;
        form->processEvent(QX::UIA::kEventDragOver, &over);
        if (over.target == nullptr) return false;
        preview = matrix->PlanDrop(matrix->GetDropFileCount());
        if (!drop) return true;
        QX::UIA::DragDropDropEvent record;
        static_cast<QX::UIA::DragDropEvent&>(record) = over;
        over.target->processEvent(QX::UIA::kEventDrop, &record);
        return true;
    }
    QX::GP::FileName Damaged() {
        std::ofstream(folder.path / "bad.wav", std::ios::binary) << "RIFF this is no wave file";
        return folder.Name("bad.wav");
    }
    std::vector<Zone> Zones() const {
        std::vector<Zone> out;
        for (int32_t i = 0; i < map->GetNumEntries(); ++i)
            out.push_back(ZoneOf(*map->GetEntryAt(i)));
        return out;
    }
    static std::vector<Zone> ZonesOf(const std::vector<MatrixMappingControl::DropZone>& plan) {
        std::vector<Zone> out;
        for (const auto& z : plan)
            out.push_back({z.lowKey, z.highKey, z.lowVelocity, z.highVelocity, z.rootKey});
        return out;
    }
    int32_t KeyX(int32_t key) const {
        return matrix->GetMatrixArea().left + matrix->getScrollX() + key * matrix->GetKeyWidth() + 1;
    }
    QX::UIA::DragDropFileNameData names;
    std::vector<MatrixMappingControl::DropZone> preview;
};

TEST_F(MatrixDrop, FilesAtTheBottomTakeOneKeyEach) {
    matrix->CentreKeyboard();
    ASSERT_TRUE(
        DragAndDrop({"a.wav", "b.wav", "c.wav", "d.wav"}, KeyX(60), matrix->GetMatrixArea().bottom - 1));
    const std::vector<Zone> expected = {
        {60, 60, 0, 127, 60}, {61, 61, 0, 127, 61}, {62, 62, 0, 127, 62}, {63, 63, 0, 127, 63}};
    EXPECT_EQ(Zones(), expected);
    EXPECT_EQ(ZonesOf(preview), expected);
    EXPECT_EQ(map->CountSelected(), 4);
    EXPECT_EQ(heard.count(MatrixMappingControl::kEntriesAdded), 1);
    EXPECT_EQ(matrix->GetDropFileCount(), 0);
}

TEST_F(MatrixDrop, HeightChoosesTheKeysPerFile) {
    const Rect area = matrix->GetMatrixArea();
    const int32_t height = area.bottom - area.top;
    const struct {
        int32_t y;
        int32_t keysPerFile;
    } cases[] = {{area.top, 128},
                 {area.top + height / 13 - 1, 128},
                 {area.top + height / 13 + 1, 12},
                 {area.top + height / 2, 7},
                 {area.bottom - 1, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(matrix->PrepareDrop(2, area.left + 10, c.y));
        EXPECT_EQ(matrix->GetDropKeysPerFile(), c.keysPerFile) << c.y;
    }
    // Two files in the top band both take the whole keyboard, root key 60.
    ASSERT_TRUE(DragAndDrop({"a.wav", "b.wav"}, KeyX(30), area.top + 1));
    EXPECT_EQ(Zones(), (std::vector<Zone>{{0, 127, 0, 127, 60}, {0, 127, 0, 127, 60}}));
}

TEST_F(MatrixDrop, FilesNearTheRightEndShareKey127) {
    matrix->scrollTo(-100000, 0);
    const Rect area = matrix->GetMatrixArea();
    // Five keys per file from key 120.
    const int32_t height = area.bottom - area.top;
    const int32_t y = area.top + (13 - 5) * height / 13 + 1;
    ASSERT_TRUE(DragAndDrop({"a.wav", "b.wav", "c.wav"}, KeyX(120), y));
    EXPECT_EQ(Zones(),
              (std::vector<Zone>{{120, 124, 0, 127, 120}, {125, 127, 0, 127, 125}, {127, 127, 0, 127, 127}}));
}

TEST_F(MatrixDrop, FilesOnTheKeyboardBecomeVelocityLayers) {
    matrix->CentreKeyboard();
    const Rect strip = matrix->GetKeyboardArea();
    ASSERT_TRUE(DragAndDrop({"p.wav", "m.wav", "f.wav"}, KeyX(48), strip.top + 30, false));
    const std::vector<Zone> expected = {{48, 48, 0, 42, 48}, {48, 48, 43, 84, 48}, {48, 48, 85, 127, 48}};
    EXPECT_EQ(ZonesOf(preview), expected);
    // The preview draws those three zones.
    QX::UIA::Picture p;
    p.create(455, 219);
    matrix->SetPreviewColours(0xff00ff00u, 0xffff00ffu);
    matrix->Draw(p);
    for (const Zone& z : expected) {
        const Rect r = matrix->GetZoneRect(z.lowKey, z.highKey, z.lowVelocity, z.highVelocity);
        EXPECT_EQ(p.getPixel(r.left, MiddleY(r)) & 0xffffffu, 0xff00ffu);
    }
    ASSERT_TRUE(DragAndDrop({"p.wav", "m.wav", "f.wav"}, KeyX(48), strip.top + 30));
    EXPECT_EQ(Zones(), expected);
}

TEST_F(MatrixDrop, ADamagedFileKeepsItsPlaceAndTheOthersLand) {
    matrix->CentreKeyboard();
    ASSERT_TRUE(DragAndDrop({"a.wav", "bad.wav", "c.wav"}, KeyX(60), matrix->GetMatrixArea().bottom - 1));
    EXPECT_EQ(Zones(), (std::vector<Zone>{{60, 60, 0, 127, 60}, {62, 62, 0, 127, 62}}));
    ASSERT_EQ(maptest::Boxes::texts().size(), 1u);
    EXPECT_NE(maptest::Boxes::texts()[0].find("bad.wav"), std::string::npos);
}

TEST_F(MatrixDrop, NoAudioNoPreviewAndOutsideNothing) {
    // Only a text file: the matrix does not take the drag.
    std::ofstream(folder.path / "notes.txt") << "text";
    names.clear();
    QX::GP::FileName text = folder.Name("notes.txt");
    QX::GP::FileTypeManager::getTypeOfFile(text);
    names.push_back(text);
    QX::UIA::DragDropEvent over;
    over.data = &names;
    const Rect area = matrix->GetMatrixArea();
    over.x = area.left + 10;
    over.y = area.bottom - 1;
    form->processEvent(QX::UIA::kEventDragOver, &over);
    EXPECT_EQ(over.target, nullptr);
    EXPECT_EQ(matrix->GetDropFileCount(), 0);
    // A drop on the scroll bar adds nothing and tells nobody.
    QX::GP::FileNameColl files;
    files.push_back(folder.Wav("a.wav", 100));
    matrix->ActualDrop(files, matrix->getViewport().right + 5, area.top + 5);
    EXPECT_EQ(map->GetNumEntries(), 0);
    EXPECT_EQ(heard.count(MatrixMappingControl::kEntriesAdded), 0);
    // The drag leaving ends the preview.
    ASSERT_TRUE(matrix->PrepareDrop(2, area.left + 10, area.top + 10));
    matrix->processEvent(QX::UIA::kEventDragLeave, nullptr);
    EXPECT_EQ(matrix->GetDropFileCount(), 0);
}

} // namespace matrix_test
