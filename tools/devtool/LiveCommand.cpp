// kestrune-devtool live-stats and agent-usage: the live readers on a given file tree.
#include <iostream>

#include "platform/Clock.h"
#include "platform/linux/ProcSystemMeters.h"
#include "services/AgentUsageReaders.h"
#include "testing/MemorySettingsStore.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int liveStatsCommand(const Args& given) {
  Args args = given;
  // takeOption writes a value only when it finds the option, so these defaults stay for an option
  // not given.
  std::string root = "/", disk = "/";
  takeOption(args, "--root", root);
  takeOption(args, "--disk", disk);
  // Found options are already erased, so any word still here is unexpected. A last "--root"
  // without a value also stays behind and leads to the usage text.
  if (!args.empty()) {
    std::cerr << "usage: kestrune-devtool live-stats [--root DIR] [--disk PATH]\n";
    return 2;
  }
  const platform::ProcSystemMeters meters(root, disk);
  // A reading that is not available leaves its key out instead of writing null. With none at all
  // the output is an empty object, still with status 0.
  Json out = Json::object();
  if (auto ticks = meters.cpuTicks()) out["ticks"] = *ticks;
  if (auto mem = meters.memoryUsed()) out["mem"] = *mem;
  if (auto battery = meters.battery()) {
    out["battery"] = battery->level;
    out["charging"] = battery->charging;
  }
  if (auto used = meters.diskUsed()) out["disk"] = *used;
  std::cout << out.dump() << "\n";
  return 0;
}

int agentUsageCommand(const Args& given) {
  Args args = given;
  std::string home, usageFile;
  // The home folder is required, while the usage file may be missing and is then passed on as an
  // empty path.
  if (!takeOption(args, "--home", home)) {
    std::cerr << "usage: kestrune-devtool agent-usage --home DIR [--usage-file FILE]\n";
    return 2;
  }
  takeOption(args, "--usage-file", usageFile);
  if (!args.empty()) {
    std::cerr << "usage: kestrune-devtool agent-usage --home DIR [--usage-file FILE]\n";
    return 2;
  }
  // No consent is stored here, so the endpoint is never asked.
  platform::MemorySettingsStore settings;
  AgentUsageCollector collector({home, usageFile, {}}, settings, platform::SystemClock::shared(), nullptr);
  // Created as an array so that no records print as [] and not as null.
  Json out = Json::array();
  for (const auto& usage : collector.collect()) out.push_back(usage.toJson());
  std::cout << out.dump() << "\n";
  return 0;
}

// The macro builds its variable's name from the function's name, so two registrations can stand in
// one file: liveStatsCommandRegistered and agentUsageCommandRegistered. The third argument must
// therefore be a plain identifier.
KESTRUNE_DEVTOOL_COMMAND("live-stats",
                         "  live-stats [--root DIR] [--disk PATH]\n"
                         "                       processor ticks, memory, battery and disk read from DIR\n"
                         "                       (default /) as one JSON object\n",
                         liveStatsCommand);
KESTRUNE_DEVTOOL_COMMAND("agent-usage",
                         "  agent-usage --home DIR [--usage-file FILE]\n"
                         "                       the AI-agent usage records for a home folder, as JSON\n",
                         agentUsageCommand);

}  // namespace
}  // namespace kestrune::devtool
