// frmdump: prints an FRM resource for review: the form record, then every control record with its
// base record and the bytes of the control type's own data in hexadecimal.
//
//     frmdump <file>
//
// The type data of a record has no length of its own: it runs to the next place where a control
// record of the form's version plausibly begins, or to the end of the file. Damage is reported
// where it is found and ends the dump; the exit code is then 1.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Reader {
public:
    explicit Reader(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    size_t position() const { return mAt; }
    size_t size() const { return mBytes.size(); }
    bool has(size_t count) const { return count <= mBytes.size() - mAt; }
    int32_t i32At(size_t at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | mBytes[at + static_cast<size_t>(i)];
        return static_cast<int32_t>(v);
    }
    bool i32(int32_t& out) {
        if (!has(4)) return false;
        out = i32At(mAt);
        mAt += 4;
        return true;
    }
    bool u8(int& out) {
        if (!has(1)) return false;
        out = mBytes[mAt++];
        return true;
    }
    bool text(std::string& out, bool shortLength) {
        int32_t length = 0;
        int byte = 0;
        if (shortLength ? !u8(byte) : !i32(length)) return false;
        if (shortLength) length = byte;
        if (length < 0 || !has(static_cast<size_t>(length))) return false;
        out.assign(mBytes.begin() + static_cast<long>(mAt), mBytes.begin() + static_cast<long>(mAt) + length);
        mAt += static_cast<size_t>(length);
        return true;
    }
    // A string of 0 to 64 printable bytes at the position; its end, or 0.
    size_t plausibleString(size_t at, bool allowEmpty) const {
        if (mBytes.size() - at < 4) return 0;
        const int32_t length = i32At(at);
        if (length < (allowEmpty ? 0 : 1) || length > 64 ||
            mBytes.size() - at - 4 < static_cast<size_t>(length))
            return 0;
        for (int32_t i = 0; i < length; ++i)
            if (mBytes[at + 4 + static_cast<size_t>(i)] < 0x20 ||
                mBytes[at + 4 + static_cast<size_t>(i)] > 0x7e)
                return 0;
        return at + 4 + static_cast<size_t>(length);
    }
    // Where the next control record of a current form plausibly begins: version 1, an id, a type
    // name, a subtype name and base version 6.
    size_t nextRecord(size_t from) const {
        for (size_t at = from; at + 12 <= mBytes.size(); ++at) {
            if (i32At(at) != 1 || i32At(at + 4) < 0) continue;
            const size_t type = plausibleString(at + 8, false);
            const size_t subtype = type != 0 ? plausibleString(type, true) : 0;
            if (subtype != 0 && mBytes.size() - subtype >= 4 && i32At(subtype) == 6) return at;
        }
        return mBytes.size();
    }
    void hex(size_t end) {
        for (size_t i = 0; mAt < end; ++i, ++mAt)
            std::printf("%s%02x", i % 16 == 0 ? "\n      " : " ", mBytes[mAt]);
        std::printf("\n");
    }

private:
    std::vector<uint8_t> mBytes;
    size_t mAt = 0;
};

int Damaged(const Reader& r, const char* what) {
    std::printf("damaged: %s at byte %zu of %zu\n", what, r.position(), r.size());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frmdump <file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "frmdump: cannot read %s\n", argv[1]);
        return 1;
    }
    Reader r(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    int32_t version = 0;
    if (!r.i32(version)) return Damaged(r, "form version");
    std::printf("form version %d\n", version);
    const bool old = static_cast<uint32_t>(version) <= 3u;
    int32_t v[5] = {};
    if (version == 1) {
        if (!r.i32(v[0])) return Damaged(r, "background picture");
        std::printf("background picture %d\n", v[0]);
    } else {
        for (int32_t& x : v)
            if (!r.i32(x)) return Damaged(r, "background item");
        std::printf("background item version %d mode %d colour 0x%08x reserved %d picture %d\n", v[0], v[1],
                    static_cast<uint32_t>(v[2]), v[3], v[4]);
        if (static_cast<uint32_t>(version) >= 3u) {
            if (!r.i32(v[0]) || !r.i32(v[1])) return Damaged(r, "size");
            std::printf("size %d %d\n", v[0], v[1]);
        }
    }
    int32_t count = 0;
    if (!r.i32(count)) return Damaged(r, "control count");
    std::printf("controls %u\n", static_cast<uint32_t>(count));
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
        if (!old) {
            std::string type, subtype;
            if (!r.i32(v[0]) || !r.i32(v[1]) || !r.text(type, false) || !r.text(subtype, false))
                return Damaged(r, "control record");
            std::printf("control %u: record version %d id %d type \"%s\" subtype \"%s\"\n", i, v[0], v[1],
                        type.c_str(), subtype.c_str());
        } else {
            if (!r.i32(v[0]) || !r.i32(v[1]) || !r.i32(v[2]) || !r.i32(v[3]) || !r.i32(v[4]))
                return Damaged(r, "old control record");
            std::printf("control %u: id %d rect %d %d %d %d\n", i, v[0], v[1], v[2], v[3], v[4]);
        }
        int32_t base = 0;
        if (!r.i32(base)) return Damaged(r, "base version");
        if (base >= 6) {
            int32_t rect[4] = {};
            int transparent = 0;
            int32_t sizing = 0, layer = 0;
            for (int32_t& x : rect)
                if (!r.i32(x)) return Damaged(r, "base record");
            if (!r.u8(transparent) || !r.i32(sizing) || !r.i32(layer)) return Damaged(r, "base record");
            std::printf("    base version %d rect %d %d %d %d transparent %d sizing 0x%x layer %d\n", base,
                        rect[0], rect[1], rect[2], rect[3], transparent, static_cast<uint32_t>(sizing),
                        layer);
        } else {
            std::string name;
            if (!r.text(name, true)) return Damaged(r, "old base record");
            std::printf("    base version %d name \"%s\"\n", base, name.c_str());
        }
        const size_t end = old ? r.size() : r.nextRecord(r.position());
        std::printf("    data %zu bytes", end - r.position());
        r.hex(end);
        if (old) break;
    }
    if (r.position() != r.size()) std::printf("%zu bytes after the last record\n", r.size() - r.position());
    return 0;
}
