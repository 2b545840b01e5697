// LevelsConfig: one normal level of the config workbook, keyed by `level`; and its sheet
// container CorvaneConfig_LevelsConfig_Sheet (file CorvaneConfig_LevelsConfig_Sheet.json).
// A row whose ropeNumber is not 2 to 4, or whose levelConfig lists fewer rope shapes than
// ropeNumber, is rejected at load.
#pragma once

#include <vector>

#include "platform/tables/RowReader.h"
#include "platform/tables/Sheet.h"

struct LevelsConfig {
  static constexpr const char* kKeyColumn = "level";

  int level = 0;
  int ropeNumber = 0;
  std::vector<int> levelConfig;
  int boxProgress = 0;
  int giftProgress = 0;
  int newresult = 0;
  int type = 0;
  int winVideo = 0;
  int havePig = 0;

  int Key() const { return level; }
  void OnAfterSerialized() {}
  static LevelsConfig Read(tables::RowReader& r);
};

class CorvaneConfig_LevelsConfig_Sheet : public tables::Sheet<LevelsConfig> {
 public:
  static constexpr const char* kName = "CorvaneConfig_LevelsConfig_Sheet";
};
