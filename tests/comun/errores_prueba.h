#pragma once
// The message an action fails with, for tests that compare messages.
#include <exception>
#include <functional>
#include <string>

namespace prueba {

// What `f` throws (any std::exception), or "(sin error)" when it returns.
inline std::string MensajeDeError(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sin error)";
}

} // namespace prueba
