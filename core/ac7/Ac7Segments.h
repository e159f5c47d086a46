#pragma once
// The reader's steps, one segment at a time (internal to core/ac7).
#include "ac7/Ac7Image.h"
#include "ac7/Ac7Reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorelin {

// Little-endian numbers at positions the caller has checked; Has says whether they are inside.
struct Bytes {
    std::span<const std::uint8_t> File;

    bool Has(std::size_t at, std::size_t count) const {
        return at <= File.size() && count <= File.size() - at;
    }
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(File[at] | File[at + 1] << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(File[at]) | static_cast<std::uint32_t>(File[at + 1]) << 8 |
               static_cast<std::uint32_t>(File[at + 2]) << 16 |
               static_cast<std::uint32_t>(File[at + 3]) << 24;
    }
};

class SegmentReader {
public:
    SegmentReader(const Bytes& bytes, Ac7Report& report, Ac7Image& image)
        : m_bytes(bytes), m_report(report), m_image(image) {}

    // Each returns false when what follows cannot be read.
    bool ReadElements(std::size_t offset);
    bool ReadMixer(std::size_t offset);
    bool ReadTracks(std::size_t offset, const char* tag, std::vector<std::vector<std::uint8_t>>& tracks);
    // The elements' track lists against the segments, and every track's events.
    void CheckElements();
    void NoteBytesAfterTheSegments();

private:
    struct SegmentHead {
        std::size_t Begin = 0;
        std::size_t End = 0;
        std::size_t Count = 0;
        std::size_t TableEnd = 0;
    };
    struct Extent {
        std::string Name;
        std::size_t Begin;
        std::size_t End;
    };
    // Takes the bytes begin..end for a part of the file, false (a problem) when another has them.
    bool Claim(std::string name, std::size_t begin, std::size_t end);
    std::optional<SegmentHead> ReadHead(std::size_t offset, const char* tag);
    std::optional<std::size_t> ReadAtoms(std::size_t begin, std::size_t end, const std::string& where,
                                         std::vector<Ac7Atom>& atoms);
    bool ReadRecord(int e, std::size_t at, std::size_t segmentEnd);
    void CheckElement(int e, std::vector<std::size_t>& drumUses, std::vector<std::size_t>& otherUses);
    std::size_t PayloadAt(int e, const Ac7Atom* atom) const;
    void CheckMixerReference(const std::string& where, int e, bool first, const Ac7TrackReport& track);
    void CheckTrack(int e, std::size_t t, Ac7TrackReport& track);
    void CheckMixerValues();
    void Problem(std::string text) { m_report.Problems.push_back(std::move(text)); }
    void Note(std::string text) { m_report.Notes.push_back(std::move(text)); }

    const Bytes& m_bytes;
    Ac7Report& m_report;
    Ac7Image& m_image;
    std::vector<bool> m_elementRead;
    std::vector<std::size_t> m_recordAt; // each element record's position, from the file start
    std::vector<std::size_t> m_drumAddresses;
    std::vector<std::size_t> m_otherAddresses;
    std::size_t m_packedEnd = 0; // where the next segment begins when the file is packed
    std::vector<Extent> m_extents{{"header", 0, Ac7Format::HeaderSize}}; // the parts read so far
};

} // namespace vorelin
