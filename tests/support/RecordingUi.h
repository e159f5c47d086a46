#pragma once
// What the core's tests share: a UiServices that keeps every message instead of showing it,
// and workspaces as a load leaves them.
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorelin::testing {

class RecordingUi : public UiServices {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    // How many times a message was shown.
    int Count(const std::string& text) const {
        int count = 0;
        for (const std::string& message : Messages)
            count += message == text ? 1 : 0;
        return count;
    }
    std::vector<std::string> Messages;
};

// A workspace with a style image loaded into it, and the messages the load showed.
struct LoadedStyle {
    Workspace ws;
    RecordingUi ui;
};

inline std::unique_ptr<LoadedStyle> LoadBytes(const std::vector<std::uint8_t>& file) {
    auto loaded = std::make_unique<LoadedStyle>();
    ResetForLoad(loaded->ws);
    ReadStyle(loaded->ws, loaded->ui, file);
    return loaded;
}

// The time base a load of a 4/4 style leaves behind.
inline void SetFourFour(Workspace& ws, std::uint16_t ppqn = 480) {
    ws.Ppqn = ppqn;
    ws.TimeSigNum = 4;
    ws.TimeSigDen = 4;
    ws.TicksPerBar = static_cast<std::uint16_t>(4 * ppqn);
    ws.CkfTicksPerBar = 4 * CkfTicksPerQuarter;
}

} // namespace vorelin::testing
