/*
 * Parses a preprocessed effect into an EffectDescription and turns its text into HLSL the shader
 * compiler can take. ParseEffect lexes, runs two checks over the tokens and starts Parser, a
 * recursive-descent parser whose TopLevel picks the routine for each declaration. Effect-only
 * syntax is overwritten with spaces in out_.hlsl at once, while new text waits in insertions_
 * until the end of Run, so token offsets stay valid during parsing and lines keep their numbers.
 * Variables must be declared before they are used, because lookups go through variableIndex_ as it
 * fills. Fail ends the parse; errors that are only recorded let it go on.
 */
#include "platform/d3dx10/effect/compiler/front_end.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "platform/d3dx10/effect/compiler/lexer.h"
#include "platform/d3dx10/effect/compiler/names.h"
#include "platform/d3dx10/effect/compiler/nesting.h"
#include "platform/d3dx10/effect/compiler/state_blocks.h"
#include "platform/d3dx10/effect/compiler/system_values.h"

namespace platform::effect {
namespace {

constexpr int kMaxValueDepth = kMaxNestingDepth;
// A double, like the constants it is compared with, so ArraySize can multiply dimensions without
// integer overflow.
constexpr double kMaxArrayElements = 65536;
constexpr std::size_t kMaxBufferVariables = 16384;

// The words Declaration steps over in front of a type. One missing here would be taken for the
// type itself.
bool IsModifier(const std::string& s) {
    static const std::set<std::string> kModifiers = {
        "static",        "const",        "uniform", "extern",          "shared", "volatile",
        "row_major",     "column_major", "precise", "nointerpolation", "linear", "centroid",
        "noperspective", "sample",       "inline",  "groupshared",     "snorm",  "unorm"};
    return kModifiers.count(s) != 0;
}

std::optional<VariableKind> ObjectKind(const std::string& type) {
    // Template arguments are cut off first, so Texture2D<float4> is looked up as Texture2D.
    std::string base = type.substr(0, type.find('<'));
    static const std::pair<const char*, VariableKind> kObjects[] = {
        {"Texture", VariableKind::Texture},
        {"Texture1D", VariableKind::Texture},
        {"Texture1DArray", VariableKind::Texture},
        {"Texture2D", VariableKind::Texture},
        {"Texture2DArray", VariableKind::Texture},
        {"Texture2DMS", VariableKind::Texture},
        {"Texture2DMSArray", VariableKind::Texture},
        {"Texture3D", VariableKind::Texture},
        {"TextureCube", VariableKind::Texture},
        {"Buffer", VariableKind::Texture},
        {"SamplerState", VariableKind::Sampler},
        {"SamplerComparisonState", VariableKind::Sampler},
        {"BlendState", VariableKind::BlendState},
        {"DepthStencilState", VariableKind::DepthStencilState},
        {"RasterizerState", VariableKind::RasterizerState},
        {"VertexShader", VariableKind::VertexShader},
        {"GeometryShader", VariableKind::GeometryShader},
        {"PixelShader", VariableKind::PixelShader},
        {"string", VariableKind::String},
    };
    for (const auto& [name, kind] : kObjects) {
        if (base == name) return kind;
    }
    // No match means the type is no effect object. Declaration then treats it as numeric, which
    // covers scalars, vectors, matrices and the file's own structs.
    return std::nullopt;
}

bool IsLegacyType(const std::string& t) {
    // Matching is by case: texture2D is the legacy type and Texture2D the current one.
    // sampler_state is no type, but listing it here lets Declaration give its misuse a message of
    // its own.
    static const std::set<std::string> kLegacy = {"sampler",     "sampler1D",   "sampler2D",    "sampler3D",
                                                  "samplerCUBE", "texture",     "texture1D",    "texture2D",
                                                  "texture3D",   "textureCUBE", "sampler_state"};
    return kLegacy.count(t) != 0;
}

bool IsFx5Type(const std::string& t) {
    static const std::set<std::string> kFx5 = {"HullShader",        "DomainShader",           "ComputeShader",
                                               "StructuredBuffer",  "AppendStructuredBuffer", "ConsumeStructuredBuffer",
                                               "ByteAddressBuffer", "TextureCubeArray"};
    // The prefix test covers the read-write family, such as RWTexture2D<float4>.
    return kFx5.count(t.substr(0, t.find('<'))) != 0 || t.rfind("RW", 0) == 0;
}

// tex1D, tex2Dlod, texCUBEbias, ...: the sampler intrinsics of the legacy syntax.
bool IsLegacyIntrinsic(const std::string& s) {
    // For tex2Dlod the rest is "2Dlod", the dimension "2D" and the suffix "lod", which is
    // accepted. "texture" fails because no dimension follows "tex", and tex2Dfoo because of its
    // suffix.
    if (s.rfind("tex", 0) != 0) return false;
    std::string rest = s.substr(3);
    for (const char* dim : {"1D", "2D", "3D", "CUBE"}) {
        std::string d = dim;
        if (rest.rfind(d, 0) != 0) continue;
        std::string suffix = rest.substr(d.size());
        // None of the dimensions is the start of another, so the first one that matches decides.
        return suffix.empty() || suffix == "lod" || suffix == "bias" || suffix == "grad" || suffix == "proj";
    }
    return false;
}

class Parser {
public:
    // out_.hlsl starts as a full copy of the source text, so a token's offset is valid in both.
    // Edits made while parsing must therefore keep the length. The source and the diagnostics are
    // held by reference and must outlive the parser.
    Parser(const PreprocessedSource& source, const FrontEndOptions& options, Diagnostics& diagnostics,
           const std::vector<Token>& tokens, std::vector<PackingPragma> packing)
        : source_(source), options_(options), diagnostics_(diagnostics), ts_(tokens), packing_(std::move(packing)) {
        out_.hlsl = source.text;
        // The compiler would apply the last packing pragma to every matrix; the front end applies
        // each to the declarations after it instead, by writing the qualifier out.
        for (const auto& p : packing_) Blank(p.offset, p.offset + p.length);
        // The buffer for variables outside any cbuffer always has index 0. Declaration relies on
        // this when it tests constantBuffer > 0 to mean "inside a cbuffer".
        ConstantBufferDecl globals;
        globals.name = kGlobalsBufferName;
        out_.constantBuffers.push_back(globals);
    }

    EffectDescription Run() {
        while (!ts_.AtEnd()) TopLevel();
        // Without a technique nothing can be drawn; empty or truncated files end up here.
        if (out_.techniques.empty()) Fail(ts_.Peek(), "the effect has no technique10");
        // Must come before the insertions are applied, since it adds the texture types and helper
        // functions to them.
        FinishLegacy();
        // Stable, so insertions at one offset keep their order in the list. Of A and then B at the
        // same offset, B is put in first and A in front of it, which reads AB.
        std::stable_sort(insertions_.begin(), insertions_.end(),
                         [](const auto& a, const auto& b) { return a.offset < b.offset; });
        // Runs from the back, so text that grows at offset 200 does not move what is still to be
        // changed at offset 40.
        for (auto it = insertions_.rbegin(); it != insertions_.rend(); ++it) {
            out_.hlsl.replace(it->offset, it->replaced, it->text);
        }
        // Checked only now because a function may stand after the technique that names it. These
        // errors are recorded one by one, so several unknown entry points show up in one run.
        for (const auto& [entry, where] : entries_) {
            if (std::find(out_.functions.begin(), out_.functions.end(), entry) == out_.functions.end()) {
                diagnostics_.Error(where, "entry point '" + entry + "' is not a function of this effect");
            }
        }
        return std::move(out_);
    }

private:
    Location At(const Token& t) const { return source_.Where(t.line, t.column); }
    // Reading ahead for a value (a static const) may fail without a word: the compiler has the last say.
    struct NotConstant {};
    [[noreturn]] void Fail(const Token& t, const std::string& text) {
        // Code that can run during a read-ahead must report through Fail alone; a direct call to
        // the diagnostics would show an error for text the compiler may well accept.
        if (speculative_) throw NotConstant{};
        diagnostics_.Fatal(At(t), text);
    }
    std::string Shown(const Token& t) const {
        return t.kind == Token::Kind::End ? "the end of the file" : "'" + t.text + "'";
    }

    // Returns the token it took. Callers keep such references while they read on, to report errors
    // at them and to take offsets from them, so the tokens must stay in place during the parse.
    const Token& Expect(const char* text) {
        if (!ts_.Peek().Is(text)) Fail(ts_.Peek(), std::string("expected '") + text + "', found " + Shown(ts_.Peek()));
        return ts_.Next();
    }
    const Token& ExpectIdentifier(const char* what) {
        if (!ts_.Peek().IsIdentifier())
            Fail(ts_.Peek(), std::string("expected ") + what + ", found " + Shown(ts_.Peek()));
        return ts_.Next();
    }

    // Replaces the text between two offsets with spaces, keeping line breaks.
    void Blank(std::size_t from, std::size_t to) {
        // Changes out_.hlsl only. source_.text stays as it was, because signatures and entry
        // arguments are cut from it later, perhaps after a blanking nearby.
        for (std::size_t i = from; i < to && i < out_.hlsl.size(); ++i) {
            if (out_.hlsl[i] != '\n') out_.hlsl[i] = ' ';
        }
    }
    std::size_t EndOf(const Token& t) const { return t.offset + t.length; }

    // Writes `text` in place of the characters between two offsets once parsing is done; across a line
    // break the old text is blanked instead and the new one put in front of it, so no line moves.
    void Replace(std::size_t from, std::size_t to, std::string text) {
        // With no line break left, find returns npos, which is never below `to`, so the second
        // branch is taken.
        if (source_.text.find('\n', from) < to) {
            Blank(from, to);
            insertions_.push_back({from, std::move(text)});
        } else {
            // The old characters are removed only when the insertion is applied, so until then the
            // length is unchanged.
            insertions_.push_back({from, std::move(text), to - from});
        }
    }

    // Skips from an opening bracket to its partner; the whole nest must close before the end.
    void SkipBalanced(const char* open, const char* close, bool checkLegacy) {
        // Counts one kind of bracket and passes over the others like any other token. The opening
        // token is kept so that an unclosed nest is reported where it began, not at the end of the
        // file.
        const Token& start = Expect(open);
        int depth = 1;
        while (depth > 0) {
            const Token& t = ts_.Next();
            if (t.kind == Token::Kind::End) Fail(start, std::string("'") + open + "' is never closed");
            if (t.Is(open)) ++depth;
            if (t.Is(close)) --depth;
            // Only function bodies are skipped with this switched on, so sampling calls are
            // rewritten there and nowhere else. Nothing beyond the name has been consumed, so the
            // loop goes on through the arguments and finds an intrinsic nested in them too.
            if (checkLegacy && t.IsIdentifier() && IsLegacyIntrinsic(t.text) && ts_.Peek().Is("(")) {
                if (options_.strict) {
                    LegacySyntax(t, "intrinsic '" + t.text + "'", "the texture object's Sample method");
                } else {
                    RewriteLegacySample(t);
                }
            }
        }
    }

    void LegacySyntax(const Token& t, const std::string& what, const std::string& instead) {
        // Does nothing without strictness. With it the error is only recorded and the caller
        // parses on, so one run can list many legacy uses.
        if (options_.strict) {
            diagnostics_.Error(At(t), "legacy " + what + " is rejected under strictness; use " + instead);
        }
    }

    void TopLevel() {
        const Token& t = ts_.Peek();
        if (ts_.Accept(";")) return;
        // Attributes are passed over here; Function finds them again by walking back through the
        // source text.
        if (t.Is("[")) return SkipBalanced("[", "]", false);
        if (t.Is("technique10") || t.Is("technique") || t.Is("technique11") || t.Is("fxgroup")) return Technique();
        if (t.Is("cbuffer") || t.Is("tbuffer")) return ConstantBuffer();
        if (t.Is("shared") && (ts_.Peek(1).Is("cbuffer") || ts_.Peek(1).Is("tbuffer"))) {
            // Without effect pools a shared buffer is the effect's own; the compiler never sees the word.
            Blank(t.offset, EndOf(t));
            ts_.Next();
            return ConstantBuffer();
        }
        if (t.Is("struct")) return Struct();
        // The text stays for the compiler. The front end keeps no table of aliases, so a variable
        // declared with one counts as numeric.
        if (t.Is("typedef")) return SkipStatement();
        if (t.Is("namespace") || t.Is("interface") || t.Is("class"))
            Fail(t, "'" + t.text + "' is not supported in fx_4_0");
        // Whatever is left must be a variable or a function at file scope, hence buffer 0.
        Declaration(0);
    }

    void SkipStatement() {
        while (!ts_.Peek().Is(";")) {
            const Token& t = ts_.Peek();
            if (t.kind == Token::Kind::End) Fail(t, "expected ';' before the end of the file");
            // A braced part is taken whole, so the ';' inside "typedef struct { float a; } S;"
            // does not end the statement.
            if (t.Is("{")) {
                SkipBalanced("{", "}", false);
            } else {
                ts_.Next();
            }
        }
        ts_.Next();
    }

    void Struct() {
        ts_.Next();
        if (ts_.Peek().IsIdentifier()) ts_.Next();
        // The body stays in the HLSL and its members are not recorded here. A ';' has to follow
        // directly, so a struct cannot declare a variable in the same statement.
        SkipBalanced("{", "}", false);
        if (!ts_.Peek().Is(";")) Fail(ts_.Peek(), "expected ';' after the struct definition");
        ts_.Next();
    }

    void ConstantBuffer() {
        const Token& keyword = ts_.Next();
        if (keyword.Is("tbuffer")) Fail(keyword, "tbuffer is not supported");
        ConstantBufferDecl cb;
        const Token& name = ExpectIdentifier("a constant buffer name");
        cb.name = name.text;
        cb.where = At(name);
        // The list includes the globals buffer, so its name cannot be taken either.
        for (const auto& other : out_.constantBuffers) {
            if (other.name == cb.name) Fail(name, "redefinition of constant buffer '" + cb.name + "'");
        }
        if (ts_.Accept(":")) {
            const Token& r = ExpectIdentifier("register(bN)");
            if (!r.Is("register")) Fail(r, "a constant buffer takes register(bN), not '" + r.text + "'");
            cb.explicitRegister = Register();
        }
        if (ts_.Peek().Is("<")) cb.annotations = Annotations();
        // Added before its body is read, because Declarator files each variable under this index.
        out_.constantBuffers.push_back(cb);
        int index = static_cast<int>(out_.constantBuffers.size() - 1);
        const Token& open = Expect("{");
        while (!ts_.Accept("}")) {
            if (ts_.AtEnd()) Fail(open, "'{' of cbuffer '" + cb.name + "' is never closed");
            if (ts_.Accept(";")) continue;
            Declaration(index);
        }
        // The ';' after the closing brace is optional.
        ts_.Accept(";");
    }

    // After "register": "(t3)" and the like. Blanks nothing; the compiler reads registers itself.
    std::uint32_t Register() {
        Expect("(");
        const Token& r = ExpectIdentifier("a register such as b0 or t0");
        Expect(")");
        // Drops the leading letter and reads the rest as decimal: register(t3) gives 3. At most
        // six digits are allowed, so the value fits 32 bits with room to spare.
        std::string digits = r.text.substr(1);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            digits.size() > 6) {
            Fail(r, "malformed register '" + r.text + "'");
        }
        return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
    }

    void Function(const Token& first, const Token& name) {
        // functions and signatures each grow by one entry per call, so the same index describes
        // the same function in both.
        out_.functions.push_back(name.text);
        EffectDescription::Signature signature;
        // Everything from the first token of the declaration up to the name, so modifiers and
        // spaces are included: "float4 PS(" gives "float4 ".
        signature.returnType = source_.text.substr(first.offset, name.offset - first.offset);
        // Attributes stand before the declaration: "[maxvertexcount(3)]".
        std::size_t start = first.offset;
        while (start > 0 && std::isspace(static_cast<unsigned char>(source_.text[start - 1]))) --start;
        // Walks back one bracketed group at a time, with the white space between them. Without
        // attributes `start` stays where it is and the text cut out below is empty.
        std::size_t attributesEnd = start;
        while (start > 0 && source_.text[start - 1] == ']') {
            std::size_t open = source_.text.rfind('[', start - 1);
            if (open == std::string::npos) break;
            start = open;
            while (start > 0 && std::isspace(static_cast<unsigned char>(source_.text[start - 1]))) --start;
        }
        signature.attributes = source_.text.substr(start, attributesEnd - start);
        // The next token is the opening bracket. After SkipBalanced the previous one is its
        // partner, so the two offsets enclose just the parameter text.
        std::size_t parametersFrom = EndOf(ts_.Peek());
        SkipBalanced("(", ")", false);
        signature.parameters = source_.text.substr(parametersFrom, ts_.Previous().offset - parametersFrom);
        // Stored with its colon, as in ": SV_Target"; without a semantic the field is left alone.
        if (ts_.Accept(":")) signature.semantic = ": " + ExpectIdentifier("a semantic").text;
        out_.signatures.push_back(std::move(signature));
        // A prototype ends in ';' and has been recorded just like a definition.
        if (ts_.Peek().Is("{")) {
            SkipBalanced("{", "}", true);
        } else {
            Expect(";");
        }
    }

    void Declaration(int constantBuffer) {
        // Reads one declaration with all the names in it, or hands over to Function. What it is
        // shows only after the type and the name, so the modifiers to blank are collected first
        // and removed only once it proves to be an effect variable.
        const Token& first = ts_.Peek();
        bool isStatic = false, isConst = false;
        std::vector<const Token*> blank;  // modifiers the shader compiler must not see
        bool explicitPacking = false;
        while (ts_.Peek().IsIdentifier() && IsModifier(ts_.Peek().text)) {
            const Token& m = ts_.Next();
            if (m.Is("static")) isStatic = true;
            if (m.Is("const")) isConst = true;
            if (m.Is("row_major") || m.Is("column_major")) explicitPacking = true;
            if (m.Is("shared") || m.Is("const")) blank.push_back(&m);
        }
        const Token& typeToken = ExpectIdentifier("a declaration");
        std::string type = typeToken.text;
        // "unsigned int" is two tokens but one type name.
        if (type == "unsigned" && ts_.Peek().IsIdentifier()) type += " " + ts_.Next().text;
        if (ts_.Peek().Is("<")) {
            std::size_t from = ts_.Peek().offset;
            SkipBalanced("<", ">", false);
            type += source_.text.substr(from, EndOf(ts_.Previous()) - from);
            // White space goes, so "Texture2D < float4 >" is stored as "Texture2D<float4>" and
            // spelling does not affect later comparisons.
            type.erase(std::remove_if(type.begin(), type.end(),
                                      [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                       type.end());
        }
        std::optional<VariableKind> legacyKind;
        if (IsLegacyType(type)) {
            if (options_.strict) {
                Fail(typeToken,
                     "legacy type '" + type + "' is rejected under strictness; use Texture2D and SamplerState");
            }
            if (type == "sampler_state") {
                Fail(typeToken,
                     "'sampler_state' gives a sampler its value: write sampler2D name = sampler_state { ... };");
            }
            if (constantBuffer > 0) Fail(typeToken, "'" + type + "' objects cannot be placed in a cbuffer");
            // texture and sampler declarations become Texture and SamplerState ones; a texture's kind
            // comes from the samplers and intrinsics that use it (FinishLegacy).
            legacyKind = type.rfind("sampler", 0) == 0 ? VariableKind::Sampler : VariableKind::Texture;
            if (legacyKind == VariableKind::Sampler) {
                Replace(typeToken.offset, EndOf(typeToken), "SamplerState");
            } else {
                // Nothing has been added for this declaration yet, so the size of the list is the
                // index its variable is about to get. FinishLegacy uses the position to write the
                // final type into the HLSL.
                legacyTextureTypes_.push_back({typeToken.offset, typeToken.length, out_.variables.size()});
                // A plain "texture" stays open until an intrinsic shows its dimension, while
                // texture3D is settled as Texture3D right away.
                type = type == "texture" ? "texture" : LegacyTextureType(LegacyDimension(type));
            }
        }
        if (IsFx5Type(type)) Fail(typeToken, "type '" + type + "' needs fx_5_0");
        const Token& nameToken = ExpectIdentifier(("a name after '" + type + "'").c_str());
        // Only the '(' after the name tells a function from a variable. Leaving here keeps the
        // function's own modifiers in the text.
        if (ts_.Peek().Is("(")) return Function(first, nameToken);
        if (isStatic) {
            // The shader's own constants: not effect variables, left to the compiler untouched; their
            // values are kept where they can be worked out, for array sizes and initial values.
            if (isConst && constantBuffer == 0) RememberConstant(nameToken);
            while (!ts_.Peek().Is(";")) {
                if (ts_.AtEnd()) Fail(first, "expected ';' after the declaration");
                // Initializer lists are skipped as one nest, which also reports a brace that is
                // never closed.
                if (ts_.Peek().Is("{")) {
                    SkipBalanced("{", "}", false);
                } else {
                    ts_.Next();
                }
            }
            ts_.Next();
            return;
        }
        VariableKind kind = legacyKind ? *legacyKind : ObjectKind(type).value_or(VariableKind::Numeric);
        if (constantBuffer > 0 && kind != VariableKind::Numeric) {
            Fail(typeToken, "'" + type + "' objects cannot be placed in a cbuffer");
        }
        // From here on it is an effect variable, so the collected words can go.
        for (const Token* m : blank) Blank(m->offset, EndOf(*m));
        if (kind == VariableKind::Numeric && !explicitPacking && IsMatrixType(type)) {
            if (const PackingPragma* p = PackingBefore(typeToken.offset)) {
                insertions_.push_back({typeToken.offset, p->rowMajor ? "row_major " : "column_major "});
            }
        }
        // State objects, shaders and strings live only in the effect description, so their
        // declarations vanish from the HLSL. Numeric, texture and sampler declarations stay, and
        // Declarator blanks just the effect-only parts of them.
        bool wholeDeclarationBlanked =
            kind != VariableKind::Numeric && kind != VariableKind::Texture && kind != VariableKind::Sampler;
        const Token* name = &nameToken;
        // One turn for each name: "float a = 1, b;" goes round twice with the same type and kind.
        for (;;) {
            Declarator(*name, type, kind, constantBuffer);
            if (ts_.Accept(",")) {
                name = &ExpectIdentifier("a name after ','");
                continue;
            }
            const Token& end = Expect(";");
            if (wholeDeclarationBlanked) Blank(first.offset, EndOf(end));
            return;
        }
    }

    // Reads ahead for the value of a static const. If it cannot be worked out the name is not
    // recorded, and the compiler still gets the declaration as it stands. Array values are kept
    // flat: k[2] = {1, 2} gives 1, 2.
    void RememberConstant(const Token& name) {
        std::size_t start = ts_.Position();
        speculative_ = true;
        try {
            double elements = 0;
            while (ts_.Peek().Is("[")) elements = ArraySize(name.text, elements);
            Expect("=");
            ConstantValue value = Constant();
            // Something else after the value means only the front of a longer expression was
            // understood: "N = 1 << 4" would otherwise be remembered as 1.
            if (value.kind == ConstantValue::Kind::Numbers && (ts_.Peek().Is(";") || ts_.Peek().Is(","))) {
                constants_[name.text] = std::move(value.numbers);
            }
        } catch (const NotConstant&) {
        }
        // Success and failure meet here. Errors must be reported normally again, and the stream
        // goes back to the token after the name, where the caller carries on.
        speculative_ = false;
        ts_.Seek(start);
    }

    // One "[size]" after a name: a whole number, or a constant expression that gives one. Returns the
    // element count so far.
    double ArraySize(const std::string& name, double elements) {
        Expect("[");
        const Token& size = ts_.Peek();
        std::vector<double> n = Sum(0);
        // Refuses lists, fractions, zero and negative sizes. The upper bound also keeps out
        // infinity, which equals its own floor.
        if (n.size() != 1 || n[0] != std::floor(n[0]) || n[0] < 1 || n[0] > kMaxArrayElements) {
            Fail(size, "array size of '" + name + "' must be a number from 1 to 65536");
        }
        // Zero means that no dimension has been read yet. For [2][3] the count goes from 0 to 2
        // and then to 6, so arrays of arrays are flattened.
        elements = elements == 0 ? n[0] : elements * n[0];
        // Tested after every dimension, so the result always fits the 32-bit field the callers
        // convert it to.
        if (elements > kMaxArrayElements) Fail(size, "array '" + name + "' is too large");
        Expect("]");
        return elements;
    }

    // Reads what may follow a name, in this order: array sizes, semantic or register, annotations,
    // initial value, state block. Parts the shader compiler does not know are read first and then
    // blanked up to the last token used. The variable joins the lists only at the end, so it
    // cannot refer to itself.
    void Declarator(const Token& nameToken, const std::string& type, VariableKind kind, int constantBuffer) {
        Variable v;
        v.name = nameToken.text;
        v.typeName = type;
        v.kind = kind;
        v.where = At(nameToken);
        ResetState(v);
        double elements = 0;
        while (ts_.Peek().Is("[")) elements = ArraySize(v.name, elements);
        // Zero stands for "not an array"; "float a[1]" gives 1.
        v.elements = static_cast<std::uint32_t>(elements);
        if (v.elements > 0 && kind != VariableKind::Numeric) {
            if (kind == VariableKind::Texture) {
                std::string base = type.substr(0, type.find('<'));
                std::string array = base == "Texture1D"     ? "Texture1DArray"
                                    : base == "Texture2DMS" ? "Texture2DMSArray"
                                                            : "Texture2DArray";
                Fail(nameToken, "arrays of texture objects are not supported; use a " + array);
            }
            Fail(nameToken, "arrays of '" + type + "' are not supported");
        }
        if (ts_.Peek().Is(":")) {
            const Token& colon = ts_.Next();
            const Token& s = ExpectIdentifier("a semantic or register");
            if (s.Is("register")) {
                v.explicitRegister = Register();
            } else if (s.Is("packoffset")) {
                // packoffset is left in the text like register, since the compiler does the
                // placing.
                SkipBalanced("(", ")", false);
            } else {
                v.semantic = s.text;
                // Goes from the colon on, so "float4x4 gWorld : WORLD;" keeps only spaces between
                // the name and the ';'.
                Blank(colon.offset, EndOf(s));
            }
        }
        if (ts_.Peek().Is("<")) {
            std::size_t from = ts_.Peek().offset;
            v.annotations = Annotations();
            Blank(from, EndOf(ts_.Previous()));
        }
        if (ts_.Peek().Is("=")) {
            const Token& equals = ts_.Next();
            Initializer(v, equals);
            Blank(equals.offset, EndOf(ts_.Previous()));
        } else if (IsShaderKind(kind)) {
            // A shader variable without a value counts as NULL, which is what a pass that names it
            // will get.
            v.shader.null = true;
        }
        if (ts_.Peek().Is("{")) {
            std::size_t from = ts_.Peek().offset;
            StateBlock(v);
            Blank(from, EndOf(ts_.Previous()));
        }
        // Only numeric variables belong to a constant buffer; objects are declared on their own.
        if (kind == VariableKind::Numeric) {
            v.constantBuffer = constantBuffer;
            auto& buffer = out_.constantBuffers[static_cast<std::size_t>(constantBuffer)];
            // Each variable takes at least 4 of the 65536 bytes a buffer holds; past that the compiler's
            // own limits (65535 members to a SPIR-V struct) would break first.
            if (buffer.variables.size() >= kMaxBufferVariables) {
                Fail(nameToken, "constant buffer '" + buffer.name + "' has more than " +
                                    std::to_string(kMaxBufferVariables) +
                                    " variables, more than its 4096 registers can hold");
            }
            // The variable itself is added further down, so the current size is already its index.
            buffer.variables.push_back(out_.variables.size());
        }
        // Must run before the push_back, while the size is still this variable's index. One table
        // serves globals and the members of every cbuffer, because HLSL puts those members in the
        // global scope; the same name in two buffers is therefore a redefinition.
        if (!variableIndex_.emplace(v.name, out_.variables.size()).second) {
            Fail(nameToken, "redefinition of '" + v.name + "'");
        }
        out_.variables.push_back(std::move(v));
    }

    const PackingPragma* PackingBefore(std::size_t offset) const {
        const PackingPragma* last = nullptr;
        for (const auto& p : packing_) {
            if (p.offset < offset) last = &p;
        }
        return last;
    }

    static bool IsMatrixType(const std::string& type) {
        if (type == "matrix" || type.rfind("matrix<", 0) == 0) return true;
        auto x = type.find('x');
        // Wants a digit on each side of the 'x' and nothing after the second one. In "float4x4"
        // the 'x' is at 6 and 6 + 2 equals the length 8, while "float4" has no 'x' at all.
        return x != std::string::npos && x >= 2 && x + 2 == type.size() &&
               std::isdigit(static_cast<unsigned char>(type[x - 1])) &&
               std::isdigit(static_cast<unsigned char>(type[x + 1])) &&
               std::isalpha(static_cast<unsigned char>(type[0]));
    }

    static bool IsShaderKind(VariableKind k) {
        return k == VariableKind::VertexShader || k == VariableKind::GeometryShader || k == VariableKind::PixelShader;
    }

    // Any kind that is not a vertex or geometry shader comes out as Pixel, so call it only for
    // kinds that IsShaderKind accepts.
    static ShaderStage StageOf(VariableKind k) {
        return k == VariableKind::VertexShader     ? ShaderStage::Vertex
               : k == VariableKind::GeometryShader ? ShaderStage::Geometry
                                                   : ShaderStage::Pixel;
    }

    void Initializer(Variable& v, const Token& equals) {
        // The '=' is already taken. Each path stops just after the value, which is where
        // Declarator ends its blanking.
        if (IsShaderKind(v.kind)) {
            v.shader = ShaderExpression(StageOf(v.kind));
            return;
        }
        if (ts_.Peek().Is("sampler_state")) {
            if (options_.strict) {
                LegacySyntax(ts_.Peek(), "'sampler_state'", "a SamplerState block");
                Fail(ts_.Peek(), "'sampler_state' is not supported in fx_4_0; write SamplerState name { ... };");
            }
            if (v.kind != VariableKind::Sampler) Fail(ts_.Peek(), "'" + v.name + "' is not a sampler");
            ts_.Next();
            // The braces after sampler_state hold the same fields as a SamplerState block, so one
            // routine reads both forms.
            StateBlock(v);
            return;
        }
        if (v.kind != VariableKind::Numeric && v.kind != VariableKind::String) {
            Fail(equals, "'" + v.name + "' of type '" + v.typeName + "' cannot have an initial value");
        }
        v.initializer = Constant();
        bool isString = v.initializer->kind == ConstantValue::Kind::String;
        if (isString != (v.kind == VariableKind::String)) {
            Fail(equals, "initial value of '" + v.name + "' does not fit its type '" + v.typeName + "'");
        }
    }

    void StateBlock(Variable& v) {
        // Reads "Field = value;" or "Field[index] = value;" up to the closing brace. A field that
        // is refused is only recorded, so several bad ones are reported together, while broken
        // syntax ends the parse.
        const Token& open = ts_.Peek();
        if (v.kind != VariableKind::Sampler && v.kind != VariableKind::BlendState &&
            v.kind != VariableKind::DepthStencilState && v.kind != VariableKind::RasterizerState) {
            Fail(open, "'" + v.name + "' of type '" + v.typeName + "' cannot have a state block");
        }
        ts_.Next();
        // Gathers the legacy filter fields. They are turned into sampler state after the closing
        // brace, when all of them have been seen, whatever order they came in.
        LegacyFilters filters;
        while (!ts_.Accept("}")) {
            if (ts_.AtEnd()) Fail(open, "'{' of state block '" + v.name + "' is never closed");
            const Token& field = ExpectIdentifier("a state field");
            if (v.kind == VariableKind::Sampler && SameNameIgnoringCase(field.text, "Texture")) {
                SamplerTexture(v, field);
                continue;
            }
            // Optional, so that "Field" and "Field[0]" reach ApplyStateField as different things.
            std::optional<std::uint32_t> index;
            if (ts_.Accept("[")) {
                const Token& i = ts_.Next();
                double n = 0;
                if (i.kind != Token::Kind::Number || !WholeNumber(i.text, n) || n > 255)
                    Fail(i, "malformed index of " + field.text);
                index = static_cast<std::uint32_t>(n);
                Expect("]");
            }
            Expect("=");
            ConstantValue value = Constant();
            Expect(";");
            bool legacy = false;
            std::string error;
            // The legacy reading comes first and sets `legacy` when it took the field; only
            // otherwise is the field applied the normal way. Under strictness, or with an index,
            // the legacy names are not tried.
            if (v.kind == VariableKind::Sampler && !options_.strict && !index) {
                error = ApplyLegacySamplerField(v.sampler, filters, field.text, value, legacy);
            }
            if (!legacy) error = ApplyStateField(v, field.text, index, value);
            if (!error.empty()) diagnostics_.Error(At(field), error);
        }
        if (v.kind == VariableKind::Sampler) FinishLegacyFilters(v.sampler, filters);
    }

    // "Texture = <t>;" (or "(t)", or "t") in a sampler block: the texture the legacy intrinsics sample
    // through this sampler.
    void SamplerTexture(Variable& v, const Token& field) {
        Expect("=");
        // Remembers which bracket must close the name, so <t> and (t) pass and <t) does not. Null
        // stands for the bare name.
        const char* close = ts_.Accept("<") ? ">" : ts_.Accept("(") ? ")" : nullptr;
        const Token& name = ExpectIdentifier("a texture name");
        if (close) Expect(close);
        Expect(";");
        if (options_.strict) {
            diagnostics_.Error(At(field),
                               "legacy 'Texture' in a sampler block is rejected under strictness; "
                               "bind textures in the shader");
            // Leaves the sampler unbound; the error already recorded fails the build.
            return;
        }
        const Variable* texture = FindVariable(name.text);
        if (!texture || texture->kind != VariableKind::Texture) Fail(name, "'" + name.text + "' is not a texture");
        // Stored as an index, because a pointer into the variable list would dangle as soon as the
        // list grows. The texture has to be declared before the sampler.
        v.boundTexture = static_cast<int>(variableIndex_.at(name.text));
    }

    // The number of values one element of an annotation type holds: 1 for string and the scalars,
    // N for a vector, R x C for a matrix; 0 for a type annotations cannot have.
    static std::uint32_t AnnotationComponents(const std::string& type) {
        if (type == "string") return 1;
        for (const char* base : {"float", "half", "double", "int", "uint", "dword", "bool"}) {
            std::string b = base;
            // For "float3x2" the base is "float" and the rest "3x2", which gives 6. With a rest
            // that fits no form, as in "float5", no other base matches either and the result is 0.
            if (type.rfind(b, 0) != 0) continue;
            std::string dims = type.substr(b.size());
            auto digit = [](char c) { return c >= '1' && c <= '4'; };
            if (dims.empty()) return 1;
            if (dims.size() == 1 && digit(dims[0])) return static_cast<std::uint32_t>(dims[0] - '0');
            if (dims.size() == 3 && digit(dims[0]) && dims[1] == 'x' && digit(dims[2]))
                return static_cast<std::uint32_t>((dims[0] - '0') * (dims[2] - '0'));
        }
        return 0;
    }

    std::vector<Annotation> Annotations() {
        // Reads "< type name = value; ... >" for buffers, variables, techniques and passes alike.
        // It does not touch the HLSL; removing the text is up to the caller.
        const Token& open = Expect("<");
        std::vector<Annotation> list;
        while (!ts_.Accept(">")) {
            if (ts_.AtEnd()) Fail(open, "'<' of annotations is never closed");
            Annotation a;
            const Token& type = ExpectIdentifier("an annotation type");
            a.typeName = type.text;
            std::uint32_t components = AnnotationComponents(a.typeName);
            if (components == 0) Fail(type, "'" + a.typeName + "' is not a type annotations can have");
            const Token& name = ExpectIdentifier("an annotation name");
            a.name = name.text;
            a.where = At(name);
            double elements = 0;
            while (ts_.Peek().Is("[")) elements = ArraySize(a.name, elements);
            a.elements = static_cast<std::uint32_t>(elements);
            if (a.elements > 0 && a.typeName == "string")
                Fail(name, "annotation '" + a.name + "': arrays of strings are not supported");
            Expect("=");
            a.value = Constant();
            Expect(";");
            bool isString = a.value.kind == ConstantValue::Kind::String;
            if (a.value.kind == ConstantValue::Kind::Name && a.typeName.rfind("bool", 0) == 0) {
                // TRUE and FALSE, as state blocks write them.
                if (SameNameIgnoringCase(a.value.text, "true") || SameNameIgnoringCase(a.value.text, "false")) {
                    a.value.numbers = {SameNameIgnoringCase(a.value.text, "true") ? 1.0 : 0.0};
                    a.value.kind = ConstantValue::Kind::Numbers;
                }
            }
            if (isString != (a.typeName == "string") || a.value.kind == ConstantValue::Kind::Name) {
                Fail(name, "value of annotation '" + a.name + "' does not fit its type '" + a.typeName + "'");
            }
            // A non-array counts as one element. A float3 array of 2 needs 3 * 2 = 6 values, and a
            // single value is accepted for any size.
            std::size_t needed = std::size_t{components} * std::max<std::uint32_t>(a.elements, 1);
            if (!isString && a.value.numbers.size() != 1 && a.value.numbers.size() != needed) {
                Fail(name, "annotation '" + a.name + "' has " + std::to_string(a.value.numbers.size()) +
                               " value(s); type '" + a.typeName +
                               (a.elements ? "[" + std::to_string(a.elements) + "]" : "") + "' takes " +
                               std::to_string(needed));
            }
            list.push_back(std::move(a));
        }
        return list;
    }

    static bool WholeNumber(const std::string& text, double& out) {
        double v = 0;
        // `out` is written only on success, so a caller's default survives a failure.
        if (!ParseNumber(text, v) || v != std::floor(v)) return false;
        out = v;
        return true;
    }

    // Decimal, hexadecimal and octal numbers with the HLSL suffixes (f, h, l, u).
    static bool ParseNumber(std::string text, double& out) {
        // Settled before the suffixes are removed, because f is a digit in hexadecimal: 0x1F keeps
        // its F, while 1.5f loses it.
        bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        // Removes several suffixes one by one, so 10ul becomes 10.
        while (!text.empty()) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
            bool suffix = c == 'u' || c == 'l' || (!hex && (c == 'f' || c == 'h'));
            if (!suffix) break;
            text.pop_back();
        }
        if (text.empty()) return false;
        char* end = nullptr;
        // Hexadecimal counts as integral even with an E in it: 0xE1 has no exponent.
        bool integral = text.find_first_of(".eE") == std::string::npos || hex;
        if (integral) {
            // A leading zero means octal, so 010 is 8, while a lone 0 stays decimal. In 09 the
            // conversion stops at the 9, and the test at the end refuses the number.
            int base = hex ? 16 : (text.size() > 1 && text[0] == '0') ? 8 : 10;
            unsigned long long v = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, base);
            out = static_cast<double>(v);
        } else {
            out = std::strtod(text.c_str(), &end);
        }
        // The whole text must have been used and the value must be finite, which refuses 1e999.
        return end && *end == '\0' && std::isfinite(out);
    }

    // A constant: a string, a bare name (state values) or numbers.
    ConstantValue Constant() {
        ConstantValue value;
        const Token& t = ts_.Peek();
        value.where = At(t);
        // A string, split over adjacent literals, perhaps in parentheses (a macro written "(NAME)").
        std::size_t parentheses = 0;
        while (ts_.Peek(parentheses).Is("(")) ++parentheses;
        // The brackets have only been counted, not taken, so "(1 + 2)" still reaches Sum complete.
        if (ts_.Peek(parentheses).kind == Token::Kind::String) {
            for (std::size_t i = 0; i < parentheses; ++i) ts_.Next();
            value.kind = ConstantValue::Kind::String;
            while (ts_.Peek().kind == Token::Kind::String) {
                const std::string& s = ts_.Next().text;
                // Cuts off the quotes and appends, so "ab" "cd" becomes abcd.
                if (s.size() >= 2) value.text += s.substr(1, s.size() - 2);
            }
            for (std::size_t i = 0; i < parentheses; ++i) Expect(")");
            return value;
        }
        // An unknown bare word is kept as a name and left to the caller, which knows whether names
        // mean anything there. A word followed by '(' is a constructor, and a remembered static
        // const takes its value, so both go on to Sum.
        if (t.IsIdentifier() && !ts_.Peek(1).Is("(") && !SameNameIgnoringCase(t.text, "true") &&
            !SameNameIgnoringCase(t.text, "false") && constants_.count(t.text) == 0) {
            value.kind = ConstantValue::Kind::Name;
            value.text = ts_.Next().text;
            return value;
        }
        value.numbers = Sum(0);
        return value;
    }

    // Sum, Product, Unary and Primary are the precedence levels, lowest first, and each returns a
    // list of components. Working in a loop makes operators group from the left: 8 - 3 - 2 is 3.
    // The depth is passed on unchanged because the loop itself does not nest.
    std::vector<double> Sum(int depth) {
        auto left = Product(depth);
        while (ts_.Peek().Is("+") || ts_.Peek().Is("-")) {
            const Token& op = ts_.Next();
            auto right = Product(depth);
            Combine(left, right, op);
        }
        return left;
    }

    std::vector<double> Product(int depth) {
        auto left = Unary(depth);
        while (ts_.Peek().Is("*") || ts_.Peek().Is("/")) {
            const Token& op = ts_.Next();
            auto right = Unary(depth);
            Combine(left, right, op);
        }
        return left;
    }

    void Combine(std::vector<double>& left, const std::vector<double>& right, const Token& op) {
        // A single value on the right is applied to every component: {1, 2, 3} * 2 gives {2, 4,
        // 6}. A single value on the left of a longer list is an error.
        if (left.size() != right.size() && right.size() != 1) Fail(op, "operands of '" + op.text + "' differ in size");
        for (std::size_t i = 0; i < left.size(); ++i) {
            double r = right.size() == 1 ? right[0] : right[i];
            if (op.Is("+")) left[i] += r;
            if (op.Is("-")) left[i] -= r;
            if (op.Is("*")) left[i] *= r;
            if (op.Is("/")) {
                // Stops here so that no infinity gets into sizes or initial values.
                if (r == 0) Fail(op, "division by zero in a constant");
                left[i] /= r;
            }
        }
    }

    std::vector<double> Unary(int depth) {
        // Signs recurse without opening a bracket, so a long run such as "- - - 1" is bounded by
        // this test alone.
        if (depth > kMaxValueDepth) Fail(ts_.Peek(), "constant nested too deeply");
        if (ts_.Accept("-")) {
            auto v = Unary(depth + 1);
            for (auto& x : v) x = -x;
            return v;
        }
        if (ts_.Accept("+")) return Unary(depth + 1);
        if (ts_.Accept("!")) {
            auto v = Unary(depth + 1);
            // Works per component: {0, 5} becomes {1, 0}.
            for (auto& x : v) x = x == 0 ? 1 : 0;
            return v;
        }
        return Primary(depth + 1);
    }

    std::vector<double> Primary(int depth) {
        const Token& t = ts_.Next();
        if (t.kind == Token::Kind::Number) {
            double v = 0;
            if (!ParseNumber(t.text, v)) Fail(t, "malformed number '" + t.text + "'");
            return {v};
        }
        // Comes before the lookup of constants and ignores case, so TRUE and true are both 1.
        if (SameNameIgnoringCase(t.text, "true")) return {1};
        if (SameNameIgnoringCase(t.text, "false")) return {0};
        if (t.IsIdentifier() && !ts_.Peek().Is("(")) {
            auto it = constants_.find(t.text);
            if (it == constants_.end()) Fail(t, "'" + t.text + "' is not a constant the effect can work out");
            return it->second;
        }
        if (t.Is("(")) {
            // The depth grew by one on the way from Unary to here, so each bracket level brings
            // the limit closer.
            auto v = Sum(depth);
            Expect(")");
            return v;
        }
        if (t.Is("{") || (t.IsIdentifier() && ts_.Peek().Is("("))) {
            // A list or a constructor such as float4(...): the values of its parts in order.
            const char* close = t.Is("{") ? "}" : ")";
            // For a constructor the name has been taken and the '(' is still ahead; for a list the
            // '{' is already gone.
            if (t.IsIdentifier()) ts_.Next();
            std::vector<double> all;
            while (!ts_.Accept(close)) {
                // Nested lists are flattened: { {1, 2}, {3, 4} } gives 1, 2, 3, 4.
                auto part = t.Is("{") && ts_.Peek().Is("{") ? Primary(depth + 1) : Sum(depth + 1);
                all.insert(all.end(), part.begin(), part.end());
                // Room for the largest array allowed with 16 components per element, 65536 * 16 =
                // 1048576 values; the test inside the loop stops a longer list early.
                if (all.size() > kMaxArrayElements * 16) Fail(t, "constant too large");
                // After a comma the loop looks for the closing bracket again, so {1, 2,} is
                // accepted, and {} gives no values.
                if (!ts_.Accept(",")) {
                    Expect(close);
                    break;
                }
            }
            return all;
        }
        Fail(t, "expected a constant, found " + Shown(t));
    }

    // CompileShader(profile, Entry()), NULL, a shader variable, or the legacy "compile profile Entry()".
    ShaderReference ShaderExpression(ShaderStage stage) {
        ShaderReference ref;
        const Token& t = ts_.Peek();
        ref.where = At(t);
        if (t.Is("NULL") || t.Is("null")) {
            ts_.Next();
            ref.null = true;
            return ref;
        }
        if (t.Is("ConstructGSWithSO")) return StreamOutShader(stage);
        if (t.Is("CompileShader") || t.Is("compile")) {
            bool legacy = t.Is("compile");
            ts_.Next();
            if (legacy) {
                LegacySyntax(t, "'compile'", "CompileShader(profile, Entry())");
            } else {
                Expect("(");
            }
            const Token& profile = ExpectIdentifier("a shader profile");
            if (!legacy) Expect(",");
            const Token& entry = ExpectIdentifier("an entry point");
            ref.arguments = EntryArguments();
            if (!legacy) Expect(")");
            // A profile of the wrong stage or version is only recorded, so the reference is still
            // filled in and parsing goes on.
            CheckProfile(profile, stage);
            ref.profile = profile.text;
            ref.entry = entry.text;
            ref.where = At(entry);
            // Kept with its position for Run, which checks the name once all functions are known.
            entries_.emplace_back(entry.text, At(entry));
            return ref;
        }
        if (t.IsIdentifier()) {
            ts_.Next();
            if (const Variable* v = FindVariable(t.text)) {
                if (!IsShaderKind(v->kind) || StageOf(v->kind) != stage) {
                    Fail(t, "'" + t.text + "' is not a " + StageName(stage) + " shader");
                }
                // Returned by value, so the pass gets its own copy of the variable's shader,
                // including NULL and stream output.
                return v->shader;
            }
            Fail(t, "undeclared shader '" + t.text + "'");
        }
        Fail(t, "expected CompileShader(...), NULL or a shader variable, found " + Shown(t));
    }

    // ConstructGSWithSO(shader, "declaration"): the shader is a geometry shader, or a vertex shader whose
    // outputs pass straight through to stream output.
    ShaderReference StreamOutShader(ShaderStage stage) {
        const Token& construct = ts_.Next();
        if (stage != ShaderStage::Geometry)
            Fail(construct, "ConstructGSWithSO makes a geometry shader, not a " + StageName(stage) + " shader");
        Expect("(");
        const Token& inner = ts_.Peek();
        // The inner shader may be of another stage than the geometry shader being made, so its
        // stage is worked out first; ShaderExpression then checks the profile or variable against
        // it.
        ShaderReference ref = ShaderExpression(StreamedStage());
        if (ref.null) Fail(inner, "ConstructGSWithSO needs a compiled geometry or vertex shader, not NULL");
        // Catches a directly nested call as well as a variable that was itself made with
        // ConstructGSWithSO.
        if (ref.streamOut) Fail(inner, "ConstructGSWithSO of a shader that already streams out");
        Expect(",");
        const Token& declaration = ts_.Peek();
        if (declaration.kind != Token::Kind::String)
            Fail(declaration, "expected the stream-output declaration string, found " + Shown(declaration));
        std::string text;
        while (ts_.Peek().kind == Token::Kind::String) {
            const std::string& s = ts_.Next().text;
            if (s.size() >= 2) text += s.substr(1, s.size() - 2);
        }
        std::string error;
        // A faulty declaration is recorded and parsing goes on to the closing bracket.
        if (!ParseStreamOutputDeclaration(text, ref.streamOutput, error))
            diagnostics_.Error(At(declaration), "stream-output declaration: " + error);
        ref.streamOut = true;
        ref.streamOutputWhere = At(declaration);
        Expect(")");
        return ref;
    }

    // The stage of the shader inside ConstructGSWithSO, from its profile or its variable.
    ShaderStage StreamedStage() const {
        const Token& t = ts_.Peek();
        // Only looks ahead. In "CompileShader(vs_4_0, ..." the profile is two tokens on, after the
        // bracket; in "compile vs_4_0 ..." it is the next one.
        const Token& profile = t.Is("CompileShader") ? ts_.Peek(2) : t.Is("compile") ? ts_.Peek(1) : t;
        if (profile.text.rfind("vs_", 0) == 0 && (t.Is("CompileShader") || t.Is("compile"))) return ShaderStage::Vertex;
        for (const auto& v : out_.variables)
            if (v.name == t.text && v.kind == VariableKind::VertexShader) return ShaderStage::Vertex;
        // The answer for everything else, so an unsuitable shader gets its error from
        // ShaderExpression as a failed geometry shader.
        return ShaderStage::Geometry;
    }

    // "(gWorld, 3)" after an entry point's name: each argument's text, split at the top-level commas.
    std::vector<std::string> EntryArguments() {
        const Token& open = Expect("(");
        std::vector<std::string> arguments;
        if (ts_.Accept(")")) return arguments;
        std::size_t from = EndOf(open);
        int depth = 0;
        for (;;) {
            const Token& t = ts_.Next();
            if (t.kind == Token::Kind::End) Fail(open, "'(' of the entry point's arguments is never closed");
            if (t.Is("(") || t.Is("[") || t.Is("{")) ++depth;
            // A closing bracket inside a nest belongs to that nest. "(float2(1, 2), 3)" therefore
            // gives "float2(1, 2)" and "3", because the first comma is seen at depth 1.
            if (depth > 0 && (t.Is(")") || t.Is("]") || t.Is("}"))) {
                --depth;
                continue;
            }
            if (depth == 0 && (t.Is(",") || t.Is(")"))) {
                std::string text = source_.text.substr(from, t.offset - from);
                // With nothing but white space, find_first_not_of returns npos and the whole text
                // is erased. The next line then gets npos + 1, which is 0, and works on the empty
                // text too.
                text.erase(0, text.find_first_not_of(" \t\n"));
                text.erase(text.find_last_not_of(" \t\n") + 1);
                if (text.empty()) Fail(t, "empty argument to the entry point");
                arguments.push_back(std::move(text));
                from = EndOf(t);
                if (t.Is(")")) return arguments;
            }
        }
    }

    static std::string StageName(ShaderStage s) {
        return s == ShaderStage::Vertex ? "vertex" : s == ShaderStage::Geometry ? "geometry" : "pixel";
    }

    void CheckProfile(const Token& profile, ShaderStage stage) {
        static const char* const kPrefix[] = {"vs_", "gs_", "ps_"};
        const std::string& p = profile.text;
        // Indexes the table by the enum's value, so ShaderStage must keep the order vertex,
        // geometry, pixel from 0.
        const char* prefix = kPrefix[static_cast<int>(stage)];
        // Exactly the shape of vs_4_0. The length is tested first, which makes the fixed positions
        // used below valid.
        bool shaped = p.size() == 6 && p[2] == '_' && p[4] == '_' && std::isdigit(static_cast<unsigned char>(p[3]));
        if (!shaped || (p.rfind("vs_", 0) != 0 && p.rfind("gs_", 0) != 0 && p.rfind("ps_", 0) != 0)) {
            Fail(profile, "unknown shader profile '" + p + "'");
        }
        if (p.rfind(prefix, 0) != 0) {
            diagnostics_.Error(At(profile),
                               "a " + StageName(stage) + " shader needs a " + prefix + " profile, not '" + p + "'");
            return;
        }
        // Only 4_0 and 4_1 are accepted; older and newer versions differ just in the message they
        // get.
        if (p[3] == '4' && (p[5] == '0' || p[5] == '1')) return;
        if (p[3] < '4') {
            if (options_.strict) {
                diagnostics_.Error(At(profile),
                                   "legacy profile '" + p + "' is rejected under strictness; use " + prefix + "4_0");
            } else {
                diagnostics_.Error(At(profile),
                                   "profile '" + p + "' is not supported in fx_4_0; use " + prefix + "4_0");
            }
            return;
        }
        diagnostics_.Error(
            At(profile), "profile '" + p + "' is not supported in fx_4_0; use " + prefix + "4_0 or " + prefix + "4_1");
    }

    int StateReference(VariableKind kind, const char* what) {
        const Token& t = ts_.Next();
        // NULL is -1 and anything else an index into the variable list, which stays valid while
        // that list grows.
        if (t.Is("NULL") || t.Is("null")) return -1;
        if (!t.IsIdentifier()) Fail(t, std::string("expected a ") + what + " or NULL, found " + Shown(t));
        if (const Variable* v = FindVariable(t.text)) {
            if (v->kind != kind) Fail(t, "'" + t.text + "' is not a " + what);
            return static_cast<int>(variableIndex_.at(t.text));
        }
        Fail(t, "undeclared " + std::string(what) + " '" + t.text + "'");
    }

    std::vector<double> Numbers(std::size_t count, const char* what) {
        const Token& t = ts_.Peek();
        ConstantValue v = Constant();
        // The count must match exactly, so callers may index the result up to count - 1. A blend
        // factor can be written float4(0, 0, 0, 0) or { 0, 0, 0, 0 }.
        if (v.kind != ConstantValue::Kind::Numbers || v.numbers.size() != count) {
            Fail(t, std::string("expected ") + what);
        }
        return v.numbers;
    }

    void Technique() {
        const Token& keyword = ts_.Next();
        if (keyword.Is("technique11") || keyword.Is("fxgroup")) Fail(keyword, "'" + keyword.text + "' needs fx_5_0");
        // A plain 'technique' may be a D3D9 block, which is then skipped whole. If it is not, the
        // stream is back after the keyword and the block is read like a technique10.
        if (keyword.Is("technique") && SkipD3D9Technique(keyword)) return;
        if (keyword.Is("technique")) LegacySyntax(keyword, "'technique'", "technique10");
        TechniqueDecl technique;
        technique.where = At(keyword);
        if (ts_.Peek().IsIdentifier()) technique.name = ts_.Next().text;
        if (ts_.Peek().Is("<")) technique.annotations = Annotations();
        const Token& open = Expect("{");
        while (!ts_.Accept("}")) {
            if (ts_.AtEnd()) Fail(open, "'{' of technique '" + technique.name + "' is never closed");
            technique.passes.push_back(Pass());
        }
        for (const auto& other : out_.techniques) {
            // Techniques without a name may appear more than once; only real names must differ.
            if (!technique.name.empty() && other.name == technique.name) {
                Fail(keyword, "redefinition of technique '" + technique.name + "'");
            }
        }
        // The compiler never sees techniques. The previous token is the closing brace, so the
        // block goes with everything in it, annotations included.
        Blank(keyword.offset, EndOf(ts_.Previous()));
        out_.techniques.push_back(std::move(technique));
    }

    PassDecl Pass() {
        const Token& keyword = ts_.Peek();
        if (!keyword.Is("pass")) Fail(keyword, "expected 'pass', found " + Shown(keyword));
        ts_.Next();
        PassDecl pass;
        pass.where = At(keyword);
        if (ts_.Peek().IsIdentifier()) pass.name = ts_.Next().text;
        if (ts_.Peek().Is("<")) pass.annotations = Annotations();
        const Token& open = Expect("{");
        while (!ts_.Accept("}")) {
            if (ts_.AtEnd()) Fail(open, "'{' of pass '" + pass.name + "' is never closed");
            PassStatement(pass);
        }
        return pass;
    }

    void PassStatement(PassDecl& pass) {
        // Handles one call or one legacy assignment. Each writes straight into the pass, so a
        // repeated statement replaces what the earlier one set.
        const Token& s = ExpectIdentifier("a pass statement such as SetVertexShader(...)");
        if (ts_.Peek().Is("=")) return LegacyAssignment(pass, s);
        Expect("(");
        std::optional<ShaderStage> stage;
        if (s.Is("SetVertexShader")) stage = ShaderStage::Vertex;
        if (s.Is("SetGeometryShader")) stage = ShaderStage::Geometry;
        if (s.Is("SetPixelShader")) stage = ShaderStage::Pixel;
        if (stage) {
            pass.shaders[static_cast<std::size_t>(*stage)] = ShaderExpression(*stage);
        } else if (s.Is("SetBlendState")) {
            // Keeps SetBlendState(NULL, ...), whose state is -1, apart from a pass that does not
            // mention the blend state. The other two state calls do the same.
            pass.blend.set = true;
            pass.blend.state = StateReference(VariableKind::BlendState, "BlendState");
            Expect(",");
            auto factor = Numbers(4, "a blend factor of four numbers");
            for (int i = 0; i < 4; ++i)
                pass.blend.factor[static_cast<std::size_t>(i)] =
                    static_cast<float>(factor[static_cast<std::size_t>(i)]);
            Expect(",");
            // The value was parsed as a double, which holds every 32-bit mask exactly, so
            // 0xFFFFFFFF arrives as 4294967295.
            pass.blend.sampleMask = static_cast<std::uint32_t>(Mask(Numbers(1, "a sample mask")[0]));
        } else if (s.Is("SetDepthStencilState")) {
            pass.depthStencil.set = true;
            pass.depthStencil.state = StateReference(VariableKind::DepthStencilState, "DepthStencilState");
            Expect(",");
            pass.depthStencil.stencilRef = static_cast<std::uint32_t>(Mask(Numbers(1, "a stencil reference")[0]));
        } else if (s.Is("SetRasterizerState")) {
            pass.rasterizer.set = true;
            pass.rasterizer.state = StateReference(VariableKind::RasterizerState, "RasterizerState");
        } else if (s.Is("SetHullShader") || s.Is("SetDomainShader") || s.Is("SetComputeShader")) {
            Fail(s, "'" + s.text + "' needs fx_5_0");
        } else {
            Fail(s, "unknown pass statement '" + s.text + "'");
        }
        Expect(")");
        Expect(";");
    }

    // Clamps to the range of 32 bits, because converting a double outside it to an unsigned
    // integer is undefined in C++: -1 becomes 0.
    static double Mask(double v) { return v < 0 ? 0 : v > 4294967295.0 ? 4294967295.0 : v; }

    void LegacyAssignment(PassDecl& pass, const Token& s) {
        LegacySyntax(s, "pass assignment '" + s.text + " = ...'", "Set" + s.text + "(...)");
        ts_.Next();
        std::optional<ShaderStage> stage;
        if (s.Is("VertexShader")) stage = ShaderStage::Vertex;
        if (s.Is("GeometryShader")) stage = ShaderStage::Geometry;
        if (s.Is("PixelShader")) stage = ShaderStage::Pixel;
        // Only "VertexShader = compile vs_4_0 VS();" and its geometry and pixel forms can be
        // carried over; other assignments are render states.
        if (!stage) Fail(s, "render state '" + s.text + "' is not supported in a fx_4_0 pass; use a state object");
        pass.shaders[static_cast<std::size_t>(*stage)] = ShaderExpression(*stage);
        Expect(";");
    }

    const Variable* FindVariable(const std::string& name) const {
        auto it = variableIndex_.find(name);
        // The pointer is good only until the next variable is added, since the list may then move.
        return it == variableIndex_.end() ? nullptr : &out_.variables[it->second];
    }

    // "1D", "2D", "3D" or "CUBE" from a legacy type or intrinsic name (sampler2D, textureCUBE, tex3Dlod);
    // "" for the plain texture and sampler.
    static std::string LegacyDimension(const std::string& name) {
        for (const char* d : {"1D", "2D", "3D", "CUBE"}) {
            if (name.find(d) != std::string::npos) return d;
        }
        return "";
    }
    static std::string LegacyTextureType(const std::string& dimension) {
        // Without a dimension the texture is taken as 2D.
        return dimension == "CUBE" ? "TextureCube" : "Texture" + (dimension.empty() ? std::string("2D") : dimension);
    }
    static std::string DimensionOf(const std::string& textureType) {
        // Dropping the 7 letters of "Texture" leaves the dimension.
        if (textureType == "Texture1D" || textureType == "Texture2D" || textureType == "Texture3D")
            return textureType.substr(7);
        if (textureType == "TextureCube") return "CUBE";
        // An undecided texture gives "", which fits any intrinsic. Other types, such as
        // Texture2DArray, give "?", which equals no dimension, so the caller refuses them.
        return textureType == "texture" ? "" : "?";
    }

    // tex2D(s, uv) and its kin become calls of helpers that take the sampler's texture too:
    // fx_tex2D_(t, s, uv). Only the name and the first argument change, so nothing is read twice.
    void RewriteLegacySample(const Token& intrinsic) {
        // The stream stands at the '(' after the intrinsic, so the sampler is one token further
        // and the comma two. Nothing is consumed, because SkipBalanced still has to count that
        // bracket.
        const Token& sampler = ts_.Peek(1);
        if (!sampler.IsIdentifier() || !ts_.Peek(2).Is(",")) {
            Fail(intrinsic, "legacy intrinsic '" + intrinsic.text + "' needs a sampler declared at file scope first");
        }
        const Variable* s = FindVariable(sampler.text);
        if (!s || s->kind != VariableKind::Sampler)
            Fail(sampler, "'" + sampler.text + "' is not a sampler of the effect");
        if (s->boundTexture < 0) {
            Fail(sampler,
                 "sampler '" + sampler.text + "' names no texture; give it sampler_state { Texture = <name>; }");
        }
        Variable& texture = out_.variables[static_cast<std::size_t>(s->boundTexture)];
        std::string dimension = LegacyDimension(intrinsic.text);
        std::string samplerDimension = LegacyDimension(s->typeName);
        std::string textureDimension = DimensionOf(texture.typeName);
        // An empty dimension means "not stated" and fits anything; only stated ones must agree
        // with the intrinsic.
        if ((!samplerDimension.empty() && samplerDimension != dimension) ||
            (!textureDimension.empty() && textureDimension != dimension)) {
            Fail(intrinsic, "'" + intrinsic.text + "' samples a " + dimension + " texture, but '" + sampler.text +
                                "' is a " + s->typeName + " over the " + texture.typeName + " '" + texture.name + "'");
        }
        // The first use settles an undecided texture: after tex3D it is a Texture3D, and a later
        // tex2D through it fails the test above.
        if (textureDimension.empty()) texture.typeName = LegacyTextureType(dimension);
        helpers_.insert(intrinsic.text);
        // Swaps the text from the intrinsic's name to the sampler's, so "tex2D(gSamp, uv)" with
        // texture gTex becomes "fx_tex2D_(gTex, gSamp, uv)". The other arguments stay as they are
        // and may hold rewritten calls of their own.
        Replace(intrinsic.offset, EndOf(sampler), "fx_" + intrinsic.text + "_(" + texture.name + ", " + sampler.text);
    }

    // The helper functions the rewritten intrinsics call, on the first line so that no line moves.
    static std::string LegacyHelper(const std::string& intrinsic) {
        std::string d = LegacyDimension(intrinsic);
        // What follows the dimension: "lod" for tex2Dlod, nothing for tex2D.
        std::string suffix = intrinsic.substr(intrinsic.find(d) + d.size());
        std::string texture = LegacyTextureType(d);
        const char* coordinate = d == "1D" ? "float" : d == "2D" ? "float2" : "float3";
        const char* swizzle = d == "1D" ? "x" : d == "2D" ? "xy" : "xyz";
        std::string head = "float4 fx_" + intrinsic + "_(" + texture + " t, SamplerState s, ";
        // Serves tex2Dgrad and also tex2D with two extra arguments, which is why the plain form
        // below defines two overloads.
        std::string gradient =
            head + coordinate + " c, " + coordinate + " x, " + coordinate + " y) { return t.SampleGrad(s, c, x, y); } ";
        if (suffix.empty()) return head + coordinate + " c) { return t.Sample(s, c); } " + gradient;
        if (suffix == "grad") return gradient;
        // These forms take a float4 whose w carries the extra value: the level, the bias or the
        // divisor. For tex2Dproj the coordinate is c.xy / c.w.
        std::string body = suffix == "lod"    ? std::string("t.SampleLevel(s, c.") + swizzle + ", c.w)"
                           : suffix == "bias" ? std::string("t.SampleBias(s, c.") + swizzle + ", c.w)"
                                              : std::string("t.Sample(s, c.") + swizzle + " / c.w)";
        return head + "float4 c) { return " + body + "; } ";
    }

    // Legacy textures get their D3D10 type now that every use of them is known.
    void FinishLegacy() {
        // Runs after the whole file has been parsed. A texture that no intrinsic sampled is still
        // "texture" and becomes Texture2D.
        for (const auto& t : legacyTextureTypes_) {
            Variable& v = out_.variables[t.variable];
            if (v.typeName == "texture") v.typeName = "Texture2D";
            Replace(t.offset, t.offset + t.length, v.typeName);
        }
        std::string helpers;
        for (const auto& h : helpers_) helpers += LegacyHelper(h);
        // First among those at offset 0, so it is put in last, in front of whatever the line starts with.
        if (!helpers.empty()) insertions_.insert(insertions_.begin(), {0, helpers});
    }

    // A technique block written for D3D9 (render-state assignments, profiles below 4_0, assembly): the
    // D3D10 effect ignores it, strictness rejects it. Once, either way, and never as a cascade.
    bool SkipD3D9Technique(const Token& keyword) {
        // Makes two passes over the block: one to find its end, one to look for signs of D3D9.
        // Every return of false first puts the stream back here, so the caller can parse the block
        // normally.
        std::size_t start = ts_.Position();
        if (ts_.Peek().IsIdentifier()) ts_.Next();
        if (ts_.Peek().Is("<")) SkipBalanced("<", ">", false);
        // Not a block at all; the caller reports the missing brace.
        if (!ts_.Peek().Is("{")) {
            ts_.Seek(start);
            return false;
        }
        std::size_t body = ts_.Position();
        SkipBalanced("{", "}", false);
        std::size_t end = ts_.Position();
        bool d3d9 = false;
        int depth = 0;
        for (ts_.Seek(body); ts_.Position() < end && !d3d9;) {
            const Token& t = ts_.Next();
            if (t.Is("{")) ++depth;
            if (t.Is("}")) --depth;
            const Token& next = ts_.Peek();
            if (t.Is("asm")) d3d9 = true;
            // The character after "vs_" or "ps_" is the major version: '3' in vs_3_0 is below '4'.
            // The length test keeps the index valid.
            if (t.Is("compile") && next.IsIdentifier() && next.text.size() >= 4 && next.text[3] < '4') d3d9 = true;
            // Depth 1 is inside the technique and depth 2 inside a pass. There an assignment such
            // as "ZEnable = true;" is a render state, while the three shader assignments can also
            // occur in a D3D10 effect.
            if (depth == 2 && t.IsIdentifier() && next.Is("=") && !t.Is("VertexShader") && !t.Is("GeometryShader") &&
                !t.Is("PixelShader")) {
                d3d9 = true;
            }
        }
        if (!d3d9) {
            ts_.Seek(start);
            return false;
        }
        // The scan stops at the first sign, so the stream has to be moved to the end, where the
        // previous token is the closing brace.
        ts_.Seek(end);
        if (options_.strict)
            diagnostics_.Error(At(keyword), "legacy 'technique' is rejected under strictness; use technique10");
        // The block is not added to the techniques, so an effect made up only of such blocks ends
        // with the error in Run about a missing technique10.
        Blank(keyword.offset, EndOf(ts_.Previous()));
        return true;
    }

    const PreprocessedSource& source_;
    FrontEndOptions options_;
    Diagnostics& diagnostics_;
    TokenStream ts_;
    EffectDescription out_;
    // Entry points that shader expressions name, each with its place, until Run compares them with
    // the functions found.
    std::vector<std::pair<std::string, Location>> entries_;
    std::vector<PackingPragma> packing_;
    // Text put in at offsets of the HLSL, each over `replaced` characters there (which hold no line break).
    struct Insertion {
        std::size_t offset;
        std::string text;
        // Zero inserts without removing anything.
        std::size_t replaced = 0;
    };
    std::vector<Insertion> insertions_;
    // File-scope static consts whose values the front end could work out, for array sizes and values.
    std::unordered_map<std::string, std::vector<double>> constants_;
    // True only inside RememberConstant; it turns Fail into a silent exception.
    bool speculative_ = false;
    // From name to index in out_.variables. Indices stay right when that list grows, as variables
    // are never removed or moved about.
    std::unordered_map<std::string, std::size_t> variableIndex_;
    // Legacy texture declarations whose D3D10 type is written in once the whole file is read.
    struct LegacyTextureDeclaration {
        // `variable` is an index into out_.variables; the other two mark the type name to replace.
        std::size_t offset, length, variable;
    };
    std::vector<LegacyTextureDeclaration> legacyTextureTypes_;
    // A set, so each helper is written once however many calls need it.
    std::set<std::string> helpers_;  // the legacy intrinsics used
};

}  // namespace

EffectDescription ParseEffect(const PreprocessedSource& source, const FrontEndOptions& options,
                              Diagnostics& diagnostics) {
    std::vector<PackingPragma> packing;
    auto tokens = Lex(source, diagnostics, &packing);
    // Errors from the lexer are only recorded up to here. Parsing damaged tokens would add
    // misleading messages, so the build stops first.
    if (diagnostics.HasErrors()) throw BuildAborted();
    // Both checks look at the flat token list before the parser, which recurses, starts on it.
    CheckNesting(tokens, source, diagnostics);
    CheckSystemValues(tokens, source, diagnostics);
    return Parser(source, options, diagnostics, tokens, std::move(packing)).Run();
}

}  // namespace platform::effect
