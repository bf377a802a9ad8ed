/*
 * Collects the build's messages into one growing text and counts errors and warnings. Error and
 * Warning format through Add, while FileError writes its own line because it has no position.
 * BuildAborted is thrown only after the message is in the text, so whoever catches it can still
 * print the report.
 */
#include "platform/d3dx10/effect/compiler/diagnostics.h"

namespace platform::effect {

std::uint32_t Diagnostics::AddFile(const std::string& name) {
    files_.push_back(name);
    return static_cast<std::uint32_t>(files_.size() - 1);
}

void Diagnostics::Add(const Location& where, const char* kind, const std::string& text) {
    text_ += where.file < files_.size() ? files_[where.file] : std::string("effect");
    if (where.line > 0) {
        text_ += '(' + std::to_string(where.line) + ',' + std::to_string(where.column > 0 ? where.column : 1) + ')';
    }
    text_ += ": ";
    text_ += kind;
    text_ += ": ";
    // One message per line: a text with line breaks of its own is folded into one line.
    for (char c : text) text_ += (c == '\n' || c == '\r') ? ' ' : c;
    text_ += '\n';
}

void Diagnostics::Error(const Location& where, const std::string& text) {
    Add(where, "error", text);
    if (++errors_ >= kErrorLimit) {
        text_ += "too many errors; the build stops here\n";
        throw BuildAborted();
    }
}

void Diagnostics::Warning(const Location& where, const std::string& text) {
    Add(where, "warning", text);
    ++warnings_;
}

void Diagnostics::Fatal(const Location& where, const std::string& text) {
    Error(where, text);
    throw BuildAborted();
}

void Diagnostics::FileError(const std::string& fileName, const std::string& text) {
    text_ += fileName + ": error: " + text + '\n';
    ++errors_;
}

}  // namespace platform::effect
