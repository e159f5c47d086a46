/*
 * Turns the workspace into CKF bytes that may be written, or into a reason why not. The build's
 * messages pass through KeptMessages, which shows each one at once and keeps its text for the
 * refusal. The image is then read back, and its bytes are handed out only when that finds no
 * problem.
 */
#include "ckf/CkfFile.h"

#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "workspace/TextFormat.h"

namespace vorelin {

namespace {

// Passes every message on, and keeps them: a refusal says which message the build showed.
class KeptMessages : public UiServices {
public:
    explicit KeptMessages(UiServices& ui) : m_ui(ui) {}
    void ShowMessage(const std::string& text) override {
        m_ui.ShowMessage(text);
        Text += (Text.empty() ? "" : "\r\n") + text;
    }
    void ProcessMessages() override { m_ui.ProcessMessages(); }
    void ViewChanged(View view) override { m_ui.ViewChanged(view); }

    std::string Text; // every message shown, one a line

private:
    UiServices& m_ui;
};

} // namespace

CkfFileResult CkfFileOf(Workspace& ws, UiServices& ui) {
    CkfFileResult result;
    KeptMessages kept(ui);
    auto image = BuildCkfImage(ws, kept);
    if (!image) {
        // A build without streams stops silently; Shown then stays false, and the refusal is the
        // only notice.
        result.Shown = !kept.Text.empty();
        result.Refusal = result.Shown ? "the converted patterns do not fit a CKF file (\"" + kept.Text + "\")"
                                      : std::string("no CKF file can be made of it");
        return result;
    }
    CkfReport report = ReadCkf(*image);
    if (!report.Valid()) {
        result.Refusal = Format("the CKF file it gives has %zu %s", report.Problems.size(),
                                report.Problems.size() == 1 ? "problem" : "problems");
        // Moved only after the text above has counted the problems.
        result.Problems = std::move(report.Problems);
        return result;
    }
    result.Bytes = std::move(*image);
    return result;
}

} // namespace vorelin
