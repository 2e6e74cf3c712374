// What the window descriptions say: captions, places, sizes and colours of
// the main window, its components and the three followers. Plain constants
// with no widget in them, shared by the program and the headless recorder.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

namespace desktop {

inline constexpr const char* kApplicationTitle = "QuarrixZopZapMoxel";
inline constexpr const char* kMainCaption = "Quarrix Zop-Zap Moxel";
inline constexpr const char* kCreditLine = "drawn and built for Linux by the Zop-Zap developers";

// background1 before the capture, and so the court when the capture fails.
inline constexpr QSize kBackgroundDescriptionSize{800, 400};

// A follower as created: its outer top-left corner and its client size.
struct Description {
  int left, top, clientWidth, clientHeight;
};
inline constexpr Description kFormvanster{263, 214, 116, 162};  // red, on SpRed
inline constexpr Description kFormhoger{200, 120, 116, 162};    // white, on SpGreen
inline constexpr Description kFormpuck{200, 177, 129, 135};

// The outer sizes every tick gives them.
inline constexpr QSize kPaddleWindowSize{30, 100};
inline constexpr QSize kPuckWindowSize{125, 121};

// The bar that the main window becomes, on a court `courtWidth` wide.
inline constexpr QRect barBounds(int courtWidth) {
  return {courtWidth / 2 - 100, 10, 200, 60};
}
inline constexpr int kBarDelayMs = 200;
inline constexpr int kTickMs = 50;

// Components of the main window, in its client area.
inline constexpr QRect kButton2{11, 4, 83, 25};   // "About"
inline constexpr QRect kButton1{104, 4, 83, 25};  // "Close"

// The puck window's content.
inline constexpr QRect kPanel1{0, 0, 129, 137};
inline constexpr QRect kImage1{3, 3, 121, 129};
inline constexpr QColor kPanelColour{222, 219, 253};     // 16636894, as the description writes it
inline constexpr QColor kPuckFormColour{174, 175, 210};  // 13807534, under the panel

}  // namespace desktop
