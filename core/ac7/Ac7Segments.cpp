/*
 * Walks the segments of an AC7 image, copying their contents into the Ac7Image and adding problems
 * and notes to the report. Each segment is handled alike: its head is bounds-checked, its byte
 * range is claimed so that no two segments share bytes, and its address table is followed.
 * ReadElements has to come first, because ReadMixer derives its record count from the element
 * count and ReadHead compares each start with m_packedEnd, the end of the previous segment. False
 * means the segment can't be used; a mere oddity becomes a note and reading goes on.
 */
#include "ac7/Ac7Segments.h"

#include "workspace/TextFormat.h"

#include <cstring>
#include <utility>

namespace vorelin {

namespace {

using namespace Ac7Format;

// The limits CheckMixerValues applies. A value above them gives a note, not a problem.
constexpr std::uint8_t MaxMidiValue = 127;
constexpr std::uint8_t MaxBank = 120;

// e counts from 0 and is printed from 1: e = 1 gives "Variation 1 (element 2)".
std::string ElementWhere(int count, int e) {
    return Format("%s (element %d)", Ac7ElementName(count, e), e + 1);
}

} // namespace

// Appends atoms until FF 00 and returns the position just past it. A 12-byte atom at byte 100
// leads on to byte 114; an FF 00 there makes the result 116. The caller must have checked that end
// lies inside the file, because the reads below are bounded by end alone. After a failure the
// atoms read so far stay in the list.
std::optional<std::size_t> SegmentReader::ReadAtoms(std::size_t begin, std::size_t end,
                                                    const std::string& where, std::vector<Ac7Atom>& atoms) {
    std::size_t at = begin;
    for (;;) {
        if (at + AtomHeaderSize > end) {
            Problem(Format("%s: no FF 00 closes the atom list before byte %zu", where.c_str(), end));
            return std::nullopt;
        }
        const std::uint8_t type = m_bytes.File[at];
        const std::uint8_t length = m_bytes.File[at + 1];
        // Both bytes must match. The end type with a length above 0 is read as an ordinary atom.
        if (type == EndAtom && length == 0)
            return at + AtomHeaderSize;
        // A payload may stop exactly at end. The next round then finds no room for the closing
        // pair and reports that.
        if (at + AtomHeaderSize + length > end) {
            Problem(Format("%s: atom %02X of %u bytes at byte %zu reaches past byte %zu", where.c_str(), type,
                           length, at, end));
            return std::nullopt;
        }
        const auto payload = m_bytes.File.subspan(at + AtomHeaderSize, length);
        atoms.push_back({type, {payload.begin(), payload.end()}});
        at += AtomHeaderSize + length;
    }
}

// Record offsets count from the start of this segment, whereas the addresses in the other segments
// count from the file start. A faulty head, table or common atom list returns false; a faulty
// record costs only its own element.
bool SegmentReader::ReadElements(std::size_t offset) {
    if (!m_bytes.Has(offset, ElementOffsetsAt)) {
        Problem(Format("Elements segment: the file ends inside its head (offset %zu, file %zu bytes)", offset,
                       m_bytes.File.size()));
        return false;
    }
    if (m_bytes.U32(offset) != ElementsMarker) {
        Problem(Format("Elements segment: byte %zu does not begin with FF FF FF 07", offset));
        return false;
    }
    // The size counts from the marker, so it includes the head and can't be smaller than it.
    const std::size_t size = m_bytes.U16(offset + ElementsSizeAt);
    if (!m_bytes.Has(offset, size) || size < ElementOffsetsAt) {
        Problem(Format("Elements segment: a size of %zu bytes at byte %zu; the file has %zu", size, offset,
                       m_bytes.File.size()));
        return false;
    }
    const std::size_t end = offset + size;
    if (!Claim("Elements segment", offset, end))
        return false;
    const int count = m_bytes.File[offset + ElementCountAt];
    if (count != Ac7ElementCount(Ac7Generation::Twelve) && count != Ac7ElementCount(Ac7Generation::Six)) {
        Problem(Format("Elements segment: %d elements; AC7 files have 12 or 6", count));
        return false;
    }
    // The table holds one 4-byte offset per element, 48 bytes for twelve, and the common atoms
    // start right behind it.
    const std::size_t tableEnd = offset + ElementOffsetsAt + AddressSize * static_cast<std::size_t>(count);
    if (tableEnd > end) {
        Problem(Format("Elements segment: its %d element offsets reach past its end", count));
        return false;
    }
    const auto commonEnd = ReadAtoms(tableEnd, end, "common atoms", m_image.CommonAtoms);
    if (!commonEnd)
        return false;
    // The count and the lists are set only once everything ahead of the records has been read.
    // ReadRecord needs them: it names the element by ElementCount and stores into the resized
    // lists.
    m_report.ElementCount = count;
    m_report.Elements.resize(static_cast<std::size_t>(count));
    m_image.Elements.resize(static_cast<std::size_t>(count));
    m_elementRead.assign(static_cast<std::size_t>(count), false);
    m_recordAt.assign(static_cast<std::size_t>(count), 0);
    // Where the next record starts if there are no gaps: a record of 20 bytes at byte 60 makes it
    // 80. After the last record it should equal the segment's end.
    std::size_t expected = *commonEnd;
    bool packed = true;
    for (int e = 0; e < count; ++e) {
        const std::uint32_t relative =
            m_bytes.U32(offset + ElementOffsetsAt + AddressSize * static_cast<std::size_t>(e));
        const std::size_t at = offset + relative;
        packed = packed && at == expected;
        // An offset equal to size passes here, but ReadRecord refuses it because no record head
        // fits there.
        if (relative > size) {
            Problem(Format("%s: its record offset %u lies outside the Elements segment",
                           ElementWhere(count, e).c_str(), relative));
            continue;
        }
        // The other records are still read, so one pass reports the faults of all. The skipped
        // element keeps its false flag in m_elementRead.
        if (!ReadRecord(e, at, end))
            continue;
        expected = at + m_bytes.U16(at + RecordLengthAt);
    }
    if (!packed || expected != end)
        Note("Elements segment: its records do not follow each other without gaps (in real files they do)");
    m_packedEnd = end;
    return true;
}

// Checks the head, the tag, the length and the atoms in that order, each step making the next
// one's reads stay inside the segment. The element is marked as read only at the end, but its atom
// list may hold atoms even when the result is false.
bool SegmentReader::ReadRecord(int e, std::size_t at, std::size_t segmentEnd) {
    const std::string where = ElementWhere(m_report.ElementCount, e);
    if (at + RecordAtomsAt > segmentEnd) {
        Problem(Format("%s: its record at byte %zu lies outside the Elements segment", where.c_str(), at));
        return false;
    }
    if (std::memcmp(m_bytes.File.data() + at, ElementTag, TagSize) != 0) {
        Problem(Format("%s: byte %zu does not begin with ELMT", where.c_str(), at));
        return false;
    }
    const std::size_t length = m_bytes.U16(at + RecordLengthAt);
    // The length covers the tag and the length field as well. The smallest record is that head
    // plus a closing FF 00.
    if (length < RecordAtomsAt + AtomHeaderSize || at + length > segmentEnd) {
        Problem(Format("%s: a record length of %zu bytes reaches past the Elements segment", where.c_str(),
                       length));
        return false;
    }
    const auto atomsEnd = ReadAtoms(at + RecordAtomsAt, at + length, where,
                                    m_image.Elements[static_cast<std::size_t>(e)].Atoms);
    if (!atomsEnd)
        return false;
    // The closing pair has to be the record's last two bytes. For a record of 40 bytes at byte
    // 200, atoms that end at 238 leave 2 bytes over.
    if (*atomsEnd != at + length) {
        const std::size_t after = at + length - *atomsEnd;
        Problem(Format("%s: %zu %s after its closing FF 00", where.c_str(), after,
                       after == 1 ? "byte" : "bytes"));
        return false;
    }
    m_elementRead[static_cast<std::size_t>(e)] = true;
    m_recordAt[static_cast<std::size_t>(e)] = at;
    return true;
}

// Ranges are half open, so one ending at 80 and one beginning at 80 don't overlap. The header is
// in the list from the start, which keeps a segment from being placed over it. A refused range
// isn't added.
bool SegmentReader::Claim(std::string name, std::size_t begin, std::size_t end) {
    for (const Extent& other : m_extents)
        if (begin < other.End && other.Begin < end) {
            Problem(Format("%s: bytes %zu to %zu, which overlap the %s", name.c_str(), begin, end - 1,
                           other.Name.c_str()));
            return false;
        }
    m_extents.push_back({std::move(name), begin, end});
    return true;
}

// Takes the highest end of all extents, since the header's offsets may put the segments in any
// order. Segments ending at byte 500 of a 512-byte file give a note of 12 bytes.
void SegmentReader::NoteBytesAfterTheSegments() {
    std::size_t last = 0;
    for (const Extent& extent : m_extents)
        last = extent.End > last ? extent.End : last;
    if (last < m_bytes.File.size())
        Note(Format("%zu bytes after the last segment (real files have none)", m_bytes.File.size() - last));
}

// The head shared by MIXR, DRUM and OTHR. A returned head guarantees that Begin to End lies in the
// file, overlaps no range claimed earlier and contains the whole address table, so callers may
// read the table without checks of their own.
std::optional<SegmentReader::SegmentHead> SegmentReader::ReadHead(std::size_t offset, const char* tag) {
    if (!m_bytes.Has(offset, SegmentAddressesAt)) {
        Problem(Format("%s segment: the file ends inside its head (offset %zu, file %zu bytes)", tag, offset,
                       m_bytes.File.size()));
        return std::nullopt;
    }
    if (std::memcmp(m_bytes.File.data() + offset, tag, TagSize) != 0) {
        Problem(Format("%s segment: byte %zu does not begin with %s", tag, offset, tag));
        return std::nullopt;
    }
    SegmentHead head;
    head.Begin = offset;
    const std::size_t size = m_bytes.U32(offset + SegmentSizeAt);
    if (!m_bytes.Has(offset, size) || size < SegmentAddressesAt) {
        Problem(Format("%s segment: a size of %zu bytes at byte %zu; the file has %zu", tag, size, offset,
                       m_bytes.File.size()));
        return std::nullopt;
    }
    head.End = offset + size;
    if (!Claim(Format("%s segment", tag), offset, head.End))
        return std::nullopt;
    head.Count = m_bytes.U16(offset + SegmentCountAt);
    head.TableEnd = offset + SegmentAddressesAt + AddressSize * head.Count;
    if (head.TableEnd > head.End) {
        Problem(Format("%s segment: its %zu addresses reach past its end", tag, head.Count));
        return std::nullopt;
    }
    // A gap or another order is only a note. m_packedEnd moves on only for a head that passed, so
    // after a refused segment the next one is compared with the last good end.
    if (offset != m_packedEnd)
        Note(Format("%s segment: does not follow the segment before it directly (in real files it does)",
                    tag));
    m_packedEnd = head.End;
    return head;
}

// Needs the element count from ReadElements: eight parts for each element make 96 records for
// twelve elements and 48 for six.
bool SegmentReader::ReadMixer(std::size_t offset) {
    const auto head = ReadHead(offset, MixerTag);
    if (!head)
        return false;
    const std::size_t expected =
        static_cast<std::size_t>(Ac7Parts) * static_cast<std::size_t>(m_report.ElementCount);
    if (head->Count != expected) {
        Problem(Format("MIXR segment: %zu records; %d elements need %zu", head->Count, m_report.ElementCount,
                       expected));
        return false;
    }
    bool whole = true;
    bool inOrder = true;
    for (std::size_t r = 0; r < head->Count; ++r) {
        const std::size_t at = m_bytes.U32(head->Begin + SegmentAddressesAt + AddressSize * r);
        inOrder = inOrder && at == head->TableEnd + MixerRecordSize * r;
        // The comparison with End comes before the subtraction, which would otherwise wrap around
        // to a huge unsigned number.
        if (at < head->TableEnd || at > head->End || head->End - at < MixerRecordSize) {
            Problem(Format("MIXR segment: record %zu at byte %zu lies outside the segment", r, at));
            // The loop goes on so that each misplaced record is reported. The image then lacks
            // those records and later ones move up, so the list is not handed to the report.
            whole = false;
            continue;
        }
        Ac7MixerRecord record{};
        std::memcpy(record.data(), m_bytes.File.data() + at, MixerRecordSize);
        m_image.Mixer.push_back(record);
    }
    if (!whole)
        return false;
    if (!inOrder)
        Note("MIXR segment: its records are not stored in table order after the addresses (in real files "
             "they are)");
    m_report.Mixer = m_image.Mixer;
    CheckMixerValues();
    return true;
}

// Gives one note per field rather than one per record. Banks of 121, 125 and 122 become "3 records
// with a bank above 120 (up to 125)".
void SegmentReader::CheckMixerValues() {
    struct Field {
        std::size_t Index;
        const char* Name;
        std::uint8_t Max;
    };
    constexpr Field Fields[] = {
        {Ac7Mixer::Program, "program", MaxMidiValue},    {Ac7Mixer::Bank, "bank", MaxBank},
        {Ac7Mixer::Volume, "volume", MaxMidiValue},      {Ac7Mixer::Pan, "pan", MaxMidiValue},
        {Ac7Mixer::Reverb, "reverb send", MaxMidiValue}, {Ac7Mixer::Chorus, "chorus send", MaxMidiValue}};
    for (const Field& field : Fields) {
        std::size_t over = 0;
        unsigned highest = 0;
        for (const Ac7MixerRecord& record : m_image.Mixer)
            if (record[field.Index] > field.Max) {
                ++over;
                highest = record[field.Index] > highest ? record[field.Index] : highest;
            }
        if (over > 0)
            Note(Format("MIXR segment: %zu %s with a %s above %u (up to %u)", over,
                        over == 1 ? "record" : "records", field.Name, unsigned{field.Max}, highest));
    }
}

// Tracks store no length: each runs to the next address and the last to the segment's end.
// Addresses 900, 950 and 980 in a segment ending at 1000 give 50, 30 and 20 bytes. Pass the
// DrumTag constant itself for the drum segment, since the choice of address list below compares
// pointers, not text.
bool SegmentReader::ReadTracks(std::size_t offset, const char* tag,
                               std::vector<std::vector<std::uint8_t>>& tracks) {
    const auto head = ReadHead(offset, tag);
    if (!head)
        return false;
    std::size_t previous = head->TableEnd;
    std::vector<std::size_t> addresses;
    for (std::size_t k = 0; k < head->Count; ++k) {
        const std::size_t at = m_bytes.U32(head->Begin + SegmentAddressesAt + AddressSize * k);
        // Equal neighbours are allowed and give a track of 0 bytes, as does an address at the very
        // end. A falling address is refused because the size computed below would wrap.
        if (at < previous || at > head->End) {
            Problem(Format(
                "%s segment: track %zu at byte %zu lies outside the segment or before the track ahead of it",
                tag, k, at));
            return false;
        }
        addresses.push_back(at);
        previous = at;
    }
    if (!addresses.empty() && addresses.front() != head->TableEnd)
        Note(Format("%s segment: bytes between its address table and its first track (real files have none)",
                    tag));
    // Copying waits until the whole table has passed, so a refused segment leaves tracks as it
    // was.
    for (std::size_t k = 0; k < addresses.size(); ++k) {
        const std::size_t end = k + 1 < addresses.size() ? addresses[k + 1] : head->End;
        const auto span = m_bytes.File.subspan(addresses[k], end - addresses[k]);
        tracks.emplace_back(span.begin(), span.end());
    }
    (tag == DrumTag ? m_drumAddresses : m_otherAddresses) = std::move(addresses);
    return true;
}

} // namespace vorelin
