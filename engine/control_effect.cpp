#include "engine/control_effect.h"

namespace vntl {

// Provisional: the analysis of the simulated network replaces this.
double compensationGain(const Schematic&, const Setup&) {
    return 0.0;
}

}  // namespace vntl
