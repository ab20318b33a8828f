// Content types of the files the web mirror is made of.
#pragma once

#include <string_view>

namespace pawnforge::server {

// By the file name's extension (case-insensitive); application/octet-stream when unknown.
std::string_view mimeTypeFor(std::string_view fileName);

}  // namespace pawnforge::server
