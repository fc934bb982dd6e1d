/*
 * Runs a balloon's two endings, popping and flying away, and its return. uleti() sets leti, which
 * makes update() lift the body until hide() clears it, puts the body back and schedules Unhide().
 * vybuchh() hides the body at once and schedules Unhide() only online, so in single play a pop
 * brings no return. Both endings remove the tag, and Unhide() restores it together with the body.
 */
#include "level/props/balonekBum.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(balonekBum);

void balonekBum::reflect(TypeBuilder<balonekBum>& t) {
    t.field("skryt", &balonekBum::skryt)
        .field("vybuch", &balonekBum::vybuch)
        .field("spawn", &balonekBum::spawn)
        .field("leti", &balonekBum::leti)
        .op("vybuchh", &balonekBum::vybuchh)
        .op("uleti", &balonekBum::uleti)
        .op("hide", &balonekBum::hide)
        .op("Unhide", &balonekBum::Unhide);
}

void balonekBum::vybuchh() {
    gameObject()->setTag("Untagged");
    showObject(skryt.get(), false);
    showObject(vybuch.get(), true);
    if (GameObject* burst = vybuch.get()) {
        if (auto* sound = burst->getComponent<AudioSource>()) sound->play();
    }
    if (!singlePlay(engine())) invoke("Unhide", kPoppedOnline);
}

void balonekBum::uleti() {
    leti = true;
    invoke("hide", kFlight);
}

void balonekBum::update() {
    if (!leti) return;
    if (GameObject* body = skryt.get())
        body->transform().translate(Vec3(0, kRiseSpeed * static_cast<float>(engine().time().deltaTime), 0), true);
    stopAnimation();
}

void balonekBum::hide() {
    gameObject()->setTag("Untagged");
    showObject(skryt.get(), false);
    leti = false;
    // The flight moved the body away from its parent; without this reset it would reappear where
    // the rise ended.
    if (GameObject* body = skryt.get()) body->transform().setLocalPosition(Vec3(0));
    // Counted from uleti(), the balloon is back after 10 + 120 = 130 s in single play and after 10
    // + 35 = 45 s online.
    invoke("Unhide", singlePlay(engine()) ? kBackSingle : kBackOnline);
}

void balonekBum::Unhide() {
    stopAnimation();
    gameObject()->setTag("Balonek");
    showObject(skryt.get(), true);
}

void balonekBum::stopAnimation() {
    if (auto* anim = gameObject()->getComponent<Animation>()) anim->setEnabled(false);
}

}  // namespace pb
