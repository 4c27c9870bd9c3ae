// The wave/loop page loaded from form 30 over the samplers of an ensemble: which controls each
// sampler type shows, the loop fields with their limits, "Loop On" on an unset loop, "Apply to
// all", the sample rate and length texts, and the editor's refresh through its manager that every
// change ends with.
#include "WaveLoopForm.h"

#include "DocumentAccess.h"
#include "EnsembleTestSupport_test.h"
#include "Init_KGL.h"
#include "LabelControl_KGL.h"
#include "MapEditorManager.h"
#include "ModuleTypeId.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TAudioFileMap_test.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "ValueEditControl_KGL.h"
#include "WaveLoopControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace wave_loop_form_test {

using QX::KGL::Rect;

class WavePage : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        if (const char* resourceFolder = std::getenv("TESSORN_KGL_RESOURCES"))
            QX::KGL::SetResourceFolder(resourceFolder);
        ASSERT_TRUE(resources.open(0, 0));
        ensemble = std::make_unique<TEnsemble>(&controller);
    }
    void TearDown() override {
        form = nullptr;
        manager.reset();
        ensemble.reset();
        resources.close();
        QX::KGL::ExitKGL();
    }
    // A sampler of the type with one entry per frame count, the first selected.
    TSModul* Sampler(int32_t type, const std::vector<int32_t>& frames, int32_t rate = 44100) {
        TSModul* top = TopStructure(*ensemble);
        TSModul* sampler = top->InsertIntoParent(top->CreateModule(type));
        EXPECT_NE(sampler, nullptr);
        TAudioFileMap* map = SampleMapOf(*sampler);
        EXPECT_NE(map, nullptr);
        for (int32_t n : frames) {
            // Every file its own name: the ensemble shares the audio of a name once read.
            const std::string name = "f" + std::to_string(files++) + ".wav";
            EXPECT_NE(map->AddSamples(folder.Wav(name, n, rate), 0, 127, 0, 127, 60), nullptr);
        }
        map->SetSelectedIndex(0);
        map->SetModified(0);
        return sampler;
    }
    // The page as the editor's manager makes it, given the resources, shown the module through
    // the manager (as every commit does again).
    WaveLoopForm& Show(TSModul* module) {
        manager = std::make_unique<MapEditorManager>(nullptr);
        manager->BuildForms();
        form = dynamic_cast<WaveLoopForm*>(manager->GetWaveLoopForm());
        EXPECT_NE(form, nullptr);
        form->setResourceManager(&resources);
        EXPECT_EQ(form->getResourceId(), WaveLoopForm::kFormId);
        EXPECT_EQ(form->getReadError(), "");
        manager->SetModule(module);
        return *form;
    }
    QX::KGL::Control& Control(int32_t id) {
        QX::KGL::Control* c = form->getControl(id);
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    QX::KGL::ValueEditControl& Field(int32_t id) {
        return dynamic_cast<QX::KGL::ValueEditControl&>(Control(id));
    }
    QX::KGL::SwitchControl& Switch(int32_t id) { return dynamic_cast<QX::KGL::SwitchControl&>(Control(id)); }
    std::string Label(int32_t id) { return dynamic_cast<QX::KGL::LabelControl&>(Control(id)).getText(); }
    // A number typed into a field and committed (final) or one step of a drag (not final).
    void Type(int32_t id, float value, bool final = true) {
        Field(id).setValue(value, true, 0, nullptr, final);
    }
    // A press and release of the left button in the middle of a control, through the form.
    void Click(int32_t id) {
        const Rect r = Control(id).getRect();
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 1, action};
            form->handleEvent(QX::UIA::kEventMouseButton, &e);
        }
    }
    TAudioFileMapEntry* Entry(TSModul* sampler, int32_t i) { return SampleMapOf(*sampler)->GetEntryAt(i); }
    void SetLoop(TAudioFileMapEntry* entry, int32_t start, int32_t end) {
        MapEntryParams p = entry->GetParams();
        p.loopStart = start;
        p.loopEnd = end;
        entry->SetParams(p);
    }

    maptest::Folder folder;
    QX::KGL::ResourceManager resources;
    enstest::RecordingController controller;
    std::unique_ptr<TEnsemble> ensemble;
    std::unique_ptr<MapEditorManager> manager;
    WaveLoopForm* form = nullptr;
    int files = 0;
};

TEST_F(WavePage, EachSamplerTypeShowsItsLoopReleaseAndPhaseAlignControls) {
    struct Case {
        int32_t type;
        bool loop, release, phase;
    };
    for (const Case& c : {Case{MT_Sampler, true, false, false}, Case{MT_SamplerLoop, true, true, false},
                          Case{MT_Resynth, true, true, true}, Case{MT_PitchFormer, true, true, false},
                          Case{MT_GrainCloud, false, false, true}, Case{MT_BeatLoop, false, false, true}}) {
        Show(Sampler(c.type, {1000}));
        for (int32_t id : {WaveLoopForm::kLoopStart, WaveLoopForm::kLoopEnd, WaveLoopForm::kLoopOn,
                           WaveLoopForm::kReverse, WaveLoopForm::kAlternating, WaveLoopForm::kApplyToAll})
            EXPECT_EQ(Control(id).isVisible(), c.loop) << c.type << " " << id;
        EXPECT_EQ(Control(WaveLoopForm::kLoopInRelease).isVisible(), c.release) << c.type;
        EXPECT_EQ(Control(WaveLoopForm::kPhaseAlign).isVisible(), c.phase) << c.type;
        EXPECT_EQ(Control(WaveLoopForm::kPhaseAlignCaption).isEnabled(), c.phase) << c.type;
        for (int32_t id :
             {WaveLoopForm::kSampleStart, WaveLoopForm::kSampleEnd, WaveLoopForm::kSampleRangeFrame})
            EXPECT_FALSE(Control(id).isVisible()) << id;
        // The wave view shows the entry, its loop editable only where the loop controls show.
        ASSERT_NE(form->GetWaveView(), nullptr);
        EXPECT_EQ(form->GetWaveView()->GetEntry(), Entry(form->GetModule(), 0));
        EXPECT_EQ(form->GetWaveView()->IsLoopEditable(), c.loop) << c.type;
    }
}

TEST_F(WavePage, TypedLoopPointsAreRoundedAndKeptFourFramesApartInsideTheSample) {
    TSModul* sampler = Sampler(MT_Sampler, {44100});
    TAudioFileMapEntry* entry = Entry(sampler, 0);
    Show(sampler);
    struct Case {
        int32_t field;
        float typed;
        int32_t loopStart, loopEnd;
    };
    for (const Case& c :
         {Case{WaveLoopForm::kLoopStart, 100.5f, 101, 1000}, Case{WaveLoopForm::kLoopStart, 996, 996, 1000},
          Case{WaveLoopForm::kLoopStart, 997, 996, 1000}, Case{WaveLoopForm::kLoopEnd, 50000, 500, 44100},
          Case{WaveLoopForm::kLoopEnd, 502, 500, 504}, Case{WaveLoopForm::kLoopEnd, 1999.4f, 500, 1999}}) {
        SetLoop(entry, c.field == WaveLoopForm::kLoopStart ? 0 : 500, 1000);
        SampleMapOf(*sampler)->SetModified(0);
        Type(c.field, c.typed);
        EXPECT_EQ(entry->GetLoopStart(), c.loopStart) << c.typed;
        EXPECT_EQ(entry->GetLoopEnd(), c.loopEnd) << c.typed;
        EXPECT_EQ(SampleMapOf(*sampler)->IsModified(), 1) << c.typed;
        // The refresh shows the values stored.
        EXPECT_EQ(Field(WaveLoopForm::kLoopStart).getValue(), static_cast<float>(c.loopStart));
        EXPECT_EQ(Field(WaveLoopForm::kLoopEnd).getValue(), static_cast<float>(c.loopEnd));
    }
    // A step of a drag writes the entry and redraws, but commits only at its end.
    SetLoop(entry, 0, 1000);
    SampleMapOf(*sampler)->SetModified(0);
    Type(WaveLoopForm::kLoopEnd, 2000, false);
    EXPECT_EQ(entry->GetLoopEnd(), 2000);
    EXPECT_EQ(SampleMapOf(*sampler)->IsModified(), 0);
    // A loop end below four frames cannot push the start before the first frame.
    SetLoop(entry, 0, 2);
    Type(WaveLoopForm::kLoopStart, 1);
    EXPECT_EQ(entry->GetLoopStart(), 0);
}

TEST_F(WavePage, LoopOnOverAnUnsetLoopTakesTheWholeSample) {
    TSModul* sampler = Sampler(MT_Sampler, {22050});
    TAudioFileMapEntry* entry = Entry(sampler, 0);
    SetLoop(entry, 0, 0);
    Show(sampler);
    ASSERT_EQ(Switch(WaveLoopForm::kLoopOn).getValue(), 0);
    Click(WaveLoopForm::kLoopOn);
    EXPECT_EQ(entry->GetPlaybackOption(), 1);
    EXPECT_EQ(entry->GetLoopEnd(), 22050);
    EXPECT_EQ(Field(WaveLoopForm::kLoopEnd).getValue(), 22050.0f);
    EXPECT_EQ(SampleMapOf(*sampler)->IsModified(), 1);
    // Off again keeps the loop.
    Click(WaveLoopForm::kLoopOn);
    EXPECT_EQ(entry->GetPlaybackOption(), 0);
    EXPECT_EQ(entry->GetLoopEnd(), 22050);
    // The other switches write their own values.
    struct Case {
        int32_t id;
        int32_t (TAudioFileMapEntry::*read)() const;
    };
    for (const Case& c : {Case{WaveLoopForm::kReverse, &TAudioFileMapEntry::GetExtraSwitch},
                          Case{WaveLoopForm::kAlternating, &TAudioFileMapEntry::GetLoopAlternating}}) {
        Click(c.id);
        EXPECT_EQ((entry->*c.read)(), 1) << c.id;
        Click(c.id);
        EXPECT_EQ((entry->*c.read)(), 0) << c.id;
    }
}

TEST_F(WavePage, ApplyToAllLeavesLoopInReleaseWhereItsSwitchIsHidden) {
    struct Case {
        int32_t type;
        std::vector<int32_t> release;
    };
    // Each map: an entry with loop in release on and one with it off, both with unset loops.
    for (const Case& c : {Case{MT_Sampler, {1, 0}}, Case{MT_SamplerLoop, {0, 0}}}) {
        TSModul* sampler = Sampler(c.type, {1000, 3000});
        Entry(sampler, 0)->SetOption(1);
        Entry(sampler, 1)->SetOption(0);
        for (int32_t i : {0, 1})
            SetLoop(Entry(sampler, i), 0, 0);
        Show(sampler);
        Switch(WaveLoopForm::kLoopOn).setState(1);
        Switch(WaveLoopForm::kReverse).setState(1);
        Switch(WaveLoopForm::kLoopInRelease).setState(0);
        Click(WaveLoopForm::kApplyToAll);
        for (int32_t i : {0, 1}) {
            TAudioFileMapEntry* entry = Entry(sampler, i);
            EXPECT_EQ(entry->GetPlaybackOption(), 1) << c.type << " " << i;
            EXPECT_EQ(entry->GetExtraSwitch(), 1) << c.type << " " << i;
            EXPECT_EQ(entry->GetLoopAlternating(), 0) << c.type << " " << i;
            EXPECT_EQ(entry->GetOption(), c.release[static_cast<size_t>(i)]) << c.type << " " << i;
            EXPECT_EQ(entry->GetLoopEnd(), entry->GetNumFrames()) << c.type << " " << i;
        }
        EXPECT_EQ(SampleMapOf(*sampler)->IsModified(), 1);
    }
}

TEST_F(WavePage, TheRateAndTheLengthOfTheCurrentEntry) {
    struct Case {
        int32_t frames, rate;
        const char* length;
    };
    for (const Case& c : {Case{22050, 44100, "500 ms"}, Case{88200, 44100, "2.00 s"},
                          Case{44100, 44100, "1.00 s"}, Case{12000, 48000, "250 ms"}}) {
        Show(Sampler(MT_Sampler, {c.frames}, c.rate));
        EXPECT_EQ(Label(WaveLoopForm::kSampleRate), std::to_string(c.rate));
        EXPECT_EQ(Label(WaveLoopForm::kLength), c.length) << c.frames;
    }
    // An entry without samples, and no entry at all.
    TSModul* sampler = Sampler(MT_Sampler, {1000});
    Show(sampler);
    TAudioFileMapEntry lost(SampleMapOf(*sampler));
    form->SetEntry(&lost);
    EXPECT_EQ(Label(WaveLoopForm::kSampleRate), "Data Missing");
    EXPECT_EQ(Label(WaveLoopForm::kLength), "Data Missing");
    EXPECT_TRUE(Control(WaveLoopForm::kLoopStart).isVisible());
    form->SetEntry(nullptr);
    EXPECT_EQ(Label(WaveLoopForm::kSampleRate), " - ");
    EXPECT_EQ(Field(WaveLoopForm::kLoopStart).getText(), " - ");
    EXPECT_FALSE(Control(WaveLoopForm::kLoopStart).isVisible());
    EXPECT_FALSE(Control(WaveLoopForm::kLoopOn).isVisible());
    EXPECT_TRUE(Control(WaveLoopForm::kLoopOn).isEnabled());
}

TEST_F(WavePage, ALoopDraggedInTheWaveViewMarksTheMapAndRefreshesTheEditor) {
    TSModul* sampler = Sampler(MT_Sampler, {44100});
    TAudioFileMapEntry* entry = Entry(sampler, 0);
    SetLoop(entry, 10000, 20000);
    Show(sampler);
    WaveLoopControl* view = form->GetWaveView();
    ASSERT_NE(view, nullptr);
    const Rect& v = view->getViewport();
    const double s = entry->GetWaveView().framesPerPixel;
    const int32_t endX = v.left + static_cast<int32_t>(20000 / s) - 2;
    const int32_t y = (v.top + v.bottom) / 2;
    QX::UIA::MouseButtonEvent press{endX, y, 0, 1, 1};
    form->handleEvent(QX::UIA::kEventMouseButton, &press);
    ASSERT_EQ(view->GetDragMode(), WaveLoopControl::kDragLoopEnd);
    QX::UIA::MouseMoveEvent move{endX + 20, y, 0};
    form->handleEvent(QX::UIA::kEventMouseMove, &move);
    QX::UIA::MouseButtonEvent release{endX + 20, y, 0, 1, 2};
    form->handleEvent(QX::UIA::kEventMouseButton, &release);
    EXPECT_EQ(entry->GetLoopEnd(), 20000 + static_cast<int32_t>(20 * s));
    EXPECT_EQ(Field(WaveLoopForm::kLoopEnd).getValue(), static_cast<float>(entry->GetLoopEnd()));
    EXPECT_EQ(SampleMapOf(*sampler)->IsModified(), 1);
}

} // namespace wave_loop_form_test
