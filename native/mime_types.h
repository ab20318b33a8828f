// Content types of the files the page is made of, for the desktop's asset scheme and the
// server's web mirror alike.
#pragma once

#include <string_view>

namespace pawnforge::native {

// The Content-Type header for a file name, chosen by its extension (case-insensitive), with
// "; charset=utf-8" on text types; application/octet-stream when unknown.
std::string_view mimeTypeFor(std::string_view fileName);

// The same type without parameters ("text/html"), as a web view's custom scheme takes it.
std::string_view mediaTypeFor(std::string_view fileName);

}  // namespace pawnforge::native
