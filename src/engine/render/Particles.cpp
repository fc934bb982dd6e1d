/*
 * Spawns small primitive child objects, then moves, scales and removes them by game time.
 * onEnable() throws a burst, or leaves a stream to update(), which makes the bits that are due
 * before it ages them all and drops the expired ones. bits_ holds plain pointers, so an object's
 * destruction and the removal of its entry go together.
 */
#include "engine/render/Particles.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace pb {

PB_REGISTER(Particles);

void Particles::reflect(TypeBuilder<Particles>& t) {
    t.field("count", &Particles::count)
        .field("rate", &Particles::rate)
        .field("lifetime", &Particles::lifetime)
        .field("speed", &Particles::speed)
        .field("spread", &Particles::spread)
        .field("gravity", &Particles::gravity)
        .field("startSize", &Particles::startSize)
        .field("endSize", &Particles::endSize)
        .field("shape", &Particles::shape)
        .field("colors", &Particles::colors)
        .field("maxAlive", &Particles::maxAlive);
}

std::string Particles::validateLoaded() const {
    if (count < 0 || count > 256) return "count must lie within 0..256";
    if (!(rate >= 0) || rate > 256) return "rate must lie within 0..256 bits a second";
    if (!(lifetime > 0)) return "lifetime must be above 0";
    if (colors.empty()) return "give at least one colour";
    if (maxAlive < 1 || maxAlive > 256) return "maxAlive must lie within 1..256";
    return {};
}

void Particles::onEnable() {
    owed_ = 0;
    if (rate <= 0)
        for (int i = 0; i < count; ++i) emit();
}

void Particles::onDisable() { clear(); }

void Particles::clear() {
    for (Bit& b : bits_) engine().destroy(b.object);
    bits_.clear();
}

void Particles::emit() {
    if (static_cast<int>(bits_.size()) >= maxAlive) return;
    Random& rnd = engine().random();
    // A direction within `spread` of up, even over the cap of the sphere it allows.
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    // Area on a sphere grows evenly with height, so a uniform y gives an even spread, where a
    // uniform angle from up would crowd the bits round the middle. With spread 60, cosMax is 0.5
    // and y falls within 0.5..1.
    const float y = rnd.range(cosMax, 1.0f);
    const float around = rnd.range(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1 - y * y));
    Vec3 dir(r * std::cos(around), y, r * std::sin(around));
    GameObject* g = engine().createObject("bit", gameObject());
    auto* mesh = g->addComponent<MeshRenderer>();
    mesh->shape = shape;
    // Needs at least one colour, as validateLoaded() demands of loaded data; with none the upper
    // bound would be -1.
    mesh->color = colors[static_cast<size_t>(rnd.range(0, static_cast<int32_t>(colors.size()) - 1))];
    g->transform().setLocalScale(Vec3(startSize));
    g->transform().setLocalEulerAngles(Vec3(rnd.range(0.0f, 360.0f), rnd.range(0.0f, 360.0f), 0));
    bits_.push_back({g, dir * (speed * rnd.range(0.5f, 1.0f)), 0});
}

void Particles::update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    if (dt <= 0) return;
    if (rate > 0) {
        owed_ += rate * dt;
        // Whole bits are made and the fraction is carried over, so the rate holds at any frame
        // length: at rate 10 and dt 0.25, 2.5 are owed, two are made and 0.5 stays. A bit that
        // emit() turns down at maxAlive is paid off as well, so no backlog builds up.
        while (owed_ >= 1) {
            emit();
            owed_ -= 1;
        }
    }
    for (Bit& b : bits_) {
        b.age += dt;
        b.velocity.y -= gravity * dt;
        Transform& t = b.object->transform();
        t.setLocalPosition(t.localPosition() + b.velocity * dt);
        float u = std::min(1.0f, b.age / lifetime);
        t.setLocalScale(Vec3(std::max(0.0f, startSize + (endSize - startSize) * u)));
    }
    // A partition, unlike remove_if, keeps the expired entries whole behind the survivors, so
    // their objects can still be destroyed before the entries are erased.
    auto done = std::stable_partition(bits_.begin(), bits_.end(), [&](const Bit& b) { return b.age < lifetime; });
    for (auto it = done; it != bits_.end(); ++it) engine().destroy(it->object);
    bits_.erase(done, bits_.end());
}

}  // namespace pb
