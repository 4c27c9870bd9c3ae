/*
 * Turns the failed marks left on the buffers of a registry into messages, questions and repeated
 * load attempts. Buffers that failed for memory or corruption are only counted, while those not
 * found are tried in the last located folder and then offered to the user one by one. The outcome
 * of every attempt is read from the buffer's load state, since exceptions from loading are
 * swallowed. What is still missing at the end is shown in one message, or logged in batch mode.
 */
#include "SampleLoadReport.h"

#include "TMessageText.h"

#include "Common/Message_GP.h"

#include <stdexcept>

namespace {

// Counts the failed buffers in that load state and clears their failed mark.
long CountFailed(TAudioFileBufList& registry, int32_t state) {
    long count = 0;
    for (TAudioFileBuf* buffer : registry) {
        if (buffer->IsFailed() == 0 || buffer->GetState() != state) continue;
        buffer->SetFailed(0);
        ++count;
    }
    return count;
}

// The singular text for one, else the plural text with the count in front.
std::string CountText(long count, const char* one, const char* many) {
    return count == 1 ? std::string(one) : std::to_string(count) + many;
}

// Loads the buffer for its users; the load state tells the outcome.
void TryLoad(TAudioFileBuf& buffer) {
    try {
        buffer.LoadForClients();
    } catch (const std::exception&) {
    }
}

} // namespace

std::string& LocatedSampleFolder() {
    static std::string folder;
    return folder;
}

void LoadStructureSampleFiles(TAudioFileBufList* registry, ISampleLoadController* controller) {
    if (registry == nullptr || controller == nullptr) return;
    const bool batch = controller->IsBatchMode();

    // The count runs in batch mode too, because it also clears the failed marks; only the message
    // is left out.
    const long memory = CountFailed(*registry, kBufMemory);
    if (memory != 0 && !batch)
        MessageBoxText(CountText(memory, "A Soundfile could not be loaded due to insufficient memory",
                                 " Soundfiles could not be loaded due to insufficient memory"),
                       QX::GP::kButtonsOk);

    const long corrupt = CountFailed(*registry, kBufCorrupt);
    if (corrupt != 0)
        MessageBoxText(CountText(corrupt, "A Soundfile could not be loaded because it is corrupt.",
                                 " Soundfiles could not be loaded because they are corrupt."),
                       QX::GP::kButtonsOk);

    bool skip = false;
    long missing = 0;
    // A copy: loading refreshes the users, which may change the registry.
    const TAudioFileBufList buffers = *registry;
    for (TAudioFileBuf* buffer : buffers) {
        const int32_t source = buffer->GetSource();
        // The range test relies on the order of the source constants: one inserted between
        // kSourceStream and kSourceMapFile would be skipped here as well.
        if ((source >= kSourceStream && source <= kSourceMapFile) || buffer->IsFailed() == 0 ||
            buffer->GetState() != kBufNotFound)
            continue;
        buffer->SetFailed(0);
        const QX::GP::FileName kept = buffer->GetFileName();

        // A reference to the remembered folder, so the assignment after a successful pick already
        // serves the next buffer of this loop.
        std::string& located = LocatedSampleFolder();
        if (!located.empty()) {
            buffer->GetFileName().setParentDirectory(located);
            TryLoad(*buffer);
            // The folder was swapped in the buffer's own name, so a miss puts the original back;
            // otherwise the buffer would keep a path that was only a guess.
            if (buffer->GetState() == kBufNotFound) buffer->SetFileName(kept);
        }
        if (buffer->GetState() == kBufNotFound && !skip) {
            // Batch mode keeps this answer, so the file goes straight to the missing count without
            // a dialog.
            int answer = QX::GP::kResultNo;
            if (!batch)
                answer =
                    MessageBoxText(kept.path() + " could not be found.\nWould you like to locate / replace "
                                                 "this file now?",
                                   QX::GP::kButtonsYesNoCancel);
            if (answer == QX::GP::kResultYes) {
                QX::GP::FileName start(kept);
                start.setParentDirectory(controller->GetAudioWorkDir());
                QX::GP::FileName picked;
                if (controller->ShowOpenFileDialog("Where is \"" + kept.fileName() + "\"?", start, picked)) {
                    located = picked.getDirectoryPath();
                    buffer->SetFileName(picked);
                    TryLoad(*buffer);
                }
            } else if (answer == QX::GP::kResultCancel) {
                // Cancel ends only the questions: the remaining files are still tried in the
                // located folder and counted when missing.
                skip = true;
            }
        }
        if (buffer->GetState() == kBufNotFound)
            ++missing;
        else if (buffer->IsLoaded() && buffer->GetAnalyseWhenLocated() != 0 && !buffer->HasAnalysis())
            buffer->Analyse(0);
    }

    if (missing == 0) return;
    if (batch) {
        controller->Log("\tWARNING: some audio files not found!");
        controller->SetWarning();
        return;
    }
    const char* const advice =
        "\nTo avoid Loss of Sample Data, check the \"Backup Soundfiles with Module\" - Option.";
    MessageBoxText(missing == 1
                       ? std::string("A Soundfile was referenced but not found.\nYou may want to locate / "
                                     "replace this File in the Module's Properties Dialog.") +
                             advice
                       : std::to_string(missing) +
                             " Soundfiles were referenced but not found.\nYou may want to locate / "
                             "replace these Files in the Module's Properties Dialog." +
                             advice,
                   QX::GP::kButtonsOk);
}
