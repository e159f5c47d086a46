// Files on Windows: a path that is not UTF-8 cannot name a file there, and is refused whole
// instead of being guessed at.
#include "platform/FileIo.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

class FileIoWindowsTest : public TestFolder {};

TEST_F(FileIoWindowsTest, APathThatIsNotUtf8IsRefused) {
    const std::string path = PathUtf8(dir) + "\\caf\xE9.sty";
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "read");
        try {
            if (saving)
                WriteFileAtomically(path, {1, 2, 3});
            else
                ReadWholeFile(path);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(error.Reason(), "the name is not valid UTF-8");
        }
    }
    EXPECT_TRUE(Entries().empty());
}

} // namespace
