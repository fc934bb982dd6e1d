/*
 * Records the operations called on the test component in one shared list and loads scene text into
 * an engine, so a test can compare the calls made with the ones it expects.
 */
#include "UiTestTarget.h"

#include <fmt/format.h>

PB_REGISTER(UiTestTarget);

std::vector<std::string>& uiTestCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void UiTestTarget::reflect(pb::TypeBuilder<UiTestTarget>& t) {
    t.op("ping", &UiTestTarget::ping)
        .op("mark", &UiTestTarget::mark)
        .op("add", &UiTestTarget::add)
        .op("level", &UiTestTarget::level)
        .op("setOn", &UiTestTarget::setOn)
        .op("follow", &UiTestTarget::follow);
}

void UiTestTarget::level(float f) { uiTestCalls().push_back(fmt::format("{}.level:{}", name(), f)); }

std::string loadUiScene(pb::Engine& engine, std::string_view json) {
    pb::PrefabLibrary prefabs("/nonexistent-prefabs");
    std::string error;
    auto scene = pb::parseSceneText(json, "ui.json", prefabs, error);
    if (!scene) return error;
    engine.beginBuild();
    // beginBuild has already run at this point, so a failure must abandon the build before the
    // error is returned.
    if (!pb::buildScene(engine, *scene, prefabs, error)) {
        engine.abandonBuild();
        return error;
    }
    engine.finishBuild();
    return {};
}
