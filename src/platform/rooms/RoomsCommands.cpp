// Scenario commands for the room service, so that scripts can drive a game process through a
// real server:
//   rooms connect VERSION | disconnect | nick NAME | create NAME [MAXPLAYERS] | join NAME |
//         joinrandom | leave | rejoin | sync on|off | queue on|off | loadlevel SCENE |
//         roomprop KEY VALUE | playerprop KEY VALUE | instantiate PREFAB [x,y,z] [NAME] |
//         destroy OBJECT | call OBJECT NAME all|others|buffered|master [VALUE...] |
//         await EXPR OP VALUE
//   room WHAT [ARGS] (expression): state, detail, connected, inroom, name, players, master,
//         actor, nickname, level, rooms, online, hosting, roomprop KEY, playerprop ACTOR KEY
#include "engine/core/Engine.h"
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/Selector.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"

#include <chrono>
#include <thread>

namespace pb::scenario {

namespace {

// An await runs at most this many frames, pausing a little before each so that other processes
// get time to answer.
constexpr int kAwaitFrames = 4000;
constexpr auto kAwaitPause = std::chrono::milliseconds(2);

RoomService& rooms(ScenarioRunner& r) { return r.engine().module<RoomService>(); }

rooms::Value wire(const Token& t) {
    auto v = toWireValue(parseLiteral(t));
    if (!v) throw ScriptError("'" + t.text + "' cannot travel as a property or call argument");
    return *v;
}

bool onOff(const Token& t) {
    if (t.text == "on") return true;
    if (t.text == "off") return false;
    throw ScriptError("expected on or off, got '" + t.text + "'");
}

void needs(const Args& a, size_t min, size_t max, const char* usage) {
    if (a.size() < min || a.size() > max) throw ScriptError(std::string("usage: rooms ") + usage);
}

rooms::Target targetOf(const Token& t) {
    if (t.text == "all") return rooms::Target::All;
    if (t.text == "others") return rooms::Target::Others;
    if (t.text == "buffered") return rooms::Target::AllBuffered;
    if (t.text == "master") return rooms::Target::Master;
    throw ScriptError("call target is all, others, buffered or master; got '" + t.text + "'");
}

// Runs the operation and reports it as failed when the service would not send it.
Action checked(std::function<bool(RoomService&)> op, std::string what) {
    return [op = std::move(op), what = std::move(what)](ScenarioRunner& r) {
        if (!op(rooms(r))) r.fail(what + " was not sent (state " + rooms::stateName(rooms(r).detailedState()) + ")");
    };
}

Action roomsCommand(const ScenarioRunner& runner, const Args& a) {
    const std::string& sub = a[0].text;
    if (sub == "connect") {
        needs(a, 2, 2, "connect VERSION");
        return checked([v = a[1].text](RoomService& s) { return s.connect(v); }, "connect");
    }
    if (sub == "disconnect") {
        needs(a, 1, 1, "disconnect");
        return [](ScenarioRunner& r) { rooms(r).disconnect(); };
    }
    if (sub == "nick") {
        needs(a, 2, 2, "nick NAME");
        return [n = a[1].text](ScenarioRunner& r) { rooms(r).setNickname(n); };
    }
    if (sub == "create") {
        needs(a, 2, 3, "create NAME [MAXPLAYERS]");
        rooms::RoomOptions o;
        o.maxPlayers = 5;
        if (a.size() == 3) {
            auto n = parseInteger(a[2].text);
            if (!n || *n < 1 || *n > 4096) throw ScriptError("MAXPLAYERS is a number 1..4096");
            o.maxPlayers = static_cast<int32_t>(*n);
        }
        o.lobbyKeys = {"MapName"};
        return checked([name = a[1].text, o](RoomService& s) { return s.createRoom(name, o); }, "create");
    }
    if (sub == "join") {
        needs(a, 2, 2, "join NAME");
        return checked([name = a[1].text](RoomService& s) { return s.joinRoom(name); }, "join");
    }
    if (sub == "joinrandom") {
        needs(a, 1, 1, "joinrandom");
        return checked([](RoomService& s) { return s.joinRandomRoom(); }, "joinrandom");
    }
    if (sub == "leave") {
        needs(a, 1, 1, "leave");
        return checked([](RoomService& s) { return s.leaveRoom(); }, "leave");
    }
    if (sub == "rejoin") {
        needs(a, 1, 1, "rejoin");
        return checked([](RoomService& s) { return s.rejoinRoom(); }, "rejoin");
    }
    if (sub == "sync" || sub == "queue") {
        needs(a, 2, 2, "sync|queue on|off");
        const bool on = onOff(a[1]);
        if (sub == "sync") return [on](ScenarioRunner& r) { rooms(r).setAutomaticallySyncScene(on); };
        return [on](ScenarioRunner& r) { rooms(r).setMessageQueueRunning(on); };
    }
    if (sub == "loadlevel") {
        needs(a, 2, 2, "loadlevel SCENE");
        return [scene = a[1].text](ScenarioRunner& r) {
            rooms(r).loadLevel(scene);
            r.runFrames(1);
        };
    }
    if (sub == "roomprop" || sub == "playerprop") {
        needs(a, 3, 3, "roomprop|playerprop KEY VALUE");
        rooms::Table t{{a[1].text, wire(a[2])}};
        if (sub == "roomprop") return checked([t](RoomService& s) { return s.setRoomProperties(t); }, "roomprop");
        return checked([t](RoomService& s) { return s.setLocalPlayerProperties(t); }, "playerprop");
    }
    if (sub == "instantiate") {
        needs(a, 2, 4, "instantiate PREFAB [x,y,z] [NAME]");
        Vec3 at(0);
        if (a.size() >= 3) {
            auto v = parseVector(a[2].text);
            if (!v || !v->toVec3()) throw ScriptError("a position is x,y,z");
            at = *v->toVec3();
        }
        std::string rename = a.size() == 4 ? a[3].text : "";
        return [prefab = a[1].text, at, rename](ScenarioRunner& r) {
            GameObject* g = rooms(r).instantiate(prefab, at, Quat(1, 0, 0, 0));
            if (!g) return r.fail("no object");
            if (!rename.empty()) g->setName(rename);
        };
    }
    if (sub == "destroy") {
        needs(a, 2, 2, "destroy OBJECT");
        return [sel = Selector::parse(a[1].text)](ScenarioRunner& r) {
            if (!rooms(r).destroy(&sel.require(r.engine()))) r.fail("not destroyed");
        };
    }
    if (sub == "call") {
        needs(a, 4, 20, "call OBJECT NAME all|others|buffered|master [VALUE...]");
        rooms::Values args;
        for (size_t i = 4; i < a.size(); ++i) args.push_back(wire(a[i]));
        return [sel = Selector::parse(a[1].text), name = a[2].text, target = targetOf(a[3]), args](ScenarioRunner& r) {
            GameObject& g = sel.require(r.engine());
            NetworkView* v = g.getComponent<NetworkView>();
            if (!v) throw ScriptError("'" + g.name() + "' has no NetworkView");
            if (!v->rpc(name, target, args)) r.fail("call not sent");
        };
    }
    if (sub == "await") {
        if (a.size() < 4) throw ScriptError("usage: rooms await EXPR OP VALUE");
        const Token& opToken = a[a.size() - 2];
        auto op = opToken.quoted ? std::nullopt : parseCompareOp(opToken.text);
        if (!op) throw ScriptError("rooms await needs EXPR OP VALUE; got '" + opToken.text + "' where OP goes");
        Evaluator eval = runner.parseExpression(Args(a.begin() + 1, a.end() - 2));
        return [eval, op = *op, expected = a.back()](ScenarioRunner& r) {
            Value actual = eval(r);
            for (int i = 0; i < kAwaitFrames && !compareValues(actual, op, parseExpected(expected, actual)); ++i) {
                std::this_thread::sleep_for(kAwaitPause);
                r.runFrames(1);
                if (r.stopped()) return;
                actual = eval(r);
            }
            if (compareValues(actual, op, parseExpected(expected, actual))) r.pass();
            else r.fail(formatValue(actual));
        };
    }
    throw ScriptError("unknown rooms command '" + sub + "'");
}

Value tableValue(const rooms::Table& t, const std::string& key) {
    auto it = t.find(key);
    return it == t.end() ? Value() : toEngineValue(it->second);
}

Evaluator roomExpression(const ScenarioRunner&, const Args& a) {
    const std::string what = a[0].text;
    auto simple = [&](std::function<Value(RoomService&)> f) -> Evaluator {
        if (a.size() != 1) throw ScriptError("room " + what + " takes no argument");
        return [f = std::move(f)](ScenarioRunner& r) { return f(rooms(r)); };
    };
    if (what == "state") return simple([](RoomService& s) { return Value(connectionStateName(s.connectionState())); });
    if (what == "detail") return simple([](RoomService& s) { return Value(rooms::stateName(s.detailedState())); });
    if (what == "connected") return simple([](RoomService& s) { return Value(s.connected()); });
    if (what == "inroom") return simple([](RoomService& s) { return Value(s.inRoom()); });
    if (what == "name") return simple([](RoomService& s) { return Value(s.roomName()); });
    if (what == "players")
        return simple([](RoomService& s) { return Value(static_cast<int32_t>(s.players().size())); });
    if (what == "master") return simple([](RoomService& s) { return Value(s.isMasterClient()); });
    if (what == "actor") return simple([](RoomService& s) { return Value(s.localActor()); });
    if (what == "nickname") return simple([](RoomService& s) { return Value(s.nickname()); });
    if (what == "level") return simple([](RoomService& s) { return Value(s.client().level()); });
    if (what == "rooms") return simple([](RoomService& s) { return Value(s.roomCount()); });
    if (what == "online") return simple([](RoomService& s) { return Value(s.playersOnline()); });
    if (what == "hosting") return simple([](RoomService& s) { return Value(s.hostingServer()); });
    if (what == "roomprop") {
        if (a.size() != 2) throw ScriptError("usage: room roomprop KEY");
        return [key = a[1].text](ScenarioRunner& r) { return tableValue(rooms(r).roomProperties(), key); };
    }
    if (what == "playerprop") {
        if (a.size() != 3) throw ScriptError("usage: room playerprop ACTOR KEY");
        auto actor = parseInteger(a[1].text);
        if (!actor) throw ScriptError("ACTOR is a number");
        return [actor = static_cast<int>(*actor), key = a[2].text](ScenarioRunner& r) {
            return tableValue(rooms(r).player(actor).props, key);
        };
    }
    throw ScriptError("unknown room value '" + what + "'");
}

void addRoomsCommands(ScenarioRunner& r) {
    r.addCommand("rooms", {1, kAnyCount, "connect|create|join|...|await ARGS", roomsCommand});
    r.addExpression("room", {1, 3, "WHAT [ARGS]", roomExpression});
}

}  // namespace

static const ScenarioExtension roomsCommands(&addRoomsCommands);

}  // namespace pb::scenario
