// rope::Cursor: changes a rope's rest length by scaling every segment's rest length (and the
// tethers) by the same factor, so the rope shortens or lengthens evenly along its whole length.
// The change takes effect at the next step; the shape follows through the stretch constraints.
#pragma once

namespace rope {

class Actor;

class Cursor {
 public:
  explicit Cursor(Actor& rope) : rope_(&rope) {}

  void ChangeLength(float length);
  float Length() const;
  Actor& Rope() const { return *rope_; }

 private:
  Actor* rope_;
};

}  // namespace rope
