// The native program's output: the show follows it as it changes (a mode,
// a scale), goes (made anew on one that remains) and comes back.
#include <cstdio>

#include "wayland/layer_shell_program.h"

namespace wayland {

void LayerShellProgram::outputChanged() {
  if (const std::string name = shared_.wayland->outputName();
      !shared_.tracedOutput.empty() && name != shared_.tracedOutput) {
    shared_.tracedOutput = name;
    core_.trace.line("output " + name);
  }
  OutputDescription output = shared_.wayland->output();
  const double now = bufferScaleOf(output);
  if (!court_.isEmpty()) {
    // Once the show is up, the court follows the output's logical size (a
    // new mode): the start window's configure told it only at start.
    output.startConfigured = {};
    followDesktopSize(courtOf(output));
  }
  // A scale the show cannot be drawn at keeps the one it has.
  if (now == shared_.bufferScale || !desktop::unfitScale(now, desktop::kLeastCourt).empty()) return;
  shared_.bufferScale = now;
  char line[32];
  std::snprintf(line, sizeof line, "buffer-scale %g", now);
  core_.trace.line(line);
  core_.ui.add([this, now] { rescale(now); });
}

void LayerShellProgram::rescale(double scale) {
  // Every picture drawn again at the new scale; the court follows the
  // output's logical size in outputChanged().
  titleBars_->setScale(scale);
  const PaddleLooks red = paddleLooks(*rightPaddleWidget_, show::kRightPaddleWindow);
  const PaddleLooks white = paddleLooks(*leftPaddleWidget_, show::kLeftPaddleWindow);
  // The bar, or the start window while it is still over the whole output.
  QImage bar;
  SharedPicture start;
  if (barDrawn_) {
    bar = barPicture();
  } else {
    start = startPicture();
  }
  runLocked([&, this]() REQUIRES(lock_) {
    if (shared_.bufferScale != scale) return;  // changed again meanwhile: drawn once more
    red.giveTo(*shared_.rightPaddleWindow);
    white.giveTo(*shared_.leftPaddleWindow);
    if (barDrawn_) {
      shared_.mainWindow->setLook(barSize(), std::move(bar));
    } else {
      shared_.mainWindow->setLook(court_, std::move(start));
    }
    shared_.puckPictures.clear();
    // The box takes the new scale with its picture (redrawBox, below).
    for (LayerWindow* w : windows()) {
      w->setScale(scale);
      w->commit();
    }
    shared_.wayland->flush();
  });
  if (box_ != nullptr) redrawBox();
}

void LayerShellProgram::outputRemoved(bool shownOnIt) {
  if (!shownOnIt || court_.isEmpty()) return;  // at start, start() tells
  core_.trace.line("output-gone");
  // With no output left, the show waits for one (outputAdded), ticking on
  // and sending nothing.
  shared_.outputless = !shared_.wayland->hasOutputs();
  if (!shared_.outputless) moveShow();
}

void LayerShellProgram::outputAdded() {
  if (!shared_.outputless) return;
  shared_.outputless = false;
  moveShow();
}

void LayerShellProgram::moveShow() {
  // Where the compositor puts new surfaces: the output the user is on.
  for (LayerWindow* w : windows()) {
    w->remake(nullptr);
    w->commit();
  }
  if (shared_.boxWindow != nullptr) {
    shared_.boxWindow->remake(nullptr);
    shared_.boxWindow->commit();
  }
  // The court and the scale of the output it is on now.
  outputChanged();
  if (!shared_.wayland->flush()) shared_.lost = true;
}

}  // namespace wayland
