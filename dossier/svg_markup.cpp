#include "dossier/svg_markup.h"

#include "engine/model/text_clusters.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace vntl {

namespace {

constexpr const char* svgNamespace = "http://www.w3.org/2000/svg";

// Entities referring to entities, each read where it is used: deeper than
// this is no drawing program's, and the reader must not exhaust the stack.
constexpr std::size_t deepestEntityNesting = 64;

// What the internal entities may add, all references together: as much as
// the text itself, and a megabyte to any text. A few hundred bytes of
// entities naming each other ten times over would otherwise grow to
// gigabytes, and the dossier with them; a small hand-written logo may use
// an entity of markup more often than its own size.
constexpr std::size_t leastEntityExpansion = std::size_t{1} << 20;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameCharacter(char c) {
    return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '\0';
}

// XML's own five, which stand for their character wherever they are used.
const char* predefinedEntity(const std::string& name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    return nullptr;
}

// The character a reference's name (after "&#") stands for; false for none.
bool characterReference(const std::string& name, std::string& out) {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return false;
    char* stop = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    if (*stop != '\0' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    appendUtf8(out, static_cast<char32_t>(code));
    return true;
}

class MarkupReader {
public:
    MarkupReader(const std::string& text, const SvgMarkupLimits& limits)
        : text_(&text), limits_(limits), expansionLeft_(std::max(text.size(), leastEntityExpansion)) {}

    bool read(SvgElement& root, std::string& reason) {
        root_ = &root;
        if (text_->compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
        if (!readContent(reason)) return false;
        if (!open_.empty()) return fail(reason, "élément « " + open_.back().element->name + " » non fermé");
        if (!rootDone_) return fail(reason, "aucun élément");
        return true;
    }

private:
    struct Open {
        SvgElement* element;
        std::size_t scopeBefore;  // the namespace bindings in force outside it
    };

    const std::string* text_;  // the document, or an entity's text being read in its place
    std::size_t at_ = 0;
    const SvgMarkupLimits limits_;
    SvgElement* root_ = nullptr;
    std::vector<Open> open_;
    bool rootDone_ = false;
    std::vector<std::pair<std::string, std::string>> scope_;  // prefix ("" for the default) and namespace
    std::size_t elements_ = 0;
    std::size_t attributes_ = 0;
    std::map<std::string, std::string> entities_;  // the DOCTYPE's, character references already read
    std::vector<std::string> expanding_;           // the entities being read, outermost first
    std::size_t openFloor_ = 0;                    // elements open outside the entity being read
    std::size_t expansionLeft_;                    // of what the entities may add

    static bool fail(std::string& reason, const std::string& why) {
        reason = "SVG mal formé : " + why;
        return false;
    }

    const std::string& text() const { return *text_; }

    bool startsWith(const char* prefix) const {
        return text().compare(at_, std::char_traits<char>::length(prefix), prefix) == 0;
    }

    bool skipPast(const char* end) {
        const std::size_t found = text().find(end, at_);
        if (found == std::string::npos) return false;
        at_ = found + std::char_traits<char>::length(end);
        return true;
    }

    void skipSpaces() {
        while (at_ < text().size() && isSpace(text()[at_])) ++at_;
    }

    bool take(char c) {
        if (at_ >= text().size() || text()[at_] != c) return false;
        ++at_;
        return true;
    }

    std::string readName() {
        const std::size_t start = at_;
        while (at_ < text().size() && isNameCharacter(text()[at_])) ++at_;
        return text().substr(start, at_ - start);
    }

    // Markup and characters from the reading point to the end of the text.
    bool readContent(std::string& reason) {
        while (at_ < text().size()) {
            const std::size_t tag = text().find('<', at_);
            const std::size_t textEnd = tag == std::string::npos ? text().size() : tag;
            if (!open_.empty() && !readCharacters(textEnd, reason)) return false;
            if (tag == std::string::npos) break;
            at_ = tag;
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return fail(reason, "commentaire non fermé");
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return fail(reason, "instruction non fermée");
            } else if (startsWith("<![CDATA[")) {
                if (!open_.empty()) open_.back().element->hasText = true;
                if (!skipPast("]]>")) return fail(reason, "section CDATA non fermée");
            } else if (startsWith("<!DOCTYPE")) {
                if (!expanding_.empty() || !open_.empty() || rootDone_)
                    return fail(reason, "DOCTYPE après le début du document");
                if (!readDoctype(reason)) return false;
            } else if (startsWith("</")) {
                at_ += 2;
                const std::string name = readName();
                skipSpaces();
                if (open_.size() <= openFloor_ || name != open_.back().element->name || !take('>'))
                    return fail(reason, "balise « " + name + " » mal fermée");
                scope_.resize(open_.back().scopeBefore);
                open_.pop_back();
                rootDone_ = open_.empty();
            } else if (!readElement(reason)) {
                return false;
            }
        }
        return true;
    }

    bool readElement(std::string& reason) {
        if (rootDone_) return fail(reason, "du contenu suit l'élément racine");
        if (++elements_ > limits_.elements) {
            reason = "il compte plus de " + countText(limits_.elements) +
                     " éléments, plus que la couverture ne peut utilement en dessiner";
            return false;
        }
        ++at_;
        SvgElement element;
        element.name = readName();
        if (element.name.empty()) return fail(reason, "balise sans nom");
        bool empty = false;
        if (!readAttributes(element, empty, reason)) return false;
        const std::size_t scopeBefore = scope_.size();
        for (const auto& [name, value] : element.attributes) {
            if (name == "xmlns")
                scope_.emplace_back("", value);
            else if (name.compare(0, 6, "xmlns:") == 0)
                scope_.emplace_back(name.substr(6), value);
        }
        element.svg = inSvgNamespace(element.name);
        SvgElement* placed = nullptr;
        if (open_.empty()) {
            *root_ = std::move(element);
            placed = root_;
        } else {
            open_.back().element->children.push_back(std::move(element));
            placed = &open_.back().element->children.back();
        }
        if (empty) {
            scope_.resize(scopeBefore);
            rootDone_ = open_.empty();
            return true;
        }
        if (static_cast<int>(open_.size()) >= deepestSvgNesting)
            return fail(reason, "éléments imbriqués sur plus de " + std::to_string(deepestSvgNesting) + " niveaux");
        open_.push_back({placed, scopeBefore});
        return true;
    }

    bool inSvgNamespace(const std::string& name) const {
        const std::size_t colon = name.find(':');
        const std::string prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
        for (auto binding = scope_.rbegin(); binding != scope_.rend(); ++binding) {
            if (binding->first != prefix) continue;
            if (!binding->second.empty()) return binding->second == svgNamespace;
            break;  // xmlns="" binds nothing
        }
        return prefix.empty() || prefix == "svg";
    }

    // Characters up to `end` inside an element: a reference to one of the
    // DOCTYPE's entities is read as the markup it stands for, as any XML
    // reader does; other characters only mark the element as holding text.
    bool readCharacters(std::size_t end, std::string& reason) {
        // Searched within the characters only: a search to the text's end
        // from each run of characters would read a large logo many times over.
        const auto find = [&](char c, std::size_t from) {
            const auto found = std::find(text().begin() + static_cast<std::ptrdiff_t>(from),
                                         text().begin() + static_cast<std::ptrdiff_t>(end), c);
            return static_cast<std::size_t>(found - text().begin());
        };
        std::size_t from = at_;
        while (from < end) {
            const std::size_t ampersand = find('&', from);
            if (text().find_first_not_of(" \t\r\n", from) < ampersand) open_.back().element->hasText = true;
            if (ampersand == end) break;
            const std::size_t semicolon = find(';', ampersand);
            const auto entity = semicolon < end
                                    ? entities_.find(text().substr(ampersand + 1, semicolon - ampersand - 1))
                                    : entities_.end();
            if (entity == entities_.end()) {
                // A character (or a stray "&", which a lenient reader takes as one).
                open_.back().element->hasText = true;
                from = ampersand + 1;
                continue;
            }
            if (!readEntityContent(entity->first, entity->second, reason)) return false;
            from = semicolon + 1;
        }
        return true;
    }

    // Whether the entity may be read once more: not within itself, nor past
    // the nesting or the size the document allows.
    bool enter(const std::string& name, const std::string& value, std::string& reason) {
        if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end())
            return fail(reason, "l'entité « &" + name + "; » se contient elle-même");
        if (expanding_.size() >= deepestEntityNesting)
            return fail(reason, "entités imbriquées sur plus de " + std::to_string(deepestEntityNesting) + " niveaux");
        if (value.size() > expansionLeft_)
            return fail(reason, "ses entités se développent au-delà de la taille du document");
        expansionLeft_ -= value.size();
        expanding_.push_back(name);
        return true;
    }

    // An entity's text read as content where it is referenced: the elements
    // it holds are the document's, and must be closed within it.
    bool readEntityContent(const std::string& name, const std::string& value, std::string& reason) {
        if (!enter(name, value, reason)) return false;
        const std::string* outerText = text_;
        const std::size_t outerAt = at_, outerFloor = openFloor_;
        text_ = &value;
        at_ = 0;
        openFloor_ = open_.size();
        const bool read = readContent(reason);
        const bool balanced = open_.size() == openFloor_;
        text_ = outerText;
        at_ = outerAt;
        openFloor_ = outerFloor;
        expanding_.pop_back();
        if (!read) return false;
        if (!balanced) return fail(reason, "l'entité « &" + name + "; » laisse un élément ouvert");
        return true;
    }

    // A quoted value at the reading point, its text as written.
    bool readQuoted(std::string& raw, std::string& reason) {
        if (at_ >= text().size() || (text()[at_] != '"' && text()[at_] != '\''))
            return fail(reason, "valeur sans guillemets");
        const char quote = text()[at_++];
        const std::size_t end = text().find(quote, at_);
        if (end == std::string::npos) return fail(reason, "guillemet non fermé");
        raw = text().substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }

    // An attribute's value: references read, entities' texts read in turn.
    bool decode(const std::string& raw, std::string& value, std::string& reason) {
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '&') {
                const std::size_t next = std::min(raw.find('&', i), raw.size());
                value.append(raw, i, next - i);
                i = next;
                continue;
            }
            const std::size_t end = raw.find(';', i);
            if (end == std::string::npos) return fail(reason, "« & » sans entité");
            const std::string name = raw.substr(i + 1, end - i - 1);
            i = end + 1;
            if (!name.empty() && name[0] == '#') {
                if (!characterReference(name, value))
                    return fail(reason, "référence de caractère « &" + name + "; » illisible");
            } else if (const char* character = predefinedEntity(name)) {
                value += character;
            } else {
                const auto entity = entities_.find(name);
                if (entity == entities_.end()) return fail(reason, "entité « &" + name + "; » inconnue");
                if (!enter(name, entity->second, reason)) return false;
                const bool decoded = decode(entity->second, value, reason);
                expanding_.pop_back();
                if (!decoded) return false;
            }
        }
        return true;
    }

    bool readAttributes(SvgElement& element, bool& empty, std::string& reason) {
        for (;;) {
            skipSpaces();
            if (take('>')) return true;
            if (startsWith("/>")) {
                at_ += 2;
                empty = true;
                return true;
            }
            const std::string name = readName();
            if (name.empty()) return fail(reason, "balise « " + element.name + " » mal écrite");
            if (++attributes_ > limits_.attributes) {
                reason = "il compte plus de " + countText(limits_.attributes) +
                         " attributs, bien plus qu'un logo n'en porte";
                return false;
            }
            skipSpaces();
            if (!take('=')) return fail(reason, "attribut « " + name + " » sans valeur");
            skipSpaces();
            std::string raw, value;
            if (!readQuoted(raw, reason) || !decode(raw, value, reason)) return false;
            element.attributes.emplace_back(name, std::move(value));
        }
    }

    // An entity's text as XML keeps it: character references read, the
    // references to other entities left to be read where it is used.
    bool entityText(const std::string& raw, std::string& value, std::string& reason) {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw.compare(i, 2, "&#") != 0) {
                value += raw[i];
                continue;
            }
            const std::size_t end = raw.find(';', i);
            if (end == std::string::npos || !characterReference(raw.substr(i + 1, end - i - 1), value))
                return fail(reason, "référence de caractère illisible dans une entité");
            i = end;
        }
        return true;
    }

    // Skipped, but the entities of its internal subset are kept: some
    // drawing programs write their namespaces through them.
    bool readDoctype(std::string& reason) {
        const std::size_t close = text().find_first_of("[>", at_);
        if (close == std::string::npos) return fail(reason, "DOCTYPE non fermé");
        at_ = close + 1;
        if (text()[close] == '>') return true;
        for (;;) {
            skipSpaces();
            if (take(']')) {
                skipSpaces();
                return take('>') || fail(reason, "DOCTYPE non fermé");
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return fail(reason, "commentaire non fermé");
            } else if (startsWith("<!ENTITY")) {
                at_ += 8;
                skipSpaces();
                if (take('%')) return fail(reason, "entités de paramètre");
                skipSpaces();
                const std::string name = readName();
                skipSpaces();
                std::string raw, value;
                if (name.empty()) return fail(reason, "entité mal définie");
                if (!readQuoted(raw, reason) || !entityText(raw, value, reason)) return false;
                // The first definition holds, as in XML; XML's own five cannot be changed.
                if (predefinedEntity(name) == nullptr) entities_.emplace(name, std::move(value));
                skipSpaces();
                if (!take('>')) return fail(reason, "entité « " + name + " » mal définie");
            } else if (startsWith("<")) {
                if (!skipPast(">")) return fail(reason, "DOCTYPE non fermé");
            } else {
                return fail(reason, "DOCTYPE illisible");
            }
        }
    }
};

}  // namespace

std::string SvgElement::localName() const {
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

const std::string* SvgElement::attribute(const std::string& attributeName) const {
    for (const auto& [name, value] : attributes)
        if (name == attributeName) return &value;
    return nullptr;
}

bool readSvgMarkup(const std::string& text, SvgElement& root, std::string& reason, const SvgMarkupLimits& limits) {
    root = SvgElement{};
    return MarkupReader(text, limits).read(root, reason);
}

std::string countText(std::size_t count) {
    std::string digits = std::to_string(count), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += "\xC2\xA0";  // a no-break space
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace vntl
