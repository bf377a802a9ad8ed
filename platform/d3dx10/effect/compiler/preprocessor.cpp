/*
 * Turns an effect and the files it includes into one text without comments, directives resolved
 * and macros expanded, plus a table giving the source location of each output line. Preprocess
 * first defines the caller's macros, then runs ProcessFile on the main file, which strips
 * comments, splits lines and hands each logical line to Directive or Text. Directive calls
 * Include, which calls ProcessFile again, so the macros, the output and the include count are
 * shared by all files, while open conditionals belong to one file. Output lines pair up one to one
 * with physical source lines.
 */
#include "platform/d3dx10/effect/compiler/preprocessor.h"

#include <functional>
#include <string_view>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/d3dx10/effect/compiler/macro_expander.h"
#include "platform/d3dx10/effect/compiler/pp_expression.h"
#include "platform/d3dx10/effect/compiler/pp_token.h"
#include "platform/d3dx10/effect/compiler/source_file.h"

namespace platform::effect {

Location PreprocessedSource::Where(std::uint32_t outputLine, std::uint32_t column) const {
    // Line numbers start at 1, so 0 yields a default location. A number past the end is held to
    // the last line: with three lines, 9 reads entry 2.
    if (outputLine == 0 || lines.empty()) return {};
    Location l = lines[std::min<std::size_t>(outputLine, lines.size()) - 1];
    l.column = column;
    return l;
}

IncludeOpener FileSystemIncludes(std::vector<std::string> folders) {
    // The opener owns its folder list, so it can outlive the caller's vector.
    return [folders = std::move(folders)](const IncludeRequest& request, IncludedFile& file, std::string& error) {
        std::string name = NormaliseIncludeName(request.requested);
        std::vector<std::string> bases;
        // An absolute name is looked up once from the root; a relative one is tried beside the
        // including file first, then in the folders in their given order.
        if (!name.empty() && name[0] == '/') {
            bases.emplace_back("");
        } else {
            auto slash = request.includer.find_last_of('/');
            // The slash is kept: "fx/a.fx" gives "fx/", and a bare "a.fx" gives the empty base.
            bases.push_back(slash == std::string::npos ? "" : request.includer.substr(0, slash + 1));
            bases.insert(bases.end(), folders.begin(), folders.end());
        }
        for (const auto& base : bases) {
            std::string path = FindIgnoringCase(base, name, error);
            // Any error text ends the search, whereas an empty path only means that this base
            // lacks the file and the next one is tried.
            if (!error.empty()) return false;
            if (path.empty()) continue;
            // A file that is found but cannot be read fails the include at once; later folders are
            // not tried in its place.
            if (ReadWholeFile(path, FileKind::EffectSource, file.contents, error) != FileReadStatus::Ok) {
                Diagnose("#include: %s", error.c_str());
                return false;
            }
            file.name = path;
            return true;
        }
        error = "cannot open include file '" + request.requested + "' (searched ";
        for (std::size_t i = 0; i < bases.size(); ++i) {
            error += i ? ", '" : "'";
            error += bases[i].empty() ? "." : bases[i];
            error += "'";
        }
        error += ")";
        return false;
    };
}

bool OpenIncludeFromFileSystem(const IncludeRequest& request, IncludedFile& file, std::string& error) {
    // Built on the first call and reused, with no extra folders, so a relative name is found only
    // beside its includer.
    static const IncludeOpener open = FileSystemIncludes({});
    return open(request, file, error);
}

namespace {

// Normalises line ends and replaces comments by spaces, keeping every newline so lines stay put.
std::string StripComments(const std::string& in, Diagnostics& diagnostics, std::uint32_t file) {
    std::string out;
    out.reserve(in.size());
    std::uint32_t line = 1, column = 1;
    for (std::size_t i = 0; i < in.size();) {
        char c = in[i];
        if (c == '\r') {
            out += '\n';
            // "\r\n" counts as one line end, otherwise each such line would be numbered twice.
            i += (i + 1 < in.size() && in[i + 1] == '\n') ? 2 : 1;
            ++line;
            column = 1;
            continue;
        }
        if (c == '"' || c == '\'') {
            // A literal runs to its closing quote or the end of its line.
            out += c;
            ++i;
            ++column;
            while (i < in.size() && in[i] != '\n' && in[i] != '\r') {
                char d = in[i];
                out += d;
                ++i;
                ++column;
                // The character after a backslash is copied unseen so that an escaped quote does
                // not end the literal, but a line end is left for the outer loop to count.
                if (d == '\\' && i < in.size() && in[i] != '\n' && in[i] != '\r') {
                    out += in[i++];
                    ++column;
                } else if (d == c) {
                    break;
                }
            }
            continue;
        }
        if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
            while (i < in.size() && in[i] != '\n' && in[i] != '\r') {
                // The column is not advanced here because only the line end can follow, and that
                // resets it.
                out += ' ';
                ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
            // The opening position is saved because an unterminated comment is noticed only at the
            // end of the file, where line and column have moved on.
            Location start{file, line, column};
            out += "  ";
            i += 2;
            column += 2;
            bool closed = false;
            while (i < in.size()) {
                if (in[i] == '*' && i + 1 < in.size() && in[i + 1] == '/') {
                    out += "  ";
                    i += 2;
                    column += 2;
                    closed = true;
                    break;
                }
                if (in[i] == '\n' || in[i] == '\r') {
                    out += '\n';
                    i += (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ? 2 : 1;
                    ++line;
                    column = 1;
                } else {
                    // One space for each removed character keeps the code after the comment in its
                    // original column.
                    out += ' ';
                    ++i;
                    ++column;
                }
            }
            if (!closed) diagnostics.Error(start, "unterminated comment");
            continue;
        }
        out += c;
        ++i;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            // A final newline does not add an empty line: "a\nb\n" gives "a" and "b", while
            // "a\n\n" gives "a" and "". Empty text gives no lines.
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Lets Text pass a line through unchanged when no macro name occurs in it, which keeps its spacing
// and therefore its columns.
bool HasMacro(const std::vector<PPToken>& tokens, const MacroTable& macros) {
    for (const auto& t : tokens) {
        if (t.IsIdentifier() && macros.IsDefined(t.text)) return true;
    }
    return false;
}

// State of one open #if. For "#if 0, #elif 1, #else" active goes false, true, false: the #elif
// sets taken, and taken keeps the #else dead. enclosingActive does the same for a whole #if that
// sits inside a skipped group.
struct Conditional {
    bool enclosingActive = true;  // whether the group around this #if is live
    bool taken = false;           // whether a branch was chosen already
    bool active = true;           // whether the current branch is live
    bool seenElse = false;
    Location where;
};

// Holds the state of one run. The opener and diagnostics are kept by reference and must outlive
// the object.
class Preprocessor {
public:
    Preprocessor(const IncludeOpener& open, Diagnostics& diagnostics) : open_(open), diagnostics_(diagnostics) {}

    // A macro the caller gives, before any file is read.
    void Define(const std::string& fileName, const std::string& name, std::string value) {
        // The name must form exactly one identifier token: "FOO" passes, "2X" is a number, and
        // "F(x)" is several tokens, so a caller cannot give a function-like macro. "defined" is
        // refused because Condition gives it its own meaning.
        auto nameTokens = TokenizeLine(name);
        if (nameTokens.size() != 1 || !nameTokens[0].IsIdentifier() || nameTokens[0].Is("defined")) {
            diagnostics_.FileError(fileName, "macro name '" + name + "' given by the caller is not an identifier");
            return;
        }
        // A definition is one line; line breaks in it read as spaces.
        for (char& c : value) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        Macro m;
        m.body = TokenizeLine(value);
        if (!m.body.empty()) m.body.front().spaceBefore = false;
        macros_.Define(name, std::move(m));
    }

    void ProcessFile(const std::string& name, const std::string& contents, unsigned depth, const void* data) {
        File f;
        f.name = name;
        f.index = diagnostics_.AddFile(name);
        // display starts equal to index and may later be changed by #line, while index stays with
        // the real file.
        f.display = f.index;
        f.depth = depth;
        f.data = data;
        std::string_view text = contents;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
        // Checked before the name goes on the stack, so this early return leaves the stack
        // balanced.
        if (IsUtf16(text)) {
            diagnostics_.Error({f.index, 1, 1}, "the file is UTF-16 text; save it as UTF-8");
            return;
        }
        f.lines = SplitLines(StripComments(std::string(text), diagnostics_, f.index));
        stack_.push_back(name);
        // Local to this call, so an #endif in an included file cannot close an #if of the file
        // that includes it.
        std::vector<Conditional> conditionals;
        for (std::size_t k = 0; k < f.lines.size();) {
            std::size_t first = k;
            // Moves k past the continuation lines; first keeps the physical line where the logical
            // line began.
            std::string line = LogicalLine(f, k);
            Location here = f.Here(first);
            std::size_t hash = line.find_first_not_of(" \t\f\v");
            bool live = conditionals.empty() || conditionals.back().active;
            if (hash != std::string::npos && line[hash] == '#') {
                // Directives are handed over even in a skipped group, because nested #if and
                // #endif must still be matched there.
                Directive(f, line.substr(hash + 1), here, conditionals, first);
            } else if (live) {
                Text(f, line, k, first);
            } else {
                Emit(f, "", first);
            }
            // Lines swallowed by a continuation or a macro call become blank output lines. If a
            // call starts at index 4 and ends at index 6, k is 7, the text goes out for 4 and
            // blanks for 5 and 6.
            for (std::size_t j = first + 1; j < k; ++j) Emit(f, "", j);
        }
        for (const auto& c : conditionals) diagnostics_.Error(c.where, "unterminated conditional directive");
        stack_.pop_back();
    }

    // Moves the output away, so it is called once, after the last file.
    PreprocessedSource Take() { return std::move(out_); }

private:
    struct File {
        std::string name;
        std::uint32_t index = 0;
        std::uint32_t display = 0;   // the file name messages show (changed by #line)
        std::int64_t lineDelta = 0;  // added to physical line numbers (changed by #line)
        unsigned depth = 0;
        const void* data = nullptr;  // the opener's data for this file
        std::vector<std::string> lines;

        Location Here(std::size_t physical) const {
            std::int64_t l = static_cast<std::int64_t>(physical) + 1 + lineDelta;
            return {display, static_cast<std::uint32_t>(l > 0 ? l : 0), 1};
        }
    };

    // Joins backslash-continued lines starting at `k`; leaves `k` one past the last line used.
    static std::string LogicalLine(const File& f, std::size_t& k) {
        std::string line = f.lines[k++];
        // Needs k to be a valid index on entry. Line ends are already normalised, so a continuing
        // backslash is the last character of its line.
        while (!line.empty() && line.back() == '\\' && k < f.lines.size()) {
            line.pop_back();
            line += f.lines[k++];
        }
        // On the file's last line there is nothing to join, so the backslash is just dropped.
        if (!line.empty() && line.back() == '\\') line.pop_back();
        return line;
    }

    // A byte-order mark, or the zero bytes that ASCII text in UTF-16 has between its letters.
    static bool IsUtf16(std::string_view t) {
        if (t.substr(0, 2) == "\xFF\xFE" || t.substr(0, 2) == "\xFE\xFF") return true;
        // The letters "ab" are 61 00 62 00 or 00 61 00 62 in UTF-16, so both byte orders are
        // tested; a shorter text is not judged.
        return t.size() >= 4 && ((t[1] == 0 && t[3] == 0 && t[0] != 0) || (t[0] == 0 && t[2] == 0 && t[1] != 0));
    }

    void Emit(const File& f, const std::string& text, std::size_t physical) {
        // The size is tested before appending, and >= leaves room for the newline, so the text
        // does not exceed the limit.
        if (out_.text.size() + text.size() >= kMaxOutputBytes) {
            diagnostics_.Fatal(f.Here(physical),
                               "the preprocessed effect grows beyond " + std::to_string(kMaxOutputBytes >> 20) + " MB");
        }
        out_.text += text;
        out_.text += '\n';
        // One location is stored for each newline written; PreprocessedSource::Where depends on
        // the two staying in step.
        out_.lines.push_back(f.Here(physical));
    }

    void Text(File& f, const std::string& line, std::size_t& k, std::size_t first) {
        auto tokens = TokenizeLine(line);
        if (!HasMacro(tokens, macros_)) {
            Emit(f, line, first);
            return;
        }
        for (;;) {
            std::string error;
            // Expansion works on a copy, because when the argument list turns out to be incomplete
            // the next round starts over from the original tokens plus one more line.
            auto work = tokens;
            auto r = ExpandMacros(work, macros_, error);
            if (r == ExpandResult::Done) {
                Emit(f, RenderTokens(work), first);
                return;
            }
            // Gives up on a failed expansion, at the end of the file, or before a directive. k is
            // not moved past that directive, so ProcessFile still handles it next.
            if (r == ExpandResult::Failed || k >= f.lines.size() || IsDirective(f.lines[k])) {
                diagnostics_.Error(f.Here(first),
                                   r == ExpandResult::Failed ? error : "unterminated macro argument list");
                Emit(f, "", first);
                return;
            }
            // The argument list goes on in the next line.
            auto more = TokenizeLine(LogicalLine(f, k));
            // The line break counts as white space, so "F(a" followed by "b)" is read as "F(a b)".
            if (!more.empty()) more.front().spaceBefore = true;
            tokens.insert(tokens.end(), more.begin(), more.end());
        }
    }

    static bool IsDirective(const std::string& line) {
        auto p = line.find_first_not_of(" \t\f\v");
        return p != std::string::npos && line[p] == '#';
    }

    void Directive(File& f, const std::string& rest, const Location& here, std::vector<Conditional>& conditionals,
                   std::size_t physical) {
        // rest starts after the #. Whichever branch runs, one output line is written for the
        // directive's own physical line, which keeps the line table aligned.
        auto tokens = TokenizeLine(rest);
        bool live = conditionals.empty() || conditionals.back().active;
        if (tokens.empty()) {
            Emit(f, "", physical);
            return;
        }
        const std::string name = tokens[0].text;
        std::vector<PPToken> args(tokens.begin() + 1, tokens.end());
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            Conditional c;
            c.enclosingActive = live;
            c.where = here;
            if (live) {
                // The comparison flips the answer for #ifndef: with the name undefined, false ==
                // false makes the branch live.
                c.active = name == "if" ? Condition(args, here) : IsDefinedName(args, here, name) == (name == "ifdef");
            } else {
                // In a skipped group the condition is not evaluated at all, so its macros and
                // syntax cause no errors.
                c.active = false;
            }
            c.taken = c.active;
            conditionals.push_back(c);
        } else if (name == "elif" || name == "else" || name == "endif") {
            if (conditionals.empty()) {
                diagnostics_.Error(here, "#" + name + " without #if");
            } else if (name == "endif") {
                conditionals.pop_back();
            } else {
                Conditional& c = conditionals.back();
                if (c.seenElse) {
                    diagnostics_.Error(here, "#" + name + " after #else");
                    c.active = false;
                } else if (name == "else") {
                    // The #else is live only if the surrounding group is and no earlier branch was
                    // chosen.
                    c.active = c.enclosingActive && !c.taken;
                    c.taken = true;
                    c.seenElse = true;
                } else {
                    // The order of the tests matters: once a branch was taken, or in a skipped
                    // group, the condition is not evaluated and cannot report an error.
                    c.active = c.enclosingActive && !c.taken && Condition(args, here);
                    c.taken = c.taken || c.active;
                }
            }
        } else if (!live) {
            // Other directives in skipped groups are not interpreted.
        } else if (name == "define") {
            DefineDirective(args, here);
        } else if (name == "undef") {
            if (args.empty() || !args[0].IsIdentifier()) {
                diagnostics_.Error(here, "#undef needs a macro name");
            } else {
                macros_.Undefine(args[0].text);
            }
        } else if (name == "include") {
            // The directive's blank line is written before the included text, so that the text
            // follows it in the output; returning here avoids a second line.
            Emit(f, "", physical);
            Include(f, args, here);
            return;
        } else if (name == "error") {
            diagnostics_.Error(here, "#error " + RenderTokens(args));
        } else if (name == "pragma") {
            // Matrix packing is the shader compiler's business; other pragmas are ignored.
            if (!args.empty() && args[0].Is("pack_matrix")) {
                Emit(f, "#pragma " + RenderTokens(args), physical);
                return;
            }
        } else if (name == "line") {
            // Written before the numbering changes, so the directive's own line keeps its old
            // location.
            Emit(f, "", physical);
            LineDirective(f, args, here, physical);
            return;
        } else {
            diagnostics_.Error(here, "unknown preprocessor directive '#" + name + "'");
        }
        Emit(f, "", physical);
    }

    bool IsDefinedName(const std::vector<PPToken>& args, const Location& here, const std::string& directive) {
        if (args.empty() || !args[0].IsIdentifier()) {
            diagnostics_.Error(here, "#" + directive + " needs a macro name");
            return false;
        }
        return macros_.IsDefined(args[0].text);
    }

    bool Condition(std::vector<PPToken> tokens, const Location& here) {
        // `defined X` and `defined(X)` are answered before macros expand.
        std::vector<PPToken> resolved;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].Is("defined")) {
                resolved.push_back(tokens[i]);
                continue;
            }
            bool paren = i + 1 < tokens.size() && tokens[i + 1].Is("(");
            // n is the index of the macro name: one past "defined", or two past it when a
            // parenthesis comes between. The bounds are checked before each token is read.
            std::size_t n = i + (paren ? 2 : 1);
            if (n >= tokens.size() || !tokens[n].IsIdentifier() ||
                (paren && (n + 1 >= tokens.size() || !tokens[n + 1].Is(")")))) {
                diagnostics_.Error(here, "'defined' needs a macro name");
                return false;
            }
            PPToken v;
            v.kind = PPToken::Kind::Number;
            // The answer becomes a number token, because expansion would otherwise replace the
            // name. With FOO defined as 2, "defined(FOO) && FOO > 1" becomes "1 && FOO > 1", then
            // "1 && 2 > 1".
            v.text.assign(1, macros_.IsDefined(tokens[n].text) ? '1' : '0');
            v.spaceBefore = true;
            resolved.push_back(v);
            // Left on the last token used, since the loop's ++i steps past it: for "defined ( X )"
            // at 0, n is 2 and i becomes 3.
            i = n + (paren ? 1 : 0);
        }
        std::string error;
        if (ExpandMacros(resolved, macros_, error) != ExpandResult::Done) {
            // A condition cannot draw on the next line as Text does, so an incomplete argument
            // list is an error here.
            diagnostics_.Error(here, error.empty() ? "unterminated macro argument list in #if" : error);
            return false;
        }
        std::int64_t value = 0;
        if (!EvaluateCondition(resolved, value, error)) {
            diagnostics_.Error(here, error);
            return false;
        }
        return value != 0;
    }

    void DefineDirective(const std::vector<PPToken>& args, const Location& here) {
        if (args.empty() || !args[0].IsIdentifier()) {
            diagnostics_.Error(here, "#define needs a macro name");
            return;
        }
        if (args[0].Is("defined")) {
            diagnostics_.Error(here, "'defined' cannot be defined as a macro");
            return;
        }
        Macro m;
        m.where = here;
        std::size_t body = 1;
        // The parenthesis must touch the name: "#define F(x) x" takes a parameter, while "#define
        // F (x)" is an object-like macro with the body "(x)".
        if (args.size() > 1 && args[1].Is("(") && !args[1].spaceBefore) {
            m.functionLike = true;
            std::size_t i = 2;
            bool closed = false;
            while (i < args.size()) {
                const PPToken& p = args[i++];
                // A closing parenthesis is accepted here only for an empty list such as "F()". In
                // "F(a,)" it comes after a parameter, ends the loop unclosed and is reported as
                // malformed.
                if (p.Is(")") && m.parameters.empty()) {
                    closed = true;
                    break;
                }
                if (p.Is("...")) {
                    m.variadic = true;
                    m.parameters.push_back("__VA_ARGS__");
                } else if (p.IsIdentifier()) {
                    m.parameters.push_back(p.text);
                } else {
                    break;
                }
                if (i < args.size() && args[i].Is(")")) {
                    closed = true;
                    ++i;
                    break;
                }
                // The list goes on only after a comma, and "..." has to be the last parameter.
                if (i >= args.size() || !args[i].Is(",") || m.variadic) break;
                ++i;
            }
            if (!closed) {
                diagnostics_.Error(here, "malformed parameter list of macro '" + args[0].text + "'");
                return;
            }
            body = i;
        }
        m.body.assign(args.begin() + static_cast<std::ptrdiff_t>(body), args.end());
        // The space between the name and the body is not part of the body.
        if (!m.body.empty()) m.body.front().spaceBefore = false;
        if (!macros_.Define(args[0].text, std::move(m))) {
            diagnostics_.Warning(here, "macro '" + args[0].text + "' redefined");
        }
    }

    void Include(const File& f, std::vector<PPToken> args, const Location& here) {
        // A name given through a macro is expanded first; a string or "<" is left alone so that
        // words inside the path are not replaced. args is a copy because expansion rewrites it.
        if (!args.empty() && args[0].kind != PPToken::Kind::String && !args[0].Is("<")) {
            std::string error;
            ExpandMacros(args, macros_, error);
        }
        std::string requested;
        bool system = false;
        // The size and last-quote checks reject an unterminated literal, including a lone quote
        // character.
        if (!args.empty() && args[0].kind == PPToken::Kind::String && args[0].text.size() >= 2 &&
            args[0].text.back() == '"') {
            requested = args[0].text.substr(1, args[0].text.size() - 2);
        } else if (!args.empty() && args[0].Is("<")) {
            system = true;
            std::size_t i = 1;
            // A path in angle brackets arrives as separate tokens, such as a, /, b, . and fxh, and
            // is joined again up to ">". Without a ">" the name is cleared and reported below.
            for (; i < args.size() && !args[i].Is(">"); ++i) requested += args[i].text;
            if (i == args.size()) requested.clear();
        }
        if (requested.empty()) {
            diagnostics_.Error(here, "#include expects \"file\" or <file>");
            return;
        }
        // The main file has depth 0, so at most kMaxIncludeDepth files are open at once. This is
        // what ends an include loop.
        if (f.depth + 1 >= kMaxIncludeDepth) {
            diagnostics_.Error(here, "#include nested too deeply (more than " + std::to_string(kMaxIncludeDepth) +
                                         " levels)" + Cycle());
            return;
        }
        // Counted over the whole run, because the depth limit alone does not bound the work: a
        // file that includes itself twice doubles the number of files at each level.
        if (++includes_ > kMaxIncludes) {
            diagnostics_.Fatal(here, "more than " + std::to_string(kMaxIncludes) + " files included");
        }
        IncludeRequest request;
        request.requested = requested;
        request.system = system;
        // The real name is passed, not the one set by #line, so relative includes are still looked
        // up from the actual folder.
        request.includer = f.name;
        request.includerData = f.data;
        IncludedFile file;
        std::string error;
        // An empty opener counts as a failed open, and a generic message stands in when no error
        // text was given.
        if (!open_ || !open_(request, file, error)) {
            diagnostics_.Error(here, error.empty() ? "cannot open include file '" + requested + "'" : error);
            return;
        }
        // Closed after the file and its own includes, also when an error stops the build.
        struct Closer {
            std::function<void()>& close;
            ~Closer() {
                if (close) close();
            }
        } closer{file.close};
        ProcessFile(file.name, file.contents, f.depth + 1, file.data);
    }

    // The loop that the include stack runs in, when a file on it appears twice.
    std::string Cycle() const {
        // The stack still holds the current file. For a, b, c, b the first repeated name is b, and
        // the text reads "b -> c -> b"; without a repeat the result is empty.
        for (std::size_t i = 0; i < stack_.size(); ++i) {
            for (std::size_t j = i + 1; j < stack_.size(); ++j) {
                if (stack_[i] != stack_[j]) continue;
                std::string loop;
                for (std::size_t k = i; k <= j; ++k) loop += (k > i ? " -> " : "") + stack_[k];
                return ": the includes loop through " + loop + " without an include guard";
            }
        }
        return "";
    }

    void LineDirective(File& f, const std::vector<PPToken>& args, const Location& here, std::size_t physical) {
        if (args.empty() || args[0].kind != PPToken::Kind::Number) {
            diagnostics_.Error(here, "#line needs a line number");
            return;
        }
        std::int64_t line = std::strtoll(args[0].text.c_str(), nullptr, 10);
        // The line after the directive gets the number given.
        f.lineDelta = line - static_cast<std::int64_t>(physical) - 2;
        // Without a file name the display name stays as it was.
        if (args.size() > 1 && args[1].kind == PPToken::Kind::String && args[1].text.size() >= 2) {
            f.display = diagnostics_.AddFile(args[1].text.substr(1, args[1].text.size() - 2));
        }
    }

    const IncludeOpener& open_;
    Diagnostics& diagnostics_;
    MacroTable macros_;
    PreprocessedSource out_;
    std::vector<std::string> stack_;  // names of the files being read, outermost first
    unsigned includes_ = 0;
};

}  // namespace

PreprocessedSource Preprocess(const std::string& fileName, const std::string& contents, const MacroDefinitions& defines,
                              const IncludeOpener& open, Diagnostics& diagnostics) {
    Preprocessor p(open, diagnostics);
    // The macros go in before the first line is read, so the main file's conditionals can already
    // test them.
    for (const auto& [name, value] : defines) p.Define(fileName, name, value);
    p.ProcessFile(fileName, contents, 0, nullptr);
    return p.Take();
}

}  // namespace platform::effect
