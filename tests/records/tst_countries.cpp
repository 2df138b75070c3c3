/*
 * Tests the record layer's countries on a test site that already holds seeded countries. It covers
 * lookups by name, ISO code and part of a name, usage by import requirements, adding, renaming
 * with its cascade into the requirements, updating and deleting. Each slot builds a fresh
 * TestSite, writes requirement rows directly with PutRequirement, acts through records::Countries
 * with Ann's audit trail, and reads tables back with plain SQL through Rows. Failure cases rename
 * tables away or install refusing triggers, then check that nothing was written and that the error
 * text stays on the connection.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "records/countries.h"
#include "store/countries.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

using tolvane::test::TestSite;
namespace records = tolvane::records;
namespace store = tolvane::store;

namespace {

using Status = records::CountryUpdate::Status;

// The GUID of the seeded Kenya row; lookups, change rows and the Kenya row checks compare against
// it.
const QString kKenyaGuid = store::SeededCountryGuid(QStringLiteral("KE"));

// An import requirement of crop 1 for a country, stamped long ago by Bo.
void PutRequirement(TestSite& site, int id, const QString& country) {
  // Values follow the CropCountry columns in order: ID, a new GUID, crop 1, the country, fixed
  // texts, Added by Bo at 20090101 080000, then empty Changed stamps. A later Changed user of Ann
  // therefore can only come from the call under test.
  QVERIFY2(store::InsertRecord(
               site.main(), *store::FindTable(u"CropCountry"),
               {id, store::NewRecordGuid(), 1, country, QStringLiteral("Yes"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral("No"), QStringLiteral("Bo"),
                20090101, 80000, QStringLiteral(""), 0, 0}),
           qPrintable(site.main().ErrorText()));
}

// The rows a statement returns, the columns of each joined by "|".
QStringList Rows(TestSite& site, const QString& sql) {
  // Runs the statement through a plain QSqlQuery on the connection's database. A failed statement
  // yields its error text as the only row, so the comparison fails visibly rather than matching an
  // empty list.
  QSqlQuery query(site.main().Database());
  if (!query.exec(sql)) return {query.lastError().text()};
  QStringList rows;
  while (query.next()) {
    QStringList row;
    // The column count comes from the result's record, so any SELECT works, including SELECT *.
    for (int i = 0; i < query.record().count(); ++i) row << query.value(i).toString();
    rows << row.join(u'|');
  }
  return rows;
}

QStringList RequirementCountries(TestSite& site) {
  // Ordered by ID, so the list lines up with the IDs PutRequirement was given.
  return Rows(site, QStringLiteral("SELECT Country FROM CropCountry ORDER BY CropCountryID"));
}

QStringList ChangeRows(TestSite& site) {
  // ChangeID order is the order in which the change rows were written.
  return Rows(site, QStringLiteral("SELECT Table_, Field, From_, To_, ChangeOfGUID, ChangeOfID, "
                                   "ChangeUser, ChangeDate, ChangeTime FROM Change "
                                   "ORDER BY ChangeID"));
}

// One expected change row on Kenya by Ann at the fixed clock, with ChangeOfID 0;
// ChangeRow("ISO_3", "KEN", "KER") gives Country|ISO_3|KEN|KER|<Kenya GUID>|0|Ann|20100210|93005.
QString ChangeRow(const QString& field, const QString& from, const QString& to) {
  return QStringLiteral("Country|%1|%2|%3|%4|0|Ann|20100210|93005")
      .arg(field, from, to, kKenyaGuid);
}

// Makes the named kind of write fail with "refused by test"; for example "BEFORE UPDATE ON
// CropCountry" refuses any update of a requirement.
void Refuse(TestSite& site, const QString& trigger) {
  QVERIFY2(site.RefuseWrites(trigger, QStringLiteral("refused by test")),
           qPrintable(site.main().ErrorText()));
}

store::AuditTrail Audit(TestSite& site) {
  return store::AuditTrail(site.main(), site.clock(), QStringLiteral("Ann"));
}

}  // namespace

class TstCountries : public QObject {
  Q_OBJECT

 private slots:
  void lookups_data();
  void lookups();
  void partialNameTakesNameOrder_data();
  void partialNameTakesNameOrder();
  void failedReadIsNoMissingCountry_data();
  void failedReadIsNoMissingCountry();
  void usage();
  void add_data();
  void add();
  void renameCascade_data();
  void renameCascade();
  void updateRenamesThenColumns();
  void deleteChecksUsage_data();
  void deleteChecksUsage();
};

// Each row names the lookup in how: name, iso2, iso3, or anything else for the partial-name
// search; found is the stored name expected.
void TstCountries::lookups_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("found");  // empty: no such country
  QTest::newRow("name") << "name"
                        << "Kenya"
                        << "Kenya";
  // Name lookups trim blanks and ignore letter case.
  QTest::newRow("name, other case, blanks") << "name"
                                            << " kENYA "
                                            << "Kenya";
  // The apostrophe is matched as an ordinary character, and the case of the accented first letter
  // is ignored.
  QTest::newRow("name with apostrophe") << "name"
                                        << "côte d'Ivoire"
                                        << "Côte d'Ivoire";
  // A % in a name lookup is a literal character, so it matches no country.
  QTest::newRow("name is no pattern") << "name"
                                      << "Keny%"
                                      << "";
  QTest::newRow("iso2") << "iso2"
                        << " ke "
                        << "Kenya";
  QTest::newRow("iso2 unknown") << "iso2"
                                << "QQ"
                                << "";
  QTest::newRow("iso3") << "iso3"
                        << "civ"
                        << "Côte d'Ivoire";
  QTest::newRow("part") << "part"
                        << "ENY"
                        << "Kenya";
  QTest::newRow("part with apostrophe") << "part"
                                        << "e d'Iv"
                                        << "Côte d'Ivoire";
  // In a partial search, % and _ must match only themselves, not any text or any one letter.
  QTest::newRow("part, wildcard taken literally") << "part"
                                                  << "%"
                                                  << "";
  QTest::newRow("part, underscore taken literally") << "part"
                                                    << "K_nya"
                                                    << "";
}

void TstCountries::lookups() {
  QFETCH(QString, how);
  QFETCH(QString, text);
  QFETCH(QString, found);
  TestSite site;
  records::Countries countries(site.main());
  // Any value of how other than name, iso2 or iso3 runs the partial-name search.
  const records::Lookup<records::Country> country = how == u"name"   ? countries.Find(text)
                                                    : how == u"iso2" ? countries.FindByIso2(text)
                                                    : how == u"iso3"
                                                        ? countries.FindByIso3(text)
                                                        : countries.FindFirstByPartialName(text);
  // failed() means the read itself failed; a missing country is a successful lookup with found()
  // false.
  QVERIFY(!country.failed());
  QCOMPARE(country.found() ? country->name : QString(), found);
  // For Kenya the whole record is checked: the codes, the region, the seed stamps and an empty
  // Changed user.
  if (found == u"Kenya") {
    QCOMPARE(country->guid, kKenyaGuid);
    QCOMPARE((QStringList{country->iso2, country->iso3, country->region}),
             (QStringList{"KE", "KEN", "Africa"}));
    QCOMPARE(country->stamps.added_user, QString::fromLatin1(store::kSeedUser));
    QCOMPARE(country->stamps.added_date, store::kSeedDate);
    QCOMPARE(country->stamps.changed_user, QString());
  }
}

void TstCountries::partialNameTakesNameOrder_data() {
  QTest::addColumn<QStringList>("added");  // in the order added
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("first");
  // Both names contain qqx; the first in name order must come back whatever the insert order.
  QTest::newRow("later name added first") << QStringList{"Zeta Qqx", "Alpha Qqx"} << "qqx"
                                          << "Alpha Qqx";
  QTest::newRow("earlier name added first") << QStringList{"Alpha Qqx", "Zeta Qqx"} << "QQX"
                                            << "Alpha Qqx";
  // The match ignores case, and Qqx Alpha must come first although qqx Beta was added first.
  QTest::newRow("letter case aside") << QStringList{"qqx Beta", "Qqx Alpha"} << "qqx"
                                     << "Qqx Alpha";
}

void TstCountries::partialNameTakesNameOrder() {
  QFETCH(QStringList, added);
  QFETCH(QString, text);
  QFETCH(QString, first);
  TestSite site;
  // Where the later name is added first, the store's own order would give it first.
  for (const QString& name : added) {
    store::AuditTrail audit = Audit(site);
    // Every added country gets the same codes QQ and QQQ, and each add is still expected to
    // succeed.
    QCOMPARE(records::Countries(site.main())
                 .Add(audit, {name, QStringLiteral("QQ"), QStringLiteral("QQQ"), QString()})
                 .status,
             records::CountryAddition::Status::kAdded);
  }
  const records::Lookup<records::Country> found =
      records::Countries(site.main()).FindFirstByPartialName(text);
  QVERIFY(found.found());
  QCOMPARE(found->name, first);
}

// Each row renames one table away before the read; the read must then report failure rather than a
// country that is missing or unused.
void TstCountries::failedReadIsNoMissingCountry_data() {
  QTest::addColumn<QString>("table");  // renamed away before the read
  QTest::addColumn<QString>("read");
  QTest::newRow("name") << "Country"
                        << "name";
  QTest::newRow("iso2") << "Country"
                        << "iso2";
  QTest::newRow("iso3") << "Country"
                        << "iso3";
  QTest::newRow("part") << "Country"
                        << "part";
  QTest::newRow("usage") << "CropCountry"
                         << "usage";
  QTest::newRow("rename check") << "Country"
                                << "rename check";
}

void TstCountries::failedReadIsNoMissingCountry() {
  QFETCH(QString, table);
  QFETCH(QString, read);
  TestSite site;
  // Renaming the table leaves the store without the table the read needs.
  QVERIFY(site.main().Run(QStringLiteral("ALTER TABLE %1 RENAME TO Elsewhere").arg(table)));
  records::Countries countries(site.main());
  if (read == u"usage") {
    QVERIFY(!countries.UsageOf(QStringLiteral("Kenya")));
  } else if (read == u"rename check") {
    QCOMPARE(countries.CheckRename(QStringLiteral("Kenya"), QStringLiteral("Kenia")),
             records::RenameCheck::kFailed);
  } else {
    const records::Lookup<records::Country> country =
        read == u"name"   ? countries.Find(QStringLiteral("Kenya"))
        : read == u"iso2" ? countries.FindByIso2(QStringLiteral("KE"))
        : read == u"iso3" ? countries.FindByIso3(QStringLiteral("KEN"))
                          : countries.FindFirstByPartialName(QStringLiteral("enya"));
    QVERIFY(country.failed());
    QVERIFY(!country.found());
  }
  // Each failing read leaves the store's no-such-table text, ending in a line break, on the
  // connection.
  QCOMPARE(site.main().ErrorText(), site.NoSuchTable(table) + u'\n');
}

void TstCountries::usage() {
  TestSite site;
  // With requirements 4 Kenya, 2 Uganda and 1 KENYA, the usage of " kenya " trims, ignores case
  // and lists IDs ascending, giving 1 and 4.
  PutRequirement(site, 4, QStringLiteral("Kenya"));
  PutRequirement(site, 2, QStringLiteral("Uganda"));
  PutRequirement(site, 1, QStringLiteral("KENYA"));
  records::Countries countries(site.main());
  const std::optional<records::CountryUsage> kenya = countries.UsageOf(QStringLiteral(" kenya "));
  QVERIFY(kenya);
  QCOMPARE(kenya->import_requirements, (QList<qint32>{1, 4}));
  QVERIFY(kenya->used());
  // Tuvalu has no requirements, yet the read succeeds: it yields a usage that is not used, not a
  // nullopt.
  const std::optional<records::CountryUsage> tuvalu = countries.UsageOf(QStringLiteral("Tuvalu"));
  QVERIFY(tuvalu);
  QVERIFY(!tuvalu->used());
}

void TstCountries::add_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("status");
  QTest::newRow("new") << " Atlantis " << int(records::CountryAddition::Status::kAdded);
  // A twin is another country with the same name once blanks are trimmed and letter case is
  // ignored.
  QTest::newRow("twin") << "Kenya" << int(records::CountryAddition::Status::kExists);
  QTest::newRow("twin in other case") << " kenya" << int(records::CountryAddition::Status::kExists);
}

void TstCountries::add() {
  QFETCH(QString, name);
  QFETCH(int, status);
  TestSite site;
  const qint64 countries = site.Count(QStringLiteral("Country"));
  store::AuditTrail audit = Audit(site);
  const records::CountryAddition added =
      records::Countries(site.main())
          .Add(audit,
               {name, QStringLiteral(" XQ "), QStringLiteral("XQA"), QStringLiteral(" Sea ")});
  QCOMPARE(int(added.status), status);
  // An add that is refused writes no row.
  if (added.status != records::CountryAddition::Status::kAdded) {
    QCOMPARE(site.Count(QStringLiteral("Country")), countries);
    return;
  }
  QCOMPARE(added.stamps.date, 20100210);
  QCOMPARE(added.stamps.time, 93005);
  // The stored row has trimmed texts, Added stamps from the clock, empty and zero Changed stamps,
  // and a 35-character GUID.
  QCOMPARE(Rows(site, QStringLiteral("SELECT Country, ISO_2, ISO_3, Region, AddedByUser, "
                                     "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, "
                                     "ChangedByTime, length(CountryGUID) FROM Country "
                                     "WHERE Country = 'Atlantis'")),
           QStringList{"Atlantis|XQ|XQA|Sea|Ann|20100210|93005||0|0|35"});
  // Adding writes no change record.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

void TstCountries::renameCascade_data() {
  QTest::addColumn<QString>("to");
  QTest::addColumn<bool>("arrived");     // the change record came with the edit
  QTest::addColumn<QString>("refused");  // a trigger that refuses one of the writes
  QTest::addColumn<int>("status");
  QTest::addColumn<QStringList>("requirements");  // CropCountry.Country afterwards
  QTest::addColumn<QStringList>("changes");
  // before holds the requirements as seeded, IDs 1 to 4; renamed holds them after Kenya's rename,
  // where every case variant of Kenya follows and Uganda stays.
  const QStringList before = {"Kenya", "Uganda", "KENYA", "kenya"};
  const QStringList renamed = {"Kenya Republic", "Uganda", "Kenya Republic", "Kenya Republic"};
  QTest::newRow("new name") << " Kenya Republic " << false << "" << int(Status::kUpdated) << renamed
                            << QStringList{ChangeRow("Country", "Kenya", "Kenya Republic")};
  // Renaming a country to its own name in another case is allowed and cascades too.
  QTest::newRow("letter case only") << "KENYA" << false << "" << int(Status::kUpdated)
                                    << QStringList{"KENYA", "Uganda", "KENYA", "KENYA"}
                                    << QStringList{ChangeRow("Country", "Kenya", "KENYA")};
  // uganda is Uganda's name in another case, so the rename is refused and nothing is written.
  QTest::newRow("another country's name in other case")
      << "uganda" << false << "" << int(Status::kNameTaken) << before << QStringList();
  // kChangeArrived applies the rename and its cascade but writes no change row.
  QTest::newRow("replayed edit") << "Kenya Republic" << true << "" << int(Status::kUpdated)
                                 << renamed << QStringList();
  // Each refusing trigger makes one write of the rename fail; the whole rename is then undone.
  QTest::newRow("requirements refused")
      << "Kenya Republic" << false << "BEFORE UPDATE ON CropCountry" << int(Status::kFailed)
      << before << QStringList();
  QTest::newRow("change record refused") << "Kenya Republic" << false << "BEFORE INSERT ON Change"
                                         << int(Status::kFailed) << before << QStringList();
  QTest::newRow("country row refused") << "Kenya Republic" << false << "BEFORE UPDATE ON Country"
                                       << int(Status::kFailed) << before << QStringList();
}

void TstCountries::renameCascade() {
  QFETCH(QString, to);
  QFETCH(bool, arrived);
  QFETCH(QString, refused);
  QFETCH(int, status);
  QFETCH(QStringList, requirements);
  QFETCH(QStringList, changes);
  TestSite site;
  PutRequirement(site, 1, QStringLiteral("Kenya"));
  PutRequirement(site, 2, QStringLiteral("Uganda"));
  PutRequirement(site, 3, QStringLiteral("KENYA"));
  PutRequirement(site, 4, QStringLiteral("kenya"));
  if (!refused.isEmpty()) Refuse(site, refused);
  const qint64 countries = site.Count(QStringLiteral("Country"));
  store::AuditTrail audit = Audit(site);
  // The old name is given as Kenya; the new name may carry blanks, which the stored name loses.
  const Status renamed = records::Countries(site.main())
                             .Rename(audit, QStringLiteral("Kenya"), to,
                                     arrived ? records::RenameRecord::kChangeArrived
                                             : records::RenameRecord::kWriteChange);
  QCOMPARE(int(renamed), status);
  // What failed stays said on the connection, after the rollback.
  QCOMPARE(site.main().ErrorText(), refused.isEmpty() ? QString() : "refused by test\n");
  QCOMPARE(RequirementCountries(site), requirements);
  QCOMPARE(ChangeRows(site), changes);
  // A rename never adds or removes countries.
  QCOMPARE(site.Count(QStringLiteral("Country")), countries);
  // Requirements keep their own stamps: only the country row is changed by Ann.
  QCOMPARE(site.Count(QStringLiteral("CropCountry"), QStringLiteral("ChangedByUser = 'Ann'")), 0);
  const QString kenya_row =
      Rows(site, QStringLiteral("SELECT Country, ChangedByUser, ChangedByDate, ChangedByTime "
                                "FROM Country WHERE CountryGUID = '%1'")
                     .arg(kKenyaGuid))
          .join(u'/');
  // On success the Kenya row shows the trimmed new name and Ann's Changed stamps; otherwise the
  // seeded row is untouched, with empty and zero Changed stamps.
  if (renamed == Status::kUpdated) {
    QCOMPARE(kenya_row, to.trimmed() + "|Ann|20100210|93005");
  } else {
    QCOMPARE(kenya_row, QStringLiteral("Kenya||0|0"));
  }
}

void TstCountries::updateRenamesThenColumns() {
  TestSite site;
  PutRequirement(site, 1, QStringLiteral("Kenya"));
  records::Countries countries(site.main());
  // CheckRename only reads: a new name, or the same name in another case, is free; another
  // country's name is taken after trimming and ignoring case.
  QCOMPARE(countries.CheckRename(QStringLiteral("Kenya"), QStringLiteral("Kenya Republic")),
           records::RenameCheck::kFree);
  QCOMPARE(countries.CheckRename(QStringLiteral("Kenya"), QStringLiteral("KENYA")),
           records::RenameCheck::kFree);
  QCOMPARE(countries.CheckRename(QStringLiteral("Kenya"), QStringLiteral(" tuvalu ")),
           records::RenameCheck::kTaken);
  // A missing old name gives kNotFound and leaves a message on the connection.
  QCOMPARE(countries.CheckRename(QStringLiteral("Atlantis"), QStringLiteral("Lemuria")),
           records::RenameCheck::kNotFound);
  QCOMPARE(site.main().ErrorText(), QStringLiteral("The Country record no longer exists\n"));

  store::AuditTrail audit = Audit(site);
  // The same values, with " KE " trimmed to KE, count as no change: kUpdated, not renamed, no
  // changed columns and no change rows.
  const records::CountryUpdate unchanged =
      countries.Update(audit, QStringLiteral("Kenya"),
                       {QStringLiteral("Kenya"), QStringLiteral(" KE "), QStringLiteral("KEN"),
                        QStringLiteral("Africa")});
  QCOMPARE(unchanged.status, Status::kUpdated);
  QVERIFY(!unchanged.renamed);
  QCOMPARE(unchanged.changed, QStringList());
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);

  // Name, ISO_3 and Region differ, so renamed is set and changed lists only the other columns. The
  // change rows show the rename written before the columns.
  const records::CountryUpdate updated =
      countries.Update(audit, QStringLiteral("Kenya"),
                       {QStringLiteral("Kenya Republic"), QStringLiteral("KE"),
                        QStringLiteral("KER"), QStringLiteral("East Africa")});
  QCOMPARE(updated.status, Status::kUpdated);
  QVERIFY(updated.renamed);
  QCOMPARE(updated.changed, (QStringList{"ISO_3", "Region"}));
  QCOMPARE(ChangeRows(site), (QStringList{ChangeRow("Country", "Kenya", "Kenya Republic"),
                                          ChangeRow("ISO_3", "KEN", "KER"),
                                          ChangeRow("Region", "Africa", "East Africa")}));
  // The requirement followed the rename.
  QCOMPARE(RequirementCountries(site), QStringList{"Kenya Republic"});

  // Onto another country, or of a country that is gone: nothing is written.
  const records::CountryUpdate taken = countries.Update(
      audit, QStringLiteral("Kenya Republic"),
      {QStringLiteral("UGANDA"), QStringLiteral("KE"), QStringLiteral("KEN"), QString()});
  // Renaming onto Uganda in another case is refused as taken.
  QCOMPARE(taken.status, Status::kNameTaken);
  const records::CountryUpdate gone = countries.Update(
      audit, QStringLiteral("Atlantis"),
      {QStringLiteral("Atlantis"), QStringLiteral("XQ"), QStringLiteral("XQA"), QString()});
  // An update of a country that is gone fails, with the same message CheckRename gave.
  QCOMPARE(gone.status, Status::kFailed);
  QCOMPARE(site.main().ErrorText(), QStringLiteral("The Country record no longer exists\n"));
  // The count still holds only the three change rows of the earlier update; neither refused update
  // wrote one.
  QCOMPARE(site.Count(QStringLiteral("Change")), 3);
  QCOMPARE(RequirementCountries(site), QStringList{"Kenya Republic"});
}

void TstCountries::deleteChecksUsage_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("fault");  // "used", "unreadable" or nothing
  QTest::addColumn<int>("status");
  using Delete = records::CountryDeletion::Status;
  // Delete finds the country after trimming and ignoring case, as " tuvalu " shows.
  QTest::newRow("unused") << " tuvalu "
                          << "" << int(Delete::kDeleted);
  QTest::newRow("unknown") << "Atlantis"
                           << "" << int(Delete::kNotFound);
  // A requirement naming TUVALU counts as a use, letter case aside, and blocks the delete.
  QTest::newRow("used") << "Tuvalu"
                        << "used" << int(Delete::kUsed);
  // With CropCountry renamed away, usage cannot be read, and the delete is refused rather than
  // treated as unused.
  QTest::newRow("usage unreadable") << "Tuvalu"
                                    << "unreadable" << int(Delete::kUsageUnread);
}

void TstCountries::deleteChecksUsage() {
  QFETCH(QString, name);
  QFETCH(QString, fault);
  QFETCH(int, status);
  TestSite site;
  // Tuvalu's seeded GUID, expected in the replacement record.
  const QString guid = store::SeededCountryGuid(QStringLiteral("TV"));
  if (fault == u"used") PutRequirement(site, 1, QStringLiteral("TUVALU"));
  if (fault == u"unreadable") {
    QVERIFY(site.main().Run(QStringLiteral("ALTER TABLE CropCountry RENAME TO Elsewhere")));
  }
  const qint64 countries = site.Count(QStringLiteral("Country"));
  store::AuditTrail audit = Audit(site);
  const records::CountryDeletion deleted = records::Countries(site.main()).Delete(audit, name);
  QCOMPARE(int(deleted.status), status);
  if (fault == u"unreadable") {
    QCOMPARE(site.main().ErrorText(), site.NoSuchTable(QStringLiteral("CropCountry")) + u'\n');
  }
  // Any status other than kDeleted leaves the countries as they were and writes no replacement
  // record.
  if (deleted.status != records::CountryDeletion::Status::kDeleted) {
    QCOMPARE(site.Count(QStringLiteral("Country")), countries);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
    return;
  }
  // stored_name is the spelling held in the store, not the text passed in.
  QCOMPARE(deleted.stored_name, QStringLiteral("Tuvalu"));
  QCOMPARE(site.Count(QStringLiteral("Country")), countries - 1);
  // The replacement record names the deleted GUID as both old and new, with Country as its type
  // and Ann's stamps.
  QCOMPARE(Rows(site, QStringLiteral("SELECT * FROM ReplacedGUID")),
           QStringList{guid + "|" + guid + "|Country|Ann|20100210|93005"});
}

QTEST_GUILESS_MAIN(TstCountries)
#include "tst_countries.moc"
