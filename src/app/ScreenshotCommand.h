#pragma once
// The scenario command `screenshot PATH`. In a window (--window) it saves the next frame drawn as
// a PNG at PATH (a relative one from the current folder) and fails the line when no file was
// written. Without a window nothing is drawn: the line says so and the script goes on, neither
// passing nor failing.
namespace pb::scenario {
class ScenarioRunner;
}

namespace pb::app {

void addScreenshotCommand(scenario::ScenarioRunner& runner, bool windowed);

}  // namespace pb::app
