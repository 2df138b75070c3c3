#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/schema.h"

namespace tolvane::store {

// What an ID box holds. Digits with blanks around them are a number; a number beyond the
// 32 bits of an ID column passes the digit check but names no record.
struct IdText {
  enum class State { kEmpty, kNotDigits, kOutOfRange, kNumber };
  State state = State::kEmpty;
  qint32 value = 0;
  bool IsNumber() const { return state == State::kNumber; }
};
IdText CheckIdText(const QString& text);

// A new row's ID: the table's largest ID plus one, 1 for an empty table; nothing when the
// table cannot be read.
std::optional<qint32> NextRecordId(Connection& main, const Table& table);

// Inserts one row; `values` follow the table's columns in order.
bool InsertRecord(Connection& main, const Table& table, const QVariantList& values);

// One editable column and the value the screen shows for it (trimmed by the caller or not:
// both sides are compared trimmed).
struct ScreenValue {
  QString column;
  QString value;
};

struct UpdateOutcome {
  bool ok = false;
  QStringList changed;           // the columns that changed, in table order
  std::optional<Stamps> stamps;  // the stamps of the last change, when there was one
};

// Compares the stored row with the screen, column by column in the table's order, and for
// each column that differs writes its change record and updates it. All of it is one
// transaction: a failure leaves the row and the audit trail as they were.
UpdateOutcome UpdateChangedColumns(AuditTrail& audit, Connection& main, const Table& table,
                                   const QVariant& key, const std::vector<ScreenValue>& screen);

}  // namespace tolvane::store
