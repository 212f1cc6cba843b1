/*
 * Converts the user's settings to and from JSON, keeps them in a file in the user's application
 * data folder, and maps the stored series numbers to the engine's types. load reads the file and
 * hands its text to fromJson, which starts from the defaults and checks what it takes over; save
 * writes what toJson produces. The two JSON methods must agree on key names and on the words used
 * for palette and series. The comparison operator decides what counts as a change for
 * PreferencesView.
 */
#include "ui/settings/Prefs.h"

#include "engine/documents/replace_file.h"
#include "text/UserJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// The E-number of a series text such as "E24": -1 unless it starts with a
// capital E; then the leading integer of the rest (no digits give 0).
int seriesNumber(const juce::String& text) {
    if (!text.startsWithChar('E')) return -1;
    // Spaces after the E are skipped, so "E 24" reads as 24.
    auto rest = text.substring(1).trimStart();
    bool negative = false;
    // With the sign read, "E-24" gives -24, which is in none of the lists fromJson allows.
    if (rest.startsWithChar('-') || rest.startsWithChar('+')) {
        negative = rest.startsWithChar('-');
        rest = rest.substring(1);
    }
    int value = 0;
    for (auto p = rest.getCharPointer(); p.isDigit(); ++p) {
        value = value * 10 + static_cast<int>(*p - '0');
        // The largest value that can leave the loop is 100000 * 10 + 9 = 1000009, well within an
        // int.
        if (value > 100000) break;  // far beyond any series; stops overflow
    }
    return negative ? -value : value;
}

bool isOneOf(int value, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// A value as an integer, the way the framework converts it (text is parsed,
// fractions truncated), but with out-of-range and non-finite numbers refused
// instead of reaching an undefined conversion: a hostile file must not.
int integerOf(const juce::var& v) {
    const double d = userNumber(v);
    // The value returned here lies outside each list and range that fromJson tests, so the default
    // stays. A zoom of 125.9 is truncated to 125 and accepted.
    if (!std::isfinite(d) || std::abs(d) > 1e9) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

void readFlag(const juce::var& object, const char* key, bool& field) {
    // If the parent is not an object or lacks the key, the field keeps its default.
    if (auto* o = object.getDynamicObject(); o != nullptr && o->hasProperty(key)) field = o->getProperty(key);
}

}  // namespace

juce::File Prefs::filePath() {
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Studio Corvath")
        .getChildFile("VNTL.settings");
}

juce::String Prefs::toJson() const {
    auto object = [](std::initializer_list<std::pair<const char*, juce::var>> members) {
        // The var returned below holds a counted reference, so the object is freed with the last
        // var that refers to it.
        auto* o = new juce::DynamicObject();
        for (const auto& [key, value] : members) o->setProperty(key, value);
        return juce::var(o);
    };
    const juce::var root = object({
        {"format", 1},
        {"palette", palette == 1 ? "ambre" : "graphite"},
        {"language", language},
        {"showStored", showStored},
        {"user", object({{"author", author}, {"company", company}, {"contact", contact}})},
        {"zoom", zoom},
        {"layers", object({{"curve", curve}, {"reference", reference}, {"phase", phase}, {"other", other}})},
        {"scaleDb", scaleDb},
        {"series", object({{"resistors", "E" + juce::String(resistors)},
                           {"capacitors", "E" + juce::String(capacitors)},
                           {"inductors", inductors == 12 ? "E12" : "libre"}})},
        {"width", width},
        {"height", height},
        {"views", object({{"controls", showControls}, {"response", showResponse}, {"schematic", showSchematic}})},
        {"schematicShare", static_cast<double>(schematicShare)},
    });
    return juce::JSON::toString(root);
}

Prefs Prefs::fromJson(const juce::String& text, bool* unreadable) {
    // Holds the defaults. A number outside its list or range leaves its default in place: a zoom
    // of 110 is ignored without affecting the other entries.
    Prefs p;
    // The settings file is the user's, like the language files: read as guardedly.
    const auto root = parseUserJson(text);
    auto* o = root.getDynamicObject();
    if (unreadable != nullptr) *unreadable = o == nullptr;
    if (o == nullptr) return p;

    // Any other word, or none, selects graphite.
    p.palette = o->getProperty("palette").toString() == "ambre" ? 1 : 0;
    if (const auto& v = o->getProperty("language"); v.isString() && v.toString().isNotEmpty())
        p.language = v.toString();
    const auto layers = o->getProperty("layers");
    readFlag(layers, "curve", p.curve);
    readFlag(layers, "reference", p.reference);
    readFlag(layers, "phase", p.phase);
    readFlag(layers, "other", p.other);
    if (o->hasProperty("showStored")) p.showStored = o->getProperty("showStored");
    if (const int zoom = integerOf(o->getProperty("zoom")); isOneOf(zoom, {100, 125, 150})) p.zoom = zoom;
    if (auto* user = o->getProperty("user").getDynamicObject()) {
        // A value that yields no text becomes an empty string. Longer texts are cut to the limits
        // that the panel's fields also apply to typing.
        const auto detail = [user](const char* key, int limit) {
            return userText(user->getProperty(key)).value_or(juce::String()).substring(0, limit);
        };
        p.author = detail("author", authorLimit);
        p.company = detail("company", companyLimit);
        p.contact = detail("contact", contactLimit);
    }
    if (const int scale = integerOf(o->getProperty("scaleDb")); isOneOf(scale, {6, 12, 18, 24})) p.scaleDb = scale;
    // Both limits are included: 400 is kept, 399 is not. Width and height are checked separately,
    // so one can be kept without the other.
    if (const int width = integerOf(o->getProperty("width")); width >= 400 && width <= 8000) p.width = width;
    if (const int height = integerOf(o->getProperty("height")); height >= 300 && height <= 8000) p.height = height;
    const auto views = o->getProperty("views");
    readFlag(views, "controls", p.showControls);
    readFlag(views, "response", p.showResponse);
    readFlag(views, "schematic", p.showSchematic);
    // At least one view is always shown: a file that hides all three gets the response view back.
    if (!p.showControls && !p.showResponse && !p.showSchematic) p.showResponse = true;
    if (auto* series = o->getProperty("series").getDynamicObject()) {
        if (const int r = seriesNumber(series->getProperty("resistors").toString()); isOneOf(r, {12, 24, 48, 96}))
            p.resistors = r;
        if (const int c = seriesNumber(series->getProperty("capacitors").toString()); isOneOf(c, {6, 12, 24}))
            p.capacitors = c;
        // Any other text, "libre" included, leaves the default.
        if (series->getProperty("inductors").toString() == "E12") p.inductors = 12;
    }
    if (o->hasProperty("schematicShare")) {
        const double share = userNumber(o->getProperty("schematicShare"));
        // A NaN fails both comparisons and is refused as well.
        if (share > 0.05 && share < 0.95) p.schematicShare = static_cast<float>(share);
    }
    return p;
}

Prefs Prefs::load(bool* unreadable) {
    // Set before the early return below: a file that does not exist, as on a first run, gives the
    // defaults without counting as unreadable.
    if (unreadable != nullptr) *unreadable = false;
    const auto file = filePath();
    if (!file.existsAsFile()) return {};
    return fromJson(readUserFileText(file), unreadable);
}

bool Prefs::save() const {
    const auto file = filePath();
    // Also succeeds when the folder already exists.
    if (!file.getParentDirectory().createDirectory()) return false;
    auto text = toJson().toStdString();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());  // the file has bare line feeds
    // Written whole beside the file and renamed over it: a failed or partial
    // write never replaces good settings.
    return vntl::replaceFileWith(file.getFullPathName().toStdString(), text);
}

vntl::PreferredSeries Prefs::resistorSeries() const {
    switch (resistors) {
        case 12:
            return vntl::PreferredSeries::E12;
        case 48:
            return vntl::PreferredSeries::E48;
        case 96:
            return vntl::PreferredSeries::E96;
        // Takes 24 and any number without a case of its own.
        default:
            return vntl::PreferredSeries::E24;
    }
}

vntl::SeriesChoice Prefs::seriesChoice() const {
    vntl::SeriesChoice choice;
    choice.resistors = resistorSeries();
    // As above, 12 and any other number both give E12.
    choice.capacitors = capacitors == 6    ? vntl::PreferredSeries::E6
                        : capacitors == 24 ? vntl::PreferredSeries::E24
                                           : vntl::PreferredSeries::E12;
    choice.inductors = inductors == 12 ? vntl::PreferredSeries::E12 : vntl::PreferredSeries::Free;
    // Fixed, as the settings hold no choice for potentiometers.
    choice.potentiometers = vntl::PreferredSeries::Usual;
    return choice;
}

bool Prefs::operator==(const Prefs& o) const {
    // A new field has to be compared here too, or PreferencesView::apply would take a change of it
    // for no change and drop it. The share is compared with a tolerance, so 0.5 and 0.50005 count
    // as equal.
    return palette == o.palette && language == o.language && curve == o.curve && reference == o.reference &&
           phase == o.phase && other == o.other && showStored == o.showStored && author == o.author &&
           company == o.company && contact == o.contact && zoom == o.zoom && scaleDb == o.scaleDb && width == o.width &&
           height == o.height && showControls == o.showControls && showResponse == o.showResponse &&
           showSchematic == o.showSchematic && std::abs(schematicShare - o.schematicShare) < 1e-4f &&
           resistors == o.resistors && capacitors == o.capacitors && inductors == o.inductors;
}

}  // namespace ui
