// kgl_bench: how long the form library takes for what a window does all the time. One row per case:
// the case's name, the median time of its runs and the time it must stay under. Run by hand.
#include "Control_KGL.h"
#include "Font_KGL.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "Init_KGL.h"
#include "ListControl_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "TextEditControl_KGL.h"
#include "TreeControl_KGL.h"

#include "Picture_UIA.h"
#include "Streams/MemoryStorage_GP.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using QX::KGL::Control;
using QX::KGL::Form;
using QX::KGL::FormManager;

// An opaque rectangle of one colour, written and read as its colour after the control record.
class BenchRect : public Control {
public:
    // Handed to the factory by address in main together with Create. The same string is used in
    // GridForm to ask for the type, so both must name one registration.
    static const char* Name() { return "BenchRect"; }
    static Control* Create() { return new BenchRect; }
    void drawContent(QX::UIA::Picture& picture) override {
        const QX::KGL::Rect& r = getRect();
        picture.fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
    }
    bool read(QX::GP::Stream& stream) override {
        if (!Control::read(stream)) return false;
        colour = stream.readUInt32();
        return stream.isGood();
    }
    // Base record first, colour last, in the same order as read(). The colour is unsigned and goes
    // out as a signed 32-bit value; read() takes the same four bytes back as unsigned.
    bool write(QX::GP::Stream& stream) override {
        if (!Control::write(stream)) return false;
        stream.writeInt32(static_cast<int32_t>(colour));
        return stream.isGood();
    }
    uint32_t colour = 0xff808080u;
};

// A form of `count` opaque rectangles (the type registered) of 16 x 12 in rows of 25 over a form of 600 x
// 400.
Form* GridForm(int count) {
    // Needs BenchRect to be registered already, and hands the caller a raw pointer: one case gives
    // the form to a manager that owns it, the other wraps it in a unique_ptr.
    auto* form = new Form;
    form->setSize({600, 400});
    form->setBackgroundColour(0xff303030u);
    for (int i = 0; i < count; ++i) {
        // Made through the factory, so that the form's record names its type.
        auto* rect = static_cast<BenchRect*>(QX::KGL::CreateControlByType(BenchRect::Name()));
        rect->setId(i + 1);
        // Steps of 23 and 19 leave gaps of 7 pixels both ways, so no rectangle covers another.
        // With 500 controls the last one starts at x = 4 + 24 * 23 = 556, y = 4 + 19 * 19 = 365
        // and ends at 572, 377, inside the form.
        const int32_t x = 4 + (i % 25) * 23, y = 4 + (i / 25) * 19;
        rect->layout({x, y, x + 16, y + 12});
        rect->setTransparent(false);
        // The product wraps at 32 bits and its upper 24 bits become the colour, with alpha forced
        // to 0xff. For i = 1 that is 0x9e3779b1 >> 8, giving 0xff9e3779, so neighbours differ but
        // each run of the program gets the same colours.
        rect->colour = 0xff000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        form->addControl(rect);
    }
    return form;
}

std::vector<uint8_t> Written(Form& form) {
    QX::GP::MemoryStorage storage;
    storage.create(QX::GP::kModeReadWrite, 0, 1 << 16);
    QX::GP::Stream stream(&storage);
    form.write(stream);
    // The block belongs to the local storage, so the bytes are copied out before it goes. The copy
    // ends at the write position, which leaves out reserved space that was not written.
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    return std::vector<uint8_t>(block, block + storage.getPosition());
}

// A form of 1200 x 400 over the program's resources with a list, a multi-line text field and a tree,
// each 390 x 390, in a form manager of its own.
struct ControlsForm {
    bool make(QX::KGL::ResourceManager& resources) {
        auto* form = new Form;
        form->setResourceManager(&resources);
        form->setSize({1200, 400});
        form->setBackgroundColour(0xff303030u);
        list = static_cast<QX::KGL::ListControl*>(QX::KGL::CreateControlByType("List"));
        text = static_cast<QX::KGL::TextEditControl*>(QX::KGL::CreateControlByType("TextEdit"));
        tree = static_cast<QX::KGL::TreeControl*>(QX::KGL::CreateControlByType("Tree View"));
        if (list == nullptr || text == nullptr || tree == nullptr) return false;
        const QX::KGL::Rect rects[] = {{5, 5, 395, 395}, {405, 5, 795, 395}, {805, 5, 1195, 395}};
        Control* controls[] = {list, text, tree};
        for (int i = 0; i < 3; ++i) {
            // Ids 1, 2 and 3 follow the order of the arrays. The rectangles leave 10 pixels
            // between the controls, and the mouse positions used by the text case depend on these
            // places.
            controls[i]->setId(i + 1);
            controls[i]->layout(rects[i]);
            form->addControl(controls[i]);
        }
        // Ownership is switched on before the form is appended. An answer other than 1 from
        // appendForm counts as failure, as it does in the first case.
        manager.setOwnsForms(true);
        if (manager.appendForm(form, true) != 1) return false;
        form->updateAppearance();
        return true;
    }
    void paint() { manager.paintForms(manager.getPicture(), true); }
    FormManager manager;
    // Borrowed pointers into the form's controls, null until make() has run. The later cases test
    // them to learn whether the form was built.
    QX::KGL::ListControl* list = nullptr;
    QX::KGL::TextEditControl* text = nullptr;
    QX::KGL::TreeControl* tree = nullptr;
};

// A row of the table in main. The three functions share state through main's locals, which they
// capture by reference, so a Case must not outlive them.
struct Case {
    const char* name;
    double limitMs;
    int runs;
    // Prepares what the runs share; false when the case cannot run here.
    std::function<bool()> prepare;
    std::function<void()> run;
    // Restores the state each run starts from, outside the timing (may be empty).
    std::function<void()> before = nullptr;
};

// Needs at least one run. With an even number it takes the upper of the two middle values: 50 runs
// give index 25, the 26th shortest time, with no averaging.
double MedianMs(const Case& c) {
    std::vector<double> times;
    for (int i = 0; i < c.runs; ++i) {
        if (c.before) c.before();
        const auto start = std::chrono::steady_clock::now();
        c.run();
        // The clock is read while the argument is being worked out, before push_back can grow the
        // vector, so that growth is not part of the measured time.
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild)) {
        std::fprintf(stderr, "kgl_bench: the form library did not start\n");
        return 1;
    }
    // Must come before a case builds or reads a grid form, since both need the factory to know the
    // type by name.
    QX::KGL::RegisterControlType(&BenchRect::Name, &BenchRect::Create);
    // The program draws in mode 2.
    QX::KGL::SetDefaultDrawMode(QX::KGL::kDrawLayered);
#if !defined(_WIN32)
    // The host reads the compiled resources from their folder (first argument, else the build's).
    QX::KGL::SetResourceFolder(argc > 1 ? argv[1] : KGL_BENCH_RESOURCES);
#else
    (void)argc;
    (void)argv;
#endif

    // State shared by the cases below. The locals are captured by reference and keep their values
    // from one case to the next.
    FormManager painted;
    BenchRect* changed = nullptr;
    std::vector<uint8_t> frm;
    QX::KGL::ResourceManager resources;
    QX::KGL::Font* font = nullptr;
    QX::UIA::Picture canvas;
    // 100 characters, drawn 100 times in a run, make the 10 000 glyphs of the case's name.
    const std::string line(100, 'g');
    ControlsForm controls;
    int32_t listPage = 0;
    int32_t sortColumn = 0;
    QX::KGL::TreeControl::Node* treeParent = nullptr;
    // Used in the timed run and outside it. The repaint at its end belongs to the toggle, so the
    // expand case measures the click handling and the drawing together.
    const auto toggleTreeParent = [&] {
        // A press and release on the parent's expansion icon (the first shown row under the root).
        int32_t x = 0, y = 0;
        controls.tree->getNodeOrigin(1, *treeParent, x, y);
        // Press and release carry the same point and differ only in the last value, 1 and 2. The
        // point lies 2 right of and 3 below the node's origin.
        QX::UIA::MouseButtonEvent press{x + 2, y + 3, 0, 1, 1};
        QX::UIA::MouseButtonEvent release{x + 2, y + 3, 0, 1, 2};
        controls.tree->handleEvent(QX::UIA::kEventMouseButton, &press);
        controls.tree->handleEvent(QX::UIA::kEventMouseButton, &release);
        controls.paint();
    };

    // The order of the rows matters: the single repaint uses the form built by the first case, and
    // the sort, text and tree cases use the controls made by the scroll case. When that one fails
    // early, the later ones find null pointers and report that they could not run.
    const Case cases[] = {
        {"paint a form of 500 opaque controls whole", 16.0, 50,
         [&] {
             Form* form = GridForm(500);
             painted.setOwnsForms(true);
             if (painted.appendForm(form, true) != 1) return false;
             // Ids start at 1, so id 250 is the rectangle with i = 249: column 24 of row 9, at x =
             // 556, y = 175.
             changed = static_cast<BenchRect*>(form->getControl(250));
             return changed != nullptr;
         },
         [&] { painted.paintForms(painted.getPicture(), false); }},
        {"repaint one changed control of 500", 0.2, 500, [&] { return changed != nullptr; },
         [&] {
             // Flips red, green and blue and leaves alpha at 0xff, so the rectangle stays opaque
             // and each run shows a colour other than the one before.
             changed->colour ^= 0x00ffffffu;
             // The colour is a plain field and assigning it marks nothing for redrawing, so the
             // control has to be invalidated by hand.
             changed->invalidate(0);
             painted.paintForms(painted.getPicture(), true);
         }},
        {"read an FRM of 200 controls", 2.0, 200,
         [&] {
             // This form goes to no manager, so the unique_ptr deletes it once its bytes are in
             // frm.
             std::unique_ptr<Form> form(GridForm(200));
             frm = Written(*form);
             Form check;
             QX::KGL::ByteStream stream(frm);
             // A trial read outside the timing: unless all 200 controls come back, the case is
             // reported as not run instead of timing a load that stops early.
             return check.read(stream) && check.getControls().size() == 200;
         },
         [&] {
             // A new form for each run. Its construction and its destruction at the end of the
             // lambda both fall inside the measured time.
             Form form;
             QX::KGL::ByteStream stream(frm);
             form.read(stream);
         }},
        {"draw 10 000 glyphs", 2.0, 50,
         [&] {
             if (!resources.open(1, 1) || resources.getFontManager() == nullptr) return false;
             // Paired with release(1) at the end of main, which runs whenever this gave a font,
             // even if the canvas could not be made.
             font = resources.getFontManager()->acquire(1);
             return font != nullptr && canvas.create(800, 20);
         },
         [&] {
             for (int i = 0; i < 100; ++i)
                 font->drawText(canvas, 0, 2, 0, 0, 800, 16, line, false);
         }},
        {"scroll a list of 10 000 rows by a page", 16.0, 50,
         [&] {
             if (!resources.open(1, 1) || !controls.make(resources)) return false;
             QX::KGL::ListControl& list = *controls.list;
             list.titles[0] = "Name";
             list.titles[1] = "Value";
             list.titles[2] = "Comment";
             list.widths[0] = 120;
             list.widths[1] = 80;
             list.widths[2] = 160;
             // Each column starts with direction 1; the sort case negates the entry of a column
             // before sorting by it.
             list.sortDirections.fill(1);
             list.setHeaderFont(1);
             list.setRowFont(1);
             for (int i = 0; i < 10000; ++i) {
                 const int32_t row = list.addRow();
                 // Scatters the first column in a repeatable way, so it does not start out sorted:
                 // row 0 gets "row 0" and row 1 gets "row 35761", the last five digits of
                 // 2654435761.
                 const uint32_t mixed = static_cast<uint32_t>(i) * 2654435761u;
                 list.setCellText(row, 0, ("row " + std::to_string(mixed % 100000)).c_str(), nullptr);
                 list.setCellText(row, 1, std::to_string(i).c_str(), nullptr);
                 list.setCellText(row, 2, "a comment that is long enough to be cut at the column's edge",
                                  nullptr);
             }
             list.updateLayout();
             controls.paint();
             return list.getRowCount() == 10000 && list.isVerticalBarShown() &&
                    list.getRowItem().getFont() != nullptr;
         },
         [&] {
             QX::KGL::ListControl& list = *controls.list;
             const int32_t page = list.getViewport().bottom - list.getViewport().top;
             // Advances before scrolling, so the first run shows page 1. The 50 runs end at page
             // 50, short of the wrap back to 0 after page 200.
             listPage = listPage >= 200 ? 0 : listPage + 1;
             list.scrollTo(0, -listPage * page);
             list.invalidate(0);
             controls.paint();
         }},
        {"sort a list of 10 000 rows", 20.0, 20, [&] { return controls.list != nullptr; },
         [&] {
             // Each run sorts by another column, in the other direction.
             QX::KGL::ListControl& list = *controls.list;
             // Columns come in the order 1, 2, 0, 1 and so on. The first sort of column 1 uses
             // direction -1 and its next, three runs later, uses 1. Column 2 holds the same text
             // in each row, so its sorts compare only equal cells.
             sortColumn = (sortColumn + 1) % 3;
             list.sortDirections[static_cast<size_t>(sortColumn)] =
                 -list.sortDirections[static_cast<size_t>(sortColumn)];
             list.sortByColumn(sortColumn);
         }},
        {"repaint 100 KB of wrapped text after a key", 16.0, 50,
         [&] {
             if (controls.text == nullptr) return false;
             QX::KGL::TextEditControl& text = *controls.text;
             text.setOptionFlag(true);
             text.setFont(1);
             std::string words;
             // Phrases are 19 bytes long; a paragraph ends only when the length falls in the last
             // ten bytes of a 4000-byte stretch. The first break comes after 210 phrases, at 3990.
             // A step of 19 can jump over that window, so some stretches have no break.
             while (words.size() < 100 * 1024)
                 words += words.size() % 4000 < 3990 ? "several words wrap " : "a new paragraph\n";
             if (!text.setTextString(words)) return false;
             controls.paint();
             if (text.getItem().getFont() == nullptr || !text.beginEditAt(410, 10)) return false;
             // A click in the middle puts the caret there (editing began with the whole text selected).
             QX::UIA::MouseButtonEvent press{600, 200, 0, 1, 1}, release{600, 200, 0, 1, 2};
             text.handleEvent(QX::UIA::kEventMouseButton, &press);
             text.handleEvent(QX::UIA::kEventMouseButton, &release);
             QX::UIA::CharEvent typed{'x'};
             text.handleEvent(QX::UIA::kEventChar, &typed);
             // Growth by exactly one character shows that the key was inserted at a caret and did
             // not replace a selection. More than 100 lines shows that the text was wrapped.
             return text.getText().size() == words.size() + 1 && text.getLines().size() > 100;
         },
         [&] {
             // The character stays, so the text is one longer at each run; the 50 runs add very
             // little to its 100 KB.
             QX::UIA::CharEvent typed{'x'};
             controls.text->handleEvent(QX::UIA::kEventChar, &typed);
             controls.paint();
         }},
        {"expand a tree node of 10 000 children", 16.0, 20,
         [&] {
             if (controls.tree == nullptr) return false;
             QX::KGL::TreeControl& tree = *controls.tree;
             tree.setFont(1);
             treeParent = tree.addNode(tree.getRoot(), "parent", 0, false, nullptr);
             for (int i = 0; i < 10000; ++i)
                 tree.addNode(treeParent, ("node " + std::to_string(i)).c_str(), i, false, nullptr);
             tree.updateLayout();
             controls.paint();
             // Opens and closes the node once before the timing. If the click missed the icon, the
             // flag would not change and the case would fail here. It also leaves the node
             // collapsed for the first run.
             toggleTreeParent();
             if (!treeParent->expanded) return false;
             toggleTreeParent();
             return !treeParent->expanded;
         },
         [&] { toggleTreeParent(); },
         [&] {
             // A run leaves the node expanded, so it is collapsed again here and the cost of
             // collapsing stays out of the result.
             if (treeParent->expanded) toggleTreeParent();
         }},
    };

    std::printf("%-45s %12s %12s\n", "case", "median ms", "limit ms");
    int slow = 0;
    for (const Case& c : cases) {
        // Prepared just before its own runs, so a case sees what the runs of the earlier ones left
        // behind. One that cannot run counts with the slow ones and makes the exit code 2.
        if (!c.prepare()) {
            std::printf("%-45s %12s %12.3f  could not run\n", c.name, "-", c.limitMs);
            ++slow;
            continue;
        }
        const double ms = MedianMs(c);
        const bool over = ms > c.limitMs;
        slow += over ? 1 : 0;
        std::printf("%-45s %12.4f %12.3f%s\n", c.name, ms, c.limitMs, over ? "  OVER" : "");
    }
    // Forms are removed while the resources they were given are still open; then the font is
    // released, the resources are closed and the library is shut down last.
    painted.removeAllForms();
    controls.manager.removeAllForms();
    if (font != nullptr) resources.getFontManager()->release(1);
    resources.close();
    QX::KGL::ExitKGL();
    return slow == 0 ? 0 : 2;
}
