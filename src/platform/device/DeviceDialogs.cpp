/*
 * Shows queued dialogs one at a time from a GUI hook, laying out the front one as a centred box
 * with a row of buttons.
 */
#include "platform/device/DeviceDialogs.h"

#include "engine/gui/Gui.h"

namespace pb {

DeviceDialogs::DeviceDialogs(Engine& engine) {
    Gui::of(engine);  // the backend's pass begins before this draws into it
    engine.hooks().guiBegin.push_back([this] { draw(); });
}

void DeviceDialogs::open(Dialog dialog) {
    if (dialog.buttons.empty()) dialog.buttons.push_back("OK");
    queue_.push_back(std::move(dialog));
}

void DeviceDialogs::draw() {
    Gui* gui = Gui::current();
    if (queue_.empty() || !gui) return;
    const Dialog& d = queue_.front();
    const float w = 640, h = 320;
    const float x = (gui->screenWidth() - w) / 2, y = (gui->screenHeight() - h) / 2;
    gui->setDepth(-1000);  // over everything the game draws
    gui->box({x, y, w, h}, d.title);
    gui->label({x + 20, y + 40, w - 40, h - 110}, d.text);
    // Leaves 20 at each side and 10 between buttons: two buttons are (640 - 40 - 10) / 2 = 295
    // wide each.
    const float bw = (w - 40 - 10 * static_cast<float>(d.buttons.size() - 1)) / static_cast<float>(d.buttons.size());
    for (size_t i = 0; i < d.buttons.size(); ++i) {
        if (!gui->button({x + 20 + static_cast<float>(i) * (bw + 10), y + h - 60, bw, 40}, d.buttons[i])) continue;
        // Taken off the queue before the callback, so `done` may open another dialog. `d` refers
        // to the removed entry from here on, hence the break.
        Dialog closed = std::move(queue_.front());
        queue_.pop_front();
        if (closed.done) closed.done(i);
        break;
    }
    gui->setDepth(0);
}

}  // namespace pb
