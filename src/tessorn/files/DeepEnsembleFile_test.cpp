// An ensemble file whose instrument holds a chain of macros nested far deeper than a call stack
// could follow: the controller saves it, loads it, saves it again byte for byte and lets it go,
// all on a thread with a small stack.
#include "DeepStructure_test.h"
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace deep_ensemble_file_test {

class DeepEnsembleFile : public enstest::PlatformSuite {};

TEST_F(DeepEnsembleFile, ADeepChainOfMacrosSavesLoadsSavesAgainAndGoes) {
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_deep_ensemble_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto first = folder / "Deep.ens";
    const auto second = folder / "DeepAgain.ens";
    const auto nameOf = enstest::PlatformNameOf;
    const auto lastMessage = [] {
        const auto& messages = tessorn::testing::recordedMessages();
        return messages.empty() ? std::string() : messages.back().text;
    };
    // A file that cannot be opened gives an empty vector, not an error, so a comparison of two
    // results needs a separate check that they are not empty.
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    tessorn::testing::clearRecordedMessages();

    // Controllers and ensembles are created inside the lambda, so their destruction also runs on
    // the small stack. Code that recursed once per macro level, in saving, loading or letting go,
    // would exhaust it. A failed assertion leaves only the lambda; the message check and the
    // cleanup below still follow.
    deepstructure::RunOnSmallStack([&] {
        {
            // The inner block ends this ensemble before the next one loads, and the ensemble goes
            // before the controller it points to.
            enstest::RecordingOf<TTessorn> controller;
            TEnsemble ensemble(&controller);
            TSModul* top = ensemble.mpTopModule;
            ASSERT_NE(top, nullptr);
            TSModul* synth = top->InsertIntoParent(top->CreateModule(MT_Instrument));
            ASSERT_NE(synth, nullptr);
            TSModul* innermost = deepstructure::AddMacroChain(synth, deepstructure::kChainDepth);
            ASSERT_NE(innermost, nullptr);
            TSModul* fader = innermost->InsertIntoParent(innermost->CreateModule(MT_Fader));
            ASSERT_NE(fader, nullptr);
            // The name marks the bottom of the chain, so that finding it after the load shows that
            // the innermost content was read too.
            fader->mName = "Deepest";
            ASSERT_TRUE(controller.SaveEnsembleFile(nameOf(first))) << lastMessage();
        }
        {
            enstest::RecordingOf<TTessorn> controller;
            TEnsemble loaded(&controller);
            ASSERT_TRUE(controller.LoadEnsembleFile(nameOf(first))) << lastMessage();
            TSModul* top = loaded.mpTopModule;
            ASSERT_EQ(top->mNumChildren, 1);
            // The chain starts at the instrument's first child and runs from the outermost macro
            // to the innermost, so back() is the one holding the fader. The fader is not a link,
            // and the length must equal kChainDepth exactly.
            const std::vector<TSModul*> chain = deepstructure::ChainOf(top->mppChild[0]->mppChild[0]);
            ASSERT_EQ(chain.size(), static_cast<std::size_t>(deepstructure::kChainDepth));
            ASSERT_EQ(chain.back()->mNumChildren, 1);
            EXPECT_EQ(std::string(chain.back()->mppChild[0]->mName.GetText()), "Deepest");
            ASSERT_TRUE(controller.SaveEnsembleFile(nameOf(second))) << lastMessage();
        }
        // Loaded and saved once, the file stays the same.
        enstest::RecordingOf<TTessorn> controller;
        TEnsemble again(&controller);
        ASSERT_TRUE(controller.LoadEnsembleFile(nameOf(second))) << lastMessage();
        const auto third = folder / "DeepThird.ens";
        ASSERT_TRUE(controller.SaveEnsembleFile(nameOf(third))) << lastMessage();
        // Without this check two missing or empty files would compare as equal.
        EXPECT_FALSE(bytes(second).empty());
        // The second and third saves are compared, both written from a loaded ensemble. The first,
        // written from the freshly built one, is not held to the same bytes.
        EXPECT_EQ(bytes(third), bytes(second));
    });
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty()) << lastMessage();
    std::filesystem::remove_all(folder);
}

} // namespace deep_ensemble_file_test
