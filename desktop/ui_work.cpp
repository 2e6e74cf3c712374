#include "desktop/ui_work.h"

#include <QTimer>

namespace desktop {

void UiWork::lockedAfter(int ms, QObject* context, Work work) {
  add([this, ms, context, work = std::move(work)] {
    QTimer::singleShot(ms, context, [this, work] { runLocked_(work); });
  });
}

}  // namespace desktop
