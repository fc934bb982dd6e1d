/*
 * Keeps a list of extension functions, filled as registration objects are constructed, and runs
 * them in that order on a given runner.
 */
#include "engine/scenario/ScenarioExtensions.h"

#include <vector>

namespace pb::scenario {

namespace {
std::vector<ScenarioExtensionFn>& extensions() {
    // Created on first use, so a static object in another source file can register before this
    // file's own statics exist.
    static std::vector<ScenarioExtensionFn> list;
    return list;
}
}  // namespace

ScenarioExtension::ScenarioExtension(ScenarioExtensionFn add) { extensions().push_back(add); }

void applyScenarioExtensions(ScenarioRunner& runner) {
    for (ScenarioExtensionFn add : extensions()) add(runner);
}

}  // namespace pb::scenario
