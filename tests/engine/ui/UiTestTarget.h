#pragma once
// What the widget tests bind to: operations of every argument kind, each leaving a trace.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFile.h"

#include <string>
#include <vector>

// Every call made on any UiTestTarget, in order, as "Object.op:argument".
std::vector<std::string>& uiTestCalls();

class UiTestTarget : public pb::Component {
    PB_COMPONENT(UiTestTarget)
public:
    static void reflect(pb::TypeBuilder<UiTestTarget>& t);

    void ping() { uiTestCalls().push_back(name() + ".ping"); }
    void mark(const std::string& s) { uiTestCalls().push_back(name() + ".mark:" + s); }
    void add(int n) { uiTestCalls().push_back(name() + ".add:" + std::to_string(n)); }
    void level(float f);
    void setOn(bool b) { uiTestCalls().push_back(name() + ".on:" + (b ? "true" : "false")); }
    void follow(pb::GameObject* g) { uiTestCalls().push_back(name() + ".follow:" + (g ? g->name() : "null")); }
};

// Parses and builds scene text the way a scene switch does; "" on success, else the one error.
std::string loadUiScene(pb::Engine& engine, std::string_view json);
