#include "menu/Main_panel.h"

#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/Device.h"
#include "shell/StoreLinks.h"

namespace pb {

PB_REGISTER(Main_panel);

void Main_panel::reflect(TypeBuilder<Main_panel>& t) {
    t.field("HATTSELECT", &Main_panel::HATTSELECT)
        .field("Ds", &Main_panel::Ds)
        .field("MainScreen", &Main_panel::MainScreen)
        .field("DHS", &Main_panel::DHS)
        .field("DogGlass", &Main_panel::DogGlass)
        .field("dogCollars", &Main_panel::dogCollars)
        .field("dogPendants", &Main_panel::dogPendants)
        .op("home", &Main_panel::home)
        .op("back", &Main_panel::back)
        .op("hatt", &Main_panel::hatt)
        .op("DogHouse", &Main_panel::DogHouse)
        .op("DogGlasses", &Main_panel::DogGlasses)
        .op("DogCollars", &Main_panel::DogCollars)
        .op("DogPendants", &Main_panel::DogPendants)
        .op("Rate_Us", &Main_panel::Rate_Us)
        .op("More_Games", &Main_panel::More_Games)
        .op("rewardCash", &Main_panel::rewardCash)
        .op("Yes", &Main_panel::Yes)
        .op("ADS", &Main_panel::ADS)
        .op("ExitADS", &Main_panel::ExitADS)
        .op("showMed", &Main_panel::showMed)
        .op("HideMed", &Main_panel::HideMed);
}

void Main_panel::only(const Ref<GameObject>& shown) {
    for (const Ref<GameObject>* p : {&HATTSELECT, &Ds, &MainScreen, &DHS, &DogGlass, &dogCollars, &dogPendants})
        if (*p) (*p)->setActive(p->get() == shown.get());
}

void Main_panel::DogPendants() {
    logLine("abc");
    only(dogPendants);
}

void Main_panel::Rate_Us() { device(engine()).openLink(appStorePage(engine())); }

void Main_panel::More_Games() { device(engine()).openLink(engine().settings().getString("links.developer_page")); }

void Main_panel::Yes() { device(engine()).quit(); }

void Main_panel::ADS() {
    if (Handler* h = Handler::find(engine())) h->ShowInt(nullptr, false, false, false);
}

void Main_panel::ExitADS() {
    if (Handler* h = Handler::find(engine()))
        h->ShowInt(
            [self = Ref<Main_panel>(this)] {
                if (self) self->showMed();
            },
            false, false, false);
}

void Main_panel::showMed() {
    if (Handler* h = Handler::find(engine())) h->ShowMediumBanner(AdPosition::BottomLeft);
}

void Main_panel::HideMed() {
    if (Handler* h = Handler::find(engine())) h->HideMediumBannerEvent();
}

}  // namespace pb
