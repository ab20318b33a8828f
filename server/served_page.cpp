#include "server/served_page.h"

#include <cctype>

namespace pawnforge::server {

namespace {

// Where the head's opening tag ends, or npos: "<head>" or "<head ...>", in any letter case.
std::size_t afterHeadTag(std::string_view html) {
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (html.size() - at < 6) return std::string_view::npos;
    bool head = true;
    for (std::size_t i = 0; i < 4; ++i)
      head = head && std::tolower(static_cast<unsigned char>(html[at + 1 + i])) == "head"[i];
    const char next = html[at + 5];
    if (head && (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r')) {
      const std::size_t end = html.find('>', at);
      return end == std::string_view::npos ? end : end + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string markServedPage(std::string_view html) {
  if (html.find(kServedPageMark) != std::string_view::npos) return std::string(html);
  const std::size_t at = afterHeadTag(html);
  std::string marked;
  marked.reserve(html.size() + kServedPageMark.size());
  if (at != std::string_view::npos) return marked.append(html.substr(0, at)).append(kServedPageMark).append(html.substr(at));
  // No head written out: the mark goes after the doctype, where the head begins (before it, the
  // page would fall into quirks mode).
  std::size_t start = 0;
  if (html.size() >= 9) {
    bool doctype = true;
    for (std::size_t i = 0; i < 9; ++i) doctype = doctype && std::tolower(static_cast<unsigned char>(html[i])) == "<!doctype"[i];
    if (doctype && html.find('>') != std::string_view::npos) start = html.find('>') + 1;
  }
  return marked.append(html.substr(0, start)).append(kServedPageMark).append(html.substr(start));
}

}  // namespace pawnforge::server
