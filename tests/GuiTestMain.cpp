// main() for window tests: the offscreen platform, and the application as every
// window test has it.
#include "GuiTestApp.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  return RunWindowTests(argc, argv);
}
