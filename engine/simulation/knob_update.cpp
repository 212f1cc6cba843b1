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
//   Y = Y0 - P Z,   (I + diag(d) T) Z = diag(d) Q,   so Z = N Q with
//   N = (I + diag(d) T)^-1 diag(d), and A = A0 - Ps Za, B = B0 - Ps Zb,
//   C = C0 - p Za, D = D0 - p Zb (Ps the state rows of P, p its output row,
//   Zb the source column of Z, Za = N Qa the rest).
// The trapezoidal rule needs L^-1 with L = I - kA = L0 + k Ps Za; with
// Lambda = L0^-1 and Qd = Lambda Ps, the same identity gives
//   L^-1 = Lambda - k Qd E,   (I + k Za Qd) E = Za Lambda,
//   Ad = 2 L^-1 - I = Ad0 - Qd (2k E),   Bd = k L^-1 B = Bd0 - Qd (k Zb + k^2 E B).
// Za Qd = N G and Za Lambda = N rho with G = Qa Qd and rho = Qa Lambda fixed
// by the base, so every model of a movement is the base corrected along
// fixed directions by a few numbers (a Correction):
//   K = 2k (I + k N G)^-1 N:           Ad = Ad0 - Qd K rho,
//   b = k Zb + (k/2) K (rho B0 - G Zb): Bd = Bd0 - Qd b,
//   c = p' N, d = p' Zb:               C = C0 - c Qa, D = D0 - d.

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

// row times the modal step of `form`: a real pole scales its entry, a pair
// (z1' = re z1 + im z2, z2' = re z2 - im z1) mixes its two.
std::array<double, maxStates> timesPoles(const ModalForm& form, const std::array<double, maxStates>& row) noexcept {
    std::array<double, maxStates> out{};
    const auto reals = static_cast<std::size_t>(form.realPoles);
    const auto n = static_cast<std::size_t>(form.order);
    for (std::size_t j = 0; j < reals; ++j) out[j] = row[j] * form.pole[j];
    for (std::size_t k = reals; k + 1 < n; k += 2) {
        const double re = form.pole[k], im = form.pole[k + 1];
        out[k] = row[k] * re - row[k + 1] * im;
        out[k + 1] = row[k] * im + row[k + 1] * re;
    }
    return out;
}

// row times the input's share of the modes: 1 per real mode, (1, 0) per pair.
double timesInput(const ModalForm& form, const std::array<double, maxStates>& row) noexcept {
    double sum = 0.0;
    const auto reals = static_cast<std::size_t>(form.realPoles);
    for (std::size_t k = 0; k < static_cast<std::size_t>(form.order); k += k < reals ? 1 : 2) sum += row[k];
    return sum;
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
    std::array<std::array<double, maxUpdateRank>, maxStates> stateGain{};  // Ps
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
        for (std::size_t j = 0; j < m; ++j) discreteBase.A[i][j] = 2.0 * rhs[i * cols + j] - (i == j ? 1.0 : 0.0);
        for (std::size_t l = 0; l < r; ++l) discreteGain[i][l] = rhs[i * cols + m + l];
        discreteBase.B[i] = rhs[i * cols + m + r];
    }
    // rho = Qa Lambda, G = Qa Qd, rho B0.
    for (std::size_t i = 0; i < r; ++i) {
        const double* qa = &branchVoltage[i][1];
        for (std::size_t j = 0; j < m; ++j) {
            double v = 0.0;
            for (std::size_t l = 0; l < m; ++l) v += qa[l] * rhs[l * cols + j];
            discreteVoltage[i][j] = v;
        }
        for (std::size_t l = 0; l < r; ++l) {
            double v = 0.0;
            for (std::size_t j = 0; j < m; ++j) v += qa[j] * discreteGain[j][l];
            loop[i][l] = v;
        }
        double v = 0.0;
        for (std::size_t j = 0; j < m; ++j) v += discreteVoltage[i][j] * continuousBase.B[j];
        sourceVoltage[i] = v;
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
    corrections[static_cast<std::size_t>(latestSlot)] = Correction{};
    corrections[static_cast<std::size_t>(latestSlot)].rank = rank;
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

bool KnobUpdate::correctionAt(const CompiledNetwork& network, const Knobs& to, Correction& out) const noexcept {
    const auto& branches = network.potBranches;
    const auto r = static_cast<std::size_t>(rank);
    const double k = halfStep;
    if (r == 1) {
        // One branch, the usual case, once per control group of a moving
        // knob: the same steps on numbers, written over the branch's
        // resistance R so that the two divisions do not wait for each other:
        // with d = (1 - g0 R) / R, N = d / (1 + d T) = a / (R + a T) and
        // K = 2k N / (1 + k N G) = 2k a / (R + a T + k a G), a = 1 - g0 R.
        const auto branch = static_cast<std::size_t>(moving[0]);
        const double resistance = branchResistance(branches[branch], to);
        const double a = 1.0 - baseConductance[branch] * resistance;
        const double below = resistance + a * transfer[0][0];
        const double n = a / below;
        const double kk = 2.0 * k * a / (below + k * a * loop[0][0]);
        const double zb = n * branchVoltage[0][0];
        out.rank = 1;
        out.K[0][0] = kk;
        out.b[0] = k * zb + 0.5 * k * kk * (sourceVoltage[0] - loop[0][0] * zb);
        out.c[0] = outputGain[0] * n;
        out.d = outputGain[0] * zb;
        return std::isfinite(out.K[0][0] + out.b[0] + out.c[0] + out.d);
    }

    // (I + diag(d) T) N = diag(d)
    std::array<double, maxUpdateRank * maxUpdateRank> square{}, n{};
    std::array<double, maxUpdateRank> d;
    for (std::size_t i = 0; i < r; ++i) {
        const auto branch = static_cast<std::size_t>(moving[i]);
        d[i] = 1.0 / branchResistance(branches[branch], to) - baseConductance[branch];
        for (std::size_t l = 0; l < r; ++l) square[i * r + l] = (i == l ? 1.0 : 0.0) + d[i] * transfer[i][l];
        n[i * r + i] = d[i];
    }
    if (!solveSmall(square.data(), n.data(), r, r)) return false;

    // Zb = N Qb, then (I + k N G) K = 2k N.
    std::array<double, maxUpdateRank> zb{};
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t l = 0; l < r; ++l) zb[i] += n[i * r + l] * branchVoltage[l][0];
    std::array<double, maxUpdateRank * maxUpdateRank> kk;
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t l = 0; l < r; ++l) {
            double v = 0.0;
            for (std::size_t j = 0; j < r; ++j) v += n[i * r + j] * loop[j][l];
            square[i * r + l] = (i == l ? 1.0 : 0.0) + k * v;
            kk[i * r + l] = 2.0 * k * n[i * r + l];
        }
    }
    if (!solveSmall(square.data(), kk.data(), r, r)) return false;

    out = Correction{};
    out.rank = rank;
    std::array<double, maxUpdateRank> rest;  // rho B0 - G Zb
    for (std::size_t i = 0; i < r; ++i) {
        double v = sourceVoltage[i];
        for (std::size_t l = 0; l < r; ++l) v -= loop[i][l] * zb[l];
        rest[i] = v;
    }
    for (std::size_t i = 0; i < r; ++i) {
        double b = k * zb[i];
        double c = 0.0;
        for (std::size_t l = 0; l < r; ++l) {
            out.K[i][l] = kk[i * r + l];
            b += 0.5 * k * kk[i * r + l] * rest[l];
            c += outputGain[l] * n[l * r + i];
        }
        out.b[i] = b;
        out.c[i] = c;
        out.d += outputGain[i] * zb[i];
    }
    // x * 0 is 0 for a finite x and NaN otherwise: one test for every number.
    double notFinite = out.d * 0.0;
    for (std::size_t i = 0; i < r; ++i) {
        notFinite += out.b[i] * 0.0 + out.c[i] * 0.0;
        for (std::size_t l = 0; l < r; ++l) notFinite += out.K[i][l] * 0.0;
    }
    return notFinite == 0.0;  // NaN compares unequal
}

// The base serves while the model in use is its latest and only its moving
// branches have moved from it.
bool KnobUpdate::keepsBase(const CompiledNetwork& network, const Knobs& from, const Knobs& to,
                           double modelRate) const noexcept {
    return baseNetwork == &network && baseRate == modelRate && lastKnobs == from && othersStill(network, to);
}

bool KnobUpdate::track(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate,
                       FixedStateSpace* unwritten) noexcept {
    const auto& branches = network.potBranches;
    if (!network.ok || branches.size() > static_cast<std::size_t>(maxUpdateBranches)) return false;

    if (!keepsBase(network, from, to, modelRate)) {
        if (unwritten != nullptr && baseNetwork != nullptr) assemble(latest(), *unwritten);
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
    Correction& next = corrections[static_cast<std::size_t>(1 - latestSlot)];
    if (!correctionAt(network, to, next)) return false;
    latestSlot = 1 - latestSlot;
    lastKnobs = to;
    return true;
}

void KnobUpdate::assemble(const Correction& correction, FixedStateSpace& model) const noexcept {
    const auto m = static_cast<std::size_t>(order);
    const auto r = static_cast<std::size_t>(rank);
    // K rho, row by row.
    std::array<std::array<double, maxStates>, maxUpdateRank> a{};
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t l = 0; l < r; ++l)
            for (std::size_t j = 0; j < m; ++j) a[i][j] += correction.K[i][l] * discreteVoltage[l][j];
    model.order = order;
    for (std::size_t j = 0; j < m; ++j) {
        model.stateKey[j] = discreteBase.stateKey[j];
        for (std::size_t col = 0; col < m; ++col) {
            double v = discreteBase.A[j][col];
            for (std::size_t i = 0; i < r; ++i) v -= discreteGain[j][i] * a[i][col];
            model.A[j][col] = v;
        }
        double b = discreteBase.B[j];
        double c = discreteBase.C[j];
        for (std::size_t i = 0; i < r; ++i) {
            b -= discreteGain[j][i] * correction.b[i];
            c -= correction.c[i] * branchVoltage[i][j + 1];
        }
        model.B[j] = b;
        model.C[j] = c;
    }
    model.D = discreteBase.D - correction.d;
}

void KnobUpdate::changeBetween(const Correction& from, const Correction& to, ModelChange& change) const noexcept {
    const auto m = static_cast<std::size_t>(order);
    const auto r = static_cast<std::size_t>(rank);
    change.rank = rank;
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            double v = 0.0;
            for (std::size_t l = 0; l < r; ++l) v += (to.K[i][l] - from.K[i][l]) * discreteVoltage[l][j];
            change.rightA[i][j] = v;
        }
        change.rightB[i] = to.b[i] - from.b[i];
    }
    for (std::size_t j = 0; j < m; ++j) {
        double dc = 0.0;
        for (std::size_t i = 0; i < r; ++i) {
            change.left[j][i] = -discreteGain[j][i];
            dc -= (to.c[i] - from.c[i]) * branchVoltage[i][j + 1];
        }
        change.dC[j] = dc;
    }
    change.dD = from.d - to.d;
}

bool KnobUpdate::follow(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate,
                        FixedStateSpace& model, ModelChange& change) noexcept {
    if (!track(network, from, to, modelRate)) return false;
    assemble(latest(), model);
    if (!isFinite(model)) {
        forget();  // the next update starts over from the model in use
        return false;
    }
    changeBetween(previous(), latest(), change);
    return true;
}

const MovementModes* KnobUpdate::makeModes() noexcept {
    if (baseNetwork == nullptr) return nullptr;
    modesMade = true;
    MovementModes& out = baseModes;
    modesUsable = makeModalForm(discreteBase, out.base);
    if (!modesUsable) return nullptr;
    const ModalForm& form = out.base;
    const auto m = static_cast<std::size_t>(order);
    const auto r = static_cast<std::size_t>(rank);
    out.rank = rank;
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            double v = 0.0;
            for (std::size_t l = 0; l < m; ++l) v += branchVoltage[i][l + 1] * form.fromModes[l][j];
            out.voltage[0][i][j] = v;
        }
        for (std::size_t k = 1; k < MovementModes::lookAhead; ++k)
            out.voltage[k][i] = timesPoles(form, out.voltage[k - 1][i]);
    }
    for (std::size_t j = 0; j < m; ++j) {
        for (std::size_t i = 0; i < r; ++i) {
            double v = 0.0;
            for (std::size_t l = 0; l < m; ++l) v += form.toModes[j][l] * discreteGain[l][i];
            out.feedback[j][i] = v;
        }
    }
    for (std::size_t k = 0; k + 1 < MovementModes::lookAhead; ++k) {
        for (std::size_t i = 0; i < r; ++i) {
            out.voltageInput[k][i] = timesInput(form, out.voltage[k][i]);
            for (std::size_t l = 0; l < r; ++l) {
                double v = 0.0;
                for (std::size_t j = 0; j < m; ++j) v += out.voltage[k][i][j] * out.feedback[j][l];
                out.voltageLoop[k][i][l] = v;
            }
        }
    }
    return &out;
}

}  // namespace vntl
