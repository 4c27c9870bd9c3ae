#include "BatchJob.h"

#include "AudioProcessingLink.h"
#include "DocumentAccess.h"
#include "ModuleFiles.h"
#include "TAudioIO.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TAudioFileBuf.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TTessorn.h"

#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileSearch_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <atomic>
#include <exception>
#include <ostream>
#include <thread>

namespace tessorn::gui {

namespace {

constexpr const char* kLogName = "BatchLog.txt";

QX::GP::FileTypeHandle TypeOfKind(int32_t kind) {
    return QX::GP::FileTypeManager::findTypeByExtension(FileKindExtension(kind));
}

// The name in another folder, with its base name, extension and type.
QX::GP::FileName InFolder(const QX::GP::FileName& file, const std::string& folder) {
    QX::GP::FileName moved = file;
    moved.setParentDirectory(folder);
    return moved;
}

// A box's text on one line of the log.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

// The batch controller: no windows, no timer, no settings written; what the readers report of a
// batch job goes to the log and marks the run as failed.
class BatchJob::Controller final : public TTessorn {
public:
    explicit Controller(std::ostream* log) {
        SetBatchMode(true);
        SetLogStream(log);
        CreateEnsemble();
        // The audio controller and the decks carry the clock and deck settings of the files.
        TAudioIO::AttachNew(*GetAttachedEnsemble());
    }
    ~Controller() override { SetLogStream(nullptr); }
    void ReportBatchError(const char* line) override {
        Log(std::string("\t") + (line != nullptr ? line : "") + "\n");
        SetLogWarning(true);
    }
};

// For the span of a run, the boxes that the worker thread would show are written to the log and
// answered with their last button (OK, Cancel, No or Ignore): a batch run takes no step that a
// question would have to allow. Boxes of other threads go where they went before.
class BatchJob::MessageScope {
public:
    explicit MessageScope(BatchJob& job) : mBefore(QX::GP::getMessageSink()) {
        sJob.store(&job, std::memory_order_release);
        sThread.store(std::this_thread::get_id(), std::memory_order_release);
        sBefore.store(mBefore, std::memory_order_release);
        QX::GP::setMessageSink(&Sink);
    }
    ~MessageScope() {
        QX::GP::setMessageSink(mBefore);
        sJob.store(nullptr, std::memory_order_release);
    }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

private:
    static int Sink(const char* text, const char* caption, int buttons, int defaultButton) {
        BatchJob* job = sJob.load(std::memory_order_acquire);
        if (job == nullptr || std::this_thread::get_id() != sThread.load(std::memory_order_acquire)) {
            if (QX::GP::MessageSink before = sBefore.load(std::memory_order_acquire))
                return before(text, caption, buttons, defaultButton);
            return QX::GP::systemMessageBox(text, caption, buttons, defaultButton);
        }
        job->LogBox(text != nullptr ? text : "");
        const QX::GP::BoxButtons box = QX::GP::boxButtons(buttons, defaultButton);
        return box.results[box.count - 1];
    }

    static inline std::atomic<BatchJob*> sJob{nullptr};
    static inline std::atomic<std::thread::id> sThread{};
    static inline std::atomic<QX::GP::MessageSink> sBefore{nullptr};
    QX::GP::MessageSink mBefore;
};

BatchJob::BatchJob(TTessorn& controller, const BatchChoice& choice) : mMain(controller), mChoice(choice) {}

BatchJob::~BatchJob() {
    DropBatchController();
}

void BatchJob::UpdateProcessing(TTessorn& controller) {
    TEnsemble* ensemble = controller.GetAttachedEnsemble();
    if (ensemble == nullptr) return;
    IAudioProcessing* engine = ensemble->GetEngine();
    if (engine == nullptr) return;
    // The rebuild runs as for an interactive edit: batch mode is off for its span.
    controller.SetBatchMode(false);
    engine->UpdateProcessing(TopStructure(*ensemble));
    controller.SetBatchMode(true);
}

void BatchJob::MakeBatchController(bool failed) {
    DropBatchController();
    mpBatch = std::make_unique<Controller>(mMain.GetLogStream());
    mpBatch->SetLogWarning(failed);
}

void BatchJob::DropBatchController() {
    if (!mpBatch) return;
    UpdateProcessing(*mpBatch);
    if (TEnsemble* ensemble = mpBatch->GetAttachedEnsemble()) {
        mpBatch->SetBatchMode(false);
        ensemble->Clear();
        mpBatch->SetBatchMode(true);
    }
    mpBatch->Exit();
    mpBatch.reset();
}

void BatchJob::Log(const std::string& text) {
    if (mpBatch) mpBatch->Log(text);
}

void BatchJob::LogFailure(const std::string& text) {
    Log(text);
    if (mpBatch) mpBatch->SetLogWarning(true);
}

void BatchJob::LogBox(const std::string& text) {
    LogFailure("\t" + OneLine(text) + "\n");
}

void BatchJob::ScanFolder(const QX::GP::FileName& folder) {
    QX::GP::FileSearch search(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown), folder,
                              false);
    const QX::GP::FileTypeHandle ensembleType = TypeOfKind(kFileKindEns);
    const QX::GP::FileTypeHandle instrumentType = TypeOfKind(kFileKindIsm);
    const QX::GP::FileTypeHandle macroType = TypeOfKind(kFileKindMdl);
    const QX::GP::FileTypeHandle wavType = QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav);
    const QX::GP::FileTypeHandle aiffType =
        QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeAiff);
    QX::GP::FileName found;
    while (search.next(found)) {
        if (found.kind() == QX::GP::kKindDirectory) {
            // Converted files are never converted again.
            if (found.comparePath(mChoice.destination.getDirectoryPath()) == 0) continue;
            std::string name;
            found.getPathElement(-1, name, true);
            mFolderStack.push_back(name);
            ScanFolder(found);
            mFolderStack.pop_back();
            continue;
        }
        const QX::GP::FileTypeHandle type = found.fileType();
        const bool wanted =
            (mChoice.ensembles && type == ensembleType) || (mChoice.instruments && type == instrumentType) ||
            (mChoice.macros && type == macroType) || (mChoice.audio && (type == wavType || type == aiffType));
        if (wanted) mFiles.push_back({found, mFolderStack});
    }
}

void BatchJob::Run() {
    mDestination = mChoice.destination.getDirectoryPath();
    mLastFolder.clear();
    mFiles.clear();
    mFolderStack.clear();

    QX::GP::FileName logName;
    logName.setParentDirectory(mDestination);
    logName.setFileName(kLogName);
    mMain.OpenLogFile(logName);
    MakeBatchController(false);
    const MessageScope boxes(*this);

    if (progress != nullptr) progress->SetText("scanning source folder...");
    ScanFolder(mChoice.source);
    if (mFiles.empty()) LogFailure("WARNING: no files found!");
    if (progress != nullptr) progress->SetTotal(static_cast<int32_t>(mFiles.size()));

    for (const BatchFile& entry : mFiles) {
        if (progress != nullptr && progress->IsCancelRequested()) break;
        try {
            ConvertFile(entry);
        } catch (...) {
            // The batch controller's state may be broken: a fresh one goes on.
            Log("\tWriting: Bad file ERROR\n");
            MakeBatchController(true);
        }
    }

    // The batch controller writes to the log until it is gone.
    const bool failed = mpBatch && mpBatch->HasLogWarning();
    DropBatchController();
    std::ostream* log = mMain.GetLogStream();
    mLogLost = log == nullptr || !log->good();
    mMain.CloseLogFile();
    mMain.SetLogWarning(failed);
    mFiles.clear();
}

void BatchJob::ConvertFile(const BatchFile& entry) {
    std::string target = mDestination;
    for (const std::string& folder : entry.subFolders) {
        target += folder + "\\";
        QX::GP::FileName name;
        name.setParentDirectory(target);
        if (!QX::GP::FileManager::directoryExists(name)) QX::GP::FileManager::createDirectory(name);
    }
    if (progress != nullptr) {
        progress->SetText(entry.file.fileName());
        progress->Step(1);
    }
    const std::string folder = entry.file.getDirectoryPath();
    if (folder != mLastFolder) {
        mLastFolder = folder;
        Log("\n" + folder + "\n\n");
    }
    Log(entry.file.fileName() + "\t");
    const QX::GP::FileTypeHandle type = entry.file.fileType();
    if (type == TypeOfKind(kFileKindEns))
        ConvertEnsemble(entry.file, target);
    else if (type == TypeOfKind(kFileKindIsm) || type == TypeOfKind(kFileKindMdl))
        ConvertStructure(entry.file, target);
    else
        ConvertAudio(entry.file, target);
}

void BatchJob::ConvertAudio(const QX::GP::FileName& file, const std::string& targetFolder) {
    const QX::GP::FileName target = InFolder(file, targetFolder);
    PrepareAudioFileAnalysis(file, target);
    // Only a file that is there counts as written.
    if (!QX::GP::FileManager::exists(target)) {
        LogFailure("\tWriting: ERROR\n");
        return;
    }
    Log("\tWriting: OK\n");
}

void BatchJob::ConvertEnsemble(const QX::GP::FileName& file, const std::string& targetFolder) {
    TEnsemble* ensemble = mpBatch->GetAttachedEnsemble();
    mpBatch->SetBatchMode(false);
    ensemble->Clear();
    mpBatch->SetBatchMode(true);
    if (!mpBatch->LoadEnsembleFile(file, true)) {
        // A silent load writes nothing of its own: the reader's reason is the file's line.
        const std::string& reason = mpBatch->GetLoadFailure();
        if (!reason.empty()) Log("\t" + OneLine(reason) + "\n");
        LogFailure("\tWriting: ERROR\n");
        return;
    }
    // The load has restored the value-source links, as every load of an ensemble file does.
    ensemble->SetLoadedMark();
    // The activity marks that the file stores are the processing's, as after an open.
    UpdateProcessing(*mpBatch);
    // A save that failed has shown its reason (a line of the log): the file is not counted as
    // written.
    if (!mpBatch->SaveEnsembleFile(InFolder(file, targetFolder))) {
        LogFailure("\tWriting: ERROR\n");
        return;
    }
    Log("\tWriting: OK\n");
}

void BatchJob::ConvertStructure(const QX::GP::FileName& file, const std::string& targetFolder) {
    TEnsemble* ensemble = mpBatch->GetAttachedEnsemble();
    TSModul* top = TopStructure(*ensemble);
    TFileName name;
    UpdateProcessing(*mpBatch);
    name.SetFileName(file);
    TSModul* module = top->InsertStructureFile(name, 1);
    if (module == nullptr) {
        LogFailure("\tWriting: ERROR\n");
        return;
    }
    ensemble->SetLoadedMark();
    if (TEnsCom* com = ensemble->GetEnsCom()) {
        com->ResolvePending(true);
        com->NumberConnections(top);
    }
    name.SetFileName(InFolder(file, targetFolder));
    // The question about audio data the file would not carry is answered Cancel in a batch run
    // (the box is logged): the file is not written.
    const bool written = SaveModuleFile(*module, name);
    top->RemoveChild(-1, module);
    if (!written) {
        LogFailure("\tWriting: ERROR\n");
        return;
    }
    Log("\tWriting: OK\n");
}

} // namespace tessorn::gui
