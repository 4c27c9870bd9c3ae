// The per-voice state of sample, delay and tape-deck modules belongs to the sample-memory routine
// library; the module model resets it through these hooks, which the library installs when it
// starts. Until then no module holds such state and every hook reports none.
#pragma once

class TSModul;

struct VoiceStateRoutines {
    // Whether the module's voice memory holds a per-voice state of its family.
    bool (*hasState)(const TSModul& module);
    // The reset of one voice's state (several voices) and of the single state (one voice).
    void (*resetVoice)(TSModul& module, int voice);
    void (*resetMono)(TSModul& module);
    // Delays: form 1 (audio delay fed by an event input), 2 (audio delay), 3 (event delay),
    // 0 the type's own form (Grain Delay, Cloud Delay, the Scope's whole state).
    void (*resetDelay)(TSModul& module, int voice, int form);
    // Tape decks: the deck state's reset.
    void (*resetDeck)(TSModul& module);
};

// Installs the hooks (null members: none); answers the hooks installed before.
VoiceStateRoutines SetVoiceStateRoutines(const VoiceStateRoutines& routines);
const VoiceStateRoutines& GetVoiceStateRoutines();
