/*
 * Packs one clock reading into decimal stamps: 14:05:09 becomes the time stamp 140509.
 */
#include "store/clock.h"

namespace tolvane::store {

Stamps GetStamps(const Clock& clock) {
  const QDateTime now = clock.Now();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year() * 10000 + date.month() * 100 + date.day(),
          time.hour() * 10000 + time.minute() * 100 + time.second()};
}

}  // namespace tolvane::store
