#pragma once
// A UiServices that keeps every message instead of showing it.
#include "platform/UiServices.h"

#include <string>
#include <vector>

namespace vorelin::testing {

class RecordingUi : public UiServices {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    std::vector<std::string> Messages;
};

} // namespace vorelin::testing
