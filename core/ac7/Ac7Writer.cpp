/*
 * Builds AC7 files from an Ac7Image and rewrites existing ones, giving out bytes only when they
 * read without problems. SerializeAc7 lays the header and segments down in one pass, leaving zeros
 * for sizes and offsets and filling them in once they are known. BuildAc7File then puts the result
 * through ReadAc7, so the reader's rules decide what may be written. WriteBackAc7File doesn't
 * serialize: it checks the input and patches a copy of it.
 */
#include "ac7/Ac7Writer.h"

#include "ac7/Ac7Reader.h"
#include "workspace/TextFormat.h"

#include <cstring>

namespace vorelin {

namespace {

using namespace Ac7Format;

// The largest length an atom's one-byte length field can hold.
constexpr std::size_t MaxAtomPayload = 0xFF;
// The limit of the 16-bit fields, and also the mask that splits off the low half of a 32-bit
// value.
constexpr std::size_t Max16 = 0xFFFF;

// A growing buffer that begins at the file's first byte, so Size() is also the file position of
// whatever is written next.
class Output {
public:
    std::size_t Size() const { return m_bytes.size(); }
    void Byte(std::uint8_t value) { m_bytes.push_back(value); }
    // Low byte first: 0x1234 becomes 34 12. Higher bits are dropped silently, so callers check the
    // range beforehand.
    void Little16(std::size_t value) {
        Byte(static_cast<std::uint8_t>(value));
        Byte(static_cast<std::uint8_t>(value >> 8));
    }
    // 0x12345 becomes 45 23 01 00.
    void Little32(std::size_t value) {
        Little16(value & Max16);
        Little16(value >> 16);
    }
    // The terminating NUL is not written.
    void Text(const char* text) { m_bytes.insert(m_bytes.end(), text, text + std::strlen(text)); }
    void Append(const std::vector<std::uint8_t>& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // Overwrites bytes that must already be there; it never extends the buffer.
    void Put16(std::size_t at, std::size_t value) {
        m_bytes[at] = static_cast<std::uint8_t>(value);
        m_bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void Put32(std::size_t at, std::size_t value) {
        Put16(at, value & Max16);
        Put16(at + 2, value >> 16);
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Adds the closing FF 00 itself, as the list doesn't hold it; ReadAtoms leaves it out in the same
// way. On failure out keeps the part already written, so the caller has to give up the whole
// output.
bool PutAtoms(Output& out, const std::vector<Ac7Atom>& atoms, std::string& why) {
    for (const Ac7Atom& atom : atoms) {
        if (atom.Payload.size() > MaxAtomPayload) {
            why = Format("an atom %02X of %zu bytes; atoms hold at most 255", atom.Type, atom.Payload.size());
            return false;
        }
        out.Byte(atom.Type);
        out.Byte(static_cast<std::uint8_t>(atom.Payload.size()));
        out.Append(atom.Payload);
    }
    out.Byte(EndAtom);
    out.Byte(0);
    return true;
}

bool PutElements(Output& out, const Ac7Image& image, std::string& why) {
    const std::size_t begin = out.Size();
    out.Little32(ElementsMarker);
    out.Little16(0); // the size, once known
    // The number isn't checked here. A count byte other than 12 or 6 is refused when BuildAc7File
    // reads the result back.
    out.Byte(static_cast<std::uint8_t>(image.Elements.size()));
    const std::size_t table = out.Size();
    for (std::size_t e = 0; e < image.Elements.size(); ++e)
        out.Little32(0);
    if (!PutAtoms(out, image.CommonAtoms, why))
        return false;
    for (std::size_t e = 0; e < image.Elements.size(); ++e) {
        const std::size_t record = out.Size();
        // Relative to the segment's marker, as ReadElements expects: a record at byte 120 of a
        // segment that begins at 32 is stored as 88.
        out.Put32(table + AddressSize * e, record - begin);
        out.Text(ElementTag);
        out.Little16(0);
        if (!PutAtoms(out, image.Elements[e].Atoms, why))
            return false;
        // Has to come before Put16, which would store a length of 65,536 as 0.
        if (out.Size() - record > Max16) {
            why = Format("element %zu's record would be %zu bytes; its length field holds at most 65,535",
                         e + 1, out.Size() - record);
            return false;
        }
        out.Put16(record + RecordLengthAt, out.Size() - record);
    }
    // Records that fit one by one can still be too long together, because the segment has a 16-bit
    // size of its own.
    if (out.Size() - begin > Max16) {
        why = Format("the Elements segment would be %zu bytes; its size field holds at most 65,535",
                     out.Size() - begin);
        return false;
    }
    out.Put16(begin + ElementsSizeAt, out.Size() - begin);
    return true;
}

// A segment of a tag, a count and addresses from the file start, followed by its items.
template <typename Items>
bool PutSegment(Output& out, const char* tag, const Items& items, std::string& why) {
    if (items.size() > Max16) {
        why = Format("%zu items in %s; its count holds at most 65,535", items.size(), tag);
        return false;
    }
    const std::size_t begin = out.Size();
    out.Text(tag);
    out.Little32(0);
    out.Little16(items.size());
    const std::size_t table = out.Size();
    for (std::size_t i = 0; i < items.size(); ++i)
        out.Little32(0);
    // Items are written back to back in table order. For tracks this is required, since the reader
    // takes each track's end from the next address. An empty item gets the same address as its
    // successor.
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.Put32(table + AddressSize * i, out.Size());
        for (std::uint8_t byte : items[i])
            out.Byte(byte);
    }
    out.Put32(begin + SegmentSizeAt, out.Size() - begin);
    return true;
}

// Why keyboards could not load a file of this size; empty when they can.
std::string SizeRefusal(std::size_t size) {
    if (size <= MaxAc7FileSize)
        return {};
    return Format("the AC7 file would be %zu bytes; keyboards load files of at most %zu bytes (64 KB)", size,
                  MaxAc7FileSize);
}

} // namespace

// Writes the segments in the order the reader visits them and without gaps, so reading back raises
// no notes about packing. Any step that fails sets why and drops the output. The result is not yet
// checked against the format; that is BuildAc7File's part.
std::optional<std::vector<std::uint8_t>> SerializeAc7(const Ac7Image& image, std::string& why) {
    Output out;
    out.Text(Magic);
    // Zeros hold the places of the file size and the four segment offsets until each is known.
    for (std::size_t at = MagicSize; at < OffsetListEndAt; ++at)
        out.Byte(0);
    out.Little32(OffsetListEnd);
    const std::size_t offsets[] = {ElementsOffsetAt, MixerOffsetAt, DrumOffsetAt, OtherOffsetAt};
    out.Put32(offsets[0], out.Size());
    if (!PutElements(out, image, why))
        return std::nullopt;
    out.Put32(offsets[1], out.Size());
    if (!PutSegment(out, MixerTag, image.Mixer, why))
        return std::nullopt;
    out.Put32(offsets[2], out.Size());
    if (!PutSegment(out, DrumTag, image.DrumTracks, why))
        return std::nullopt;
    out.Put32(offsets[3], out.Size());
    if (!PutSegment(out, OtherTag, image.OtherTracks, why))
        return std::nullopt;
    out.Put32(FileSizeAt, out.Size());
    // Bytes() returns a reference, so without the move the whole vector would be copied.
    return std::move(out.Bytes());
}

// Three hurdles in turn: serializing, the size limit and a full read of the result. Problems found
// by that read are passed on along with the refusal, and Bytes is filled only in the last branch.
Ac7FileResult BuildAc7File(const Ac7Image& image, Ac7Lengths lengths) {
    Ac7FileResult result;
    auto bytes = SerializeAc7(image, result.Refusal);
    if (!bytes)
        return result;
    result.Refusal = SizeRefusal(bytes->size());
    if (!result.Ok())
        return result;
    const Ac7Report report = ReadAc7(*bytes);
    result.Problems = report.Problems;
    // Counts only decoded tracks, as LengthMatches means nothing for the others. A mismatch
    // refuses the file only under Ac7Lengths::Exact.
    std::size_t mismatched = 0;
    for (const Ac7ElementReport& element : report.Elements)
        for (const Ac7TrackReport& track : element.Tracks)
            mismatched += track.Decoded && !track.LengthMatches ? 1 : 0;
    if (!report.Valid())
        result.Refusal = Format("the AC7 file it gives has %zu %s", report.Problems.size(),
                                report.Problems.size() == 1 ? "problem" : "problems");
    else if (lengths == Ac7Lengths::Exact && mismatched > 0)
        result.Refusal =
            Format("%zu tracks of the AC7 file it gives do not last exactly their element", mismatched);
    else
        result.Bytes = std::move(*bytes);
    return result;
}

// Works on a copy of the input instead of an image, so gaps, odd orders and trailing bytes survive
// unchanged. Problems refuse the file; notes don't.
Ac7FileResult WriteBackAc7File(std::span<const std::uint8_t> file) {
    Ac7FileResult result;
    Ac7Report report = ReadAc7(file);
    if (!report.Valid()) {
        result.Refusal = Format("the AC7 file has %zu %s", report.Problems.size(),
                                report.Problems.size() == 1 ? "problem" : "problems");
        result.Problems = std::move(report.Problems);
        return result;
    }
    result.Refusal = SizeRefusal(file.size());
    if (!result.Ok())
        return result;
    result.Bytes.assign(file.begin(), file.end());
    std::size_t marks = 0;
    for (const Ac7ElementReport& element : report.Elements)
        for (const Ac7TrackReport& track : element.Tracks)
            if (track.MixerWord == FurtherTrackVariant) {
                // MixerWordAt counts from the file start, so it indexes the copy directly. The low
                // byte goes first, and the word keeps its size, so no offset or length in the file
                // needs changing.
                result.Bytes[track.MixerWordAt] = static_cast<std::uint8_t>(FurtherTrack);
                result.Bytes[track.MixerWordAt + 1] = static_cast<std::uint8_t>(FurtherTrack >> 8);
                ++marks;
            }
    // Without a warning from here, the output equals the input byte for byte.
    if (marks > 0)
        result.Warnings.push_back(
            Format("%zu further %s of a part marked FE FF (as one model family writes) written FF FF, as in "
                   "every other file; no other byte differs from the input",
                   marks, marks == 1 ? "track" : "tracks"));
    return result;
}

} // namespace vorelin
