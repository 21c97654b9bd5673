// The main of every suite: SDL's offscreen driver gives forms a real Mesa GL
// context with no display; boxes are recorded instead of shown. HOME is a
// folder of the run's own, so a snapshot key never writes to the user's;
// a death test's child, which ends without cleaning up, keeps its parent's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Forms.h"
#include "TestSupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
  std::string home;
  if (!deathTestChild) {
    const char* tmp = std::getenv("TMPDIR");
    home = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrel-test-home-XXXXXX";
    if (!mkdtemp(home.data())) return 1;
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  Application->Initialize();
  RecordMessageBoxes();
  const int result = RUN_ALL_TESTS();
  Application->Finalize();
  std::error_code ignored;
  if (!home.empty()) std::filesystem::remove_all(home, ignored);
  return result;
}
