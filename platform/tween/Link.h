// tween::Link: a liveness token an object owns so that tweens tied to it die with it. Expire it
// (or destroy it) and every tween linked to it stops at once and never calls back. Any
// std::weak_ptr works as a link too; this is the small owner-side half for objects that do
// not live in a shared_ptr.
#pragma once

#include <memory>

namespace tween {

class Link {
 public:
  Link() : token_(std::make_shared<const char>('\0')) {}
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Tweens linked so far die; the link stays expired until Renew.
  void Expire() { token_.reset(); }
  // A fresh token for later tweens (a pooled object coming back); old tweens stay dead.
  void Renew() { token_ = std::make_shared<const char>('\0'); }
  bool Alive() const { return token_ != nullptr; }
  std::weak_ptr<const void> Token() const { return token_; }

 private:
  std::shared_ptr<const char> token_;
};

}  // namespace tween
