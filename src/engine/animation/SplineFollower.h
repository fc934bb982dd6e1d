#pragma once
// Moves its object along a path of world points at `speed` units per second while enabled. The
// path is a uniform Catmull-Rom curve through every point; `loop` closes it (last point back to
// the first) and goes round for ever, otherwise the follower stops at the last point.
// `progress` is the fraction of the path's length covered, 0..1; writing it jumps there.
// `path` is the object that shows the path in the scene (its marker or line), for whoever shows
// and hides the path with the follower; the follower itself neither reads nor moves it.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class SplineFollower : public Component {
    PB_COMPONENT(SplineFollower)
public:
    std::vector<Vec3> points;
    float speed = 1;
    bool loop = false;
    bool faceForward = false;  // turn the object towards its direction of travel
    float progress = 0;
    Ref<GameObject> path;

    static void reflect(TypeBuilder<SplineFollower>& t);

    void start() override;
    void update() override;
    std::string validateLoaded() const override;

    // The point at a fraction of the path's length, and the path's length (both measured along a
    // table of samples, so they agree with each other).
    Vec3 pointAt(float fraction) const;
    float length() const;
    bool finished() const { return !loop && progress >= 1; }

private:
    void rebuild() const;
    Vec3 curve(int segment, float t) const;
    int segmentCount() const;

    // Arc-length table, rebuilt whenever the points or the loop flag change.
    mutable std::vector<Vec3> builtPoints_;
    mutable bool builtLoop_ = false;
    mutable std::vector<float> distances_;  // cumulative length at each sample
    mutable std::vector<Vec3> samples_;
};

}  // namespace pb
