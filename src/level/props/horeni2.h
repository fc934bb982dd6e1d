#pragma once
// The warehouse fire: when the pet walks in, the warehouse quest advances and the fires light
// one by one, every 3 s, until all burn; 30 s after the last they go out.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class kockaskript;

class horeni2 : public Component {
    PB_COMPONENT(horeni2)
public:
    std::vector<Ref<GameObject>> ohne;  // fire objects, in lighting order
    bool done = false;
    int index = 0;
    Ref<kockaskript> kocka;

    static constexpr double kFirst = 1, kEvery = 3, kBurn = 30;

    static void reflect(TypeBuilder<horeni2>& t);
    void start() override;
    void onTriggerEnter(Collider& other) override;

    void zapal();
    void vypni();
};

}  // namespace pb
