/*
 * Reports misspelt or out-of-range SV_ semantics in an effect's tokens. The token scan picks
 * identifiers that follow a colon and start with SV_ in any case, and asks the table lookup about
 * each; it carries on after an error, so one pass reports them all.
 */
#include "platform/d3dx10/effect/compiler/system_values.h"

#include <cctype>

namespace platform::effect {
namespace {

std::string Upper(const std::string& s) {
    std::string out = s;
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool IsSystemValue(const std::string& semantic) {
    struct Known {
        const char* name;
        unsigned maxIndex;
    };
    static const Known kKnown[] = {
        {"SV_POSITION", 0},           {"SV_TARGET", 7},      {"SV_DEPTH", 0},       {"SV_VERTEXID", 0},
        {"SV_INSTANCEID", 0},         {"SV_PRIMITIVEID", 0}, {"SV_ISFRONTFACE", 0}, {"SV_CLIPDISTANCE", 1},
        {"SV_CULLDISTANCE", 1},       {"SV_COVERAGE", 0},    {"SV_SAMPLEINDEX", 0}, {"SV_RENDERTARGETARRAYINDEX", 0},
        {"SV_VIEWPORTARRAYINDEX", 0},
    };
    std::string upper = Upper(semantic);
    std::size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
    std::string name = upper.substr(0, digits);
    std::string number = upper.substr(digits);
    // Keeps stoul to short numbers that cannot overflow. SV_Target3 splits into SV_TARGET and 3,
    // within its limit of 7; SV_Target10 passes this test but fails the limit.
    if (number.size() > 2) return false;
    unsigned index = number.empty() ? 0 : static_cast<unsigned>(std::stoul(number));
    for (const auto& k : kKnown) {
        if (name == k.name) return index <= k.maxIndex;
    }
    return false;
}

void CheckSystemValues(const std::vector<Token>& tokens, const PreprocessedSource& source, Diagnostics& diagnostics) {
    // Starts at 1 because each token is judged by the one before it.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.IsIdentifier() || !tokens[i - 1].Is(":") || t.text.size() < 3) continue;
        if (Upper(t.text.substr(0, 3)) != "SV_" || IsSystemValue(t.text)) continue;
        diagnostics.Error(source.Where(t.line, t.column), "unknown system-value semantic '" + t.text + "'");
    }
}

}  // namespace platform::effect
