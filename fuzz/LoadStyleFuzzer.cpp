// Feeds arbitrary bytes through the Load command's reading steps and on into conversion and the
// CKF image, the path every damaged or hostile style file takes.
#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    // The workspace is large; keep it off the stack, where the sanitizers' padding makes it larger.
    auto ws = std::make_unique<vorelin::Workspace>();
    CountingUi ui;
    vorelin::ResetForLoad(*ws);
    vorelin::ReadStyle(*ws, ui, file);
    vorelin::ConvertStyle(*ws, ui);
    const auto image = vorelin::BuildCkfImage(*ws, ui);
    const std::size_t problems = image ? vorelin::ReadCkf(*image).Problems.size() : 0;
    volatile std::size_t sink = ui.Messages() + problems;
    static_cast<void>(sink);
    return 0;
}
