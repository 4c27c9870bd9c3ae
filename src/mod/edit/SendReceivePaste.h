// The Send and Receive terminals that a paste or an inserted macro brings into an instrument meet
// the ones it has: the inserted Receives keep the entries of the Sends they are to follow, inserted
// Sends whose names are taken are renamed, every Receive gets an entry for every Send of the other
// side, and the inserted terminals are registered with the instrument.
#pragma once

#include <vector>

class TSModul;

class PasteSendReceiveTerminals {
public:
    // The modules inserted into the structure stand from child slot firstIndex on.
    PasteSendReceiveTerminals(TSModul* structure, int firstIndex);

    // The inserted Sends and Receives (below instrument modules nothing is taken), then the
    // instrument's Sends (in id order) and Receive terminals (in list order) that were there before.
    void Collect();
    // Carries out the adaptation; the entries of the Receives that were there before are entered
    // through the structure's history. May ask the user which Sends the inserted Receives follow.
    void ReconcileSendReceiveTerminals();

    const std::vector<TSModul*>& InsertedSends() const { return mInsertedSends; }
    const std::vector<TSModul*>& InsertedReceives() const { return mInsertedReceives; }

private:
    void CollectInserted(TSModul* module, int start);
    // Removes the entries of the inserted Receives that name none of the reference Sends.
    void PruneInsertedReceives(bool toExisting);
    void RenameCollidingSends(bool toExisting);

    TSModul* mpStructure;
    int mFirstIndex;
    std::vector<TSModul*> mInsertedReceives;
    std::vector<TSModul*> mInsertedSends;
    std::vector<TSModul*> mExistingReceives;
    std::vector<TSModul*> mExistingSends;
};
