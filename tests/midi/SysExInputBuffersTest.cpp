// The input buffers between a MIDI driver's thread and the owner's loop, as WinMM's keyboard
// input uses them: what the driver hands back comes out whole and in order, each buffer is given
// to the driver again once and only once, and none is once the input is closing.
#include "midi/SysExInputBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using vorelin::SysExInputBuffers;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t BufferCount = 3;
constexpr std::size_t BufferSize = 8;

// What the driver does: writes the bytes into the buffer and hands it back.
void Fill(SysExInputBuffers& buffers, std::size_t buffer, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), buffers.Data(buffer));
    buffers.Returned(buffer, bytes.size());
}

struct Taken {
    Bytes Received;
    std::vector<std::size_t> Again;
};

Taken TakeAll(SysExInputBuffers& buffers) {
    Taken taken;
    buffers.Take(taken.Received, taken.Again);
    return taken;
}

TEST(SysExInputBuffers, WhatComesBackIsTakenInOrderAndEachBufferIsGivenAgain) {
    SysExInputBuffers buffers(BufferCount, BufferSize);
    ASSERT_EQ(buffers.Count(), BufferCount);
    ASSERT_EQ(buffers.Size(), BufferSize);
    EXPECT_EQ(TakeAll(buffers).Received, Bytes{}) << "nothing came yet";

    // A message whole in one buffer, then a longer one in two, handed back out of buffer order.
    Fill(buffers, 1, {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0A, 0xF7});
    Fill(buffers, 2, {0xF0, 1, 2, 3, 4, 5, 6, 7});
    Fill(buffers, 0, {8, 0xF7});
    const Taken taken = TakeAll(buffers);
    EXPECT_EQ(taken.Received,
              (Bytes{0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0A, 0xF7, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}));
    EXPECT_EQ(taken.Again, (std::vector<std::size_t>{1, 2, 0}));

    // Taken once: the next call has nothing, and what it is given is appended to.
    Bytes received{0x99};
    std::vector<std::size_t> again;
    buffers.Take(received, again);
    EXPECT_EQ(received, Bytes{0x99});
    EXPECT_TRUE(again.empty());

    // Given again, a buffer is filled and taken as before.
    Fill(buffers, 2, {0xF0, 0xF7});
    EXPECT_EQ(TakeAll(buffers).Received, (Bytes{0xF0, 0xF7}));
}

TEST(SysExInputBuffers, WhatTheDriverCannotHaveSentIsPassedOver) {
    const struct {
        const char* Name;
        std::vector<std::pair<std::size_t, std::size_t>> Returns; // buffer, bytes recorded
        Bytes Received;
        std::vector<std::size_t> Again;
    } cases[] = {
        {"nothing recorded: no bytes, the buffer given again", {{0, 0}}, {}, {0}},
        {"more recorded than the buffer holds: the buffer's bytes",
         {{1, BufferSize + 5}},
         Bytes(BufferSize, 1),
         {1}},
        {"a number outside the list", {{BufferCount, 2}, {1000, 2}}, {}, {}},
        {"a buffer handed back twice before it is given again", {{2, 1}, {2, 1}}, {2}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SysExInputBuffers buffers(BufferCount, BufferSize);
        for (std::size_t buffer = 0; buffer < BufferCount; ++buffer)
            std::fill_n(buffers.Data(buffer), BufferSize, static_cast<std::uint8_t>(buffer));
        for (const auto& [buffer, recorded] : c.Returns)
            buffers.Returned(buffer, recorded);
        const Taken taken = TakeAll(buffers);
        EXPECT_EQ(taken.Received, c.Received);
        EXPECT_EQ(taken.Again, c.Again);
    }
}

TEST(SysExInputBuffers, NoBufferIsGivenAgainOnceTheInputIsClosing) {
    SysExInputBuffers buffers(BufferCount, BufferSize);
    Fill(buffers, 0, {0xF0, 0xF7}); // back before the close, not yet given again
    buffers.Close();
    // The driver's reset hands back the buffers it still holds.
    buffers.Returned(1, 0);
    buffers.Returned(2, 0);
    EXPECT_TRUE(TakeAll(buffers).Again.empty());
}

// A driver on a thread of its own, as WinMM's is: it fills the buffers it holds with the next
// bytes of a count and hands them back; the owner takes them and gives them to it again.
class CountingDriver {
public:
    explicit CountingDriver(SysExInputBuffers& buffers) : m_buffers(buffers) {
        for (std::size_t buffer = 0; buffer < buffers.Count(); ++buffer)
            m_held.push_back(buffer);
    }

    void Give(const std::vector<std::size_t>& again) {
        const std::lock_guard lock(m_mutex);
        m_held.insert(m_held.end(), again.begin(), again.end());
        m_given.notify_one();
    }

    // Hands back buffers holding 0, 1, 2 ... up to count bytes, a few at a time.
    void Run(std::size_t count) {
        for (std::size_t next = 0; next < count;) {
            std::unique_lock lock(m_mutex);
            m_given.wait(lock, [this] { return !m_held.empty(); });
            const std::size_t buffer = m_held.front();
            m_held.pop_front();
            lock.unlock();
            const std::size_t size = std::min(1 + next % m_buffers.Size(), count - next);
            for (std::size_t i = 0; i < size; ++i)
                m_buffers.Data(buffer)[i] = static_cast<std::uint8_t>(next + i);
            next += size;
            m_buffers.Returned(buffer, size);
        }
    }

private:
    SysExInputBuffers& m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_given;
    std::deque<std::size_t> m_held;
};

TEST(SysExInputBuffers, BytesFromTheDriversThreadArriveWholeAndInOrder) {
    constexpr std::size_t Count = 50000;
    SysExInputBuffers buffers(BufferCount, BufferSize);
    CountingDriver driver(buffers);
    std::thread thread([&driver] { driver.Run(Count); });
    Bytes received;
    std::vector<std::size_t> again;
    while (received.size() < Count) {
        again.clear();
        buffers.Take(received, again);
        driver.Give(again);
    }
    thread.join();
    ASSERT_EQ(received.size(), Count);
    for (std::size_t i = 0; i < Count; ++i)
        ASSERT_EQ(received[i], static_cast<std::uint8_t>(i)) << "byte " << i;
}

} // namespace
