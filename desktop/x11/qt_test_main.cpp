// The x11 unit tests' main: a QApplication on Qt's offscreen platform, for
// the widgets the windows under test belong to. No display server is used.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
