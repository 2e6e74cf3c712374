// For the tests of programs that run in Qt's event loop: the loop run
// until a condition holds or the program ends it.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <string>

namespace wayland {

// Runs Qt's events until `done` holds or the program ends, for up to
// `ms`; what ended the loop: "done", the program's exit status as
// "exit N", or "timed out".
template <typename Done>
std::string runUntil(Done done, int ms = 10000) {
  // The application's own loop, which the program's exit() ends, and which
  // starts afresh after an earlier test's exit().
  QTimer check, bound;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) QCoreApplication::exit(-1000);
  });
  QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-2000); });
  check.start(5);
  bound.setSingleShot(true);
  bound.start(ms);
  const int status = QCoreApplication::exec();
  if (status == -1000) return "done";
  if (status == -2000) return "timed out";
  return "exit " + std::to_string(status);
}

}  // namespace wayland
