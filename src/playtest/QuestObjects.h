#pragma once
// What the bot knows of the pet's contacts: which objects of a level each quest counts and how a
// player makes them count (walk into it, scratch at it, press the action button at it, knock it
// down). Which objects they are is the pet's contact table (level/PetContacts) and the props.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "level/kockaskript.h"

#include <string_view>
#include <vector>

namespace pb {
class Collider;
class Engine;
}  // namespace pb

namespace pb::playtest {

enum class Approach {
    Touch,    // walk (or jump) into its volume
    Scratch,  // stand in its volume and press the scratch button
    Press,    // stand in its volume and press the action button (water cooler, till)
    Knock,    // hit it hard or push it off what it stands on
    Push,     // roll it (a ball) ahead of the pet into the goal volume that counts it
};
const char* approachName(Approach a);

// A volume's world box: the axis-aligned box around it, its centre where the bot aims.
struct Volume {
    Vec3 center{0};
    Vec3 half{0};
    float bottom() const { return center.y - half.y; }
    float top() const { return center.y + half.y; }
};
Volume volumeOf(const Collider& c);

struct QuestObject {
    Ref<GameObject> object;
    Ref<Collider> volume;  // the trigger or the body the pet must meet
    kockaskript::Quest quest;
    Approach how;
    Ref<Collider> goal;                // for Push: the trigger it is rolled into (the nearest that counts it)
    std::vector<Ref<Collider>> goals;  // and every trigger that counts it, nearest first
};

// The objects that count for the pet's open quests, in creation order.
std::vector<QuestObject> openQuestObjects(Engine& engine, kockaskript& pet);
// Whether it can still count: not hidden, renamed, untagged, broken or counted already.
bool stillCounts(const QuestObject& q, kockaskript& pet);
// Whether it has been counted (or is gone), whether or not its quest is still open.
bool counted(const QuestObject& q, kockaskript& pet);
// The quests of the pet's board that no rule here knows how to play.
std::vector<kockaskript::Quest> unplayableQuests(kockaskript& pet);
// A quest's name for reports ("Carpets").
const char* questName(kockaskript::Quest q);
// All quests the pet's board holds, in board order.
std::vector<kockaskript::Quest> boardQuests(kockaskript& pet);

}  // namespace pb::playtest
