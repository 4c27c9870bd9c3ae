// What the about box does, apart from its window: its five pages, the switches that move between
// them, close the box and open the maker's web pages. The addresses are fixed texts of the
// program, one set for German systems and one for the others; nothing else ever reaches the shell.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tessorn::gui {

enum class AboutLink : int { kUpdate, kSupport, kFaq, kFaqGerman, kForum, kUserLibrary, kHome, kCount };

// The seven addresses (host and path, without scheme), only from the program's own tables.
class AboutAddresses {
public:
    // The set the box opens with: every address the maker's home page, the home address empty.
    AboutAddresses();
    // The set for the system's language: the update, support, user-library and home addresses on
    // the German site for German, else the international; the forum and the first FAQ always the
    // international, the second FAQ always the German.
    static AboutAddresses ForLanguage(bool german);
    const char* get(AboutLink link) const { return mAddress[static_cast<int>(link)]; }

private:
    std::array<const char*, static_cast<int>(AboutLink::kCount)> mAddress;
};

// The shell's document opener that the box hands "http://" and an address; true when it started
// the browser. Tests put their own in its place.
using AboutShellOpener = bool (*)(const char* url);
// Installs an opener (null: the platform's) and answers the one it replaces.
AboutShellOpener SetAboutShellOpener(AboutShellOpener opener);
// The platform's: the application module's document opener under Windows; none on the host.
bool OpenWithShell(const char* url);

// The page forms in page order, and the switches each page registers.
constexpr std::array<std::int32_t, 5> kAboutPageForms = {10001, 10003, 10004, 10002, 10005};
constexpr std::int32_t kAboutVersionLabel = 7; // page 0's control that shows the version
struct AboutPageSwitches {
    std::int32_t count;
    std::int32_t ids[9];
};
constexpr std::array<AboutPageSwitches, 5> kAboutPageSwitches = {{
    {6, {1, 3, 4, 5, 6, 10}},
    {7, {1, 2, 4, 5, 6, 10, 11}},
    {9, {1, 2, 3, 4, 5, 10, 20, 21, 22}},
    {7, {1, 2, 3, 4, 6, 10, 16}},
    {7, {1, 2, 3, 5, 6, 8, 10}},
}};

// What the window does for the model.
class AboutView {
public:
    virtual ~AboutView() = default;
    virtual void SwitchPage(int from, int to) = 0;
    // Ends the modal run with the result.
    virtual void EndBox(int result) = 0;
};

class AboutModel {
public:
    void SetAddresses(const AboutAddresses& addresses) { mAddresses = addresses; }
    const AboutAddresses& GetAddresses() const { return mAddresses; }
    int GetShownPage() const { return mShownPage; }

    // A switch's notification: a value change (100001) of a known id closes the box, shows a page
    // or opens an address; answers whether it was handled.
    bool SwitchChanged(std::int32_t controlId, std::int32_t notification, AboutView& view);
    // Shows the page unless it is shown.
    void ShowPage(int page, AboutView& view);
    // Hands "http://" and the address to the shell; a refusal shows the message and keeps the box.
    bool OpenLink(AboutLink link) const;

private:
    AboutAddresses mAddresses;
    int mShownPage = 0;
};

} // namespace tessorn::gui
