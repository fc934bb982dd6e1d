#pragma once
// Small effects made of primitives: bits that fly out, grow or shrink and go. A burst (rate 0)
// throws `count` bits once when the object becomes active, as a puff of dust or a balloon's
// confetti; a stream (rate above 0) keeps `rate` bits a second coming while the object is active,
// as the tongues of a flame. Each bit is a child object drawing `shape` in one of `colors`, sent
// off at `speed` (each one between half and all of it) in a direction no further than `spread`
// degrees from the object's up, pulled down by `gravity` (negative rises), and scaled from
// startSize to endSize over `lifetime` seconds, after which it is removed. Game time drives it,
// so a pause holds it.
#include "engine/core/Component.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace pb {

class Particles : public Component {
    PB_COMPONENT(Particles)
public:
    int count = 12;  // bits of a burst
    float rate = 0;  // bits a second of a stream; 0 for a burst
    float lifetime = 0.8f;
    float speed = 1;
    float spread = 180;  // degrees from up; 180 is every way
    float gravity = 0;
    float startSize = 0.05f;
    float endSize = 0;
    PrimitiveShape shape = PrimitiveShape::Sphere;
    std::vector<Color> colors{Color{1, 1, 1, 1}};
    int maxAlive = 64;  // a stream never holds more

    static void reflect(TypeBuilder<Particles>& t);

    void onEnable() override;
    void onDisable() override;
    void update() override;
    std::string validateLoaded() const override;

    int alive() const { return static_cast<int>(bits_.size()); }

private:
    struct Bit {
        GameObject* object;
        Vec3 velocity;
        float age;
    };
    void emit();
    void clear();

    std::vector<Bit> bits_;
    double owed_ = 0;  // stream bits due but not yet made
};

}  // namespace pb
