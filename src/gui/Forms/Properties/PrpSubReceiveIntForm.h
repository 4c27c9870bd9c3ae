// "SubReceiveInt": the internal connections of a panel control. The list (2) shows the links of
// its value source with other controls' value sources (made by connection learning), the OSC
// targets it sends to ("To OSC") and the OSC addresses it receives from ("From OSC"); the buttons
// beside it start and complete connection learning (11 as sender, 9 as receiver) and delete the
// selected rows in one undo step (8); the two menus connect the control to an OSC source (12) or
// target (13); the label (18) shows where the selected rows' other controls lie. Which buttons and
// menus show depends on the control's type; without active OSC both menus read "disabled".
//
// UI thread only.
#pragma once

#include "PrpHandWiredForm.h"

#include <cstdint>
#include <string>
#include <vector>

class OscPort;
class TEnsCom;
class TSModul;
class TSrcVar;
class TOSCPortManager;

class PrpSubReceiveIntForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 33;
    static constexpr int32_t kList = 2, kLearnSender = 11, kLearnReceiver = 9, kDelete = 8;
    static constexpr int32_t kSourceMenu = 12, kTargetMenu = 13, kPath = 18;
    // Row data of the OSC rows (a link's row holds its place in the link list plus one).
    static constexpr intptr_t kOscTargetRow = -1;
    static constexpr intptr_t kOscSourceRow = -2;

    // Which of the learn buttons and menus a module type may show.
    struct Shown {
        bool learnSender;
        bool learnReceiver;
        bool sourceMenu;
        bool targetMenu;
    };
    static Shown ShownFor(int32_t moduleType);

    PrpSubReceiveIntForm();

    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

    // The text of the "Path" label for a module: the structures that contain it from the outermost
    // one below the top, each followed by " : ", then its name.
    static std::string PathOf(const TSModul& module);

private:
    struct Link {
        TSrcVar* leader;
        TSrcVar* follower;
        TSModul* other;
    };
    TEnsCom* Com() const;
    TOSCPortManager* Ports() const;
    bool OscActive() const;
    void ShowMenu(int32_t id, bool shown, const char* caption);
    void ShowPath();
    void DeleteSelected();
    void Learn(bool asSender, bool on);

    std::vector<Link> mLinks;
};
