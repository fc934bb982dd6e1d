/*
 * Moves the pet by gravity, stick and keyboard and runs its charged jump. controllerAwake takes
 * the CharacterController from the parent object, and controllerMove passes it the vertical speed
 * in moveDirection plus the stick's forward motion. A held jump fills silaSkoku in zacatekSkok;
 * skok turns that charge into jumpSpeedNew, raises skokk and skokkk and starts Jumptimer.
 * controllerLanding then copies jumpSpeedNew into moveDirection on the ground and, once the timer
 * is done and the pet is down again, clears the flags for the next jump.
 */
#include "level/kockaskript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "shell/LevelCatalogue.h"

#include <algorithm>

namespace pb {

namespace {

constexpr float kRestJumpSpeed = 6;
constexpr float kGroundedFall = -2;  // keeps the capsule pressed to the floor
constexpr float kGravityScale = -1.2f;
constexpr float kJumpTimer = 0.2f;       // a launch is not a landing for this long
constexpr float kChargeRate = 1.2f;      // charge per second while the jump is held
constexpr float kStickThreshold = 0.6f;  // above it the stick speeds the pet up
constexpr float kMinCoefficient = 1, kMaxCoefficient = 2.7f;
constexpr float kRunAnimScale = 0.8f, kRunAnimMax = 1.6f;
constexpr float kCarouselTilt = -35;
constexpr float kOnFootSpeed = 1.2f;
constexpr double kFrontColliderEvery = 0.5;

}  // namespace

void kockaskript::reflectController(TypeBuilder<kockaskript>& t) {
    t.field("joystick", &kockaskript::joystick)
        .field("skokSlider", &kockaskript::skokSlider)
        .field("SliderSkok", &kockaskript::SliderSkok)
        .field("controller", &kockaskript::controller)
        .field("silaSkoku", &kockaskript::silaSkoku)
        .field("skokk", &kockaskript::skokk)
        .field("skokkk", &kockaskript::skokkk)
        .field("skakani", &kockaskript::skakani)
        .field("skakani2", &kockaskript::skakani2)
        .field("movement", &kockaskript::movement)
        .field("jumpSpeedNew", &kockaskript::jumpSpeedNew)
        .field("gravity", &kockaskript::gravity)
        .field("moveDirection", &kockaskript::moveDirection)
        .field("speedCoefficient", &kockaskript::speedCoefficient)
        .field("accelerationSpeed", &kockaskript::accelerationSpeed)
        .field("speed", &kockaskript::speed)
        .field("jumpSpeed", &kockaskript::jumpSpeed)
        .field("trampoline", &kockaskript::trampoline)
        .field("kolotoc", &kockaskript::kolotoc)
        .field("naSkatu", &kockaskript::naSkatu)
        .field("SkateRPCStart", &kockaskript::SkateRPCStart)
        .field("kocka", &kockaskript::kocka)
        .field("rootKocka", &kockaskript::rootKocka)
        .field("skluzavkaObjekt", &kockaskript::skluzavkaObjekt)
        .field("animation", &kockaskript::animation)
        .op("zacatekSkok", &kockaskript::zacatekSkok)
        .op("skok", &kockaskript::skok)
        .op("pohyb", &kockaskript::pohyb)
        .op("pohyb2", &kockaskript::pohyb2)
        .op("RPCSkate", &kockaskript::RPCSkate);
}

void kockaskript::controllerAwake() {
    Jumptimer = DurationTimer(&engine().time(), false);
    jumpSpeedNew = kRestJumpSpeed;
    // Online the body goes back under this root after a jump on the carousel; in single play its
    // parent is cleared instead.
    if (!isSingle()) rootKocka = Ref<GameObject>(&transform().root()->gameObject());
    SkateRPCStart = true;
    invoke("RPCSkate", 0.5);
    // The capsule belongs to the parent, not the pet. Without one, controller stays null:
    // grounded() reports false and the move is skipped.
    GameObject* carrier = gameObject()->parent();
    controller = Ref<CharacterController>(carrier ? carrier->getComponent<CharacterController>() : nullptr);
    if (levelFacts(sceneName()).kind == LevelKind::Garden) {
        if (controller) {
            controller->slopeLimit = 65;
            controller->center = Vec3(0, 0.2f, 0.02f);
            controller->height = 0.45f;
        }
        if (!isSingle()) skluzavkaObjekt = Ref<GameObject>(engine().findWithTag("SkluzavkaObjekt"));
    }
}

void kockaskript::controllerStart() {
    animation = Ref<Animator>(gameObject()->getComponent<Animator>());
    if (SliderSkok) SliderSkok->setValue(silaSkoku);
    setForwardSpeed(kOnFootSpeed);
    // pauza sets the time scale to 0, so a level start has to put it back.
    engine().setTimeScale(1);
    // The front collider is off near the online garden's slide: checked twice a second.
    if (skluzavkaObjekt) invokeRepeating("predniCollider", kFrontColliderEvery, kFrontColliderEvery);
}

void kockaskript::setForwardSpeed(float factor) {
    if (joystick) joystick->setVerticalSpeed(factor);
}

// Returns the first missing piece as text, or an empty string when the four checks pass.
std::string kockaskript::controllerValidate() const {
    if (!joystick) return "joystick: no Joystick";
    if (!skokSlider) return "skokSlider: no UISlider";
    if (!kocka) return "kocka: no object";
    GameObject* carrier = gameObject()->parent();
    if (!carrier || !carrier->getComponent<CharacterController>())
        return "the pet's parent object has no CharacterController";
    return {};
}

bool kockaskript::grounded() const { return controller && controller->isGrounded(); }

void kockaskript::controllerMove() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    const Vec3 forward = transform().forward();

    // While Jumptimer runs the pet may still report ground contact, and the reset would wipe out
    // the launch speed just set. A bouncing pet is left to controllerLanding for the same reason.
    if (grounded() && Jumptimer.Done() && !trampoline) moveDirection.y = kGroundedFall;
    else moveDirection.y += gravity * kGravityScale * dt;

    // The stick's deflection in -1..1, multiplied once by the forward speed factor here: the
    // stick's own axis value has the factor in it already, and saturates at 1 / factor.
    const float v = joystick ? std::clamp(joystick->raw(JoystickAxis::Vertical), -1.0f, 1.0f) : 0.0f;
    const float factor = joystick ? joystick->verticalSpeed : 0.0f;
    // A full stick on foot gives 1 * 1.2 * 1 = 1.2 units per second at first and 1.2 * 2.7 = 3.24
    // at top speed.
    if (controller) controller->move(moveDirection * dt + forward * (v * dt * factor * speedCoefficient));

    // Pushing past 0.6 builds speed up; anything less, backwards included, lets it fall at the
    // same rate, down to 1 and no further.
    speedCoefficient += (v > kStickThreshold ? accelerationSpeed : -accelerationSpeed) * dt;
    speedCoefficient = std::clamp(speedCoefficient, kMinCoefficient, kMaxCoefficient);

    // Coefficient 1 plays the run at 0.8 and 2 at 1.6; from there to 2.7 the animation stays at
    // 1.6.
    if (animation && animation->currentState(0) == "A_run")
        animation->speed = std::min(speedCoefficient * kRunAnimScale, kRunAnimMax);

    if (const Input* in = engine().findModule<Input>()) {
        // Charges on each frame the key is held, until skokk shows that the jump has fired. A
        // release after a full charge reaches skok again, where skokkk turns it away.
        if (in->held(Key::Space) && !skokk) zacatekSkok();
        if (in->released(Key::Space) && !in->held(Key::Space)) skok();
    }
}

// Runs the jump's phases in order: landing, trampoline bounce, carousel, launch. The landing
// clears skokk before the launch test, so touching down does not start another jump.
void kockaskript::controllerLanding() {
    const bool onGround = grounded();
    if (skokk && Jumptimer.Done()) {
        if (moveDirection.y < 0 && animation) animation->setBool("JumpDown", true);
        if (onGround) {
            jumpSpeedNew = kRestJumpSpeed;
            skakani = skokk = skokkk = false;
            if (animation) {
                animation->setBool("skok", false);
                bool landingPose = animation->currentState(0) == "A_jump_idle";
                animation->setBool("JumpDown", landingPose);
                skakani2 = landingPose;
            }
        }
    }

    // Launch: the vertical speed becomes the launch speed, the horizontal part of the motion is
    // turned into the pet's frame.
    auto launch = [this] {
        Vec3 d = transform().transformDirection(Vec3(moveDirection.x, kGroundedFall, moveDirection.z));
        moveDirection = Vec3(d.x, jumpSpeedNew, d.z);
    };

    if (trampoline) {
        // Each ground contact outside the timer throws the pet up again at jumpSpeedNew, which
        // trampolineEntry has raised, until the trampoline flag drops.
        if (onGround && Jumptimer.Done()) {
            moveDirection.y = kGroundedFall;
            launch();
        } else if (animation) {
            if (moveDirection.y > 0) animation->setBool("skok", true);
            else animation->setBool("JumpDown", true);
        }
        if (onGround && animation) {
            animation->setBool("skok", false);
            animation->setBool("JumpDown", false);
        }
    }

    GameObject* body = kocka.get();
    auto tilt = [body](float x) {
        if (!body) return;
        Vec3 e = body->transform().localEulerAngles();
        body->transform().setLocalEulerAngles(Vec3(x, e.y, 0));
    };
    if (kolotoc && !skokk) {
        tilt(kCarouselTilt);
        return;
    }
    if (kolotoc && skokk) {
        if (body) {
            Transform* to = isSingle() || !rootKocka ? nullptr : &rootKocka->transform();
            body->transform().setParent(to);
        }
        logLine("kolopryc");
        tilt(0);
    } else if (!kolotoc && onGround && skokk) {
        // Repeats while the pet is still on the ground within the 0.2 s of Jumptimer; after that
        // the landing above has cleared skokk.
        launch();
    }
    if (kolotoc) tilt(kCarouselTilt);
}

// Adds 1.2 per second to the charge, so a full jump takes about 0.83 s and fires by itself at 1.
// Off the ground or with skokkk set, nothing is charged.
void kockaskript::zacatekSkok() {
    if (!grounded() || skokkk) return;
    silaSkoku += static_cast<float>(engine().time().deltaTime) * kChargeRate;
    // skok takes the charge from this slider, so it must be written before the call below.
    if (skokSlider) skokSlider->setValue(silaSkoku);
    if (SliderSkok) SliderSkok->setValue(silaSkoku);
    if (silaSkoku >= 1) {
        skok();
        if (skokSlider) skokSlider->setValue(0);
        if (SliderSkok) SliderSkok->setValue(0);
    }
}

void kockaskript::skok() {
    if (SliderSkok) SliderSkok->setValue(0);
    if (skokSlider) silaSkoku = skokSlider->value;
    skakani = true;
    // controllerLanding clears skokkk; until then a second call must stop here, or it would add to
    // jumpSpeedNew again.
    if (skokkk) return;
    skokkk = true;
    if (animation) {
        animation->play("A_jump_start");
        animation->setBool("skok", true);
    }
    skokk = true;
    Jumptimer.Run(kJumpTimer);
    const float s = silaSkoku;
    const JumpLaunch& launch = levelFacts(sceneName()).launch;
    // Added to the rest speed that a landing restores: half a charge gives 6 + base + 0.5 *
    // perCharge, both taken from the level's facts.
    jumpSpeedNew += launch.base + launch.perCharge * s;
    silaSkoku = 0;
    if (skokSlider) skokSlider->setValue(0);
}

// With naSkatu set just the flag changes; the walking animation stays as it is.
void kockaskript::pohyb() {
    movement = true;
    if (!naSkatu && animation) animation->setBool("pohyb", true);
}

void kockaskript::pohyb2() {
    movement = false;
    if (!naSkatu && animation) animation->setBool("pohyb", false);
}

}  // namespace pb
