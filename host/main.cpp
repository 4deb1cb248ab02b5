// velmora: the desktop program. One window showing the page compiled into the executable.
#include "platform.hpp"
#include "save_download.hpp"

namespace velmora {
extern const AssetTable appAssets;
}

int main() {
  velmora::platform::ShellConfig config;
  config.assets = velmora::appAssets;
  config.commands.emplace("save_download", velmora::saveDownload);
  return velmora::platform::runShell(config);
}
