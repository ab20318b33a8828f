#include "native/os_error.h"

#include <cstring>

namespace pawnforge::native {

std::string osErrorText(int errorNumber) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
  return text ? std::string(text) : "Unknown error " + std::to_string(errorNumber);
}

}  // namespace pawnforge::native
