// HongBaoConfig: one red-envelope grade, keyed by `id` (1 to 8): envelopes of the grade are
// drawn in whole cents from min to max yuan. A row with min above max, or a negative min, is
// rejected at load. Its sheet container is CorvaneConfig_HongBaoConfig_Sheet.
#pragma once

#include "platform/tables/RowReader.h"
#include "platform/tables/Sheet.h"

struct HongBaoConfig {
  static constexpr const char* kKeyColumn = "id";

  int id = 0;
  float haveGold = 0.0f;
  float max = 0.0f;
  float min = 0.0f;

  int Key() const { return id; }
  void OnAfterSerialized() {}
  static HongBaoConfig Read(tables::RowReader& r);
};

class CorvaneConfig_HongBaoConfig_Sheet : public tables::Sheet<HongBaoConfig> {
 public:
  static constexpr const char* kName = "CorvaneConfig_HongBaoConfig_Sheet";
};
