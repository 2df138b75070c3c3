#pragma once

#include <QWidget>

namespace tolvane::reports {

// Places `window` in the middle of `over` (top = its top + (its height - own height) / 2,
// left likewise); left where it is without `over`.
inline void CentreOn(QWidget& window, const QWidget* over) {
  if (!over) return;
  const QRect frame = over->frameGeometry();
  window.move(frame.left() + (frame.width() - window.width()) / 2,
              frame.top() + (frame.height() - window.height()) / 2);
}

}  // namespace tolvane::reports
