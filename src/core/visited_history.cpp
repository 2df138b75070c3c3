/*
 * Keeps one tab's visited keys as a list with a one-based current position: Prev and Next walk the
 * list, and Remove keeps the position on the same key where it can.
 */
#include "core/visited_history.h"

namespace tolvane::core {

void VisitedHistory::Remember(const QString& key) {
  if (keys_.contains(key) || count() >= kCapacity) return;
  keys_.append(key);
  position_ = count();
}

std::optional<QString> VisitedHistory::Prev() {
  if (position_ == 0) return std::nullopt;
  if (position_ > 1) --position_;
  return KeyAt(position_);
}

std::optional<QString> VisitedHistory::Next() {
  if (count() < position_) return std::nullopt;
  if (position_ < count()) ++position_;
  return KeyAt(position_);
}

void VisitedHistory::Remove(const QString& key) {
  const int index = keys_.indexOf(key);
  if (index < 0) return;
  keys_.removeAt(index);
  // Example: keys A, B, C at position 3; removing B (index 1) gives position 2, still on C.
  if (position_ >= index + 1) --position_;
}

void VisitedHistory::Reset() {
  keys_.clear();
  position_ = 0;
}

QString VisitedHistory::KeyAt(int position) const {
  return position >= 1 && position <= count() ? keys_.at(position - 1) : QString();
}

}  // namespace tolvane::core
