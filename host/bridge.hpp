// The page bridge: the script the page gets, the command dispatch, and which navigations the view
// may follow.
#pragma once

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

// Runs a registered command; any other name is rejected.
Reply dispatch(const std::map<std::string, platform::Command, std::less<>>& commands,
               std::string_view command, std::string_view argsJson);

// True for addresses of the app's own origin (velmora://app/...).
bool isAppUri(std::string_view uri);

enum class Navigation { Allow, OpenExternally, Refuse };
// The app's own pages load in the view; web links the user follows open in the system browser;
// everything else is refused.
Navigation classifyNavigation(std::string_view uri, bool userGesture);

}  // namespace velmora
