// velmora: the desktop program. One window showing the page compiled into the executable.
#include "platform.hpp"
#include "save_download.hpp"

namespace velmora {
extern const AssetTable app_assets;
}

int main() {
  velmora::platform::ShellConfig config;
  config.assets = velmora::app_assets;
  config.commands.emplace("save_download", velmora::save_download);
  return velmora::platform::run_shell(config);
}
