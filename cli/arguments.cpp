#include "arguments.h"

#include <charconv>

namespace pawnforge::cli {
namespace {

constexpr std::string_view kUsage =
    "usage : pawnforge-cli perft PROFONDEUR [--fen FEN] | pawnforge-cli pgn FICHIER";

Result<Command, std::string> usageError(std::string_view problem) {
  return fail(std::string(problem) + " (" + std::string(kUsage) + ")");
}

bool parseDepth(std::string_view text, int& depth) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, depth);
  return ec == std::errc() && ptr == end && depth >= 0 && depth <= kMaxPerftDepth;
}

Result<Command, std::string> parsePerft(std::span<const std::string_view> args) {
  PerftCommand command;
  bool haveDepth = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--fen") {
      if (i + 1 >= args.size()) return usageError("--fen attend une FEN");
      command.fen = std::string(args[++i]);
    } else if (!haveDepth && parseDepth(args[i], command.depth)) {
      haveDepth = true;
    } else {
      return usageError("argument invalide : " + std::string(args[i]));
    }
  }
  if (!haveDepth) return usageError("profondeur manquante (0 à " + std::to_string(kMaxPerftDepth) + ")");
  return Command(std::move(command));
}

Result<Command, std::string> parsePgn(std::span<const std::string_view> args) {
  if (args.size() != 1) return usageError("pgn attend un seul fichier");
  return Command(PgnCommand{std::string(args[0])});
}

}  // namespace

Result<Command, std::string> parseArguments(std::span<const std::string_view> args) {
  if (args.empty()) return usageError("commande manquante");
  const std::string_view name = args[0];
  if (name == "perft") return parsePerft(args.subspan(1));
  if (name == "pgn") return parsePgn(args.subspan(1));
  return usageError("commande inconnue : " + std::string(name));
}

}  // namespace pawnforge::cli
