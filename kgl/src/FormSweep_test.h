// Damaged-form sweeps for the tests of the FRM reader: every truncation of a form that the
// library's own writer made and single-byte changes at its places are read by a new form. Each
// either reads or is refused with the reader's message (Form::getReadError); a form that reads
// writes bytes that read again and write the same. A crash, a hang, an overflow or an allocation
// that the bytes cannot describe shows under the sanitizers of the host build.
#pragma once

#include "Form_KGL.h"
#include "KglTestResources_test.h"
#include "ResourceStream_KGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kgltest {

struct FormSweepCount {
    int read = 0;
    int refused = 0;
};

// Runs each mutant through a new form: prepare(form) before it reads (its resource manager, its
// container), use(form) after it read and was written (layout, painting, events). `limit` bounds
// the mutants run (0: all), taking every n-th byte place (n odd) when the form is larger; `changes`
// are XOR masks, by default each single bit and all bits.
template <class Prepare, class Use>
FormSweepCount SweepForm(const Bytes& bytes, Prepare prepare, Use use, size_t limit = 0,
                         const std::vector<uint8_t>& changes = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40,
                                                                0x80, 0xFF}) {
    const size_t perPlace = changes.size() + 1;
    size_t stride = 1;
    if (limit > 0 && bytes.size() * perPlace > limit) stride = (bytes.size() * perPlace + limit - 1) / limit;
    // An odd stride, so that the places taken fall on every byte of the 32-bit fields in turn.
    if (stride % 2 == 0) ++stride;
    FormSweepCount count;
    auto run = [&](const Bytes& mutant, const std::string& what) {
        Bytes first;
        {
            QX::KGL::Form form;
            prepare(form);
            QX::KGL::ByteStream stream(mutant);
            if (!form.read(stream)) {
                ++count.refused;
                if (form.getReadError().empty())
                    ADD_FAILURE() << what << ": refused without the reader's message";
                return;
            }
            EXPECT_TRUE(form.getReadError().empty())
                << what << ": read, yet with the message " << form.getReadError();
            first = Written(form);
            use(form);
        }
        ++count.read;
        QX::KGL::Form again;
        prepare(again);
        QX::KGL::ByteStream stream(first);
        if (!again.read(stream)) {
            ADD_FAILURE() << what
                          << ": what it read was written to bytes that are refused: " << again.getReadError();
            return;
        }
        if (Written(again) != first)
            ADD_FAILURE() << what << ": what it read does not write the same bytes twice";
    };
    for (size_t n = 0; n < bytes.size(); n += stride)
        run(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
            "cut at " + std::to_string(n));
    for (size_t i = 0; i < bytes.size(); i += stride) {
        for (uint8_t change : changes) {
            Bytes mutant = bytes;
            mutant[i] = static_cast<uint8_t>(mutant[i] ^ change);
            run(mutant, "byte " + std::to_string(i) + " ^ " + std::to_string(change));
        }
    }
    return count;
}

} // namespace kgltest
