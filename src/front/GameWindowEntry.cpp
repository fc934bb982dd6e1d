// The front-end library's entry point: the FrontEnd behind the launcher's GameWindow.
#include "front/FrontEnd.h"
#include "front/GameWindow.h"

namespace pb::front {
namespace {

// Forwards each call to the FrontEnd it owns. Only the fullscreen choice is passed on, so the
// other options, sound included, keep their defaults.
class FrontEndWindow : public GameWindow {
public:
    explicit FrontEndWindow(Engine& engine) : front_(engine) {}
    bool open(bool fullscreen, std::string& error) override {
        FrontEndOptions options;
        options.window.fullscreen = fullscreen;
        return front_.open(options, error);
    }
    void pumpEvents() override { front_.pumpEvents(); }
    bool vsync() override { return front_.window().vsync(); }

private:
    FrontEnd front_;
};

}  // namespace
}  // namespace pb::front

// The caller owns the returned object. C linkage keeps the name unmangled, so it matches
// PAWBROOK_FRONT_ENTRY.
extern "C" pb::front::GameWindow* pawbrook_make_game_window(pb::Engine& engine) {
    return new pb::front::FrontEndWindow(engine);
}
