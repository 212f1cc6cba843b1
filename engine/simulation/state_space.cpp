/*
 * Builds the linear state-space model of a compiled network, turns it into a discrete one for a
 * sample rate, and runs that one sample at a time. assembleSystem writes one nodal system with a
 * right-hand side for the source and one per state; a single solve answers them together, and
 * readModel sorts the answers into the coefficients. stateSpaceMatrices chains these steps in a
 * work area lent by the caller, and buildSimModel copies its result into vectors. discretise must
 * run before stepStateSpace, which expects discrete coefficients and keeps its history in the
 * state vector.
 */
#include "engine/simulation/state_space.h"

#include "engine/simulation/linear_solve.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vntl {

namespace {

const char* const singularCircuitMessage = "Le circuit est singulier : il ne peut pas être simulé dans cet état.";

// -1 is accepted because it stands for ground or for an output that is not connected.
bool validPort(int port, int portCount) {
    return port >= -1 && port < portCount;
}

// Guards the fixed-size arrays against a network that the compiler did not
// accept or that was changed since: never reached with a compiled one.
bool fitsFixedSize(const CompiledNetwork& network) {
    const int p = network.portCount;
    // A negative p is turned away before the casts, where it would become a huge unsigned size.
    if (!network.ok || p < 0 || p > maxPorts || network.reactive.size() > static_cast<size_t>(maxStates) ||
        network.conductance.size() != static_cast<size_t>(p) * static_cast<size_t>(p))
        return false;
    if (!validPort(network.inputPort, p) || !validPort(network.outputPort, p)) return false;
    for (const PotBranch& b : network.potBranches)
        if (!validPort(b.portA, p) || !validPort(b.portB, p)) return false;
    for (const ReactiveElement& r : network.reactive)
        if (!validPort(r.portA, p) || !validPort(r.portB, p)) return false;
    return true;
}

// With order 0 the loops of stepStateSpace do nothing and the output is 0 times the input. The
// other arrays keep old values, which the order hides.
void makeSilent(FixedStateSpace& out) {
    out.order = 0;
    out.D = 0.0;
}

}  // namespace

// Not only A: a non-finite input or output term would reach the states or
// the audio just as surely.
bool isFinite(const FixedStateSpace& model) noexcept {
    // The clamp keeps a damaged order from indexing past the fixed arrays; coefficients beyond the
    // order are not looked at.
    const auto m = static_cast<size_t>(std::clamp(model.order, 0, maxStates));
    if (!std::isfinite(model.D)) return false;
    for (size_t j = 0; j < m; ++j) {
        if (!std::isfinite(model.B[j]) || !std::isfinite(model.C[j])) return false;
        for (size_t k = 0; k < m; ++k)
            if (!std::isfinite(model.A[j][k])) return false;
    }
    return true;
}

bool solveFixedLinear(double* m, double* r, int n, int cols) noexcept {
    return gaussSolve(m, r, n, cols);
}

bool assembleSystem(const CompiledNetwork& network, const std::array<double, knobSlotCount>& knobs, double* M,
                    double* R, size_t stride, NetworkSystem& system) noexcept {
    if (!fitsFixedSize(network)) return false;
    const auto p = static_cast<size_t>(network.portCount);
    const auto m = network.reactive.size();
    size_t capacitors = 0;
    for (const ReactiveElement& r : network.reactive) capacitors += r.isCapacitor ? 1 : 0;
    // With 3 ports and 2 capacitors the size is 6: rows 0 to 2 are the ports, row 3 the source,
    // rows 4 and 5 the capacitors.
    const size_t n = p + capacitors + 1;
    if (stride < m + 1) return false;
    system.ports = p;
    system.states = m;
    system.size = n;
    // Rows are packed to the actual size, not to the largest one, so the solver must be given the
    // same n and stride.
    auto at = [&](size_t row, size_t col) -> double& { return M[row * n + col]; };
    auto rhs = [&](size_t row, size_t col) -> double& { return R[row * stride + col]; };

    // 1-2. Zeroed system with the reduced conductances in its port block.
    std::fill(M, M + n * n, 0.0);
    std::fill(R, R + n * stride, 0.0);
    for (size_t i = 0; i < p; ++i)
        for (size_t j = 0; j < p; ++j) at(i, j) = network.conductance[i * p + j];

    // 3. Potentiometer branches at the knob rotations.
    for (const PotBranch& branch : network.potBranches) {
        // Each track counts at least 1 ohm, so a pot turned to its end does not cause a division
        // by zero.
        const double g = 1.0 / branchResistance(branch, knobs);
        const int a = branch.portA;
        const int b = branch.portB;
        if (a >= 0) at(static_cast<size_t>(a), static_cast<size_t>(a)) += g;
        if (b >= 0) at(static_cast<size_t>(b), static_cast<size_t>(b)) += g;
        if (a >= 0 && b >= 0) {
            at(static_cast<size_t>(a), static_cast<size_t>(b)) -= g;
            at(static_cast<size_t>(b), static_cast<size_t>(a)) -= g;
        }
    }

    // 4. The ideal unit source on row and column p.
    if (network.inputPort >= 0) {
        // The extra unknown is the source current, and row p forces the input port to the voltage
        // on its right-hand side: 1 in column 0, and 0 in the state columns, where the source acts
        // as a short. Without an input port the row stays zero and the solve fails.
        at(static_cast<size_t>(network.inputPort), p) += 1.0;
        at(p, static_cast<size_t>(network.inputPort)) += 1.0;
    }
    rhs(p, 0) = 1.0;

    // 5. Capacitors as voltage sources of their state, inductors as current
    // sources of theirs: one right-hand side per state.
    size_t nextRow = p + 1;
    for (size_t j = 0; j < m; ++j) {
        const ReactiveElement& r = network.reactive[j];
        if (r.isCapacitor) {
            // The row states that the voltage from portA to portB equals the state, and the column
            // brings in the capacitor's current as an unknown. That current is what readColumn
            // divides by the capacitance.
            const size_t row = nextRow++;
            system.capacitorRow[j] = row;
            if (r.portA >= 0) {
                at(static_cast<size_t>(r.portA), row) += 1.0;
                at(row, static_cast<size_t>(r.portA)) += 1.0;
            }
            if (r.portB >= 0) {
                at(static_cast<size_t>(r.portB), row) -= 1.0;
                at(row, static_cast<size_t>(r.portB)) -= 1.0;
            }
            rhs(row, j + 1) = 1.0;
        } else {
            // The state is the current flowing from portA to portB, so it is taken from the first
            // node and given to the second. An inductor adds no row.
            if (r.portA >= 0) rhs(static_cast<size_t>(r.portA), j + 1) -= 1.0;
            if (r.portB >= 0) rhs(static_cast<size_t>(r.portB), j + 1) += 1.0;
        }
    }
    return true;
}

void readColumn(const CompiledNetwork& network, const NetworkSystem& system, const double* X, size_t stride,
                size_t column, double* values) noexcept {
    auto voltage = [&](int port) { return port >= 0 ? X[static_cast<size_t>(port) * stride + column] : 0.0; };
    for (size_t j = 0; j < system.states; ++j) {
        // A capacitor's voltage changes at i / C and an inductor's current at v / L. A solved
        // current of 0.001 A in 1e-6 F gives 1000 V/s. The signs rely on the portA to portB
        // direction set in assembleSystem.
        const ReactiveElement& r = network.reactive[j];
        values[j] = r.isCapacitor ? X[system.capacitorRow[j] * stride + column] / r.value
                                  : (voltage(r.portA) - voltage(r.portB)) / r.value;
    }
    values[system.states] = network.outputPort >= 0 ? voltage(network.outputPort) * network.outputGain : 0.0;
}

void readModel(const CompiledNetwork& network, const NetworkSystem& system, const double* X, size_t stride,
               FixedStateSpace& out) noexcept {
    const size_t m = system.states;
    out.order = static_cast<int>(m);
    std::array<double, maxStates + 1> values;
    // The system is linear, so the answer to a unit excitation is itself a column of coefficients:
    // column 0 fills B and D, and column k fills column k - 1 of A and entry k - 1 of C.
    for (size_t k = 0; k <= m; ++k) {
        readColumn(network, system, X, stride, k, values.data());
        for (size_t j = 0; j < m; ++j) (k == 0 ? out.B[j] : out.A[j][k - 1]) = values[j];
        (k == 0 ? out.D : out.C[k - 1]) = values[m];
    }
    for (size_t j = 0; j < m; ++j) out.stateKey[j] = network.reactive[j].stateKey;
}

bool stateSpaceMatrices(const CompiledNetwork& network, const std::array<double, knobSlotCount>& knobs,
                        StateSpaceWork& work, FixedStateSpace& out) noexcept {
    NetworkSystem system;
    double* M = work.data();
    // R starts at an offset sized for the largest M, so the two never overlap whatever the actual
    // size.
    double* R = work.data() + stateSpaceRhsOffset;
    const size_t cols = network.reactive.size() + 1;
    if (!assembleSystem(network, knobs, M, R, cols, system)) return false;

    // 6. Every unit excitation at once.
    if (!solveFixedLinear(M, R, static_cast<int>(system.size), static_cast<int>(cols))) return false;

    // 7-9. Derivatives of the states and the output, per excitation.
    readModel(network, system, R, cols, out);
    return isFinite(out);
}

SimModel buildSimModel(const Schematic& schematic, const Setup& setup) {
    SimModel result;
    const auto network = compileNetwork(schematic, setup);
    if (!network->ok) {
        result.message = network->message;
        return result;
    }
    auto work = std::make_unique<StateSpaceWork>();
    auto fixed = std::make_unique<FixedStateSpace>();
    // On failure the partly written record is dropped and the caller receives an empty model with
    // a message.
    if (!stateSpaceMatrices(*network, setup.knobs, *work, *fixed)) {
        result.message = singularCircuitMessage;
        return result;
    }
    const auto n = static_cast<size_t>(fixed->order);
    StateSpace& model = result.model;
    model.order = fixed->order;
    // The vectors are packed to n x n, so entry (j, k) is at j * n + k and not at the fixed row
    // width of the record.
    model.A.resize(n * n);
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < n; ++k) model.A[j * n + k] = fixed->A[j][k];
    model.B.assign(fixed->B.begin(), fixed->B.begin() + static_cast<std::ptrdiff_t>(n));
    model.C.assign(fixed->C.begin(), fixed->C.begin() + static_cast<std::ptrdiff_t>(n));
    model.D = fixed->D;
    result.ok = true;
    return result;
}

bool discretise(const FixedStateSpace& continuous, double sampleRate, FixedStateSpace& out) noexcept {
    const int order = std::clamp(continuous.order, 0, maxStates);
    const auto n = static_cast<size_t>(order);
    out.order = order;
    out.D = continuous.D;
    for (size_t j = 0; j < n; ++j) {
        out.C[j] = continuous.C[j];
        out.stateKey[j] = continuous.stateKey[j];
    }
    // Without states there is nothing to integrate: D alone is the model, and the sample rate is
    // not checked.
    if (n == 0) return true;
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0) {
        makeSilent(out);
        return false;
    }

    // (I - kA) s[t+1] = (I + kA) s[t] + kB (x[t] + x[t+1])
    const double k = 0.5 / sampleRate;
    std::array<double, maxStates * maxStates> lhs;
    std::array<double, maxStates*(maxStates + 1)> rhs;
    const size_t cols = n + 1;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            const double identity = i == j ? 1.0 : 0.0;
            lhs[i * n + j] = identity - k * continuous.A[i][j];
            rhs[i * cols + j] = identity + k * continuous.A[i][j];
        }
        // The input term travels as one more right-hand side, so one solve yields the discrete A
        // in the first n columns and the discrete B in the last.
        rhs[i * cols + n] = k * continuous.B[i];
    }
    if (!solveFixedLinear(lhs.data(), rhs.data(), order, order + 1)) {
        makeSilent(out);
        return false;
    }
    for (size_t i = 0; i < n * cols; ++i) {
        if (!std::isfinite(rhs[i])) {
            makeSilent(out);
            return false;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) out.A[i][j] = rhs[i * cols + j];
        out.B[i] = rhs[i * cols + n];
    }
    return true;
}

double stepStateSpace(const FixedStateSpace& model, StateVector& state, double x) noexcept {
    const auto n = static_cast<size_t>(std::clamp(model.order, 0, maxStates));
    // The trapezoidal rule weighs the current and the previous input equally; the last entry of
    // the state holds the previous one.
    const double inputSum = x + state[maxStates];
    std::array<double, maxStates> next;
    for (size_t j = 0; j < n; ++j) {
        double s = inputSum * model.B[j];
        for (size_t k = 0; k < n; ++k) s += model.A[j][k] * state[k];
        // New values go to a separate array because each sum still needs the old states.
        next[j] = s;
    }
    double y = model.D * x;
    for (size_t j = 0; j < n; ++j) {
        // The output reads the updated states, which belong to the same instant as x. C and D
        // therefore stay as they were in the continuous model.
        y += model.C[j] * next[j];
        state[j] = next[j];
    }
    state[maxStates] = x;
    return y;
}

}  // namespace vntl
