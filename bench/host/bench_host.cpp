// The desktop host as the program builds it, plus marks for the benchmark: a document-start script
// reports the first script and the load event; each mark is written with the monotonic clock.
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform.hpp"
#include "save_download.hpp"

namespace velmora {
extern const AssetTable appAssets;
extern const AssetTable benchPages;  // the benchmark's pages, under /__bench/
}  // namespace velmora

namespace {

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// {"name": text, "value": number?}: writes "MARK name clock [value]".
velmora::Reply mark(std::string_view args) {
  const long long at = nowNs();
  const auto json = nlohmann::json::parse(args, nullptr, false);
  if (!json.is_object() || !json.contains("name")) return {false, "name missing"};
  std::string line = "MARK " + json["name"].get<std::string>() + " " + std::to_string(at);
  if (json.contains("value")) line += " " + json["value"].dump();
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return {true, "ok"};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<velmora::Asset> assets =
      velmora::mergeTables({velmora::appAssets, velmora::benchPages});
  velmora::platform::ShellConfig config;
  config.assets = assets;
  if (argc > 1) config.startPath = argv[1];
  config.commands.emplace("save_download", velmora::saveDownload);
  config.commands.emplace("bench_mark", mark);
  config.extraScripts.push_back(R"JS(
    window.velmoraHost.invoke('bench_mark', { name: 'first-script' });
    window.addEventListener('load', () => window.velmoraHost.invoke('bench_mark', { name: 'loaded' }));
  )JS");
  return velmora::platform::runShell(config);
}
