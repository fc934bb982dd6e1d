#pragma once
// Plays an animator graph (data/animators/NAME.json): bool parameters, one current state per
// layer, transitions checked every frame, cross-fades, and the base layer's root motion.
//
// Time advances by deltaTime x speed (a negative speed counts as 0). While a layer cross-fades it
// reports the state it leaves as current and the one it enters as next; transitions wait until
// the fade has ended. An "any" transition never restarts the state it leads to. With
// applyRootMotion, layer 0's root motion moves the object: through the operation "move" (a Vec3
// in world space) of its component named by rootMotionTarget when it has one, otherwise by moving
// the transform. During a fade the motion of the two states is blended by the fade's progress.
//
// States' pose tracks move the parts below the object every frame. A part's rest pose is its
// local transform when the animator first poses it; a state without a track for a part holds
// that part at rest, so a fade from a state that moves it to one that does not eases it home.
// During a fade the two states' poses are blended by its progress. Later layers override the
// parts they pose. A part that is missing is skipped. A state's sounds play through the object's
// AudioSource, when it has one, as the state's time passes them.
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/Component.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class Animator : public Component {
    PB_COMPONENT(Animator)
public:
    std::string graph;  // a graph name: data/animators/<graph>.json
    float speed = 1;
    bool applyRootMotion = false;
    std::string rootMotionTarget = "CharacterController";

    static void reflect(TypeBuilder<Animator>& t);

    void update() override;
    std::string validateLoaded() const override;

    // Unknown parameters are logged and ignored; getBool reads false for them.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Switches at once, at `normalizedTime` of the state (0 its start, 1 its end, 2.5 halfway
    // through its third loop). False (and a log line) for an unknown state or layer, or when no
    // graph is bound.
    bool play(std::string_view state, int layer = 0, float normalizedTime = 0);
    bool crossFade(std::string_view state, float seconds, int layer = 0);

    // "" when there is no graph or no such layer.
    std::string currentState(int layer = 0) const;
    std::string nextState(int layer = 0) const;  // the state being faded into, or ""
    bool inTransition(int layer = 0) const;
    // Time in the current state over its length: 0.5 halfway through, 2.0 after two loops.
    float normalizedTime(int layer = 0) const;
    int layerCount() const;
    // The bound graph, loading it if the name changed; null when it cannot be loaded.
    const AnimatorGraph* graphData() const;

private:
    struct LayerPlay {
        int state = 0;
        double time = 0;
        int next = -1;  // -1 when not fading
        double nextTime = 0;
        double fade = 0;
        double fadeElapsed = 0;
    };

    bool bind() const;
    const LayerPlay* layerPlay(int layer) const;
    // Switches a layer to a state at once, or fades into it over `fade` seconds.
    void enterState(int layer, int state, double fade);
    void evaluateTransitions(int layer);
    void moveRoot(const Vec3& localDelta);
    void pose(int layer);
    void playSound(const std::string& clip);

    struct Rest {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };

    // Bound lazily, so that an animator made in code can be given its graph after it wakes.
    mutable std::shared_ptr<const AnimatorGraph> graph_;
    mutable std::string boundName_;
    mutable std::string failedName_;  // the name whose error was logged last
    mutable std::vector<char> bools_;
    mutable std::vector<LayerPlay> layers_;
    mutable std::vector<std::vector<std::string>> posed_;  // per layer: every part its states pose
    mutable std::map<std::string, Rest, std::less<>> rest_;
};

}  // namespace pb
