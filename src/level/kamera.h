#pragma once
// The camera dolly, on a camera whose parent follows the pet. In the market, where shelves stand
// close together, it slides the camera in along its placed offset so that it never ends up
// behind a solid: a line from the parent to where the camera would rest finds the nearest one.
// Outside the market it leaves the camera's offset as placed. The line starts at the parent, so
// the rig places the parent clear of the floor (at the pet's head, say): a parent on the floor
// finds the floor at once and keeps the camera at its minimum.
//
// In the market the dolly owns the camera: a CameraBoom on the same object is switched off at
// start, so the two never both place the camera (elsewhere the boom keeps its job).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

class kamera : public Component {
    PB_COMPONENT(kamera)
public:
    float minDistance = 0.55f;  // nearest allowed distance; kShelfMinDistance among shelves
    float maxDistance = 0.6f;   // preferred distance
    float smooth = 3;           // approach rate per second
    Vec3 dollyDir{0, 0, -1};    // unit direction of the camera's local offset
    float distance = 0;         // current target distance

    static constexpr float kOpenMinDistance = 0.55f;
    static constexpr float kShelfMinDistance = 0.35f;

    static void reflect(TypeBuilder<kamera>& t);
    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    bool market_ = false;
    int shelves_ = 0;  // "regaly" volumes the camera is in: overlapping shelves keep it close
};

}  // namespace pb
