// A folder of its own under the system's temporary folder for tests that touch files; removed with
// everything in it when the object goes.
#pragma once

#include "classlib/core/AnsiString.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<unsigned> serial{0};
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / ("qlvn-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
            if (std::filesystem::create_directory(path_))
                return;
        }
        throw std::runtime_error("no temporary folder");
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path& Path() const { return path_; }
    // A name inside the folder, as the library takes file names: the leaf's bytes are kept as they
    // are (system code page), not converted by the path class.
    AnsiString Name(const std::string& leaf) const
    {
        return AnsiString(path_.string() + char(std::filesystem::path::preferred_separator) + leaf);
    }

private:
    std::filesystem::path path_;
};
