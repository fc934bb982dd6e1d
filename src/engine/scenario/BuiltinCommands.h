#pragma once
// The scenario commands the runner starts with: seed, prefs, pref, load, spawn, frames, wait,
// timescale, call, send, set, activate, move, expect and print.
namespace pb::scenario {

class ScenarioRunner;
void addBuiltinCommands(ScenarioRunner& runner);

}  // namespace pb::scenario
