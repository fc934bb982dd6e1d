#include "playtest/PlaytestReport.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace pb::playtest {

namespace {

constexpr float kPixelsPerMetre = 40;
constexpr float kMargin = 0.5f;    // metres around the plan
constexpr float kOverhead = 1.8f;  // boxes starting higher than this are left out
constexpr float kTitleBand = 48;   // pixels above the plan for the title
constexpr float kLegendBand = 36;  // pixels under the plan for the legend
constexpr float kLegendWidth = 1060;
constexpr float kFloorTop =
    0.05f;  // a box whose top is this low is a floor  // the legend's width: the picture is at least this wide

// Names go into the picture as text.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string position(const Vec3& p) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z); }

// The solid boxes nothing moves: walls, floors and furniture.
std::vector<Volume> staticBoxes(Engine& engine) {
    std::vector<Volume> out;
    for (GameObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy()) continue;
        for (BoxCollider* box : obj->getComponents<BoxCollider>()) {
            if (!box->enabled() || box->isTrigger) continue;
            auto* rb = obj->getComponentInParent<Rigidbody>();
            if (rb && !rb->isKinematic) continue;
            const Volume v = volumeOf(*box);
            if (v.bottom() > kOverhead) continue;  // ceilings and lintels would hide the plan
            out.push_back(v);
        }
    }
    return out;
}

// A room of the level: a root object named "room ..." and the extent of its floor.
struct Room {
    std::string name;
    float minX, maxZ;
};

// The floor boxes under an object and its children: their west and north edges.
void floorExtent(const GameObject& obj, float& minX, float& maxZ, bool& found) {
    for (BoxCollider* box : obj.getComponents<BoxCollider>()) {
        if (box->isTrigger) continue;
        const Volume v = volumeOf(*box);
        if (v.top() > kFloorTop) continue;
        minX = std::min(minX, v.center.x - v.half.x);
        maxZ = std::max(maxZ, v.center.z + v.half.z);
        found = true;
    }
    for (Transform* child : obj.transform().children()) floorExtent(child->gameObject(), minX, maxZ, found);
}

std::vector<Room> rooms(Engine& engine) {
    std::vector<Room> out;
    for (GameObject* obj : engine.allObjects()) {
        if (obj->parent() || !obj->activeInHierarchy() || !obj->name().starts_with("room ")) continue;
        float minX = std::numeric_limits<float>::max(), maxZ = -minX;
        bool found = false;
        floorExtent(*obj, minX, maxZ, found);
        if (found) out.push_back({obj->name().substr(5), minX, maxZ});
    }
    return out;
}

}  // namespace

std::string reportLine(std::string_view level, const BotStats& s) {
    std::string unreachable;
    for (const UnreachableObject& u : s.unreachable)
        unreachable +=
            fmt::format("{}{} ({}) at {}", unreachable.empty() ? "" : "; ", u.name, u.quest, position(u.position));
    if (unreachable.empty()) unreachable = "none";
    return fmt::format("| {} | {} | {} / {} | {:.1f} | {:.1f} | {} | {} | {} | {} | {} |", level,
                       s.ended ? "yes" : "no", s.questsDone, s.questsTotal, s.gameTime, s.distance, s.jumps, s.presses,
                       s.stuck, unreachable, s.ended ? "" : s.reason);
}

std::string pathPicture(Engine& engine, const NavMesh* nav, const BotStats& stats, std::string_view level) {
    const std::vector<Volume> boxes = staticBoxes(engine);
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    auto grow = [&](float x, float z) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    };
    for (const Volume& b : boxes) {
        grow(b.center.x - b.half.x, b.center.z - b.half.z);
        grow(b.center.x + b.half.x, b.center.z + b.half.z);
    }
    for (const Vec3& p : stats.path) grow(p.x, p.z);
    if (minX > maxX) minX = minZ = maxX = maxZ = 0;
    minX -= kMargin;
    minZ -= kMargin;
    maxX += kMargin;
    maxZ += kMargin;
    // Seen from above with north (+z) up: x to the right, z upwards, below a title band.
    auto px = [&](float x) { return (x - minX) * kPixelsPerMetre; };
    auto pz = [&](float z) { return kTitleBand + (maxZ - z) * kPixelsPerMetre; };
    const float width = std::max(px(maxX), kLegendWidth);
    const float planBottom = pz(minZ);
    const float height = planBottom + kLegendBand;
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" viewBox=\"0 0 {0:.0f} "
        "{1:.0f}\" "
        "font-family=\"sans-serif\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#fbf7ee\"/>\n",
        width, height);
    // The title: the level and how the run went.
    std::string outcome =
        stats.ended ? fmt::format("ended after {:.1f} s of game time", stats.gameTime) : "did not end: " + stats.reason;
    svg += fmt::format(
        "<text x=\"8\" y=\"20\" font-size=\"16\" font-weight=\"bold\" fill=\"#202020\">{} — {}</text>\n"
        "<text x=\"8\" y=\"38\" font-size=\"12\" fill=\"#404040\">quests {} / {}, {:.1f} m walked, {} jumps, {} "
        "presses, {} stuck events, {} unreachable</text>\n",
        escaped(level), escaped(outcome), stats.questsDone, stats.questsTotal, stats.distance, stats.jumps,
        stats.presses, stats.stuck, stats.unreachable.size());
    // Tall things darker: a floor is pale, a wall is dark.
    std::vector<Volume> sorted = boxes;
    std::sort(sorted.begin(), sorted.end(), [](const Volume& a, const Volume& b) { return a.top() < b.top(); });
    for (const Volume& b : sorted) {
        const float shade = std::clamp(b.top() / 2.5f, 0.0f, 1.0f);
        const int grey = static_cast<int>(225 - 150 * shade);
        svg +=
            fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"rgb({},{},{})\"/>\n",
                        px(b.center.x - b.half.x), pz(b.center.z + b.half.z), 2 * b.half.x * kPixelsPerMetre,
                        2 * b.half.z * kPixelsPerMetre, grey, grey, grey);
    }
    if (nav) {
        for (const auto& loop : nav->polygonOutlines()) {
            std::string pts;
            for (const Vec3& p : loop) pts += fmt::format("{:.1f},{:.1f} ", px(p.x), pz(p.z));
            svg += fmt::format(
                "<polygon points=\"{}\" fill=\"#7fc97f\" fill-opacity=\"0.25\" stroke=\"#4a9a4a\" "
                "stroke-opacity=\"0.35\" stroke-width=\"0.5\"/>\n",
                pts);
        }
    }
    // The rooms' names, at the north-west corner of each room's floor.
    for (const Room& r : rooms(engine)) {
        svg += fmt::format(
            "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\" font-style=\"italic\" fill=\"#606060\">{}</text>\n",
            px(r.minX) + 4, pz(r.maxZ) + 14, escaped(r.name));
    }
    // A label stays inside the picture: near the east edge it runs to the west of its mark.
    auto label = [&](float x, float y, std::string_view text, const char* colour) {
        const bool west = x + 9 + 6.5f * static_cast<float>(text.size()) > width;
        return fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"{}\"{}>{}</text>\n",
                           west ? x - 9 : x + 9, y - 4, colour, west ? " text-anchor=\"end\"" : "", escaped(text));
    };
    // The board's quest objects: filled when they counted, hollow when they did not.
    for (const TargetMark& t : stats.targets) {
        svg += fmt::format(
            "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\" stroke=\"#b06000\" "
            "stroke-width=\"1.5\"/>\n",
            px(t.position.x), pz(t.position.z), t.counted ? "#f0a030" : "none");
    }
    if (!stats.path.empty()) {
        std::string pts;
        for (const Vec3& p : stats.path) pts += fmt::format("{:.1f},{:.1f} ", px(p.x), pz(p.z));
        svg += fmt::format(
            "<polyline points=\"{}\" fill=\"none\" stroke=\"#2255cc\" stroke-width=\"1.5\" stroke-opacity=\"0.8\"/>\n",
            pts);
        const Vec3 a = stats.path.front(), b = stats.path.back();
        svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"6\" fill=\"#22aa44\"/>\n", px(a.x), pz(a.z));
        svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"6\" fill=\"#2255cc\"/>\n", px(b.x), pz(b.z));
    }
    // Where it made no progress and backed off.
    for (const Vec3& p : stats.stuckAt)
        svg += fmt::format("<path d=\"M{:.1f},{:.1f} l6,10 l-12,0 z\" fill=\"#ff8c00\" stroke=\"#804000\"/>\n", px(p.x),
                           pz(p.z) - 6);
    std::vector<Vec3> labelled;  // where names already stand: one more at the same place goes under
    for (const UnreachableObject& u : stats.unreachable) {
        const float x = px(u.position.x);
        float y = pz(u.position.z);
        float below = 0;
        for (const Vec3& l : labelled)
            if (std::abs(l.x - x) < 60 && std::abs(l.y + below - y) < 12) below += 12;
        labelled.emplace_back(x, y, 0);
        svg += fmt::format(
            "<path d=\"M{0:.1f},{1:.1f} l12,12 m0,-12 l-12,12\" transform=\"translate(-6,-6)\" "
            "stroke=\"#d02020\" stroke-width=\"3\"/>\n",
            x, y);
        svg += label(x, y + below, u.name, "#d02020");
    }
    // The legend, under the plan.
    const float ly = planBottom + 22;
    svg += fmt::format(
        "<g font-size=\"11\" fill=\"#303030\">\n"
        "<circle cx=\"14\" cy=\"{0:.1f}\" r=\"6\" fill=\"#22aa44\"/><text x=\"24\" y=\"{1:.1f}\">start</text>\n"
        "<circle cx=\"74\" cy=\"{0:.1f}\" r=\"6\" fill=\"#2255cc\"/><text x=\"84\" y=\"{1:.1f}\">end</text>\n"
        "<line x1=\"120\" y1=\"{0:.1f}\" x2=\"150\" y2=\"{0:.1f}\" stroke=\"#2255cc\" stroke-width=\"2\"/>"
        "<text x=\"156\" y=\"{1:.1f}\">path</text>\n"
        "<circle cx=\"204\" cy=\"{0:.1f}\" r=\"4\" fill=\"#f0a030\" stroke=\"#b06000\" stroke-width=\"1.5\"/>"
        "<text x=\"214\" y=\"{1:.1f}\">quest object counted</text>\n"
        "<circle cx=\"344\" cy=\"{0:.1f}\" r=\"4\" fill=\"none\" stroke=\"#b06000\" stroke-width=\"1.5\"/>"
        "<text x=\"354\" y=\"{1:.1f}\">not counted</text>\n"
        "<path d=\"M434,{2:.1f} l6,10 l-12,0 z\" fill=\"#ff8c00\" stroke=\"#804000\"/>"
        "<text x=\"446\" y=\"{1:.1f}\">stuck, backed off</text>\n"
        "<path d=\"M550,{3:.1f} l12,12 m0,-12 l-12,12\" stroke=\"#d02020\" stroke-width=\"3\"/>"
        "<text x=\"568\" y=\"{1:.1f}\">unreachable</text>\n"
        "<rect x=\"650\" y=\"{3:.1f}\" width=\"14\" height=\"12\" fill=\"#7fc97f\" fill-opacity=\"0.5\"/>"
        "<text x=\"670\" y=\"{1:.1f}\">walkable</text>\n"
        "<text x=\"730\" y=\"{1:.1f}\">grey: solids, darker = taller; north up; 1 m = {4:.0f} px</text>\n"
        "</g>\n",
        ly, ly + 4, ly - 6, ly - 6, kPixelsPerMetre);
    svg += "</svg>\n";
    return svg;
}

}  // namespace pb::playtest
