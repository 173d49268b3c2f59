#pragma once
// The calendar and the sound server as the screenshot mode sees them: not there. Drawing
// the editor must not start the calendar service or connect to the sound server.
#include "platform/AudioDevices.h"
#include "platform/CalendarStore.h"

namespace kestrune::app {

class NoCalendar : public platform::CalendarStore {
 public:
  platform::CalendarAccess access() const override { return platform::CalendarAccess::denied; }
  std::vector<platform::CalendarEvent> events(double, double) override { return {}; }
  std::vector<platform::ReminderFacts> openTodos() override { return {}; }
  std::optional<std::string> completeTodo(const std::string&) override { return std::string("no calendar"); }
};

class NoSoundServer : public platform::AudioDevices {
 public:
  std::vector<platform::AudioOutput> outputDevices() const override { return {}; }
  std::optional<std::string> defaultOutputUID() const override { return std::nullopt; }
  bool setDefaultOutput(const std::string&) override { return false; }
  std::optional<double> volume(platform::AudioScope) const override { return std::nullopt; }
  std::optional<bool> muted(platform::AudioScope) const override { return std::nullopt; }
  void setVolume(platform::AudioScope, double) override {}
  void setMuted(platform::AudioScope, bool) override {}
  bool hasMute(platform::AudioScope) const override { return false; }
};

}  // namespace kestrune::app
