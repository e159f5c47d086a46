// vorelin-cli convert: Load, "Convert now!" and "Save CKF" for each style, as the window does them,
// writing only what the program's own CKF checker accepts. The batch of either format is
// ConvertBatch's; this is what the CKF format plugs into it.
#include "ckf/CkfFile.h"
#include "ckf/CkfWriter.h"
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/ConvertBatch.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "convert/KeyboardReadiness.h"
#include "convert/SectionAssignment.h"
#include "style/StyleLoader.h"
#include "workspace/NameTables.h"
#include "workspace/Workspace.h"

#include <array>
#include <memory>
#include <optional>

namespace vorelin::cli {

namespace {

using Grid = std::array<std::array<std::string, CkfParts>, CkfSections>;

// The CKF grid's part cells (UTF-8) and the bar counts of its sections; empty for a style that
// was never loaded.
class CkfGridReport : public FormatReport {
public:
    Grid Cells;
    int PatternBars[CkfSections] = {};

    void AppendLines(std::string& out) const override {
        for (int j = 0; j < CkfSections; ++j) {
            const int bars = PatternBars[j];
            out.append("  ").append(CkfSectionNames[j]).append(" (").append(std::to_string(bars));
            out.append(bars == 1 ? " bar):" : " bars):");
            for (int p = 0; p < CkfParts; ++p) {
                const std::string& cell = Cells[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)];
                out.append(p == 0 ? " " : " | ")
                    .append(CkfPartNames[p])
                    .append(" ")
                    .append(cell.empty() ? "-" : TerminalText(cell));
            }
            out += '\n';
        }
    }

    void AddMembers(nlohmann::ordered_json& line) const override {
        line["grid"] = Cells;
        line["pattern_bars"] = PatternBars;
    }
};

std::unique_ptr<CkfGridReport> GridOf(const Workspace& ws) {
    auto grid = std::make_unique<CkfGridReport>();
    for (int j = 0; j < CkfSections; ++j) {
        for (int p = 0; p < CkfParts; ++p)
            grid->Cells[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)] =
                Utf8(ws.GridCells[j + 1][p + 1]);
        grid->PatternBars[j] = ws.PatternBars[j];
    }
    return grid;
}

// The file "Save CKF" would write of the loaded style, when it is a style and the checker passes
// the file; otherwise nothing, with the reason in report.Error.
std::optional<std::vector<std::uint8_t>> CheckedFile(Workspace& ws, MessageLog& log,
                                                     const LoadFindings& found, ConvertReport& report) {
    if (!found.TrackComplete) {
        report.Error = report.Input + ": " + UnreadableStyleText() + "; nothing was written";
        return std::nullopt;
    }
    if (!found.PartTableFound)
        report.Warnings.push_back(NoPartTableText());
    ConvertStyle(ws, log);
    if (const std::string refusal = AllRestsRefusal(ws, found.PartTableFound); !refusal.empty()) {
        report.Error = report.Input + ": " + Utf8(refusal) + "; nothing was written";
        return std::nullopt;
    }
    CkfFileResult file = CkfFileOf(ws, log);
    if (!file.Ok()) {
        report.Problems = Utf8(file.Problems);
        report.Error = report.Input + ": " + OneLine(file.Refusal) + "; nothing was written";
        return std::nullopt;
    }
    for (const ReadinessWarning& warning : KeyboardReadiness(ws))
        report.Warnings.push_back(Utf8(warning.Text));
    return std::move(file.Bytes);
}

class CkfConvertFormat : public ConvertFormat {
public:
    explicit CkfConvertFormat(const ConvertOptions& options)
        : m_timing(options.Timing == "exact" ? CkfTiming::Exact : CkfTiming::PerGap) {}

    std::string FileNameOf(const std::string& input) const override { return PresetCkfFileName(input); }

    std::unique_ptr<FormatReport> EmptyDetails() const override { return std::make_unique<CkfGridReport>(); }

    // The load starts from a fresh workspace, so one workspace serves every style a thread
    // converts, with the same result as a workspace of its own.
    std::optional<std::vector<std::uint8_t>> Convert(Workspace& ws, ConvertReport& report) const override {
        MessageLog log;
        ws.Timing = m_timing; // a load keeps it
        // A style that cannot be read leaves the workspace as it was: nothing of it is reported.
        const LoadFindings found = LoadStyle(ws, log, report.Input);
        auto file = CheckedFile(ws, log, found, report);
        report.Messages = Utf8(log.Messages);
        report.Details = GridOf(ws);
        return file;
    }

private:
    CkfTiming m_timing;
};

} // namespace

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
    CatchInterrupts();
    if (WantsAc7(options))
        return RunAc7Convert(options, out, err);
    return RunConvertBatch(options, CkfConvertFormat(options), out, err);
}

} // namespace vorelin::cli
