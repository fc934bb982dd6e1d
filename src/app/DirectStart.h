#pragma once
// What the game's own paths into a level do before it loads, for the starts that skip them: the
// command line's --scene and a script's `load`. The menu's level buttons save single play; the
// lobby leaves online play saved while the game is in a room. A level started directly is played
// alone unless the game is in a room, whatever an earlier run left saved.
#include <string>
#include <string_view>

namespace pb {
class Engine;
class SceneManager;
}

namespace pb::app {

// The catalogue's name for a scene given by name or build index.
std::string sceneName(const SceneManager& scenes, const std::string& name);

// Saves single play when `scene` (a name or a build index) is a level and the game is in no room.
void prepareDirectStart(Engine& engine, std::string_view scene);

// The frame time the window's loop hands the game: none while a full-screen ad covers the window,
// as a device holds an app behind one, so that nothing plays on unseen under it.
double windowFrameTime(Engine& engine, double realDelta);

}  // namespace pb::app
