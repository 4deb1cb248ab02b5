// A bare WebKitGTK window for comparison: the built page read from disk at each request, no asset
// table, no bridge. The same document-start script marks the first script and the load event.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "assets.hpp"

namespace {

// Request paths are appended to this directory as they are, so "/index.html" resolves to
// WEB_DIR/index.html.
std::string webDir;

// Uses the monotonic clock, the same one the driver reads before it forks, so a mark's time minus
// the driver's start time gives the elapsed time.
long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Opens the file again on every request, with no cache in this program. An empty path or "/" is
// served as /index.html. On failure, WebKit receives the GError and this function frees it. On
// success, the stream goes to WebKit with length -1 (unknown) and the local reference is dropped.
void onRequest(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  GFile* file = g_file_new_for_path((webDir + path).c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(file, nullptr, &error);
  if (!stream) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    const std::string type(velmora::contentType(path));
    webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), -1, type.c_str());
    g_object_unref(stream);
  }
  g_object_unref(file);
}

// Reads the clock before converting the message, so the cost of conversion is not counted. The
// line "MARK first-script 123456789" is the format the driver parses. Flushing matters because
// stdout is a pipe and would otherwise be buffered.
void onMark(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  const long long at = nowNs();
  char* name = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("MARK %s %lld\n", name, at);
  std::fflush(stdout);
  g_free(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmora-bench-bare WEB_DIR\n");
    return 2;
  }
  webDir = argv[1];
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", onRequest, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "bench");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(onMark), nullptr);
  // The script is injected at document start in the top frame, so 'first-script' is posted before
  // any of the page's own scripts run and 'loaded' is posted on the window load event.
  WebKitUserScript* script = webkit_user_script_new(
      "window.webkit.messageHandlers.bench.postMessage('first-script');"
      "window.addEventListener('load', () => "
      "window.webkit.messageHandlers.bench.postMessage('loaded'));",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
      nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://app/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
