// A test double of the panel views behind the panel side of ModuleViewHooks: it keeps fake views
// (a rectangle, the record shown, the container) and logs every call, so that a test sees what the
// panel-control records and commands ask of their views. Installed for the span of a FakeCtrlViews;
// the hooks before it come back when it goes.
#pragma once

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "ViewCommands.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fakeviews {

struct Container {
    std::string name;
};

struct View {
    CtrlViewData* record = nullptr;
    Container* container = nullptr;
    TArea rect;
    int32_t panel = 0;
    // The container of a box's children (instrument and macro views).
    std::unique_ptr<Container> children;
};

inline CtrlView* AsView(View* view) {
    return reinterpret_cast<CtrlView*>(view);
}
inline View& Of(CtrlView& view) {
    return *reinterpret_cast<View*>(&view);
}
inline View* Of(CtrlView* view) {
    return reinterpret_cast<View*>(view);
}
inline TessornKGLControlContainer& AsContainer(Container& container) {
    return *reinterpret_cast<TessornKGLControlContainer*>(&container);
}

// "<module name>.<A or B>": the module and which of its records ("other" for a record of another
// holder of the module).
inline std::string NameOf(const CtrlViewData& record) {
    const TSModul* module = record.mpModule;
    if (module == nullptr) return "?";
    const ICtrlData* holder = module->mpCtrlData;
    const char* which = holder == nullptr               ? ".other"
                        : holder->GetData(1) == &record ? ".A"
                        : holder->GetData(2) == &record ? ".B"
                                                        : ".other";
    return std::string(module->mName.GetText()) + which;
}

class FakeCtrlViews {
public:
    FakeCtrlViews() {
        Current() = this;
        ModuleViewHooks hooks = GetModuleViewHooks();
        hooks.createViewIn = &CreateViewIn;
        hooks.destroyView = &DestroyView;
        hooks.notifyView = &NotifyView;
        hooks.viewRect = &ViewRect;
        hooks.setViewRect = &SetViewRect;
        hooks.moveView = &MoveView;
        hooks.relayoutView = &RelayoutView;
        hooks.containerBounds = &ContainerBounds;
        hooks.showBoxChildren = &ShowBoxChildren;
        hooks.boxContainer = &BoxContainer;
        mBefore = SetModuleViewHooks(hooks);
    }
    ~FakeCtrlViews() {
        SetModuleViewHooks(mBefore);
        Current() = nullptr;
    }
    FakeCtrlViews(const FakeCtrlViews&) = delete;
    FakeCtrlViews& operator=(const FakeCtrlViews&) = delete;

    // The calls since the last Take, cleared.
    std::vector<std::string> Take() {
        std::vector<std::string> calls;
        calls.swap(log);
        return calls;
    }
    // The views alive.
    size_t Alive() const {
        size_t n = 0;
        for (const auto& view : views)
            if (view != nullptr) ++n;
        return n;
    }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<View>> views;
    // What containerBounds answers for every view.
    TArea bounds;
    // showBoxChildren throws when asked to show.
    bool failShow = false;

private:
    static FakeCtrlViews*& Current() {
        static FakeCtrlViews* current = nullptr;
        return current;
    }

    static int32_t CreateViewIn(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
        FakeCtrlViews& self = *Current();
        auto view = std::make_unique<View>();
        view->record = &record;
        view->container = reinterpret_cast<Container*>(&container);
        view->panel = panel;
        view->rect = record.mArea;
        const bool box = record.mpModule != nullptr && record.mpModule->IsStructure();
        if (box) view->children = std::make_unique<Container>(Container{NameOf(record) + " box"});
        CtrlView* made = AsView(view.get());
        if (record.mpViewA == nullptr)
            record.mpViewA = made;
        else
            record.mpViewB = made;
        self.log.push_back("create " + NameOf(record) + " in " + view->container->name + " p" +
                           std::to_string(panel));
        Container* children = box ? view->children.get() : view->container;
        self.views.push_back(std::move(view));
        record.CreateChildViews(AsContainer(*children), panel);
        return 5;
    }
    static void DestroyView(CtrlView& view) {
        FakeCtrlViews& self = *Current();
        View& fake = Of(view);
        CtrlViewData& record = *fake.record;
        self.log.push_back("destroy " + NameOf(record) + (record.mpViewA == &view ? " view A" : " view B"));
        // The view's detaching: view B moves up when view A goes.
        if (record.mpViewA == &view) {
            record.mpViewA = record.mpViewB;
            record.mpViewB = nullptr;
        } else if (record.mpViewB == &view) {
            record.mpViewB = nullptr;
        }
        // A box takes its children's views with it.
        if (fake.children != nullptr) {
            for (auto& owned : self.views)
                if (owned != nullptr && owned->container == fake.children.get())
                    DestroyView(*AsView(owned.get()));
        }
        for (auto& owned : self.views)
            if (owned.get() == &fake) owned.reset();
    }
    static int32_t NotifyView(CtrlView& view, int32_t code) {
        FakeCtrlViews& self = *Current();
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
        self.log.push_back("notify " + NameOf(*Of(view).record) + " " + hex);
        return Of(view).record->mpViewA == &view ? 1 : 2;
    }
    static TArea ViewRect(const CtrlView& view) { return reinterpret_cast<const View*>(&view)->rect; }
    static void SetViewRect(CtrlView& view, const TArea& rect) {
        Current()->log.push_back("rect " + NameOf(*Of(view).record));
        Of(view).rect = rect;
    }
    static void MoveView(CtrlView& view, TPoint position) {
        Current()->log.push_back("move " + NameOf(*Of(view).record) + " " + std::to_string(position.x) + "," +
                                 std::to_string(position.y));
        Of(view).rect.MoveTo(position);
    }
    static void RelayoutView(CtrlView& view) {
        Current()->log.push_back("relayout " + NameOf(*Of(view).record));
    }
    static bool ContainerBounds(const CtrlView&, TArea& bounds) {
        bounds = Current()->bounds;
        return true;
    }
    static void ShowBoxChildren(CtrlView& box, bool show) {
        FakeCtrlViews& self = *Current();
        self.log.push_back(std::string(show ? "show " : "hide ") + NameOf(*Of(box).record));
        if (show && self.failShow) throw std::runtime_error("no memory for the box");
    }
    static TessornKGLControlContainer* BoxContainer(CtrlView& box) {
        Container* children = Of(box).children.get();
        return children != nullptr ? &AsContainer(*children) : nullptr;
    }

    ModuleViewHooks mBefore;
};

} // namespace fakeviews
