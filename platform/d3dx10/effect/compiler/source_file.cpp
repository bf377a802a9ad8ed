/*
 * Turns an include path with back slashes or differing letter case into one that exists on disk.
 * Names are first folded to single forward slashes, which the search then splits on, matching one
 * folder level at a time. An empty result means nothing usable was found, and the error text is
 * filled only for an ambiguous name.
 */
#include "platform/d3dx10/effect/compiler/source_file.h"
#include "platform/d3dx10/effect/compiler/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace platform::effect {
namespace {

// True for folders as well as files, so the walk below can test intermediate components too.
bool Exists(const std::string& path) {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0;
}

}  // namespace

std::string NormaliseIncludeName(const std::string& requested) {
    std::string out;
    out.reserve(requested.size());
    for (char c : requested) {
        char d = c == '\\' ? '/' : c;
        if (d == '/' && !out.empty() && out.back() == '/') continue;
        out += d;
    }
    return out;
}

std::string FindIgnoringCase(const std::string& folder, const std::string& relative, std::string& error) {
    std::string base = folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/");
    if (Exists(base + relative)) return base + relative;
    std::string current = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? relative.size() + 1 : slash + 1;
        if (part.empty()) continue;
        // An exact component is taken without listing the folder, so other spellings beside it
        // cause no ambiguity.
        if (part == "." || part == ".." || Exists(current + part)) {
            current += part;
        } else {
            DIR* dir = ::opendir(current.empty() ? "." : current.c_str());
            if (!dir) return "";
            std::vector<std::string> matches;
            while (dirent* e = ::readdir(dir)) {
                if (SameNameIgnoringCase(part, e->d_name)) matches.emplace_back(e->d_name);
            }
            ::closedir(dir);
            if (matches.empty()) return "";
            if (matches.size() > 1) {
                // readdir promises no order; sorting keeps the message stable.
                std::sort(matches.begin(), matches.end());
                error = "'" + current + part + "' matches several names that differ only in case: ";
                for (std::size_t i = 0; i < matches.size(); ++i) error += (i ? ", " : "") + matches[i];
                return "";
            }
            current += matches[0];
        }
        // For "A/b.fxh" (size 7) start goes 0, 2, 8, so only the last component gets no slash.
        if (start <= relative.size()) current += '/';
    }
    return current;
}

}  // namespace platform::effect
