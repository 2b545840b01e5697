// uikit::Group: a named, invisible gathering of sibling objects. Hiding the group hides its
// members (groups nest); the group itself is never drawn and never hit.
#pragma once

#include "platform/uikit/Object.h"

namespace uikit {

class Group : public Object {
 public:
  Group() : Object(ObjectKind::Group) {}

 protected:
  Object* PickLocal(Vec2) override { return nullptr; }
};

}  // namespace uikit
