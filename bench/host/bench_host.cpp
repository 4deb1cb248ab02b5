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
extern const AssetTable app_assets;
extern const AssetTable bench_pages;  // the benchmark's pages, under /__bench/
}

namespace {

long long now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// {"name": text, "value": number?}: writes "MARK name clock [value]".
velmora::Reply mark(std::string_view args) {
  const long long at = now_ns();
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
      velmora::merge_tables({velmora::app_assets, velmora::bench_pages});
  velmora::platform::ShellConfig config;
  config.assets = assets;
  if (argc > 1) config.start_path = argv[1];
  config.commands.emplace("save_download", velmora::save_download);
  config.commands.emplace("bench_mark", mark);
  config.extra_scripts.push_back(R"JS(
    window.velmoraHost.invoke('bench_mark', { name: 'first-script' });
    window.addEventListener('load', () => window.velmoraHost.invoke('bench_mark', { name: 'loaded' }));
  )JS");
  return velmora::platform::run_shell(config);
}
