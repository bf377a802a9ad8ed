// The layer's one way of reading a file: regular files only, under a cap per kind, without blocking
// on a FIFO and without taking memory for what it refuses.
#include "platform/core/file_read.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::FileKind;
using platform::FileReadStatus;

// Each test works in its own fresh directory. The process id in the name keeps test processes that
// run at the same time from deleting each other's files.
class FileReadTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(BINARY_DIR) / ("file-read-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // A file of `size` bytes that holds no data blocks: the cap checks cost no disk.
    std::string Sparse(const std::string& name, std::uint64_t size) const {
        std::string path = Path(name);
        { std::ofstream(path, std::ios::binary); }
        // truncate extends the empty file to the wanted size without writing; the added range
        // reads as zeros.
        EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
        return path;
    }

    fs::path dir_;
};

// ru_maxrss is the peak of the whole process, in kilobytes on Linux. It never falls, so the
// difference of two calls shows only growth beyond the earlier peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(FileReadTest, WhatIsNotARegularFileIsRefusedWithoutReadingOrBlocking) {
    std::string fifo = Path("pipe");
    // A plain open of a FIFO for reading waits until a writer appears. None ever does here, so a
    // reader that blocked would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string directory = Path("folder");
    fs::create_directories(directory);
    long before = PeakKilobytes();
    // /dev/zero never reaches an end, so reading it whole would take memory without limit.
    for (const std::string& path : {std::string("/dev/zero"), directory, fifo}) {
        for (FileKind kind : {FileKind::EffectSource, FileKind::XFile, FileKind::Image, FileKind::Font}) {
            // The buffer starts filled to show that a refusal empties it.
            std::vector<std::uint8_t> bytes{1, 2, 3};
            std::string error;
            EXPECT_EQ(platform::ReadWholeFile(path, kind, bytes, error), FileReadStatus::Refused) << path;
            EXPECT_EQ(error, "cannot read '" + path + "': not a regular file");
            EXPECT_TRUE(bytes.empty());
        }
    }
    // The limit is 16 MB, in the kilobytes that PeakKilobytes returns.
    EXPECT_LT(PeakKilobytes() - before, 16 * 1024) << "nothing is read from what is refused";
}

TEST_F(FileReadTest, AFileLargerThanTheCapOfItsKindIsRefusedByItsSize) {
    struct Case {
        FileKind kind;
        std::uint64_t size;
        std::string expected;  // after the quoted name
    };
    const std::uint64_t MB = 1 << 20;
    // 3328599655 bytes divided by 2^30 is 3.1. The font is one byte over its cap: rounded, it
    // would read as 256 MB and seem to fit, so the message gives the exact count.
    const Case cases[] = {
        {FileKind::EffectSource, 3328599655ull, " is 3.1 GB, larger than the 256 MB an effect source may be"},
        {FileKind::Font, 256 * MB + 1, " is 268435457 bytes, larger than the 256 MB a font may be"},
        {FileKind::XFile, 1536 * MB, " is 1.5 GB, larger than the 1 GB an X file may be"},
        {FileKind::Image, 2048 * MB, " is 2 GB, larger than the 1 GB an image may be"},
    };
    long before = PeakKilobytes();
    for (const Case& c : cases) {
        // Every case reuses the name: opening the file for writing empties it before it gets the
        // next size.
        std::string path = Sparse("big", c.size);
        std::string contents, error;
        EXPECT_EQ(platform::ReadWholeFile(path, c.kind, contents, error), FileReadStatus::Refused);
        EXPECT_EQ(error, "'" + path + "'" + c.expected);
        EXPECT_TRUE(contents.empty());
    }
    EXPECT_LT(PeakKilobytes() - before, 16 * 1024);
}

TEST_F(FileReadTest, AFileAtItsCapAndAnEmptyFileAreRead) {
    std::string path = Path("small.fx");
    std::ofstream(path, std::ios::binary) << "float4 x;\n";
    std::string contents, error;
    ASSERT_EQ(platform::ReadWholeFile(path, FileKind::EffectSource, contents, error), FileReadStatus::Ok) << error;
    EXPECT_EQ(contents, "float4 x;\n");
    EXPECT_TRUE(error.empty());

    std::string empty = Sparse("empty", 0);
    // The old byte must be gone afterwards: an empty file is a success with no contents, not a
    // failure.
    std::vector<std::uint8_t> bytes{9};
    EXPECT_EQ(platform::ReadWholeFile(empty, FileKind::Image, bytes, error), FileReadStatus::Ok);
    EXPECT_TRUE(bytes.empty());

    // The cap itself is still allowed; the test above shows that one byte more is refused. Unlike
    // the refused files, this one is read in full, so the buffer really grows to the cap.
    std::string full = Sparse("exactly", platform::FileSizeCap(FileKind::Font));
    EXPECT_EQ(platform::ReadWholeFile(full, FileKind::Font, bytes, error), FileReadStatus::Ok) << error;
    EXPECT_EQ(bytes.size(), platform::FileSizeCap(FileKind::Font));
}

TEST_F(FileReadTest, AMissingFileIsToldApartFromOneThatCannotBeOpened) {
    std::string missing = Path("nothing.x"), error;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(platform::ReadWholeFile(missing, FileKind::XFile, bytes, error), FileReadStatus::Missing);
    EXPECT_EQ(error, "cannot open '" + missing + "': No such file or directory");

    // A socket exists but cannot be opened (for root too).
    std::string socketPath = Path("socket");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // sun_path is a short fixed array, so the build directory's path must leave room for the whole
    // socket path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind creates the socket's entry in the file system. Opening that entry as a file fails with
    // ENXIO, whose text is the one expected below.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(platform::ReadWholeFile(socketPath, FileKind::XFile, bytes, error), FileReadStatus::Unreadable);
    EXPECT_EQ(error, "cannot open '" + socketPath + "': No such device or address");
    close(fd);
}

TEST(FileReadSizes, SizesReadInBinaryUnitsWithOneDecimalWhereNotWhole) {
    // The cases sit on the edges: 1023 is still counted in bytes and 1024 is the first KB. 1536 /
    // 1024 gives 1.5, whole values drop the decimal, and 1 takes the singular.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},   {1, "1 byte"},         {1023, "1023 bytes"},      {1024, "1 KB"},
        {1536, "1.5 KB"}, {256 << 20, "256 MB"}, {3328599655ull, "3.1 GB"}, {1ull << 40, "1 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(platform::FormatByteSize(bytes), text) << bytes;
}

}  // namespace
