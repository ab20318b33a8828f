/*
 * Checks an id's form: exactly kClientIdLength characters, each a digit or a lower-case a to f.
 */
#include "library/client_id.h"

#include <algorithm>

namespace pawnforge::library {

bool isClientId(std::string_view text) {
  return text.size() == kClientIdLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace pawnforge::library
