#pragma once
// The constant display texts, in the program's 8-bit code page.

namespace vorelin {

extern const char* const InstrumentNames[128];
extern const char* const NoteNames[12];
extern const char* const ChordNames[34];
extern const char* const CkfSectionNames[10];
extern const char* const CkfPartNames[5];
extern const char* const SettingHeaders[11];

// Damaged files carry bytes past the end of a table; those show this text.
inline constexpr const char* UnknownName = "?";

const char* InstrumentName(int program);
const char* NoteName(int pitchClass);
const char* ChordName(int chordType);

} // namespace vorelin
