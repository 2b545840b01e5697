// The config tables (assets/Tables): one input is one sheet file, its first byte choosing the
// sheet; the other two are the authored ones, so the cross-sheet checks run too.
#include <filesystem>
#include <fstream>
#include <string>

#include "game/state/ConfigTables.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/store/TempDir.h"

namespace fs = std::filesystem;

namespace {

const char* const kSheets[] = {"CorvaneConfig_LevelsConfig_Sheet.json",
                               "CorvaneConfig_ChallengeLevelsConfig_Sheet.json",
                               "CorvaneConfig_HongBaoConfig_Sheet.json"};

const fs::path& Folder() {
  static const testing_support::TempDir dir("ropegame-fuzz-table");
  static const bool copied = [] {
    for (const char* sheet : kSheets)
      fs::copy_file(fs::path(RG_ASSETS_DIR) / "Tables" / sheet, dir.Path() / sheet,
                    fs::copy_options::overwrite_existing);
    return true;
  }();
  (void)copied;
  return dir.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  const char* sheet = kSheets[data[0] % 3];
  const fs::path file = Folder() / sheet;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  try {
    ConfigTables tables(Folder());
    tables.LoadAll(3);
    tables.GetLevelConfig(1);
    tables.GetGradeConfigConfig(1);
  } catch (const tables::TableError&) {
  }
  fs::copy_file(fs::path(RG_ASSETS_DIR) / "Tables" / sheet, file,
                fs::copy_options::overwrite_existing);
  return 0;
}
