// Where a run of vkl_bench writes its files (the interfaces files of the
// simulated servers): a folder of the run's own, made under $TMPDIR (else
// /tmp) when the run starts and removed with everything in it when the run
// ends, however its benchmarks ended. The benchmarks that write files are
// registered by main once the folder is there, and each is handed it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

class FilesFolder {
public:
    FilesFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = base != nullptr && *base != '\0' ? base : "/tmp";
        pattern += "/vkl_bench.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) path_ = name.data();
    }
    ~FilesFolder()
    {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FilesFolder(const FilesFolder&) = delete;
    FilesFolder& operator=(const FilesFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The benchmarks that write their files in folder.
void RegisterRefreshBenchmarks(const std::string& folder);
void RegisterViewCycleBenchmarks(const std::string& folder);

}  // namespace bench
