#include "desktop/handlers.h"

#include <cstdio>

namespace desktop {

namespace {

void takePictureSize(rally::Sprite& sprite, QSize picture) {
  if (picture.width() > 0 && picture.height() > 0) {
    sprite.Width = picture.width();
    sprite.Height = picture.height();
  }
}

}  // namespace

std::string unfitScale(double scale, QSize court) {
  char factor[32];
  std::snprintf(factor, sizeof factor, "%g", scale);
  if (!(scale >= kLeastScale && scale <= kMostScale)) {  // NaN too
    char range[48];
    std::snprintf(range, sizeof range, "%g to %g", kLeastScale, kMostScale);
    return std::string("the scale factor ") + factor + " is outside " + range;
  }
  if (court.width() < kLeastCourt.width() || court.height() < kLeastCourt.height()) {
    return std::string("the scale factor ") + factor + " leaves a screen of " +
           std::to_string(court.width()) + " x " + std::to_string(court.height()) +
           ", smaller than the show's " + std::to_string(kLeastCourt.width()) + " x " +
           std::to_string(kLeastCourt.height());
  }
  return {};
}

MainFormHandlers::MainFormHandlers(Platform& platform, QSize greenPicture, QSize redPicture)
    : platform_(platform),
      mainWindow_(platform.mainWindow()),
      rightPaddleWindow_(platform.rightPaddleWindow()),
      leftPaddleWindow_(platform.leftPaddleWindow()),
      puckWindow_(platform.puckWindow()) {
  takePictureSize(rally_.SpGreen, greenPicture);
  takePictureSize(rally_.SpRed, redPicture);
}

void MainFormHandlers::FormCreate() {
  const DesktopCapture bitmap = platform_.captureDesktop();
  // The desktop's size is the capture's once both sides are positive;
  // otherwise it keeps its size from before the capture. On a scaled screen
  // the capture holds more pixels than the court: its size in court pixels
  // counts, truncated.
  // (The small addition keeps a quotient like 2880 / 1.5 from falling just
  // below a whole number.)
  const QSizeF courtPixels = QSizeF(bitmap.pixels) / bitmap.pixelsPerCourtPixel;
  const QSize size(static_cast<int>(courtPixels.width() + 1e-9),
                   static_cast<int>(courtPixels.height() + 1e-9));
  if (bitmap.pixels.width() > 0 && bitmap.pixels.height() > 0) desktopSize_ = size;

  random_ = rally::SeededRandom(platform_.timeOfDaySeed());
  // The seeded generator never runs out, so start-up cannot fail here.
  (void)rally::ServeAndFitCourt(rally_, random_, desktopSize_.width(), desktopSize_.height());
}

void MainFormHandlers::TimerSpelTimer() {
  using show::kPaddleWindowSize, show::kPuckWindowSize;
  (void)rally::GameStep(rally_, random_);
  rightPaddleWindow_.setLeft(rally_.SpRed.Left);
  rightPaddleWindow_.setTop(rally_.SpRed.Top);
  rightPaddleWindow_.setHeight(kPaddleWindowSize.height());
  rightPaddleWindow_.setWidth(kPaddleWindowSize.width());
  leftPaddleWindow_.setLeft(rally_.SpGreen.Left);
  leftPaddleWindow_.setTop(rally_.SpGreen.Top);
  leftPaddleWindow_.setHeight(kPaddleWindowSize.height());
  leftPaddleWindow_.setWidth(kPaddleWindowSize.width());
  puckWindow_.setLeft(rally_.Puck.Left);
  puckWindow_.setTop(rally_.Puck.Top);
  puckWindow_.setHeight(kPuckWindowSize.height());
  puckWindow_.setWidth(kPuckWindowSize.width());
  platform_.commitBounds();
}

void MainFormHandlers::Timer1Timer() {
  const QRect bar = show::barBounds(rally_.PanelBana.Width);
  mainWindow_.restore();
  mainWindow_.setLeft(bar.left());
  mainWindow_.setTop(bar.top());
  mainWindow_.setWidth(bar.width());
  mainWindow_.setHeight(bar.height());
  platform_.stopBarTimer();
  platform_.commitBounds();
  barMade_ = true;
}

bool MainFormHandlers::courtFits(QSize court) const {
  return court.width() >= kLeastCourt.width() && court.height() >= kLeastCourt.height() &&
         court != QSize(rally_.PanelBana.Width, rally_.PanelBana.Height);
}

void MainFormHandlers::resizeCourt(QSize court) {
  // The rules turn every sprite at the court's margins, and a sprite
  // beyond them moves back in at the rally's own speeds: the engine needs
  // nothing else, as at start-up, where the court is resized after the serve.
  desktopSize_ = court;
  rally_.PanelBana.Width = court.width();
  rally_.PanelBana.Height = court.height();
  if (!barMade_) return;  // the bar will be made on the new court
  const QRect bar = show::barBounds(court.width());
  if (mainWindow_.outer().left == bar.left() && mainWindow_.outer().top == bar.top()) return;
  mainWindow_.setLeft(bar.left());
  mainWindow_.setTop(bar.top());
  platform_.commitBounds();
}

void MainFormHandlers::Button2Click() {
  platform_.showMessage(std::string(show::kMainCaption) + "  " + show::kCreditLine);
}

void MainFormHandlers::Button1Click() {
  rightPaddleWindow_.close();
  leftPaddleWindow_.close();
  puckWindow_.close();
  mainWindow_.close();
}

}  // namespace desktop
