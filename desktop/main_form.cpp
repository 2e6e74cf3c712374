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
  formvanster_.setHeight(100);
  formvanster_.setWidth(30);
  formhoger_.setLeft(rally_.SpGreen.Left);
  formhoger_.setTop(rally_.SpGreen.Top);
  formhoger_.setHeight(100);
  formhoger_.setWidth(30);
  formpuck_.setLeft(rally_.Puck.Left);
  formpuck_.setTop(rally_.Puck.Top);
  formpuck_.setHeight(121);
  formpuck_.setWidth(125);
}

void MainFormHandlers::Timer1Timer() {
  mainForm_.restore();
  mainForm_.setLeft(rally_.PanelBana.Width / 2 - 100);
  mainForm_.setTop(10);
  mainForm_.setWidth(200);
  mainForm_.setHeight(60);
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
