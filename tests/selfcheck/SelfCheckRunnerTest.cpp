/*
 * Runs the built program through a shell and checks its exit status and exact standard output for
 * several argument orders.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  int status;
  std::string out;
};

ProgramRun runKestrune(const std::string& args) {
  std::string cmd = std::string(KESTRUNE_BINARY_DIR) + "/kestrune " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  // Stays -1 if popen fails, which WIFEXITED does not take for a normal exit.
  ProgramRun r{-1, {}};
  if (!p) return r;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // This is a wait status, not an exit code.
  r.status = pclose(p);
  return r;
}

TEST(SelfCheckEntry, ArgumentAnywhereSelectsTheSelfCheck) {
  for (const char* args : {"--self-check", "--foo --self-check", "--self-check --render-deck-window /tmp/x"}) {
    ProgramRun r = runKestrune(args);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << args;
    EXPECT_EQ(r.out, "self-check ok\n") << args;
  }
}

}  // namespace
