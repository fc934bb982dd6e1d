// The pet's level set-up and quest board: the level kind, dressing from saved state, the board's
// captions in ten languages, the Russian board, the Christmas countdown and the completion test.
#include "level/kockaskript.h"

#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"
#include "platform/rooms/NetworkView.h"
#include "shell/LevelCatalogue.h"
#include "shell/SavedState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pb {

namespace {

// The enumerators index kPrefixes, kBoardRows, kBoardQuests and kRussianLayouts, so their order
// must match the order of the entries in those tables. kBoards is the table size and not a board.
enum Board { House, Garden, Market, Offices, kBoards };
// A language is a plain index, and the saved setting is used directly as one. The order is that of
// the array in fixedLabels: ENG, RU, BRA, ESP, TUR, POL, ITA, GER, IND, FRA.
constexpr int kLanguages = 10;
constexpr int kRussian = 1;
// The widest board sets the row count. The house board has five rows, so the sixth place in its
// tables is filler and must not be read as a quest.
constexpr int kRows = 6;
constexpr double kPopupTime = 3;  // the quest-done popup hides itself after this long

using Prefixes = std::array<std::string_view, kRows>;
// Caption prefixes by board, language and row. Russian has none: its captions live in the
// Russian board's labels.
constexpr std::array<std::array<Prefixes, kLanguages>, kBoards> kPrefixes{{
    {{
        // House: carpets, mice, vases, food, armchairs
        {"SCRATCH CARPETS:  ", "MICE CAUGHT:  ", "VASES DESTROID:  ", "MESS FOOD:  ", "SCRATCH ARMCHAIR:  "},
        {},
        {"TAPETES RISCO:  ", "RATOS TRAVADO:  ", "BASES DESTRUIDAS:  ", "ALIMENTOS CONFUSAO:  ",
         "POLTRONAS SCRATCH:  "},
        {"ALFOMBRAS SCRATCH:  ", "CAPTURADO RATONES:  ", "BASES DESTRUIDAS:  ", "ALIMENTOS LIO:  ",
         "SILLONES SCRATCH:  "},
        {"KARALAMA HALI:  ", "FARELER YAKALANDI:  ", "BAZLAR IMHA:  ", "KARISIKLIK GIDA:  ", "KARALAMA KOLTUK:  "},
        {"DYWANY SCRATCH:  ", "MYSZY ZLAPANY:  ", "PODSTAWY ZNISZCZONE:  ", "BALAGAN ZYWNOSCI:  ",
         "FOTEL NA ZARYSOWANIA:  "},
        {"TAPPETI E VINCI:  ", "TOPI CATTURATI:  ", "BASI DISTRUTTE:  ", "CIBO MENSA:  ", "POLTRONA ZERO:  "},
        {"KRATZEN TEPPICHE:  ", "MAUSE GEFANGEN:  ", "BASEN ZERSTORT:  ", "CHAOS ESSEN:  ", "KRATZEN SESSEL:  "},
        {"AWAL KARPET:  ", "TIKUS TERTANGKAP:  ", "BASA HANCUR:  ", "BERANTAKAN MAKANAN:  ", "AWAL KURSI:  "},
        {"TAPIS A GRATTER:  ", "SAURIS ATTRAPE:  ", "BASES DETRUITES:  ", "NOURRITURE DU MESS:  ",
         "FAUTEUIL A GRATTER:  "},
    }},
    {{
        // Garden: balls from slides, balloons, carousel rides, food, trampoline, ball pool
        {"PUSH BALLS FROM SLIDES:  ", "POP BALLOONS:  ", "RIDE ON CAROUSEL:  ", "MESS FOOD:  ", "JUMP ON TRAMPOLINE:  ",
         "PUSH BALLS TO POOL:  "},
        {},
        {"EMPUJAR LAS BOLAS DE DESLIZA:  ", "ESTALLAR LOS GLOBOS:  ", "MONTAR EN \u00CBL CARRUSEL:  ",
         "ALIMENTOS CONFUSAO:  ", "SALTAR EN EL TRAMPOLIN:  ", "EMPUJAR LAS BOLAS A LA PISCINA:  "},
        {"EMPUJAR LAS BOLAS DE SLIDES:  ", "BALOES POP:  ", "PASSEIO NO CARROSSEL:  ", "ALIMENTOS LIO:  ",
         "SALTAR NO TRAMPOLIM:  ", "EMPURRAR BOLAS PARA A PISCINA:  "},
        {"SLAYTLAR TOPLARI ITMEK:  ", "POP BALONLAR:  ", "ATLIKARINCA BINMEK:  ", "KARISIKLIK GIDA:  ",
         "TRAMPLEN ATLAMA:  ", "HAVUZ TOPU ITMEK:  "},
        {"WCISNAC KULKI ZE ZJEZDZALNIAMI:  ", "BALONY POP:  ", "JEZDZIC NA KARUZELI:  ", "BALAGAN ZYWNOSCI:  ",
         "SKAKAC NA TRAMPOLINIE:  ", "POPCHNAC PILKE DO BASENU:  "},
        {"SPINGERE LE PALLE DA DIAPOSITIVE:  ", "PALLONCINI POP:  ", "CAVALCARE SUL CAROSELLO:  ", "CIBO MENSA:  ",
         "SALTARE SUL TRAMPOLINO:  ", "SPINGERE LA SFERA DI METTERE IN COMUNE:  "},
        {"PUSHKUGELN VON DIAS:  ", "KNALBALLONE:  ", "FAHRT AUF KARUSSELL:  ", "CHAOS ESSEN:  ",
         "SPRINGEN AUF TRAMPOLIN:  ", "PUSH BALL POOL:  "},
        {"MENDORONG BOLA DARI SLIDE:  ", "BALON POP:  ", "NAIK KORSEL:  ", "BERANTAKAN MAKANAN:  ",
         "MELOMPAT DI TRAMPOLIN:  ", "MENDORONG BOLA KE POOL:  "},
        {"POUSSER DES BALLES DE DIAPOSITIVES:  ", "BALLONS POP:  ", "MONTER SUR LE CARROUSEL:  ",
         "NOURRITURE DU MESS:  ", "SAUTER SUR LE TRAMPOLINE:  ", "POUSSER LA BALLE A LA PISCINE:  "},
    }},
    {{
        // Market: money, mice, billboards, trash cans, poles, secret food
        {"GET MONEY:  ", "MICE CAUGHT:  ", "KNOCK BILLBOARD:  ", "KNOCK TRASHCAN:  ", "KNOCK POLE:  ",
         "SECRET FOOD:  "},
        {},
        {"OBTENER DINERO:  ", "RATOS TRAVADO:  ", "GOLPEE LA CARTELERA:  ", "GOLPEE EL BOTE DE BASURA:  ",
         "GOLPEE CAMPO:  ", "ALIMENTOS SECRETA:  "},
        {"OBTER DINHEIRO:  ", "CAPTURADO RATONES:  ", "BATER BILLBOARD:  ", "BATE LATA DE LIXO:  ", "CAMPO DE BATER:  ",
         "ALIMENTOS SEGRADO:  "},
        {"PARA ALMAK:  ", "FARELER YAKALANDI:  ", "BILLBOARD VURMAK:  ", "COP TENEKESI CALMAK:  ", "ALAN VURMAK:  ",
         "GIZLI GIDA:  "},
        {"DOSTAC PIENIADZE:  ", "MYSZY ZLAPANY:  ", "PUK BILLBOARD:  ", "PUK KOSZA:  ", "DOMINA POLE:  ",
         "SEKRET ZYWNOSCI:  "},
        {"OTTENERE I SOLDI:  ", "TOPI CATTURATI:  ", "BATTERE CARTELLONE:  ", "BATTERE CESTINO:  ", "BATTERE CAMPO:  ",
         "CIBO SEGRETO:  "},
        {"BEKOMMEN GELD:  ", "MAUSE GEFANGEN:  ", "KLOPFEN PLAKATWAND:  ", "KLOPFEN MULLEIMER:  ", "KLOPFEN FELD:  ",
         "GEHEIMNIS ESSEN:  "},
        {"MENDAPAT UANG:  ", "TIKUS TERTANGKAP:  ", "MENGETUK BILLBOARD:  ", "MENGETUK SAMPAH:  ", "MENGETUK BIDANG:  ",
         "MAKANAN RAHASIA:  "},
        {"OBTENIR DE LARGENT:  ", "SAURIS ATTRAPE:  ", "FRAPPER PANNEAU:  ", "FRAPPER POUBELLE:  ", "FRAPPER CHAMP:  ",
         "NOURRITURE SECRETE:  "},
    }},
    {{
        // Offices: water, spiders, monitors, printers, armchairs, warehouse
        {"OPEN WATER:  ", "SPIDER KILLED:  ", "DESTROY MONITORS:  ", "DESTROY PRINTERS:  ", "SCRATCH ARMCHAIR:  ",
         "BURN WAREHOUSE:  "},
        {},
        {"AGUAS ABERTAS:  ", "ARANHA MATADA:  ", "DESTRUIR O MONITORES:  ", "DESTRUIR IMPRESSORAS:  ",
         "POLTRONAS SCRATCH:  ", "QUEIMAR O ARMAZEM:  "},
        {"AGUA ABIERTA:  ", "ARANA ASESINADA:  ", "DESTRUIR EL MONITORES:  ", "DESTRUIR IMPRESORAS:  ",
         "SILLONES SCRATCH:  ", "QUEMAR EL ALMACEN:  "},
        {"ACIK SU:  ", "OLUMSEN OLDUREN:  ", "TAHLIYE MONITORLERI:  ", "YAZICILARI YOK ET:  ", "KARALAMA KOLTUK:  ",
         "DEPOYU YAKMAK:  "},
        {"OTWARTA WODA:  ", "PAJAK ZABIJANY:  ", "ZNISZCZYC MONITORY:  ", "ZNISZCZYC DRUKARKI:  ",
         "FOTEL NA ZARYSOWANIA:  ", "SPALIC MAGAZYN:  "},
        {"ACQUA APERTA:  ", "RAGNO UCCISO:  ", "DISTRUGGERE IL MONITORS:  ", "DISTRUGGERE LE STAMPANTI:  ",
         "POLTRONA ZERO:  ", "BRUCIARE IL MAGAZZINO:  "},
        {"OFFENES WASSER:  ", "SPINNE GETOTET:  ", "MONITORE ZERSTOREN:  ", "DRUCKER ZERSTOREN:  ", "KRATZEN SESSEL:  ",
         "DAS LAGER BRENNEN:  "},
        {"PERAIRAN TERBUKA:  ", "LABA-LABA TERBUNUH:  ", "HANCURKAN MONITOR:  ", "MENGHANCURKAN PRINTER:  ",
         "AWAL KURSI:  ", "MEMBAKAR GUDANG:  "},
        {"EAU LIBRE:  ", "ARAIGNEE TUEE:  ", "DETRUIRE LES MONITEURS:  ", "DETRUIRE LES IMPRIMANTES:  ",
         "FAUTEUIL A GRATTER:  ", "BRULER L ENTREPOT:  "},
    }},
}};
// This is the true number of rows on each board. Loops over a board stop here and not at kRows,
// which keeps the house board's sixth filler entry out of captions and searches.
constexpr std::array<int, kBoards> kBoardRows{5, 6, 6, 6};

using Quest = kockaskript::Quest;

// Every quest: its fields, the board that names it, its row there and its Russian label pair.
struct QuestRow {
    // These are pointers to members, so one table serves any kockaskript instance. counter,
    // maximum and done apply them to this.
    int kockaskript::*count;
    int kockaskript::*max;
    bool kockaskript::*done;
    Board board;
    // One row number serves every board that lists the quest, so a shared quest must stand at the
    // same row on each: Mice at 1 on House and Market, Food at 3 on House and Garden, Armchairs at
    // 4 on House and Offices.
    int row;
    // Both are indices into questyRU, one label for the "count / max" text and one for the
    // caption. Vases, for example, use label 2 for the count and label 7 for the caption.
    int ruCount, ruCaption;
};
// The size is taken from Warehouse, which therefore has to stay the last enumerator of Quest. A
// quest added after it would fall outside the table.
constexpr int kQuests = static_cast<int>(Quest::Warehouse) + 1;
// The lines must follow the enumerator order of Quest, because rowOf indexes by the enumerator's
// value and nothing compares the two. A missing line would still compile and leave null member
// pointers in the last entry.
const std::array<QuestRow, kQuests> kQuestRows{{
    {&kockaskript::koberce, &kockaskript::koberceMax, &kockaskript::koberceDone, House, 0, 0, 5},
    {&kockaskript::mysi, &kockaskript::mysiMax, &kockaskript::mysiDone, House, 1, 1, 6},
    {&kockaskript::vases, &kockaskript::maxVases, &kockaskript::vaseDone, House, 2, 2, 7},
    {&kockaskript::food, &kockaskript::foodMax, &kockaskript::foodDone, House, 3, 3, 8},
    {&kockaskript::armchair, &kockaskript::armchairMax, &kockaskript::armChairDone, House, 4, 4, 9},
    {&kockaskript::ballActual, &kockaskript::ballMax, &kockaskript::ballDone, Garden, 0, 0, 10},
    {&kockaskript::popActual, &kockaskript::popMax, &kockaskript::popDone, Garden, 1, 1, 11},
    {&kockaskript::rideActual, &kockaskript::rideMax, &kockaskript::rideDone, Garden, 2, 2, 12},
    {&kockaskript::trampolineActual, &kockaskript::trampolineMax, &kockaskript::trampolineDone, Garden, 4, 4, 14},
    {&kockaskript::ballPoolActual, &kockaskript::ballPoolMax, &kockaskript::ballPoolDone, Garden, 5, 16, 15},
    {&kockaskript::pokladnyCount, &kockaskript::pokladnyCountMax, &kockaskript::pokladnyDone, Market, 0, 0, 17},
    {&kockaskript::cedule, &kockaskript::ceduleMax, &kockaskript::ceduleDone, Market, 2, 2, 19},
    {&kockaskript::kose, &kockaskript::koseMax, &kockaskript::koseDone, Market, 3, 3, 20},
    {&kockaskript::tyce, &kockaskript::tyceMax, &kockaskript::tyceDone, Market, 4, 4, 21},
    {&kockaskript::secretFood, &kockaskript::secretFoodMax, &kockaskript::secretFoodDone, Market, 5, 16, 22},
    {&kockaskript::Cooler, &kockaskript::CoolerMax, &kockaskript::CoolerDone, Offices, 0, 0, 23},
    {&kockaskript::pavouci, &kockaskript::pavouciMax, &kockaskript::pavouciDone, Offices, 1, 1, 24},
    {&kockaskript::monitor, &kockaskript::monitorMax, &kockaskript::monitorDone, Offices, 2, 2, 25},
    {&kockaskript::kopirka, &kockaskript::kopirkaMax, &kockaskript::kopirkaDone, Offices, 3, 3, 27},
    {&kockaskript::sklad, &kockaskript::skladMax, &kockaskript::skladDone, Offices, 5, 22, 28},
}};
// The index is not range-checked, so q must be a real Quest enumerator.
const QuestRow& rowOf(Quest q) { return kQuestRows[static_cast<size_t>(q)]; }

// The quests of each board in row order.
constexpr std::array<std::array<Quest, kRows>, kBoards> kBoardQuests{{
    {Quest::Carpets, Quest::Mice, Quest::Vases, Quest::Food, Quest::Armchairs, Quest::Armchairs},  // 5 rows
    {Quest::BallSlides, Quest::Balloons, Quest::Rides, Quest::Food, Quest::Trampoline, Quest::BallPool},
    {Quest::Money, Quest::Mice, Quest::Billboards, Quest::TrashCans, Quest::Poles, Quest::SecretFood},
    {Quest::Water, Quest::Spiders, Quest::Monitors, Quest::Printers, Quest::Armchairs, Quest::Warehouse},
}};

// The Russian board at level start: the labels shown beyond 0..4, and the sixth row's count label.
struct RussianLayout {
    // The range includes both ends. Labels 0..4 are shown on each board and are not part of it.
    int firstExtra, lastExtra;
    int sixthCount;  // -1 for the five-row house board
};
// The garden shows labels 10 to 16 beyond 0..4 and writes its sixth count into 16. Labels 16 and
// 22 serve two boards each: 22 is the secret food caption in the market but the warehouse count in
// the offices.
constexpr std::array<RussianLayout, kBoards> kRussianLayouts{{{5, 9, -1}, {10, 16, 16}, {16, 22, 16}, {22, 28, 22}}};

// The prefixes of a board in one language; empty for Russian and for unknown languages.
std::span<const std::string_view> prefixesFor(Board b, int language) {
    // The language comes from saved settings or a script call, so it is checked before it indexes
    // the table. Russian returns empty too; otherwise writeBoard would put bare counts without
    // captions into the questy labels.
    if (language < 0 || language >= kLanguages || language == kRussian) return {};
    // Cutting the span to the board's rows gives the house board five prefixes instead of six, so
    // a loop over the span cannot reach the filler.
    return std::span(kPrefixes[b][static_cast<size_t>(language)]).first(static_cast<size_t>(kBoardRows[b]));
}

// This turns both an index outside the list and an empty reference into a null pointer, so callers
// need one test only. Label and cosmetic lists are filled in by the level and may be shorter than
// the code's indices.
template <typename T>
T* at(const std::vector<Ref<T>>& list, int i) {
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;
    return list[static_cast<size_t>(i)].get();
}

// A missing label is skipped silently. The whole game object is switched, not just the text.
void showLabel(UILabel* l, bool on) {
    if (l) l->gameObject()->setActive(on);
}

// A count of 3 out of 5 becomes "3 / 5". The English, Russian and other boards share this form.
std::string progress(int count, int max) { return std::to_string(count) + " / " + std::to_string(max); }

// Activates the chosen cosmetic; an index the level has no object for is not trusted.
void wear(const std::vector<Ref<GameObject>>& slots, int index, std::string_view what) {
    // Only the chosen slot is switched on. Nothing here switches the other slots off, so they stay
    // as the level loaded them.
    GameObject* item = at(slots, index);
    if (item) {
        item->setActive(true);
        return;
    }
    // A saved 0 in a level with no slots at all passes without a message. An index of 3 with no
    // slots, or an index of 0 whose slot is empty, is logged.
    if (index != 0 || !slots.empty())
        logf("kockaskript: saved {} {} has no object in this level ({} slots); none worn", what, index, slots.size());
}

}  // namespace

// Publishes the fields and operations under string names. Each string repeats the member's own
// spelling, odd capitals included (Cooler, armChairDone), so renaming only the member leaves the
// published name unchanged.
void kockaskript::reflectBoard(TypeBuilder<kockaskript>& t) {
    t.field("zahrada", &kockaskript::zahrada)
        .field("market", &kockaskript::market)
        .field("kancly", &kockaskript::kancly)
        .field("VanoceBool", &kockaskript::VanoceBool)
        .field("typhry", &kockaskript::typhry)
        .field("lang", &kockaskript::lang)
        .field("qualityLevel", &kockaskript::qualityLevel);
    // Each quest contributes its count, maximum and done flag, the same three members that its
    // line in kQuestRows points to. A new quest needs an entry in both places.
    t.field("koberce", &kockaskript::koberce)
        .field("koberceMax", &kockaskript::koberceMax)
        .field("koberceDone", &kockaskript::koberceDone)
        .field("mysi", &kockaskript::mysi)
        .field("mysiMax", &kockaskript::mysiMax)
        .field("mysiDone", &kockaskript::mysiDone)
        .field("vases", &kockaskript::vases)
        .field("maxVases", &kockaskript::maxVases)
        .field("vaseDone", &kockaskript::vaseDone)
        .field("food", &kockaskript::food)
        .field("foodMax", &kockaskript::foodMax)
        .field("foodDone", &kockaskript::foodDone)
        .field("armchair", &kockaskript::armchair)
        .field("armchairMax", &kockaskript::armchairMax)
        .field("armChairDone", &kockaskript::armChairDone)
        .field("ballActual", &kockaskript::ballActual)
        .field("ballMax", &kockaskript::ballMax)
        .field("ballDone", &kockaskript::ballDone)
        .field("popActual", &kockaskript::popActual)
        .field("popMax", &kockaskript::popMax)
        .field("popDone", &kockaskript::popDone)
        .field("rideActual", &kockaskript::rideActual)
        .field("rideMax", &kockaskript::rideMax)
        .field("rideDone", &kockaskript::rideDone)
        .field("trampolineActual", &kockaskript::trampolineActual)
        .field("trampolineMax", &kockaskript::trampolineMax)
        .field("trampolineDone", &kockaskript::trampolineDone)
        .field("ballPoolActual", &kockaskript::ballPoolActual)
        .field("ballPoolMax", &kockaskript::ballPoolMax)
        .field("ballPoolDone", &kockaskript::ballPoolDone)
        .field("pokladnyCount", &kockaskript::pokladnyCount)
        .field("pokladnyCountMax", &kockaskript::pokladnyCountMax)
        .field("pokladnyDone", &kockaskript::pokladnyDone)
        .field("cedule", &kockaskript::cedule)
        .field("ceduleMax", &kockaskript::ceduleMax)
        .field("ceduleDone", &kockaskript::ceduleDone)
        .field("kose", &kockaskript::kose)
        .field("koseMax", &kockaskript::koseMax)
        .field("koseDone", &kockaskript::koseDone)
        .field("tyce", &kockaskript::tyce)
        .field("tyceMax", &kockaskript::tyceMax)
        .field("tyceDone", &kockaskript::tyceDone)
        .field("secretFood", &kockaskript::secretFood)
        .field("secretFoodMax", &kockaskript::secretFoodMax)
        .field("secretFoodDone", &kockaskript::secretFoodDone)
        .field("Cooler", &kockaskript::Cooler)
        .field("CoolerMax", &kockaskript::CoolerMax)
        .field("CoolerDone", &kockaskript::CoolerDone)
        .field("pavouci", &kockaskript::pavouci)
        .field("pavouciMax", &kockaskript::pavouciMax)
        .field("pavouciDone", &kockaskript::pavouciDone)
        .field("monitor", &kockaskript::monitor)
        .field("monitorMax", &kockaskript::monitorMax)
        .field("monitorDone", &kockaskript::monitorDone)
        .field("kopirka", &kockaskript::kopirka)
        .field("kopirkaMax", &kockaskript::kopirkaMax)
        .field("kopirkaDone", &kockaskript::kopirkaDone)
        .field("sklad", &kockaskript::sklad)
        .field("skladMax", &kockaskript::skladMax)
        .field("skladDone", &kockaskript::skladDone);
    // The four caption operations at the end of this chain fix the board by their name and do not
    // look at the level kind, so the caller must pick the one that fits the level. With the
    // Russian index or one out of range they change nothing, because prefixesFor gives an empty
    // span.
    t.field("timer", &kockaskript::timer)
        .field("cass", &kockaskript::cass)
        .field("konec", &kockaskript::konec)
        .field("questy", &kockaskript::questy)
        .field("questyRU", &kockaskript::questyRU)
        .field("labelyENG", &kockaskript::labelyENG)
        .field("labelyRU", &kockaskript::labelyRU)
        .field("labelyBRA", &kockaskript::labelyBRA)
        .field("labelyESP", &kockaskript::labelyESP)
        .field("labelyTUR", &kockaskript::labelyTUR)
        .field("labelyPOL", &kockaskript::labelyPOL)
        .field("labelyITA", &kockaskript::labelyITA)
        .field("labelyGER", &kockaskript::labelyGER)
        .field("labelyIND", &kockaskript::labelyIND)
        .field("labelyFRA", &kockaskript::labelyFRA)
        .field("Cepice", &kockaskript::Cepice)
        .field("Vlajky", &kockaskript::Vlajky)
        .field("brejle", &kockaskript::brejle)
        .field("obojky", &kockaskript::obojky)
        .field("privesky", &kockaskript::privesky)
        .field("textury", &kockaskript::textury)
        .field("noveTextury", &kockaskript::noveTextury)
        .field("TexturyOblecky", &kockaskript::TexturyOblecky)
        .field("TexturyPonozky", &kockaskript::TexturyPonozky)
        .field("coatRenderers", &kockaskript::coatRenderers)
        .field("UIRoot", &kockaskript::UIRoot)
        .field("reklamy", &kockaskript::reklamy)
        .op("nastavitJazyky", &kockaskript::nastavitJazyky)
        // The caption builders take the prefixes of one language, named by its index.
        .op("mimozahradu", [](kockaskript& k, int language) { k.mimozahradu(prefixesFor(House, language)); })
        .op("vzahrade", [](kockaskript& k, int language) { k.vzahrade(prefixesFor(Garden, language)); })
        .op("vmarketu", [](kockaskript& k, int language) { k.vmarketu(prefixesFor(Market, language)); })
        .op("vKancelari", [](kockaskript& k, int language) { k.vKancelari(prefixesFor(Offices, language)); });
}

namespace {

// The flags are tested in a fixed order and House is the fallback, so a level with no flag set,
// Christmas included, counts as House here. The answer is meaningful only after readLevelKind has
// run.
Board boardOf(const kockaskript& k) {
    if (k.zahrada) return Garden;
    if (k.market) return Market;
    if (k.kancly) return Offices;
    return House;
}

}  // namespace

// The result refers to the active scene's own string. Copy it if it has to outlive that scene.
const std::string& kockaskript::sceneName() const { return engine().scenes().activeScene().name; }

// The setting is read afresh on each call, while typhry keeps the value that boardStart read.
bool kockaskript::isSingle() const { return engine().prefs().getInt(keys::single) == 1; }

// In single play the pet is local without any lookup. Otherwise the network view on this object
// decides, then one on a parent, and an object with no view at all counts as local.
bool kockaskript::isLocalPlayers() const {
    if (isSingle()) return true;
    const NetworkView* v = gameObject()->getComponent<NetworkView>();
    if (!v) v = gameObject()->getComponentInParent<NetworkView>();
    return !v || v->isMine();
}

// An index past the end or an empty slot is ignored, so callers can name a fixed slot without
// first checking that the level filled it.
void kockaskript::setShown(const std::vector<Ref<GameObject>>& list, size_t i, bool on) {
    if (i < list.size() && list[i]) list[i]->setActive(on);
}

// Applies only when the saved pet kind is not 0; the first kind keeps its materials untouched. It
// runs before dress, which sets the main texture and leaves these two overlay textures alone.
void kockaskript::wearSecondKindOverlays() {
    PrefStore& prefs = engine().prefs();
    if (prefs.getInt(keys::typKocky) != 0) {
        const int c = prefs.getInt(keys::clothes);
        for (Renderer* r : coatTargets()) {
            Material& m = r->instanceMaterial();
            // Clothes 0 means none and is handled here, so element 0 of the two overlay lists is
            // never applied.
            if (c == 0) {
                m.setTexture("_BlendTex1", "");
                m.setTexture("_BlendTex2", "");
            } else if (c > 0 && static_cast<size_t>(c) < TexturyOblecky.size() &&
                       static_cast<size_t>(c) < TexturyPonozky.size()) {
                // One index serves both lists, so they must run in parallel. An index that only
                // one of them covers falls to the message below, and neither overlay is set.
                m.setTexture("_BlendTex1", TexturyOblecky[static_cast<size_t>(c)]);
                m.setTexture("_BlendTex2", TexturyPonozky[static_cast<size_t>(c)]);
            } else {
                // The textures keep what they had. The line is logged once for each renderer, not
                // once for each level.
                logf("kockaskript: saved clothes {} has no overlay in this level; none worn", c);
            }
        }
    }
}

// Works on the engine-wide Quality module, not on this object. boardStart calls it for market
// levels only.
void kockaskript::matchMarketShadows() {
    Engine& e = engine();
    Quality& q = e.module<Quality>();
    qualityLevel = q.level();
    // Level 5 gets a shadow distance of 20 and a LOD bias of 1.2. Level 4 and below get a distance
    // of 0 and keep the bias they had.
    if (qualityLevel > 4) {
        q.setShadowDistance(20);
        q.setLodBias(1.2f);
    } else {
        q.setShadowDistance(0);
    }
}

// typhry must already hold the play mode, since the market and office flags depend on it. These
// flags then steer boardOf, showBoard and completionTest.
void kockaskript::readLevelKind(const std::string& level) {
    Engine& e = engine();
    switch (levelFacts(level).kind) {
        case LevelKind::Garden:
            zahrada = true;
            // Outside single play the garden needs the object tagged "skate1" in slot 1. The list
            // is grown to two entries first, which can leave slot 0 empty.
            if (typhry != 1) {
                if (skateObjekty.size() < 2) skateObjekty.resize(2);
                skateObjekty[1] = e.findWithTag("skate1");
            }
            break;
        case LevelKind::Market:
            // In other modes the flag is left as loaded. If it is false, boardOf answers House for
            // this level.
            if (typhry == 1) market = true;
            break;
        case LevelKind::Offices:
            if (typhry == 1) kancly = true;
            break;
        case LevelKind::House:
        // Neither kind sets a flag here. House is what boardOf falls back to, and boardStart marks
        // Christmas through VanoceBool.
        case LevelKind::Christmas: break;
    }
}

// Needs lang, VanoceBool and the level flags, so boardStart calls it after all of them are set,
// and in single play only.
void kockaskript::showBoard() {
    Reklama = true;
    const bool russian = lang == kRussian;
    // Christmas comes before the board lookup because it has no quest rows. It uses label 0 alone,
    // with the same text in each language.
    if (VanoceBool) {
        showLabel(at(questy, 0), true);
        // This text stays until vanoceCountdown writes the remaining time into the same label.
        if (UILabel* l = at(questy, 0)) l->setText("MAKE MONEY");
    } else {
        const Board b = boardOf(*this);
        // The loaded maximum is replaced before any caption is written, so the garden's food row
        // starts out of 19. House and Offices keep the loaded value.
        if (b == Garden || b == Market) foodMax = 19;
        if (russian) {
            russianBoard();
        } else {
            // On the house board this shows labels 0 to 4 and leaves questy[5] as loaded. With an
            // unknown language the rows are still shown, but the builders get an empty span and
            // leave their text alone.
            for (int p = 0; p < kBoardRows[b]; ++p) showLabel(at(questy, p), true);
            switch (b) {
                case House: mimozahradu(prefixesFor(b, lang)); break;
                case Garden: vzahrade(prefixesFor(b, lang)); break;
                case Market: vmarketu(prefixesFor(b, lang)); break;
                case Offices: vKancelari(prefixesFor(b, lang)); break;
                // boardOf does not return kBoards. The case is here so that the switch covers each
                // enumerator.
                case kBoards: break;
            }
        }
    }
    nastavitJazyky();
}

// The order of the steps matters: the play mode and language are read before the level kind, and
// the board comes after both because its rows, captions and maximum depend on them.
void kockaskript::boardStart() {
    Engine& e = engine();
    PrefStore& prefs = e.prefs();
    const std::string& level = sceneName();

    // 1. The first interstitial of the level.
    if (Handler* ads = Handler::find(e)) ads->LoadInterstitialAd();
    // The list is rebuilt from scratch, so loaded entries are dropped. Positions follow the tag
    // order, and a tag with no object still takes up its place.
    reklamy.clear();
    for (const char* tag : {"zorvexads", "applovin", "chartboost"}) reklamy.emplace_back(e.findWithTag(tag));
    // 2: the controller's share, which also sets the joystick speed of 7 and the time scale of 9
    // (nothing in between reads them).
    controllerStart();
    // 3. Overlays of the second pet kind.
    wearSecondKindOverlays();
    // 4. The market's shadows follow the device's quality.
    const LevelKind kind = levelFacts(level).kind;
    // The test uses the level's kind and not the market flag, which readLevelKind sets only later
    // and only in single play.
    if (kind == LevelKind::Market) matchMarketShadows();
    // 5.
    if (kind == LevelKind::Christmas) VanoceBool = true;
    // 6.
    wear(Vlajky, prefs.getInt(keys::flags), "flag");
    wear(brejle, prefs.getInt(keys::brejle), "glasses");
    // 7.
    typhry = prefs.getInt(keys::single);
    // Must come before readLevelKind and showBoard. The value is stored unchecked; prefixesFor and
    // fixedLabels each handle an index out of range.
    lang = prefs.getInt(keys::language);
    // 8. The level kind.
    readLevelKind(level);
    // 10. The rest of the outfit and the coat.
    wear(Cepice, prefs.getInt(keys::cepice), "hat");
    wear(obojky, prefs.getInt(keys::collar), "collar");
    wear(privesky, prefs.getInt(keys::pendant), "pendant");
    dress();
    // 11. The board, in single play.
    if (typhry == 1) showBoard();
    // 12. The interface stops following the pet.
    if (UIRoot) UIRoot->transform().setParent(nullptr);
}

// Empty entries in the list are skipped. The object's own renderer is used only when the list
// itself is empty, so a list holding nothing but empty entries gives no targets.
std::vector<Renderer*> kockaskript::coatTargets() const {
    std::vector<Renderer*> out;
    for (const Ref<Renderer>& r : coatRenderers)
        if (r) out.push_back(r.get());
    if (coatRenderers.empty())
        if (Renderer* own = gameObject()->getComponent<Renderer>()) out.push_back(own);
    return out;
}

// The pet kind chooses the list and the saved skin chooses the coat in it. The same skin number
// therefore means a different coat for each kind.
void kockaskript::dress() {
    PrefStore& prefs = engine().prefs();
    const std::vector<std::string>& coats = prefs.getInt(keys::typKocky) != 0 ? noveTextury : textury;
    int skin = prefs.getInt(keys::skin);
    // A skin of 7 in a level with 5 coats is logged and replaced by coat 0. The saved setting
    // itself is not changed.
    if (skin < 0 || static_cast<size_t>(skin) >= coats.size()) {
        if (!coats.empty() || skin != 0)
            logf("kockaskript: saved coat {} is not in this level's {} coats; coat 0 worn", skin, coats.size());
        skin = 0;
    }
    // Coat 0 does not exist either when the list is empty, so this return has to stand before the
    // indexing below.
    if (coats.empty()) return;
    for (Renderer* r : coatTargets()) r->instanceMaterial().mainTexture = coats[static_cast<size_t>(skin)];
}

// The order of this array defines what a language index means and must agree with kPrefixes.
// Unlike prefixesFor it covers Russian as well, and only an index out of range gives null.
const std::vector<Ref<UILabel>>* kockaskript::fixedLabels(int language) const {
    const std::array<const std::vector<Ref<UILabel>>*, kLanguages> all{&labelyENG, &labelyRU,  &labelyBRA, &labelyESP,
                                                                       &labelyTUR, &labelyPOL, &labelyITA, &labelyGER,
                                                                       &labelyIND, &labelyFRA};
    if (language < 0 || language >= kLanguages) return nullptr;
    return all[static_cast<size_t>(language)];
}

// Hides the fixed labels of all ten languages, then shows those of the chosen one. The order
// matters: hiding last would blank the chosen language too.
void kockaskript::nastavitJazyky() {
    // The English list's length stands for the other nine, which validateLoaded requires to be
    // equally long. The inner index stays within 0..9, so fixedLabels returns no null here.
    for (int i = 0; i < static_cast<int>(labelyENG.size()); ++i)
        for (int l = 0; l < kLanguages; ++l) showLabel(at(*fixedLabels(l), i), false);
    // An unknown language shows nothing, and the labels hidden above stay hidden.
    if (const std::vector<Ref<UILabel>>* shown = fixedLabels(lang))
        for (const Ref<UILabel>& l : *shown) showLabel(l.get(), true);
}

namespace {

// Pairs prefix, quest and label by row number. In the English garden, row 3 with 2 food eaten
// reads "MESS FOOD:  2 / 19". An empty span writes nothing, which is how Russian and unknown
// languages pass through.
void writeBoard(kockaskript& k, Board b, std::span<const std::string_view> prefixes) {
    for (size_t p = 0; p < prefixes.size() && p < static_cast<size_t>(kBoardRows[b]); ++p) {
        const Quest q = kBoardQuests[b][p];
        if (UILabel* l = at(k.questy, static_cast<int>(p)))
            l->setText(std::string(prefixes[p]) + progress(k.counter(q), k.maximum(q)));
    }
}

}  // namespace

// The four builders differ only in the board they name. The prefixes must belong to that same
// board, since writeBoard matches them to quests by position alone.
void kockaskript::mimozahradu(std::span<const std::string_view> prefixes) { writeBoard(*this, House, prefixes); }
void kockaskript::vzahrade(std::span<const std::string_view> prefixes) { writeBoard(*this, Garden, prefixes); }
void kockaskript::vmarketu(std::span<const std::string_view> prefixes) { writeBoard(*this, Market, prefixes); }
void kockaskript::vKancelari(std::span<const std::string_view> prefixes) { writeBoard(*this, Offices, prefixes); }

// Here captions are separate labels whose text is never written; only the counts are. Which labels
// are shown and where the sixth count goes comes from kRussianLayouts.
void kockaskript::russianBoard() {
    const Board b = boardOf(*this);
    const RussianLayout& layout = kRussianLayouts[b];
    for (int i = 0; i <= 4; ++i) showLabel(at(questyRU, i), true);
    for (int i = layout.firstExtra; i <= layout.lastExtra; ++i) showLabel(at(questyRU, i), true);
    for (int p = 0; p < kBoardRows[b]; ++p) {
        const Quest q = kBoardQuests[b][static_cast<size_t>(p)];
        // Rows 0 to 4 use the label of the same number. Row 5 of the garden writes to label 16.
        // The house board stops at row 4, so its -1 is never used.
        const int countLabel = p < 5 ? p : layout.sixthCount;
        if (UILabel* l = at(questyRU, countLabel)) l->setText(progress(counter(q), maximum(q)));
    }
    // The other three boards keep the positions and font sizes the level gave them.
    if (b != Offices) return;
    // Label 22 is included here although it is a count and not a caption; the last line of the
    // method gives it its own size, so that line must stay after this loop.
    for (int i = 22; i <= 28; ++i)
        if (UILabel* l = at(questyRU, i)) l->fontSize = 20;
    struct Place {
        int label;
        Vec3 at;
    };
    // These are the six count labels of the offices, rows 0 to 4 and then 22 for the warehouse.
    // Each x fits its own caption, and y falls by about 50 a row, from -70 to -316.
    for (const Place& p : {Place{0, {130, -70, 0}}, Place{1, {110, -120, 0}}, Place{2, {220, -170, 0}},
                           Place{3, {210, -217, 0}}, Place{4, {150, -267, 0}}, Place{22, {190, -316, 0}}})
        if (UILabel* l = at(questyRU, p.label)) l->transform().setLocalPosition(p.at);
    if (UILabel* l = at(questyRU, 22)) l->fontSize = 28;
}

// Returns a reference to the field itself, as done does, so questStep can raise and clamp the
// count in place. maximum returns a copy.
int& kockaskript::counter(Quest q) { return this->*rowOf(q).count; }
int kockaskript::maximum(Quest q) const { return this->*rowOf(q).max; }
bool& kockaskript::done(Quest q) { return this->*rowOf(q).done; }
int kockaskript::row(Quest q) const { return rowOf(q).row; }

// Acts on questy only. The Russian board's labels are played by refreshRow instead.
void kockaskript::pulseRow(int p) {
    if (UILabel* l = at(questy, p)) l->play();
}

// The search ends at kBoardRows, so the house board's sixth filler entry is not examined. Food is
// found on House and Garden, but not in the market.
bool kockaskript::onBoard(Quest q) const {
    const Board b = boardOf(*this);
    const auto& quests = kBoardQuests[b];
    return std::find(quests.begin(), quests.begin() + kBoardRows[b], q) != quests.begin() + kBoardRows[b];
}

void kockaskript::refreshRow(Quest q) {
    // A prop of another level kind has no row here: writing it would overwrite this board's row.
    if (!onBoard(q)) return;
    const QuestRow& r = rowOf(q);
    // On the Russian board both labels of the pair play their animation, but only the count's text
    // changes. For the other languages this method sets text only, and pulseRow does the
    // animation.
    if (lang == kRussian) {
        UILabel* count = at(questyRU, r.ruCount);
        if (count) count->play();
        if (UILabel* caption = at(questyRU, r.ruCaption)) caption->play();
        if (count) count->setText(progress(counter(q), maximum(q)));
        return;
    }
    std::span<const std::string_view> prefixes = prefixesFor(boardOf(*this), lang);
    if (prefixes.empty()) return;  // a language without captions changes no text
    // onBoard has already confirmed that the quest is listed on this board, so its row lies within
    // the prefixes. Row 5, for instance, belongs only to quests of boards with six rows.
    if (UILabel* l = at(questy, r.row))
        l->setText(std::string(prefixes[static_cast<size_t>(r.row)]) + progress(counter(q), maximum(q)));
}

// Counts one event for a quest and completes it at the maximum. Quests that are not on this
// level's board are ignored, so their counters do not move.
void kockaskript::questStep(Quest q) {
    if (!onBoard(q)) return;  // not a quest of this level
    int& c = counter(q);
    c += 1;
    // Equality is tested before the clamp. With a maximum of 5, the step from 4 to 5 completes the
    // quest; a further event gives 6, which does not match, and is clamped back to 5. A maximum of
    // 0 never matches, so such a quest cannot complete.
    if (c == maximum(q) && !done(q)) questDone(q);
    c = std::min(c, maximum(q));
}

// The step comes first so that the rewritten row shows the new count.
void kockaskript::questEvent(Quest q, Refresh refresh) {
    questStep(q);
    pulseRow(row(q));
    // Unless the caller asks for a refresh in every mode, the text is rewritten in single play
    // only; the count has moved either way.
    if (refresh == Refresh::InEveryMode || isSingle()) refreshRow(q);
}

// Marks the quest and shows the popup, but does not end the level. completionTest reads the flag
// later and decides that.
void kockaskript::questDone(Quest q) {
    done(q) = true;
    setShown(middleGUI, 0, true);
    // The method that hides the popup is named by a string, so renaming it means changing this
    // text as well.
    invoke("vypniMiddleTest", kPopupTime);
    if (Handler* ads = Handler::find(engine())) {
        ads->ShowMediumBanner(AdPosition::BottomLeft);
        ads->LoadInterstitialAd();
    }
}

// Each call takes one frame's time off the timer, so it should run once per frame.
void kockaskript::vanoceCountdown() {
    // A timer of 125.7 gives 5 seconds and 2 minutes, shown as "2:05". Minutes wrap at 60, so 3600
    // seconds would read "0:00".
    const int seconds = static_cast<int>(std::floor(std::fmod(timer, 60.0f)));
    const int minutes = static_cast<int>(std::floor(std::fmod(timer / 60.0f, 60.0f)));
    cass = fmt::format("{}:{:02}", minutes, seconds);
    if (UILabel* l = at(questy, 0)) l->setText("MAKE MONEY   " + cass);
    // The text above is written first, so it shows the time before this frame is taken off.
    timer -= static_cast<float>(engine().time().deltaTime);
    // Without this stop at zero, the floor of a slightly negative timer would be -1, and the label
    // would show negative minutes and seconds from the next call on.
    if (timer < 0) timer = 0;
    // The timer stays at 0 on later calls, so konec is what limits ukazKonec to one call.
    if (timer <= 0 && !konec) {
        konec = true;
        ukazKonec();
    }
}

// The flags are tested in the same order as in boardOf, and each line repeats the quests of that
// board in kBoardQuests. A quest added to a board must be added here too, or the level can end
// without it.
void kockaskript::completionTest() {
    bool all;
    if (zahrada) all = ballDone && popDone && trampolineDone && rideDone && ballPoolDone && foodDone;
    else if (market) all = mysiDone && pokladnyDone && ceduleDone && koseDone && tyceDone && secretFoodDone;
    else if (kancly) all = CoolerDone && pavouciDone && monitorDone && kopirkaDone && armChairDone && skladDone;
    else all = vaseDone && mysiDone && armChairDone && koberceDone && foodDone;
    // konec is shared with the Christmas countdown, so whichever ends the level first closes it
    // for both.
    if (all && !konec) {
        konec = true;
        ukazKonec();
    }
}

void kockaskript::levelKindStep() {
    // The garden and the single-play market come first, then Christmas: its countdown is its test.
    if (VanoceBool && !zahrada && !market) vanoceCountdown();
    else completionTest();
}

// Returns the first problem found as text, or an empty string when the loaded data fits what the
// code indexes. Each check runs only while no problem is recorded, so an early message is not
// overwritten.
std::string kockaskript::validateLoaded() const {
    // Each entry in the list must hold a label, including those past the required minimum.
    auto labels = [](const std::vector<Ref<UILabel>>& list, size_t least, const char* name) -> std::string {
        if (list.size() < least) return fmt::format("{}: needs at least {} labels, has {}", name, least, list.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i]) return fmt::format("{}[{}]: no label", name, i);
        return {};
    };
    // Looser than the label check: only the first entries, up to the minimum, must be filled.
    // Later ones may be empty.
    auto objects = [](const std::vector<Ref<GameObject>>& list, size_t least, const char* name) -> std::string {
        if (list.size() < least) return fmt::format("{}: needs at least {} objects, has {}", name, least, list.size());
        for (size_t i = 0; i < least; ++i)
            if (!list[i]) return fmt::format("{}[{}]: no object", name, i);
        return {};
    };
    constexpr size_t kFixedLabels = 13;  // element 12 of labelyENG is the reward label
    struct Fixed {
        const std::vector<Ref<UILabel>>* list;
        const char* name;
    };
    const Fixed fixed[] = {{&labelyENG, "labelyENG"}, {&labelyRU, "labelyRU"},   {&labelyBRA, "labelyBRA"},
                           {&labelyESP, "labelyESP"}, {&labelyTUR, "labelyTUR"}, {&labelyPOL, "labelyPOL"},
                           {&labelyITA, "labelyITA"}, {&labelyGER, "labelyGER"}, {&labelyIND, "labelyIND"},
                           {&labelyFRA, "labelyFRA"}};
    // Six labels are required in each level, even where the house board shows only five rows.
    std::string why = labels(questy, kRows, "questy");
    // The Russian layouts reach label 28 for the offices, which makes 29 entries.
    if (why.empty()) why = labels(questyRU, 29, "questyRU");
    for (const Fixed& f : fixed) {
        if (!why.empty()) break;
        why = labels(*f.list, kFixedLabels, f.name);
        // nastavitJazyky walks the ten lists by the English length. A longer list would keep its
        // extra labels from being hidden, so equal lengths are demanded here.
        if (why.empty() && f.list->size() != labelyENG.size())
            why = fmt::format("{}: {} labels, but labelyENG has {}", f.name, f.list->size(), labelyENG.size());
    }
    if (why.empty() && !scoreLabel) why = "scoreLabel: no label";
    if (why.empty()) why = objects(middleGUI, 4, "middleGUI");
    if (why.empty()) why = objects(ovladani, 4, "ovladani");
    if (why.empty()) why = objects(pauseObj, 2, "pauseObj");
    if (why.empty() && hvezdy.size() < 3) why = fmt::format("hvezdy: needs 3 sprites, has {}", hvezdy.size());
    // The condition tests why first, so the loop is skipped after an earlier problem and stops at
    // the first missing sprite.
    for (size_t i = 0; why.empty() && i < hvezdy.size(); ++i)
        if (!hvezdy[i]) why = fmt::format("hvezdy[{}]: no sprite", i);
    if (why.empty() && !controls) why = "controls: no object";
    if (why.empty() && !label) why = "label: no object";
    // The controller's own checks come last and run only if the board's data passed.
    if (why.empty()) why = controllerValidate();
    return why;
}

}  // namespace pb
