#pragma once

// A discrete model in the coordinates of its modes. With V the eigenvectors
// of A (a complex pair's as its real and imaginary parts) and z = V^-1 s, the
// step s' = A s + B w becomes a set of independent first-order recursions,
// one per real pole, and of 2 x 2 rotations, one per complex pair. Each
// eigenvector is scaled so that the input enters its mode with weight 1:
//   real pole p:        z' = p z + w
//   pair re +- j im:    z1' = re z1 + im z2 + w,  z2' = re z2 - im z1
// and y = C V z' + D u. A step costs a few operations per state instead of a
// row of A. The form is made only where it is safe: distinct poles whose
// eigenvectors are far from parallel (a defective matrix or near-coincident
// poles have none), checked by the residual A V - V P and by the condition of
// V, and every mode reached by the input; elsewhere the caller keeps the
// model as it is.
//
// Audio thread: fixed-size storage, no allocation, no exception.

#include "engine/simulation/state_space.h"

#include <array>

namespace vntl {

struct ModalForm {
    int order = 0;
    int realPoles = 0;  // states 0 .. realPoles - 1
    int pairs = 0;      // then two states per pair
    // Real poles first; then per pair its real part and its (positive) imaginary part.
    std::array<double, maxStates> pole{};
    std::array<double, maxStates> C{};  // C V
    double D = 0.0;
    std::array<std::array<double, maxStates>, maxStates> toModes{};    // V^-1
    std::array<std::array<double, maxStates>, maxStates> fromModes{};  // V
};

// The modal form of a discrete model; false (and `out` unusable) when the
// model has no safe one. An order-0 model has one: its D alone.
bool makeModalForm(const FixedStateSpace& model, ModalForm& out) noexcept;

// The states in the other coordinates; the previous input (the last entry)
// comes along unchanged.
void toModes(const ModalForm& form, const StateVector& physical, StateVector& modal) noexcept;
void fromModes(const ModalForm& form, const StateVector& modal, StateVector& physical) noexcept;

}  // namespace vntl
