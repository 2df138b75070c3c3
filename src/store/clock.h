#pragma once

#include <QDateTime>

namespace tolvane::store {

// The local clock behind every stamp; tests put a fixed one in its place.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const { return QDateTime::currentDateTime(); }
};

// Date stamp yyyymmdd and time stamp hhmmss of one reading of the clock.
struct Stamps {
  qint32 date = 0;
  qint32 time = 0;
};

Stamps GetStamps(const Clock& clock);

}  // namespace tolvane::store
