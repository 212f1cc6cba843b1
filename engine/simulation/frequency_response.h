#pragma once

// The continuous model evaluated on the frequency axis: the response curve of
// the editor and the dossier, and the transfer function that the switch
// frequency and control analyses measure with. Allocates; message thread and
// the editor's frequency worker, never the audio thread.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"
#include "engine/simulation/state_space.h"

#include <complex>
#include <string>
#include <vector>

namespace vntl {

constexpr double zeroLevelDb = -400.0;  // stands for a zero (or unmeasurable) magnitude

struct ResponseCurve {
    std::vector<double> frequencies;  // Hz, in the order given
    std::vector<double> magnitudeDb;  // zeroLevelDb where the magnitude is 0 or not a number
    std::vector<double> phaseDeg;     // unwrapped along the list; NaN where the solve failed
    bool ok = false;
    std::string message;  // French refusal or singularity message when !ok
};

// H(j 2 pi f). NaN + 0j when the complex solve fails or gives a value that is
// not finite, or when the model's arrays do not match its order.
std::complex<double> transferAt(const StateSpace& model, double frequencyHz);

// 20 log10 |H|, or zeroLevelDb when |H| is 0 or not a number.
double levelDb(std::complex<double> h);

// 512 frequencies 10 x 3000^(i/511) Hz: 10 Hz to 30 kHz, evenly spaced on a log axis.
std::vector<double> makeResponseGrid();

// The grid above, built once (thread-safe) and never changed.
const std::vector<double>& responseGrid();

// Magnitude and unwrapped phase over the frequencies; !ok with empty arrays
// and the model's message when the circuit is refused or singular.
ResponseCurve responseCurve(const Schematic& schematic, const Setup& setup, const std::vector<double>& frequencies);

}  // namespace vntl
