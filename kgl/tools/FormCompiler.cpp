// frmc: compiles a form text source into an FRM resource through the form library's own writer.
//
//     frmc <source> <output>
//
// The source holds one statement per line. '#' starts a comment that runs to the end of the line.
// Words are separated by blanks; a word with blanks in it is written in double quotes ("Tree
// View"). Numbers are decimal or hexadecimal with 0x, and may be negative. Rectangles, the size and
// text panel margins lie within -1048576 to 1048576 (the size not negative), as the reader takes them.
//
//     background none                 the form has no background (shows what lies below)
//     background colour <argb>        a colour, alpha in the top byte (0xffb0b0b0 when not given)
//     background picture <id>         the "PICTURE" resource at its own size
//     background resizable <id>       the "PICTURE" resource stretched by its fixed borders
//     size <width> <height>           the form's size (300 200 when not given)
//
//     control <id> <type> [<subtype>] a control record of the registered type name (and subtype)
//         rect <left> <top> <right> <bottom>   form coordinates, right and bottom exclusive
//         layer <0..7>                         3 when not given
//         opaque | transparent                 transparent when not given
//         sizing <word>                        resize rule: low four bits horizontal, the rest vertical
//         int <value>                          the control type's own data, in the order given:
//         byte <value>                         a 32-bit integer, one byte, or a string (length
//         text <string>                        and bytes)
//         float <value>                        a 32-bit float (its bit pattern), e.g. 0.25 or -1e3
//         textpanel <mode> <argb> <picture> <font> <horizontal> <vertical> <string>
//                   <left> <right> <top> <bottom>
//                                              a text panel item: background mode, colour and
//                                              picture id, font id, alignments (0 start, 1 centre,
//                                              2 end), text and margins
//     end                             ends the control record
//
// Controls are written in layer order, in source order within a layer. Errors name the line and
// end the program with exit code 1, writing nothing.
#include "Control_KGL.h"
#include "Form_KGL.h"
#include "Init_KGL.h"
#include "Streams/MemoryStorage_GP.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A control of any type name as the source describes it: the base record, then its data bytes.
class SourceControl : public QX::KGL::Control {
public:
    bool write(QX::GP::Stream& stream) override {
        if (!Control::write(stream)) return false;
        if (!data.empty()) stream.writeBytes(data.data(), static_cast<int>(data.size()));
        return stream.isGood();
    }
    std::vector<uint8_t> data;
};

struct SourceError {
    std::string text;
};

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) throw SourceError{"a quoted word is not closed"};
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '#')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

int64_t Number(const std::string& word) {
    try {
        size_t used = 0;
        const int64_t value = std::stoll(word, &used, 0);
        if (used == word.size() && value >= -2147483648LL && value <= 0xffffffffLL) return value;
    } catch (const std::exception&) {
    }
    throw SourceError{"\"" + word + "\" is not a 32-bit number"};
}

int32_t Int(const std::string& word) {
    return static_cast<int32_t>(static_cast<uint32_t>(Number(word)));
}

float Float(const std::string& word) {
    try {
        size_t used = 0;
        const float value = std::stof(word, &used);
        if (used == word.size()) return value;
    } catch (const std::exception&) {
    }
    throw SourceError{"\"" + word + "\" is not a 32-bit float"};
}

// A form coordinate: a number within the range the form reader takes.
int32_t Coordinate(const std::string& word) {
    const int32_t value = Int(word);
    if (!QX::KGL::IsFormCoordinate(value))
        throw SourceError{"\"" + word + "\" lies outside the form coordinates -" +
                          std::to_string(QX::KGL::kMaxFormCoordinate) + " to " +
                          std::to_string(QX::KGL::kMaxFormCoordinate)};
    return value;
}

void Expect(const std::vector<std::string>& words, size_t count) {
    if (words.size() != count)
        throw SourceError{"\"" + words[0] + "\" takes " + std::to_string(count - 1) + " values"};
}

void AppendInt(std::vector<uint8_t>& data, int32_t value) {
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A string as the stream writes it: its length, then its bytes.
void AppendText(std::vector<uint8_t>& data, const std::string& text) {
    AppendInt(data, static_cast<int32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
}

// The statement of one line into the form or the open control.
void Statement(const std::vector<std::string>& w, QX::KGL::Form& form, std::unique_ptr<SourceControl>& open) {
    const std::string& what = w[0];
    if (open == nullptr) {
        if (what == "background" && w.size() >= 2) {
            if (w[1] == "none") {
                Expect(w, 2);
                form.setBackgroundMode(QX::KGL::PanelItem::kModeNone);
            } else if (w[1] == "colour") {
                Expect(w, 3);
                form.setBackgroundMode(QX::KGL::PanelItem::kModeColour);
                form.setBackgroundColour(static_cast<uint32_t>(Int(w[2])));
            } else if (w[1] == "picture" || w[1] == "resizable") {
                Expect(w, 3);
                form.setBackgroundMode(w[1] == "picture" ? QX::KGL::PanelItem::kModePicture
                                                         : QX::KGL::PanelItem::kModeResizablePicture);
                form.setBackgroundPicture(Int(w[2]));
            } else {
                throw SourceError{"background is none, colour, picture or resizable"};
            }
        } else if (what == "size") {
            Expect(w, 3);
            const QX::KGL::Size size{Coordinate(w[1]), Coordinate(w[2])};
            if (size.width < 0 || size.height < 0) throw SourceError{"a form's size is not negative"};
            form.setSize(size);
        } else if (what == "control") {
            if (w.size() != 3 && w.size() != 4)
                throw SourceError{"control takes an id, a type and maybe a subtype"};
            open = std::make_unique<SourceControl>();
            open->setId(Int(w[1]));
            open->setTypeName(w[2]);
            if (w.size() == 4) open->setSubtypeName(w[3]);
        } else {
            throw SourceError{"unknown statement \"" + what + "\" outside a control"};
        }
        return;
    }
    if (what == "rect") {
        Expect(w, 5);
        open->layout({Coordinate(w[1]), Coordinate(w[2]), Coordinate(w[3]), Coordinate(w[4])});
    } else if (what == "layer") {
        Expect(w, 2);
        const int32_t layer = Int(w[1]);
        if (layer < 0 || layer > 7) throw SourceError{"a layer is 0 to 7"};
        open->setLayer(layer);
    } else if (what == "opaque" || what == "transparent") {
        Expect(w, 1);
        open->setTransparent(what == "transparent");
    } else if (what == "sizing") {
        Expect(w, 2);
        open->setSizing(Int(w[1]));
    } else if (what == "int") {
        Expect(w, 2);
        AppendInt(open->data, Int(w[1]));
    } else if (what == "byte") {
        Expect(w, 2);
        const int64_t value = Number(w[1]);
        if (value < 0 || value > 255) throw SourceError{"a byte is 0 to 255"};
        open->data.push_back(static_cast<uint8_t>(value));
    } else if (what == "float") {
        Expect(w, 2);
        AppendInt(open->data, std::bit_cast<int32_t>(Float(w[1])));
    } else if (what == "text") {
        Expect(w, 2);
        AppendText(open->data, w[1]);
    } else if (what == "textpanel") {
        Expect(w, 12);
        std::vector<uint8_t>& d = open->data;
        AppendInt(d, 2);
        for (int32_t value : {1, Int(w[1]), Int(w[2]), 1, Int(w[3]), 1, 1, Int(w[4]), Int(w[5]), Int(w[6])})
            AppendInt(d, value);
        AppendText(d, w[7]);
        for (size_t i = 8; i < 12; ++i)
            AppendInt(d, Coordinate(w[i]));
    } else if (what == "end") {
        Expect(w, 1);
        form.addControl(open.release());
    } else {
        throw SourceError{"unknown statement \"" + what + "\" in a control"};
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frmc <source> <output>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "frmc: cannot read %s\n", argv[1]);
        return 1;
    }
    QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild);
    int status = 0;
    {
        QX::KGL::Form form;
        std::unique_ptr<SourceControl> open;
        std::string line;
        int number = 0;
        try {
            while (std::getline(in, line)) {
                ++number;
                const std::vector<std::string> words = Words(line);
                if (!words.empty()) Statement(words, form, open);
            }
            if (open != nullptr) throw SourceError{"the last control has no end"};
        } catch (const SourceError& e) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, e.text.c_str());
            status = 1;
        }
        if (status == 0) {
            QX::GP::MemoryStorage storage;
            storage.create(QX::GP::kModeReadWrite, 0, 1 << 12);
            QX::GP::Stream stream(&storage);
            const bool written = form.write(stream);
            std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
            out.write(static_cast<const char*>(storage.getBlock()), storage.getPosition());
            if (!written || !out) {
                std::fprintf(stderr, "frmc: cannot write %s\n", argv[2]);
                status = 1;
            }
        }
    }
    QX::KGL::ExitKGL();
    return status;
}
