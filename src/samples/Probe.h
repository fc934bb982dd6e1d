#pragma once
// A debugging component: fields of every common kind and a few operations, so that scenes,
// scripts and tests can see the runtime at work without any game code.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace pb {

class Probe : public Component {
    PB_COMPONENT(Probe)
public:
    int count = 0;
    float value = 0;
    std::string text;
    Vec3 offset{0};
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> items;
    std::vector<std::string> labels;
    static int instances;  // class-wide: how many probes have woken

    static void reflect(TypeBuilder<Probe>& t);

    void awake() override;
    void increment() { ++count; }
    void add(int n) { count += n; }
    void scale(float f) { value *= f; }
    void say(const std::string& words);
    void setTarget(GameObject* g) { target = g; }
    void countdown(float seconds);
    void quit();

private:
    Routine countdownRoutine(float seconds);
};

}  // namespace pb
