#include "tests/hostile/hostile_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace hostiletest {

Scratch::Scratch() {
    static int counter = 0;
    dir_ = std::string(BINARY_DIR) + "/hostile-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/folder");
    if (mkfifo(Path("fifo").c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO");
    notRegular_ = {"/dev/zero", Path("folder"), Path("fifo")};
}

Scratch::~Scratch() { std::filesystem::remove_all(dir_); }

std::string Scratch::Path(const std::string& name) const { return dir_ + "/" + name; }

std::string Scratch::Write(const std::string& name, const std::string& contents) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::string NotRegularLine(const std::string& path) { return "cannot read '" + path + "': not a regular file"; }

}  // namespace hostiletest
