// Writing an AC7 file back: a good file gives its own bytes again, a faulty one is refused with what
// the checker found, and the further-track marks FE FF become FF FF.
#include "ac7/Ac7Loader.h"
#include "ac7/Ac7Reader.h"
#include "ac7/Ac7Writer.h"
#include "tests/core/Ac7TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Ac7FixtureFile;
using testing::FileBytes;
using testing::RealAc7Files;

// Checks that writing an AC7 file back returns its own bytes, refuses a faulty file with the
// reader's problems, and turns further-track marks FE FF into FF FF. Most tests start from a
// generation's fixture and damage it in one of two ways: Changed loads it, edits the image and
// serializes it again, while Put16 patches the packed bytes in place. The result goes to
// WriteBackAc7File, and ReadAc7 on the same bytes says what should be found. The last test runs
// real files through the same two calls.
constexpr Ac7Generation Generations[] = {Ac7Generation::Twelve, Ac7Generation::Six};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// The fixture of a generation with its image changed; the fixture is packed, so its bytes keep
// their places but for what change moves.
Bytes Changed(Ac7Generation generation, const std::function<void(Ac7Image&)>& change) {
    // The image is written even when the change makes it faulty, and the damage cases depend on
    // that: SerializeAc7 has to accept a velocity of 128 so that the refusal can come from the
    // write-back. On a failure the test goes on with an empty file.
    Ac7Image image;
    EXPECT_TRUE(LoadAc7(Ac7FixtureFile(generation), image).empty());
    change(image);
    std::string why;
    const auto file = SerializeAc7(image, why);
    EXPECT_TRUE(file) << why;
    return file.value_or(Bytes{});
}

// Stores the low byte first, so 0x1234 becomes 34 12. Just two bytes are written, and a value
// above 65535 would lose its upper bits; at() throws if the place lies outside the file.
void Put16(Bytes& b, std::size_t at, std::size_t v) {
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
std::size_t Get16(const Bytes& b, std::size_t at) {
    return b.at(at) | static_cast<std::size_t>(b.at(at + 1)) << 8;
}
std::size_t Get32(const Bytes& b, std::size_t at) {
    // The shift binds tighter than the |, so the second pair of bytes becomes the upper half
    // before the two are joined.
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

constexpr std::size_t ElementsAt = 28; // where every file made by the writer has the segment
// The first element record: after the segment's marker, size, count and offsets.
std::size_t IntroRecordAt(const Bytes& b) {
    // The marker takes 4 bytes, the size 2 and the count 1, so the first offset is at 4 + 2 + 1 =
    // 7. Offsets count from the start of the segment, which is why ElementsAt is added again.
    return ElementsAt + Get32(b, ElementsAt + 7);
}

// Tracks of the fixture's intro: 1 Percussion (empty), 2 Drum, 3 Bass, 4 and 5 Chord 1 major and
// minor, 6 Chord 2 (empty), 7 Chord 3 ...; DrumTracks[1] is its drum track, OtherTracks[0] its bass.
struct Damage {
    // Shown in the trace of a failing case, together with the generation.
    const char* Name;
    std::function<Bytes(Ac7Generation)> Make;
    // A part of the text that must occur somewhere in the problems. One damage may cause several,
    // so it need not be the whole list.
    const char* Expected;
};

// The byte positions follow from the track layout. A drum track is a row of 3-byte events holding
// time, note or code, and velocity, so byte 1 is the first event's code, byte 2 its velocity and
// byte 5 the second event's velocity. The bass track has its chord table in byte 0. Track numbers
// in the messages count from 1 over the whole element, so DrumTracks[1] is track 2 and
// OtherTracks[0] is track 3.
const Damage Damages[] = {
    {"a velocity of 128",
     [](Ac7Generation g) { return Changed(g, [](Ac7Image& i) { i.DrumTracks.at(1).at(2) = 128; }); },
     "Intro (element 1) / Drum, track 2: 1 note with a velocity above 127, which MIDI cannot send"},
    {"velocities of 200 and 255",
     [](Ac7Generation g) {
         return Changed(g, [](Ac7Image& i) {
             i.DrumTracks.at(1).at(2) = 200;
             i.DrumTracks.at(1).at(5) = 255;
         });
     },
     "Intro (element 1) / Drum, track 2: 2 notes with a velocity above 127, which MIDI cannot send"},
    {"an undocumented event code",
     [](Ac7Generation g) { return Changed(g, [](Ac7Image& i) { i.DrumTracks.at(1).at(1) = 0xC2; }); },
     "Intro (element 1) / Drum, track 2: 1 event of a code the format does not have (the first C2)"},
    {"chord table 36",
     [](Ac7Generation g) { return Changed(g, [](Ac7Image& i) { i.OtherTracks.at(0).at(0) = 36; }); },
     "Intro (element 1) / Bass, track 3: chord table 36; the format's tables are 0 to 35"},
    {"chord table 255",
     [](Ac7Generation g) { return Changed(g, [](Ac7Image& i) { i.OtherTracks.at(0).at(0) = 255; }); },
     "Intro (element 1) / Bass, track 3: chord table 255; the format's tables are 0 to 35"},
    {"cut inside the header",
     [](Ac7Generation g) {
         Bytes b = Ac7FixtureFile(g);
         b.resize(20);
         return b;
     },
     "the file ends inside its 28-byte header, at byte 20"},
    {"cut by its last byte",
     [](Ac7Generation g) {
         Bytes b = Ac7FixtureFile(g);
         b.pop_back();
         return b;
     },
     "OTHR segment: a size of"},
    {"the file size one short",
     [](Ac7Generation g) {
         Bytes b = Ac7FixtureFile(g);
         // The bytes themselves stay whole; just the size in the header disagrees with them.
         Put16(b, 4, b.size() - 1);
         return b;
     },
     "header: a file size of"},
    {"the Elements segment one byte long",
     [](Ac7Generation g) {
         Bytes b = Ac7FixtureFile(g);
         // With one more byte the segment's stated end runs into the segment behind it, hence the
         // overlap. The size is at 4 because the marker comes first.
         Put16(b, ElementsAt + 4, Get16(b, ElementsAt + 4) + 1);
         return b;
     },
     "which overlap the Elements segment"},
    {"the intro's record one byte long",
     [](Ac7Generation g) {
         Bytes b = Ac7FixtureFile(g);
         const std::size_t record = IntroRecordAt(b);
         // The record now claims the first byte of what follows it, so one byte is left over once
         // FF 00 has closed its atoms.
         Put16(b, record + 4, Get16(b, record + 4) + 1);
         return b;
     },
     "Intro (element 1): 1 byte after its closing FF 00"},
    {"the intro's record one byte short",
     [](Ac7Generation g) {
         Bytes b = Ac7FixtureFile(g);
         const std::size_t record = IntroRecordAt(b);
         // The last byte of the closing FF 00 now lies outside the record, so the atom list seems
         // to have no end.
         Put16(b, record + 4, Get16(b, record + 4) - 1);
         return b;
     },
     "Intro (element 1): no FF 00 closes the atom list"},
    {"a further track marked FF FE, the marker's bytes the wrong way round",
     [](Ac7Generation g) {
         return Changed(g, [](Ac7Image& i) {
             // The mixer atom has two bytes for each track, so track 5 has its reference at (5 -
             // 1) * 2 = 8. FE FF in that place would be accepted as a variant; the same bytes in
             // the other order must be refused.
             Ac7Atom& mixer = i.Elements.at(0).Atoms.at(4);
             mixer.Payload.at(8) = 0xFF;
             mixer.Payload.at(9) = 0xFE;
         });
     },
     "Intro (element 1), track 5: a further track of its part with mixer reference FF FE, not FF FF"},
};

TEST(Ac7WriteBack, ADamagedFileIsRefusedWithWhatTheCheckerFinds) {
    for (Ac7Generation generation : Generations)
        for (const Damage& damage : Damages) {
            SCOPED_TRACE(std::string(damage.Name) + (generation == Ac7Generation::Six ? ", 6" : ", 12"));
            const Bytes file = damage.Make(generation);
            const Ac7FileResult result = WriteBackAc7File(file);
            EXPECT_FALSE(result.Ok());
            EXPECT_TRUE(result.Bytes.empty());
            // The write-back has to report just what the reader reports for the same bytes, in the
            // same order, so that the two cannot drift apart.
            EXPECT_EQ(result.Problems, ReadAc7(file).Problems);
            EXPECT_NE(Joined(result.Problems).find(damage.Expected), std::string::npos)
                << Joined(result.Problems);
            Ac7Image image;
            // The loader must turn the file down too, or an editor could open what the write-back
            // refuses.
            EXPECT_FALSE(LoadAc7(file, image).empty());
        }
}

// Every further track of a part marked with the two bytes given.
Bytes MarkedFurtherTracks(Ac7Generation generation, std::uint8_t first, std::uint8_t second) {
    return Changed(generation, [first, second](Ac7Image& image) {
        // Mixer atoms are walked two bytes at a time, so FF FF is matched as one track's whole
        // reference and not across two neighbours. For atoms of other types the loop condition
        // fails at once and nothing is changed.
        for (Ac7Element& element : image.Elements)
            for (Ac7Atom& atom : element.Atoms)
                for (std::size_t t = 0; atom.Type == Ac7Format::Atom::TrackMixer && t < atom.Payload.size();
                     t += 2)
                    if (atom.Payload[t] == 0xFF && atom.Payload[t + 1] == 0xFF) {
                        atom.Payload[t] = first;
                        atom.Payload[t + 1] = second;
                    }
    });
}

TEST(Ac7WriteBack, FurtherTracksMarkedFfFfOrFeFfAreReadAndWrittenFfFf) {
    for (Ac7Generation generation : Generations) {
        SCOPED_TRACE(generation == Ac7Generation::Six ? "6 elements" : "12 elements");
        const Bytes plain = Ac7FixtureFile(generation);
        const Bytes variant = MarkedFurtherTracks(generation, 0xFE, 0xFF);
        // The two checks guard the test itself: an equal size shows that marks were replaced in
        // place, and a difference shows that there was at least one to replace. Without the
        // second, the comparison with plain further down could pass without proving anything.
        ASSERT_EQ(variant.size(), plain.size());
        ASSERT_NE(variant, plain);
        const std::size_t further = generation == Ac7Generation::Six ? 3 : 6; // one per element with chords

        const Ac7Report read = ReadAc7(variant);
        EXPECT_TRUE(read.Valid()) << Joined(read.Problems);
        // The reader keeps the mark as it stood in the file and makes a note of it, not a problem.
        // The change to FF FF happens in the write-back.
        EXPECT_EQ(read.Elements.at(0).Tracks.at(4).MixerWord, Ac7Format::FurtherTrackVariant);
        EXPECT_NE(
            Joined(read.Notes).find("Intro (element 1), track 5: a further track of its part marked FE FF"),
            std::string::npos)
            << Joined(read.Notes);

        const Ac7FileResult back = WriteBackAc7File(variant);
        ASSERT_TRUE(back.Ok()) << back.Refusal;
        EXPECT_EQ(back.Bytes, plain);
        ASSERT_EQ(back.Warnings.size(), 1u);
        // The warning must begin with the count, so a wrong number such as 16 does not pass for 6,
        // as it would if the text were looked for anywhere.
        EXPECT_EQ(
            back.Warnings[0].rfind(std::to_string(further) + " further tracks of a part marked FE FF", 0), 0u)
            << back.Warnings[0];

        const Ac7FileResult same = WriteBackAc7File(plain);
        ASSERT_TRUE(same.Ok()) << same.Refusal;
        EXPECT_EQ(same.Bytes, plain);
        EXPECT_TRUE(same.Warnings.empty());
        EXPECT_TRUE(ReadAc7(plain).Notes.empty()) << Joined(ReadAc7(plain).Notes);
    }
}

struct Layout {
    const char* Name;
    // Changes a good fixture in place; the result must still be valid, with no more than a note
    // against it.
    std::function<void(Bytes&)> Apply;
    const char* Note;
};

// Layouts the writer would not make, which a keyboard may still have written: the writer would lay
// the image out again, the write-back keeps the file as it is.
const Layout Layouts[] = {
    {"the first two mixer records stored the other way round",
     [](Bytes& b) {
         // The address at byte 12 of the header leads to the MIXR segment, whose table of 4-byte
         // record addresses begins 10 bytes in. The loop swaps the first two addresses byte by
         // byte, so the table no longer runs in the order in which the records are stored.
         const std::size_t addresses = Get32(b, 12) + 10;
         for (std::size_t i = 0; i < 4; ++i)
             std::swap(b.at(addresses + i), b.at(addresses + 4 + i));
     },
     "MIXR segment: its records are not stored in table order"},
    {"four bytes after the last segment",
     [](Bytes& b) {
         b.insert(b.end(), {1, 2, 3, 4});
         // This must follow the insertion, as it stores the new length. With the old size left in
         // the header the file would be refused for that and not accepted with a note.
         Put16(b, 4, b.size());
     },
     "4 bytes after the last segment"},
};

TEST(Ac7WriteBack, AFileLaidOutUnlikeTheWritersIsWrittenBackUnchanged) {
    for (Ac7Generation generation : Generations)
        for (const Layout& layout : Layouts) {
            SCOPED_TRACE(layout.Name);
            Bytes file = Ac7FixtureFile(generation);
            layout.Apply(file);
            const Ac7Report report = ReadAc7(file);
            ASSERT_TRUE(report.Valid()) << Joined(report.Problems);
            EXPECT_NE(Joined(report.Notes).find(layout.Note), std::string::npos) << Joined(report.Notes);
            Ac7Image image;
            ASSERT_TRUE(LoadAc7(file, image).empty());
            std::string why;
            // Shows that the case is worth having: if serializing the image gave the same bytes,
            // the test could not tell a write-back that keeps the file from one that lays it out
            // again.
            EXPECT_NE(SerializeAc7(image, why), file);
            const Ac7FileResult back = WriteBackAc7File(file);
            ASSERT_TRUE(back.Ok()) << back.Refusal;
            EXPECT_EQ(back.Bytes, file);
            EXPECT_TRUE(back.Warnings.empty());
        }
}

TEST(Ac7WriteBack, AGoodFileOverSixtyFourKilobytesIsRefused) {
    const Bytes file = Changed(Ac7Generation::Twelve, [](Ac7Image& image) {
        // Each insertion adds a 3-byte event at the front until this track alone is longer than
        // 65535 bytes. A drum track has no chord table byte before its events, so adding at the
        // front keeps them in step and leaves the end of the track where it was.
        Bytes& track = image.DrumTracks.at(1);
        while (track.size() < 70000)
            track.insert(track.begin(), {0, 36, 0}); // note-offs take no time and sound nothing
    });
    // The reader accepts the long file, so the refusal below can come from the size limit and not
    // from a problem in the contents.
    ASSERT_TRUE(ReadAc7(file).Valid()) << Joined(ReadAc7(file).Problems);
    const Ac7FileResult back = WriteBackAc7File(file);
    EXPECT_FALSE(back.Ok());
    EXPECT_TRUE(back.Bytes.empty());
    EXPECT_NE(back.Refusal.find("at most 65535 bytes (64 KB)"), std::string::npos) << back.Refusal;
}

TEST(Ac7WriteBack, EveryGoodRealFileIsWrittenBackByteForByte) {
    const auto files = RealAc7Files();
    if (files.empty())
        GTEST_SKIP() << "no AC7 files at " << testing::Ac7Folder();
    std::size_t same = 0;
    std::size_t refused = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const Bytes file = FileBytes(path);
        const Ac7Report report = ReadAc7(file);
        const Ac7FileResult back = WriteBackAc7File(file);
        if (!report.Valid()) {
            EXPECT_FALSE(back.Ok());
            EXPECT_EQ(back.Problems, report.Problems);
            ++refused;
            continue;
        }
        ASSERT_TRUE(back.Ok()) << back.Refusal;
        EXPECT_TRUE(back.Warnings.empty());
        // A file that comes back different does not fail here; it is missing from the count and
        // fails the total at the end.
        same += back.Bytes == file ? 1u : 0u;
    }
    // The totals belong to one particular set of files. Adding a file to the folder or taking one
    // away means changing these numbers.
    EXPECT_EQ(same, 219u);
    EXPECT_EQ(refused, 1u); // the file that holds a CKF body
}

} // namespace
} // namespace vorelin
