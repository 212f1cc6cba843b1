#pragma once

// The in-memory model of one schematic description. Built once by the
// description reader, then only read (from several threads, without locks).

#include "engine/model/geometry.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vntl {

// Translation key -> language code -> text. Keys are the record fields joined
// by '|', e.g. "wire|3|label". Iteration is in byte order of the keys.
using TranslationMap = std::map<std::string, std::map<std::string, std::string>>;

// A drawing grid point; coordinates are whole numbers from -10000 to 10000.
using GridPoint = Vec2;

struct Point {
    std::string id;
    double x = 0.0;
    double y = 0.0;
    bool hasPosition = false;     // the description gave x and y (with a drawing, pins place the rest)
    std::string node;             // node name drawn beside the point, empty for none
    std::string nodeSide = "ne";  // n, ne, e, se, s, sw, w, nw
    bool ground = false;          // carries the ground symbol
    std::string terminal = "w";   // input/output only: side of the terminal label
};

struct Wire {
    std::string id;
    std::string label;  // base text; the reader defaults it to the id
    int from = -1;
    int to = -1;
    bool openable = false;
    bool initiallyOpen = false;  // implies openable
    std::vector<GridPoint> path;
    bool hasLabelAt = false;
    GridPoint labelAt;
    std::string labelAlign;  // "left", "centre" or "right" when hasLabelAt
};

// The numeric values index per-kind tables (value ranges, series choices).
enum class ComponentKind : int { Resistor = 0, Capacitor = 1, Inductor = 2, Pot = 3, Switch = 4 };
constexpr int componentKindCount = 5;

enum class Taper : int { Lin = 0, Log10A = 1, RevLog10A = 2 };

struct Component {
    std::string id;
    std::string ref;  // the reader defaults it to the id
    std::string series;
    std::string coil;
    std::string description;  // base text
    ComponentKind kind = ComponentKind::Resistor;
    std::vector<int> pins;  // 2 points, or 3 for a pot (end, wiper, end), none for a switch
    double value = 0.0;     // ohm (whole track for a pot), farad or henry; 0 for a switch
    double dcr = 0.0;       // inductor winding resistance, ohm
    bool editable = true;
    Taper taper = Taper::Lin;
    int common = -1;             // switch: point index of the common
    std::vector<int> positions;  // switch: contact point of position p at [p-1], -1 for none
};

enum class ControlRole : int { Level = 0, Width = 1, Frequency = 2 };

enum class FrequencyMethod : int { None = 0, Peak = 1, Dip = 2, Minus3dB = 3, HalfEffect = 4, GeometricMean = 5 };

struct FrequencyDef {
    FrequencyMethod method = FrequencyMethod::None;
    // (pot component index, rotation 0..1), ordered by the pots' identifiers.
    std::vector<std::pair<int, double>> settings;
    double reference = 0.0;        // Hz; 0 = not given
    std::vector<FrequencyDef> of;  // geometric mean only
};

struct Control {
    std::string parameter;  // "knob1".."knob6" or "switch1".."switch5"
    std::string label;
    std::string section;
    ControlRole role = ControlRole::Level;
    std::string hostName;
    bool isSwitch = false;
    int slot = -1;              // knob slot 0..5 or switch slot 0..4
    std::vector<int> elements;  // component indices: pots or switches
    double defaultValue = 0.0;  // knob: rotation; switch: position (the reader sets 1)
    double neutral = 0.0;
    std::vector<std::string> scale;
    int order = 0;
    int positionCount = 0;
    FrequencyDef frequency;
};

struct SwitchLink {
    int leaderSlot = -1;
    int followerSlot = -1;
    bool initiallyLinked = false;
};

struct DrawingSymbol {
    int component = -1;
    double x = 0.0;
    double y = 0.0;
    int rotation = 0;  // 0, 90, 180 or 270
    bool mirror = false;
    std::string labels;  // split, above, below, left, right
    bool vertical = false;
    int commonSide = +1;
    int pitch = 6;
    bool hasRefAt = false;
    GridPoint refAt;
};

struct DrawingLink {
    int switchA = -1;
    int switchB = -1;
    std::vector<GridPoint> path;
};

struct DossierSeries {
    std::string label;
    std::vector<std::pair<int, double>> set;  // (control index, value), by parameter name
    int sweep = -1;                           // control index
    std::vector<double> steps;
};

struct DossierGraph {
    std::string title;
    std::vector<DossierSeries> series;
};

struct Schematic {
    int format = 1;
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::vector<std::string> notes;
    std::vector<DossierGraph> dossierGraphs;
    TranslationMap translations;
    bool hasGain = false;
    double gain = 0.0;  // dB
    int input = -1;
    int output = -1;
    int ground = -1;
    std::vector<Point> points;
    std::vector<Wire> wires;
    std::vector<Component> components;
    std::vector<Control> controls;
    std::vector<int> controlOfComponent;
    std::vector<std::string> sections;
    std::vector<SwitchLink> links;
    bool hasDrawing = false;
    std::vector<DrawingSymbol> symbols;
    std::vector<int> symbolOfComponent;
    std::vector<DrawingLink> drawingLinks;
    double textScale = 1.0;

    int controlForKnobSlot(int slot) const;
    int controlForSwitchSlot(int slot) const;
    int linkForSwitchSlot(int slot) const;
    int componentIndex(const std::string& id) const;
    int wireIndex(const std::string& id) const;
    // Control indices grouped by section (in the order of `sections`), each
    // group stably sorted by `order`. Always at least one group.
    std::vector<std::vector<int>> controlsBySection() const;
};

}  // namespace vntl
