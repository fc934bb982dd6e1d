/*
 * Fills one promo tile from the cpManager entry with its CpID. At start it uses the picture the
 * entry already holds or fetches it, and fetches the link text separately; results are stored in
 * the manager's entry, and show and OpenLink read them back from there. The two fetches are
 * independent, so either may finish first or fail alone.
 */
#include "ads/LoadCp.h"

#include "ads/cpManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISprite.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/Services.h"

namespace pb {

PB_REGISTER(LoadCp);

void LoadCp::reflect(TypeBuilder<LoadCp>& t) {
    t.field("CpID", &LoadCp::CpID)
        .field("YourRawImage", &LoadCp::YourRawImage)
        .field("link", &LoadCp::link)
        .op("OpenLink", &LoadCp::OpenLink);
}

void LoadCp::start() {
    // With ads removed the whole tile goes off before anything is fetched.
    if (engine().prefs().getInt("removeads") == 1) {
        gameObject()->setActive(false);
        return;
    }
    // Hidden until show has a picture to put in it; a failed fetch therefore leaves it hidden.
    UISprite* image = YourRawImage ? YourRawImage->getComponent<UISprite>() : nullptr;
    if (image) image->setEnabled(false);
    cpManager* manager = cpManager::instance;
    Links* entry = manager ? manager->entry(CpID) : nullptr;
    if (!entry) {
        logf("LoadCp: no promo entry {}", CpID);
        return;
    }
    Fetcher& fetch = service<Fetcher>(engine());
    // The callbacks may run after the tile or the manager is gone, so they keep Refs and the id
    // and test the Refs on arrival.
    Ref<LoadCp> self(this);
    Ref<cpManager> owner(manager);
    const int id = CpID;
    if (entry->picture) {
        show();
    } else if (!entry->ImageUrl.empty()) {
        fetch.fetchPicture(entry->ImageUrl, [self, owner, id](std::shared_ptr<const Picture> p) {
            if (!p || !owner) return;  // a failed fetch leaves the tile as it was
            // Stored before show runs, because show takes the sprite from the entry. The picture
            // is kept even if this tile has gone.
            owner->storePicture(id, std::move(p));
            if (self) self->show();
        });
    }
    // A link already in the entry wins, and its text isn't fetched.
    if (entry->Link.empty() && !entry->TextUrl.empty()) {
        fetch.fetchText(entry->TextUrl, [owner, id](std::optional<std::string> text) {
            if (!text || !owner) return;
            // The entry is looked up again by id, as the pointer from start may no longer hold.
            if (Links* e = owner->entry(id)) e->Link = trimmedLink(*text);
        });
    }
}

void LoadCp::show() {
    cpManager* manager = cpManager::instance;
    Links* entry = manager ? manager->entry(CpID) : nullptr;
    if (!entry || !YourRawImage) return;
    if (UISprite* image = YourRawImage->getComponent<UISprite>()) {
        image->setSprite(entry->CpTexture);
        image->setEnabled(true);
    }
    if (UIButton* button = YourRawImage->getComponent<UIButton>()) button->setInteractable(true);
    if (YourRawImage->transform().childCount() > 0) YourRawImage->transform().child(0)->gameObject().setActive(true);
}

void LoadCp::OpenLink() {
    cpManager* manager = cpManager::instance;
    Links* entry = manager ? manager->entry(CpID) : nullptr;
    // Without an entry, link keeps the value it had. With an entry whose link hasn't arrived, it
    // becomes empty and the tap opens nothing.
    if (entry) link = entry->Link;
    logf("link is {}", printable(link));
    if (!link.empty()) device(engine()).openLink(link);
}

}  // namespace pb
