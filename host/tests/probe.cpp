// velmora-probe: the host library with test pages and test-only commands, for the end-to-end tests.
// Never installed. The first argument is the page to start on (default: the app's start page).
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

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

// The file chooser dialog on screen, if any.
GtkFileChooser* openChooser() {
  GtkFileChooser* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
      found = GTK_FILE_CHOOSER(w->data);
  }
  g_list_free(windows);
  return found;
}

// Runs `body` on the window's thread and waits for its answer.
template <class Body>
std::string onWindowThread(Body body) {
  struct Call {
    Body body;
    std::promise<std::string> answer;
  } call{std::move(body), {}};
  g_main_context_invoke(
      nullptr,
      +[](gpointer data) -> gboolean {
        auto& c = *static_cast<Call*>(data);
        c.answer.set_value(c.body());
        return G_SOURCE_REMOVE;
      },
      &call);
  return call.answer.get_future().get();
}

// {"names": [file names]}: the open file chooser's filters and, for each name, whether the chosen
// filter shows it: {"filters": [names], "current": name, "shows": {name: bool}}; "none" when no
// chooser is open.
velmora::Reply chooserFilters(std::string_view args) {
  const auto json = nlohmann::json::parse(args, nullptr, false);
  if (!json.is_object() || !json.contains("names") || !json["names"].is_array())
    return {false, "names missing"};
  std::vector<std::string> names;
  for (const auto& n : json["names"])
    if (n.is_string()) names.push_back(n.get<std::string>());
  return {true, onWindowThread([names] {
            GtkFileChooser* chooser = openChooser();
            if (!chooser) return std::string("none");
            nlohmann::json out = {{"filters", nlohmann::json::array()}};
            GSList* filters = gtk_file_chooser_list_filters(chooser);
            for (GSList* f = filters; f; f = f->next)
              out["filters"].push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
            g_slist_free(filters);
            GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
            out["current"] = current ? gtk_file_filter_get_name(current) : "";
            out["shows"] = nlohmann::json::object();
            for (const std::string& name : names) {
              GtkFileFilterInfo info{};
              info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
              info.display_name = name.c_str();
              out["shows"][name] = current && gtk_file_filter_filter(current, &info);
            }
            return out.dump();
          })};
}

// {"path": file}: chooses that file in the open file chooser, as a user would, and confirms.
// Answers "chosen", or what went wrong.
velmora::Reply chooseFile(std::string_view args) {
  const auto json = nlohmann::json::parse(args, nullptr, false);
  if (!json.is_object() || !json.contains("path") || !json["path"].is_string())
    return {false, "path missing"};
  const std::string path = json["path"].get<std::string>();
  const std::string selected = onWindowThread([path] {
    GtkFileChooser* chooser = openChooser();
    if (!chooser) return std::string("no chooser");
    return gtk_file_chooser_select_filename(chooser, path.c_str()) ? std::string()
                                                                   : std::string("not selectable");
  });
  if (!selected.empty()) return {false, selected};
  // The chooser reads the folder in the background; confirm once the file shows as chosen.
  for (int i = 0; i < 100; ++i) {
    const std::string done = onWindowThread([path] {
      GtkFileChooser* chooser = openChooser();
      if (!chooser) return std::string("no chooser");
      char* now = gtk_file_chooser_get_filename(chooser);
      const bool there = now && path == now;
      g_free(now);
      if (!there) return std::string();
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
      return std::string("chosen");
    });
    if (!done.empty()) return {done == "chosen", done};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {false, "the file never showed as chosen"};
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
  config.commands.emplace("test_chooser_filters", chooserFilters);
  config.commands.emplace("test_choose_file", chooseFile);
  return velmora::platform::runShell(config);
}
