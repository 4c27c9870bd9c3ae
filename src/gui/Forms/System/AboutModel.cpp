/*
 * Turns switch notifications into one of three actions: ending the box, changing the page or
 * opening a web address. Two tables map switch ids to pages and links, and the view carries out
 * what concerns the window. The address set holds pointers to fixed literals, and links leave
 * through one replaceable opener shared by all models.
 */
#include "AboutModel.h"

#include "TMessageText.h"

namespace tessorn::gui {

namespace {

constexpr const char* kHomeInternational = "www.orvane.com";
constexpr const char* kHomeGerman = "www.orvane.de";

// Failing to start the browser.
constexpr unsigned kBrowserProblem = 21420;
constexpr std::int32_t kValueChanged = 100001;

// Null selects OpenWithShell; this is looked up anew for each link.
AboutShellOpener gOpener = nullptr;

// The switches: the same id means the same on every page.
constexpr std::int32_t kCloseSwitch = 1;
struct PageSwitch {
    std::int32_t id;
    int page;
};
// The page is an index into kAboutPageForms, not a form number: switch 5 gives page 3, which is
// form 10002.
constexpr PageSwitch kPageSwitches[] = {{2, 0}, {3, 1}, {4, 4}, {5, 3}, {6, 2}};
struct LinkSwitch {
    std::int32_t id;
    AboutLink link;
};
constexpr LinkSwitch kLinkSwitches[] = {
    {8, AboutLink::kUpdate},   {10, AboutLink::kHome}, {11, AboutLink::kUserLibrary},
    {16, AboutLink::kForum},   {20, AboutLink::kFaq},  {21, AboutLink::kFaqGerman},
    {22, AboutLink::kSupport},
};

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

// True means the id was known, not that something happened: the page already shown and a browser
// that failed to start also answer true.
bool AboutModel::SwitchChanged(std::int32_t controlId, std::int32_t notification, AboutView& view) {
    if (notification != kValueChanged) return false;
    if (controlId == kCloseSwitch) {
        view.EndBox(1);
        return true;
    }
    for (const PageSwitch& s : kPageSwitches)
        if (s.id == controlId) {
            ShowPage(s.page, view);
            return true;
        }
    for (const LinkSwitch& s : kLinkSwitches)
        if (s.id == controlId) {
            OpenLink(s.link);
            return true;
        }
    return false;
}

void AboutModel::ShowPage(int page, AboutView& view) {
    if (page == mShownPage || page < 0 || page >= static_cast<int>(kAboutPageForms.size())) return;
    const int from = mShownPage;
    // Stored before the call, so a view that asks for the shown page gets the new one.
    mShownPage = page;
    view.SwitchPage(from, page);
}

bool AboutModel::OpenLink(AboutLink link) const {
    // The text lives only until this function returns, so an opener that keeps the url has to copy
    // it.
    const std::string url = std::string("http://") + mAddresses.get(link);
    const bool opened = gOpener != nullptr ? gOpener(url.c_str()) : OpenWithShell(url.c_str());
    if (!opened) MessageOkMsg(TMessageText(kBrowserProblem));
    return opened;
}

} // namespace tessorn::gui
