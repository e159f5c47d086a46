/*
 * Pins the exact text of the fixed name tables, the question mark their lookup functions give for
 * an index out of range, and the conversion of Windows-1252 bytes to UTF-8. The tables hold raw
 * Windows-1252 text, so an entry with a high byte has to pass through Cp1252ToUtf8 to become
 * readable.
 */
#include "workspace/NameTables.h"
#include "workspace/Cp1252.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vorelin;

TEST(NameTables, EntriesThatDifferFromCommonSpelling) {
    EXPECT_STREQ(InstrumentNames[0], "Acoustic Grand");
    EXPECT_STREQ(InstrumentNames[127], "Gunshot");
    EXPECT_STREQ(InstrumentNames[73], "Flute ");
    EXPECT_EQ(std::strlen(InstrumentNames[52]), 14u);
    EXPECT_STREQ(InstrumentNames[52], "Choir (\"Aahs\")");
    EXPECT_STREQ(InstrumentNames[53], "Voice (\"Oohs\")");
    // The length is asserted first because the next line reads the byte at index 8, just after
    // "Pad 6 (M".
    ASSERT_EQ(std::strlen(InstrumentNames[93]), 16u);
    EXPECT_EQ(static_cast<unsigned char>(InstrumentNames[93][8]), 0x82);
    EXPECT_EQ(Cp1252ToUtf8(InstrumentNames[93]), "Pad 6 (M\u201Atallic)");
    EXPECT_STREQ(ChordNames[33], "1+2+5");
    EXPECT_EQ(std::string(NoteNames[0]) + ChordNames[0], "CMaj");
    EXPECT_STREQ(CkfSectionNames[7], "Fill In BA");
    EXPECT_STREQ(SettingHeaders[4], "Pane");
}

TEST(NameTables, IndexesOutsideATableShowAQuestionMark) {
    EXPECT_STREQ(InstrumentName(128), "?");
    EXPECT_STREQ(InstrumentName(255), "?");
    EXPECT_STREQ(NoteName(12), "?");
    EXPECT_STREQ(ChordName(34), "?");
    EXPECT_STREQ(ChordName(-1), "?");
    EXPECT_STREQ(NoteName(11), "B");
}

TEST(Cp1252, HighBytesBecomeTheirUnicodeCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xA0\xE9\xFF"), "\u20AC\u0178\u00A0\u00E9\u00FF");
    EXPECT_EQ(Cp1252ToUtf8("plain"), "plain");
    // Windows-1252 assigns no character to 0x81, so it becomes the control character with the same
    // number.
    EXPECT_EQ(Cp1252ToUtf8(std::string("\x81", 1)), "\u0081");
}

} // namespace
