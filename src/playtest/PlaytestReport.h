#pragma once
// What a playtest run leaves behind: one line of the report table per level, and a top-down
// picture (SVG) of the path walked over the level plan with the unreachable objects marked.
#include "playtest/PlaytestBot.h"

#include <string>
#include <string_view>

namespace pb::playtest {

// The level's row: ended or not, quests done, game time, distance, jumps, presses, stuck events,
// the unreachable objects with their positions, and why it stopped when the level did not end.
std::string reportLine(std::string_view level, const BotStats& stats);
// The level seen from above under a title (the level, how the run went): the static solid boxes,
// the walkable mesh, the rooms' names, the board's quest objects (counted or not), the path, the
// start, the end, where it got stuck and the unreachable objects, with a legend.
std::string pathPicture(Engine& engine, const NavMesh* nav, const BotStats& stats, std::string_view level);

}  // namespace pb::playtest
