/*
 * Collected work is moved out whole into one queued event, so it runs in order without touching
 * queue_ outside the lock.
 */
#include "desktop/ui_work.h"

#include <QCoreApplication>
#include <QTimer>

namespace desktop {

void UiWork::lockedAfter(int ms, QObject* context, Work work) {
  // The timer starts when the queue is run, on the thread whose event loop will fire it.
  add([this, ms, context, work = std::move(work)] {
    QTimer::singleShot(ms, context, [this, work] { runLocked_(work); });
  });
}

void UiWork::post() {
  std::vector<Work> work = take();
  if (work.empty()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [work = std::move(work)] {
        for (const Work& w : work) w();
      },
      Qt::QueuedConnection);
}

}  // namespace desktop
