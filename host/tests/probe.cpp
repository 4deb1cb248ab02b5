// velmora-probe: the host library with test pages and test-only commands, for the end-to-end tests.
// Never installed. The first argument is the page to start on (default: the app's start page).
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <future>
#include <string>

#include "platform.hpp"
#include "save_download.hpp"

namespace velmora {
extern const AssetTable appAssets;
extern const AssetTable probePages;  // the test pages, under /__test/
}  // namespace velmora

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

// Answers "yes" once a print dialog is on screen, "no" otherwise. Asks the window's thread.
velmora::Reply printDialogShown(std::string_view) {
  std::promise<bool> answer;
  g_main_context_invoke(
      nullptr,
      +[](gpointer data) -> gboolean {
        bool shown = false;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
          if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            shown = true;
        }
        g_list_free(windows);
        static_cast<std::promise<bool>*>(data)->set_value(shown);
        return G_SOURCE_REMOVE;
      },
      &answer);
  return {true, answer.get_future().get() ? "yes" : "no"};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<velmora::Asset> assets =
      velmora::mergeTables({velmora::appAssets, velmora::probePages});
  velmora::platform::ShellConfig config;
  config.assets = assets;
  if (argc > 1) config.startPath = argv[1];
  config.commands.emplace("save_download", velmora::saveDownload);
  config.commands.emplace("test_report", report);
  config.commands.emplace("test_quit", quit);
  config.commands.emplace("test_print_dialog_shown", printDialogShown);
  return velmora::platform::runShell(config);
}
