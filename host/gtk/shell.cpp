// The window shell on GTK 3 and WebKitGTK: one application window holding the web view, the page
// served from the asset table under the app's own scheme, the page bridge and printing.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../bridge.hpp"
#include "../file_chooser.hpp"
#include "../painting.hpp"
#include "../platform.hpp"
#include "../save_download.hpp"

namespace velmora::platform {

namespace {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFree>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

constexpr int kShellFailed = 101;

struct Shell {
  const ShellConfig& config;
  std::string token;
  std::string startUri;
  GtkApplication* app = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  int status = 0;
};

std::string randomToken() {
  std::random_device rd;
  std::string token;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += kHex[rd() & 15];
  return token;
}

void fail(Shell& shell, const std::string& why) {
  std::fprintf(stderr, "velmora: %s\n", why.c_str());
  shell.status = kShellFailed;
  g_application_quit(G_APPLICATION(shell.app));
}

// Page requests: every address of the app's origin is answered from the asset table.
void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto refuse = [request](const char* why) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why));
    webkit_uri_scheme_request_finish_error(request, error.get());
  };
  if (!uri || !isAppUri(uri)) return refuse("not an address of this program");
  const char* rawPath = webkit_uri_scheme_request_get_path(request);
  const auto path = percentDecode(rawPath ? rawPath : "");
  const Asset* asset = resolveAsset(shell.config.assets, path ? *path : std::string("/"));
  if (!asset) return refuse("not found");
  auto bytes = decodeAsset(*asset);
  if (!bytes) return refuse("damaged entry");

  auto owned = std::make_unique<std::vector<unsigned char>>(std::move(*bytes));
  const std::size_t size = owned->size();
  const unsigned char* start = owned->data();
  GBytes* body = g_bytes_new_with_free_func(
      start, size, [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); },
      owned.release());
  GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  g_bytes_unref(body);

  GRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  const std::string type(contentType(asset->path));
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string csp(kContentSecurityPolicy);
  soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A command from the page, run on a worker thread and answered on the window's thread.
struct CommandJob {
  const ShellConfig* config = nullptr;
  std::string command;
  std::string args;
  Reply reply{false, {}};
  WebKitScriptMessageReply* messageReply = nullptr;
  GRef<JSCContext> context;
  GApplication* app = nullptr;

  CommandJob() = default;
  CommandJob(const CommandJob&) = delete;
  CommandJob& operator=(const CommandJob&) = delete;
  ~CommandJob() {
    if (messageReply) webkit_script_message_reply_unref(messageReply);
  }
};

void runCommand(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& job = *static_cast<CommandJob*>(data);
  job.reply = dispatch(job.config->commands, job.command, job.args);
  g_task_return_boolean(task, TRUE);
}

void commandDone(GObject*, GAsyncResult* result, gpointer) {
  auto& job = *static_cast<CommandJob*>(g_task_get_task_data(G_TASK(result)));
  if (job.reply.ok) {
    GRef<JSCValue> value(jsc_value_new_string(job.context.get(), job.reply.text.c_str()));
    webkit_script_message_reply_return_value(job.messageReply, value.get());
  } else {
    webkit_script_message_reply_return_error_message(job.messageReply, job.reply.text.c_str());
  }
  g_application_release(job.app);
}

std::optional<std::string> stringAt(JSCValue* array, unsigned index) {
  GRef<JSCValue> item(jsc_value_object_get_property_at_index(array, index));
  if (!item || !jsc_value_is_string(item.get())) return std::nullopt;
  GChars text(jsc_value_to_string(item.get()));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const char* viewUri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
  std::optional<std::string> token, command, args;
  // The token first: only the bridge script knows it, and the bridge never sends arguments longer
  // than kMaxArgumentBytes, so nothing longer is copied out of the page.
  if (jsc_value_is_array(value)) {
    GRef<JSCValue> length(jsc_value_object_get_property(value, "length"));
    if (length && jsc_value_to_int32(length.get()) == 3) token = stringAt(value, 0);
  }
  if (token && messageAllowed(viewUri ? viewUri : "", *token, shell.token)) {
    command = stringAt(value, 1);
    args = stringAt(value, 2);
  }
  if (!command || !args) {
    webkit_script_message_reply_return_error_message(reply, "message refused");
    return TRUE;
  }
  auto job = std::make_unique<CommandJob>();
  job->config = &shell.config;
  job->command = std::move(*command);
  job->args = std::move(*args);
  job->messageReply = webkit_script_message_reply_ref(reply);
  job->context.reset(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
  job->app = G_APPLICATION(shell.app);
  // A save under way finishes before the program ends.
  g_application_hold(G_APPLICATION(shell.app));
  GRef<GTask> task(g_task_new(nullptr, nullptr, commandDone, nullptr));
  g_task_set_task_data(task.get(), job.release(),
                       [](gpointer p) { delete static_cast<CommandJob*>(p); });
  g_task_run_in_thread(task.get(), runCommand);
  return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: show what the view can show, download the rest
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  switch (classifyNavigation(uri ? uri : "", webkit_navigation_action_is_user_gesture(action))) {
    case Navigation::Allow:
      if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);  // one window only
      }
      break;
    case Navigation::OpenExternally:
      webkit_policy_decision_ignore(decision);
      gtk_show_uri_on_window(GTK_WINDOW(shell.window), uri, GDK_CURRENT_TIME, nullptr);
      break;
    case Navigation::Refuse: webkit_policy_decision_ignore(decision); break;
  }
  return TRUE;
}

// Tells the page that started a download that it did not reach the Downloads folder.
void reportDownloadFailed(WebKitDownload* download, std::string_view name, std::string_view error) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  const std::string script = downloadFailedScript(name, error);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// Where a page-started download goes. The web view names files in UTF-8 only, so a file whose
// real path is not valid UTF-8 is written to a staging file first and moved into place at the end.
struct DownloadPlace {
  std::string name;                // the name the page asked for
  std::filesystem::path reserved;  // the file reserved in the Downloads folder
  std::filesystem::path staged;    // empty when the web view writes to `reserved` itself
  bool reported = false;           // the page has been told of a failure
};

DownloadPlace* placeOf(WebKitDownload* download) {
  return static_cast<DownloadPlace*>(g_object_get_data(G_OBJECT(download), "velmora-place"));
}

void refuseDownload(WebKitDownload* download, DownloadPlace& place, std::string_view error) {
  reportDownloadFailed(download, place.name, error);
  place.reported = true;
  webkit_download_cancel(download);
}

// Downloads the page starts itself (links with a download attribute) take a free name in the
// Downloads folder, numbered like the saves of the bridge, and never replace a file. A refusal is
// reported to the page.
gboolean onDecideDestination(WebKitDownload* download, const char* suggested, gpointer) {
  auto owned = std::make_unique<DownloadPlace>();
  DownloadPlace& place = *owned;
  place.name = suggested ? suggested : "";
  g_object_set_data_full(G_OBJECT(download), "velmora-place", owned.release(),
                         [](gpointer p) { delete static_cast<DownloadPlace*>(p); });
  const auto folder = downloadsFolder();
  SaveResult reserved =
      folder ? saveFileInto(*folder, place.name, {}) : SaveResult{false, {}, "unknown path"};
  if (!reserved.ok) {
    refuseDownload(download, place, reserved.error);
    return TRUE;
  }
  place.reserved = std::move(reserved.path);
  std::filesystem::path target = place.reserved;
  if (const std::string text = target.string(); toValidUtf8(text) != text) {
    const auto staging = createStagingFile();
    if (!staging) {
      refuseDownload(download, place, "no staging file for a folder named in another encoding");
      return TRUE;
    }
    place.staged = target = *staging;
  }
  GChars uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
  if (!uri) {
    refuseDownload(download, place, "the path is not a file address");
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, TRUE);  // the empty file just reserved
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void onDownloadFinished(WebKitDownload* download, gpointer) {
  DownloadPlace* place = placeOf(download);
  if (!place || place->staged.empty() || place->reported) return;
  const std::string error = moveOnto(place->staged, place->reserved);
  if (!error.empty()) reportDownloadFailed(download, place->name, error);
}

// A download that stops after its file was reserved (the disk is full, the folder went away) is
// reported too; the reserved file stays, as a failed save_download leaves it.
void onDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
  DownloadPlace* place = placeOf(download);
  if (place && !place->staged.empty()) {
    std::error_code ignored;
    std::filesystem::remove(place->staged, ignored);
  }
  if (place && place->reported) return;
  if (place) place->reported = true;
  reportDownloadFailed(download, place ? place->name : std::string(),
                       error ? error->message : "the download failed");
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(onDownloadFinished), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onDownloadFailed), nullptr);
}

// A page's file input asks for the chooser. The input's accept attribute (remembered in the
// chooser world when the input was clicked) becomes the chooser's filter, each extension in any
// letter case, beside "All files". Without one, the web view's own MIME type filter, if any.
struct ChooserJob {
  Shell* shell = nullptr;
  GRef<WebKitFileChooserRequest> request;
};

void onChooserResponse(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
  WebKitFileChooserRequest* request = job->request.get();
  GSList* files = response == GTK_RESPONSE_ACCEPT
                      ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog))
                      : nullptr;
  if (files) {
    std::vector<const char*> names;
    for (GSList* f = files; f; f = f->next) names.push_back(static_cast<const char*>(f->data));
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, names.data());
    g_slist_free_full(files, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(dialog);
}

void showChooser(std::unique_ptr<ChooserJob> job, std::string_view accept) {
  Shell& shell = *job->shell;
  WebKitFileChooserRequest* request = job->request.get();
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(nullptr, shell.window ? GTK_WINDOW(shell.window) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser,
                                       webkit_file_chooser_request_get_select_multiple(request));
  const ChooserFilter rules = chooserFilter(accept);
  if (!rules.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, rules.name.c_str());
    for (const std::string& p : rules.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    for (const std::string& m : rules.mimeTypes) gtk_file_filter_add_mime_type(filter, m.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
    gtk_file_chooser_set_filter(chooser, filter);
  } else if (GtkFileFilter* own = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_chooser_set_filter(chooser, own);
  }
  g_signal_connect(native, "response", G_CALLBACK(onChooserResponse), job.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void onChooserAccept(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
  GError* raw = nullptr;
  GRef<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  std::string accept;
  if (value && jsc_value_is_string(value.get())) {
    GChars text(jsc_value_to_string(value.get()));
    if (text) accept = text.get();
  }
  showChooser(std::move(job), accept);
}

gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  auto job = std::make_unique<ChooserJob>();
  job->shell = static_cast<Shell*>(data);
  job->request.reset(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)));
  const std::string expression(kChooserAcceptExpression), world(kChooserWorld);
  webkit_web_view_evaluate_javascript(view, expression.c_str(), -1, world.c_str(), nullptr, nullptr,
                                      onChooserAccept, job.release());
  return TRUE;
}

// The page's print request: the system print dialog, shown without a nested main loop so that
// closing the window still ends the program.
struct PrintJob {
  GRef<WebKitPrintOperation> operation;
};

void onPrintResponse(GtkDialog* dialog, int response, gpointer data) {
  auto& job = *static_cast<PrintJob*>(data);
  if (response == GTK_RESPONSE_OK) {
    GtkPrintUnixDialog* printDialog = GTK_PRINT_UNIX_DIALOG(dialog);
    GRef<GtkPrintSettings> settings(gtk_print_unix_dialog_get_settings(printDialog));
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(printDialog)) {
      gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
    }
    webkit_print_operation_set_print_settings(job.operation.get(), settings.get());
    webkit_print_operation_set_page_setup(job.operation.get(),
                                          gtk_print_unix_dialog_get_page_setup(printDialog));
    webkit_print_operation_print(job.operation.get());
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, GTK_WINDOW(shell.window));
  GtkPrintUnixDialog* printDialog = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(
      printDialog,
      static_cast<GtkPrintCapabilities>(
          GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
          GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
          GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_SCALE));
  gtk_print_unix_dialog_set_embed_page_setup(printDialog, TRUE);
  if (GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation)) {
    gtk_print_unix_dialog_set_settings(printDialog, settings);
  }
  if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation)) {
    gtk_print_unix_dialog_set_page_setup(printDialog, setup);
  }
  // Not modal: GTK drops the delete event of a window that a modal dialog grabs, so closing the
  // window would be ignored while the dialog is open. The dialog goes with its window.
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto job = std::make_unique<PrintJob>();
  g_object_ref(operation);
  job->operation.reset(operation);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(onPrintResponse), job.release(),
      [](gpointer p, GClosure*) { delete static_cast<PrintJob*>(p); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
  return TRUE;
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  fail(*static_cast<Shell*>(data), reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                       ? "the web view ran out of memory"
                                       : "the web view's process ended unexpectedly");
}

// A fatal error inside the toolkit or the web view (for example, a helper process that cannot be
// started) ends the program as a failed shell rather than with a crash.
GLogWriterOutput onLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  const GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
  if (level & G_LOG_LEVEL_ERROR) {
    std::fprintf(stderr, "velmora: the window shell stopped on an internal error\n");
    std::fflush(stderr);
    std::_Exit(kShellFailed);
  }
  return written;
}

gboolean onStopSignal(gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_widget_destroy(shell.window);
  g_application_quit(G_APPLICATION(shell.app));
  return G_SOURCE_CONTINUE;
}

// A file descriptor closed when it goes away.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Takes an exclusive lock on the profile's lock file, held for the life of the process. None when
// another process holds it. When no lock file can be made the profile is not locked; the web view
// then reports what is wrong with the folder.
std::optional<UniqueFd> lockProfile() {
  GChars dir(g_build_filename(g_get_user_data_dir(), std::string(kProgramName).c_str(), nullptr));
  g_mkdir_with_parents(dir.get(), 0700);
  GChars path(g_build_filename(dir.get(), "instance.lock", nullptr));
  UniqueFd fd(open(path.get(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (fd && flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return std::nullopt;
  return fd;
}

WebKitWebContext* buildContext(Shell& shell) {
  const std::string name(kProgramName);
  GChars dataDir(g_build_filename(g_get_user_data_dir(), name.c_str(), nullptr));
  GChars cacheDir(g_build_filename(g_get_user_cache_dir(), name.c_str(), nullptr));
  GRef<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", dataDir.get(), "base-cache-directory", cacheDir.get(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  const std::string scheme(kScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), onSchemeRequest, &shell, nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), &shell);
  return context;
}

void buildWindow(Shell& shell) {
  GRef<WebKitWebContext> context(buildContext(shell));

  GRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const std::string channel(kMessageChannel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                         channel.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + channel;
  g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(onMessage), &shell);
  const std::string bridge = bridgeScript(shell.token);
  const std::string pattern = std::string(kOrigin) + "/*";
  const char* const allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  const std::string world(kChooserWorld), watch(chooserWatchScript());
  WebKitUserScript* chooser = webkit_user_script_new_for_world(
      watch.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow, nullptr);
  webkit_user_content_manager_add_script(content.get(), chooser);
  webkit_user_script_unref(chooser);
  for (const std::string& extra : shell.config.extraScripts) {
    WebKitUserScript* s =
        webkit_user_script_new(extra.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content.get(), s);
    webkit_user_script_unref(s);
  }

  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "user-content-manager", content.get(), nullptr));
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(onDecidePolicy), &shell);
  g_signal_connect(shell.view, "print", G_CALLBACK(onPrint), &shell);
  g_signal_connect(shell.view, "run-file-chooser", G_CALLBACK(onRunFileChooser), &shell);
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated),
                   &shell);

  const WindowConfig& w = shell.config.window;
  shell.window = gtk_application_window_new(shell.app);
  GtkWindow* window = GTK_WINDOW(shell.window);
  const std::string title(w.title), role(w.label);
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_role(window, role.c_str());
  gtk_window_set_default_size(window, w.width, w.height);
  gtk_window_set_resizable(window, TRUE);
  gtk_widget_set_size_request(GTK_WIDGET(shell.view), w.minWidth, w.minHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto& s = *static_cast<Shell*>(data);
                     s.window = nullptr;
                     s.view = nullptr;
                   }),
                   &shell);

  webkit_web_view_load_uri(shell.view, shell.startUri.c_str());
  gtk_widget_show_all(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
  gtk_window_present(window);
}

void onActivate(GtkApplication*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  // A second launch lands here in the first process: show the window that is already open.
  if (shell.window) {
    gtk_window_present(GTK_WINDOW(shell.window));
    return;
  }
  buildWindow(shell);
}

}  // namespace

int runShell(const ShellConfig& config) {
  const std::string program(kProgramName), product(kProductName), appId(kAppId);
  g_log_set_writer_func(onLog, nullptr, nullptr);
  g_set_prgname(program.c_str());
  g_set_application_name(product.c_str());
  choosePainting();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "velmora: cannot open a window: no display is available\n");
    return kShellFailed;
  }
  Shell shell{config, randomToken(), std::string(kOrigin) + config.startPath};
  GRef<GtkApplication> app(gtk_application_new(appId.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  shell.app = app.get();
  g_signal_connect(app.get(), "activate", G_CALLBACK(onActivate), &shell);

  GError* rawError = nullptr;
  if (!g_application_register(G_APPLICATION(app.get()), nullptr, &rawError)) {
    GErrorPtr error(rawError);
    std::fprintf(stderr, "velmora: cannot start: %s\n", error ? error->message : "unknown error");
    return kShellFailed;
  }
  // The first instance holds the profile. Without a session bus (or on another one) a second
  // instance cannot hand over to it, and must not open a second writer on the same storage.
  std::optional<UniqueFd> profileLock;
  if (!g_application_get_is_remote(G_APPLICATION(app.get()))) {
    profileLock = lockProfile();
    if (!profileLock) {
      std::fprintf(stderr, "velmora: cannot start: Velmora is already open for this user\n");
      return kShellFailed;
    }
  }
  const guint sigint = g_unix_signal_add(SIGINT, onStopSignal, &shell);
  const guint sigterm = g_unix_signal_add(SIGTERM, onStopSignal, &shell);
  const int status = g_application_run(G_APPLICATION(app.get()), 0, nullptr);
  g_source_remove(sigint);
  g_source_remove(sigterm);
  if (shell.window) gtk_widget_destroy(shell.window);
  return shell.status != 0 ? shell.status : status;
}

}  // namespace velmora::platform
