#pragma once
// A checked reader over a file image: every read looks at what is left first, so a damaged
// length or a file that ends early can never lead past the end of the file.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorelin {

class ByteReader {
public:
    explicit ByteReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::size_t Position() const { return m_position; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Remaining() const { return m_bytes.size() - m_position; }
    bool AtEnd() const { return Remaining() == 0; }

    // A position past the end stops at the end; every later read then fails.
    void Seek(std::uint64_t position) {
        m_position = position < m_bytes.size() ? static_cast<std::size_t>(position) : m_bytes.size();
    }
    void StepBack() {
        if (m_position > 0)
            --m_position;
    }

    // Reads one byte; false at the end of the file.
    bool ReadByte(std::uint8_t& byte) {
        if (Remaining() == 0)
            return false;
        byte = m_bytes[m_position++];
        return true;
    }

    // Reads count bytes into out; false (and nothing consumed) when fewer are left.
    bool ReadBlock(std::uint8_t* out, std::size_t count) {
        if (Remaining() < count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = m_bytes[m_position + i];
        m_position += count;
        return true;
    }

    // Appends up to count bytes to out, as many as the file holds; returns how many.
    template <typename Container> std::size_t ReadUpTo(Container& out, std::uint64_t count) {
        const std::size_t available = Remaining();
        const std::size_t taken = count < available ? static_cast<std::size_t>(count) : available;
        if (taken == 0)
            return 0;
        out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position),
                   m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position + taken));
        m_position += taken;
        return taken;
    }

    // Skips count bytes; false when the file ends first (the position is then at its end).
    bool Skip(std::uint64_t count) {
        if (Remaining() < count) {
            m_position = m_bytes.size();
            return false;
        }
        m_position += static_cast<std::size_t>(count);
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_position = 0;
};

} // namespace vorelin
