// One side of the remote pet's path measurement (bench/netpet_path.py runs both against one
// room server): a game paced in real time at 60 frames a second, as in a window, in a room on
// the server at 127.0.0.1:PORT.
//   owner:    makes the room, walks its pet along a square of 3 m sides at SPEED m/s from 1 s
//             on, turning at TURN degrees a second at the corners (0: sharp corners), and
//             writes its pet's true position every frame;
//   observer: joins the room and writes where it draws the owner's pet every frame.
// Each line is "T X Y Z", T on the monotonic clock (shared by the processes) in seconds.
//
// Usage: pb_netpet_path owner|observer PORT SECONDS SPEED TURN OUT_FILE
#include "RoomGames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/PlayerDamage.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace pb;
using pb::bench::petOf;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kStill = 1;   // seconds standing before the walk
constexpr float kSide = 3;     // metres
constexpr double kSetUp = 30;  // seconds for the room to come together

double monotonic() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Frames in real time, each advancing the game by the time it took, paced to 60 a second.
class Pacer {
public:
    explicit Pacer(Engine& e) : e_(e), last_(Clock::now()), next_(last_) {}
    void frame() {
        next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        std::this_thread::sleep_until(next_);
        const auto now = Clock::now();
        if (now - next_ > std::chrono::milliseconds(100)) next_ = now;  // fell behind: no catching up in a burst
        e_.frame(std::min(std::chrono::duration<double>(now - last_).count(), 0.1));
        last_ = now;
    }
    bool until(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            frame();
            if (done()) return true;
        }
        return false;
    }

private:
    Engine& e_;
    Clock::time_point last_, next_;
};

// The walk: a square of kSide, corner after corner, at `speed`, standing before `kStill`. At a turn
// rate (degrees a second) the corners are arcs of the radius that rate gives at that speed, as
// the pet's stick turns it; at 0 they are sharp.
Vec3 walked(double t, float speed, float turnRate) {
    const float r = turnRate > 0 ? std::min(speed / glm::radians(turnRate), kSide / 2) : 0;
    const float straight = kSide - 2 * r, arc = glm::half_pi<float>() * r, leg = straight + arc;
    const double d = std::max(t - kStill, 0.0) * speed;
    const int n = static_cast<int>(std::floor(d / leg));
    const auto along = static_cast<float>(d - n * leg);
    // Leg n runs from (r, 0) to (kSide - r, 0) in its own frame, then turns about (kSide - r, r)
    // onto the next leg's start.
    Vec3 local;
    if (along <= straight) {
        local = Vec3(r + along, 0, 0);
    } else {
        const float a = (along - straight) / std::max(r, 1e-6f);
        local = Vec3(kSide - r + r * std::sin(a), 0, r - r * std::cos(a));
    }
    // Each leg turns the square's frame a quarter; the corners go (0,0), (kSide,0), (kSide,kSide), (0,kSide).
    const Vec3 origin[4] = {{0, 0, 0}, {kSide, 0, 0}, {kSide, 0, kSide}, {0, 0, kSide}};
    const Vec3 ax[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    const Vec3 az[4] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
    const int q = n % 4;
    return origin[q] + ax[q] * local.x + az[q] * local.z;
}

Transform& carrier(NetworkView& v) { return v.gameObject()->transform().find("PetCarrier")->gameObject().transform(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s owner|observer PORT SECONDS SPEED TURN OUT_FILE\n", argv[0]);
        return 2;
    }
    const bool owner = std::string(argv[1]) == "owner";
    const std::string port = argv[2];
    const double seconds = std::atof(argv[3]);
    const auto speed = static_cast<float>(std::atof(argv[4]));
    const auto turn = static_cast<float>(std::atof(argv[5]));
    std::FILE* out = std::fopen(argv[6], "w");
    if (!out) return 2;
    Log::instance().setEcho(false);

    Engine e(EngineConfig{PB_DATA_DIR, owner ? 1u : 2u, true});
    e.scenes().loadCatalogue();
    e.settings().set("rooms.server", "127.0.0.1:" + port);
    e.prefs().setInt("single", 0);
    RoomService& rooms = e.module<RoomService>();
    rooms.setNickname(owner ? "Owner" : "Observer");
    Pacer pace(e);
    if (!rooms.connect(mainmenu::kGameVersion) || !pace.until([&] { return rooms.connected(); }, kSetUp)) {
        std::fprintf(stderr, "netpet_path: no connection\n");
        return 1;
    }
    if (owner) rooms.createRoom("path", mainmenu::roomOptions(), mainmenu::roomProperties(e, "dum1"));
    const bool in = pace.until(
        [&] {
            if (!owner && !rooms.inRoom() && rooms.detailedState() == rooms::ClientState::InLobby)
                for (const auto& l : rooms.roomList())
                    if (l.name == "path") rooms.joinRoom("path");
            return rooms.inRoom();
        },
        kSetUp);
    if (!in) {
        std::fprintf(stderr, "netpet_path: not in the room\n");
        return 1;
    }
    GameObject* floor = e.createObject("floor");
    floor->setTag("podlaha");
    floor->transform().setPosition(Vec3(0, -0.5f, 0));
    floor->addComponent<BoxCollider>()->size = Vec3(100, 1, 100);

    if (owner) {
        NetworkView& own = *rooms.instantiate("Player", Vec3(0), Quat(1, 0, 0, 0))->getComponent<NetworkView>();
        if (!pace.until([&] { return rooms.players().size() == 2; }, kSetUp)) return 1;
        // The observer's copy exists once it has joined: a second for it to settle.
        pace.until([] { return false; }, 1);
        const double t0 = monotonic();
        for (;;) {
            const double t = monotonic() - t0;
            if (t > seconds) break;
            carrier(own).setPosition(walked(t, speed, turn));
            const Vec3 p = carrier(own).position();
            std::fprintf(out, "%.6f %.5f %.5f %.5f\n", monotonic(), p.x, p.y, p.z);
            pace.frame();
        }
        std::fprintf(out, "end\n");
    } else {
        NetworkView* copy = nullptr;
        if (!pace.until([&] { return (copy = petOf(e, 1)) != nullptr; }, kSetUp)) return 1;
        const double t0 = monotonic();
        // Until the owner leaves, with a margin over its walk.
        while (monotonic() - t0 < seconds + 3 && rooms.players().size() == 2) {
            pace.frame();
            if (!(copy = petOf(e, 1))) break;
            const Vec3 p = carrier(*copy).position();
            std::fprintf(out, "%.6f %.5f %.5f %.5f\n", monotonic(), p.x, p.y, p.z);
        }
    }
    std::fclose(out);
    rooms.disconnect();
    pace.until([&] { return !rooms.connected(); }, 2);
    return 0;
}
