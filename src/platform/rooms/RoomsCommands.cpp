// Scenario commands for the room service, so that scripts can drive a game process through a
// real server:
//   rooms connect VERSION | disconnect | nick NAME | create NAME [MAXPLAYERS] | join NAME |
//         joinrandom | leave | rejoin | sync on|off | queue on|off | loadlevel SCENE |
//         roomprop KEY VALUE | playerprop KEY VALUE | instantiate PREFAB [x,y,z] [NAME] |
//         destroy OBJECT | call OBJECT NAME all|others|buffered|master [VALUE...] |
//         await EXPR OP VALUE
//   room WHAT [ARGS] (expression): state, detail, connected, inroom, name, players, master,
//         actor, nickname, level, rooms, online, hosting, roomprop KEY, playerprop ACTOR|local KEY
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
// With 4000 frames this adds at least 8 seconds of real time before an await gives up, on top of
// what the frames themselves take.
constexpr auto kAwaitPause = std::chrono::milliseconds(2);

// Looked up from the runner each time an action or expression runs, so nothing here keeps a
// reference to the service. A name before :: is never taken for a function, so rooms::Value still
// means the namespace although this function is called rooms.
RoomService& rooms(ScenarioRunner& r) { return r.engine().module<RoomService>(); }

// Called while a command is being built, so a value that has no wire form stops the script there
// and not halfway through a run.
rooms::Value wire(const Token& t) {
    auto v = toWireValue(parseLiteral(t));
    if (!v) throw ScriptError("'" + t.text + "' cannot travel as a property or call argument");
    return *v;
}

// The match is exact: "On", "1" or "true" throws.
bool onOff(const Token& t) {
    if (t.text == "on") return true;
    if (t.text == "off") return false;
    throw ScriptError("expected on or off, got '" + t.text + "'");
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
    // The action outlives the factory call that made it, so it owns both the operation and its
    // label.
    return [op = std::move(op), what = std::move(what)](ScenarioRunner& r) {
        // The state is read after the operation has returned false, so the message shows where the
        // service stands at that moment. A true result means just that the request went out; a
        // script uses rooms await to see the outcome.
        if (!op(rooms(r))) r.fail(what + " was not sent (state " + rooms::stateName(rooms(r).detailedState()) + ")");
    };
}

// ---- the rooms commands, one each; `a` holds the arguments after the command's two words ----

Action connectCommand(const ScenarioRunner&, const Args& a) {
    return checked([v = a[0].text](RoomService& s) { return s.connect(v); }, "connect");
}

Action disconnectCommand(const ScenarioRunner&, const Args&) {
    // No result is looked at here, so this step does not report a failure of its own, unlike the
    // commands built with checked.
    return [](ScenarioRunner& r) { rooms(r).disconnect(); };
}

Action nickCommand(const ScenarioRunner&, const Args& a) {
    return [n = a[0].text](ScenarioRunner& r) { rooms(r).setNickname(n); };
}

Action createCommand(const ScenarioRunner&, const Args& a) {
    rooms::RoomOptions o;
    o.maxPlayers = 5;
    if (a.size() == 2) {
        auto n = parseInteger(a[1].text);
        // The range is tested on the parsed number before the cast to 32 bits: 1 and 4096 pass,
        // while 0, 4097 and text that is no number throw when the command is built.
        if (!n || *n < 1 || *n > 4096) throw ScriptError("MAXPLAYERS is a number 1..4096");
        o.maxPlayers = static_cast<int32_t>(*n);
    }
    o.lobbyKeys = {"MapName"};
    return checked([name = a[0].text, o](RoomService& s) { return s.createRoom(name, o); }, "create");
}

Action joinCommand(const ScenarioRunner&, const Args& a) {
    return checked([name = a[0].text](RoomService& s) { return s.joinRoom(name); }, "join");
}

Action joinRandomCommand(const ScenarioRunner&, const Args&) {
    return checked([](RoomService& s) { return s.joinRandomRoom(); }, "joinrandom");
}

Action leaveCommand(const ScenarioRunner&, const Args&) {
    return checked([](RoomService& s) { return s.leaveRoom(); }, "leave");
}

Action rejoinCommand(const ScenarioRunner&, const Args&) {
    return checked([](RoomService& s) { return s.rejoinRoom(); }, "rejoin");
}

Action syncCommand(const ScenarioRunner&, const Args& a) {
    // onOff runs in the capture, so a wrong word throws when the command is built and the action
    // holds a plain bool.
    return [on = onOff(a[0])](ScenarioRunner& r) { rooms(r).setAutomaticallySyncScene(on); };
}

Action queueCommand(const ScenarioRunner&, const Args& a) {
    return [on = onOff(a[0])](ScenarioRunner& r) { rooms(r).setMessageQueueRunning(on); };
}

Action loadLevelCommand(const ScenarioRunner&, const Args& a) {
    return [scene = a[0].text](ScenarioRunner& r) {
        rooms(r).loadLevel(scene);
        // One frame passes after the request, so the next command does not run in the same frame
        // as the load.
        r.runFrames(1);
    };
}

Action roomPropCommand(const ScenarioRunner&, const Args& a) {
    // A table of one entry: the key is taken as plain text, while the value is parsed as a
    // literal. Setting several keys takes several commands.
    rooms::Table t{{a[0].text, wire(a[1])}};
    return checked([t](RoomService& s) { return s.setRoomProperties(t); }, "roomprop");
}

Action playerPropCommand(const ScenarioRunner&, const Args& a) {
    rooms::Table t{{a[0].text, wire(a[1])}};
    return checked([t](RoomService& s) { return s.setLocalPlayerProperties(t); }, "playerprop");
}

Action instantiateCommand(const ScenarioRunner&, const Args& a) {
    Vec3 at(0);
    // The second argument is read as a position whenever it is there, so a name needs a position
    // before it: "Crate 0,1,0 Box" works, "Crate Box" throws. Without a position the object starts
    // at the origin.
    if (a.size() >= 2) {
        auto v = parseVector(a[1].text);
        if (!v || !v->toVec3()) throw ScriptError("a position is x,y,z");
        at = *v->toVec3();
    }
    std::string rename = a.size() == 3 ? a[2].text : "";
    return [prefab = a[0].text, at, rename](ScenarioRunner& r) {
        // The quaternion is given w first, so this is no rotation.
        GameObject* g = rooms(r).instantiate(prefab, at, Quat(1, 0, 0, 0));
        if (!g) return r.fail("no object");
        // The name is set after instantiate has returned, so the service is given the prefab's
        // name and not this one.
        if (!rename.empty()) g->setName(rename);
    };
}

Action destroyCommand(const ScenarioRunner&, const Args& a) {
    // The selector's text is parsed once, but the object is looked up when the action runs, so an
    // earlier command may be the one that creates it.
    return [sel = Selector::parse(a[0].text)](ScenarioRunner& r) {
        if (!rooms(r).destroy(&sel.require(r.engine()))) r.fail("not destroyed");
    };
}

Action callCommand(const ScenarioRunner&, const Args& a) {
    rooms::Values args;
    // The first three arguments are object, name and target; the rest travel in the order written.
    // With "Door Open all 5 7" the call carries 5 and 7.
    for (size_t i = 3; i < a.size(); ++i) args.push_back(wire(a[i]));
    return [sel = Selector::parse(a[0].text), name = a[1].text, target = targetOf(a[2]), args](ScenarioRunner& r) {
        GameObject& g = sel.require(r.engine());
        NetworkView* v = g.getComponent<NetworkView>();
        // An object that cannot take calls is treated as a script error, whereas a call that was
        // not sent is a failed step.
        if (!v) throw ScriptError("'" + g.name() + "' has no NetworkView");
        if (!v->rpc(name, target, args)) r.fail("call not sent");
    };
}

Action awaitCommand(const ScenarioRunner& runner, const Args& a) {
    // The expression may be several words long, so the operator is found from the end. In "room
    // players == 2" it is at index 2 and the first two words form the expression. The registered
    // minimum of three arguments keeps this index at 1 or more.
    const Token& opToken = a[a.size() - 2];
    // A quoted operator is plain text and is refused.
    auto op = opToken.quoted ? std::nullopt : parseCompareOp(opToken.text);
    if (!op) throw ScriptError("rooms await needs EXPR OP VALUE; got '" + opToken.text + "' where OP goes");
    Evaluator eval = runner.parseExpression(Args(a.begin(), a.end() - 2));
    // The expected side stays a token because parseExpected also needs the actual value, which is
    // known only at run time.
    return [eval, op = *op, expected = a.back()](ScenarioRunner& r) {
        // Evaluated once before the loop, so a condition that already holds passes without a pause
        // or a frame.
        Value actual = eval(r);
        for (int i = 0; i < kAwaitFrames && !compareValues(actual, op, parseExpected(expected, actual)); ++i) {
            std::this_thread::sleep_for(kAwaitPause);
            r.runFrames(1);
            // A stopped run leaves with neither a pass nor a failure.
            if (r.stopped()) return;
            actual = eval(r);
        }
        // The loop ends on success or on the frame limit, so the test is repeated to tell them
        // apart. A condition that comes true on the very last frame still passes; otherwise the
        // last value read is reported.
        if (compareValues(actual, op, parseExpected(expected, actual))) r.pass();
        else r.fail(formatValue(actual));
    };
}

Value tableValue(const rooms::Table& t, const std::string& key) {
    auto it = t.find(key);
    // A key that is not in the table gives an empty Value, not an error, so a script can await a
    // property that has not arrived yet.
    return it == t.end() ? Value() : toEngineValue(it->second);
}

Evaluator roomExpression(const ScenarioRunner&, const Args& a) {
    const std::string what = a[0].text;
    // Capturing by reference is fine because this helper is used only before the function returns;
    // the evaluator it makes keeps just f.
    auto simple = [&](std::function<Value(RoomService&)> f) -> Evaluator {
        // The registration allows one to three words for every WHAT, so each kind checks its own
        // count.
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
        // "local" is the game's own actor, whose number a script cannot know beforehand.
        const bool local = a[1].text == "local";
        // For "local" the 0 just gets past the check below; the evaluator asks for the actor
        // number on each evaluation instead.
        auto actor = local ? std::optional<int64_t>(0) : parseInteger(a[1].text);
        if (!actor) throw ScriptError("ACTOR is a number or local");
        return [local, actor = static_cast<int>(*actor), key = a[2].text](ScenarioRunner& r) {
            RoomService& s = rooms(r);
            return tableValue(s.player(local ? s.localActor() : actor).props, key);
        };
    }
    // Thrown while the expression is built, so a misspelt name is caught before anything is
    // evaluated.
    throw ScriptError("unknown room value '" + what + "'");
}

// The two numbers are the least and most arguments. The factories index their arguments relying on
// these limits, so lowering a minimum needs a matching check in the factory.
void addRoomsCommands(ScenarioRunner& r) {
    r.addCommand("rooms connect", {1, 1, "VERSION", connectCommand});
    r.addCommand("rooms disconnect", {0, 0, "", disconnectCommand});
    r.addCommand("rooms nick", {1, 1, "NAME", nickCommand});
    r.addCommand("rooms create", {1, 2, "NAME [MAXPLAYERS]", createCommand});
    r.addCommand("rooms join", {1, 1, "NAME", joinCommand});
    r.addCommand("rooms joinrandom", {0, 0, "", joinRandomCommand});
    r.addCommand("rooms leave", {0, 0, "", leaveCommand});
    r.addCommand("rooms rejoin", {0, 0, "", rejoinCommand});
    r.addCommand("rooms sync", {1, 1, "on|off", syncCommand});
    r.addCommand("rooms queue", {1, 1, "on|off", queueCommand});
    r.addCommand("rooms loadlevel", {1, 1, "SCENE", loadLevelCommand});
    r.addCommand("rooms roomprop", {2, 2, "KEY VALUE", roomPropCommand});
    r.addCommand("rooms playerprop", {2, 2, "KEY VALUE", playerPropCommand});
    r.addCommand("rooms instantiate", {1, 3, "PREFAB [x,y,z] [NAME]", instantiateCommand});
    r.addCommand("rooms destroy", {1, 1, "OBJECT", destroyCommand});
    // 19 leaves room for 16 values after the object, name and target.
    r.addCommand("rooms call", {3, 19, "OBJECT NAME all|others|buffered|master [VALUE...]", callCommand});
    r.addCommand("rooms await", {3, kAnyCount, "EXPR OP VALUE", awaitCommand});
    r.addExpression("room", {1, 3, "WHAT [ARGS]", roomExpression});
}

}  // namespace

// Constructing this object hands over the function that registers the commands; nothing else here
// calls it.
static const ScenarioExtension roomsCommands(&addRoomsCommands);

}  // namespace pb::scenario
