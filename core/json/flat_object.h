// A JSON object whose members are all texts of plain printable ASCII with nothing escaped, read
// without building a tree: the frames a player sends while playing (a move, a resignation, a
// vote) have this form. Anything else (numbers, nesting, escapes, other bytes, a name given
// twice, many members) is not read here; the caller reads it with the whole JSON parser.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace pawnforge::records {

class FlatObject {
 public:
  // The object `text` holds, or nothing when it is not of the flat form (valid JSON or not).
  static std::optional<FlatObject> read(std::string_view text);

  // The text of the member `name`, or nothing when the object has no such member.
  std::optional<std::string_view> find(std::string_view name) const;

 private:
  static constexpr std::size_t kMaxMembers = 8;
  std::array<std::pair<std::string_view, std::string_view>, kMaxMembers> members_{};
  std::size_t count_ = 0;
};

}  // namespace pawnforge::records
