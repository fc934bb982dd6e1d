// Whole frames of the first house, "dum1", with nobody touching anything: the pet stands where the
// level puts it and every prop rests. `beforeJump` runs as loaded (the pet has not jumped yet, so
// its fall speed keeps growing and each move reaches further down); `afterJump` after one jump and
// its landing. The tiled runs load a scene written here from dum1: its rooms copied side by side
// 1, 2, 4 or 8 times around one level kit, so that the cost of resting content shows.
#include "SceneBench.h"
#include "level/kockaskript.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace pb;
using namespace pb::bench;

namespace {

namespace fs = std::filesystem;

// A data folder beside the shipped one whose scenes are dum1 tiled `copies` times: every room
// of dum1 (each object with children that is no prefab instance: not the level kit, nor the empty
// spawn and food points) again at 20 m steps along x, then z. The rest of the data is linked from
// the shipped folder. The folder is this process's own (other checkouts may run the benchmark at
// the same time) and goes with it.
struct TiledData {
    fs::path dir;
    explicit TiledData(int copies);
    ~TiledData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// References from one room to another ("@/room hall/...") are paths from the scene's root: in
// a copy they name the room of the same copy.
void rehome(nlohmann::json& node, const nlohmann::json& rooms, const std::string& tile) {
    if (node.is_string()) {
        const std::string& ref = node.get_ref<const std::string&>();
        if (ref.rfind("@/", 0) != 0) return;
        const std::string first = ref.substr(2, ref.find('/', 2) - 2);
        for (const nlohmann::json& room : rooms)
            if (room.value("name", "") == first) {
                node = "@/" + tile + "/" + ref.substr(2);
                return;
            }
    } else if (node.is_structured()) {
        for (nlohmann::json& child : node) rehome(child, rooms, tile);
    }
}

TiledData::TiledData(int copies)
    : dir(fs::temp_directory_path() /
          ("pawbrook-dum1x" + std::to_string(copies) + "-" + std::to_string(static_cast<long>(::getpid())))) {
    const fs::path shipped(PB_DATA_DIR);
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "scenes") fs::create_symlink(entry.path(), dir / entry.path().filename());
    std::ifstream in(shipped / "scenes" / "dum1.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json out = nlohmann::json::array();
    nlohmann::json rooms = nlohmann::json::array();
    for (const nlohmann::json& o : scene["objects"]) {
        if (o.contains("prefab") || !o.contains("children")) out.push_back(o);
        else rooms.push_back(o);
    }
    for (int i = 0; i < copies; ++i) {
        nlohmann::json tile;
        tile["name"] = "tile " + std::to_string(i);
        tile["transform"]["position"] = {20.0 * (i % 4), 0.0, 20.0 * (i / 4)};
        tile["children"] = rooms;
        rehome(tile["children"], rooms, "tile " + std::to_string(i));
        out.push_back(tile);
    }
    // What stays outside the tiles (the level kit) refers to the first copy of a room.
    if (copies > 0) rehome(out, rooms, "tile 0");
    scene["objects"] = out;
    std::ofstream(dir / "scenes" / "dum1.json") << scene.dump();
    std::ofstream(dir / "scenes" / "catalogue.json") << R"({"scenes": ["dum1"]})";
}

struct Still : SceneBench {
    kockaskript* pet = nullptr;

    Still(const std::string& dataDir, bool jump) : SceneBench(dataDir, "dum1") {
        if (!loaded) return;
        pet = engine.findObjectOfType<kockaskript>();
        if (!pet) return;
        settle(120);
        if (jump) {
            pet->skok();
            settle(240);  // up, down and landed
        }
        settle(600);  // ten seconds for the props to settle
    }
};

void run(benchmark::State& state, Still& still) {
    if (!still.pet) {
        state.SkipWithError("dum1 did not load as expected");
        return;
    }
    int frame = 0, samples = 0;
    double awakeSum = 0;
    for (auto _ : state) {
        still.engine.frame(kFrame);
        if (++frame % 16 == 0) {
            awakeSum += still.awake();
            ++samples;
        }
    }
    report(state, still, awakeSum, samples);
    state.counters["props"] = static_cast<double>(still.props.size());
}

}  // namespace

static void BM_Dum1Still(benchmark::State& state, bool jumped) {
    Still still(PB_DATA_DIR, jumped);
    run(state, still);
}
BENCHMARK_CAPTURE(BM_Dum1Still, beforeJump, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Dum1Still, afterJump, true)->Unit(benchmark::kMicrosecond);

// Tiled copies of dum1, after the pet's first jump.
static void BM_Dum1Tiled(benchmark::State& state) {
    const TiledData data(static_cast<int>(state.range(0)));
    Still still(data.dir.string(), true);
    run(state, still);
}
BENCHMARK(BM_Dum1Tiled)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
