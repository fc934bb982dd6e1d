#pragma once
// What a service outside the scene puts over the whole screen or beside it (a full-screen panel
// with a countdown and a close action, labelled boxes), for a window front end to draw above
// everything else. Filled each frame on the main thread by whoever owns the content; headless
// nothing draws it.
#include "engine/core/Engine.h"
#include "engine/gui/Rect.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pb {

struct OverlayPanel {
    std::string title;            // the panel's own text, e.g. what it stands for
    double secondsLeft = 0;       // countdown shown beside the close button; 0 or less: done
    std::function<void()> close;  // what the close button does
};

struct OverlayBox {
    std::string label;
    Rect rect;            // on the reference screen
    bool filled = false;  // content has arrived; before that the box is drawn empty
};

class Overlays : public EngineModule {
public:
    explicit Overlays(Engine&) {}

    std::optional<OverlayPanel> panel;
    std::vector<OverlayBox> boxes;

    // Set by a front end that draws the panel's close button, so the owner leaves closing to it.
    void setCloseDrawn(bool on) { closeDrawn_ = on; }
    bool closeDrawn() const { return closeDrawn_; }

private:
    bool closeDrawn_ = false;
};

}  // namespace pb
