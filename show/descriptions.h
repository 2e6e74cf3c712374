// What the window descriptions say: captions, places, sizes and colours of
// the main window, its components and the three follower windows. Plain
// constants with no widget in them, shared by the program (desktop/) and the
// headless recorder (recorder/).
//
// The glossary: the classic names of the show's windows, components and
// handlers, and ours. Only the engine (rally/) and the handlers
// (desktop/handlers.h) keep the classic names; everything else uses ours.
//
// | ours                                  | classic                       |
// |---------------------------------------|-------------------------------|
// | main window, bar (`mainWindow`)       | `MainForm` (`TMainForm`)      |
// | right paddle window, red              | `Formvanster` (`TFormvanster`)|
// |   (`rightPaddleWindow`)               |   rides on `SpRed`            |
// | left paddle window, white             | `Formhoger` (`TFormhoger`)    |
// |   (`leftPaddleWindow`)                |   rides on `SpGreen`          |
// | puck window (`puckWindow`)            | `Formpuck` (`TFormpuck`)      |
// | the puck window's panel (`kPuckPanel`)| `Panel1`                      |
// | picture box (`kPuckPictureBox`)       | `Image1`                      |
// | "About" button (`aboutButton`)        | `Button2`, `Button2Click`     |
// | "Close" button (`closeButton`)        | `Button1`, `Button1Click`     |
// | credit label (`creditLabel`)          | `Label1`                      |
// | game timer (`gameTimer`, 50 ms)       | `TimerSpel`, `TimerSpelTimer` |
// | bar timer (`barTimer`, 200 ms)        | `Timer1`, `Timer1Timer`       |
// | court (`Rally::PanelBana`)            | `PanelBana`                   |
// | desktop size (`desktopSize`)          | `background1`'s size          |
// | desktop capture (`captureDesktop`)    | `CaptureWindowToBitmap`       |
// | start-up handler                      | `FormCreate`                  |
// | message box (`showMessage`)           | `ShowMessage`                 |
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

namespace show {

inline constexpr const char* kApplicationTitle = "QuarrixZopZapMoxel";
inline constexpr const char* kMainCaption = "Quarrix Zop-Zap Moxel";
inline constexpr const char* kCreditLine = "drawn and built for Linux by the Zop-Zap developers";

// The desktop's size before the capture, and so the court when the capture
// gives no size.
inline constexpr QSize kDesktopSizeBeforeCapture{800, 400};

// A follower as created: its outer top-left corner and its client size.
struct Description {
  int left, top, clientWidth, clientHeight;
};
inline constexpr Description kRightPaddleWindow{263, 214, 116, 162};  // red, on SpRed
inline constexpr Description kLeftPaddleWindow{200, 120, 116, 162};   // white, on SpGreen
inline constexpr Description kPuckWindow{200, 177, 129, 135};

// The outer sizes every tick gives them.
inline constexpr QSize kPaddleWindowSize{30, 100};
inline constexpr QSize kPuckWindowSize{125, 121};

// The bar that the main window becomes, on a court `courtWidth` wide.
inline constexpr QRect barBounds(int courtWidth) {
  return {courtWidth / 2 - 100, 10, 200, 60};
}

// Components of the main window, in its client area.
inline constexpr QRect kAboutButton{11, 4, 83, 25};
inline constexpr QRect kCloseButton{104, 4, 83, 25};
inline constexpr QRect kCreditLabel{328, 540, 146, 13};  // seen only while maximized
// The bar's client area must hold the buttons, with as much room below them
// as above; where a frame leaves less, the bar grows downwards.
inline constexpr int kBarMinimumClientHeight = 2 * kAboutButton.top() + kAboutButton.height();

// The puck window's content.
inline constexpr QRect kPuckPanel{0, 0, 129, 137};
inline constexpr QRect kPuckPictureBox{3, 3, 121, 129};
inline constexpr QColor kPanelColour{222, 219, 253};     // 16636894, as the description writes it
inline constexpr QColor kPuckFormColour{174, 175, 210};  // 13807534, under the panel

}  // namespace show
