#include "engine/simulation/knob_update.h"

#include "engine/simulation/linear_solve.h"
#include "engine/simulation/pot_branch.h"

#include <algorithm>
#include <cmath>

// Notation. The nodal system M X = R of stateSpaceMatrices, with W the rows
// that read the state derivatives and the output off X. Branch b adds
// g_b u_b u_b' to M, u_b being +1 at its first port and -1 at its second.
// Solved once at the base conductances g0 for R and for U = [u_b] of the
// moving branches:
//   Y0 = W X_R (the continuous base model), P = W X_U (what a unit current
//   in each branch does to the derivatives and the output), Q = U' X_R (each
//   branch's voltage per excitation), T = U' X_U.
// At g = g0 + d, by the Woodbury identity on M + U diag(d) U':
//   Y = Y0 - P Z,   (I + diag(d) T) Z = diag(d) Q,
// so A = A0 - Ps Za, B = B0 - Ps Zb, C = C0 - p Za, D = D0 - p Zb (Ps the
// state rows of P, p its output row, Zb the source column of Z, Za the rest).
// The trapezoidal rule needs L^-1 with L = I - kA = L0 + k Ps Za; with
// Lambda = L0^-1 and Qd = Lambda Ps, the same identity gives
//   L^-1 = Lambda - k Qd E,   (I + k Za Qd) E = Za Lambda,
//   Ad = 2 L^-1 - I = Ad0 - Qd (2k E),   Bd = k L^-1 B = Bd0 - Qd (k Zb + k^2 E B).

namespace vntl {

namespace {

// A x = b for the few moving branches; one branch, the usual case, is a division.
bool solveSmall(double* a, double* b, std::size_t n, std::size_t columns) noexcept {
    if (n != 1) return gaussSolve(a, b, static_cast<int>(n), static_cast<int>(columns));
    if (!(std::abs(a[0]) > 0.0)) return false;
    const double inverse = 1.0 / a[0];
    for (std::size_t c = 0; c < columns; ++c) b[c] *= inverse;
    return true;
}

bool allFinite(const double* values, std::size_t count) noexcept {
    return std::all_of(values, values + count, [](double x) { return std::isfinite(x); });
}

}  // namespace

bool KnobUpdate::makeBase(const CompiledNetwork& network, const Knobs& knobs, double modelRate) noexcept {
    forget();
    const auto& branches = network.potBranches;
    if (!(std::isfinite(modelRate) && modelRate > 0.0)) return false;

    NetworkSystem shape;
    const auto stride = static_cast<std::size_t>(rhsColumns);
    if (!assembleSystem(network, knobs, system.data(), solution.data(), stride, shape)) return false;
    const std::size_t n = shape.size;
    const std::size_t m = shape.states;
    const auto r = static_cast<std::size_t>(rank);
    auto cell = [&](int port, std::size_t column) -> double& {
        return solution[static_cast<std::size_t>(port) * stride + column];
    };
    for (std::size_t i = 0; i < r; ++i) {
        const PotBranch& b = branches[static_cast<std::size_t>(moving[i])];
        if (b.portA >= 0) cell(b.portA, m + 1 + i) += 1.0;
        if (b.portB >= 0) cell(b.portB, m + 1 + i) -= 1.0;
    }
    if (!gaussSolve(system.data(), solution.data(), static_cast<int>(n), rhsColumns)) return false;

    readModel(network, shape, solution.data(), stride, continuousBase);
    std::array<double, maxStates + 1> values;
    for (std::size_t i = 0; i < r; ++i) {
        readColumn(network, shape, solution.data(), stride, m + 1 + i, values.data());
        for (std::size_t j = 0; j < m; ++j) stateGain[j][i] = values[j];
        outputGain[i] = values[m];
    }
    auto voltage = [&](int port, std::size_t column) { return port >= 0 ? cell(port, column) : 0.0; };
    for (std::size_t i = 0; i < r; ++i) {
        const PotBranch& b = branches[static_cast<std::size_t>(moving[i])];
        for (std::size_t k = 0; k <= m; ++k) branchVoltage[i][k] = voltage(b.portA, k) - voltage(b.portB, k);
        for (std::size_t l = 0; l < r; ++l) transfer[i][l] = voltage(b.portA, m + 1 + l) - voltage(b.portB, m + 1 + l);
    }
    order = continuousBase.order;
    if (!isFinite(continuousBase)) return false;

    // (I - kA0) [Lambda | Qd | Bd0] = [I | Ps | k B0]
    halfStep = 0.5 / modelRate;
    const double k = halfStep;
    const std::size_t cols = m + r + 1;
    std::array<double, maxStates * maxStates> lhs;
    std::array<double, maxStates*(maxStates + maxUpdateRank + 1)> rhs;
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            lhs[i * m + j] = (i == j ? 1.0 : 0.0) - k * continuousBase.A[i][j];
            rhs[i * cols + j] = i == j ? 1.0 : 0.0;
        }
        for (std::size_t l = 0; l < r; ++l) rhs[i * cols + m + l] = stateGain[i][l];
        rhs[i * cols + m + r] = k * continuousBase.B[i];
    }
    if (!gaussSolve(lhs.data(), rhs.data(), static_cast<int>(m), static_cast<int>(cols))) return false;
    if (!allFinite(rhs.data(), m * cols)) return false;
    discreteBase = continuousBase;
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            inverse[i][j] = rhs[i * cols + j];
            discreteBase.A[i][j] = 2.0 * inverse[i][j] - (i == j ? 1.0 : 0.0);
        }
        for (std::size_t l = 0; l < r; ++l) discreteGain[i][l] = rhs[i * cols + m + l];
        discreteBase.B[i] = rhs[i * cols + m + r];
    }

    othersSlots = 0;
    for (std::size_t b = 0; b < branches.size(); ++b) {
        baseConductance[b] = 1.0 / branchResistance(branches[b], knobs);
        if (isMoving(static_cast<int>(b))) continue;
        const PotBranch& branch = branches[b];
        for (int t = 0; t < std::clamp(branch.trackCount, 0, maxTracksPerBranch); ++t) {
            const int slot = branch.tracks[static_cast<std::size_t>(t)].knobSlot;
            if (slot >= 0 && slot < knobSlotCount) othersSlots |= 1u << static_cast<unsigned>(slot);
        }
    }
    baseKnobs = knobs;
    baseRate = modelRate;
    lastKnobs = knobs;
    lastA = {};
    lastB = {};
    lastC = {};
    lastD = 0.0;
    baseNetwork = &network;
    return true;
}

// The branches that do not move still have their base conductance: their
// knobs have not moved, or moved without changing them (a track held at its
// 1 ohm floor).
bool KnobUpdate::othersStill(const CompiledNetwork& network, const Knobs& to) const noexcept {
    bool knobsStill = true;
    for (int slot = 0; slot < knobSlotCount; ++slot)
        if ((othersSlots >> slot & 1u) != 0 &&
            to[static_cast<std::size_t>(slot)] != baseKnobs[static_cast<std::size_t>(slot)])
            knobsStill = false;
    if (knobsStill) return true;
    const auto& branches = network.potBranches;
    for (std::size_t b = 0; b < branches.size(); ++b)
        if (!isMoving(static_cast<int>(b)) && 1.0 / branchResistance(branches[b], to) != baseConductance[b])
            return false;
    return true;
}

bool KnobUpdate::follow(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate,
                        FixedStateSpace& model, ModelChange& change) noexcept {
    const auto& branches = network.potBranches;
    if (!network.ok || branches.size() > static_cast<std::size_t>(maxUpdateBranches)) return false;

    // The base serves while the model in use is its latest and only its
    // moving branches have moved from it.
    if (!(baseNetwork == &network && baseRate == modelRate && lastKnobs == from && othersStill(network, to))) {
        // A new base where this movement starts, for the branches it moves.
        forget();
        rank = 0;
        for (std::size_t b = 0; b < branches.size(); ++b) {
            if (branchResistance(branches[b], to) == branchResistance(branches[b], from)) continue;
            if (rank == maxUpdateRank) return false;
            moving[static_cast<std::size_t>(rank++)] = static_cast<int>(b);
        }
        if (rank == 0 || !makeBase(network, from, modelRate)) return false;
    }
    std::array<double, maxUpdateRank> g;
    for (int i = 0; i < rank; ++i)
        g[static_cast<std::size_t>(i)] =
            1.0 / branchResistance(branches[static_cast<std::size_t>(moving[static_cast<std::size_t>(i)])], to);

    const auto m = static_cast<std::size_t>(order);
    const auto r = static_cast<std::size_t>(rank);
    const double k = halfStep;

    // (I + diag(d) T) Z = diag(d) Q
    std::array<double, maxUpdateRank * maxUpdateRank> square;
    std::array<double, maxUpdateRank*(maxStates + 1)> z;
    const std::size_t zCols = m + 1;
    for (std::size_t i = 0; i < r; ++i) {
        const double d = g[i] - baseConductance[static_cast<std::size_t>(moving[i])];
        for (std::size_t l = 0; l < r; ++l) square[i * r + l] = (i == l ? 1.0 : 0.0) + d * transfer[i][l];
        for (std::size_t c = 0; c < zCols; ++c) z[i * zCols + c] = d * branchVoltage[i][c];
    }
    if (!solveSmall(square.data(), z.data(), r, zCols)) return false;
    auto zb = [&](std::size_t i) { return z[i * zCols]; };
    auto za = [&](std::size_t i, std::size_t j) { return z[i * zCols + 1 + j]; };

    // The new continuous B, then (I + k Za Qd) E = Za Lambda.
    std::array<double, maxStates> b;
    for (std::size_t j = 0; j < m; ++j) {
        double v = continuousBase.B[j];
        for (std::size_t i = 0; i < r; ++i) v -= stateGain[j][i] * zb(i);
        b[j] = v;
    }
    std::array<double, maxUpdateRank * maxStates> e;
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t c = 0; c < m; ++c) {
            double v = 0.0;
            for (std::size_t j = 0; j < m; ++j) v += za(i, j) * inverse[j][c];
            e[i * m + c] = v;
        }
        for (std::size_t l = 0; l < r; ++l) {
            double v = 0.0;
            for (std::size_t j = 0; j < m; ++j) v += za(i, j) * discreteGain[j][l];
            square[i * r + l] = (i == l ? 1.0 : 0.0) + k * v;
        }
    }
    if (!solveSmall(square.data(), e.data(), r, m)) return false;

    // The corrections of this model against the base, a = 2k E, bd = k Zb +
    // k^2 E B, c = p Za and d = p Zb: Ad = Ad0 - Qd a, Bd = Bd0 - Qd bd,
    // C = C0 - c, D = D0 - d.
    std::array<std::array<double, maxStates>, maxUpdateRank> a;
    std::array<double, maxUpdateRank> bd;
    std::array<double, maxStates> c{};
    double d = 0.0;
    for (std::size_t i = 0; i < r; ++i) {
        double eb = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
            a[i][j] = 2.0 * k * e[i * m + j];
            eb += e[i * m + j] * b[j];
        }
        bd[i] = k * zb(i) + k * k * eb;
        for (std::size_t j = 0; j < m; ++j) c[j] += outputGain[i] * za(i, j);
        d += outputGain[i] * zb(i);
    }

    // x * 0 is 0 for a finite x and NaN otherwise: one test for every coefficient.
    double notFinite = 0.0;
    model.order = order;
    for (std::size_t j = 0; j < m; ++j) {
        model.stateKey[j] = discreteBase.stateKey[j];
        for (std::size_t col = 0; col < m; ++col) {
            double v = discreteBase.A[j][col];
            for (std::size_t i = 0; i < r; ++i) v -= discreteGain[j][i] * a[i][col];
            model.A[j][col] = v;
            notFinite += v * 0.0;
        }
        double v = discreteBase.B[j];
        for (std::size_t i = 0; i < r; ++i) v -= discreteGain[j][i] * bd[i];
        model.B[j] = v;
        model.C[j] = discreteBase.C[j] - c[j];
        notFinite += v * 0.0 + model.C[j] * 0.0;
    }
    model.D = discreteBase.D - d;
    notFinite += model.D * 0.0;
    if (notFinite != 0.0) return false;  // NaN compares unequal

    // The change from the model made last, whose corrections are last*.
    change.rank = rank;
    for (std::size_t j = 0; j < m; ++j) {
        for (std::size_t i = 0; i < r; ++i) change.left[j][i] = -discreteGain[j][i];
        change.dC[j] = lastC[j] - c[j];
        lastC[j] = c[j];
    }
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            change.rightA[i][j] = a[i][j] - lastA[i][j];
            lastA[i][j] = a[i][j];
        }
        change.rightB[i] = bd[i] - lastB[i];
        lastB[i] = bd[i];
    }
    change.dD = lastD - d;
    lastD = d;
    lastKnobs = to;
    return true;
}

}  // namespace vntl
