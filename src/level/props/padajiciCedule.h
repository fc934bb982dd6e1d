#pragma once
// Catches falling billboards: a sign tagged "cedule" that lands here counts once.
#include "engine/core/Component.h"

namespace pb {

class kockaskript;

class padajiciCedule : public Component {
    PB_COMPONENT(padajiciCedule)
public:
    Ref<kockaskript> kocka;  // the pet

    static void reflect(TypeBuilder<padajiciCedule>& t);
    void start() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pb
