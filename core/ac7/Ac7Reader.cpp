/*
 * Decodes an AC7 file image into a report of contents, problems and notes. ReadAc7 vets the magic
 * and the header itself, then hands one SegmentReader the offsets stored there. ReadElements runs
 * first: it sets the element count the mixer check needs, and if it fails the reading ends. The
 * mixer and both track segments follow in file order, and the checks that span segments run only
 * when all three were readable. The small functions around it turn numbers into the names and
 * lines shown to users.
 */
#include "ac7/Ac7Reader.h"

#include "ac7/Ac7Events.h"
#include "ac7/Ac7Segments.h"
#include "workspace/TextFormat.h"

#include <cstring>
#include <utility>

namespace vorelin {

namespace {

using namespace Ac7Format;

constexpr std::string_view Ac7Extension = ".ac7";
constexpr int TwelveElements = 12;
constexpr int SixElements = 6;

const char* const TwelveNames[TwelveElements] = {"Intro",       "Variation 1", "Variation 2", "Fill 1",
                                                 "Fill 2",      "Ending",      "Intro 2",     "Variation 3",
                                                 "Variation 4", "Fill 3",      "Fill 4",      "Ending 2"};
const char* const PartNames[Ac7Parts] = {"Percussion", "Drum",    "Bass",    "Chord 1",
                                         "Chord 2",    "Chord 3", "Chord 4", "Chord 5"};

std::string DecodeName(std::span<const std::uint8_t> bytes) {
    std::string name;
    for (std::uint8_t byte : bytes) {
        if (byte == 0)
            break;
        name += static_cast<char>(byte);
    }
    return TrimmedEnd(std::move(name));
}

// The common atoms: name, time signature, tempo.
void ReadCommon(Ac7Report& report, const std::vector<Ac7Atom>& atoms) {
    // A later atom of the same type overwrites an earlier one. A time signature or tempo atom that
    // isn't exactly one byte is passed over, so its field keeps 0.
    for (const Ac7Atom& atom : atoms) {
        if (atom.Type == Atom::Name) {
            // A name of the wrong length is a problem but is still decoded, so the report can show
            // it.
            if (atom.Payload.size() != NameSize)
                report.Problems.push_back(
                    Format("rhythm name: %zu bytes, the format has %zu", atom.Payload.size(), NameSize));
            report.Name = DecodeName(atom.Payload);
            // The casts make the range test independent of whether char is signed: byte E9 counts
            // as 233, above '~'. The break keeps it to one note per name.
            for (char c : report.Name)
                if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') {
                    report.Notes.push_back("rhythm name: holds characters that are not printable ASCII");
                    break;
                }
        } else if (atom.Type == Atom::TimeSignature && atom.Payload.size() == 1) {
            report.TimeSignatureByte = atom.Payload[0];
        } else if (atom.Type == Atom::Tempo && atom.Payload.size() == 1) {
            report.Tempo = atom.Payload[0];
        }
    }
    if (atoms.empty() || atoms.front().Type != Atom::Name)
        report.Problems.push_back("common atoms: the rhythm name is not the first");
}

} // namespace

// Empty until ReadElements has accepted a count, because ElementCount is still 0 then.
std::optional<Ac7Generation> Ac7Report::Generation() const {
    if (ElementCount == TwelveElements)
        return Ac7Generation::Twelve;
    if (ElementCount == SixElements)
        return Ac7Generation::Six;
    return std::nullopt;
}

// Six-element files use the first half of the table, so number 5 is "Ending" for both counts,
// while number 6 is "Intro 2" of twelve and "?" of six.
const char* Ac7ElementName(int count, int e) {
    if (e < 0 || e >= count || e >= TwelveElements)
        return "?";
    return TwelveNames[e];
}

const char* Ac7PartName(int part) {
    return part >= 0 && part < Ac7Parts ? PartNames[part] : "?";
}

// Only the bits under PartCodeMask are compared, so indicators that differ in other bits give the
// same part. The index in PartCodes is the part number.
int Ac7PartOfIndicator(std::uint8_t indicator) {
    for (int p = 0; p < Ac7Parts; ++p)
        if ((indicator & PartCodeMask) == PartCodes[p])
            return p;
    return -1;
}

bool IsAc7Name(std::string_view path) {
    return HasExtension(path, Ac7Extension);
}

bool IsAc7Image(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= MagicSize && std::memcmp(bytes.data(), Magic, MagicSize) == 0;
}

std::string Ac7TimeSignatureText(const Ac7ElementReport& element) {
    return std::to_string(element.TimeSigNum) + "/" + std::to_string(element.TimeSigDen);
}

// e must be below Elements.size(); it is not checked here. The line numbers elements from 1, so e
// = 1 prints "element 2".
std::string Ac7ElementLine(const Ac7Report& report, std::size_t e) {
    const Ac7ElementReport& element = report.Elements[e];
    return Format("element %zu: %s, %u %s, %s, %zu tracks", e + 1,
                  Ac7ElementName(report.ElementCount, static_cast<int>(e)), unsigned{element.Bars},
                  element.Bars == 1 ? "bar" : "bars", Ac7TimeSignatureText(element).c_str(),
                  element.Tracks.size());
}

Ac7Report ReadAc7(std::span<const std::uint8_t> file) {
    Ac7Image ignored;
    return ReadAc7(file, ignored);
}

Ac7Report ReadAc7(std::span<const std::uint8_t> file, Ac7Image& image) {
    // The segment readers append to the image's lists, so anything left from an earlier call would
    // be mixed with this file.
    image = Ac7Image{};
    Ac7Report report;
    report.FileSize = file.size();
    const Bytes bytes{file};
    // Tested before the general magic check so that this kind of file gets its own explanation.
    // IsAc7 stays false.
    if (file.size() >= MagicSize && std::memcmp(file.data(), CkfBodyMagic, MagicSize) == 0) {
        report.IsCkfBody = true;
        report.Problems.push_back(
            "begins with ACZF, not AC07: a CKF rhythm behind a keyboard model's header, "
            "not an AC7 rhythm");
        return report;
    }
    if (file.size() < MagicSize || std::memcmp(file.data(), Magic, MagicSize) != 0) {
        report.Problems.push_back("does not begin with AC07: not an AC7 rhythm file");
        return report;
    }
    report.IsAc7 = true;
    if (file.size() < HeaderSize) {
        report.Problems.push_back(
            Format("the file ends inside its %zu-byte header, at byte %zu", HeaderSize, file.size()));
        return report;
    }
    // A wrong stored size doesn't stop the reading, since bounds are checked against the real size
    // of the span.
    if (bytes.U32(FileSizeAt) != file.size())
        report.Problems.push_back(
            Format("header: a file size of %u bytes, the file has %zu", bytes.U32(FileSizeAt), file.size()));
    if (bytes.U32(OffsetListEndAt) != OffsetListEnd)
        report.Problems.push_back("header: the offset list is not closed by FF FF FF FF");

    SegmentReader reader(bytes, report, image);
    if (!reader.ReadElements(bytes.U32(ElementsOffsetAt)))
        return report;
    ReadCommon(report, image.CommonAtoms);
    // Each result is kept in its own variable rather than chained with &&, so a broken mixer
    // doesn't hide problems in the track segments. The order matters too: each segment is compared
    // with the end of the one read before it.
    const bool mixer = reader.ReadMixer(bytes.U32(MixerOffsetAt));
    const bool drum = reader.ReadTracks(bytes.U32(DrumOffsetAt), DrumTag, image.DrumTracks);
    const bool other = reader.ReadTracks(bytes.U32(OtherOffsetAt), OtherTag, image.OtherTracks);
    // ReadTracks copies tracks only after every address has passed, so a failed segment counts 0
    // here.
    report.DrumTracks = image.DrumTracks.size();
    report.OtherTracks = image.OtherTracks.size();
    if (mixer && drum && other) {
        reader.CheckElements();
        reader.NoteBytesAfterTheSegments();
    }
    return report;
}

} // namespace vorelin
