/*
 * Passes length changes and queries to the rope, storing no length.
 */
#include "platform/rope/Cursor.h"

#include "platform/rope/Actor.h"

namespace rope {

void Cursor::ChangeLength(float length) {
  rope_->RestLength(length);
}

float Cursor::Length() const {
  return rope_->RestLength();
}

}  // namespace rope
