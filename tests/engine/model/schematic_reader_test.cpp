/*
 * Checks loadSchematic against one complete base description: first a full read of it, then small
 * departures from it. A departure is a list of JSON pointer edits, which edited() applies to a
 * copy of the parsed base and dumps back to text for the reader. expectRefusals() runs tables of
 * such edits and compares the whole message, which fixes not only that an input is refused but
 * which check speaks first. The cases therefore lean on the ids, indexes and values of the base
 * file and on the order of the reader's checks. Texts that are not valid JSON, and descriptions
 * with a varying number of controls, are built apart.
 */
#include "engine/model/schematic_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vntl {
namespace {

using nlohmann::json;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parsed once, on the first call, then shared by the tests of the process. It is handed out as
// const and edited() works on a copy, so no case can change the starting point of another.
const json& baseDocument() {
    static const json base = json::parse(readFile(VANTREL_TEST_DATA_DIR "/reader_base.json"));
    return base;
}

// One change to the base description: a JSON pointer and the JSON text of its
// new value, or nullptr to remove the member or entry.
struct Edit {
    const char* pointer;
    // A null pointer and the text "null" differ: the first removes the member, the second stores a
    // JSON null there. The case on /points/0/node needs the second, since a null node is refused
    // as not being text.
    const char* value;
};

// Applies the edits one after the other, each on the result of the one before, so removing a list
// entry shifts the indexes seen by later edits. patch throws when a removed path or the parent of
// an added one does not exist; a mistyped pointer then fails the test instead of leaving the base
// unchanged.
std::string edited(const std::vector<Edit>& edits) {
    json doc = baseDocument();
    for (const Edit& e : edits) {
        json op{{"path", e.pointer}};
        if (e.value == nullptr) {
            op["op"] = "remove";
        } else {
            // In a list, "add" inserts and pushes the later entries along, so an existing entry
            // has to be replaced. An index equal to the list's length is not contained yet and
            // appends: /links/1 adds a second link after the base's only one.
            op["op"] = doc.contains(json::json_pointer(e.pointer)) ? "replace" : "add";
            op["value"] = json::parse(e.value);
        }
        doc = doc.patch(json::array({op}));
    }
    return doc.dump();
}

// A set of edits and the complete message expected for the result. Most cases carry one edit; a
// second one is there to clear another fault out of the way or to set up the conflict under test.
struct RefusalCase {
    std::vector<Edit> edits;
    std::string message;
};

void expectRefusals(const std::vector<RefusalCase>& cases) {
    for (const auto& c : cases) {
        // Only the first edit is named in a failure trace, so the edit that tells a case apart is
        // best put first.
        SCOPED_TRACE(c.edits.empty() ? "" : c.edits.front().pointer);
        const auto result = loadSchematic(edited(c.edits));
        // EXPECT_ is used so that one wrong row does not hide the rows after it. The points are
        // checked as well because a refusal must not hand back a partly filled schematic.
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.schematic.points.empty());
    }
}

TEST(SchematicReader, BaseDescriptionLoadsWithEveryField) {
    const auto result = loadSchematic(readFile(VANTREL_TEST_DATA_DIR "/reader_base.json"));
    // The lines below index straight into the vectors, so the test has to stop here if the load
    // was refused; a refused schematic has no points.
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.message.empty());
    const Schematic& s = result.schematic;

    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.id, "essai");
    EXPECT_EQ(s.name, "Essai complet");
    // Translations are kept apart from the base text, under a key that tells where the text
    // stands. Header texts use their bare name; others join a kind, an index from 0 and a field
    // with bars, so control|0|scale|1 is the second scale text of the first control.
    EXPECT_EQ(s.translations.at("name").at("en"), "Full test");
    EXPECT_EQ(s.version, "0.3");
    EXPECT_TRUE(s.hasGain);
    EXPECT_EQ(s.gain, -6.0);
    EXPECT_EQ(s.notes, (std::vector<std::string>{"Première note", "Deuxième note"}));
    // A text with no translations gets no entry at all, yet it still counts in the numbering: the
    // second note keeps index 1.
    EXPECT_EQ(s.translations.count("notes|0"), 0u);
    EXPECT_EQ(s.translations.at("notes|1").at("en"), "Second note");
    // Ids are resolved to indexes into points. The input "in" is the first point listed, hence 0.
    EXPECT_EQ(s.input, 0);
    EXPECT_EQ(s.output, 6);
    EXPECT_EQ(s.ground, 7);

    // Points left to the symbols are placed by their pins, still marked as not given.
    const Point& a = s.points[1];
    EXPECT_FALSE(a.hasPosition);
    EXPECT_EQ(Vec2(a.x, a.y), Vec2(4, 0));
    EXPECT_EQ(a.nodeSide, "n");
    EXPECT_EQ(Vec2(s.points[4].x, s.points[4].y), Vec2(16, 2));    // the pot's wiper
    EXPECT_EQ(Vec2(s.points[8].x, s.points[8].y), Vec2(16, 3));    // S1's common
    EXPECT_EQ(Vec2(s.points[11].x, s.points[11].y), Vec2(30, 6));  // S2's first contact
    EXPECT_TRUE(s.points[7].ground);
    EXPECT_EQ(s.points[6].terminal, "e");

    const Wire& w1 = s.wires[0];
    EXPECT_TRUE(w1.openable);
    EXPECT_TRUE(w1.initiallyOpen);
    EXPECT_EQ(w1.label, "pont");
    EXPECT_EQ(s.translations.at("wire|0|label").at("en"), "strap");
    EXPECT_TRUE(w1.hasLabelAt);
    EXPECT_EQ(w1.labelAt, Vec2(20, -2));
    EXPECT_EQ(w1.labelAlign, "centre");
    EXPECT_EQ(s.wires[1].label, "w2");
    EXPECT_EQ(s.wires[2].path, (std::vector<GridPoint>{{13, 10}}));
    EXPECT_EQ(s.wires[2].labelAlign, "");  // no labelAt: labelAlign is not read

    EXPECT_EQ(s.components[0].ref, "R1");
    EXPECT_EQ(s.components[0].series, "E24");
    // The ref is separate from the id. This part has the id C1, which refusals quote, while its
    // ref is C7.
    EXPECT_EQ(s.components[1].ref, "C7");
    EXPECT_EQ(s.components[1].description, "Condensateur de liaison");
    EXPECT_EQ(s.components[2].dcr, 50.0);
    EXPECT_EQ(s.components[2].coil, "pot core");
    EXPECT_EQ(s.components[3].taper, Taper::Log10A);
    // Point indexes in pin order, with the wiper in the middle: point 4 is the wiper, between the
    // two ends 3 and 5.
    EXPECT_EQ(s.components[3].pins, (std::vector<int>{3, 4, 5}));
    const Component& s1 = s.components[4];
    EXPECT_EQ(s1.kind, ComponentKind::Switch);
    EXPECT_EQ(s1.common, 8);
    // -1 marks a position without a contact point. It keeps its place in the list, so the position
    // numbers used by defaults and dossier settings do not shift.
    EXPECT_EQ(s1.positions, (std::vector<int>{9, -1}));
    EXPECT_TRUE(s1.pins.empty());  // a switch's pins, value and taper are not read
    EXPECT_EQ(s1.taper, Taper::Lin);

    ASSERT_EQ(s.controls.size(), 3u);
    const Control& knob = s.controls[0];
    EXPECT_FALSE(knob.isSwitch);
    // Slots count from 0 within each family, so knob1 and switch1 both have slot 0 and isSwitch
    // tells them apart. A slot is not an index into controls: switch1 is slot 0 but stands at
    // index 1 here.
    EXPECT_EQ(knob.slot, 0);
    EXPECT_EQ(knob.label, "Grave");
    EXPECT_EQ(knob.section, "Tonalité");
    EXPECT_EQ(knob.hostName, "Niveau grave");
    EXPECT_EQ(knob.role, ControlRole::Width);
    EXPECT_EQ(knob.defaultValue, 0.5);
    EXPECT_EQ(knob.neutral, 0.25);
    EXPECT_EQ(knob.scale, (std::vector<std::string>{"bas", "haut"}));
    EXPECT_EQ(s.translations.at("control|0|scale|1").at("en"), "high");
    const Control& range = s.controls[1];
    EXPECT_TRUE(range.isSwitch);
    EXPECT_EQ(range.slot, 0);
    // One field serves both kinds of control. For a knob it is a rotation from 0 to 1; for a
    // switch it is a position number counted from 1, so 2 is the last of the two positions.
    EXPECT_EQ(range.defaultValue, 2.0);
    EXPECT_EQ(range.positionCount, 2);
    EXPECT_EQ(range.frequency.method, FrequencyMethod::HalfEffect);
    EXPECT_EQ(range.frequency.reference, 1000.0);
    // The pair holds a component index and a rotation: component 3 is the pot P1, set halfway. The
    // dossier's set below uses pairs of the same type, but their first number is a control index.
    EXPECT_EQ(range.frequency.settings, (std::vector<std::pair<int, double>>{{3, 0.5}}));
    const Control& slope = s.controls[2];
    EXPECT_EQ(slope.slot, 1);
    EXPECT_EQ(slope.defaultValue, 1.0);
    // A geometric mean reads neither reference nor settings.
    EXPECT_EQ(slope.frequency.method, FrequencyMethod::GeometricMean);
    EXPECT_EQ(slope.frequency.reference, 0.0);
    ASSERT_EQ(slope.frequency.of.size(), 2u);
    EXPECT_EQ(slope.frequency.of[1].method, FrequencyMethod::Dip);
    // One entry per component: the resistor, the capacitor and the inductor have no control and
    // hold -1, then P1, S1 and S2 point to controls 0, 1 and 2.
    EXPECT_EQ(s.controlOfComponent, (std::vector<int>{-1, -1, -1, 0, 1, 2}));
    EXPECT_EQ(s.sections, (std::vector<std::string>{"Tonalité"}));

    ASSERT_EQ(s.links.size(), 1u);
    // These are switch slots, not control indexes: switch1 and switch2 give 0 and 1, although they
    // stand at 1 and 2 in controls.
    EXPECT_EQ(s.links[0].leaderSlot, 0);
    EXPECT_EQ(s.links[0].followerSlot, 1);
    EXPECT_FALSE(s.links[0].initiallyLinked);

    ASSERT_EQ(s.dossierGraphs.size(), 1u);
    const DossierSeries& series = s.dossierGraphs[0].series.at(0);
    EXPECT_EQ(s.dossierGraphs[0].title, "Réponse");
    EXPECT_EQ(series.label, "Grave");
    // Control index and value: controls[1], switch1, is held at position 1 and controls[2],
    // switch2, at position 2. The sweep is a control index too, so 0 is knob1, which must not
    // appear in the set.
    EXPECT_EQ(series.set, (std::vector<std::pair<int, double>>{{1, 1.0}, {2, 2.0}}));
    EXPECT_EQ(series.sweep, 0);
    // The base series gives no steps, so a knob sweep falls back to these five evenly spaced
    // rotations.
    EXPECT_EQ(series.steps, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(s.translations.at("dossier|0|series|0|label").at("en"), "Bass");

    EXPECT_TRUE(s.hasDrawing);
    EXPECT_EQ(s.textScale, 1.2);
    // Indexed by component and holding a symbol index. The two orders coincide here because the
    // base draws its components in the order it lists them.
    EXPECT_EQ(s.symbolOfComponent, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(s.symbols[0].labels, "split");
    EXPECT_EQ(s.symbols[3].labels, "above");
    EXPECT_EQ(s.symbols[4].labels, "right");
    EXPECT_EQ(s.symbols[4].commonSide, -1);
    EXPECT_EQ(s.symbols[4].pitch, 6);
    EXPECT_FALSE(s.symbols[4].hasRefAt);
    EXPECT_TRUE(s.symbols[5].hasRefAt);
    EXPECT_EQ(s.symbols[5].refAt, Vec2(30, 9));
    ASSERT_EQ(s.drawingLinks.size(), 1u);
    // A dashed link of the drawing joins components, so these are the component indexes of S1 and
    // S2, unlike the slots held in links.
    EXPECT_EQ(s.drawingLinks[0].switchA, 4);
    EXPECT_EQ(s.drawingLinks[0].switchB, 5);
}

// These texts are given whole because edited() can only produce well-formed JSON. The parser is
// strict: a trailing comma, a comment, a number too large for a double such as 1e999, and a UTF-8
// lead byte followed by a plain character are all reported as invalid JSON. A list or a string at
// the root parses well and gets a different message, and an empty object gets as far as the first
// missing key.
TEST(SchematicReader, DocumentLevelRefusals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Le fichier n'est pas un JSON valide."},
        {R"({"format": 1,})", "Le fichier n'est pas un JSON valide."},
        {"// comment\n{}", "Le fichier n'est pas un JSON valide."},
        {R"({"format": 1e999})", "Le fichier n'est pas un JSON valide."},
        {"{\"format\": \"\xC3\x28\"}", "Le fichier n'est pas un JSON valide."},  // invalid UTF-8
        {"[1, 2]", "Le fichier ne contient pas une description de schéma."},
        {"\"text\"", "Le fichier ne contient pas une description de schéma."},
        {"{}", "Description : la clé « format » manque."},
    };
    for (const auto& [text, message] : cases) {
        const auto result = loadSchematic(text);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, message) << text;
    }
}

// Limits are tested just outside their edge: 48.5 and -24.5 for the gain, 10001 for a coordinate.
// LenientInputsAreAccepted holds the other side with 10000 and -10000. The format 1e20 must be
// printed in full, so the number cannot pass through an int on its way to the message.
TEST(SchematicReader, FormatPointsAndHeaderRefusals) {
    // Some rows fix the order of checks. With x a text and y removed, the missing half of the pair
    // is reported before the wrong type. An entry that is not an object, such as a point given as
    // 5, is reported as lacking its first required key. Using "in" as ground is refused because it
    // is already the input.
    expectRefusals({
        {{{"/format", R"("1")"}}, "Description : « format » doit être un nombre."},
        {{{"/format", "1.5"}}, "Description : le numéro de format est invalide."},
        {{{"/format", "0"}}, "Description : le numéro de format est invalide."},
        {{{"/format", "2"}},
         "Description : ce schéma utilise le format 2, plus récent que celui que lit cette version du plug-in, 1."},
        {{{"/format", "1e20"}},
         "Description : ce schéma utilise le format 100000000000000000000, plus récent que celui que lit cette "
         "version du plug-in, 1."},
        {{{"/points", "{}"}}, "Description : « points » doit être une liste non vide."},
        {{{"/points", "[]"}}, "Description : « points » doit être une liste non vide."},
        {{{"/points/0", "5"}}, "Un point : la clé « id » manque."},
        {{{"/points/0/id", R"("")"}}, "Un point a un identifiant vide."},
        {{{"/points/1/id", R"("in")"}}, "Point « in » : identifiant en double."},
        {{{"/points/0/x", R"("bad")"}, {"/points/0/y", nullptr}}, "Point « in » : « x » et « y » vont ensemble."},
        {{{"/points/0/x", R"("3")"}}, "Point « in » : une coordonnée doit être un nombre."},
        {{{"/points/0/x", "3.5"}},
         "Point « in » : une coordonnée est un nombre entier de pas de la grille, de −10000 à 10000."},
        {{{"/points/12/y", "10001"}},
         "Point « spare » : une coordonnée est un nombre entier de pas de la grille, de −10000 à 10000."},
        {{{"/points/0/node", "null"}}, "Point « in » : « node » doit être un texte."},
        {{{"/points/0/nodeSide", R"("north")"}}, "Point « in » : « nodeSide » vaut n, ne, e, se, s, sw, w, nw."},
        {{{"/points/0/ground", R"("yes")"}}, "Point « in » : « ground » doit valoir true ou false."},
        {{{"/points/0/terminal", R"("x")"}}, "Point « in » : « terminal » vaut w, e, n, s."},
        {{{"/schematic", nullptr}}, "Description : la clé « schematic » manque."},
        {{{"/schematic", "[]"}}, "Schéma : la clé « id » manque."},
        {{{"/schematic/version", "3"}}, "Schéma : « version » doit être un texte."},
        {{{"/schematic/gain", "48.5"}}, "Schéma : « gain » se règle de −24 à +48 dB."},
        {{{"/schematic/gain", "-24.5"}}, "Schéma : « gain » se règle de −24 à +48 dB."},
        {{{"/schematic/gain", R"("3")"}}, "Schéma : « gain » doit être un nombre."},
        {{{"/schematic/notes", "3"}}, "Schéma : « notes » doit être un texte ou une liste de textes."},
        {{{"/schematic/notes", R"(["a", 2])"}}, "Schéma : chaque note de « notes » doit être un texte."},
        {{{"/schematic/notes", R"(["a", {}])"}},
         "Schéma, notes : un texte, ou ses traductions { \"fr\": …, \"en\": … }."},
        {{{"/schematic/input", nullptr}}, "Schéma : la clé « input » manque."},
        {{{"/schematic/output", "3"}}, "Schéma, sortie : un point doit être désigné par son identifiant."},
        {{{"/schematic/ground", R"("nowhere")"}}, "Schéma, masse : le point « nowhere » n'existe pas."},
        {{{"/schematic/ground", R"("in")"}}, "Schéma : l'entrée ne peut pas être le point de masse."},
    });
}

TEST(SchematicReader, TranslatableTextRefusals) {
    // A language code has one to eight characters: "abcdefghi", with nine, is refused, and
    // LenientInputsAreAccepted takes "abcdefgh". Within one member the value is checked before the
    // key, so a nine-character code with a number as its text is reported for the number. Between
    // members the key order decides, because nlohmann::json keeps object members sorted.
    expectRefusals({
        {{{"/schematic/name", "{}"}}, "Schéma : un texte, ou ses traductions { \"fr\": …, \"en\": … }."},
        {{{"/schematic/name", "[]"}}, "Schéma : un texte, ou ses traductions { \"fr\": …, \"en\": … }."},
        {{{"/schematic/name", R"({"fr": 1})"}}, "Schéma : chaque traduction doit être un texte."},
        {{{"/schematic/name", R"({"abcdefghi": "x"})"}}, "Schéma : « abcdefghi » n'est pas un code de langue."},
        {{{"/schematic/name", R"({"": "x"})"}}, "Schéma : «  » n'est pas un code de langue."},
        // Members are visited in byte order of their keys, not in the order written.
        {{{"/schematic/name", R"({"fr": 1, "abcdefghi": "x"})"}},
         "Schéma : « abcdefghi » n'est pas un code de langue."},
        {{{"/schematic/name", R"({"abcdefghi": 1})"}}, "Schéma : chaque traduction doit être un texte."},
    });
}

// Wires and components share one set of ids, so naming a component "w2" clashes with the wire of
// that name; points have their own set, and LenientInputsAreAccepted gives a wire the id of a
// point. Pins and positions are numbered from 1 in messages: the edit at /components/0/pins/1 is
// reported as pin 2.
TEST(SchematicReader, WireAndComponentRefusals) {
    // Several rows rely on the base. Wire w1 starts at "d", so ending it there joins a point to
    // itself, and it is open at the start, so making it not openable contradicts that. S1's common
    // is "s1c", which is why that id is refused as a contact. Positions left null count towards
    // the limit of 12, so thirteen nulls are too many. Values appear in short form: 20000000
    // prints as 2e+07, while 200000 still prints in full.
    expectRefusals({
        {{{"/wires", "{}"}}, "Description : « wires » doit être une liste."},
        {{{"/wires/0/id", "3"}}, "Un fil : « id » doit être un texte."},
        {{{"/wires/1/id", R"("w1")"}}, "Fil « w1 » : identifiant vide ou en double."},
        {{{"/wires/1/id", R"("")"}}, "Fil «  » : identifiant vide ou en double."},
        {{{"/wires/0/from", nullptr}}, "Fil « w1 » : la clé « from » manque."},
        {{{"/wires/0/to", R"("d")"}}, "Fil « w1 » : un fil doit relier deux points différents."},
        {{{"/wires/0/initial", R"("ajar")"}}, "Fil « w1 » : « initial » vaut « closed » ou « open »."},
        {{{"/wires/0/openable", "false"}}, "Fil « w1 » : un fil ouvert à l'origine doit être ouvrable."},
        {{{"/wires/0/path", "3"}}, "Fil « w1 » : « path » doit être une liste de points [x, y]."},
        {{{"/wires/0/path", "[[1, 2, 3]]"}}, "Fil « w1 » : chaque coude du tracé s'écrit [x, y]."},
        {{{"/wires/0/path", "[[1, 0.5]]"}},
         "Fil « w1 » : une coordonnée est un nombre entier de pas de la grille, de −10000 à 10000."},
        {{{"/wires/0/labelAt", "[1]"}}, "Fil « w1 » : « labelAt » s'écrit [x, y]."},
        {{{"/wires/0/labelAlign", R"("middle")"}}, "Fil « w1 » : « labelAlign » vaut left, centre, right."},
        {{{"/components", "[]"}}, "Description : « components » doit être une liste non vide."},
        {{{"/components/1/id", R"("R1")"}}, "Composant « R1 » : identifiant vide ou en double."},
        {{{"/components/0/id", R"("w2")"}}, "Composant « w2 » : identifiant vide ou en double."},
        {{{"/components/0/type", R"("diode")"}},
         "Composant « R1 » : type inconnu « diode » ; types permis : resistor, capacitor, inductor, pot, switch."},
        {{{"/components/0/type", nullptr}}, "Composant « R1 » : la clé « type » manque."},
        {{{"/components/0/pins", R"(["in"])"}}, "Composant « R1 » : 2 broches attendues."},
        {{{"/components/3/pins", R"(["c", "w"])"}}, "Composant « P1 » : 3 broches attendues."},
        {{{"/components/0/pins/1", R"("zz")"}}, "Composant « R1 », broche 2 : le point « zz » n'existe pas."},
        {{{"/components/0/value", nullptr}}, "Composant « R1 » : la clé « value » manque."},
        {{{"/components/1/value", "2e-13"}},
         "Composant « C1 » : la valeur 2e-13 F sort de la plage permise, de 1e-12 à 0.001 F."},
        {{{"/components/0/value", "20000000"}},
         "Composant « R1 » : la valeur 2e+07 Ω sort de la plage permise, de 1 à 1e+07 Ω."},
        {{{"/components/3/value", "0.5"}},
         "Composant « P1 » : la valeur 0.5 Ω sort de la plage permise, de 1 à 1e+07 Ω."},
        {{{"/components/2/value", "11"}},
         "Composant « L1 » : la valeur 11 H sort de la plage permise, de 1e-06 à 10 H."},
        {{{"/components/2/dcr", "200000"}},
         "Composant « L1 », résistance de fil : la valeur 200000 Ω sort de la plage permise, de 0 à 100000 Ω."},
        {{{"/components/0/dcr", "1"}}, "Composant « R1 » : seule une self a une résistance de fil."},
        {{{"/components/3/taper", R"("audio")"}},
         "Composant « P1 » : loi inconnue « audio » ; lois permises : lin, log10A, revlog10A."},
        {{{"/components/0/taper", R"("lin")"}}, "Composant « R1 » : seul un potentiomètre a une loi."},
        {{{"/components/0/editable", "1"}}, "Composant « R1 » : « editable » doit valoir true ou false."},
        {{{"/components/4/common", nullptr}}, "Composant « S1 » : la clé « common » manque."},
        {{{"/components/4/common", "5"}}, "Composant « S1 », commun : un point doit être désigné par son identifiant."},
        {{{"/components/4/positions", "[]"}}, "Composant « S1 » : un commutateur a de 1 à 12 positions."},
        {{{"/components/4/positions", "[null,null,null,null,null,null,null,null,null,null,null,null,null]"}},
         "Composant « S1 » : un commutateur a de 1 à 12 positions."},
        {{{"/components/4/positions", R"(["s1a", "s1c"])"}},
         "Composant « S1 », position 2 : le contact ne peut pas être le commun lui-même."},
        {{{"/components/4/positions", R"([null, "nope"])"}},
         "Composant « S1 », position 2 : le point « nope » n'existe pas."},
    });
}

// Rows on switches depend on S1 having two positions: 0, 1.5 and 3 all miss the whole numbers 1 to
// 2. Knob values are rotations from 0 to 1 and have no unit, so the range message shows two spaces
// after the value and one before the full stop. That spacing belongs to the expected text.
TEST(SchematicReader, ControlRefusals) {
    // The scale rows show that the type of each entry is checked before any entry is read: in [{},
    // 3] the 3 is reported, although the empty object before it would be refused too. In the row
    // with two edits, S2 gets three positions and switch1 then claims S1 and S2. The unequal
    // counts are reported first, before switch2, read later, could find S2 already taken.
    expectRefusals({
        {{{"/controls", nullptr}}, "Description : la clé « controls » manque."},
        {{{"/controls", "{}"}}, "Description : « controls » doit être une liste."},
        {{{"/controls/0/parameter", nullptr}}, "Une commande : la clé « parameter » manque."},
        {{{"/controls/0/parameter", R"("knob7")"}},
         "Commande « knob7 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
        {{{"/controls/0/parameter", R"("knob0")"}},
         "Commande « knob0 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
        {{{"/controls/1/parameter", R"("switch6")"}},
         "Commande « switch6 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
        {{{"/controls/1/parameter", R"("knob1")"}}, "Commande « knob1 » : emplacement déjà utilisé."},
        // "switch02" names switch2's slot: the second control there could never be reached.
        {{{"/controls/1/parameter", R"("switch02")"}}, "Commande « switch2 » : emplacement déjà utilisé."},
        {{{"/controls/1/role", R"("level")"}},
         "Commande « switch1 » : seul un bouton a un rôle (« level », « width », « frequency »)."},
        {{{"/controls/0/role", R"("volume")"}},
         "Commande « knob1 » : rôle inconnu « volume » ; rôles permis : « level », « width », « frequency »."},
        {{{"/controls/0/order", R"("1")"}}, "Commande « knob1 » : « order » doit être un nombre."},
        {{{"/controls/0/scale", R"("x")"}}, "Commande « knob1 » : « scale » doit être une liste de textes."},
        {{{"/controls/0/scale", R"([{}, 3])"}}, "Commande « knob1 » : « scale » doit être une liste de textes."},
        {{{"/controls/0/scale", R"(["a", {}])"}},
         "Commande « knob1 », scale : un texte, ou ses traductions { \"fr\": …, \"en\": … }."},
        {{{"/controls/0/elements", nullptr}}, "Commande « knob1 » : la clé « elements » manque."},
        {{{"/controls/0/elements", "[]"}}, "Commande « knob1 » : « elements » doit nommer au moins un composant."},
        {{{"/controls/0/elements", R"(["X9"])"}}, "Commande « knob1 » : un élément nommé n'existe pas."},
        {{{"/controls/0/elements", "[3]"}}, "Commande « knob1 » : un élément nommé n'existe pas."},
        {{{"/controls/0/elements", R"(["S1"])"}}, "Commande « knob1 » : « S1 » n'est pas un potentiomètre."},
        {{{"/controls/1/elements", R"(["P1"])"}}, "Commande « switch1 » : « P1 » n'est pas un commutateur."},
        {{{"/controls/2/elements", R"(["S2", "S1"])"}},
         "Commande « switch2 » : « S1 » est déjà tourné par une autre commande."},
        {{{"/components/5/positions", R"(["s2a", null, null])"}, {"/controls/1/elements", R"(["S1", "S2"])"}},
         "Commande « switch1 » : des commutateurs liés doivent avoir le même nombre de positions."},
        {{{"/controls/1/default", "0"}}, "Commande « switch1 » : la position par défaut doit être un numéro de 1 à 2."},
        {{{"/controls/1/default", "1.5"}},
         "Commande « switch1 » : la position par défaut doit être un numéro de 1 à 2."},
        {{{"/controls/1/default", "3"}}, "Commande « switch1 » : la position par défaut doit être un numéro de 1 à 2."},
        {{{"/controls/0/default", "1.5"}},
         "Commande « knob1 », position par défaut : la valeur 1.5  sort de la plage permise, de 0 à 1 ."},
        {{{"/controls/0/neutral", "-0.1"}},
         "Commande « knob1 », position neutre : la valeur -0.1  sort de la plage permise, de 0 à 1 ."},
        {{{"/controls/1/neutral", "0"}}, "Commande « switch1 » : seul un bouton a une position neutre."},
        {{{"/controls/0/frequency", R"({"method": "peak"})"}},
         "Commande « knob1 » : seul un sélecteur affiche une fréquence."},
    });
}

// A geometric mean needs a non-empty "of" list, whose entries may not be geometric means
// themselves, so definitions nest one level deep at most. A reference goes only with half-effect
// and minus-3dB.
TEST(SchematicReader, FrequencyDefinitionRefusals) {
    // The reference must lie between 1 and 1e6 Hz, so 0.5 is refused, yet LenientInputsAreAccepted
    // shows that exactly 0 is taken; 0 is also what the field holds when no reference was read. A
    // setting that is not a number gets the same message as one out of range, so "x" and 2 read
    // alike.
    expectRefusals({
        {{{"/controls/1/frequency", "3"}}, "Commande « switch1 », fréquence : la clé « method » manque."},
        {{{"/controls/1/frequency", R"({"method": "mean"})"}},
         "Commande « switch1 » : définition de fréquence inconnue « mean »."},
        {{{"/controls/1/frequency", R"({"method": "geometric-mean"})"}},
         "Commande « switch1 », fréquence : la clé « of » manque."},
        {{{"/controls/1/frequency", R"({"method": "geometric-mean", "of": []})"}},
         "Commande « switch1 » : « of » doit contenir au moins une mesure."},
        {{{"/controls/1/frequency", R"({"method": "geometric-mean", "of": [{"method": "geometric-mean"}]})"}},
         "Commande « switch1 » : une moyenne géométrique ne peut pas en contenir une autre."},
        {{{"/controls/1/frequency", R"({"method": "peak", "reference": 1000})"}},
         "Commande « switch1 » : « reference » ne s'emploie qu'avec half-effect et minus-3dB."},
        {{{"/controls/1/frequency/reference", "0.5"}},
         "Commande « switch1 », fréquence de référence : la valeur 0.5 Hz sort de la plage permise, de 1 à 1e+06 Hz."},
        {{{"/controls/1/frequency/settings", "[]"}},
         "Commande « switch1 » : « settings » doit associer un potentiomètre à une rotation."},
        {{{"/controls/1/frequency/settings", R"({"R1": 0.5})"}},
         "Commande « switch1 » : « settings » nomme « R1 », qui n'est pas un potentiomètre."},
        {{{"/controls/1/frequency/settings", R"({"P1": 2})"}}, "Commande « switch1 » : une rotation va de 0 à 1."},
        // Byte order of the keys: "P1" is visited before "Z".
        {{{"/controls/1/frequency/settings", R"({"Z": 0.5, "P1": "x"})"}},
         "Commande « switch1 » : une rotation va de 0 à 1."},
    });
}

TEST(SchematicReader, DossierAndLinkRefusals) {
    // Messages about a series quote the graph's title and the series' label, both from the base.
    // When the label itself is missing there is nothing to quote, so that row names the graph
    // alone.
    const std::string series = "Le graphe du dossier « Réponse », série « Grave »";
    // Edits here often touch several rules at once. Setting knob1 to 2 also moves the sweep to
    // switch1, because the base sweeps knob1 and a swept control may not be set. Giving S2 a third
    // position leaves switch2 with three against switch1's two, which breaks their link. To reach
    // the message about P1 having no control, the dossier goes first, since it sweeps the knob1
    // that the second edit removes.
    expectRefusals({
        {{{"/dossier", "{}"}}, "Description : « dossier » doit être une liste de graphes."},
        {{{"/dossier/0", "1"}}, "Un graphe du dossier : la clé « title » manque."},
        {{{"/dossier/0/series", nullptr}}, "Le graphe du dossier « Réponse » : la clé « series » manque."},
        {{{"/dossier/0/series", "[]"}},
         "Le graphe du dossier « Réponse » : « series » doit contenir au moins une série."},
        {{{"/dossier/0/series/0/label", nullptr}}, "Le graphe du dossier « Réponse » : la clé « label » manque."},
        {{{"/dossier/0/series/0/set", "[]"}}, series + " : « set » doit associer une commande à une valeur."},
        {{{"/dossier/0/series/0/set", R"({"knob9": 1})"}}, series + " : la commande « knob9 » n'existe pas."},
        {{{"/dossier/0/series/0/set", R"({"switch1": "1"})"}},
         series + " : la valeur de « switch1 » doit être un nombre."},
        {{{"/dossier/0/series/0/set", R"({"switch1": 3})"}},
         series + " : « switch1 » se règle par sa position, de 1 à 2."},
        {{{"/dossier/0/series/0/set", R"({"knob1": 2})"}, {"/dossier/0/series/0/sweep", R"("switch1")"}},
         series + " : un bouton se règle de 0 à 1."},
        {{{"/dossier/0/series/0/sweep", nullptr}}, series + " : la clé « sweep » manque."},
        {{{"/dossier/0/series/0/sweep", R"("knob9")"}}, series + " : la commande « knob9 » n'existe pas."},
        {{{"/dossier/0/series/0/sweep", R"("switch2")"}, {"/dossier/0/series/0/steps", "[0, 1]"}},
         series + " : un sélecteur se parcourt sur toutes ses positions actives, sans « steps »."},
        {{{"/dossier/0/series/0/steps", "[0.5]"}}, series + " : « steps » doit contenir au moins deux rotations."},
        {{{"/dossier/0/series/0/steps", "[0, 1.5]"}}, series + " : une rotation va de 0 à 1."},
        {{{"/dossier/0/series/0/sweep", R"("switch1")"}},
         series + " : la commande parcourue ne peut pas être aussi fixée."},
        {{{"/links", "{}"}}, "Description : « links » doit être une liste."},
        {{{"/links/0", "{}"}}, "Un lien : la clé « switches » manque."},
        {{{"/links/0/switches", R"(["switch1"])"}}, "Un lien : « switches » nomme deux sélecteurs."},
        {{{"/links/0/switches", R"(["switch1", 2])"}}, "Un lien : « switches » nomme deux sélecteurs."},
        {{{"/links/0/switches", R"(["knob1", "switch9"])"}}, "Lien : « knob1 » n'est pas un sélecteur du schéma."},
        {{{"/links/0/switches", R"(["switch1", "switch1"])"}}, "Lien : un sélecteur ne peut pas être lié à lui-même."},
        {{{"/components/5/positions", R"(["s2a", null, null])"}},
         "Lien : « switch1 » et « switch2 » doivent avoir le même nombre de positions."},
        {{{"/links/1", R"({"switches": ["switch2", "switch1"]})"}},
         "Lien : un sélecteur ne peut appartenir qu'à un seul lien."},
        // knob1 (order 1) now stands between switch1 (order 0) and switch2 (order 3).
        {{{"/controls/1/order", "0"}}, "Lien : « switch1 » et « switch2 » doivent se suivre dans une même section."},
        {{{"/controls/2/section", R"("Autre")"}},
         "Lien : « switch1 » et « switch2 » doivent se suivre dans une même section."},
        {{{"/links/0/initial", R"("on")"}}, "Lien : « initial » vaut « linked » ou « unlinked »."},
        {{{"/links/0/initial", "1"}}, "Lien : « initial » doit être un texte."},
        {{{"/dossier", nullptr}, {"/controls/0", nullptr}}, "Composant « P1 » : aucune commande ne le tourne."},
        {{{"/points/0/ground", "true"}}, "Schéma : l'entrée ne peut pas porter le symbole de masse."},
    });
}

// Symbol 0 draws the resistor R1 and symbol 4 the switch S1, and the two kinds accept different
// keys. A switch is placed by orientation, common and pitch and refuses a rotation; the other
// parts are the reverse. "split" labels are allowed on R1 but not on S1.
TEST(SchematicReader, DrawingSectionRefusals) {
    const std::string r1 = "Dessin, symbole de « R1 »";
    const std::string s1 = "Dessin, symbole de « S1 »";
    // The orientation decides which sides the common may take: above or below when horizontal,
    // left or right when vertical. Turning S1 to vertical alone is therefore refused, because its
    // common keeps a side that fits only the horizontal layout. Drawing R1 twice is reported as a
    // repeat, before the search for undrawn components could notice the one that lost its symbol.
    // A dashed link needs a matching entry in /links, so removing those makes the unchanged
    // drawing invalid.
    expectRefusals({
        {{{"/drawing", "3"}}, "Dessin : « drawing » doit être un objet."},
        {{{"/drawing/textScale", "3"}},
         "Dessin, taille des textes : la valeur 3  sort de la plage permise, de 0.8 à 2 ."},
        {{{"/drawing/symbols", nullptr}}, "Dessin : la clé « symbols » manque."},
        {{{"/drawing/symbols", "{}"}}, "Dessin : « symbols » doit être une liste."},
        {{{"/drawing/symbols", "[]"}}, "Dessin : le composant « R1 » n'est pas dessiné."},
        {{{"/drawing/symbols/0/component", "7"}}, "Dessin, un symbole : « component » doit être un texte."},
        {{{"/drawing/symbols/0/component", R"("X")"}}, "Dessin, symbole de « X » : ce composant n'existe pas."},
        {{{"/drawing/symbols/1/component", R"("R1")"}}, r1 + " : ce composant est déjà dessiné."},
        {{{"/drawing/symbols/0/x", nullptr}}, r1 + " : la clé « x » manque."},
        {{{"/drawing/symbols/4/rotation", "0"}},
         s1 + " : un commutateur se place par « orientation » et « common », pas par « rotation »."},
        {{{"/drawing/symbols/4/orientation", R"("diagonal")"}}, s1 + " : « orientation » vaut horizontal, vertical."},
        {{{"/drawing/symbols/4/common", R"("left")"}}, s1 + " : « common » vaut above, below."},
        {{{"/drawing/symbols/4/orientation", R"("vertical")"}}, s1 + " : « common » vaut left, right."},
        {{{"/drawing/symbols/4/pitch", "1"}},
         s1 + " : « pitch », l'écart entre deux contacts, est un entier de 2 à 40."},
        {{{"/drawing/symbols/4/pitch", "6.5"}},
         s1 + " : « pitch », l'écart entre deux contacts, est un entier de 2 à 40."},
        {{{"/drawing/symbols/4/labels", R"("split")"}}, s1 + " : « labels » vaut left, right, above, below."},
        {{{"/drawing/symbols/4/refAt", "[1]"}}, s1 + " : « refAt » s'écrit [x, y]."},
        {{{"/drawing/symbols/0/pitch", "6"}},
         r1 + " : « orientation », « common », « pitch » et « refAt » ne concernent qu'un commutateur."},
        {{{"/drawing/symbols/0/rotation", "45"}}, r1 + " : « rotation » vaut 0, 90, 180 ou 270."},
        {{{"/drawing/symbols/0/mirror", R"("no")"}}, r1 + " : « mirror » doit valoir true ou false."},
        {{{"/drawing/symbols/0/labels", R"("centre")"}}, r1 + " : « labels » vaut split, above, below, left, right."},
        {{{"/drawing/links", "{}"}}, "Dessin : « links » doit être une liste."},
        {{{"/drawing/links/0/switches", R"(["S1"])"}}, "Dessin, un tireté : « switches » nomme deux commutateurs."},
        {{{"/drawing/links/0/switches", R"(["S1", "R1"])"}},
         "Dessin, un tireté : « switches » nomme deux commutateurs du schéma."},
        {{{"/drawing/links/0/switches", R"(["S1", "S1"])"}},
         "Dessin, un tireté : les deux commutateurs doivent appartenir à deux sélecteurs liables."},
        {{{"/links", nullptr}},
         "Dessin, un tireté : les deux commutateurs doivent appartenir à deux sélecteurs liables."},
        {{{"/drawing/links/0/path", nullptr}}, "Dessin, un tireté : la clé « path » manque."},
        // The drawing check runs last and its message is the refusal.
        {{{"/drawing/symbols/0/x", "1"}},
         "Dessin : la broche 1 de « R1 » tombe en (1, 0), mais le point « in » est en (0, 0), d'après sa position "
         "donnée."},
    });
}

TEST(SchematicReader, LenientInputsAreAccepted) {
    // The near side of limits refused elsewhere, and inputs that look wrong but are allowed. A
    // format written 1.0 counts as the whole number 1, and unknown keys are ignored. A switch may
    // have no contact at all, and a pot may have two pins on one point; these two cases drop the
    // drawing so that its own checks on pins and symbols do not come into play.
    const std::vector<std::vector<Edit>> accepted = {
        {{"/format", "1.0"}},
        {{"/points/12/x", "10000"}, {"/points/12/y", "-10000"}},
        {{"/schematic/name", R"({"abcdefgh": "x"})"}},
        {{"/wires/0/id", R"("a")"}},  // a wire may share its id with a point
        {{"/controls/1/frequency", R"({"method": "half-effect", "reference": 0})"}},
        {{"/components/4/positions", "[null, null]"}, {"/drawing", nullptr}},
        {{"/components/3/pins", R"(["c", "w", "w"])"}, {"/drawing", nullptr}},
        {{"/unknown", "[1, 2]"}, {"/points/0/extra", "{}"}},
    };
    for (const auto& edits : accepted) {
        const auto result = loadSchematic(edited(edits));
        EXPECT_TRUE(result.ok) << edits.front().pointer << ": " << result.message;
    }
}

TEST(SchematicReader, DefaultsAndTruncations) {
    // Uses EXPECT_ because ASSERT_ needs a function returning void, and this lambda returns the
    // schematic.
    auto load = [](std::vector<Edit> edits) {
        auto result = loadSchematic(edited(edits));
        EXPECT_TRUE(result.ok) << result.message;
        return result.schematic;
    };
    // The order is read as a double and cut towards zero, so 2.9 gives 2 and -0.5 gives 0, not -1.
    EXPECT_EQ(load({{"/controls/0/order", "2.9"}}).controls[0].order, 2);
    EXPECT_EQ(load({{"/controls/0/order", "-0.5"}}).controls[0].order, 0);
    // Too large a value is held at INT_MAX. Converting 1e300 straight to int would be undefined
    // behaviour in C++.
    EXPECT_EQ(load({{"/controls/0/order", "1e300"}}).controls[0].order, INT_MAX);

    const Schematic bare = load({{"/drawing", nullptr}, {"/schematic/name", nullptr}, {"/schematic/gain", nullptr}});
    EXPECT_FALSE(bare.hasDrawing);
    // Without a drawing the vector is empty, not filled with -1, so hasDrawing has to be tested
    // before indexing it by component.
    EXPECT_TRUE(bare.symbolOfComponent.empty());
    EXPECT_TRUE(bare.symbols.empty());
    EXPECT_FALSE(bare.points[1].hasPosition);  // nothing places it without a drawing
    // A description without a name takes its id as name, and gains no translation entry for it.
    EXPECT_EQ(bare.name, "essai");
    EXPECT_EQ(bare.translations.count("name"), 0u);
    EXPECT_FALSE(bare.hasGain);

    // No French text: the base text is the first code in byte order, "z" before "é".
    const Schematic named = load({{"/schematic/name", R"({"\u00e9": "accent", "z": "zed", "en": "english"})"}});
    EXPECT_EQ(named.name, "english");
    const Schematic late = load({{"/schematic/name", R"({"\u00e9": "accent", "z": "zed"})"}});
    EXPECT_EQ(late.name, "zed");
    // Both texts stay among the translations, including the one also used as the base name.
    EXPECT_EQ(late.translations.at("name").size(), 2u);

    // The set is replaced as well, because the base holds switch2 at a position there and a swept
    // control may not also be set. Sweeping a switch runs over its positions, so steps stays empty
    // instead of taking the default rotations of a knob.
    const Schematic sweepSwitch =
        load({{"/dossier/0/series/0/sweep", R"("switch2")"}, {"/dossier/0/series/0/set", R"({"knob1": 0.3})"}});
    EXPECT_TRUE(sweepSwitch.dossierGraphs[0].series[0].steps.empty());
}

TEST(SchematicReader, ControlsMayBeEmptyAndSectionsAreCapped) {
    // Builds a small description from nothing, with only the parts the reader insists on: no
    // wires, links, dossier or drawing. Each added pot gets its own knob, since a pot that no
    // control turns is refused. The knob count can go up to 6, the last knob slot.
    auto description = [](int knobs, bool withSections) {
        // In these braces nlohmann::json reads a list of pairs that each begin with a string as an
        // object. json::array states outright that the outer level is a list.
        json doc = {{"format", 1},
                    {"points", json::array({{{"id", "in"}}, {{"id", "out"}}, {{"id", "g"}}})},
                    {"schematic", {{"id", "x"}, {"input", "in"}, {"output", "out"}, {"ground", "g"}}},
                    {"components",
                     json::array({{{"id", "R"}, {"type", "resistor"}, {"pins", {"in", "out"}}, {"value", 1000}}})},
                    {"controls", json::array()}};
        for (int k = 0; k < knobs; ++k) {
            const std::string id = "P" + std::to_string(k);
            doc["components"].push_back({{"id", id}, {"type", "pot"}, {"pins", {"in", "out", "g"}}, {"value", 1e4}});
            json control = {{"parameter", "knob" + std::to_string(k + 1)}, {"elements", {id}}};
            // Control 0 gets no section; control k gets the letter k places after A, so k = 1
            // gives "B" and k = 3 gives "D".
            if (withSections && k > 0) control["section"] = std::string(1, static_cast<char>('A' + k));
            doc["controls"].push_back(control);
        }
        return loadSchematic(doc.dump());
    };
    const auto none = description(0, true);
    ASSERT_TRUE(none.ok) << none.message;
    EXPECT_TRUE(none.schematic.controls.empty());
    EXPECT_TRUE(none.schematic.sections.empty());

    // The first control has no section: the empty section counts as one of the four.
    const auto four = description(4, true);
    ASSERT_TRUE(four.ok) << four.message;
    EXPECT_EQ(four.schematic.sections, (std::vector<std::string>{"", "B", "C", "D"}));
    // The fifth knob brings section "E" after "", "B", "C" and "D", one more than the four
    // allowed, and the message names the control that went over.
    EXPECT_EQ(description(5, true).message, "Commande « knob5 » : plus de 4 sections ; c'est la capacité du format.");
    // All six knobs are in use here but share the one empty section, so the cap counts distinct
    // sections, not controls.
    EXPECT_TRUE(description(6, false).ok);
}

TEST(SchematicReader, RefusedLoadLeavesTheDefaultSchematic) {
    // This edit fails in the drawing check, the last one, when the rest of the description has
    // already been read. That makes it the hardest case for leaving nothing behind in the result.
    const auto result = loadSchematic(edited({{"/drawing/symbols/0/x", "1"}}));
    ASSERT_FALSE(result.ok);
    const Schematic fresh;
    EXPECT_TRUE(result.schematic.points.empty());
    EXPECT_TRUE(result.schematic.components.empty());
    EXPECT_TRUE(result.schematic.translations.empty());
    EXPECT_FALSE(result.schematic.hasDrawing);
    EXPECT_EQ(result.schematic.id, fresh.id);
    // The base sets a text scale of 1.2, so finding the default 1.0 shows that the value read
    // before the refusal was dropped.
    EXPECT_EQ(result.schematic.textScale, 1.0);
}

}  // namespace
}  // namespace vntl
