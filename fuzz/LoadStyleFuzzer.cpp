// Feeds arbitrary bytes through the Load command's reading steps and on into conversion and the
// CKF image, the path every damaged or hostile style file takes, and makes the texts that are
// made on demand: the event listing's rows and the conversion log's lines.
#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "platform/UiServices.h"
#include "style/EventListing.h"
#include "style/StyleLoader.h"
#include "workspace/ConversionLog.h"
#include "workspace/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Inputs up to this size have every listing row and log line made; of larger ones, every
// SampleStep-th row and the last, and the log when it is short, so that each input stays fast.
constexpr std::size_t SmallInput = 1024;
constexpr std::size_t SampleStep = 61;
constexpr std::size_t ShortLog = 512;

// Messages are expected on damaged input; counting them keeps the text from being optimised away.
class CountingUi : public vorelin::UiServices {
public:
    void ShowMessage(const std::string& text) override {
        ++m_messages;
        m_characters += text.size();
    }
    std::size_t Messages() const { return m_messages; }

private:
    std::size_t m_messages = 0;
    std::size_t m_characters = 0;
};

// Every row the load listed can be made again, numbered as it was listed.
std::size_t MakeListing(const vorelin::Workspace& ws, std::size_t inputSize) {
    const std::size_t rows = vorelin::EventListingRowCount(ws);
    const std::size_t step = inputSize <= SmallInput ? 1 : SampleStep;
    std::size_t characters = 0;
    auto make = [&](std::size_t row) {
        const vorelin::ListingRow text = vorelin::EventListingRow(ws, row);
        if (text[0] != std::to_string(row))
            __builtin_trap();
        for (const std::string& column : text)
            characters += column.size();
    };
    for (std::size_t row = 1; row < rows; row += step)
        make(row);
    if (rows > 1)
        make(rows - 1);
    if (!vorelin::EventListingRow(ws, rows).front().empty())
        __builtin_trap();
    return characters;
}

std::size_t MakeLog(const vorelin::Workspace& ws, std::size_t inputSize) {
    if (inputSize > SmallInput && ws.ConversionLog.Lines.size() > ShortLog)
        return 0;
    std::size_t characters = 0;
    for (const std::string& line : vorelin::ConversionLogLines(ws))
        characters += line.size();
    return characters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    // A fresh workspace for every input, built where the last one was: the workspace is too large
    // for the stack under the sanitizers, and allocating it anew each time costs more than the
    // reading of a small input.
    static std::optional<vorelin::Workspace> storage;
    vorelin::Workspace& ws = storage.emplace();
    CountingUi ui;
    vorelin::ResetForLoad(ws);
    vorelin::ReadStyle(ws, ui, file);
    const std::size_t listing = MakeListing(ws, size);
    vorelin::ConvertStyle(ws, ui);
    const std::size_t log = MakeLog(ws, size);
    const auto image = vorelin::BuildCkfImage(ws, ui);
    const std::size_t problems = image ? vorelin::ReadCkf(*image).Problems.size() : 0;
    volatile std::size_t sink = ui.Messages() + problems + listing + log;
    static_cast<void>(sink);
    return 0;
}
