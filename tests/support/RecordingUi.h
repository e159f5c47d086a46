#pragma once
// What the core's tests share: a UiServices that keeps every message instead of showing it and
// lets a test act inside the message pump, and workspaces as a load leaves them.
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorelin::testing {

class RecordingUi : public UiServices {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    // Kept with the others in Messages, its reason in Reasons.
    void ShowFailure(const std::string& text, const std::string& reason) override {
        Messages.push_back(text);
        Reasons.push_back(reason);
    }
    void ProcessMessages() override {
        ++ProcessMessagesCalls;
        if (OnProcessMessages) {
            const auto hook = OnProcessMessages; // the hook may replace or clear itself
            hook(ProcessMessagesCalls);
        }
    }
    void ViewChanged(View view) override { ChangedViews.push_back(view); }

    // How many times a message was shown.
    int Count(const std::string& text) const {
        return static_cast<int>(std::count(Messages.begin(), Messages.end(), text));
    }
    // How many times a view was reported changed.
    int ChangeCount(View view) const {
        return static_cast<int>(std::count(ChangedViews.begin(), ChangedViews.end(), view));
    }

    // Runs at each ProcessMessages call, with the call's number counted from 1: where a test
    // moves the clock, presses Stop, ticks Repeat or starts a second play at a chosen wait. It
    // runs again inside itself when it starts something that handles messages.
    std::function<void(int call)> OnProcessMessages;

    std::vector<std::string> Messages;
    std::vector<std::string> Reasons; // of the messages shown with ShowFailure, in order
    int ProcessMessagesCalls = 0;
    std::vector<View> ChangedViews; // in the order they were reported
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
