#pragma once

// The parts to buy and fit: one row per kind and printed value, with its
// quantity, the references in natural order, the value as printed (with a
// potentiometer's law or an inductor's winding resistance) and the
// preferred-value series it belongs to, marked when it is off that series.

#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"

#include <map>
#include <string>
#include <vector>

namespace vntl {

struct PartsRow {
    ComponentKind kind = ComponentKind::Resistor;
    std::vector<int> components;  // in natural order of their references; the quantity is the count
    std::string references;       // joined by ", "
    std::string valueText;
    std::string seriesText;
    bool offSeries = false;
};

// One listed component while the list is sorted.
struct PartsEntry {
    ComponentKind kind = ComponentKind::Resistor;
    double value = 0.0;  // exact, in its kind's unit
    std::string valueText;
    std::string seriesText;
    bool offSeries = false;
    int component = -1;
};

// Every component but the switches that some switch setting can bring into
// service, grouped into rows: resistors, potentiometers, capacitors, then
// inductors, each kind by increasing value. `texts` is the request's text map.
std::vector<PartsRow> buildPartsList(const Schematic& schematic, const Setup& setup, const SeriesChoice& series,
                                     const std::map<std::string, std::string>& texts, const std::string& separator);

// Sorts entries by kind, then by value, keeping the given order among values
// within a relative 1e-12 of the smallest of their run (values that differ
// only by rounding). Unlike a comparison with that tolerance, this is a
// proper ordering whatever the values, so the sort is well defined.
void sortPartsEntries(std::vector<PartsEntry>& entries);

// Natural order of references: by the text before the trailing digits (bytes
// compared unsigned, a prefix first), then by the number they make (R before
// R1, R2 before R10).
bool compareReferences(const std::string& a, const std::string& b);

}  // namespace vntl
