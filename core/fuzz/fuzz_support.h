// Shared pieces of the fuzz targets: splitting an input into a position and a text, and
// stopping the run (as a crash libFuzzer records) when a round trip breaks.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chess/fen.h"
#include "chess/position.h"
#include "chess/rules.h"

namespace pawnforge::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void failRoundTrip(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "round trip broken: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Positions where notation is tricky: castling both ways, en passant, promotions, pins,
// ambiguous pieces, checkmate and stalemate.
inline constexpr std::array<std::string_view, 10> kPositions = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 3",
    "r3k2r/8/8/8/8/8/8/R3KN1R w KQkq - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "3qk3/3p4/8/8/Q7/8/8/QN1QKN2 w - - 0 1",
};

struct PositionAndText {
  chess::Position position;
  std::string_view text;
};

// "FEN\nTEXT": the FEN when it is a legal position, else one of kPositions chosen by it.
inline PositionAndText splitPositionAndText(std::string_view input) {
  const std::size_t newline = input.find('\n');
  const std::string_view head = newline == std::string_view::npos ? std::string_view{} : input.substr(0, newline);
  const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
  if (auto pos = chess::tryPositionFromFen(head)) return {*pos, text};
  std::size_t choice = 0;
  for (char c : head) choice = choice * 31 + static_cast<unsigned char>(c);
  return {*chess::tryPositionFromFen(kPositions[choice % kPositions.size()]), text};
}

}  // namespace pawnforge::fuzz
