// mainmenu: the options sliders, rating, sharing, links, rewarded coins, the consent window and
// the 48-hour reminder.
#include "menu/mainmenu.h"

#include "ads/Handler.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Quality.h"
#include "platform/device/Device.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/RatePopup.h"
#include "platform/device/Services.h"
#include "platform/device/ShareSheet.h"
#include "shell/ConnectivityLogging.h"
#include "shell/MusicPlayer.h"
#include "shell/Reminder.h"
#include "shell/SavedState.h"
#include "shell/StoreLinks.h"

#include <array>

namespace pb {

namespace {

// One text carries several languages, since rate passes the same message whatever language is
// chosen.
constexpr const char* kRateMessage =
    "Do you like the game? Please support us and add 5 star rating in the store. THX!\n\n PT: Você gosta do jogo? Por "
    "favor, apoiem-nos e adicione classificação de 5 estrelas na loja. Obrigado!\n\n ID: Apakah Anda menyukai "
    "permainan? Kami mohon dukungan dan menambahkan rating bintang 5 di toko. Terima kasih!\n\n ES: Si te gusta "
    "nuestro juego se puede disfrutar de nuestros otros juegos. Por favor, intente nuestros otros juegos. GRACIAS\n\n "
    "FR: Si vous aimez notre jeu, vous pouvez profiter de nos autres jeux. S'il vous plaît essayer nos autres jeux. "
    "MERCI";

// Every address is a setting (data/settings.toml, [links]).
std::string link(Engine& e, const char* key) { return e.settings().getString(key); }

}  // namespace

// Applies the slider to the render quality and saves it. The snapped value is written back to the
// slider, so what is shown, applied and stored agree.
void mainmenu::QualityLevelSlider() {
    if (!SetQualityLevelSlider) return;
    // The slider has five steps; a value stored off them (by an older version) is taken to the nearest.
    const float v = SetQualityLevelSlider->snapped(SetQualityLevelSlider->value);
    SetQualityLevelSlider->value = v;
    // Quarters have exact float representations, so comparing with == is reliable here. A value of
    // 0.5 matches index 2 and sets quality level 3.
    static constexpr std::array<float, 5> kPositions{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    Quality& q = engine().module<Quality>();
    for (size_t i = 0; i < kPositions.size(); ++i)
        if (v == kPositions[i]) q.setQualityLevel(static_cast<int>(i) + 1);
    PrefStore& prefs = engine().prefs();
    prefs.setFloat("SetQualityLevel", v);
    // The texture limit follows the saved memory figure, not the slider: 500 gives limit 1, 300
    // gives 2 and 800 gives 0. It is set after the quality level, so this choice is the later of
    // the two.
    memory = prefs.getInt("ram");
    if (memory > 400 && memory < 600) q.setTextureLimit(1);
    else if (memory < 400) q.setTextureLimit(2);
    else if (memory > 600) q.setTextureLimit(0);
}

// The volume is a static member of AudioListener, so the change is not tied to one listener
// object. Without a slider, both the volume and the saved value stay as they are.
void mainmenu::QualitySoundSlider() {
    if (!SetSoundLevelSlider) return;
    AudioListener::volume = SetSoundLevelSlider->value;
    engine().prefs().setFloat("SetSound", SetSoundLevelSlider->value);
}

// The value is saved even when no music player exists at the moment, so the setting is not lost.
void mainmenu::QualityMusicSlider() {
    if (!SetMusicLevelSlider) return;
    if (MusicPlayer* music = MusicPlayer::_instance; music && music->audio)
        music->audio->volume = SetMusicLevelSlider->value;
    engine().prefs().setFloat("SetMusic", SetMusicLevelSlider->value);
}

// Without the amazon flag the store page opens directly and no answer is recorded. With it, the
// popup's answer decides showToast. The callback captures the engine and not the menu, so it does
// not depend on the menu still being there.
void mainmenu::rate() {
    Engine& e = engine();
    if (!amazon) {
        device(e).openLink(appStorePage(e));
        return;
    }
    service<RatePopup>(e).show("Rate Us", kRateMessage, link(e, "links.alt_store_page"), [&e](RateResult r) {
        PrefStore& prefs = e.prefs();
        // Any answer other than a later reminder sets showToast to 1 and leaves remindValue alone.
        if (r != RateResult::RemindLater) {
            prefs.setInt("showToast", 1);
            return;
        }
        prefs.setInt("showToast", 0);
        // This test must come before remindValue is overwritten; after the next line the value is
        // 600 and could never equal 10.
        if (prefs.getInt("remindValue") == 10) prefs.setInt("showToast", 1);
        prefs.setInt("remindValue", 600);
    });
}

// The share sheet follows one second after the page is opened. The call is made by name, so
// renaming share means changing this string too.
void mainmenu::google() {
    device(engine()).openLink(link(engine(), "links.group_page"));
    invoke("share", 1);
}

void mainmenu::share() {
    Engine& e = engine();
    service<ShareSheet>(e).share({"Hello Share Intent", "Check this super game  " + appStorePage(e), ImageToShare,
                                  e.settings().getString("share.target_package")});
}

void mainmenu::moregames() { device(engine()).openLink(link(engine(), "links.more_games")); }

void mainmenu::facebook() { device(engine()).openLink(link(engine(), "links.social_page")); }

void mainmenu::youtube() { device(engine()).openLink(link(engine(), "links.video_page")); }

// The ad may end after the menu is gone. The callback therefore holds a Ref and tests it before
// paying out; without a Handler nothing is shown and nothing is paid.
void mainmenu::watchVideos() {
    Handler* h = Handler::find(engine());
    if (!h) return;
    h->ShowRewardedAdsBoth([self = Ref<mainmenu>(this)] {
        if (self) self->Reward();
    });
}

// The coins are added before nastavCoiny runs, because that method reads the total from the
// preferences.
void mainmenu::Reward() {
    addCoins(engine().prefs(), 200);
    nastavCoiny();
    showGain("+200");
}

// Cancelling the earlier hide restarts the two seconds. A second gain 1.5 seconds after the first
// stays until 3.5 seconds; without the cancel it would vanish after half a second. The text is set
// even if there is no note object to show.
void mainmenu::showGain(const std::string& text) {
    if (gainText) gainText->setText(text);
    if (!gainNote) return;
    gainNote->setActive(true);
    cancelInvoke("hideGain");
    invoke("hideGain", 2);
}

void mainmenu::hideGain() {
    if (gainNote) gainNote->setActive(false);
}

void mainmenu::ReklamaRewards() { advanceAdCounter(engine().prefs()); }

void mainmenu::zobrazitOkno() {
    if (dataOkno) dataOkno->setActive(true);
}

// The answer is kept: logging starts at a scene start only while it is an agreement.
void mainmenu::SbiratData() {
    if (dataOkno) dataOkno->setActive(false);
    // The answer is saved as well as applied, so that it holds beyond this scene.
    engine().prefs().setInt(keys::dataConsent, keys::kConsentAgreed);
    setConnectivityLogging(engine(), true);
}

// Declining is stored as an answer of its own and turns logging off at once, not just from the
// next scene start.
void mainmenu::vypnoutSbiraniDat() {
    if (dataOkno) dataOkno->setActive(false);
    engine().prefs().setInt(keys::dataConsent, keys::kConsentDeclined);
    setConnectivityLogging(engine(), false);
}

// Earlier notifications are cancelled first, so repeated calls do not pile up reminders. As this
// happens before the text is looked up, a language without a text ends with none scheduled. The
// wording is fixed when scheduled; a later change of language shows only after another call.
void mainmenu::scheduleReminder() {
    LocalNotifications& notes = service<LocalNotifications>(engine());
    notes.cancelAll();
    const std::optional<std::string_view> text = reminderText(engine().prefs().getInt("language"));
    if (!text) return;
    notes.schedule(notes.nextId(), "Pawbrook", std::string(*text), kReminderDelaySeconds, "pes", "pes64");
}

}  // namespace pb
