// The main of the unit tests whose units hold widgets or draw: a
// QApplication on Qt's offscreen platform. No display server is used.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt wants a runtime folder of the user's own, which a test run may lack.
  char runtime[] = "/tmp/zopzap-test-runtime-XXXXXX";
  const bool ownRuntime = std::getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtime) != nullptr;
  if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime, 1);
  int status;
  {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  if (ownRuntime) rmdir(runtime);
  return status;
}
