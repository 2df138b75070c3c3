/*
 * Seeds and counts user names in every column of the main store that names a user, for tests of
 * renaming and deleting users. AllUserColumns gives the column list, SeedTrace adds one row per
 * column naming a given user, and CountExactly counts case-sensitive matches afterwards. A test
 * seeds each listed column, acts, then counts each column again, so the three functions must stay
 * in step with the schema's user columns.
 */
#include "support/user_traces.h"

#include <QTest>

#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::test {

QList<UserColumnRef> AllUserColumns() {
  // The list holds 28 entries: Change.ChangeUser, the two stamps of each of the twelve tables
  // below, ReplacedGUID.ReplacedUser and the User table's two stamps.
  QList<UserColumnRef> columns = {{QStringLiteral("Change"), QStringLiteral("ChangeUser")}};
  for (const char* table :
       {"Country", "Crop", "CropCountry", "CropCountryPathogen", "CropLink", "CropSynonym", "Link",
        "Pathogen", "PathogenCrop", "PathogenCropLink", "PathogenLink", "PathogenSynonym"}) {
    columns.push_back({QString::fromLatin1(table), QStringLiteral("AddedByUser")});
    columns.push_back({QString::fromLatin1(table), QStringLiteral("ChangedByUser")});
  }
  columns.push_back({QStringLiteral("ReplacedGUID"), QStringLiteral("ReplacedUser")});
  columns.push_back({QStringLiteral("User"), QStringLiteral("AddedByUser")});
  columns.push_back({QStringLiteral("User"), QStringLiteral("ChangedByUser")});
  return columns;
}

void SeedTrace(store::Connection& main, const UserColumnRef& ref, const QString& user) {
  // The serial is shared by every call in the process: the third call writes ChangeID 1003 or a
  // user named "Row 3", so seeded IDs and names never clash.
  static int serial = 0;
  ++serial;
  const QString guid = store::NewRecordGuid();
  const QString nobody = QStringLiteral("Nobody");
  bool ok = false;
  if (ref.table == u"Change") {
    // Seeded change rows are about a Crop with ChangeOfID 1, so queries that filter Table_ =
    // 'User' leave them out.
    ok = main.Run(QStringLiteral("INSERT INTO Change (ChangeID, ChangeGUID, Table_, Field, From_, "
                                 "To_, ChangeOfGUID, ChangeOfID, ChangeUser, ChangeDate, "
                                 "ChangeTime) VALUES (?, ?, 'Crop', 'CropName', 'a', 'b', ?, 1, "
                                 "?, 20090101, 0)"),
                  {1000 + serial, guid, guid, user});
  } else if (ref.table == u"ReplacedGUID") {
    // OldGUID and NewGUID are the same new GUID and Type is 'Crop', so queries on Type = 'User'
    // leave the row out.
    ok = main.Run(QStringLiteral("INSERT INTO ReplacedGUID (OldGUID, NewGUID, Type, ReplacedUser, "
                                 "ReplacedDate, ReplacedTime) VALUES (?, ?, 'Crop', ?, 20090101, "
                                 "0)"),
                  {guid, guid, user});
  } else {
    const store::Table* table = store::FindTable(ref.table);
    // QVERIFY returns from this void function on a failure, so a missing table ends the seeding
    // there.
    QVERIFY(table);
    const bool added = ref.column == u"AddedByUser";
    QString columns = table->guid_column;
    QVariantList values = {guid};
    // User rows need a name and an organization; "Row N" keeps each seeded user name unique.
    if (table->name == u"User") {
      columns += QStringLiteral(", \"User\", Organization");
      values << QStringLiteral("Row %1").arg(serial) << QStringLiteral("Elsewhere");
    }
    // %3 gives one "?, " per value already listed: for User, three values give "?, ?, ?, " before
    // the user placeholders.
    const QString sql = QStringLiteral(
                            "INSERT INTO %1 (%2, AddedByUser, AddedByDate, AddedByTime, "
                            "ChangedByUser, ChangedByDate, ChangedByTime) "
                            "VALUES (%3?, 20090101, 0, ?, 20090102, 0)")
                            .arg(store::SqlName(table->name), columns,
                                 QStringLiteral("?, ").repeated(values.size()));
    // The stamp under test gets `user` and the other one "Nobody", so each seeded row counts for
    // exactly one column.
    values << (added ? user : nobody) << (added ? nobody : user);
    ok = main.Run(sql, values);
  }
  QVERIFY2(ok, qPrintable(main.ErrorText()));
}

qint64 CountExactly(store::Connection& main, const UserColumnRef& ref, const QString& user) {
  // COLLATE BINARY makes the comparison case-sensitive, so a row holding "bob" does not count for
  // "Bob".
  const QVariant count =
      main.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? COLLATE BINARY")
                      .arg(store::SqlName(ref.table), ref.column),
                  {user});
  // A failed count fails the test and returns 0.
  if (!count.isValid()) QTest::qFail(qPrintable(main.ErrorText()), __FILE__, __LINE__);
  return count.toLongLong();
}

}  // namespace tolvane::test
