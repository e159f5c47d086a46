// The JACK backend's pieces that need no server: the ring that carries events between the
// thread that plays and JACK's process callback, and a client where no server runs. Sending
// through a real server is tested end to end (scripts/ci/midi-tests.sh).
#include "midi/JackMidiClient.h"
#include "midi/JackMidiRing.h"
#include "tests/midi/JackEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorelin;
using vorelin::testing::NoJackServer;
using Event = std::vector<std::uint8_t>;

bool Push(JackMidiRing& ring, const Event& event) {
    return ring.Push(event.data(), event.size());
}

std::vector<Event> PopAll(JackMidiRing& ring) {
    std::vector<Event> events;
    for (std::size_t size = ring.FrontSize(); size != 0; size = ring.FrontSize()) {
        events.emplace_back(size);
        ring.PopFront(events.back().data());
    }
    return events;
}

TEST(JackMidiRing, EventsComeOutWholeAndInOrder) {
    JackMidiRing ring(256);
    ASSERT_TRUE(ring.Made());
    const std::vector<Event> events = {{0x90, 60, 100}, {0xC0, 5}, {0xF8}, {0xF0, 0x43, 0x10, 0x4C, 0xF7}};
    for (const Event& event : events)
        EXPECT_TRUE(Push(ring, event));
    EXPECT_EQ(PopAll(ring), events);
    EXPECT_TRUE(ring.Empty());
    EXPECT_EQ(ring.FrontSize(), 0u);
}

// Pushed and read turn about, so the events wrap around the end of the buffer.
TEST(JackMidiRing, EventsWrapAroundTheBuffer) {
    JackMidiRing ring(32);
    for (std::uint8_t key = 0; key < 100; ++key) {
        const Event event = {0x90, key, static_cast<std::uint8_t>(key + 1)};
        ASSERT_TRUE(Push(ring, event)) << int(key);
        ASSERT_EQ(PopAll(ring), std::vector<Event>{event}) << int(key);
    }
}

// A full ring refuses the event whole: nothing of it is left for the reader to take apart.
TEST(JackMidiRing, WhatDoesNotFitIsRefusedWhole) {
    JackMidiRing ring(32);
    std::vector<Event> pushed;
    for (std::uint8_t key = 0; Push(ring, {0x90, key, 1}); ++key)
        pushed.push_back({0x90, key, 1});
    EXPECT_FALSE(pushed.empty());
    EXPECT_FALSE(Push(ring, {0x80, 1, 0}));
    EXPECT_FALSE(Push(ring, {}));
    EXPECT_EQ(PopAll(ring), pushed);
    EXPECT_TRUE(Push(ring, {0x80, 1, 0})) << "room again once read";
}

TEST(JackMidiRing, DroppedEventsAreSkippedWhole) {
    JackMidiRing ring(64);
    EXPECT_TRUE(Push(ring, {0xF0, 1, 2, 3, 4, 5, 0xF7}));
    EXPECT_TRUE(Push(ring, {0xB0, 7, 90}));
    ring.DropFront();
    EXPECT_EQ(PopAll(ring), (std::vector<Event>{{0xB0, 7, 90}}));
    ring.DropFront(); // nothing there: nothing happens
    EXPECT_TRUE(ring.Empty());
}

// A keyboard's packets, longer than a third of the ring, go from one thread to another while the
// other reads: each comes out once, whole and in order, wherever the end of the buffer cuts it or
// its header, and however far the writer has got with the next one when the reader looks. The
// reader stops at the first fault, and the writer then gives up, so a fault fails and never hangs.
TEST(JackMidiRing, LongMessagesBetweenTwoThreadsComeOutWholeOnceInOrder) {
    constexpr std::size_t PacketBytes = 165; // the longest message of a transfer
    constexpr int Packets = 20000;
    const auto packet = [](int number) {
        Event event(PacketBytes, static_cast<std::uint8_t>(number % 128));
        event.front() = 0xF0;
        event[1] = static_cast<std::uint8_t>(number / 128 % 128);
        event.back() = 0xF7;
        return event;
    };
    JackMidiRing ring(512);
    std::atomic<int> pushed{0}; // packets whose Push has returned
    std::atomic<bool> readerStopped{false};
    std::thread writer([&] {
        for (int number = 0; number < Packets; pushed = ++number)
            while (!Push(ring, packet(number))) {
                if (readerStopped)
                    return;
                std::this_thread::yield();
            }
    });
    int taken = 0;
    bool whole = true;
    Event read;
    while (taken < Packets && whole) {
        const bool oneIsThere = pushed.load() > taken;
        const std::size_t size = ring.FrontSize();
        if (size == 0 && !oneIsThere) {
            std::this_thread::yield();
            continue;
        }
        read.resize(size);
        if (size != 0)
            ring.PopFront(read.data());
        whole = read == packet(taken++);
    }
    readerStopped = true;
    writer.join();
    EXPECT_TRUE(whole) << "packet " << taken - 1 << " came out as " << read.size()
                       << " bytes other than those pushed";
    EXPECT_TRUE(ring.Empty());
}

TEST(JackMidiClient, NoServerGivesNoClientAndNoDestinationsWithAReason) {
    const NoJackServer noServer;
    ::testing::internal::CaptureStderr();
    std::string listError;
    const std::vector<std::string> destinations = JackMidiDestinations("VORELIN", listError);
    std::string sourcesError;
    const std::vector<std::string> sources = JackMidiSources("VORELIN", sourcesError);
    std::string openError;
    const auto client = JackMidiClient::Open("VORELIN", openError);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(destinations.empty());
    EXPECT_TRUE(sources.empty());
    EXPECT_NE(sourcesError, "");
    EXPECT_EQ(client, nullptr);
    EXPECT_NE(listError, "");
    EXPECT_NE(openError, "");
    EXPECT_EQ(printed, "");
}

} // namespace
