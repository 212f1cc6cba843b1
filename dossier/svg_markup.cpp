#include "dossier/svg_markup.h"

#include "engine/model/text_clusters.h"

#include <cstdlib>
#include <map>

namespace vntl {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameCharacter(char c) {
    return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '\0';
}

class MarkupReader {
public:
    explicit MarkupReader(const std::string& text) : text_(text), expansionLeft_(text.size()) {}

    bool read(SvgElement& root, std::string& reason) {
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
        std::vector<SvgElement*> open;
        bool rootDone = false;
        while (at_ < text_.size()) {
            const std::size_t tag = text_.find('<', at_);
            const std::size_t textEnd = tag == std::string::npos ? text_.size() : tag;
            if (!open.empty() && text_.find_first_not_of(" \t\r\n", at_) < textEnd) open.back()->hasText = true;
            if (tag == std::string::npos) break;
            at_ = tag;
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return fail(reason, "commentaire non fermé");
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return fail(reason, "instruction non fermée");
            } else if (startsWith("<![CDATA[")) {
                if (!open.empty()) open.back()->hasText = true;
                if (!skipPast("]]>")) return fail(reason, "section CDATA non fermée");
            } else if (startsWith("<!DOCTYPE")) {
                if (!readDoctype(reason)) return false;
            } else if (startsWith("</")) {
                at_ += 2;
                const std::string name = readName();
                skipSpaces();
                if (open.empty() || name != open.back()->name || !take('>'))
                    return fail(reason, "balise « " + name + " » mal fermée");
                open.pop_back();
                rootDone = open.empty();
            } else {
                if (rootDone) return fail(reason, "du contenu suit l'élément racine");
                ++at_;
                SvgElement element;
                element.name = readName();
                if (element.name.empty()) return fail(reason, "balise sans nom");
                bool empty = false;
                if (!readAttributes(element, empty, reason)) return false;
                SvgElement* placed = nullptr;
                if (open.empty()) {
                    root = std::move(element);
                    placed = &root;
                } else {
                    open.back()->children.push_back(std::move(element));
                    placed = &open.back()->children.back();
                }
                if (empty) {
                    rootDone = open.empty();
                } else {
                    if (static_cast<int>(open.size()) >= deepestSvgNesting)
                        return fail(reason,
                                    "éléments imbriqués sur plus de " + std::to_string(deepestSvgNesting) + " niveaux");
                    open.push_back(placed);
                }
            }
        }
        if (!open.empty()) return fail(reason, "élément « " + open.back()->name + " » non fermé");
        if (!rootDone) return fail(reason, "aucun élément");
        return true;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    std::map<std::string, std::string> entities_{{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
    // What the internal entities may add, all references together: as much
    // as the text itself. A few hundred bytes of entities naming each other
    // ten times over would otherwise grow to gigabytes, and the dossier with
    // them; a drawing program's entities (namespace names) add a few hundred.
    std::size_t expansionLeft_;

    static bool fail(std::string& reason, const std::string& why) {
        reason = "SVG mal formé : " + why;
        return false;
    }

    bool startsWith(const char* prefix) const {
        return text_.compare(at_, std::char_traits<char>::length(prefix), prefix) == 0;
    }

    bool skipPast(const char* end) {
        const std::size_t found = text_.find(end, at_);
        if (found == std::string::npos) return false;
        at_ = found + std::char_traits<char>::length(end);
        return true;
    }

    void skipSpaces() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }

    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    std::string readName() {
        const std::size_t start = at_;
        while (at_ < text_.size() && isNameCharacter(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }

    // A quoted value at the reading point, entities decoded.
    bool readQuoted(std::string& value, std::string& reason) {
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
            return fail(reason, "valeur sans guillemets");
        const char quote = text_[at_++];
        const std::size_t end = text_.find(quote, at_);
        if (end == std::string::npos) return fail(reason, "guillemet non fermé");
        const bool decoded = decode(text_.substr(at_, end - at_), value, reason);
        at_ = end + 1;
        return decoded;
    }

    bool decode(const std::string& raw, std::string& value, std::string& reason) {
        value.clear();
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '&') {
                value += raw[i++];
                continue;
            }
            const std::size_t end = raw.find(';', i);
            if (end == std::string::npos) return fail(reason, "« & » sans entité");
            const std::string name = raw.substr(i + 1, end - i - 1);
            if (name.size() > 1 && name[0] == '#') {
                const bool hex = name[1] == 'x' || name[1] == 'X';
                const std::string digits = name.substr(hex ? 2 : 1);
                char* stop = nullptr;
                const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                if (digits.empty() || *stop != '\0' || code == 0 || code > 0x10FFFF ||
                    (code >= 0xD800 && code <= 0xDFFF))
                    return fail(reason, "référence de caractère « &" + name + "; » illisible");
                appendUtf8(value, static_cast<char32_t>(code));
            } else {
                const auto entity = entities_.find(name);
                if (entity == entities_.end()) return fail(reason, "entité « &" + name + "; » inconnue");
                if (entity->second.size() > expansionLeft_)
                    return fail(reason, "ses entités se développent au-delà de la taille du document");
                expansionLeft_ -= entity->second.size();
                value += entity->second;
            }
            i = end + 1;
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
            skipSpaces();
            if (!take('=')) return fail(reason, "attribut « " + name + " » sans valeur");
            skipSpaces();
            std::string value;
            if (!readQuoted(value, reason)) return false;
            element.attributes.emplace_back(name, std::move(value));
        }
    }

    // Skipped, but the entities of its internal subset are kept: some
    // drawing programs write their namespaces through them.
    bool readDoctype(std::string& reason) {
        const std::size_t close = text_.find_first_of("[>", at_);
        if (close == std::string::npos) return fail(reason, "DOCTYPE non fermé");
        at_ = close + 1;
        if (text_[close] == '>') return true;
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
                std::string value;
                if (name.empty()) return fail(reason, "entité mal définie");
                if (!readQuoted(value, reason)) return false;
                entities_.emplace(name, value);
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

const std::string* SvgElement::attribute(const std::string& attributeName) const {
    for (const auto& [name, value] : attributes)
        if (name == attributeName) return &value;
    return nullptr;
}

bool readSvgMarkup(const std::string& text, SvgElement& root, std::string& reason) {
    root = SvgElement{};
    return MarkupReader(text).read(root, reason);
}

}  // namespace vntl
