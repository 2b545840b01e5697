/*
 * Sets and reads the rest length of the RopeActor beside it; without one, setting does nothing and
 * reading gives 0.
 */
#include "game/puzzle/RopeCursor.h"

#include "game/puzzle/RopeActor.h"
#include "platform/engine/GameObject.h"

void RopeCursor::ChangeCursor(float length) {
  if (auto* rope = gameObject().GetComponent<RopeActor>()) rope->actor().RestLength(length);
}

float RopeCursor::Length() const {
  auto* rope = gameObject().GetComponent<RopeActor>();
  return rope ? rope->actor().RestLength() : 0.0f;
}
