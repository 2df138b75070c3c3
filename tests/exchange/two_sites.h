#pragma once

#include <QDir>
#include <QFile>
#include <QTest>

#include "exchange/change_set_export.h"
#include "exchange/import_command.h"
#include "exchange/import_tables.h"
#include "records/attachments.h"
#include "records/countries.h"
#include "records/users.h"
#include "store/audit_trail.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/store_files.h"
#include "support/test_site.h"

namespace tolvane::test {

// One site of a two-site history: a test site with the edits a person makes through the
// record layer, each at a moment the test chooses.
class Site {
 public:
  explicit Site(const QString& user = QStringLiteral("Ann")) : user_(user) {
    if (user != u"Ann") site_.session().SignIn({user, {}, QStringLiteral("Lab")});
  }

  TestSite& site() { return site_; }
  core::Session& session() { return site_.session(); }
  store::Connection& main() { return site_.main(); }
  ScriptedPrompter& prompter() { return site_.prompter(); }

  // Sets the clock to yyyymmdd hhmmss.
  void At(qint32 date, qint32 time) {
    site_.clock().Set({QDate(date / 10000, date / 100 % 100, date % 100),
                       QTime(time / 10000, time / 100 % 100, time % 100)});
  }

  // Adds a row with the next ID; `values` are the columns after the ID and the GUID, without
  // the stamps. Returns the new GUID.
  QString Add(const QString& table, QVariantList values) {
    const store::Table& schema = *store::FindTable(table);
    const QString guid = store::NewRecordGuid();
    const store::Stamps stamps = store::GetStamps(site_.clock());
    QVariantList row;
    if (!schema.id_column.isEmpty()) row << *store::NextRecordId(main(), schema);
    row << guid << values << user_ << stamps.date << stamps.time << QString() << 0 << 0;
    if (schema.id_column.isEmpty()) row.removeAt(0), row.prepend(guid);
    if (!store::InsertRecord(main(), schema, row)) Fail();
    return guid;
  }

  qint64 IdOf(const QString& table, const QString& guid) {
    const store::Table& schema = *store::FindTable(table);
    return main()
        .Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(schema.id_column, schema.name, schema.guid_column),
                {guid})
        .toLongLong();
  }

  QString Value(const QString& table, const QString& guid, const QString& field) {
    const store::Table& schema = *store::FindTable(table);
    return main()
        .Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(store::SqlName(field), store::SqlName(schema.name), schema.guid_column),
                {guid})
        .toString();
  }

  // Edits one field as the editing windows do: a change record and the Changed stamps.
  void Edit(const QString& table, const QString& guid, const QString& field,
            const QVariant& value) {
    const store::Table& schema = *store::FindTable(table);
    const QVariant key = schema.id_column.isEmpty()
                             ? QVariant(Value(table, guid, schema.key_column))
                             : QVariant(IdOf(table, guid));
    store::AuditTrail trail = Trail();
    if (!trail.UpdateColumn({schema.name, field, Value(table, guid, field), value.toString(), guid,
                             schema.id_column.isEmpty() ? 0 : key.toLongLong(), key})) {
      Fail();
    }
  }

  void Delete(const QString& table, const QString& guid) {
    const store::Table& schema = *store::FindTable(table);
    store::AuditTrail trail = Trail();
    if (!trail.DeleteRecord({schema.name, guid, guid},
                            QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                .arg(store::SqlName(schema.name), schema.guid_column),
                            {guid})) {
      Fail();
    }
  }

  void RenameCountry(const QString& from, const QString& to) {
    store::AuditTrail trail = Trail();
    if (records::Countries(main()).Rename(trail, from, to) !=
        records::CountryUpdate::Status::kUpdated) {
      Fail();
    }
  }

  void RenameUser(const QString& from, const QString& to) {
    store::AuditTrail trail = Trail();
    records::Users users(main());
    const std::optional<records::UserRecord> user = users.Find(from);
    if (!user ||
        users.Update(*user, to, user->organization, trail) != records::UserOutcome::kDone) {
      Fail();
    }
    if (user->name == user_) user_ = to;
  }

  // Adds a country or a user as their windows do; false when the name is taken here.
  bool AddCountry(const QString& name) {
    store::AuditTrail trail = Trail();
    return records::Countries(main()).Add(trail, {name, {}, {}, {}}).status ==
           records::CountryAddition::Status::kAdded;
  }

  bool AddUser(const QString& name) {
    records::UserRecord user{name, {}, QStringLiteral("Lab")};
    return records::Users(main()).Add(user, user_, store::GetStamps(site_.clock())) ==
           records::UserOutcome::kDone;
  }

  // Deletes the user `name`, handing every trace to `heir`.
  bool DeleteUser(const QString& name, const QString& heir) {
    store::AuditTrail trail = Trail();
    records::Users users(main());
    const std::optional<records::UserRecord> user = users.Find(name);
    return user && users.Delete(*user, heir, trail) == records::UserOutcome::kDone;
  }

  // How many rows of `table` hold `value` in `column`, as the store compares them.
  qint64 Count(const QString& table, const QString& column, const QVariant& value) {
    const store::Column* kind = store::FindTable(table)->Find(column);
    const bool text = kind->kind != store::Kind::kId && kind->kind != store::Kind::kDate &&
                      kind->kind != store::Kind::kTime;
    return main()
        .Scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                .arg(store::SqlName(table), text ? store::EqualsText(column, main().dialect())
                                                 : store::SqlName(column) + QStringLiteral(" = ?")),
            {value})
        .toLongLong();
  }

  // The values of one column of every row of `table`.
  QStringList Column(const QString& table, const QString& column) {
    QStringList values;
    store::Query query(
        main(),
        QStringLiteral("SELECT %1 FROM %2").arg(store::SqlName(column), store::SqlName(table)));
    if (!query.Exec()) Fail();
    while (query.Next()) values << query.Text(column);
    return values;
  }

  void AttachToCrop(const QString& crop, const QString& link) {
    store::AuditTrail trail = Trail();
    if (!records::Attachments(main()).AttachReference(trail, records::ReferenceOwner::kCrop,
                                                      static_cast<qint32>(IdOf("Crop", crop)),
                                                      static_cast<qint32>(IdOf("Link", link)))) {
      Fail();
    }
  }

  void DetachFromCrop(const QString& crop, const QString& link) {
    store::AuditTrail trail = Trail();
    if (records::Attachments(main())
            .DetachReference(trail, records::ReferenceOwner::kCrop,
                             static_cast<qint32>(IdOf("Crop", crop)),
                             static_cast<qint32>(IdOf("Link", link)))
            .result != records::DetachOutcome::Result::kDetached) {
      Fail();
    }
  }

  // Exports everything from `cutoff` on, into this site's exchange folder.
  QString Export(qint32 cutoff) {
    prompter().TakeTexts();
    const exchange::ExportResult result = exchange::ChangeSetExport(session()).Run(cutoff);
    if (!result.ok) {
      QStringList texts;
      for (const exchange::ExportMessage& message : result.AllMessages()) texts << message.text;
      QTest::qFail(qPrintable(texts.join(u'\n')), __FILE__, __LINE__);
    }
    prompter().TakeTexts();
    return QDir(session().folders().exchange).filePath(QStringLiteral("ZEB_Import.7z"));
  }

  // Imports the archive `file` without asking; returns the report.
  QString Import(const QString& file, bool expect_ok = true) {
    const QString target =
        QDir(session().folders().exchange).filePath(QStringLiteral("ZEB_Import.7z"));
    QFile::remove(target);
    if (!QFile::copy(file, target)) Fail();
    QString report;
    prompter().TakeTexts();
    if (user_guid_.isEmpty()) {
      user_guid_ =
          main()
              .Scalar(QStringLiteral("SELECT UserGUID FROM \"User\" WHERE \"User\" = ?"), {user_})
              .toString();
    }
    const bool ok = exchange::ImportCommand(session(), [&](const QString& text, const QString&) {
                      report += text;
                    }).Run({false, false});
    if (ok != expect_ok) {
      QTest::qFail(qPrintable(prompter().texts().join(u'\n') + report), __FILE__, __LINE__);
    }
    FollowSignedInUser();
    return report;
  }

  // Every row of every table, local numbering left out (IDs, parent IDs, ChangeID and
  // ChangeOfID), sorted: two sites that agree have equal snapshots.
  QStringList Snapshot() {
    QStringList rows;
    for (const store::Table& table : store::Tables()) {
      if (table.exchange_only) continue;
      QStringList skipped = {table.id_column, QStringLiteral("ChangeOfID")};
      if (const exchange::IdTable* id_table = exchange::FindIdTable(table.name)) {
        for (const exchange::ParentColumn& parent : id_table->parents) skipped << parent.column;
      }
      store::Query query(main(),
                         QStringLiteral("SELECT * FROM %1").arg(store::SqlName(table.name)));
      if (!query.Exec()) Fail();
      while (query.Next()) {
        QStringList values = {table.name};
        // A change of a parent column names the parents by their local IDs.
        const bool local_numbers =
            table.name == u"Change" &&
            exchange::IsNumericField(query.Text(u"Table_"), query.Text(u"Field"));
        for (const store::Column& column : table.columns) {
          if (skipped.contains(column.name)) continue;
          if (local_numbers && (column.name == u"From_" || column.name == u"To_")) continue;
          values << column.name + u'=' + query.Text(column.name);
        }
        rows << values.join(u'|');
      }
    }
    rows.sort();
    return rows;
  }

  store::AuditTrail Trail() { return {main(), site_.clock(), user_}; }

  // The signed-in user as an import left it: renamed, or handed over to another user.
  void FollowSignedInUser() {
    for (int hop = 0; hop < 10; ++hop) {
      const QVariant name = main().Scalar(
          QStringLiteral("SELECT \"User\" FROM \"User\" WHERE UserGUID = ?"), {user_guid_});
      if (!name.isNull()) {
        user_ = name.toString();
        session().SignIn({user_, user_guid_, QStringLiteral("Lab")});
        return;
      }
      const QString heir =
          main()
              .Scalar(QStringLiteral("SELECT NewGUID FROM ReplacedGUID WHERE Type = 'User' AND "
                                     "OldGUID = ? AND NewGUID <> OldGUID"),
                      {user_guid_})
              .toString();
      if (heir.isEmpty()) return;
      user_guid_ = heir;
    }
  }

 private:
  void Fail() {
    QTest::qFail(qPrintable(main().ErrorText() + site_.prompter().texts().join(u'\n')), __FILE__,
                 __LINE__);
  }

  TestSite site_;
  QString user_;
  QString user_guid_;
};

// Makes `to` start from a copy of `from`'s main database: the common start of two sites.
inline void CopyMainStore(Site& from, Site& to) {
  if (OnServer()) {
    // A server database is copied by the server, from a database nobody is connected to.
    store::CloseConnections(from.session().connections());
    store::CloseConnections(to.session().connections());
    QString problem;
    QVERIFY2(to.site().database()->BecomeCopyOf(*from.site().database(), &problem),
             qPrintable(problem));
    for (Site* site : {&from, &to}) {
      const core::Folders& folders = site->session().folders();
      QVERIFY(store::OpenConnections(site->session().connections(),
                                     {folders.MainDatabaseFile(), folders.ExchangeDatabaseFile()},
                                     site->session().prompter()));
    }
    return;
  }
  const QString target = to.session().folders().MainDatabaseFile();
  store::CloseConnections(to.session().connections());
  for (const char* part : {"", "-wal", "-shm"}) QFile::remove(target + QLatin1String(part));
  // Through the store: what was last written may still be in its log beside the file.
  QVERIFY2(from.main().Run(QStringLiteral("VACUUM INTO ?"), {target}),
           qPrintable(from.main().ErrorText()));
  QVERIFY(store::OpenConnections(to.session().connections(),
                                 {target, to.session().folders().ExchangeDatabaseFile()},
                                 to.session().prompter()));
}

}  // namespace tolvane::test
