// The player deck: the user-interface side of the ensemble's audio file player. It keeps the
// player's folder with the audio files in it, turns the player window's buttons and list into the
// player commands of the ensemble's audio controller (TAudioIO::ExecuteDeckCommand), keeps the
// window's display current and names the hidden input module's first two outputs after the player
// while it plays. Without an audio controller the commands are prepared but not run. UI thread
// only.
#pragma once

#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TStr.h"

#include "Files/FileName_GP.h"

#include <vector>

class TPlayDeck;

// The player window as the deck sees it.
class IPlayerboxDisplay {
public:
    // Reasons of an update: the status was refreshed, the list changed, an entry was selected
    // (index: the selected entry).
    static constexpr int kStatusChanged = 1;
    static constexpr int kListChanged = 2;
    static constexpr int kSelectionChanged = 4;

    virtual void UpdateDisplay(TPlayDeck& deck, int reason, int index) = 0;

protected:
    ~IPlayerboxDisplay() = default;
};

class TPlayDeck : public IDeckStatus {
public:
    // The folder starts as the "PlayDeckDirectory" setting.
    explicit TPlayDeck(TEnsemble* ensemble);
    // Stops the player.
    ~TPlayDeck() override;
    TPlayDeck(const TPlayDeck&) = delete;
    TPlayDeck& operator=(const TPlayDeck&) = delete;

    // Every third tick of the ensemble's timer: the player's status, the display and the names of
    // the hidden input module's outputs.
    virtual void Update();
    void RefreshStatus() override { Update(); }

    // Takes the file: its folder becomes the deck's, the list is made anew and the file is
    // selected in it (case ignored); an empty list closes the player's file.
    void SetFile(const QX::GP::FileName& file);
    // Loads entry index of the list into the player; an index outside the list closes the
    // player's file. A playing or paused player plays the new file from its beginning.
    void SelectFile(int index);
    // The player window's file menu: entry index of the list; an index outside the list (the
    // menu's "<No File>" gives -1) leaves the player's file as it is.
    void SelectRecentFile(int index);
    // The open dialog, starting in the deck's folder; the chosen file goes to SetFile.
    void ChooseFile();
    // A file named by an ensemble file: the name itself when its folder exists, else its file name
    // beside the ensemble's file, else in the deck's folder; nothing when none of those folders
    // exists.
    void SetFileFromEnsemble(const QX::GP::FileName& file, const QX::GP::FileName& ensembleFile) override;
    // Full path of the player's file; empty when none.
    TStr GetFileName() const override;
    // The AIFF files of the folder, then its WAV files, in the order the folder search gives them.
    void ScanDirectory();
    // The window told about changes (null: none).
    void SetForm(IPlayerboxDisplay* form) { mForm = form; }
    IPlayerboxDisplay* GetForm() const { return mForm; }

    void Play();
    void Pause();
    void Stop();
    void SetLoop(bool loop) override;

    const DeckCommand& GetCommand() const { return mCommand; }
    const QX::GP::FileName& GetFolder() const { return mFolder; }
    const std::vector<QX::GP::FileName>& GetFiles() const { return mFiles; }

private:
    TAudioIO* Controller() const;
    void Execute(int32_t code);
    void NameInputOutputs();
    bool WritesSettings() const;

    TEnsemble* mEnsemble;
    QX::GP::FileName mFolder;
    DeckCommand mCommand;
    std::vector<QX::GP::FileName> mFiles;
    IPlayerboxDisplay* mForm = nullptr;
};
