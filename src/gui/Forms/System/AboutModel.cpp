#include "AboutModel.h"

#include "TMessageText.h"

namespace tessorn::gui {

namespace {

constexpr const char* kHomeInternational = "www.orvane.com";
constexpr const char* kHomeGerman = "www.orvane.de";

// Failing to start the browser.
constexpr unsigned kBrowserProblem = 21420;
constexpr std::int32_t kValueChanged = 100001;

AboutShellOpener gOpener = nullptr;

} // namespace

AboutAddresses::AboutAddresses() {
    mAddress.fill(kHomeInternational);
    mAddress[static_cast<int>(AboutLink::kHome)] = "";
}

AboutAddresses AboutAddresses::ForLanguage(bool german) {
    AboutAddresses a;
    auto set = [&a](AboutLink link, const char* address) { a.mAddress[static_cast<int>(link)] = address; };
    set(AboutLink::kUpdate, german ? "www.orvane.de/tessorn/update" : "www.orvane.com/tessorn/update");
    set(AboutLink::kSupport, german ? "www.orvane.de/support" : "www.orvane.com/support");
    set(AboutLink::kUserLibrary, german ? "www.orvane.de/tessorn/library" : "www.orvane.com/tessorn/library");
    set(AboutLink::kHome, german ? kHomeGerman : kHomeInternational);
    set(AboutLink::kForum, "forum.orvane.com");
    set(AboutLink::kFaq, "www.orvane.com/tessorn/faq");
    set(AboutLink::kFaqGerman, "www.orvane.de/tessorn/faq");
    return a;
}

AboutShellOpener SetAboutShellOpener(AboutShellOpener opener) {
    AboutShellOpener previous = gOpener;
    gOpener = opener;
    return previous;
}

bool AboutModel::SwitchChanged(std::int32_t controlId, std::int32_t notification, AboutView& view) {
    if (notification != kValueChanged) return false;
    switch (controlId) {
    case 1:
        view.EndBox(1);
        return true;
    case 2:
        ShowPage(0, view);
        return true;
    case 3:
        ShowPage(1, view);
        return true;
    case 4:
        ShowPage(4, view);
        return true;
    case 5:
        ShowPage(3, view);
        return true;
    case 6:
        ShowPage(2, view);
        return true;
    case 8:
        OpenLink(AboutLink::kUpdate);
        return true;
    case 10:
        OpenLink(AboutLink::kHome);
        return true;
    case 11:
        OpenLink(AboutLink::kUserLibrary);
        return true;
    case 16:
        OpenLink(AboutLink::kForum);
        return true;
    case 20:
        OpenLink(AboutLink::kFaq);
        return true;
    case 21:
        OpenLink(AboutLink::kFaqGerman);
        return true;
    case 22:
        OpenLink(AboutLink::kSupport);
        return true;
    default:
        return false;
    }
}

void AboutModel::ShowPage(int page, AboutView& view) {
    if (page == mShownPage || page < 0 || page >= static_cast<int>(kAboutPageForms.size())) return;
    const int from = mShownPage;
    mShownPage = page;
    view.SwitchPage(from, page);
}

bool AboutModel::OpenLink(AboutLink link) const {
    const std::string url = std::string("http://") + mAddresses.get(link);
    const bool opened = gOpener != nullptr ? gOpener(url.c_str()) : OpenWithShell(url.c_str());
    if (!opened) MessageOkMsg(TMessageText(kBrowserProblem));
    return opened;
}

} // namespace tessorn::gui
