// Failures of the window framework: raised with the game's Chinese message and not caught,
// so the operation in progress stops (the runtime's guard logs it). TypeNotFoundError is the
// "no class of that name" failure of creating windows and panels by name.
#pragma once

#include <stdexcept>
#include <string>

class UiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TypeNotFoundError : public UiError {
 public:
  explicit TypeNotFoundError(const std::string& className)
      : UiError("Could not load type '" + className + "'"), className_(className) {}
  const std::string& ClassName() const { return className_; }

 private:
  std::string className_;
};
