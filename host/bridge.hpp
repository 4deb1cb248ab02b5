// The page bridge: the script the page gets, the command dispatch, and which navigations the view
// may follow.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform.hpp"

namespace velmora {

// The document-start script that defines the frozen global bridge object. It posts
// [token, command, JSON text of the arguments] on the message channel; only frames that ran this
// script know the token.
std::string bridgeScript(std::string_view token);

// Whether a message's sender may use the commands: the view shows the app's own origin and the
// message carries this run's token.
bool messageAllowed(std::string_view viewUri, std::string_view token, std::string_view expected);

// Commands take their arguments as JSON text, at most this many bytes of it. The largest export,
// a 1080 x 1080 image or a readable page of a long document, is a few megabytes, which the byte
// list turns into at most four characters a byte: 64 MiB leaves room for files of 16 MiB and more.
// A longer call is refused by the page's bridge before it is sent, and by dispatch before the
// command reads it.
inline constexpr std::size_t kMaxArgumentBytes = std::size_t{64} << 20;
inline constexpr std::string_view kArgumentsTooLarge =
    "arguments too large: a command takes at most 64 MiB of arguments";

// Runs a registered command; any other name, or arguments longer than kMaxArgumentBytes, is
// rejected.
Reply dispatch(const std::map<std::string, platform::Command, std::less<>>& commands,
               std::string_view command, std::string_view argsJson);

// True for addresses of the app's own origin (velmora://app/...).
bool isAppUri(std::string_view uri);

// A script that tells the page a download it started did not reach the Downloads folder: it
// dispatches the window event kDownloadFailedEvent with the detail {name, error}.
std::string downloadFailedScript(std::string_view name, std::string_view error);

enum class Navigation { Allow, OpenExternally, Refuse };
// The app's own pages load in the view; web links the user follows open in the system browser;
// everything else is refused.
Navigation classifyNavigation(std::string_view uri, bool userGesture);

}  // namespace velmora
