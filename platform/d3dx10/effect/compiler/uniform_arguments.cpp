/*
 * Builds the HLSL source of a wrapper function around an entry point that was called with
 * arguments. The entry point's signature is looked up by name and its parameter text is split at
 * top-level commas; each piece is then either bound to the next call argument, if it is uniform,
 * or kept as a parameter of the wrapper. Two lists grow side by side: the parameters the wrapper
 * declares, and the arguments it passes on in the entry point's own order. The source is assembled
 * once the argument count matches, so a failed call sets the error and leaves the source as it
 * was.
 */
#include "platform/d3dx10/effect/compiler/uniform_arguments.h"

#include <cctype>
#include <vector>

namespace platform::effect {
namespace {

// The cast matters: std::isalnum is undefined for a negative value, which a plain char above 127
// can be.
bool IsIdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits at the commas outside brackets and template arguments.
std::vector<std::string> SplitParameters(const std::string& text) {
    std::vector<std::string> out;
    int depth = 0;
    std::string current;
    for (char c : text) {
        // Depth keeps inner commas: "Texture2D<float4> t, float2 a = float2(0, 1)" splits into two
        // pieces, not three.
        if (c == '(' || c == '[' || c == '<' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '>' || c == '}') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // A blank tail is dropped, so an empty parameter list gives no pieces at all.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
    return out;
}

// Matches whole words: "uniform" is found in "uniform float k" but not in "float uniformScale",
// where the search moves on by one character.
bool HasWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool before = at == 0 || !IsIdentifierCharacter(text[at - 1]);
        bool after = at + word.size() >= text.size() || !IsIdentifierCharacter(text[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

// The parameter's name: the last identifier before its semantic, default value and array sizes.
std::string ParameterName(std::string p) {
    // For "uniform float4 c[2] : COLOR0" the cut at ':' leaves "uniform float4 c[2] ", erasing the
    // brackets leaves "uniform float4 c ", and the last identifier is "c".
    int depth = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '(' || c == '[' || c == '<') ++depth;
        if (c == ')' || c == ']' || c == '>') --depth;
        if (depth == 0 && (c == ':' || c == '=')) {
            p.resize(i);
            break;
        }
    }
    for (std::size_t open = p.find('['); open != std::string::npos; open = p.find('[')) {
        std::size_t close = p.find(']', open);
        // An unclosed bracket erases the rest of the text, so each pass removes a '[' and the loop
        // ends.
        p.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    std::size_t end = p.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    std::size_t start = end + 1;
    while (start > 0 && IsIdentifierCharacter(p[start - 1])) --start;
    return p.substr(start, end + 1 - start);
}

}  // namespace

bool UniformArgumentWrapper(const EffectDescription& effect, const ShaderReference& call,
                            const std::string& wrapperName, std::string& source, std::string& error) {
    const EffectDescription::Signature* signature = nullptr;
    // The two lists run in parallel: a function's signature has the function's index. The first
    // function of that name is taken.
    for (std::size_t i = 0; i < effect.functions.size() && i < effect.signatures.size(); ++i) {
        if (effect.functions[i] == call.entry) {
            signature = &effect.signatures[i];
            break;
        }
    }
    if (!signature) {
        error = "entry point '" + call.entry + "' is not a function of this effect";
        return false;
    }
    std::vector<std::string> kept, passed;
    std::size_t uniforms = 0;
    for (const auto& p : SplitParameters(signature->parameters)) {
        std::string name = ParameterName(p);
        // For VS(float4 p : POSITION, uniform float4x4 m, uniform int n) called as VS(gWorld, 3),
        // the wrapper keeps "float4 p : POSITION" and its body calls VS(p, (gWorld), (3)).
        if (HasWord(p, "uniform")) {
            if (uniforms < call.arguments.size()) passed.push_back("(" + call.arguments[uniforms] + ")");
            // Counts beyond the arguments given, so that the error below can name the real number
            // of uniform parameters.
            ++uniforms;
            continue;
        }
        if (name.empty()) {
            error = "a parameter of entry point '" + call.entry + "' has no name";
            return false;
        }
        kept.push_back(p);
        passed.push_back(name);
    }
    if (uniforms != call.arguments.size()) {
        error = "entry point '" + call.entry + "' has " + std::to_string(uniforms) +
                " uniform parameter(s); the call gives " + std::to_string(call.arguments.size()) + " argument(s)";
        return false;
    }
    std::string parameters, arguments;
    for (std::size_t i = 0; i < kept.size(); ++i) parameters += (i ? "," : "") + kept[i];
    for (std::size_t i = 0; i < passed.size(); ++i) arguments += (i ? ", " : "") + passed[i];
    std::string returnType = signature->returnType;
    bool returnsVoid = HasWord(returnType, "void");
    source = signature->attributes + " " + returnType + " " + wrapperName + "(" + parameters + ") " +
             signature->semantic + " { " + (returnsVoid ? "" : "return ") + call.entry + "(" + arguments + "); }";
    // Parameter text may span lines in the effect; flattening it keeps the wrapper to one line.
    for (auto& c : source) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    source += '\n';
    return true;
}

}  // namespace platform::effect
