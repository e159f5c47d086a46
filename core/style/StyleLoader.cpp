#include "style/StyleLoader.h"

#include "platform/FileIo.h"
#include "style/ByteReader.h"
#include "style/CasmReader.h"
#include "style/StyleTrackReader.h"
#include "workspace/ChannelListing.h"

#include <string>

namespace vorelin {

namespace {
constexpr std::size_t HeaderChunkSize = 14;
constexpr std::size_t TrackHeaderSize = 8;
constexpr std::size_t DivisionAt = 12;
constexpr int SelectedSectionLine = 3; // the fourth line: past the set-up sections of most styles

void ReadHeader(Workspace& ws, ByteReader& file) {
    std::uint8_t header[HeaderChunkSize] = {};
    std::uint8_t track[TrackHeaderSize] = {};
    if (!file.ReadBlock(header, sizeof header) || !file.ReadBlock(track, sizeof track)) {
        file.Skip(file.Remaining()); // too short to hold a track: every later read fails
        return;
    }
    const std::uint8_t high = header[DivisionAt];
    const std::uint8_t low = header[DivisionAt + 1];
    // The top bit of the division marks SMPTE frames instead of ticks per quarter note.
    constexpr std::uint8_t SmpteDivision = 0x80;
    if ((high & SmpteDivision) == 0) {
        ws.Ppqn = static_cast<std::uint16_t>(high * 256 + low);
        ws.LoadLog.push_back("PPQN: " + std::to_string(ws.Ppqn));
        ws.PpqnText = std::to_string(ws.Ppqn);
    } else {
        ws.SmpteDivision = true;
        ws.LoadLog.push_back("SMTP: " + std::to_string(high) + ":" + std::to_string(low));
    }
    ws.LoadLog.push_back("track 1 size: " + std::to_string(BigEndian32(track + 4)));
}

std::vector<std::uint8_t> ReadStyleFile(const std::string& path) {
    try {
        return ReadWholeFile(path, MaxStyleFileBytes);
    } catch (const FileTooLargeError& error) {
        throw FileError(path, error.Reason() + ", more than any style file can be");
    }
}

} // namespace

LoadFindings ReadStyle(Workspace& ws, UiServices& ui, const std::vector<std::uint8_t>& bytes) {
    ByteReader file(bytes);
    LoadFindings findings;
    ReadHeader(ws, file);
    findings.TrackComplete = ReadStyleTrack(ws, ui, file);
    findings.PartTableFound = ReadCasm(ws, ui, file);
    ws.SectionLineIndex =
        static_cast<int>(ws.SectionLines.size()) > SelectedSectionLine ? SelectedSectionLine : -1;
    ListSectionParts(ws);
    return findings;
}

LoadFindings LoadStyle(Workspace& ws, UiServices& ui, const std::string& path) {
    // Read before the reset: a file that cannot be opened, or cannot be a style, must not cost
    // the user the style and the CKF already in the workspace.
    return LoadStyleImage(ws, ui, path, ReadStyleFile(path));
}

LoadFindings LoadStyleImage(Workspace& ws, UiServices& ui, const std::string& path,
                            const std::vector<std::uint8_t>& file) {
    ResetForLoad(ws);
    ws.StyleFileName = path;
    ws.StylePath = path;
    return ReadStyle(ws, ui, file);
}

std::string StyleNameOf(const std::string& path) {
    // A backslash is a letter of a POSIX file name, and a folder's end only on Windows.
    const std::size_t slash = path.find_last_of(PathSeparators);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

} // namespace vorelin
