/*
 * Switches between the main menu, the exit question and the dog selection by activating one object
 * and deactivating another, and passes quitting and page opening to the device. exitGames() and
 * No() are each other's reverse, while yes() quits. Dog_Select() leaves the menu for the
 * selection, and nothing here leads back. A panel left unset is skipped, and the other still
 * switches.
 */
#include "menu/MainPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "platform/device/Device.h"
#include "shell/StoreLinks.h"

namespace pb {

PB_REGISTER(MainPanel);

void MainPanel::reflect(TypeBuilder<MainPanel>& t) {
    t.field("Selection", &MainPanel::Selection)
        .field("mainMenu", &MainPanel::mainMenu)
        .field("exit", &MainPanel::exit)
        .op("exitGames", &MainPanel::exitGames)
        .op("No", &MainPanel::No)
        .op("yes", &MainPanel::yes)
        .op("Dog_Select", &MainPanel::Dog_Select)
        .op("RateUs", &MainPanel::RateUs)
        .op("MoreGames", &MainPanel::MoreGames);
}

void MainPanel::exitGames() {
    if (exit) exit->setActive(true);
    if (mainMenu) mainMenu->setActive(false);
}

void MainPanel::No() {
    if (exit) exit->setActive(false);
    if (mainMenu) mainMenu->setActive(true);
}

void MainPanel::yes() { device(engine()).quit(); }

void MainPanel::Dog_Select() {
    if (mainMenu) mainMenu->setActive(false);
    if (Selection) Selection->setActive(true);
}

void MainPanel::RateUs() { device(engine()).openLink(appStorePage(engine())); }

void MainPanel::MoreGames() {
    // The same developer page, in its English-language form.
    const std::string page = engine().settings().getString("links.developer_page");
    // The language is added as a further parameter when the address already has a query:
    // "page?id=1" becomes "page?id=1&hl=en", while "page" becomes "page?hl=en".
    device(engine()).openLink(page + (page.find('?') == std::string::npos ? "?hl=en" : "&hl=en"));
}

}  // namespace pb
