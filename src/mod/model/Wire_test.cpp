/*
 * Checks two rules of a connected wire: it stays selected while either end module is selected, and
 * behind a Voice Spreader it starts at the spreader's own source.
 */
#include "Wire.h"

#include "ModTestSupport_test.h"

#include <gtest/gtest.h>

using namespace modtest;

namespace {

TEST(Wire, StaysSelectedWhileAnEndModuleIsSelected) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* sink = tree.Add(MT_Merge);
    ASSERT_EQ(In(sink)->ConnectFrom(Out(source)), 0);
    Wire* wire = In(sink)->mpWire;
    EXPECT_FALSE(wire->IsSelected());
    EXPECT_EQ(wire->GetView(), nullptr);
    wire->SetSelected(true);
    EXPECT_TRUE(wire->IsSelected());
    // The module flags are set directly, one end at a time, so that each half of the wire's
    // condition is tried alone.
    source->mSelected = 1;
    wire->SetSelected(false);
    EXPECT_TRUE(wire->IsSelected());
    source->mSelected = 0;
    sink->mSelected = 1;
    wire->SetSelected(false);
    EXPECT_TRUE(wire->IsSelected());
    sink->mSelected = 0;
    wire->SetSelected(false);
    EXPECT_FALSE(wire->IsSelected());
}

TEST(Wire, AWireFromAVoiceSpreaderStartsAtTheSpreadersSource) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* spreader = tree.Add(MT_VoiceSpreader);
    TSModul* sink = tree.Add(MT_Merge);
    ASSERT_EQ(In(spreader)->ConnectFrom(Out(source)), 0);
    ASSERT_EQ(In(sink)->ConnectFrom(Out(spreader)), 0);
    // The port's mpSource still names the spreader's output; only the wire looks one module
    // further back.
    EXPECT_EQ(In(sink)->mpSource, Out(spreader));
    EXPECT_EQ(In(sink)->mpWire->GetOutput(), Out(source));
    EXPECT_EQ(In(sink)->mSourceChild, 1);
}

} // namespace
