#pragma once

// Continuous and discrete single-input single-output state-space models of a
// compiled network. The states are the voltages of the capacitors and the
// currents of the inductors in service.
//
// stateSpaceMatrices, solveFixedLinear, discretise and stepStateSpace are the
// audio thread's: fixed-size records, the caller's work area, no allocation,
// no exception. buildSimModel is for the analyses and allocates.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"
#include "engine/simulation/network_compiler.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vntl {

constexpr int maxStates = maxReactiveElements;
// Ports, capacitor rows and the source row: the largest system the compiler lets through.
constexpr int maxSystemSize = maxPorts + maxStates + 1;
constexpr int stateSpaceRhsOffset = maxSystemSize * maxSystemSize;
constexpr int stateSpaceWorkSize = stateSpaceRhsOffset + maxSystemSize * (maxStates + 1);

using StateSpaceWork = std::array<double, stateSpaceWorkSize>;

struct FixedStateSpace {
    int order = 0;
    std::array<std::array<double, maxStates>, maxStates> A{};
    std::array<double, maxStates> B{};
    std::array<double, maxStates> C{};
    double D = 0.0;
    std::array<int, maxStates> stateKey{};  // 2 x component + 1 for a capacitor, 2 x component for an inductor
};

// The states in the first `order` entries, the previous input in the last.
using StateVector = std::array<double, maxStates + 1>;

struct StateSpace {
    int order = 0;
    std::vector<double> A;  // order x order, row-major
    std::vector<double> B;
    std::vector<double> C;
    double D = 0.0;
};

struct SimModel {
    bool ok = false;
    std::string message;  // French; empty when ok
    StateSpace model;     // meaningful only when ok
};

// The continuous model at the knob rotations (by knob slot). False when the
// system is singular or the model holds a value that is not finite; `out` is
// then partly written and must not be used. Audio thread.
bool stateSpaceMatrices(const CompiledNetwork& network, const std::array<double, knobSlotCount>& knobs,
                        StateSpaceWork& work, FixedStateSpace& out) noexcept;

// What stateSpaceMatrices is made of, for the knob updates that solve the
// same system with more right-hand sides. The system: the ports, one row per
// capacitor, the source row.
struct NetworkSystem {
    std::size_t ports = 0;
    std::size_t states = 0;
    std::size_t size = 0;                               // ports + capacitors + 1
    std::array<std::size_t, maxStates> capacitorRow{};  // by state; meaningful for capacitors
};

// Fills M (size x size) and R (size rows of `stride` entries, at least
// states + 1): column 0 the unit source, column j + 1 the unit excitation of
// state j, the other columns zero. False when the network does not fit the
// fixed sizes. Audio thread.
bool assembleSystem(const CompiledNetwork& network, const std::array<double, knobSlotCount>& knobs, double* M,
                    double* R, std::size_t stride, NetworkSystem& system) noexcept;

// From the solved column `column` of X (rows of `stride` entries): the
// derivative of each state, then the output, into `values` (states + 1
// entries). Audio thread.
void readColumn(const CompiledNetwork& network, const NetworkSystem& system, const double* X, std::size_t stride,
                std::size_t column, double* values) noexcept;

// The continuous model from columns 0 to states of the solved X: order, A,
// B, C, D and the state keys; finiteness is left to the caller. Audio thread.
void readModel(const CompiledNetwork& network, const NetworkSystem& system, const double* X, std::size_t stride,
               FixedStateSpace& out) noexcept;

// Every coefficient within the order is finite. Audio thread.
bool isFinite(const FixedStateSpace& model) noexcept;

// Solves M X = R in place (M n x n, R n x cols, both row-major with rows of
// their own width): R holds X, M is destroyed. False on a zero pivot. Audio thread.
bool solveFixedLinear(double* m, double* r, int n, int cols) noexcept;

// Compiles and builds the continuous model at the Setup's knob rotations.
SimModel buildSimModel(const Schematic& schematic, const Setup& setup);

// Trapezoidal rule (bilinear, no prewarping) at the rate the discrete model
// will run at. When the rate is not a finite positive number or the result is
// not finite, `out` becomes a silent order-0 model and the result is false.
// Audio thread.
bool discretise(const FixedStateSpace& continuous, double sampleRate, FixedStateSpace& out) noexcept;

// One sample through a discrete model; updates the states and the previous
// input in place. Audio thread.
double stepStateSpace(const FixedStateSpace& model, StateVector& state, double x) noexcept;

}  // namespace vntl
