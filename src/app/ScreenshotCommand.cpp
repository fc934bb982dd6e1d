#include "app/ScreenshotCommand.h"

#include "engine/core/Engine.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace pb::app {

void addScreenshotCommand(scenario::ScenarioRunner& runner, bool windowed) {
    using namespace scenario;
    runner.addCommand("screenshot", {1, 1, "PATH", [windowed](const ScenarioRunner&, const Args& a) -> Action {
                                         if (a[0].text.empty()) throw ScriptError("screenshot needs a PATH");
                                         const std::string given = a[0].text;
                                         if (!windowed)
                                             return [given](ScenarioRunner& r) {
                                                 r.out() << "screenshot " << given << ": no window, none taken"
                                                         << std::endl;
                                             };
                                         const std::string path = fs::absolute(given).lexically_normal().string();
                                         return [path](ScenarioRunner& r) {
                                             std::error_code ec;
                                             fs::remove(path, ec);  // an old file must not pass for this one
                                             r.engine().module<ScreenCapture>().request(path);
                                             r.runFrames(1);
                                             if (r.stopped()) return;
                                             if (fs::is_regular_file(path, ec)) r.pass();
                                             else r.fail("no file written at " + path);
                                         };
                                     }});
}

}  // namespace pb::app
