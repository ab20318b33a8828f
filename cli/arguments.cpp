/*
 * Turns the words after the program name into one Command. parseArguments picks a sub-parser by
 * the first word and hands it the rest as a span. Each sub-parser fills its own command struct,
 * tracks which required parts it has seen, and fails at the first word it cannot place. Every
 * failure goes through usageError, so each message ends with the full usage line in parentheses.
 * Numbers are read with std::from_chars and must fill the whole word and fall in range.
 */
#include "arguments.h"

#include <charconv>

namespace pawnforge::cli {
namespace {

// usageError appends this whole string to every failure message.
constexpr std::string_view kUsage =
    "usage : pawnforge-cli perft PROFONDEUR [--fen FEN] | pgn FICHIER | "
    "bot --fen FEN --elo N --style STYLE [--moves \"e4 e5 …\"] | review FICHIER [--all] [--engines N]";

Result<Command, std::string> usageError(std::string_view problem) {
  return fail(std::string(problem) + " (" + std::string(kUsage) + ")");
}

// Accepts only a whole word in 0…kMaxPerftDepth: "4x" fails because ptr stops before end, "16"
// fails the range, and "-1" parses but fails the lower bound.
bool parseDepth(std::string_view text, int& depth) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, depth);
  return ec == std::errc() && ptr == end && depth >= 0 && depth <= kMaxPerftDepth;
}

Result<Command, std::string> parsePerft(std::span<const std::string_view> args) {
  PerftCommand command;
  bool haveDepth = false;
  // The depth and --fen may come in any order, so `perft 5 --fen F` and `perft --fen F 5` give the
  // same command. A second number is rejected because haveDepth stops parseDepth from being tried
  // again, and a later --fen replaces an earlier one.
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

// Same whole-word rule as parseDepth, with inclusive bounds given by the caller.
bool parseInt(std::string_view text, int low, int high, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= low && value <= high;
}

Result<Command, std::string> parseBot(std::span<const std::string_view> args) {
  BotCommand command;
  bool haveFen = false, haveElo = false, haveStyle = false;
  // Words are taken strictly as name/value pairs, two per turn, so a lone trailing word is
  // reported as a missing value even when it is not an option name. --moves is optional and stays
  // empty when absent.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (i + 1 >= args.size()) return usageError("valeur manquante après " + std::string(name));
    const std::string_view value = args[++i];
    if (name == "--fen") {
      command.fen = std::string(value);
      haveFen = true;
    } else if (name == "--elo") {
      if (!parseInt(value, 400, 3200, command.elo)) return usageError("Elo invalide (400 à 3200) : " + std::string(value));
      haveElo = true;
    } else if (name == "--style") {
      command.style = std::string(value);
      haveStyle = true;
    } else if (name == "--moves") {
      command.moves = std::string(value);
    } else {
      return usageError("argument invalide : " + std::string(name));
    }
  }
  if (!haveFen || !haveElo || !haveStyle) return usageError("bot attend --fen, --elo et --style");
  return Command(std::move(command));
}

Result<Command, std::string> parseReview(std::span<const std::string_view> args) {
  ReviewCommand command;
  bool havePath = false;
  // --all and --engines may appear anywhere. The first word not starting with "--" is the path,
  // and any second such word is an error. engines stays 0 when --engines is absent.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--all") {
      command.all = true;
    } else if (args[i] == "--engines") {
      // The value is checked before i moves past it, so a trailing `--engines` or `--engines x`
      // fails at once.
      if (i + 1 >= args.size() || !parseInt(args[i + 1], 1, 64, command.engines))
        return usageError("--engines attend un nombre de 1 à 64");
      ++i;
    } else if (!havePath && !args[i].starts_with("--")) {
      command.path = std::string(args[i]);
      havePath = true;
    } else {
      return usageError("argument invalide : " + std::string(args[i]));
    }
  }
  if (!havePath) return usageError("review attend un fichier PGN");
  return Command(std::move(command));
}

}  // namespace

// args[0] is the command name; an empty list and an unknown name both fail before any sub-parser
// runs.
Result<Command, std::string> parseArguments(std::span<const std::string_view> args) {
  if (args.empty()) return usageError("commande manquante");
  const std::string_view name = args[0];
  if (name == "perft") return parsePerft(args.subspan(1));
  if (name == "pgn") return parsePgn(args.subspan(1));
  if (name == "bot") return parseBot(args.subspan(1));
  if (name == "review") return parseReview(args.subspan(1));
  return usageError("commande inconnue : " + std::string(name));
}

}  // namespace pawnforge::cli
