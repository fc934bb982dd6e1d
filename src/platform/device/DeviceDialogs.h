#pragma once
// The dialogs the device puts over the game in a window (the rate pop-up, the share sheet, a
// notification that fell due): one at a time, first come first shown, drawn at the start of each
// GUI pass on top of the game's own; a button closes it and reports which. Headless runs have no
// dialogs: the services log and answer by themselves.
#include "engine/core/Engine.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pb {

class DeviceDialogs : public EngineModule {
public:
    struct Dialog {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;  // at least one
        std::function<void(size_t button)> done;
    };

    explicit DeviceDialogs(Engine& engine);
    void open(Dialog dialog);
    size_t pending() const { return queue_.size(); }

private:
    void draw();
    std::deque<Dialog> queue_;
};

}  // namespace pb
