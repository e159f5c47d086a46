#pragma once
// The program's own texts, byte for byte, in one place.

namespace vorelin::Texts {

inline constexpr const char* ErrorReadingFile = "Error llegint fitxer";
inline constexpr const char* CasmNotFound = "CASM section not found!";
inline constexpr const char* CopyrightCautionHead = "Caution! this style is copyrighted by:";
inline constexpr const char* CopyrightCautionTail = "Use it only if you have permission!";
inline constexpr const char* ErrorConvertingPatterns = "Error converting patterns";
inline constexpr const char* ErrorOpening = "ERROR OPENNING";
inline constexpr const char* ErrorPlaying = "ERROR PLAYING";
inline constexpr const char* LineBreak = "\r\n";
inline constexpr const char* EmptyPartName = "EMPTY";
inline constexpr const char* GridCorner = "CKF"; // the CKF grid's top-left cell

// Formats of the listings. Ticks and positions are unsigned 32-bit values, so they are printed
// with %u; for every value below 2^31 this is the same text as %d. Positions ("%.3d:%.1d:%.4d")
// are put together by PositionText.
inline constexpr const char* ChannelEmptyFormat = "Track: %d EMPTY";
inline constexpr const char* ChannelDrumsFormat = "Track: %.2d Channel: %.2d DRUMS SET %d";
inline constexpr const char* ChannelChordFormat = "Track: %.2d Channel: %.2d Chord: %s%s Ins: %s";
inline constexpr const char* GridCellFormat = "%s(%d)";

// Formats of the conversion log.
inline constexpr const char* ConvStartFormat = "delta: %.6u %.3u:%.1u:%.4u";
inline constexpr const char* ConvSeparator = "__________";
inline constexpr const char* ConvPsrFormat = "PSR- delta: %.6u %.3u:%.1u:%.4u :: %.2X %.2X";
inline constexpr const char* ConvCkfFormat = "CKF- delta: %.6u %.3u:%.1u:%.4u :: %.2X %.2X %.2X";

// Lines of the log of a CKF section's audition.
inline constexpr const char* SectionLogSeparator = "**************************";
inline constexpr const char* SectionLogFormat = "mbt: %.12s psr: %.5u %.2X %.2s%.1d v:%2X";

// Formats of the CKF layout log.
inline constexpr const char* CkfLayoutFormat = "s: %d t: %d pos: %.4X size: %d";
inline constexpr const char* CkfSizeFormat = "%.4X";
inline constexpr const char* CkfTooLargeFormat =
    "The converted patterns take %u bytes, more than the %u bytes a CKF file can hold. Nothing was saved.";

} // namespace vorelin::Texts
