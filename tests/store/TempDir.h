// A fresh directory under the system temp folder, removed with everything in it at the end.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// Gives a test its own empty directory for the object's lifetime. The name joins prefix, process
// id and a counter, so neither parallel processes nor two instances in one process collide.
// Copying is deleted because two owners would both remove the same path.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "ropegame-test") {
    static std::atomic<int> counter{0};
    path_ =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // A directory left by an earlier process that had the same id would otherwise bring its old
    // files along.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // Owner rights come back first, since a directory without them cannot be emptied; errors go to
    // ec because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
