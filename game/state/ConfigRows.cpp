/*
 * Turns table rows into the three config structs, reading fields by column name, and reports
 * values the game cannot use through the reader's Fail. Both level kinds share CheckRopes, while
 * envelopes have their own range checks.
 */
#include <string>

#include "game/state/ChallengeLevelsConfig.h"
#include "game/state/HongBaoConfig.h"
#include "game/state/LevelsConfig.h"

namespace {

// Needs ropeNumber and the shape list already read, so both Read functions call it last.
void CheckRopes(tables::RowReader& r, int ropeNumber, const std::vector<int>& shapes) {
  // The board has four ropes, and one rope alone is never tangled.
  if (ropeNumber < 2 || ropeNumber > 4)
    r.Fail("ropeNumber", "a level has 2 to 4 ropes, not " + std::to_string(ropeNumber));
  // Extra shapes are accepted and missing ones are not: 3 ropes with 4 shapes pass, 3 ropes with 2
  // fail.
  if (static_cast<int>(shapes.size()) < ropeNumber) {
    r.Fail("levelConfig", "lists " + std::to_string(shapes.size()) + " rope shapes for " +
                              std::to_string(ropeNumber) + " ropes");
  }
}

}  // namespace

LevelsConfig LevelsConfig::Read(tables::RowReader& r) {
  LevelsConfig c;
  c.level = r.Int("level");
  c.ropeNumber = r.Int("ropeNumber");
  c.levelConfig = r.IntArray("levelConfig");
  c.boxProgress = r.Int("boxProgress");
  c.giftProgress = r.Int("giftProgress");
  c.newresult = r.Int("newresult");
  c.type = r.Int("type");
  c.winVideo = r.Int("winVideo");
  c.havePig = r.Int("havePig");
  CheckRopes(r, c.ropeNumber, c.levelConfig);
  return c;
}

ChallengeLevelsConfig ChallengeLevelsConfig::Read(tables::RowReader& r) {
  ChallengeLevelsConfig c;
  c.level = r.Int("level");
  c.ropeNumber = r.Int("ropeNumber");
  c.levelConfig = r.IntArray("levelConfig");
  c.newresult = r.Int("newresult");
  c.challengeType = r.Int("challengeType");
  c.time = r.Float("time");
  c.steps = r.Int("steps");
  c.type = r.Int("type");
  c.cost = r.Int("cost");
  CheckRopes(r, c.ropeNumber, c.levelConfig);
  return c;
}

HongBaoConfig HongBaoConfig::Read(tables::RowReader& r) {
  HongBaoConfig c;
  c.id = r.Int("id");
  c.haveGold = r.Float("haveGold");
  c.max = r.Float("max");
  c.min = r.Float("min");
  // Together the two checks give 0 <= min <= max, so max cannot be negative either. Equal bounds
  // are allowed and describe a fixed amount.
  if (c.min < 0.0f) r.Fail("min", "an envelope cannot be negative");
  if (c.min > c.max) r.Fail("min", "is above max");
  return c;
}
