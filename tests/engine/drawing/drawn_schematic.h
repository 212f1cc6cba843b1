/*
 * Builds a Schematic piece by piece for tests and picks items out of the resulting display list.
 * Points come first, because parts, switches and wires refer to them by the index that point()
 * returns. Parts and switches go through add, addSymbol and, where they have a control, bind,
 * which together keep the index tables of the schematic in step. The filters at the end return
 * pointers into the list they are given, so that list has to stay alive and unchanged while they
 * are used.
 */
#pragma once

// Hand-made drawn schematics for the layout tests: points at grid positions,
// parts with their symbols, switches bound to switch slots, wires.

#include "engine/drawing/display_list.h"
#include "engine/model/schematic.h"

#include <string>
#include <vector>

namespace vntl::test {

class DrawnSchematic {
public:
    Schematic s;

    DrawnSchematic() { s.hasDrawing = true; }

    int point(const std::string& id, double x, double y) {
        Point p;
        p.id = id;
        p.x = x;
        p.y = y;
        p.hasPosition = true;
        s.points.push_back(p);
        return static_cast<int>(s.points.size()) - 1;
    }

    // A resistor, capacitor, inductor or pot with its symbol at (x, y).
    int part(ComponentKind kind, const std::string& ref, std::vector<int> pins, double value, double x, double y,
             int rotation = 0, bool mirror = false, const std::string& labels = "split") {
        Component c;
        c.id = ref;
        c.ref = ref;
        c.kind = kind;
        c.pins = std::move(pins);
        c.value = value;
        // The component goes in before its symbol and control, since both refer to it by this
        // index.
        const int index = add(c);
        DrawingSymbol symbol;
        symbol.component = index;
        symbol.x = x;
        symbol.y = y;
        symbol.rotation = rotation;
        symbol.mirror = mirror;
        symbol.labels = labels;
        addSymbol(symbol);
        // A pot is the one kind that gets a control here. The first pot takes slot 0 and the name
        // knob1; the other kinds keep -1 in controlOfComponent.
        if (kind == ComponentKind::Pot) bind(index, false, knobs++, 0);
        return index;
    }

    // A horizontal switch at (x, y); positions: contact point per position, -1 for none.
    int switchPart(const std::string& ref, int common, std::vector<int> positions, double x, double y, int pitch,
                   int commonSide, int defaultPosition = 1, bool vertical = false) {
        Component c;
        c.id = ref;
        c.ref = ref;
        c.kind = ComponentKind::Switch;
        c.common = common;
        c.positions = std::move(positions);
        // The parameter was moved into c, so the count has to come from c.
        const int count = static_cast<int>(c.positions.size());
        const int index = add(c);
        DrawingSymbol symbol;
        symbol.component = index;
        symbol.x = x;
        symbol.y = y;
        symbol.vertical = vertical;
        symbol.commonSide = commonSide;
        symbol.pitch = pitch;
        symbol.labels = vertical ? "below" : "right";
        addSymbol(symbol);
        // Switch slots count apart from knob slots: the first switch has slot 0 however many pots
        // came before it.
        bind(index, true, switches++, count, defaultPosition);
        return index;
    }

    // The path holds only the bends between the two points, not the ends. The id uses the number
    // of wires before the push, so it matches the returned index: the first wire is w0 and returns
    // 0.
    int wire(int from, int to, std::vector<Vec2> path = {}, bool openable = false, bool initiallyOpen = false) {
        Wire w;
        w.id = "w" + std::to_string(s.wires.size());
        w.label = w.id;
        w.from = from;
        w.to = to;
        w.path = std::move(path);
        w.openable = openable;
        w.initiallyOpen = initiallyOpen;
        s.wires.push_back(w);
        return static_cast<int>(s.wires.size()) - 1;
    }

    Component& component(int index) { return s.components[static_cast<size_t>(index)]; }
    // Works only for a component with a symbol: the cast would turn a -1 in the table into a huge
    // index. Both part() and switchPart() fill the entry.
    DrawingSymbol& symbolOf(int component) {
        return s.symbols[static_cast<size_t>(s.symbolOfComponent[static_cast<size_t>(component)])];
    }

private:
    int knobs = 0;
    int switches = 0;

    // Both tables need one entry per component, so each grows by a -1, meaning none, together with
    // the component list.
    int add(const Component& c) {
        s.components.push_back(c);
        s.controlOfComponent.push_back(-1);
        s.symbolOfComponent.push_back(-1);
        return static_cast<int>(s.components.size()) - 1;
    }

    void addSymbol(const DrawingSymbol& symbol) {
        // The size is read before the push, which makes it the index the symbol is about to get.
        s.symbolOfComponent[static_cast<size_t>(symbol.component)] = static_cast<int>(s.symbols.size());
        s.symbols.push_back(symbol);
    }

    // A knob ignores defaultPosition and starts at 0.5. Slots count from 0 but the names from 1.
    void bind(int component, bool isSwitch, int slot, int positionCount, int defaultPosition = 1) {
        Control control;
        control.parameter = (isSwitch ? "switch" : "knob") + std::to_string(slot + 1);
        control.label = control.parameter;
        control.isSwitch = isSwitch;
        control.slot = slot;
        control.elements = {component};
        control.positionCount = positionCount;
        control.defaultValue = isSwitch ? defaultPosition : 0.5;
        s.controls.push_back(control);
        s.controlOfComponent[static_cast<size_t>(component)] = static_cast<int>(s.controls.size()) - 1;
    }
};

// The items of the list that satisfy the predicate, in list order.
template <typename Predicate>
std::vector<const DisplayItem*> itemsWhere(const DisplayList& list, Predicate keep) {
    std::vector<const DisplayItem*> found;
    for (const DisplayItem& item : list.items)
        if (keep(item)) found.push_back(&item);
    return found;
}

// An owner of -2 accepts every item, because -1 is already the owner of items that belong to no
// component, such as the ground symbol.
inline std::vector<const DisplayItem*> itemsOfStyle(const DisplayList& list, int style, int owner = -2) {
    return itemsWhere(list,
                      [&](const DisplayItem& i) { return i.style == style && (owner == -2 || i.owner == owner); });
}

// The pointers would outlive a temporary list.
template <typename Predicate>
std::vector<const DisplayItem*> itemsWhere(DisplayList&& list, Predicate keep) = delete;
std::vector<const DisplayItem*> itemsOfStyle(DisplayList&& list, int style, int owner = -2) = delete;

}  // namespace vntl::test
