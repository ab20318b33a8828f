// The updater with real minisign signatures (keys made by the minisign tool for each run), a
// feed on a loopback server and a user install in a scratch folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "native/tests/loopback_http_server.h"
#include "service_calls.h"
#include "test_support.h"
#include "updates/minisign.h"
#include "updates/update_manifest.h"
#include "updates/updater_service.h"
#include "updates/user_install.h"

namespace pawnforge::desktop {
namespace {

using pawnforge::testing::CannedAnswer;
using pawnforge::testing::LoopbackHttpServer;
using testing::readText;
using testing::ScratchDir;
using testing::writeText;
namespace fs = std::filesystem;
using nlohmann::json;

// The installed version and the one the served manifest offers; the tests rely on kOffered
// comparing as newer.
constexpr const char* kRunning = "0.5.1";
constexpr const char* kOffered = "0.6.0";

// Runs a shell command and requires exit status 0. A failed ASSERT returns only from sh, not from
// the calling test.
void sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The libsodium length macro counts the trailing NUL. For 3 input bytes it gives 5, and the resize
// below keeps the 4 encoded characters.
std::string base64(const std::string& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);
  return text;
}

// Key pairs, packages and signatures made with the minisign tool, once for the whole suite.
class Feed {
 public:
  // Generates two unprotected key pairs (-W), overwriting old files (-f). It then builds the
  // kOffered package and signs it with the "feed" key.
  Feed() {
    for (const char* name : {"feed", "other"}) {
      sh("minisign -G -W -f -p " + (dir_ / (std::string(name) + ".pub")).string() + " -s " +
         (dir_ / (std::string(name) + ".key")).string() + " >/dev/null");
    }
    package_ = makePackage(kOffered);
    signature_ = sign(package_, "feed", false);
  }
  // Encodes the whole .pub file, comment line included, which is the form UpdaterConfig::publicKey
  // and parsePublicKey take here.
  std::string publicKey(const std::string& name = "feed") const { return base64(readText(dir_ / (name + ".pub"))); }
  const fs::path& package() const { return package_; }
  const std::string& signature() const { return signature_; }

  // A user-install archive of `version`: its folder under .local/lib/pawnforge with a program.
  fs::path makePackage(const std::string& version, bool withProgram = true) const {
    // The "-empty" suffix keeps the package without the program from overwriting the full one of
    // the same version.
    const fs::path tree = dir_ / ("tree-" + version + (withProgram ? "" : "-empty"));
    const fs::path folder = tree / kUserInstallRelativeRoot / version;
    fs::create_directories(folder);
    writeText(folder / "stockfish", "engine " + version);
    if (withProgram) {
      writeText(folder / "pawnforge_desktop", "#!/bin/sh\necho " + version + "\n");
      fs::permissions(folder / "pawnforge_desktop", fs::perms::owner_all);
    }
    const fs::path archive = dir_ / ("pawnforge-" + version + (withProgram ? "" : "-empty") + ".tar.gz");
    // The archive's top entry is .local, so unpacking it at a home folder puts the version folder
    // where a user install keeps its versions.
    sh("tar -czf " + archive.string() + " -C " + tree.string() + " .local");
    return archive;
  }
  // The legacy flag asks minisign for the old non-prehashed format. The trusted comment is fixed,
  // so the tamper case can find and change it.
  std::string sign(const fs::path& file, const std::string& key, bool legacy) const {
    const fs::path out = dir_ / (file.filename().string() + "-" + key + (legacy ? "-legacy" : "") + ".minisig");
    sh("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + (dir_ / (key + ".key")).string() + " -m " +
       file.string() + " -x " + out.string() + " -t 'pawnforge update' >/dev/null");
    return readText(out);
  }
  fs::path path(const std::string& name) const { return dir_ / name; }

 private:
  ScratchDir scratch_;
  // Declared after scratch_, so it is set from a folder that already exists.
  fs::path dir_ = scratch_.path();
  fs::path package_;
  std::string signature_;
};

// The Feed is built on the first call, so key generation and signing run once for every test that
// uses it.
const Feed& feed() {
  static const Feed* shared = new Feed();
  return *shared;
}

TEST(MinisignVerification, AcceptsOnlyTheFeedKeysIntactPrehashedSignature) {
  const Feed& f = feed();
  const auto key = minisign::parsePublicKey(f.publicKey());
  ASSERT_TRUE(key) << key.error();

  const std::string bytes = readText(f.package());
  std::string flipped = bytes;
  // Flips the lowest bit of the middle byte, so the size stays the same while the content changes.
  flipped[flipped.size() / 2] ^= 0x01;
  writeText(f.path("flipped.tar.gz"), flipped);
  writeText(f.path("truncated.tar.gz"), bytes.substr(0, bytes.size() - 100));
  std::string tamperedComment = f.signature();
  // 16 is the length of "pawnforge update"; changing case keeps the length and the layout but no
  // longer matches what was signed.
  tamperedComment.replace(tamperedComment.find("pawnforge update"), 16, "pawnforge UPDATE");

  struct Case {
    const char* name;
    fs::path file;
    std::string signature;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"good package", f.package(), f.signature(), ""},
      {"one flipped byte", f.path("flipped.tar.gz"), f.signature(), "Signature du paquet invalide"},
      {"truncated download", f.path("truncated.tar.gz"), f.signature(), "Signature du paquet invalide"},
      {"another key", f.package(), f.sign(f.package(), "other", false), "Paquet signé par une autre clé"},
      {"legacy signature", f.package(), f.sign(f.package(), "feed", true),
       "Signature refusée : ancien format minisign non haché"},
      {"tampered trusted comment", f.package(), tamperedComment, "Commentaire de confiance de la signature altéré"},
      {"not a signature", f.package(), "untrusted comment: x\nnope\n", "Signature du paquet illisible"},
  };
  for (const Case& c : cases) {
    const auto verified = minisign::verifyFile(*key, c.signature, c.file);
    // An empty expected text means the verification must succeed.
    EXPECT_EQ(verified ? std::string() : verified.error(), c.error) << c.name;
  }
  EXPECT_FALSE(minisign::parsePublicKey(""));
  // A well-formed comment line is not enough: the key line itself must decode.
  EXPECT_FALSE(minisign::parsePublicKey(base64("untrusted comment: x\nRWQnope\n")));
}

// Parts compare numerically, so 10 beats 9, a trailing .0 changes nothing, and a missing part
// counts as lower. Anything that is not dotted digits gives nullopt.
TEST(UpdateManifest, VersionsCompareAsNumbers) {
  EXPECT_EQ(compareVersions("0.10.0", "0.9.9"), 1);
  EXPECT_EQ(compareVersions("0.5.1", "0.5.1.0"), 0);
  EXPECT_EQ(compareVersions("0.5", "0.5.1"), -1);
  EXPECT_EQ(compareVersions("1.0.0-beta", "0.5.1"), std::nullopt);
  EXPECT_EQ(compareVersions("", "0.5.1"), std::nullopt);
  EXPECT_EQ(compareVersions("../../x", "0.5.1"), std::nullopt);
}

// A user install of kRunning in a scratch home, and a feed for it on the loopback.
class UpdaterTest : public ::testing::Test {
 protected:
  // Lays out a user install: root/0.5.1 with a program and an engine, and a `current` link to it.
  // The server then offers 0.6.0 with the real package and its signature.
  void SetUp() override {
    fs::create_directories(root / kRunning);
    writeText(root / kRunning / "pawnforge_desktop", "#!/bin/sh\n");
    fs::permissions(root / kRunning / "pawnforge_desktop", fs::perms::owner_all);
    writeText(root / kRunning / "stockfish", "engine");
    // The link target is relative, so current() reads back the bare version name.
    fs::create_directory_symlink(kRunning, root / "current");
    serveManifest(kOffered, server.url("/pawnforge-0.6.0.tar.gz"), feed().signature());
    server.answer("/pawnforge-0.6.0.tar.gz", {200, readText(feed().package())});
  }

  // The manifest lists one platform, keyed by updatePlatform(). Its signature is the base64 of the
  // whole .minisig text.
  void serveManifest(const std::string& version, const std::string& url, const std::string& signature) {
    const json manifest = {{"version", version},
                           {"notes", "Nouveau bot\nCorrections"},
                           {"pub_date", "2026-12-01T10:00:00Z"},
                           {"platforms", {{std::string(updatePlatform()), {{"url", url}, {"signature", base64(signature)}}}}}};
    server.answer("/updates/latest.json", {200, manifest.dump()});
  }

  UpdaterConfig config() {
    UpdaterConfig c;
    c.endpoint = server.url("/updates/latest.json");
    c.publicKey = feed().publicKey();
    c.currentVersion = kRunning;
    // The install is found from the program path inside the running version folder, as the real
    // program would find it.
    c.install = findUserInstall(root / kRunning / "pawnforge_desktop");
    return c;
  }

  std::string current() const { return fs::read_symlink(root / "current").string(); }

  ScratchDir scratch;
  fs::path root = scratch.path() / "home" / kUserInstallRelativeRoot;
  LoopbackHttpServer server;
  // The shell's data, documents and engine folders all lie in the scratch folder.
  Shell shell{testing::scratchEnvironment(scratch.path(), scratch.path())};
};

TEST_F(UpdaterTest, OffersANewerVersionOnly) {
  UpdaterService updater(config());
  auto offer = updater.check(std::chrono::milliseconds(30000));
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_EQ((*offer)["available"], true);
  EXPECT_EQ((*offer)["version"], kOffered);
  EXPECT_EQ((*offer)["currentVersion"], kRunning);
  EXPECT_EQ((*offer)["body"], "Nouveau bot\nCorrections");
  EXPECT_EQ((*offer)["date"], "2026-12-01T10:00:00Z");
  // The offer carries a numeric rid that download and install take to name this offer.
  EXPECT_TRUE((*offer)["rid"].is_number_unsigned());
  EXPECT_EQ((*offer)["rawJson"]["version"], kOffered);

  // An equal or older version, including 0.4.12 against 0.5.1 where numeric comparison matters,
  // answers null rather than an error.
  for (const char* version : {"0.5.1", "0.5.0", "0.4.12"}) {
    serveManifest(version, server.url("/p.tar.gz"), feed().signature());
    auto none = updater.check(std::chrono::milliseconds(30000));
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->is_null()) << version;
  }
}

TEST_F(UpdaterTest, FeedFaultsFailTheCheck) {
  UpdaterService updater(config());
  server.answer("/updates/latest.json", {200, "<html>not json</html>"});
  auto notJson = updater.check(std::chrono::milliseconds(30000));
  ASSERT_FALSE(notJson);
  EXPECT_EQ(notJson.error(), "Manifeste de mise à jour illisible");

  // The package must come over HTTPS like the manifest, unless both are on the loopback.
  serveManifest(kOffered, "http://updates.example.invalid/p.tar.gz", feed().signature());
  auto plainPackage = updater.check(std::chrono::milliseconds(30000));
  ASSERT_FALSE(plainPackage);
  EXPECT_EQ(plainPackage.error(), "Adresse refusée, HTTPS obligatoire : http://updates.example.invalid/p.tar.gz");

  UpdaterConfig plainFeed = config();
  plainFeed.endpoint = "http://updates.example.invalid/updates/latest.json";
  // A plain HTTP endpoint off the loopback fails the check as well.
  EXPECT_FALSE(UpdaterService(plainFeed).check(std::chrono::milliseconds(30000)));

  UpdaterConfig noKey = config();
  noKey.publicKey = "";
  // An empty public key fails the check.
  EXPECT_FALSE(UpdaterService(noKey).check(std::chrono::milliseconds(30000)));

  UpdaterConfig unreachable = config();
  unreachable.endpoint = "http://127.0.0.1:9/updates/latest.json";
  // An endpoint where nothing answers fails the check instead of hanging; each call here is given
  // a 30 second timeout.
  EXPECT_FALSE(UpdaterService(unreachable).check(std::chrono::milliseconds(30000)));
}

TEST_F(UpdaterTest, NoInAppUpdateWhereTheUserCannotWriteTheInstall) {
  // The request count taken here lets the end of the test show that a check without a user install
  // never contacts the feed.
  const size_t before = server.requests().size();
  // A build tree or a system package: no `current` link beside the program's folder.
  EXPECT_EQ(findUserInstall(scratch.path() / "usr" / "lib" / "pawnforge" / "pawnforge_desktop"), std::nullopt);
  if (::geteuid() != 0) {  // root writes anywhere
    // Without write permission on the versions folder, findUserInstall gives no install; write
    // permission is restored right after.
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(findUserInstall(root / kRunning / "pawnforge_desktop"), std::nullopt);
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
  }
  UpdaterConfig packaged = config();
  packaged.install.reset();
  auto none = UpdaterService(packaged).check(std::chrono::milliseconds(30000));
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->is_null());
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(UpdaterTest, DownloadsInstallsAndSwitchesTheCurrentVersion) {
  UpdaterService updater(config());
  auto offer = updater.check(std::chrono::milliseconds(30000));
  ASSERT_TRUE(offer) << offer.error();
  std::vector<json> events;
  // Each progress event is collected, so their order and sizes can be checked against the package
  // file.
  auto bytes = updater.download((*offer)["rid"], [&](const json& event) { events.push_back(event); });
  ASSERT_TRUE(bytes) << bytes.error();

  const uint64_t size = fs::file_size(feed().package());
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), json({{"event", "Started"}, {"data", {{"contentLength", size}}}}));
  EXPECT_EQ(events.back(), json({{"event", "Finished"}}));
  uint64_t sum = 0;
  // Skips the first and last events; every event between them must be Progress, and their chunk
  // lengths must add up to the file size.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    sum += events[i]["data"]["chunkLength"].get<uint64_t>();
  }
  EXPECT_EQ(sum, size);

  // install is given the shell's engine so it can mark it as updating.
  auto installed = updater.install((*offer)["rid"], *bytes, shell.engine);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(current(), kOffered);
  EXPECT_EQ(readText(root / "current" / "pawnforge_desktop"), "#!/bin/sh\necho 0.6.0\n");
  EXPECT_TRUE(fs::exists(root / kRunning / "pawnforge_desktop"));  // still running until the restart
  EXPECT_EQ(updater.restartTarget(), root / "current" / "pawnforge_desktop");
  // The downloads folder stays after the install, but the package in it is gone.
  EXPECT_EQ(testing::fileNames(root), (std::vector<std::string>{".downloads", "0.5.1", "0.6.0", "current"}));
  EXPECT_TRUE(fs::is_empty(root / ".downloads"));

  // Until the restart, no engine starts from the replaced files.
  auto analysis = engineAnalyze(shell, "8/8/8/8/8/8/8/K6k w - - 0 1", 1, 1);
  ASSERT_FALSE(analysis);
  EXPECT_EQ(analysis.error(), kEngineUpdating);
}

TEST_F(UpdaterTest, ATamperedPackageLeavesTheRunningVersionAndCanBeRetried) {
  std::string tampered = readText(feed().package());
  // Flips one bit of a byte a third of the way in. The download still succeeds, since the
  // signature is checked only when installing.
  tampered[tampered.size() / 3] ^= 0x20;
  server.answer("/pawnforge-0.6.0.tar.gz", {200, tampered});
  UpdaterService updater(config());
  auto offer = updater.check(std::chrono::milliseconds(30000));
  ASSERT_TRUE(offer) << offer.error();
  auto bytes = updater.download((*offer)["rid"], [](const json&) {});
  ASSERT_TRUE(bytes) << bytes.error();
  auto refused = updater.install((*offer)["rid"], *bytes, shell.engine);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Signature du paquet invalide");
  EXPECT_EQ(current(), kRunning);
  EXPECT_FALSE(fs::exists(root / kOffered));
  // A refused install leaves the engine unmarked and offers no restart.
  EXPECT_FALSE(shell.engine.updating);
  EXPECT_EQ(updater.restartTarget(), std::nullopt);

  // The feed mended, the same offer downloads again and installs.
  server.answer("/pawnforge-0.6.0.tar.gz", {200, readText(feed().package())});
  // Releases the first download by its handle before fetching again with the same rid.
  EXPECT_TRUE(updater.close(*bytes));
  auto again = updater.download((*offer)["rid"], [](const json&) {});
  ASSERT_TRUE(again) << again.error();
  auto installed = updater.install((*offer)["rid"], *again, shell.engine);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(current(), kOffered);
}

TEST_F(UpdaterTest, ACutDownloadAndAPackageWithoutTheProgramInstallNothing) {
  const std::string package = readText(feed().package());
  // The server stops after half the body, so the download must fail and leave nothing in the
  // downloads folder.
  server.answer("/pawnforge-0.6.0.tar.gz", {.body = package, .cutAfter = package.size() / 2});
  UpdaterService updater(config());
  auto offer = updater.check(std::chrono::milliseconds(30000));
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_FALSE(updater.download((*offer)["rid"], [](const json&) {}));
  EXPECT_TRUE(fs::is_empty(root / ".downloads"));

  // Correctly signed, yet without the program: refused after unpacking, nothing left behind.
  const fs::path empty = feed().makePackage(kOffered, false);
  serveManifest(kOffered, server.url("/empty.tar.gz"), feed().sign(empty, "feed", false));
  server.answer("/empty.tar.gz", {200, readText(empty)});
  auto emptyOffer = updater.check(std::chrono::milliseconds(30000));
  ASSERT_TRUE(emptyOffer) << emptyOffer.error();
  auto bytes = updater.download((*emptyOffer)["rid"], [](const json&) {});
  ASSERT_TRUE(bytes) << bytes.error();
  auto refused = updater.install((*emptyOffer)["rid"], *bytes, shell.engine);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Paquet de mise à jour incomplet : pawnforge_desktop 0.6.0 absent");
  EXPECT_EQ(current(), kRunning);
  EXPECT_EQ(testing::fileNames(root), (std::vector<std::string>{".downloads", "0.5.1", "current"}));
}

// An install killed at any moment leaves `current` naming a whole version, the old one or the
// new one, and the next install finishes the job.
TEST_F(UpdaterTest, AnInstallKilledAtAnyPointLeavesAWholeCurrentVersion) {
  // One uninterrupted install is timed, then undone by removing the new folder and pointing
  // `current` back at the running version.
  const UserInstall install = *findUserInstall(root / kRunning / "pawnforge_desktop");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(installVersion(install, feed().package(), kOffered));
  const auto duration = std::chrono::steady_clock::now() - started;
  fs::remove_all(root / kOffered);
  fs::remove(root / "current");
  fs::create_directory_symlink(kRunning, root / "current");

  // Runs 13 times, killing the child after i/12 of the measured time: at once for i = 0, and after
  // about the full duration for i = 12.
  constexpr int kKills = 12;
  for (int i = 0; i <= kKills; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      installVersion(install, feed().package(), kOffered);
      // _Exit skips exit handlers and static destructors in the child, so the parent's shared
      // state is left alone.
      std::_Exit(0);
    }
    std::this_thread::sleep_for(duration * i / kKills);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = current();
    // Whatever the moment of the kill, `current` names one of the two versions and holds both its
    // program and its engine.
    ASSERT_TRUE(now == kRunning || now == kOffered) << now;
    EXPECT_TRUE(fs::exists(root / now / "pawnforge_desktop")) << "kill " << i;
    EXPECT_TRUE(fs::exists(root / now / "stockfish")) << "kill " << i;
  }
  // A last full install after the killed ones succeeds and leaves only the two versions and the
  // link. No downloads folder exists here, because installVersion was called directly.
  ASSERT_TRUE(installVersion(install, feed().package(), kOffered));
  EXPECT_EQ(current(), kOffered);
  EXPECT_EQ(testing::fileNames(root), (std::vector<std::string>{"0.5.1", "0.6.0", "current"}));
}

TEST(ServiceCalls, ArgumentsAreCheckedBeforeTheServiceRuns) {
  ScratchDir scratch;
  Shell shell{testing::scratchEnvironment(scratch.path(), scratch.path())};
  // A default UpdaterConfig has no user install, so the check below answers null without using the
  // network.
  Services services{UpdaterConfig{}};
  std::vector<fs::path> restarts;
  services.runningProgram = "/opt/pawnforge/pawnforge_desktop";
  services.restart = [&](const fs::path& program) -> ServiceOutcome {
    restarts.push_back(program);
    return json(nullptr);
  };
  // One opener never gives a channel. The other gives one only when channelId accepts the
  // argument.
  const ChannelOpener noChannel = [](const json&) { return std::shared_ptr<PageChannel>(); };
  const ChannelOpener recording = [](const json& argument) {
    return channelId(argument) ? std::make_shared<PageChannel>([](const json&) {}) : nullptr;
  };

  // Command names are matched exactly, so "Check" with a capital is unknown.
  auto unknown = prepareServiceCall(shell, services, "plugin:updater|Check", json::object(), noChannel);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "command plugin:updater|Check not found");
  // Download needs onEvent, and it must be a channel reference; "x" is refused while
  // "__CHANNEL__:3" opens a channel.
  EXPECT_FALSE(prepareServiceCall(shell, services, "plugin:updater|download", {{"rid", 1}}, recording));
  EXPECT_FALSE(prepareServiceCall(shell, services, "plugin:updater|download", {{"rid", 1}, {"onEvent", "x"}}, recording));
  EXPECT_TRUE(prepareServiceCall(shell, services, "plugin:updater|download", {{"rid", 1}, {"onEvent", "__CHANNEL__:3"}},
                                 recording));
  EXPECT_FALSE(prepareServiceCall(shell, services, "plugin:updater|install", {{"updateRid", 1}}, noChannel));
  // A negative rid is refused before the service runs.
  EXPECT_FALSE(prepareServiceCall(shell, services, "plugin:resources|close", {{"rid", -1}}, noChannel));
  // The timeout must be a number; the string "30000" is refused.
  EXPECT_FALSE(prepareServiceCall(shell, services, "plugin:updater|check", {{"timeout", "30000"}}, noChannel));

  // No user install: the check answers none; a restart without an update restarts the same program.
  auto check = prepareServiceCall(shell, services, "plugin:updater|check", {{"timeout", 30000}}, noChannel);
  ASSERT_TRUE(check);
  auto none = runCommandTask(*check);
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->is_null());
  auto restart = prepareServiceCall(shell, services, "plugin:process|restart", json::object(), noChannel);
  ASSERT_TRUE(restart);
  EXPECT_TRUE(runCommandTask(*restart));
  EXPECT_EQ(restarts, std::vector<fs::path>{"/opt/pawnforge/pawnforge_desktop"});
}

// Each sent message gets the next index. The first end adds a final frame with end true; a second
// end and any later send add nothing.
TEST(PageChannels, FramesAreNumberedAndEndOnce) {
  std::vector<json> frames;
  PageChannel channel([&](const json& frame) { frames.push_back(frame); });
  channel.send({{"event", "Started"}});
  channel.send({{"event", "Finished"}});
  channel.end();
  channel.end();
  channel.send({{"event", "late"}});
  EXPECT_EQ(frames, (std::vector<json>{{{"index", 0}, {"message", {{"event", "Started"}}}},
                                       {{"index", 1}, {"message", {{"event", "Finished"}}}},
                                       {{"index", 2}, {"end", true}}}));
  // The id is the decimal number after the prefix. An empty or non-numeric tail, or a value that
  // is not a string, gives nullopt.
  EXPECT_EQ(channelId("__CHANNEL__:12"), 12u);
  EXPECT_EQ(channelId("__CHANNEL__:"), std::nullopt);
  EXPECT_EQ(channelId("__CHANNEL__:1x"), std::nullopt);
  EXPECT_EQ(channelId(12), std::nullopt);
}

}  // namespace
}  // namespace pawnforge::desktop
