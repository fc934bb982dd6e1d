#pragma once
// The system share sheet: a subject, a text, a picture and the app to share with. The desktop
// one writes a log line and, in a window, shows the share as a dialog.
#include <memory>
#include <string>

namespace pb {

class Engine;

struct ShareRequest {
    std::string subject;
    std::string text;
    std::string picture;        // a texture name
    std::string targetPackage;  // the app to share with; "" lets the player pick
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const ShareRequest& request) = 0;
    static std::unique_ptr<ShareSheet> makeDesktop(Engine& engine);
};

class DesktopShareSheet : public ShareSheet {
public:
    explicit DesktopShareSheet(Engine& engine) : engine_(engine) {}
    void share(const ShareRequest& request) override;

private:
    Engine& engine_;
};

}  // namespace pb
