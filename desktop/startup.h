// What both backends' starts share (x11/start.h, wayland/start.h): SIGTERM
// and SIGINT ending the show as "Close" does, Qt's messages kept to those
// that say something to a user, the pictures the show needs, the lines
// both say, and the run of a program until it ends. User-interface thread, before and around
// QApplication::exec.
#pragma once

#include <QString>
#include <functional>
#include <future>
#include <string>

#include "desktop/program.h"
#include "gif/decode.h"
#include "show/assets.h"

namespace desktop {

// SIGTERM and SIGINT are watched from now on: each only makes
// terminationAsked() true and wakes a running play(); one sent is seen at
// once, whichever thread looks. False, with errno set, where they cannot
// be watched. REQUIRES: before any other thread starts (they are blocked
// in each thread and read from a signalfd).
bool watchTerminationSignals();
// Whether SIGTERM or SIGINT has come.
bool terminationAsked();
// The file descriptor that becomes readable when one has come.
int terminationFd();

// Installs the handler of Qt's messages: those that tell a user nothing
// are dropped (the offscreen platform's remarks, a runtime folder Qt made
// itself); `first`, where given, sees each message before and returns
// whether it took it; the rest go where Qt would send them. Also keeps
// the process to one heap, as its threads wake some twenty times a second.
void setUpProcess(std::function<bool(QtMsgType, const QString&)> first = {});

// The dancer's bytes, read now, decoded on a thread of their own: started
// before QApplication, the decoding (some 2 ms) runs beside the toolkit's
// start instead of before the first window. The thread touches nothing of
// Qt's (Qt's image readers are not safe beside QApplication's start).
// After setUpProcess, whose one heap the thread shares.
std::future<gif::GifResult> decodeDancerAside();

// The pictures the show needs, loaded; the dancer waited for.
struct Pictures {
  Pictures() : dancer(show::loadDancer()) {}
  explicit Pictures(std::future<gif::GifResult> decoding) : dancer(decoding.get()) {}

  show::LoadedImage icon = show::loadImage(show::Asset::MainIcon);
  show::LoadedImage green = show::loadImage(show::Asset::SpGreen);
  show::LoadedImage red = show::loadImage(show::Asset::SpRed);
  gif::GifResult dancer;
  // Whether all loaded; false, with the reason said on stderr, where one
  // is corrupt.
  bool ok() const;
};

// What both starts say, in one line each, and the exit status they end
// with: no monitor is named `monitor` (`names` lists those there are), 2;
// another show runs on this display, 0.
int sayNoMonitorNamed(const std::string& monitor, const std::string& names);
int sayAnotherShowRuns();

// Runs the event loop until `program` ends, SIGTERM and SIGINT ending it
// as "Close" does; the exit status.
int play(Program& program);

}  // namespace desktop
