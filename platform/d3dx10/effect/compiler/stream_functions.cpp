#include "platform/d3dx10/effect/compiler/stream_functions.h"

#include <cctype>
#include <vector>

namespace platform::effect {
namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct StreamFunction {
    std::string name;
    std::string vertexType;  // the type between the stream's angle brackets, spaces removed
    std::size_t begin = 0;   // from its attributes
    std::size_t end = 0;     // one past its closing brace
};

// The function whose parameter list holds the stream type at `at`, or false when there is none.
bool Enclosing(const std::string& s, std::size_t at, std::size_t typeEnd, StreamFunction& f) {
    int depth = 0;
    std::size_t open = std::string::npos;
    for (std::size_t i = at; i-- > 0;) {
        char c = s[i];
        if (c == ')') ++depth;
        if (c == '(' && depth-- == 0) {
            open = i;
            break;
        }
        if (c == ';' || c == '{' || c == '}') return false;
    }
    if (open == std::string::npos) return false;
    std::size_t nameEnd = open;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(s[nameEnd - 1]))) --nameEnd;
    std::size_t nameBegin = nameEnd;
    while (nameBegin > 0 && IsWordChar(s[nameBegin - 1])) --nameBegin;
    if (nameBegin == nameEnd) return false;
    f.name = s.substr(nameBegin, nameEnd - nameBegin);
    // Back over the return type and any [attributes] before it.
    std::size_t begin = nameBegin;
    while (begin > 0 && std::isspace(static_cast<unsigned char>(s[begin - 1]))) --begin;
    while (begin > 0 && IsWordChar(s[begin - 1])) --begin;
    for (;;) {
        std::size_t j = begin;
        while (j > 0 && std::isspace(static_cast<unsigned char>(s[j - 1]))) --j;
        if (j == 0 || s[j - 1] != ']') break;
        std::size_t bracket = s.rfind('[', j - 1);
        if (bracket == std::string::npos) break;
        begin = bracket;
    }
    f.begin = begin;
    // Forward past the parameter list to the body and its closing brace.
    depth = 0;
    std::size_t i = open;
    for (; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) break;
    }
    std::size_t body = s.find('{', i);
    if (body == std::string::npos || s.find(';', i) < body) return false;  // a declaration only
    depth = 0;
    for (i = body; i < s.size(); ++i) {
        if (s[i] == '{') ++depth;
        if (s[i] == '}' && --depth == 0) break;
    }
    if (i == s.size()) return false;
    f.end = i + 1;
    std::size_t close = s.find('>', typeEnd);
    if (close == std::string::npos) return false;
    for (std::size_t k = typeEnd + 1; k < close; ++k)
        if (!std::isspace(static_cast<unsigned char>(s[k]))) f.vertexType += s[k];
    return true;
}

// Each stream type is looked at on its own, so an effect with very many of them would make the scans
// quadratic: past this many the source goes to glslang as it is.
constexpr std::size_t kMaxStreamTypes = 64;

std::vector<StreamFunction> StreamFunctions(const std::string& s, bool& tooMany) {
    std::vector<StreamFunction> found;
    std::size_t seen = 0;
    tooMany = false;
    for (const char* stream : {"PointStream", "LineStream", "TriangleStream"}) {
        const std::string word = stream;
        for (std::size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + word.size())) {
            if (at > 0 && IsWordChar(s[at - 1])) continue;
            if (++seen > kMaxStreamTypes) {
                tooMany = true;
                return {};
            }
            std::size_t next = at + word.size();
            while (next < s.size() && std::isspace(static_cast<unsigned char>(s[next]))) ++next;
            if (next >= s.size() || s[next] != '<') continue;
            StreamFunction f;
            if (Enclosing(s, at, next, f)) found.push_back(std::move(f));
        }
    }
    return found;
}

}  // namespace

std::string WithoutForeignStreamFunctions(const std::string& hlsl, const std::string& entry) {
    if (hlsl.find("Stream") == std::string::npos) return hlsl;
    bool tooMany = false;
    const std::vector<StreamFunction> functions = StreamFunctions(hlsl, tooMany);
    if (tooMany) return hlsl;
    std::string entryType;
    for (const auto& f : functions)
        if (f.name == entry) entryType = f.vertexType;
    if (entryType.empty()) return hlsl;
    std::string out = hlsl;
    for (const auto& f : functions) {
        if (f.name == entry || f.vertexType == entryType) continue;
        for (std::size_t i = f.begin; i < f.end; ++i)
            if (out[i] != '\n') out[i] = ' ';
    }
    return out;
}

}  // namespace platform::effect
