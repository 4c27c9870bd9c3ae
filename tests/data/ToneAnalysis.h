// The pitch of a recorded or rendered note, for the tests that listen to the test ensembles: the
// strongest frequency of a stretch of samples, by Goertzel's recurrence over a Hann window.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace testensembles {

// The frequency of a MIDI note: 440 Hz at 69, twelve notes per octave.
inline double NoteFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The power of one frequency in the samples.
inline double PowerAt(const std::vector<double>& x, double frequency, double rate) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x) {
        const double s0 = v + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The strongest frequency between 40 Hz and 4 kHz: a scan in 1 Hz steps, then 0.02 Hz steps
// around the best one. At least a few thousand samples make it exact to a fraction of a hertz.
template <class Sample> double StrongestFrequency(const std::vector<Sample>& samples, double rate) {
    if (samples.size() < 2) return 0.0;
    std::vector<double> x(samples.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(samples[i]) *
               (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                     static_cast<double>(x.size() - 1)));
    double best = 0.0, bestPower = -1.0;
    for (double f = 40.0; f <= 4000.0; f += 1.0)
        if (const double p = PowerAt(x, f, rate); p > bestPower) {
            best = f;
            bestPower = p;
        }
    const double coarse = best;
    for (double f = coarse - 1.0; f <= coarse + 1.0; f += 0.02)
        if (const double p = PowerAt(x, f, rate); p > bestPower) {
            best = f;
            bestPower = p;
        }
    return best;
}

} // namespace testensembles
