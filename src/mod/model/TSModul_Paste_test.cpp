#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "TEnsemble.h"
#include "TInOut.h"

#include <gtest/gtest.h>

#include <cstdint>

using edittest::EditStructure;

// A read that ran past the clipboard's content fails the stream; emptying the clipboard makes it
// usable again, so that one bad paste does not refuse every later one.
TEST(Paste, ClearingTheClipboardClearsItsFailedState) {
    EditStructure t;
    t.ensemble.ClearClipboard();
    MemoryFile& clipboard = t.ensemble.GetClipboardStream();
    clipboard << int32_t{7};
    clipboard.setPosition(TEnsemble::kClipboardBlock, QX::GP::kSeekStart);
    int32_t word = 0;
    clipboard.Read(&word, 4);
    ASSERT_TRUE(clipboard.IsFailed());

    t.ensemble.ClearClipboard();
    EXPECT_FALSE(clipboard.IsFailed());
    clipboard << int32_t{9};
    clipboard.setPosition(0, QX::GP::kSeekStart);
    EXPECT_EQ(clipboard.Read(&word, 4), 4);
    EXPECT_EQ(word, 9);
    EXPECT_FALSE(clipboard.IsFailed());
}
