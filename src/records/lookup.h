#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>
#include <optional>
#include <utility>

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// What reading one record gives: the record, no such record, or a store that could not be
// read (its errors are then on the connection). A failed read is never taken for "not there".
template <typename T>
class Lookup {
 public:
  static Lookup Failed() { return Lookup(false, std::nullopt); }
  static Lookup NotFound() { return Lookup(true, std::nullopt); }
  static Lookup Of(T value) { return Lookup(true, std::move(value)); }

  bool failed() const { return !ok_; }
  bool found() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }

 private:
  Lookup(bool ok, std::optional<T> value) : ok_(ok), value_(std::move(value)) {}
  bool ok_;
  std::optional<T> value_;
};

// The first row of a statement read as a lookup: its `column` as a number, as an ID, or as
// text (trimmed, empty when null); not found without a row, failed when the store failed.
Lookup<qint64> FirstNumberOf(store::Connection& main, const QString& sql,
                             const QVariantList& values, QStringView column);
Lookup<qint32> FirstIdOf(store::Connection& main, const QString& sql, const QVariantList& values,
                         QStringView column);
Lookup<QString> FirstTextOf(store::Connection& main, const QString& sql, const QVariantList& values,
                            QStringView column);

}  // namespace tolvane::records
