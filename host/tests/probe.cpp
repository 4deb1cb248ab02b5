// velmora-probe: the host library with test pages and test-only commands, for the end-to-end tests.
// Never installed. The first argument is the page to start on (default: the app's start page).
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "platform.hpp"
#include "save_download.hpp"

namespace velmora {
extern const AssetTable probe_assets;
}

namespace {

// {"line": text}: writes the text as one line on standard output.
velmora::Reply report(std::string_view args) {
  const auto json = nlohmann::json::parse(args, nullptr, false);
  if (!json.is_object() || !json.contains("line") || !json["line"].is_string()) {
    return {false, "line missing"};
  }
  const std::string line = json["line"].get<std::string>() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return {true, "ok"};
}

// Closes every window the way the user would.
velmora::Reply quit(std::string_view) {
  g_idle_add(
      +[](gpointer) -> gboolean {
        GApplication* app = g_application_get_default();
        for (GList* w = gtk_application_get_windows(GTK_APPLICATION(app)); w; w = w->next) {
          gtk_window_close(GTK_WINDOW(w->data));
        }
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return {true, "ok"};
}

}  // namespace

int main(int argc, char** argv) {
  velmora::platform::ShellConfig config;
  config.assets = velmora::probe_assets;
  if (argc > 1) config.start_path = argv[1];
  config.commands.emplace("save_download", velmora::save_download);
  config.commands.emplace("test_report", report);
  config.commands.emplace("test_quit", quit);
  return velmora::platform::run_shell(config);
}
