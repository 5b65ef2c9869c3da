#include "support/ratio_reporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

// The folder a benchmark's disk file goes to, as NORVELLE_BENCH_DISK names
// it: one not there yet is made; one that cannot be ends the program with a
// message before anything is written, instead of a file that fails to open.
TEST(DiskFolder, AFolderNamedButMissingIsMadeAndOneThatCannotBeIsRefused)
{
    const fs::path base = fs::temp_directory_path() / ("norvelle-disk-folder-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path missing = base / "not" / "yet";
    ::setenv("NORVELLE_BENCH_DISK", missing.c_str(), 1);
    EXPECT_EQ(norvelle::bench::diskFolder(), missing.string());
    EXPECT_TRUE(fs::is_directory(missing));

    const fs::path file = base / "a-file";
    std::ofstream(file) << "not a folder";
    ::setenv("NORVELLE_BENCH_DISK", (file / "below").c_str(), 1);
    EXPECT_EXIT(norvelle::bench::diskFolder(), ::testing::ExitedWithCode(2), "cannot be made");
    ::unsetenv("NORVELLE_BENCH_DISK");
    fs::remove_all(base);
}
