// The main of every suite: SDL's offscreen driver gives forms a real Mesa GL
// context with no display; boxes are recorded instead of shown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Forms.h"
#include "TestSupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application->Initialize();
  RecordMessageBoxes();
  const int result = RUN_ALL_TESTS();
  Application->Finalize();
  return result;
}
