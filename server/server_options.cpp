/*
 * Turns the program's argument list into a ServerConfig. Defaults come first: one engine per
 * hardware thread, and the web root, engine and room store placed relative to the executable's
 * directory. Arguments are then read as name/value pairs, and each value is range-checked before
 * it replaces its default. The coach options are only collected during the loop and built into a
 * model configuration after it, so their order on the command line does not matter. Any unknown,
 * value-less or out-of-range option stops parsing with a French message naming it.
 */
#include "server/server_options.h"

#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <charconv>
#include <fstream>
#include <thread>

#include "native/executable_dir.h"
#include "native/uci_engine.h"

namespace pawnforge::server {

namespace {

// Accepts only a whole decimal string inside [low, high]. from_chars must consume every character,
// so "", " 5", "+5", "-1" and "12x" all fail, and so does a value too large for the type. `out` is
// left untouched on failure. Example: "70000" for --port parses, then fails the test against
// 65535.
bool readNumber(const std::string& text, unsigned long long low, unsigned long long high, unsigned long long& out) {
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

Result<ServerConfig, std::string> parseServerOptions(const std::vector<std::string>& args) {
  ServerConfig config;
  config.engineTimeout = native::kDefaultReplyTimeout;
  // hardware_concurrency may return 0 when the count is unknown; the max keeps at least one
  // engine.
  config.engines = std::max(1u, std::thread::hardware_concurrency());
  // The paths hang off the executable's directory rather than the working directory, so they do
  // not depend on where the server is started. Without that directory, parsing fails before any
  // option is read.
  auto programDir = native::executableDirectory();
  if (!programDir) return fail("dossier du programme introuvable : " + programDir.error());
  config.webRoot = *programDir / ".." / "web";
  config.enginePath = *programDir / "stockfish";
  config.rooms.storePath = *programDir / ".." / "rooms.sqlite";

  // The coach's model is put together once every option is read.
  std::string coachUrl;
  std::string coachModel;
  std::string coachKeyFile;
  ModelApi coachApi = ModelApi::Ollama;
  std::chrono::milliseconds coachTimeout{30000};

  // Every option takes exactly one value, so `i` moves on twice per option. --help/-h is the only
  // name checked before its value is required, and a trailing name with no value fails.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Help comes back as a failure carrying the usage text, so the caller prints it and does not
    // start.
    if (name == "--help" || name == "-h") return fail(std::string(kUsage));
    if (i + 1 >= args.size()) return fail("option sans valeur : " + name);
    const std::string& value = args[++i];
    unsigned long long number = 0;
    // Built for each option, so the message quotes both the option and the exact value given.
    auto bad = [&] { return fail("valeur invalide pour " + name + " : " + value); };
    if (name == "--host") {
      config.host = value;
    } else if (name == "--port") {
      // 0 is allowed and asks for a free port.
      if (!readNumber(value, 0, 65535, number)) return bad();
      config.port = static_cast<unsigned short>(number);
    } else if (name == "--web") {
      config.webRoot = value;
    } else if (name == "--engines") {
      if (!readNumber(value, 1, 64, number)) return bad();
      config.engines = number;
    } else if (name == "--queue") {
      // 0 lets no engine job wait beyond those already running.
      if (!readNumber(value, 0, 10000, number)) return bad();
      config.maxQueued = number;
    } else if (name == "--rate-limit") {
      // 0 turns the per-client limit off.
      if (!readNumber(value, 0, 1000000, number)) return bad();
      config.rateLimitPerMinute = static_cast<unsigned>(number);
    } else if (name == "--engine-timeout") {
      if (!readNumber(value, 500, 600000, number)) return bad();
      config.engineTimeout = std::chrono::milliseconds(number);
    } else if (name == "--request-timeout") {
      if (!readNumber(value, 1, 3600, number)) return bad();
      config.requestTimeout = std::chrono::seconds(number);
    } else if (name == "--header-timeout") {
      if (!readNumber(value, 1, 3600, number)) return bad();
      config.headerTimeout = std::chrono::seconds(number);
    } else if (name == "--stop-grace") {
      if (!readNumber(value, 0, 3600, number)) return bad();
      config.stopGrace = std::chrono::seconds(number);
    } else if (name == "--idle-timeout") {
      if (!readNumber(value, 1, 3600, number)) return bad();
      config.idleTimeout = std::chrono::seconds(number);
    } else if (name == "--client-connections") {
      if (!readNumber(value, 1, 100000, number)) return bad();
      config.clientConnections = number;
    } else if (name == "--client-engines") {
      if (!readNumber(value, 1, 64, number)) return bad();
      // The minimum here is 1, so the "half of the engines" meaning of 0 applies only when the
      // option is left out.
      config.clientEngines = number;
    } else if (name == "--client-work") {
      if (!readNumber(value, 1, 10000000, number)) return bad();
      config.clientWork = static_cast<unsigned>(number);
    } else if (name == "--allowed-host") {
      // Only empty names and names containing a space, slash or tab are rejected; nothing else
      // about the name is checked.
      if (value.empty() || value.find_first_of(" /\t") != std::string::npos) return bad();
      config.allowedHosts.push_back(value);
    } else if (name == "--trusted-proxy") {
      boost::system::error_code error;
      // The error_code overload reports failure instead of throwing. Only a literal IP address
      // passes, never a host name, and the text is kept exactly as given.
      boost::asio::ip::make_address(value, error);
      if (error) return bad();
      config.trustedProxy = value;
    } else if (name == "--coach-url") {
      // Only the scheme is checked here; the rest of the URL is taken as given.
      if (!value.starts_with("http://") && !value.starts_with("https://")) return bad();
      coachUrl = value;
    } else if (name == "--coach-model") {
      if (value.empty()) return bad();
      coachModel = value;
    } else if (name == "--coach-api") {
      if (value != "ollama" && value != "openai") return bad();
      coachApi = value == "ollama" ? ModelApi::Ollama : ModelApi::OpenAi;
    } else if (name == "--coach-api-key-file") {
      // The file is not opened here: it is read after the loop, and only when a coach URL was
      // given.
      coachKeyFile = value;
    } else if (name == "--coach-timeout") {
      if (!readNumber(value, 500, 600000, number)) return bad();
      coachTimeout = std::chrono::milliseconds(number);
    } else if (name == "--chesscom-api") {
      if (!value.starts_with("http://") && !value.starts_with("https://")) return bad();
      config.chesscomApi = value;
    } else if (name == "--chesscom-contact") {
      // The contact ends up in a User-Agent header, so a CR or LF would break the header line.
      if (value.empty() || value.find_first_of("\r\n") != std::string::npos) return bad();
      config.chesscomContact = value;
    } else if (name == "--chesscom-cache") {
      // 0 is allowed, up to one day (86400 s).
      if (!readNumber(value, 0, 24 * 3600, number)) return bad();
      config.chesscomFresh = std::chrono::seconds(number);
    } else if (name == "--max-scans") {
      if (!readNumber(value, 1, 1000, number)) return bad();
      config.maxScans = number;
    } else if (name == "--scan-depth") {
      if (!readNumber(value, 1, 20, number)) return bad();
      config.scanDepth = static_cast<int>(number);
    } else if (name == "--rooms-store") {
      config.rooms.storePath = value;  // empty: rooms in memory only
    } else if (name == "--room-frame-bytes") {
      // From 256 bytes to 1 MiB (1 << 20 = 1048576).
      if (!readNumber(value, 256, 1 << 20, number)) return bad();
      config.rooms.frameBytes = number;
    } else if (name == "--room-messages") {
      if (!readNumber(value, 1, 10000, number)) return bad();
      // The burst is twice the rate: 10 gives 10 messages a second with bursts of up to 20.
      config.rooms.messagesPerSecond = static_cast<double>(number);
      config.rooms.messageBurst = static_cast<double>(number) * 2;
    } else if (name == "--room-connections") {
      if (!readNumber(value, 1, 1000000, number)) return bad();
      config.rooms.connectionsPerAddress = number;
    } else if (name == "--max-rooms") {
      if (!readNumber(value, 1, 10000000, number)) return bad();
      config.rooms.maxRooms = number;
    } else if (name == "--room-spectators") {
      if (!readNumber(value, 0, 100000, number)) return bad();
      config.rooms.spectatorsPerRoom = number;
    } else if (name == "--room-finished-life") {
      // Up to seven days (604800 s); the idle life below uses the same range.
      if (!readNumber(value, 1, 7 * 24 * 3600, number)) return bad();
      config.rooms.finishedRoomLife = std::chrono::seconds(number);
    } else if (name == "--room-idle-life") {
      if (!readNumber(value, 1, 7 * 24 * 3600, number)) return bad();
      config.rooms.idleRoomLife = std::chrono::seconds(number);
    } else {
      return fail("option inconnue : " + name);
    }
  }
  // The coach exists only when --coach-url is given. Otherwise --coach-model, --coach-api, the key
  // file and the timeout are read but have no effect.
  if (!coachUrl.empty()) {
    ModelConfig model{coachApi, coachUrl, coachModel, "", coachTimeout};
    // With no --coach-model, a default model name is picked to match the chosen API.
    if (model.model.empty()) model.model = coachApi == ModelApi::Ollama ? "qwen3.5:9b" : "gpt-4o-mini";
    if (!coachKeyFile.empty()) {
      // The key stays out of the command line, where every user of the machine could read it.
      std::ifstream file(coachKeyFile);
      if (!file) return fail("clé du coach illisible : " + coachKeyFile);
      // Only the first line of the file becomes the key. Trailing whitespace, such as the CR of a
      // CRLF file, is trimmed; leading whitespace is kept, and an empty file gives an empty key.
      std::getline(file, model.apiKey);
      while (!model.apiKey.empty() && std::isspace(static_cast<unsigned char>(model.apiKey.back()))) model.apiKey.pop_back();
    }
    config.coachModel = std::move(model);
  }
  return config;
}

}  // namespace pawnforge::server
