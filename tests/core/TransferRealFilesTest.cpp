// Every real 12-element AC7 file, and one made by the project's own builder, sent to the keyboard
// stand-in, kept byte for byte, and read back the same: the check a user with a keyboard can run.
// The real files of the older generation are refused before anything is sent.
#include "tests/core/Ac7TestFiles.h"
#include "tests/support/TransferBench.h"
#include "transfer/DownloadSession.h"
#include "transfer/UploadSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Ac7FixtureFile;
using testing::FileBytes;
using testing::RealAc7Files;
using testing::TransferBench;

constexpr std::size_t RealTwelveElementFiles = 110;
constexpr std::size_t RealOlderFiles = 110; // 109 of 6 elements and the one that is no AC7
constexpr int UserRhythms = 50;

// Uploads file to rhythm and downloads it again on bench, expecting both to succeed unchanged.
void ExpectRoundTrip(TransferBench& bench, const Bytes& file, int rhythm) {
    UploadSession upload(file, rhythm);
    bench.Run(upload);
    ASSERT_EQ(upload.Result(), SessionResult::Succeeded) << upload.Failure();
    EXPECT_TRUE(bench.Keyboard.Slots[rhythm] == file) << "stored as sent";
    DownloadSession download(rhythm);
    bench.Run(download);
    ASSERT_EQ(download.Result(), SessionResult::Succeeded) << download.Failure();
    EXPECT_TRUE(download.Received() == file) << "read back as stored";
}

TEST(TransferRealFiles, AFileOfTheBuilderGoesAndComesBackUnchanged) {
    TransferBench bench;
    ExpectRoundTrip(bench, Ac7FixtureFile(Ac7Generation::Twelve), FirstUserRhythm);
}

TEST(TransferRealFiles, EveryRealTwelveElementFileGoesAndComesBackUnchanged) {
    const auto files = RealAc7Files();
    if (files.empty())
        GTEST_SKIP() << "no AC7 files at " << testing::Ac7Folder();
    TransferBench bench; // one keyboard, its slots used in turn and overwritten
    std::size_t sent = 0;
    std::size_t refused = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const Bytes file = FileBytes(path);
        const int rhythm = FirstUserRhythm + static_cast<int>((sent + refused) % UserRhythms);
        const TransferCheck check = CheckUpload(file, rhythm);
        if (!check.Ok()) {
            EXPECT_TRUE(check.Refusal == TransferRefusal::OtherGeneration ||
                        check.Refusal == TransferRefusal::NotAc7)
                << check.Text;
            ++refused;
            continue;
        }
        ExpectRoundTrip(bench, file, rhythm);
        ++sent;
    }
    EXPECT_EQ(sent, RealTwelveElementFiles);
    EXPECT_EQ(refused, RealOlderFiles);
}

} // namespace
} // namespace vorelin
