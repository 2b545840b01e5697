// ChallengeLevelsConfig: one challenge level, keyed by `level` (1 to 14); and its sheet
// container CorvaneConfig_ChallengeLevelsConfig_Sheet. challengeType 1 limits steps, 0 time.
#pragma once

#include <vector>

#include "platform/tables/RowReader.h"
#include "platform/tables/Sheet.h"

struct ChallengeLevelsConfig {
  static constexpr const char* kKeyColumn = "level";

  int level = 0;
  int ropeNumber = 0;
  std::vector<int> levelConfig;
  int newresult = 0;
  int challengeType = 0;
  float time = 0.0f;
  int steps = 0;
  int type = 0;
  int cost = 0;

  int Key() const { return level; }
  void OnAfterSerialized() {}
  static ChallengeLevelsConfig Read(tables::RowReader& r);
};

class CorvaneConfig_ChallengeLevelsConfig_Sheet : public tables::Sheet<ChallengeLevelsConfig> {
 public:
  static constexpr const char* kName = "CorvaneConfig_ChallengeLevelsConfig_Sheet";
};
