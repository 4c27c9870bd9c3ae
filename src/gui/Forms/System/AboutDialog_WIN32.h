// The about box: a modal form dialog of five picture pages (forms 10001, 10003, 10004, 10002 and
// 10005, in page order) whose switches move between the pages, close the box and open the maker's
// web pages through the shell (AboutModel). Page 0 shows the program's file version.
#pragma once

#include "AboutModel.h"
#include "Control_KGL.h"
#include "Dialog_KGL_WIN32.h"

#include <array>
#include <string>

namespace tessorn::gui {

class AboutDialog : public QX::KGL::Dialog, public QX::KGL::ControlListener, private AboutView {
public:
    AboutDialog(const char* title, QX::UIA::WindowBase* owner, QX::KGL::ResourceManager* resources);
    ~AboutDialog() override;

    void SetAddresses(const AboutAddresses& addresses) { mModel.SetAddresses(addresses); }
    // Shows the box modally over the owner; its result (1 closed by its switch).
    int Run();

    bool controlChanged(std::int32_t controlId, std::int32_t code, void* data) override;

    QX::KGL::Form* GetPage(int page) const { return mPages[static_cast<std::size_t>(page)]; }
    int GetShownPage() const { return mModel.GetShownPage(); }

private:
    void SwitchPage(int from, int to) override;
    void EndBox(int result) override;

    std::string mTitle;
    QX::UIA::WindowBase* mpOwner;
    std::array<QX::KGL::Form*, 5> mPages{};
    AboutModel mModel;
};

// What the "&About" command does: the box over the owner with the title "About Tessorn 4" and the
// addresses of the system's user-interface language, run modally and deleted; its result.
int RunAboutBox(QX::UIA::WindowBase* owner, QX::KGL::ResourceManager* resources);

} // namespace tessorn::gui
