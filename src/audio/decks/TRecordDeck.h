// The recorder deck: the user-interface side of the ensemble's recorder. It keeps the target file
// of the next recording, turns the recorder window's buttons into the recorder commands of the
// ensemble's audio controller (TAudioIO::ExecuteRecorderCommand), keeps the window's display
// current and names the hidden output module's first two inputs after the recorder while it plays
// its file back. Without an audio controller the commands are prepared but not run. UI thread
// only.
#pragma once

#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TStr.h"

#include "Files/FileName_GP.h"

#include <memory>
#include <string>

class TRecordDeck;

// The recorder window as the deck sees it.
class IRecorderboxDisplay {
public:
    // Reasons of an update: the status was refreshed; the file or its length changed.
    static constexpr int kStatusChanged = 1;
    static constexpr int kFileChanged = 2;

    // Status updates go only to an open window.
    virtual bool IsOpen() const = 0;
    virtual void UpdateDisplay(TRecordDeck& deck, int reason) = 0;

protected:
    ~IRecorderboxDisplay() = default;
};

class TRecordDeck : public IDeckStatus {
public:
    // The target starts as "untitled Audiofile" (WAV) in the "AudioWorkDir" folder.
    explicit TRecordDeck(TEnsemble* ensemble);
    TRecordDeck(const TRecordDeck&) = delete;
    TRecordDeck& operator=(const TRecordDeck&) = delete;

    // Every third tick of the ensemble's timer, before the player deck's: the recorder's status,
    // the display and the names of the hidden output module's inputs.
    virtual void Update();
    void RefreshStatus() override { Update(); }

    // The save dialog (not while recording or playing back); an existing file must be writable.
    void ChooseFile();
    // The file becomes the target; its length is asked for.
    void SetFile(const QX::GP::FileName& file);
    void Arm();
    void Pause();
    void Play();
    void Stop();
    // The next free "untitled Audiofile" name in the target's folder.
    void NewFile();
    // Renames the target file (name and extension, no folder).
    void Rename(const std::string& name);
    void SetLoop(bool loop) override;
    // Full path of the target file.
    TStr GetFileName() const override;
    // A target named by an ensemble file becomes the target when its folder exists and its
    // extension names a file type (the file itself need not exist yet).
    void SetFileFromEnsemble(const QX::GP::FileName& file, const QX::GP::FileName& ensembleFile) override;
    void SetForm(IRecorderboxDisplay* form) { mForm = form; }
    IRecorderboxDisplay* GetForm() const { return mForm; }

    const RecorderFileSpec& GetCommand() const { return mCommand; }

private:
    TAudioIO* Controller() const;
    void Execute(int32_t code);
    void Display(int reason);
    void NameOutputInputs();

    TEnsemble* mEnsemble;
    QX::GP::FileName mFile;
    RecorderFileSpec mCommand;
    IRecorderboxDisplay* mForm = nullptr;
};

// The decks of an ensemble: the recorder deck, then the player deck, into the slots given.
void CreateDecks(std::unique_ptr<IDeckStatus>& player, std::unique_ptr<IDeckStatus>& recorder,
                 TEnsemble& ensemble);
// The decks of an ensemble that gets its audio controller (TAudioIO::AttachNew), handed to it.
void CreateEnsembleDecks(TEnsemble& ensemble);
