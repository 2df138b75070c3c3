#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tolvane::core {

// The kinds of record that keep a visited-ID history; the three PathogenCrop tabs share one.
enum class RecordKind {
  kCrop,
  kCropSynonym,
  kCountry,
  kPathogen,
  kPathogenSynonym,
  kPathogenCrop,
  kCropCountry,
  kLink,
};
inline constexpr std::size_t kRecordKindCount = 8;

// The keys (IDs, or country names) shown on one tab, in the order first shown, walked by
// Prev ID and Next ID. Positions count from 1; position 0 holds nothing and reads as empty.
class VisitedHistory {
 public:
  static constexpr int kCapacity = 100;

  // Records a key shown for the first time and makes it current; a key already recorded,
  // or any key once the history is full, changes nothing.
  void Remember(const QString& key);
  // Steps back (never before the first entry) and returns the key now current; nothing
  // when the history has no current entry.
  std::optional<QString> Prev();
  // Steps forward (never past the last entry) and returns the key now current; with an
  // empty history that is empty text, so the show reports the empty ID box.
  std::optional<QString> Next();
  // Takes a deleted record's key out; the current position stays on the same record, or
  // moves to the one before when that record was the current one or came before it.
  void Remove(const QString& key);
  // Makes the last entry current (Clear of the Country tab).
  void MoveToEnd() { position_ = count(); }
  void Reset();

  int count() const { return static_cast<int>(keys_.size()); }
  int position() const { return position_; }
  QString KeyAt(int position) const;

 private:
  QStringList keys_;
  int position_ = 0;
};

using VisitedHistories = std::array<VisitedHistory, kRecordKindCount>;

}  // namespace tolvane::core
