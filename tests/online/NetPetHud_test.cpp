// The hunger bar and the eating break on the player object that the room makes: each game shows
// them on its own pet's interface only, in the player's language, and the break's overlay, bowl
// and countdown come and go with the break.
#include "QuietLog.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "online/prenosinfa.h"
#include "shell/SavedState.h"
#include "support/RoomGames.h"

namespace pbtest {

using namespace pb;

namespace {

prenosinfa& netPet(NetworkView& v) { return *bodyView(v).gameObject()->getComponent<prenosinfa>(); }

// The hunger bar with its word and backing. The own pet's interface leaves the player object at
// the start, so it is found through the bar.
GameObject& hudOf(NetworkView& v) { return *netPet(v).foodSlider->gameObject()->parent(); }

std::string text(const Ref<UILabel>& l) { return l ? l->text : "<no label>"; }

}  // namespace

using NetPetHudTest = RoomGamesTest;

TEST_F(NetPetHudTest, EachGameShowsItsOwnPetsHungerAndEatingBreakInItsLanguage) {
    QuietLog quiet;
    const struct {
        const char* nick;
        int language;
        const char* hungry;
        const char* food;  // the food word beside the bar
        const char* firstCount;
        const char* lastCount;
    } players[] = {
        {"Ann", 0, "Your puppy is hungry. Wait until your puppy is fed.", "FOOD", "Wait: 0:10", "Wait: 0:1"},
        {"Jan", 7, "Ihr Welpe ist hungrig. Warten Sie, bis Ihr Welpe gespeist wird.", "Lebensmittel", "Warten: 0:10",
         "Warten: 0:1"},
    };
    std::vector<RoomGame*> gs;
    for (const auto& p : players) {
        const int language = p.language;
        gs.push_back(&join(p.nick, gs.empty(), [language](Engine& e) { e.prefs().setInt(keys::language, language); }));
    }
    RoomGame& ann = *gs[0];
    RoomGame& jan = *gs[1];
    const int actorA = ann.rooms().localActor(), actorJ = jan.rooms().localActor();
    ASSERT_TRUE(until([&] { return petOf(ann, actorJ) && petOf(jan, actorA); }));
    seconds(0.5);

    for (size_t i = 0; i < gs.size(); ++i) {
        SCOPED_TRACE(players[i].nick);
        RoomGame& g = *gs[i];
        RoomGame& other = *gs[1 - i];
        NetworkView& own = *petOf(g, g.rooms().localActor());
        prenosinfa& net = netPet(own);
        ASSERT_TRUE(net.foodSlider && net.GUIzrani && net.miska && net.joystick && net.joystick2 && net.skateIcon);
        ASSERT_EQ(net.casLabel.size(), 3u);
        EXPECT_TRUE(hudOf(own).activeInHierarchy()) << "the own pet's hunger bar shows";
        EXPECT_FALSE(hudOf(*petOf(g, other.rooms().localActor())).activeInHierarchy())
            << "the other pet's copy shows none";
        EXPECT_EQ(text(net.casLabel[1]), players[i].hungry);
        EXPECT_EQ(text(net.casLabel[2]), players[i].food);
        EXPECT_NEAR(net.foodSlider->value, net.jidlo / 300, 1e-6) << "the bar follows the hunger";
        EXPECT_FALSE(net.GUIzrani->activeSelf());
        net.jidlo = 2;  // starve soon
    }

    // Both starve; the break shows on each own interface, counts down, and goes.
    ASSERT_TRUE(until([&] { return netPet(*petOf(ann, actorA)).zere && netPet(*petOf(jan, actorJ)).zere; }, 60 * 4));
    seconds(0.1);
    for (size_t i = 0; i < gs.size(); ++i) {
        SCOPED_TRACE(players[i].nick);
        prenosinfa& net = netPet(*petOf(*gs[i], gs[i]->rooms().localActor()));
        EXPECT_TRUE(net.GUIzrani->activeInHierarchy()) << "the overlay";
        EXPECT_TRUE(net.miska->activeInHierarchy()) << "the bowl";
        EXPECT_FALSE(net.joystick->activeSelf()) << "the stick is frozen";
        EXPECT_EQ(text(net.casLabel[0]), players[i].firstCount);
    }
    seconds(9);
    for (size_t i = 0; i < gs.size(); ++i) {
        SCOPED_TRACE(players[i].nick);
        prenosinfa& net = netPet(*petOf(*gs[i], gs[i]->rooms().localActor()));
        EXPECT_EQ(text(net.casLabel[0]), players[i].lastCount);
        EXPECT_NEAR(net.foodSlider->value, 180.f / 300, 1e-6);
    }
    seconds(1.2);
    for (size_t i = 0; i < gs.size(); ++i) {
        SCOPED_TRACE(players[i].nick);
        prenosinfa& net = netPet(*petOf(*gs[i], gs[i]->rooms().localActor()));
        EXPECT_FALSE(net.zere);
        EXPECT_FALSE(net.GUIzrani->activeInHierarchy()) << "the overlay goes";
        EXPECT_FALSE(net.miska->activeInHierarchy());
        EXPECT_TRUE(net.joystick->activeSelf());
    }
}

}  // namespace pbtest
