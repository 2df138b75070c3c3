#pragma once

#include <QList>
#include <QString>

#include "store/connection.h"

namespace tolvane::test {

// One column that names a user.
struct UserColumnRef {
  QString table;
  QString column;
};

// Every column that names a user, the User row's own name excepted: the audit trail, the
// two user stamps of every stamped table, the replacement records and the users' stamps.
QList<UserColumnRef> AllUserColumns();

// Adds one row in which `ref.column` names `user` and every other user column names
// "Nobody". Rows of User get a name of their own.
void SeedTrace(store::Connection& main, const UserColumnRef& ref, const QString& user);

// How many rows hold exactly `user` (letter case included) in the column.
qint64 CountExactly(store::Connection& main, const UserColumnRef& ref, const QString& user);

}  // namespace tolvane::test
