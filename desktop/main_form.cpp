#include "desktop/main_form.h"

namespace desktop {

namespace {

void autoSize(rally::Sprite& sprite, QSize picture) {
  if (picture.width() > 0 && picture.height() > 0) {
    sprite.Width = picture.width();
    sprite.Height = picture.height();
  }
}

}  // namespace

MainFormHandlers::MainFormHandlers(Platform& platform, QSize greenPicture, QSize redPicture)
    : platform_(platform),
      mainForm_(platform.MainForm()),
      formvanster_(platform.Formvanster()),
      formhoger_(platform.Formhoger()),
      formpuck_(platform.Formpuck()) {
  autoSize(rally_.SpGreen, greenPicture);
  autoSize(rally_.SpRed, redPicture);
}

void MainFormHandlers::FormCreate() {
  QImage bitmap = platform_.CaptureWindowToBitmap();
  // AutoSize: background1 takes the picture's size once both sides are
  // positive; otherwise it keeps its description size.
  if (bitmap.width() > 0 && bitmap.height() > 0) background1_ = bitmap.size();
  // Only the size is ever used: the pixels go now rather than live on.
  bitmap = QImage();

  random_ = rally::SeededRandom(platform_.timeOfDaySeed());
  // The seeded generator never runs out, so start-up cannot fail here.
  (void)rally::ServeAndFitCourt(rally_, random_, background1_.width(), background1_.height());
}

void MainFormHandlers::TimerSpelTimer() {
  (void)rally::GameStep(rally_, random_);
  formvanster_.setLeft(rally_.SpRed.Left);
  formvanster_.setTop(rally_.SpRed.Top);
  formvanster_.setHeight(kPaddleWindowSize.height());
  formvanster_.setWidth(kPaddleWindowSize.width());
  formhoger_.setLeft(rally_.SpGreen.Left);
  formhoger_.setTop(rally_.SpGreen.Top);
  formhoger_.setHeight(kPaddleWindowSize.height());
  formhoger_.setWidth(kPaddleWindowSize.width());
  formpuck_.setLeft(rally_.Puck.Left);
  formpuck_.setTop(rally_.Puck.Top);
  formpuck_.setHeight(kPuckWindowSize.height());
  formpuck_.setWidth(kPuckWindowSize.width());
}

void MainFormHandlers::Timer1Timer() {
  const QRect bar = barBounds(rally_.PanelBana.Width);
  mainForm_.restore();
  mainForm_.setLeft(bar.left());
  mainForm_.setTop(bar.top());
  mainForm_.setWidth(bar.width());
  mainForm_.setHeight(bar.height());
  platform_.disableTimer1();
}

void MainFormHandlers::Button2Click() {
  platform_.ShowMessage(std::string(kMainCaption) + "  " + kCreditLine);
}

void MainFormHandlers::Button1Click() {
  formvanster_.close();
  formhoger_.close();
  formpuck_.close();
  mainForm_.close();
}

}  // namespace desktop
