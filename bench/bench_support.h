#pragma once

// What the benchmarks share: the networks they run and the rates they run at.

#include "engine/model/builtin_schematics.h"
#include "engine/simulation/network_compiler.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace bench {

constexpr int chunk = 32;  // host samples the engine handles at a time: one control group

// The built-in equaliser kit in its described state: the default Setup, knobs included.
struct Kit {
    vntl::Schematic schematic = vntl::loadBuiltinSchematics().front().schematic;
    vntl::Setup setup = vntl::defaultSetup(schematic);

    std::unique_ptr<vntl::CompiledNetwork> network() const { return vntl::compileNetwork(schematic, setup); }
};

// The engine's oversampling factor at a host rate.
inline int oversampling(double rate) {
    return rate <= 50000.0 ? 4 : rate <= 100000.0 ? 2 : 1;
}

inline void everyRate(benchmark::internal::Benchmark* b) {
    for (const int rate : {44100, 48000, 96000, 192000}) b->Arg(rate);
}

}  // namespace bench
