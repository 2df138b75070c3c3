/*
 * Tests how crop records and their synonyms are read, searched, numbered, added, updated and
 * deleted, using a fresh store for each test. Each test builds a Site and fills tables through Put
 * with fixed stamps. It then calls Crops or the crop-kind Synonyms and checks both the returned
 * outcome and the raw rows read back with SQL. Data-driven tests pair a _data slot, whose rows
 * QtTest feeds one at a time, with the slot of the same name. Dropping a table before a call is
 * how the tests make a read fail, so that a failure can be told apart from a miss.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "records/crops.h"
#include "records/synonyms.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

using tolvane::records::Crop;
using tolvane::records::CropAddition;
using tolvane::records::CropDeletion;
using tolvane::records::CropFields;
using tolvane::records::Crops;
using tolvane::records::CropUsage;
using tolvane::records::Lookup;
using tolvane::records::SynonymAddition;
using tolvane::records::SynonymDeletion;
using tolvane::records::SynonymFields;
using tolvane::records::SynonymKind;
using tolvane::records::Synonyms;
using tolvane::records::SynonymUpdate;
using tolvane::test::TestSite;
namespace store = tolvane::store;

namespace {

// A site whose rows came from earlier work: each row is given up to its stamps.
class Site : public TestSite {
 public:
  // The audit trail writes through the site's main connection with the site's clock and records
  // Ann as the user. Rows the code under test adds therefore carry Ann, while rows put by Put
  // carry Bo.
  Site() : audit_(main(), clock(), QStringLiteral("Ann")) {}

  // Appends the six stamp columns in table order: added by Bo on 20090101 at 80000, then an empty
  // changer with date and time 0. So values must hold every column that comes before them. A
  // failed insert marks the running test failed with the connection's error text, but Put does not
  // return early.
  void Put(const QString& table, QVariantList values) {
    values << QStringLiteral("Bo") << 20090101 << 80000 << QStringLiteral("") << 0 << 0;
    if (!store::InsertRecord(main(), *store::FindTable(table), values)) {
      QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
    }
  }
  // The GUID is GUID-<id> so tests can predict it. The five text columns after the name (provider,
  // verifier, description, treatment, best practices) are left empty.
  void PutCrop(int id, const QString& name) {
    Put(QStringLiteral("Crop"), {id, QStringLiteral("GUID-%1").arg(id), name, QString(), QString(),
                                 QString(), QString(), QString()});
  }
  // Each synonym gets a fresh GUID and the type Common. A null crop_id makes a synonym that
  // belongs to no crop.
  void PutSynonym(int id, const QVariant& crop_id, const QString& synonym) {
    Put(QStringLiteral("CropSynonym"),
        {id, store::NewRecordGuid(), crop_id, synonym, QStringLiteral("Common"), QString()});
  }
  // Runs raw SQL on the main connection to drop or empty tables; an error fails the test.
  void Run(const QString& sql) {
    if (!main().Run(sql)) QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
  }
  // Reads each result row as its columns' text joined by '|', so a NULL or empty column shows as
  // nothing between bars. For example, a row (2, NULL, 'Teff') gives 2||Teff.
  QStringList Rows(const QString& sql) {
    QSqlQuery query(main().Database());
    if (!query.exec(sql)) QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
    QStringList rows;
    while (query.next()) {
      QStringList columns;
      for (int i = 0; i < query.record().count(); ++i) columns << query.value(i).toString();
      rows << columns.join(u'|');
    }
    return rows;
  }

  // Each call builds a new Crops or crop-kind Synonyms over the main connection, so no object is
  // reused between calls.
  Crops crops() { return Crops(main()); }
  Synonyms synonyms() { return Synonyms(main(), SynonymKind::kCrop); }
  store::AuditTrail& audit() { return audit_; }

 private:
  store::AuditTrail audit_;
};

// Only the name is set; every other field keeps its default.
CropFields Named(const QString& name) {
  CropFields fields;
  fields.name = name;
  return fields;
}

// The outcome of a lookup as one text: "failed", "none", or the crop ID.
QString Outcome(const Lookup<qint32>& found) {
  // Failure is checked first, so a lookup that failed never reads as none.
  if (found.failed()) return QStringLiteral("failed");
  return found.found() ? QString::number(*found) : QStringLiteral("none");
}

}  // namespace

// QtTest runs each private slot in turn. A slot whose name ends in _data supplies rows for the
// slot of the same name, which then runs once per row.
class TstCrops : public QObject {
  Q_OBJECT

 private slots:
  void searchTakesTheFirstByName_data();
  void searchTakesTheFirstByName();
  void failedReadsAreNoMisses_data();
  void failedReadsAreNoMisses();
  void findByIdReadsTheRow();
  void usage_data();
  void usage();
  void numbering_data();
  void numbering();
  void addChecksTheName();
  void updateWritesTheTrail();
  void deleteChecksUsageFirst_data();
  void deleteChecksUsageFirst();

  void synonymsOfACropByName();
  void synonymOfACrop_data();
  void synonymOfACrop();
  void synonymAdd_data();
  void synonymAdd();
  void synonymUpdateMovesOnlyToACrop_data();
  void synonymUpdateMovesOnlyToACrop();
  void synonymDelete_data();
  void synonymDelete();
};

// Crops, stored out of name order: 1 Sweet sorghum, 2 Broomcorn sorghum, 3 Rye grass,
// 4 RYE GRASS, 5 Maize, 6 Maize (a rename may give two crops one name), 7 Teff.
// Synonyms (ID: name of crop): 1 Zea flint (5), 2 Dent flint (7), 4 corn (5), 3 Corn (7),
// 5 Orphan (no crop), 6 teff (5).
void TstCrops::searchTakesTheFirstByName_data() {
  // The rows fix this order of preference: a whole crop name, then a whole synonym, then part of a
  // name, then part of a synonym, all ignoring letter case. Ties go by name order, then by lowest
  // ID. For example, corn is a whole synonym of crops 5 (synonym 4) and 7 (synonym 3), and also
  // part of Broomcorn sorghum. The whole synonym wins, and synonym 3 gives crop 7.
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("found");

  QTest::newRow("whole name, lowest ID of two") << "maize"
                                                << "5";
  QTest::newRow("whole name before whole synonym") << "Teff"
                                                   << "7";
  QTest::newRow("whole synonym, lowest synonym ID") << "CORN"
                                                    << "7";
  QTest::newRow("whole synonym before part of a name") << "corn"
                                                       << "7";
  QTest::newRow("part of a name, first name") << "sorghum"
                                              << "2";
  QTest::newRow("part of a name, equal names by ID") << "grass"
                                                     << "3";
  QTest::newRow("part of a synonym, first synonym") << "flint"
                                                    << "7";
  // A synonym whose crop ID is NULL has no crop to return, so even a whole-synonym match gives
  // none.
  QTest::newRow("synonym of no crop finds none") << "orphan"
                                                 << "none";
  // Underscore and percent match only themselves here, so this text finds nothing, though read as
  // LIKE wildcards it would match inside the sorghum names.
  QTest::newRow("wildcards taken literally") << "s_rghum%"
                                             << "none";
}

void TstCrops::searchTakesTheFirstByName() {
  QFETCH(QString, text);
  QFETCH(QString, found);
  Site site;
  // Stored in this order: a search that fell back on the store's order would find other crops.
  for (const auto& [id, name] :
       {std::pair{1, "Sweet sorghum"}, std::pair{2, "Broomcorn sorghum"}, std::pair{4, "RYE GRASS"},
        std::pair{3, "Rye grass"}, std::pair{6, "Maize"}, std::pair{5, "Maize"},
        std::pair{7, "Teff"}}) {
    site.PutCrop(id, QString::fromUtf8(name));
  }
  // Synonym IDs 3 and 4 are stored out of order as well, so lowest synonym ID cannot be confused
  // with storage order.
  site.PutSynonym(1, 5, QStringLiteral("Zea flint"));
  site.PutSynonym(2, 7, QStringLiteral("Dent flint"));
  site.PutSynonym(4, 5, QStringLiteral("corn"));
  site.PutSynonym(3, 7, QStringLiteral("Corn"));
  site.PutSynonym(5, QVariant(), QStringLiteral("Orphan"));
  site.PutSynonym(6, 5, QStringLiteral("teff"));

  QCOMPARE(Outcome(site.crops().Search(text)), found);
}

// A store that cannot answer gives a failure with its errors, never "no such crop".
void TstCrops::failedReadsAreNoMisses_data() {
  // Each row names the table to drop and the read to try. The search row drops only CropSynonym.
  // With only Maize stored, a search for Rye finds no whole name, so it must reach the synonym
  // step to fail.
  QTest::addColumn<QString>("dropped");
  QTest::addColumn<QString>("lookup");
  QTest::newRow("by ID") << "Crop"
                         << "id";
  QTest::newRow("by name") << "Crop"
                           << "name";
  QTest::newRow("search: the synonym step") << "CropSynonym"
                                            << "search";
  QTest::newRow("next ID") << "Crop"
                           << "next";
  QTest::newRow("synonym by ID") << "CropSynonym"
                                 << "synonym id";
  QTest::newRow("synonyms of a crop") << "CropSynonym"
                                      << "synonym names";
  QTest::newRow("first synonym of a crop") << "CropSynonym"
                                           << "synonym first";
  QTest::newRow("synonym of a crop by name") << "CropSynonym"
                                             << "synonym name";
  QTest::newRow("next synonym ID") << "CropSynonym"
                                   << "synonym next";
}

void TstCrops::failedReadsAreNoMisses() {
  QFETCH(QString, dropped);
  QFETCH(QString, lookup);
  Site site;
  site.PutCrop(1, QStringLiteral("Maize"));
  // Dropping the table after the crop is put makes the read fail in the store rather than simply
  // find no row.
  site.Run(QStringLiteral("DROP TABLE ") + dropped);

  Crops crops = site.crops();
  bool failed = false;
  if (lookup == u"id") {
    failed = crops.Find(1).failed();
  } else if (lookup == u"name") {
    failed = crops.FindByName(QStringLiteral("Maize")).failed();
  } else if (lookup == u"search") {
    failed = crops.Search(QStringLiteral("Rye")).failed();
  } else if (lookup == u"next") {
    // Reads that return std::optional report failure as an empty optional. A found-nothing answer
    // is still a value, such as an empty list.
    failed = !crops.NextId().has_value();
  } else if (lookup == u"synonym id") {
    failed = site.synonyms().Find(1).failed();
  } else if (lookup == u"synonym names") {
    failed = !site.synonyms().TextsOf(1).has_value();
  } else if (lookup == u"synonym first") {
    failed = site.synonyms().FirstIdOf(1).failed();
  } else if (lookup == u"synonym name") {
    failed = site.synonyms().FindIdOf(1, QStringLiteral("Corn")).failed();
  } else {
    failed = !site.synonyms().NextId().has_value();
  }
  QVERIFY(failed);
  // The failure must leave the store's error text on the connection, naming the dropped table in
  // the words TestSite's NoSuchTable gives.
  QVERIFY2(site.main().ErrorText().contains(site.NoSuchTable(dropped)),
           qPrintable(site.main().ErrorText()));
}

void TstCrops::findByIdReadsTheRow() {
  Site site;
  // The name is stored with surrounding spaces and VerifiedBy as NULL, to show that Find trims the
  // name and reads NULL as empty text.
  site.Put(QStringLiteral("Crop"), {3, QStringLiteral("GUID-3"), QStringLiteral(" Maize "),
                                    QStringLiteral("CIMMYT"), QVariant(), QStringLiteral("Tall"),
                                    QStringLiteral("Hot water"), QStringLiteral("Test seed")});
  const Lookup<Crop> crop = site.crops().Find(3);
  QVERIFY(crop.found());
  QCOMPARE(QStringList({QString::number(crop->id), crop->guid, crop->name, crop->data_provider,
                        crop->verified_by, crop->description, crop->treatment, crop->best_practices,
                        crop->added_by_user, QString::number(crop->added_by_date),
                        QString::number(crop->added_by_time), crop->changed_by_user,
                        QString::number(crop->changed_by_date)}),
           QStringList({"3", "GUID-3", "Maize", "CIMMYT", "", "Tall", "Hot water", "Test seed",
                        "Bo", "20090101", "80000", "", "0"}));

  // An ID with no row is a miss: neither failed nor found.
  const Lookup<Crop> missing = site.crops().Find(4);
  QVERIFY(!missing.failed());
  QVERIFY(!missing.found());
}

// Crop 3 (Maize) and what may refer to it; each use is made twice, the first row counts.
void TstCrops::usage_data() {
  // Checks run in the order import country, synonym, link, pathogen sheet. The stops row drops
  // CropLink: the import and synonym already found are kept, the link check fails, and the stored
  // sheet is never reported.
  QTest::addColumn<QStringList>("uses");
  QTest::addColumn<QString>("dropped");  // a table the check cannot read
  QTest::addColumn<QString>("found");    // country|synonym|link|pathogen|failed, "-" for none

  QTest::newRow("nothing") << QStringList() << ""
                           << "-|-|-|-|ok";
  QTest::newRow("import") << QStringList{"import"} << ""
                          << "Kenya|-|-|-|ok";
  QTest::newRow("synonym") << QStringList{"synonym"} << ""
                           << "-|Corn|-|-|ok";
  QTest::newRow("reference") << QStringList{"reference"} << ""
                             << "-|-|4|-|ok";
  QTest::newRow("sheet") << QStringList{"sheet"} << ""
                         << "-|-|-|Fusarium|ok";
  // The sheet points at pathogen 99, which is not stored. The use still counts, with an empty
  // pathogen name rather than a dash.
  QTest::newRow("sheet of a vanished pathogen") << QStringList{"orphan sheet"} << ""
                                                << "-|-|-||ok";
  QTest::newRow("all four") << QStringList({"sheet", "reference", "synonym", "import"}) << ""
                            << "Kenya|Corn|4|Fusarium|ok";
  QTest::newRow("stops at a failure, keeps what it found")
      << QStringList({"sheet", "synonym", "import"}) << "CropLink"
      << "Kenya|Corn|-|-|failed";
}

void TstCrops::usage() {
  QFETCH(QStringList, uses);
  QFETCH(QString, dropped);
  QFETCH(QString, found);
  Site site;
  site.PutCrop(3, QStringLiteral("Maize"));
  site.PutCrop(5, QStringLiteral("Teff"));
  site.Put(QStringLiteral("Pathogen"),
           {6, store::NewRecordGuid(), QStringLiteral("Fusarium"), QStringLiteral("Fungus"), ""});
  site.Put(QStringLiteral("Pathogen"),
           {7, store::NewRecordGuid(), QStringLiteral("Alternaria"), QStringLiteral("Fungus"), ""});
  // Another crop's uses never count.
  site.PutSynonym(9, 5, QStringLiteral("Abyssinian lovegrass"));
  for (const QString& use : uses) {
    if (use == u"import") {
      // Kenya is stored first and has the lower ID, so it is the import reported.
      for (const auto& [id, country] : {std::pair{2, "Kenya"}, std::pair{3, "Angola"}}) {
        site.Put(QStringLiteral("CropCountry"),
                 {id, store::NewRecordGuid(), 3, country, "Yes", "", "", "", "No"});
      }
    } else if (use == u"synonym") {
      // Corn is stored first with the lower ID, while Abacus sorts first by name. Expecting Corn
      // rules out choosing by name.
      site.PutSynonym(1, 3, QStringLiteral("Corn"));
      site.PutSynonym(2, 3, QStringLiteral("Abacus"));
    } else if (use == u"reference") {
      // These are links from crop 3 to crops 4 and 1. The expected link_id of 4 is the other crop
      // of link 1, not the smallest linked crop ID.
      site.Put(QStringLiteral("CropLink"), {1, store::NewRecordGuid(), 3, 4});
      site.Put(QStringLiteral("CropLink"), {2, store::NewRecordGuid(), 3, 1});
    } else {
      // The orphan sheet uses pathogen 99, which has no Pathogen row. The second sheet's
      // Alternaria sorts before Fusarium by name, so getting Fusarium shows the first row by ID is
      // taken.
      const int pathogen = use == u"sheet" ? 6 : 99;
      site.Put(QStringLiteral("PathogenCrop"), {1, store::NewRecordGuid(), pathogen, 3, "Ear rot",
                                                "", "", "", "", "", "", "", "", "", ""});
      site.Put(QStringLiteral("PathogenCrop"), {2, store::NewRecordGuid(), 7, 3, "Leaf spot", "",
                                                "", "", "", "", "", "", "", "", ""});
    }
  }
  if (!dropped.isEmpty()) site.Run(QStringLiteral("DROP TABLE ") + dropped);

  const CropUsage usage = site.crops().UsageOf(3);
  // A missing value shows as a dash, while a present but empty value stays empty.
  const auto text = [](const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("-");
  };
  QCOMPARE(QStringList({text(usage.import_country), text(usage.synonym), text(usage.link_id),
                        text(usage.sheet_pathogen), usage.failed ? "failed" : "ok"})
               .join(u'|'),
           found);
  // Found() is true when any of the four uses is present, even if a later check failed.
  QCOMPARE(usage.Found(), found.startsWith(u"-|-|-|-|") ? false : true);
}

void TstCrops::numbering_data() {
  // NextId is the largest stored ID plus one, or 1 on an empty table. Gaps below the largest are
  // not reused: IDs 7 and 2 leave 1 and 3 to 6 free, yet give 8.
  QTest::addColumn<QList<int>>("ids");
  QTest::addColumn<int>("next");
  QTest::newRow("empty table") << QList<int>() << 1;
  QTest::newRow("largest plus one, gaps stay") << QList<int>({7, 2}) << 8;
}

void TstCrops::numbering() {
  QFETCH(QList<int>, ids);
  QFETCH(int, next);
  Site site;
  for (int id : ids) site.PutCrop(id, QStringLiteral("Crop %1").arg(id));
  QCOMPARE(site.crops().NextId(), std::optional<qint32>(next));

  // Add uses the same number that NextId gave just before; with IDs 7 and 2, Teff gets 8.
  const CropAddition added = site.crops().Add(site.audit(), Named(QStringLiteral("Teff")));
  QVERIFY(added.result == CropAddition::Result::kAdded);
  QCOMPARE(added.id, next);
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID FROM Crop WHERE CropName = 'Teff'")),
           QStringList{QString::number(next)});
}

void TstCrops::addChecksTheName() {
  Site site;
  site.PutCrop(1, QStringLiteral("Maize"));

  // MAIZE with spaces counts as the stored Maize, because names are compared after trimming and
  // ignoring letter case. The refusal writes no row.
  const CropAddition twin = site.crops().Add(site.audit(), Named(QStringLiteral(" MAIZE ")));
  QVERIFY(twin.result == CropAddition::Result::kNameTaken);
  QCOMPARE(site.Count(QStringLiteral("Crop")), 1);

  // Fields are given in the order name, data provider, verified by, description, treatment, best
  // practices. Each is trimmed, so the trailing newline of the description is dropped.
  const CropAddition added = site.crops().Add(
      site.audit(), {QStringLiteral(" Teff "), QStringLiteral(" EIAR "), QString(),
                     QStringLiteral("Tiny\n"), QStringLiteral("None"), QStringLiteral("Clean")});
  QVERIFY(added.result == CropAddition::Result::kAdded);
  // These stamps come from the audit trail, not from Put's fixed 20090101 and 80000. They are
  // returned as well as written.
  QCOMPARE(added.stamps.date, 20100210);
  QCOMPARE(added.stamps.time, 93005);
  // The new row gets ID 2 (the largest, 1, plus one), a 35-character GUID, Ann as adder, and an
  // empty changer with date and time 0.
  QCOMPARE(site.Rows(QStringLiteral(
               "SELECT CropID, length(CropGUID), CropName, DataProvider, VerifiedBy, Description, "
               "Treatment, BestPractices, AddedByUser, AddedByDate, AddedByTime, "
               "ChangedByUser, ChangedByDate, ChangedByTime FROM Crop WHERE CropID = 2")),
           QStringList{"2|35|Teff|EIAR||Tiny|None|Clean|Ann|20100210|93005||0|0"});
  // Adding a crop writes no row to the Change trail.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

void TstCrops::updateWritesTheTrail() {
  Site site;
  site.PutCrop(3, QStringLiteral("Maize"));
  // Only fields that differ are listed and written to Change, one row each in field order. A
  // change of letter case alone, Maize to maize, still counts. An empty provider becomes an empty
  // From_.
  const store::UpdateOutcome outcome =
      site.crops().Update(site.audit(), 3,
                          {QStringLiteral("maize"), QStringLiteral("CIMMYT"), QString(), QString(),
                           QString(), QString()});
  QVERIFY(outcome.ok);
  QCOMPARE(outcome.changed, QStringList({"CropName", "DataProvider"}));
  QCOMPARE(site.Rows(QStringLiteral("SELECT Field, From_, To_, ChangeOfGUID, ChangeOfID "
                                    "FROM Change ORDER BY ChangeID")),
           QStringList({"CropName|Maize|maize|GUID-3|3", "DataProvider||CIMMYT|GUID-3|3"}));

  // Updating an ID with no row fails with the message below, ending in a newline. It adds no
  // Change row, so the count stays at the two from the first update.
  const store::UpdateOutcome gone =
      site.crops().Update(site.audit(), 4, Named(QStringLiteral("Teff")));
  QVERIFY(!gone.ok);
  QCOMPARE(site.main().ErrorText(), QStringLiteral("The Crop record no longer exists\n"));
  QCOMPARE(site.Count(QStringLiteral("Change")), 2);
}

// kUsed also covers a usage check that could not run: with CropLink dropped, Teff is kept and
// usage.failed is set. With Crop itself dropped, the result is kFailed with no name, and
// usage.failed stays false.
void TstCrops::deleteChecksUsageFirst_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("dropped");
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("left");  // crop IDs
  using Result = CropDeletion::Result;
  QTest::newRow("unused") << 2 << "" << int(Result::kDeleted) << "Teff" << QStringList{"1"};
  QTest::newRow("used by a synonym")
      << 1 << "" << int(Result::kUsed) << "Maize" << QStringList({"1", "2"});
  QTest::newRow("check fails") << 2 << "CropLink" << int(Result::kUsed) << "Teff"
                               << QStringList({"1", "2"});
  // An ID with no row is kMissing; no name is returned and nothing is removed.
  QTest::newRow("missing") << 9 << "" << int(Result::kMissing) << "-" << QStringList({"1", "2"});
  QTest::newRow("store fails") << 2 << "Crop" << int(Result::kFailed) << "-" << QStringList();
}

void TstCrops::deleteChecksUsageFirst() {
  QFETCH(int, id);
  QFETCH(QString, dropped);
  QFETCH(int, result);
  QFETCH(QString, name);
  QFETCH(QStringList, left);
  Site site;
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Teff"));
  site.PutSynonym(1, 1, QStringLiteral("Corn"));
  if (!dropped.isEmpty()) site.Run(QStringLiteral("DROP TABLE ") + dropped);

  const CropDeletion deletion = site.crops().Delete(site.audit(), id);
  QCOMPARE(int(deletion.result), result);
  // The name is read before deleting and returned whether or not the crop is deleted, as long as
  // its row could be read.
  QCOMPARE(deletion.name.value_or(QStringLiteral("-")), name);
  QCOMPARE(deletion.usage.failed, !dropped.isEmpty() && dropped != u"Crop");
  // A deletion records one ReplacedGUID row whose old and new GUID are both the deleted crop's,
  // typed Crop and stamped with the audit user. A refused or failed delete writes no such row.
  QCOMPARE(
      site.Rows(QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser FROM ReplacedGUID")),
      result == int(CropDeletion::Result::kDeleted) ? QStringList{"GUID-2|GUID-2|Crop|Ann"}
                                                    : QStringList());
  // With Crop dropped, there is no table left to list.
  if (dropped != u"Crop") {
    QCOMPARE(site.Rows(QStringLiteral("SELECT CropID FROM Crop ORDER BY CropID")), left);
  }
}

namespace {

// Maize (1) with the synonyms Zea (3), corn (2) and Corn (1), stored in that order; Teff (2)
// with Abacus (5); Rye (3) without synonyms.
void PutSynonyms(Site& site) {
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Teff"));
  site.PutCrop(3, QStringLiteral("Rye"));
  // Synonym IDs run against both storage order and name order, so tests can tell ordering by ID,
  // by name and by storage apart.
  site.PutSynonym(3, 1, QStringLiteral("Zea"));
  site.PutSynonym(2, 1, QStringLiteral("corn"));
  site.PutSynonym(1, 1, QStringLiteral("Corn"));
  site.PutSynonym(5, 2, QStringLiteral("Abacus"));
}

// Synonym fields go in the order crop ID as text, synonym, type, then an empty last field. The
// crop ID stays text so Update can be given blank or non-numeric IDs.
SynonymFields Fields(const QString& crop_id, const QString& synonym) {
  return {crop_id, synonym, QStringLiteral("Common"), QString()};
}

}  // namespace

void TstCrops::synonymsOfACropByName() {
  Site site;
  PutSynonyms(site);
  // Names that the store takes as equal come by ID.
  QCOMPARE(site.synonyms().TextsOf(1), std::optional<QStringList>({"Corn", "corn", "Zea"}));
  // FirstIdOf follows the same order as TextsOf, so it gives Corn's ID 1.
  QCOMPARE(Outcome(site.synonyms().FirstIdOf(1)), QStringLiteral("1"));
  // A crop with no synonyms gives an empty list, which is a value, not a failure, and its first ID
  // is none.
  QCOMPARE(site.synonyms().TextsOf(3), std::optional<QStringList>(QStringList()));
  QCOMPARE(Outcome(site.synonyms().FirstIdOf(3)), QStringLiteral("none"));
}

void TstCrops::synonymOfACrop_data() {
  QTest::addColumn<int>("crop_id");
  QTest::addColumn<QString>("synonym");
  QTest::addColumn<QString>("found");
  // An exact spelling beats a lower ID: corn finds 2 although Corn is 1. Only when there is no
  // exact match does letter case drop out, and then the lowest ID wins. Only the given crop's
  // synonyms are searched.
  QTest::newRow("exact spelling wins") << 1 << "corn"
                                       << "2";
  QTest::newRow("exact spelling, lower ID") << 1 << "Corn"
                                            << "1";
  QTest::newRow("other letter case: lowest ID") << 1 << "CORN"
                                                << "1";
  QTest::newRow("another crop's synonym") << 2 << "corn"
                                          << "none";
}

void TstCrops::synonymOfACrop() {
  QFETCH(int, crop_id);
  QFETCH(QString, synonym);
  QFETCH(QString, found);
  Site site;
  PutSynonyms(site);
  QCOMPARE(Outcome(site.synonyms().FindIdOf(crop_id, synonym)), found);
}

void TstCrops::synonymAdd_data() {
  QTest::addColumn<bool>("empty");  // no synonym stored yet
  QTest::addColumn<QString>("crop");
  QTest::addColumn<QString>("synonym");
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("row");  // ID|CropID|CropSynonym of the new row
  using Result = SynonymAddition::Result;
  // The crop is named by text and matched after trimming and ignoring case, so maize with spaces
  // is crop 1; the synonym is trimmed too. New IDs are the largest plus one: 1 on an empty table,
  // 6 after 5. A synonym must be unique, ignoring case, only among its own crop's synonyms, so
  // Teff may take Corn but Maize may not take ZEA.
  QTest::newRow("first synonym") << true << " maize "
                                 << " Zea " << int(Result::kAdded) << "1|1|Zea";
  QTest::newRow("largest plus one") << false << "Rye"
                                    << "Secale" << int(Result::kAdded) << "6|3|Secale";
  QTest::newRow("another crop's synonym") << false << "Teff"
                                          << "Corn" << int(Result::kAdded) << "6|2|Corn";
  QTest::newRow("twin in other letter case") << false << "Maize"
                                             << "ZEA" << int(Result::kSynonymTaken) << "";
  QTest::newRow("no such crop") << false << "Sorghum"
                                << "Durra" << int(Result::kNoSuchParent) << "";
}

void TstCrops::synonymAdd() {
  QFETCH(bool, empty);
  QFETCH(QString, crop);
  QFETCH(QString, synonym);
  QFETCH(int, result);
  QFETCH(QString, row);
  Site site;
  PutSynonyms(site);
  // Emptying the table after PutSynonyms keeps the crops but leaves no synonym, so numbering
  // starts from 1.
  if (empty) site.Run(QStringLiteral("DELETE FROM CropSynonym"));
  const qint64 before = site.Count(QStringLiteral("CropSynonym"));

  // The crop ID field is left null because the crop comes from the name argument; parent_id
  // returns the ID it resolved to.
  const SynonymAddition added = site.synonyms().Add(site.audit(), crop, Fields(QString(), synonym));
  QCOMPARE(int(added.result), result);
  // A refusal leaves the row count unchanged and has no new row to check.
  if (row.isEmpty()) {
    QCOMPARE(site.Count(QStringLiteral("CropSynonym")), before);
    return;
  }
  QCOMPARE(QString::number(added.id), row.section(u'|', 0, 0));
  QCOMPARE(added.parent_id, std::optional<qint32>(row.section(u'|', 1, 1).toInt()));
  // The new row carries the given type, Ann as adder, and an empty changer with date 0.
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropSynonymID, CropID, CropSynonym, Type, "
                                    "AddedByUser, ChangedByUser, ChangedByDate "
                                    "FROM CropSynonym WHERE CropSynonymID = ") +
                     QString::number(added.id)),
           QStringList{row + QStringLiteral("|Common|Ann||0")});
}

void TstCrops::synonymUpdateMovesOnlyToACrop_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("crop_id");
  QTest::addColumn<QString>("refusal");  // empty: the update goes through
  QTest::addColumn<QString>("moved_to");
  QTest::addColumn<QStringList>("changes");
  // The crop ID is text that is trimmed and read as a number, so 001 with spaces is crop 1 and no
  // CropID change is recorded. Moving to crop 2 writes the CropID change before the synonym's and
  // returns Teff as the new crop's name. Staying on the same crop returns no name.
  QTest::newRow("same crop, leading zeros") << 1 << " 001 "
                                            << ""
                                            << "" << QStringList{"CropSynonym|Corn|Maize corn"};
  QTest::newRow("to another crop")
      << 1 << "2"
      << ""
      << "Teff" << QStringList({"CropID|1|2", "CropSynonym|Corn|Maize corn"});
  // Each refusal leaves CropSynonym as it was and writes no Change row; its message becomes the
  // connection's error text. 99999999999 is refused like any missing crop, quoting the text as
  // given.
  QTest::newRow("no crop ID") << 1 << " "
                              << "No Crop ID is given"
                              << "" << QStringList();
  QTest::newRow("crop ID not a number") << 1 << "2x"
                                        << "The Crop ID '2x' is not a number"
                                        << "" << QStringList();
  QTest::newRow("crop that is not there") << 1 << "99"
                                          << "There is no Crop with Crop ID 99"
                                          << "" << QStringList();
  QTest::newRow("crop ID beyond any ID") << 1 << "99999999999"
                                         << "There is no Crop with Crop ID 99999999999"
                                         << "" << QStringList();
  QTest::newRow("synonym that is not there") << 9 << "1"
                                             << "The CropSynonym record no longer exists"
                                             << "" << QStringList();
}

void TstCrops::synonymUpdateMovesOnlyToACrop() {
  QFETCH(int, id);
  QFETCH(QString, crop_id);
  QFETCH(QString, refusal);
  QFETCH(QString, moved_to);
  QFETCH(QStringList, changes);
  Site site;
  PutSynonyms(site);
  // Every row is kept as text so a refused update can be shown to change nothing.
  const QStringList before = site.Rows(QStringLiteral("SELECT * FROM CropSynonym"));

  const SynonymUpdate update =
      site.synonyms().Update(site.audit(), id, Fields(crop_id, QStringLiteral("Maize corn")));
  QCOMPARE(site.Rows(QStringLiteral("SELECT Field, From_, To_ FROM Change ORDER BY ChangeID")),
           changes);
  QCOMPARE(update.new_parent_name.value_or(QString()), moved_to);
  if (!refusal.isEmpty()) {
    QVERIFY(!update.outcome.ok);
    // The error text is the message followed by a newline.
    QCOMPARE(site.main().ErrorText(), refusal + u'\n');
    QCOMPARE(site.Rows(QStringLiteral("SELECT * FROM CropSynonym")), before);
    return;
  }
  QVERIFY(update.outcome.ok);
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID, CropSynonym FROM CropSynonym "
                                    "WHERE CropSynonymID = 1")),
           QStringList{(moved_to.isEmpty() ? "1" : "2") + QStringLiteral("|Maize corn")});
}

void TstCrops::synonymDelete_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("synonym");
  QTest::addColumn<qint64>("left");
  using Result = SynonymDeletion::Result;
  // Deleting returns the removed synonym's text. A missing ID gives kMissing and an empty text,
  // and leaves all four rows.
  QTest::newRow("deleted") << 2 << int(Result::kDeleted) << "corn" << qint64(3);
  QTest::newRow("missing") << 9 << int(Result::kMissing) << "" << qint64(4);
}

void TstCrops::synonymDelete() {
  QFETCH(int, id);
  QFETCH(int, result);
  QFETCH(QString, synonym);
  QFETCH(qint64, left);
  Site site;
  PutSynonyms(site);
  // The GUID is read before the delete, since the row is gone afterwards. The ReplacedGUID row
  // should repeat it as both the old and the new GUID.
  const QString guid = site.Rows(QStringLiteral("SELECT CropSynonymGUID FROM CropSynonym "
                                                "WHERE CropSynonymID = 2"))
                           .value(0);

  const SynonymDeletion deletion = site.synonyms().Delete(site.audit(), id);
  QCOMPARE(int(deletion.result), result);
  QCOMPARE(deletion.synonym, synonym);
  QCOMPARE(site.Count(QStringLiteral("CropSynonym")), left);
  QCOMPARE(site.Rows(QStringLiteral("SELECT OldGUID, NewGUID, Type FROM ReplacedGUID")),
           result == int(SynonymDeletion::Result::kDeleted)
               ? QStringList{guid + u'|' + guid + QStringLiteral("|CropSynonym")}
               : QStringList());
  // Neither outcome writes a Change row.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

// QTEST_MAIN supplies the program's main, which runs every slot of TstCrops; the moc include
// provides the class's Q_OBJECT code.
QTEST_MAIN(TstCrops)
#include "tst_crops.moc"
