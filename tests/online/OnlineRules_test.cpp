// The rules of the room and the lobby on their own: the clock's text, the ranking, food places
// and intervals, the winner text, the nickname, the lobby's lines and the notice feed's lines.
#include "menu/mainmenu.h"
#include "online/RoomMultiplayerMenu.h"
#include "online/WhoKilledWho.h"
#include "online/WorkerMenu.h"

#include <gtest/gtest.h>

namespace pbtest {

using namespace pb;

namespace {

// With kills empty the player gets no "Kills" property at all, which is not the same as a stored
// 0: the ranking cases below treat a missing score as equal to whatever it is compared with.
RoomPlayer player(int actor, const std::string& nick, std::optional<int> kills) {
    RoomPlayer p;
    p.actor = actor;
    p.nickname = nick;
    if (kills) p.props["Kills"] = int32_t{*kills};
    return p;
}

// Joins the nicknames with single spaces and none in front, so that a whole ranking compares as
// one string; an empty room gives "".
std::string order(const std::vector<RoomPlayer>& players) {
    std::string s;
    for (const RoomPlayer& p : players) s += (s.empty() ? "" : " ") + p.nickname;
    return s;
}

}  // namespace

TEST(RoomClock, TextRoundsUpToWholeSeconds) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{600, "10:00"}, {59.2f, "01:00"}, {0, "00:00"}, {0.01f, "00:01"}, {61, "01:01"}, {125.5f, "02:06"}};
    // Rounding comes before the split into minutes and seconds: 59.2 becomes 60 and so "01:00",
    // not "00:60", and 125.5 becomes 126, which is 2 minutes and 6 seconds.
    for (const auto& c : cases) EXPECT_EQ(RoomMultiplayerMenu::clockText(c.seconds), c.text) << c.seconds;
}

TEST(RoomClock, RemainingCountsFromTheReferenceTime) {
    // The arguments are the start, the time now and the length of the round: 600 - (160 - 100) =
    // 540.
    EXPECT_FLOAT_EQ(RoomMultiplayerMenu::remaining(100, 160, 600), 540);
    EXPECT_FLOAT_EQ(RoomMultiplayerMenu::remaining(100, 700, 600), 0);
    // A joiner that took 0 for the start on a server up for an hour would be over at once.
    EXPECT_LT(RoomMultiplayerMenu::remaining(0, 3600, 600), 0);
}

// Since a missing score equals every other, equality does not carry over: in "no score in between"
// both 1 and 5 equal the gap, yet 5 beats 1. The expected "a b c" therefore depends on which pairs
// the sort compares as well as on the scores, and another sort algorithm could change it.
TEST(RoomRanking, ByScoreWithTiesAndMissingScoresInTheServicesOrder) {
    const struct {
        const char* name;
        std::vector<RoomPlayer> players;
        const char* ranked;
    } cases[] = {
        {"best first", {player(1, "a", 1), player(2, "b", 5), player(3, "c", 3)}, "b c a"},
        {"ties keep order", {player(1, "a", 2), player(2, "b", 7), player(3, "c", 2), player(4, "d", 2)}, "b a c d"},
        {"all equal", {player(1, "a", 0), player(2, "b", 0), player(3, "c", 0)}, "a b c"},
        {"no score compares equal", {player(1, "a", std::nullopt), player(2, "b", 9)}, "a b"},
        {"no score in between", {player(1, "a", 1), player(2, "b", std::nullopt), player(3, "c", 5)}, "a b c"},
        {"one", {player(1, "a", 4)}, "a"},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        // rankPlayers sorts in place and the cases are const, so each case ranks a copy.
        std::vector<RoomPlayer> p = c.players;
        RoomMultiplayerMenu::rankPlayers(p);
        EXPECT_EQ(order(p), c.ranked) << c.name;
    }
    // The result is the second score minus the first, 8 - 3 = 5, so a positive value puts the
    // second player ahead. Swapping the operands would rank the worst first.
    EXPECT_EQ(RoomMultiplayerMenu::compareScore(player(1, "a", 3), player(2, "b", 8)), 5);
    // A missing score on one side is enough for 0; it is not read as a score of zero, which would
    // give -3 here.
    EXPECT_EQ(RoomMultiplayerMenu::compareScore(player(1, "a", 3), player(2, "b", std::nullopt)), 0);
}

TEST(RoomFood, IntervalPerMap) {
    const struct {
        const char* scene;
        float seconds;
    } cases[] = {{"market", 7}, {"dum1MPZahrada", 7}, {"dum1", 25}, {"dum7", 25}, {"kancelare", 25}};
    // Both intervals are whole numbers that a float holds exactly, so plain equality is enough.
    for (const auto& c : cases) EXPECT_EQ(RoomMultiplayerMenu::foodInterval(c.scene), c.seconds) << c.scene;
}

TEST(RoomFood, ShiftedOnXAndZOnly) {
    // These coordinates and their shifted results are exact in binary, which lets the vectors be
    // compared without a tolerance. The height, 0.75, must come through unchanged in each case.
    const Vec3 p{3.5f, 0.75f, -2};
    EXPECT_EQ(RoomMultiplayerMenu::foodPosition(p, -1, 0), Vec3(2.5f, 0.75f, -2));
    EXPECT_EQ(RoomMultiplayerMenu::foodPosition(p, 0, -1), Vec3(3.5f, 0.75f, -3));
    EXPECT_EQ(RoomMultiplayerMenu::foodPosition(p, -1, -1), Vec3(2.5f, 0.75f, -3));
}

TEST(RoomResult, WinnerTextFollowsTheNicknameDirectly) {
    EXPECT_EQ(RoomMultiplayerMenu::winnerText("DOG 12"), "DOG 12 is Winner... Restarting");
}

TEST(RoomResult, WhyTheRoomWasLeftInThePlayersLanguage) {
    EXPECT_EQ(RoomMultiplayerMenu::connectionLostText(0), "CONNECTION TO THE SERVER LOST");
    EXPECT_EQ(RoomMultiplayerMenu::connectionLostText(1), "СОЕДИНЕНИЕ С СЕРВЕРОМ ПОТЕРЯНО");
    EXPECT_EQ(RoomMultiplayerMenu::roomClosedText(7), "DER RAUM WURDE GESCHLOSSEN");
    // Language indices run from 0 to 9, and each of them must have both texts.
    for (int l = 0; l < 10; ++l) {
        EXPECT_FALSE(RoomMultiplayerMenu::connectionLostText(l).empty()) << l;
        EXPECT_FALSE(RoomMultiplayerMenu::roomClosedText(l).empty()) << l;
    }
    // 10 is the first index past the languages and gives an empty text.
    EXPECT_EQ(RoomMultiplayerMenu::roomClosedText(10), "");
}

TEST(LobbyNickname, SpacesGoAndAnEmptyNameGetsANumber) {
    const struct {
        const char* typed;
        const char* clean;
    } cases[] = {{"Rex", "Rex"}, {"Big Rex 2", "BigRex2"}, {" x ", "x"}, {"", "Player 500"}, {"   ", "Player 500"}};
    // Spaces are removed before the test for an empty name, so "   " falls back just as "" does.
    // The fallback "Player 500" keeps its own space, so it must not pass through the removal
    // again. The quotes in the failure message make a blank name visible.
    for (const auto& c : cases) EXPECT_EQ(mainmenu::cleanNickname(c.typed, 500), c.clean) << '"' << c.typed << '"';
}

TEST(LobbyTexts, CountdownAndOnlineLinePerLanguage) {
    EXPECT_EQ(WorkerMenu::countdownLine(0, 30), "TIME TO CHOOSE ROOM: 30");
    EXPECT_EQ(WorkerMenu::countdownLine(7, 12), "ZEITRAUM ZU WAHLEN: 12");
    // The counts go in as plain numbers and the wording does not adapt to them, hence "1 rooms".
    EXPECT_EQ(WorkerMenu::onlineLine(0, 3, 1), "3 users are online in 1 rooms.");
    EXPECT_EQ(WorkerMenu::onlineLine(1, 4, 2), "4 пользователи находятся в оперативном режиме 2 номера.");
    EXPECT_EQ(WorkerMenu::onlineLine(9, 0, 0), "0 utilisateurs sont en ligne 0 pieces.");
    EXPECT_EQ(WorkerMenu::onlineLine(10, 3, 1), "") << "no line outside the ten languages";
    EXPECT_EQ(WorkerMenu::onlineLine(-1, 3, 1), "");
    EXPECT_EQ(WorkerMenu::notConnectedText(0), "   Not connected. Please connect to WIFI");
    // 20 is the last value that still offers creating a room, so this pair fixes both sides of the
    // limit.
    EXPECT_TRUE(WorkerMenu::offersCreate(20));
    EXPECT_FALSE(WorkerMenu::offersCreate(21));
}

TEST(NoticeFeed, ASixthLinePushesOutTheOldest) {
    std::vector<WhoKilledWho::WhoKillWho> lines;
    // Six lines go into a feed that holds five: p1 is dropped, and p2 to p6 stay with the oldest
    // in front.
    for (int i = 1; i <= 6; ++i) {
        WhoKilledWho::WhoKillWho l;
        l.killer = "p" + std::to_string(i);
        WhoKilledWho::append(lines, l);
    }
    // Stops the test on a wrong size, because front and back on an empty vector are undefined.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front().killer, "p2");
    EXPECT_EQ(lines.back().killer, "p6");
}

TEST(NoticeFeed, ColoursByModeAndTeam) {
    const Color cyan{0, 1, 1, 1}, yellow{1, 0.92f, 0.016f, 1}, white{1, 1, 1, 1};
    const struct {
        const char* mode;
        const char* team;
        Color killer, killed;
    } cases[] = {{"DM", "", cyan, cyan},
                 {"DM", "TEAM B", cyan, cyan},
                 {"TDM", "", white, white},
                 {"TDM", "TEAM A", cyan, yellow},
                 {"TDM", "TEAM B", yellow, cyan}};
    for (const auto& c : cases) {
        // The team in the case is compared with "TEAM A": a match gives the killer cyan and the
        // killed yellow, another team swaps the two, and an empty team leaves both white. In "DM"
        // the team has no effect and both names are cyan.
        const auto l = WhoKilledWho::makeLine("a", "b", "left", c.team, c.mode, "TEAM A", cyan, yellow);
        EXPECT_EQ(l.killerColor, c.killer) << c.mode << " " << c.team;
        EXPECT_EQ(l.killedColor, c.killed) << c.mode << " " << c.team;
        EXPECT_EQ(l.timer, 30) << "each line shows for 30 s";
    }
}

}  // namespace pbtest
