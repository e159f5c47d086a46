// What may be sent to a keyboard, refused before anything is sent: the user rhythm's number, the
// file's size, and that it is a sound AC7 rhythm of 12 elements.
#include "tests/core/Ac7TestFiles.h"
#include "transfer/UserRhythms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Ac7FixtureFile;
using testing::HandLaidAc7File;

TEST(TransferCheck, UserRhythmsAreSetsZeroToFortyNineOfCategoryThirtyMemoryOne) {
    // The set is the rhythm's number less 294, so 300 gives set 6 and 343 gives set 49; category
    // 30 and memory 1 stay the same across the range.
    EXPECT_EQ(UserRhythmAddress(294), (SetAddress{30, 1, 0}));
    EXPECT_EQ(UserRhythmAddress(300), (SetAddress{30, 1, 6}));
    EXPECT_EQ(UserRhythmAddress(343), (SetAddress{30, 1, 49}));
    // Each end of the range stands beside its neighbour outside it, 293 and 344, so a bound off by
    // one shows. The row -294 would expose a check that loses the sign.
    const std::pair<int, bool> numbers[] = {{0, false},  {1, false},   {293, false}, {294, true},
                                            {343, true}, {344, false}, {-294, false}};
    for (const auto& [rhythm, exists] : numbers) {
        const TransferCheck check = CheckUserRhythm(rhythm);
        EXPECT_EQ(check.Ok(), exists) << rhythm;
        EXPECT_EQ(check.Refusal, exists ? TransferRefusal::None : TransferRefusal::NoSuchRhythm) << rhythm;
        if (!exists) {
            // The enum does not tell a user which number to choose instead, so the text has to
            // give the range.
            EXPECT_NE(check.Text.find("294 to 343"), std::string::npos) << check.Text;
        }
    }
}

TEST(TransferCheck, OnlySoundTwelveElementFilesWithinTheLimitAreSent) {
    const Bytes good = Ac7FixtureFile(Ac7Generation::Twelve);
    const Bytes aczf = {'A', 'C', 'Z', 'F', 'M', 'O', 'D', 'E', 'L', 0, 0, 0, 0x10, 0, 0, 0};
    Bytes overLimit = good;
    // The padding also leaves the file's size field wrong, yet TooLarge is expected: the limit has
    // to be tested before the content. One byte fewer passes the limit, and the same padding is
    // then reported as Damaged.
    overLimit.resize(MaxAc7FileSize + 1, 0x00);
    Bytes atLimit = good;
    atLimit.resize(MaxAc7FileSize, 0x00); // the size field no longer fits: damaged, but not too large
    Bytes cut = good;
    cut.pop_back();
    struct Case {
        const char* Name;
        Bytes File;
        int Rhythm;
        TransferRefusal Refusal;
        const char* Says; // a part of the refusal's text
    };
    // Rows with a bad file go to rhythm 300, which exists, and rows with a bad number carry the
    // good file, so the refusal can't come from the other argument.
    const Case cases[] = {
        {"a good file", good, 300, TransferRefusal::None, ""},
        {"a good file to rhythm 293", good, 293, TransferRefusal::NoSuchRhythm, "no user rhythm 293"},
        {"a good file to rhythm 344", good, 344, TransferRefusal::NoSuchRhythm, "294 to 343"},
        {"65,536 bytes", overLimit, 300, TransferRefusal::TooLarge, "over 65535 bytes"},
        {"65,535 bytes", atLimit, 300, TransferRefusal::Damaged, "damaged"},
        {"a file cut by a byte", cut, 300, TransferRefusal::Damaged, "damaged"},
        {"a 6-element file made in code", Ac7FixtureFile(Ac7Generation::Six), 300,
         TransferRefusal::OtherGeneration, "another protocol"},
        {"a 6-element file laid out by hand", HandLaidAc7File(), 300, TransferRefusal::OtherGeneration,
         "6 elements"},
        {"a CKF body behind a model header", aczf, 300, TransferRefusal::NotAc7,
         "CKF keyboards use another protocol"},
        {"no AC7 at all", Bytes(100, 0x20), 300, TransferRefusal::NotAc7, "does not begin with AC07"},
        {"nothing", {}, 300, TransferRefusal::NotAc7, "not an AC7 rhythm"},
    };
    for (const Case& c : cases) {
        const TransferCheck check = CheckUpload(c.File, c.Rhythm);
        EXPECT_EQ(check.Refusal, c.Refusal) << c.Name << ": " << check.Text;
        // Ok() has to agree with Refusal in every row, so callers may test either one.
        EXPECT_EQ(check.Ok(), c.Refusal == TransferRefusal::None) << c.Name;
        EXPECT_NE(check.Text.find(c.Says), std::string::npos) << c.Name << ": " << check.Text;
    }
}

} // namespace
} // namespace vorelin
