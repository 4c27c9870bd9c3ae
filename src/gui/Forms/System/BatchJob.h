// The batch conversion: every ensemble, instrument and macro file of the chosen kinds in a source
// folder tree is loaded and saved again in the current file format into the same sub-folders under
// a destination folder; WAV and AIFF files are written there with their analysis for the
// re-synthesis. It runs as the progress dialog's job on its worker thread, with a main
// controller of its own in batch mode, so the user's open ensemble is not touched; it never touches
// a window: its reports go through the progress state, and every box that the loading or saving
// would show is written to the log "BatchLog.txt" in the destination folder instead.
#pragma once

#include "ProgressDialogImpl.h"

#include "Files/FileName_GP.h"

#include <memory>
#include <string>
#include <vector>

class TTessorn;

namespace tessorn::gui {

// What the batch dialog chose: the two folders (only their folder part counts) and the kinds.
struct BatchChoice {
    QX::GP::FileName source;
    QX::GP::FileName destination;
    bool ensembles = false;
    bool instruments = false;
    bool macros = false;
    bool audio = false;
    bool AnyKind() const { return ensembles || instruments || macros || audio; }
};

// One file found: its name and the sub-folders from the source folder down to its folder.
struct BatchFile {
    QX::GP::FileName file;
    std::vector<std::string> subFolders;
};

class BatchJob : public ProgressDialogJob {
public:
    // The main controller opens the log and takes the failure mark at the end; it is not otherwise
    // used on the worker thread.
    BatchJob(TTessorn& controller, const BatchChoice& choice);
    ~BatchJob() override;
    BatchJob(const BatchJob&) = delete;
    BatchJob& operator=(const BatchJob&) = delete;

    // The whole conversion; returns when every file is done or the cancel flag was seen (it is
    // read before each file). A run in which a file failed, or that found none, leaves the main
    // controller's log warning set.
    void Run() override;
    // Appends the files of the chosen kinds in the folder and its sub-folders (depth first, in the
    // system's order); the destination folder is not entered.
    void ScanFolder(const QX::GP::FileName& folder);
    // The processing of the controller's ensemble anew (nothing without an engine).
    static void UpdateProcessing(TTessorn& controller);

    const std::vector<BatchFile>& GetFiles() const { return mFiles; }
    // A box's text during the run (from the worker thread): a line of the log and the warning.
    void LogBox(const std::string& text);
    // Whether the last run's log could not be written (its lines are lost).
    bool IsLogLost() const { return mLogLost; }

private:
    class Controller;
    class MessageScope;

    // The batch controller anew (the old one, when there is one, is taken down first).
    void MakeBatchController(bool failed);
    void DropBatchController();
    // The target folder of the file (created where missing) and the file's log lines and work.
    void ConvertFile(const BatchFile& entry);
    void ConvertEnsemble(const QX::GP::FileName& file, const std::string& targetFolder);
    void ConvertStructure(const QX::GP::FileName& file, const std::string& targetFolder);
    void ConvertAudio(const QX::GP::FileName& file, const std::string& targetFolder);
    void Log(const std::string& text);
    // A line of the log that tells of a failure: the run ends with its warning.
    void LogFailure(const std::string& text);

    TTessorn& mMain;
    BatchChoice mChoice;
    std::vector<BatchFile> mFiles;
    std::vector<std::string> mFolderStack;
    std::unique_ptr<Controller> mpBatch;
    std::string mDestination;
    std::string mLastFolder;
    bool mLogLost = false;
};

} // namespace tessorn::gui
