// The open-handle bookkeeping of the MIDI outputs: a handle is never given twice in the run, so a
// play whose output was closed under it finds it closed, whatever was opened since.
#include "platform/OpenHandles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorelin;

// Handles are compared with each other and not with fixed numbers, so the test does not depend on
// how they are counted.
TEST(OpenHandles, EveryAddGivesANewHandleAndAClosedOneStaysClosed) {
    OpenHandles<std::string> open;
    const MidiHandle first = open.Add("first");
    const MidiHandle second = open.Add("second");
    EXPECT_NE(first, NoMidiHandle);
    EXPECT_NE(second, first);
    ASSERT_NE(open.Find(first), nullptr);
    EXPECT_EQ(*open.Find(first), "first");

    open.Remove(first);
    EXPECT_EQ(open.Find(first), nullptr);
    EXPECT_FALSE(open.IsOpen(first));
    // Adding after a removal is the case that matters: if the freed handle were given out again,
    // the stale first would find "third".
    const MidiHandle third = open.Add("third");
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(open.Find(first), nullptr);
    EXPECT_EQ(*open.Find(third), "third");
}

TEST(OpenHandles, WhatIsNotOpenIsNotFoundAndRemovingItDoesNothing) {
    OpenHandles<int> open;
    EXPECT_EQ(open.Find(NoMidiHandle), nullptr);
    const MidiHandle handle = open.Add(7);
    EXPECT_EQ(open.Find(NoMidiHandle), nullptr);
    // Only one handle has been given out, so the number after it belongs to nothing yet.
    EXPECT_EQ(open.Find(handle + 1), nullptr);
    open.Remove(NoMidiHandle);
    open.Remove(handle + 1);
    EXPECT_TRUE(open.IsOpen(handle));
    // Reading through a const reference checks that Find also works on a container that may not be
    // changed.
    const OpenHandles<int>& kept = open;
    ASSERT_NE(kept.Find(handle), nullptr);
    EXPECT_EQ(*kept.Find(handle), 7);
}

TEST(OpenHandles, KeepsWhatCannotBeCopiedAndListsItInTheOrderGiven) {
    OpenHandles<std::unique_ptr<int>> open;
    const MidiHandle one = open.Add(std::make_unique<int>(1));
    const MidiHandle two = open.Add(std::make_unique<int>(2));
    const MidiHandle three = open.Add(std::make_unique<int>(3));
    // Removing the middle entry shows that the others keep both their handles and their order.
    open.Remove(two);
    std::vector<std::pair<MidiHandle, int>> listed;
    // The binding is by reference because a unique_ptr cannot be copied out of the container; only
    // the int it points to is.
    for (const auto& [handle, value] : open)
        listed.emplace_back(handle, *value);
    EXPECT_EQ(listed, (std::vector<std::pair<MidiHandle, int>>{{one, 1}, {three, 3}}));
}

} // namespace
