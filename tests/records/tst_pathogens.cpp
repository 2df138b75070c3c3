// The pathogen and pathogen synonym records without a window: searches and their order,
// usage checks, numbering, adds, moves and deletes, and failed reads.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <map>

#include "records/pathogens.h"
#include "records/synonyms.h"
#include "store/audit_trail.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

using tolvane::records::Lookup;
using tolvane::records::PathogenAddition;
using tolvane::records::PathogenDeletion;
using tolvane::records::Pathogens;
using tolvane::records::SynonymAddition;
using tolvane::records::SynonymDeletion;
using tolvane::records::SynonymKind;
using tolvane::records::Synonyms;
using tolvane::records::SynonymUpdate;
using tolvane::test::TestSite;
namespace store = tolvane::store;

namespace {

// A fixed GUID lets the tests compare the ReplacedGUID and Change rows that must carry it. All
// other rows get fresh GUIDs from NewRecordGuid.
const QString kGuid = QStringLiteral("0000000A-0000-0000-000000000000000A");

// A row written earlier by Bo: the leading `values`, empty text in the other columns, stamps.
void Put(TestSite& site, const QString& table, QVariantList values) {
  // The table must exist in the schema, because the lookup result is dereferenced without a check.
  const store::Table& schema = *store::FindTable(table);
  while (values.size() < static_cast<qsizetype>(schema.columns.size()) - 6) values << QString();
  // The loop above pads the given values with empty text so that these six stamp values fill the
  // last six columns. The added-by stamps are set, while the changed-by stamps stay empty and 0.
  // Untouched rows therefore read "||0|0" in expected rows such as "1||0|0".
  values << QStringLiteral("Bo") << 20090101 << 80000 << QString() << 0 << 0;
  // A failed insert fails the test at once, showing the store's error, so a missing seed row never
  // looks like a wrong result later.
  if (!store::InsertRecord(site.main(), schema, values)) {
    QTest::qFail(qPrintable(site.main().ErrorText()), __FILE__, __LINE__);
  }
}
// A pathogen row holds the ID, the GUID, the name and the type "Fungus". Without a GUID argument,
// a fresh GUID is made.
void PutPathogen(TestSite& site, int id, const QString& name, const QString& guid = {}) {
  Put(site, QStringLiteral("Pathogen"),
      {id, guid.isEmpty() ? store::NewRecordGuid() : guid, name, QStringLiteral("Fungus")});
}
void PutSynonym(TestSite& site, int id, int pathogen_id, const QString& synonym,
                const QString& guid = {}) {
  // A synonym row holds the ID, the GUID, the owning pathogen's ID, the text and the type
  // "Disease".
  Put(site, QStringLiteral("PathogenSynonym"),
      {id, guid.isEmpty() ? store::NewRecordGuid() : guid, pathogen_id, synonym,
       QStringLiteral("Disease")});
}

// The rows of a statement, one text a row, the columns joined by "|".
QStringList Rows(TestSite& site, const QString& sql) {
  // Runs on the main store's database. A statement that fails fails the test rather than returning
  // no rows.
  QSqlQuery query(site.main().Database());
  if (!query.exec(sql)) QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
  QStringList rows;
  while (query.next()) {
    QStringList columns;
    // Each column is turned into text, so a null column reads as empty between the "|" separators.
    for (int i = 0; i < query.record().count(); ++i) columns << query.value(i).toString();
    rows << columns.join(u'|');
  }
  return rows;
}

// A lookup as one text: "failed", "none" or the value.
template <typename T>
QString Said(const Lookup<T>& lookup) {
  // A failure is checked before found, so a failed lookup never reads as "none". These strings are
  // what the data tables list as expected IDs.
  if (lookup.failed()) return QStringLiteral("failed");
  if (!lookup.found()) return QStringLiteral("none");
  return QString::number(*lookup);
}

// The audit trail stamps with the site's clock. The same date and time values therefore appear in
// every test that adds, changes or deletes.
store::AuditTrail Audit(TestSite& site) {
  return store::AuditTrail(site.main(), site.clock(), QStringLiteral("Ann"));
}

}  // namespace

class TestPathogens : public QObject {
  Q_OBJECT

 private slots:
  // Names are listed so that neither the IDs nor the order the rows were written in give
  // the first match by name.
  void SearchesTakeTheFirstMatchByNameThenId_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    // "ZETA WILT" equals pathogen 5's name when case is ignored, and an exact name ranks above any
    // partial match.
    QTest::newRow("exact name, other case") << "ZETA WILT"
                                            << "5";
    // "Blight" is pathogen 7's name and also a synonym of pathogen 5. The exact name wins, giving
    // 7.
    QTest::newRow("exact name before an exact synonym") << "Blight"
                                                        << "7";
    // "Rot" is pathogen 9's exact synonym and also part of the name "Carrot fly" (3). The exact
    // synonym wins, giving 9.
    QTest::newRow("exact synonym before a partial name") << "Rot"
                                                         << "9";
    // Both "Zeta wilt" (5) and "alpha wilt" (8) contain "wilt". "alpha wilt" sorts first without
    // case, so the result is 8, despite its larger ID and later write.
    QTest::newRow("partial name: first by name") << "wilt"
                                                 << "8";
    // "Beta blotch" (6) and "beta BLOTCH" (4) are the same name without case. The lower ID, 4,
    // wins even though it was written after 6.
    QTest::newRow("partial name: same name, lower ID") << "beta"
                                                       << "4";
    // "White mould" (5) and "Grey mould" (9) both contain "mould". Ordered by synonym text, "Grey
    // mould" comes first, giving 9.
    QTest::newRow("partial synonym: first by synonym") << "mould"
                                                       << "9";
    // No name or synonym contains "Mosaic", so the result is not found rather than a failure.
    QTest::newRow("no match") << "Mosaic"
                              << "none";
  }
  void SearchesTakeTheFirstMatchByNameThenId() {
    QFETCH(QString, text);
    QFETCH(QString, id);
    TestSite site;
    PutPathogen(site, 5, QStringLiteral("Zeta wilt"));
    PutPathogen(site, 8, QStringLiteral("alpha wilt"));
    PutPathogen(site, 6, QStringLiteral("Beta blotch"));
    PutPathogen(site, 4, QStringLiteral("beta BLOTCH"));
    PutPathogen(site, 7, QStringLiteral("Blight"));
    PutPathogen(site, 3, QStringLiteral("Carrot fly"));
    PutPathogen(site, 9, QStringLiteral("Other"));
    PutSynonym(site, 1, 5, QStringLiteral("Blight"));
    PutSynonym(site, 2, 9, QStringLiteral("Rot"));
    PutSynonym(site, 3, 5, QStringLiteral("White mould"));
    PutSynonym(site, 4, 9, QStringLiteral("Grey mould"));
    QCOMPARE(Said(Pathogens(site.main()).FindIdByNameOrSynonym(text)), id);
  }

  void FindIdByNameComparesAsTheStoreDoes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::newRow("same") << "Fusarium"
                          << "2";
    QTest::newRow("other case, twins: lower ID") << "FUSARIUM"
                                                 << "2";
    // FindByName only takes whole names, so a prefix finds nothing.
    QTest::newRow("part only") << "Fusar"
                               << "none";
    // "Wilt" is only a synonym of pathogen 2. FindByName looks at names alone.
    QTest::newRow("a synonym is no name") << "Wilt"
                                          << "none";
    // A name that holds apostrophes is still found by its exact text.
    QTest::newRow("apostrophe") << "Xanthomonas 'vesicatoria'"
                                << "3";
  }
  void FindIdByNameComparesAsTheStoreDoes() {
    QFETCH(QString, name);
    QFETCH(QString, id);
    TestSite site;
    PutPathogen(site, 6, QStringLiteral("fusarium"));
    PutPathogen(site, 2, QStringLiteral("Fusarium"));
    PutPathogen(site, 3, QStringLiteral("Xanthomonas 'vesicatoria'"));
    PutSynonym(site, 1, 2, QStringLiteral("Wilt"));
    QCOMPARE(Said(Pathogens(site.main()).FindByName(name)), id);
  }

  void SynonymsComeInTextOrderThenById() {
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    PutPathogen(site, 2, QStringLiteral("Tilletia"));
    // Synonyms 3 and 9 have the same text once case is ignored, and they are written after 4 and
    // out of ID order.
    PutSynonym(site, 4, 1, QStringLiteral("Yellows"));
    PutSynonym(site, 9, 1, QStringLiteral("wilt"));
    PutSynonym(site, 3, 1, QStringLiteral("Wilt"));
    PutSynonym(site, 5, 2, QStringLiteral("Bunt"));
    Synonyms synonyms(site.main(), SynonymKind::kPathogen);
    // The texts are sorted without case, and tied texts are ordered by ID. "Wilt" (3) therefore
    // comes before "wilt" (9), and both come before "Yellows" (4).
    QCOMPARE(synonyms.TextsOf(1).value(), (QStringList{"Wilt", "wilt", "Yellows"}));
    // The first synonym in that order is 3, not the lowest-numbered row written first.
    QCOMPARE(Said(synonyms.FirstIdOf(1)), QStringLiteral("3"));
    QCOMPARE(Said(synonyms.FirstIdOf(3)), QStringLiteral("none"));
    // A pathogen with no synonyms gets an empty list, not a failure.
    QCOMPARE(synonyms.TextsOf(3).value(), QStringList{});
    // FindIdOf ignores case, and it only looks among the given pathogen's synonyms. "Wilt" under
    // pathogen 2 is therefore not found.
    QCOMPARE(Said(synonyms.FindIdOf(1, QStringLiteral("WILT"))), QStringLiteral("3"));
    QCOMPARE(Said(synonyms.FindIdOf(2, QStringLiteral("Wilt"))), QStringLiteral("none"));
  }

  void NumberingTakesTheLargestPlusOne_data() {
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("next");
    // An empty table numbers from 1.
    QTest::newRow("empty") << QList<int>{} << 1;
    QTest::newRow("one") << QList<int>{1} << 2;
    // The largest ID is 40, so the next is 41. Gaps such as 4 to 6 are never reused, and write
    // order does not matter.
    QTest::newRow("gaps, written out of order") << QList<int>{7, 2, 40, 3} << 41;
  }
  void NumberingTakesTheLargestPlusOne() {
    QFETCH(QList<int>, ids);
    QFETCH(int, next);
    TestSite site;
    for (int id : ids) PutPathogen(site, id, QStringLiteral("P%1").arg(id));
    for (int id : ids) PutSynonym(site, id, 1, QStringLiteral("S%1").arg(id));
    // Pathogens and pathogen synonyms are numbered separately, and each follows its own table's
    // largest ID.
    QCOMPARE(Pathogens(site.main()).NextId(), std::optional<qint32>(next));
    QCOMPARE(Synonyms(site.main(), SynonymKind::kPathogen).NextId(), std::optional<qint32>(next));
  }

  void AddNumbersAndRefusesATakenName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("added");
    // The name is trimmed before it is stored and compared, so the row reads "Botrytis cinerea".
    QTest::newRow("new name, blanks around") << "  Botrytis cinerea " << true;
    QTest::newRow("taken") << "Fusarium" << false;
    // The taken check ignores both case and surrounding blanks.
    QTest::newRow("taken, other case and blanks") << " FUSARIUM  " << false;
  }
  void AddNumbersAndRefusesATakenName() {
    QFETCH(QString, name);
    QFETCH(bool, added);
    TestSite site;
    PutPathogen(site, 4, QStringLiteral("Fusarium"));
    store::AuditTrail audit = Audit(site);
    // The type and description are trimmed too. " Fungus " is stored as "Fungus", and " Grey
    // spores\n" as "Grey spores".
    const PathogenAddition addition =
        Pathogens(site.main())
            .Add(audit, {name, QStringLiteral(" Fungus "), QStringLiteral(" Grey spores\n")});
    const QStringList rows =
        Rows(site, QStringLiteral("SELECT PathogenID, Pathogen, Type, Description, AddedByUser, "
                                  "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, "
                                  "ChangedByTime FROM Pathogen ORDER BY PathogenID"));
    // A refused add leaves only the seeded pathogen 4.
    if (!added) {
      QCOMPARE(addition.result, PathogenAddition::Result::kNameTaken);
      QCOMPARE(rows.size(), 1);
      return;
    }
    QCOMPARE(addition.result, PathogenAddition::Result::kAdded);
    // The largest ID is 4, so the new pathogen is 5.
    QCOMPARE(addition.id, 5);
    // The returned stamps are the ones written to the row, taken from the site's clock through the
    // audit trail.
    QCOMPARE(addition.stamps.date, 20100210);
    QCOMPARE(addition.stamps.time, 93005);
    // A new row has only added-by stamps. Its changed-by user is empty and its changed-by date and
    // time are 0. Adding writes no change records.
    QCOMPARE(rows.last(),
             QStringLiteral("5|Botrytis cinerea|Fungus|Grey spores|Ann|20100210|93005||0|0"));
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  void UsesNameTheFirstRowOfEachKind_data() {
    QTest::addColumn<QString>(
        "uses");  // s synonym, l link, c sheet, g sheet of a gone crop, i import
    // Five "|"-joined fields: the synonym text, the reference ID, the sheet's crop name, "<empty>"
    // when the sheet's crop name is empty, and the import requirement as crop/country/ID.
    QTest::addColumn<QString>("found");
    QTest::newRow("none") << ""
                          << "||||";
    QTest::newRow("synonym") << "s"
                             << "Wilt||||";
    QTest::newRow("link") << "l"
                          << "|12|||";
    QTest::newRow("sheet") << "c"
                           << "||Maize||";
    QTest::newRow("sheet of a crop that is gone") << "g"
                                                  << "|||<empty>|";
    QTest::newRow("import") << "i"
                            << "||||Wheat/Côte d'Ivoire/4";
    QTest::newRow("all") << "slci"
                         << "Wilt|12|Maize||Wheat/Côte d'Ivoire/4";
  }
  void UsesNameTheFirstRowOfEachKind() {
    QFETCH(QString, uses);
    QFETCH(QString, found);
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    PutPathogen(site, 2, QStringLiteral("Other"));
    Put(site, QStringLiteral("Crop"), {1, store::NewRecordGuid(), QStringLiteral(" Wheat ")});
    Put(site, QStringLiteral("Crop"), {2, store::NewRecordGuid(), QStringLiteral("Maize")});
    // Another pathogen's rows never count.
    PutSynonym(site, 7, 2, QStringLiteral("Elsewhere"));
    // This link belongs to pathogen 2. If it were counted, the reference 99 would show up.
    Put(site, QStringLiteral("PathogenLink"), {9, store::NewRecordGuid(), 2, 99});
    if (uses.contains(u's')) {
      PutSynonym(site, 2, 1, QStringLiteral(" Wilt "));
      PutSynonym(site, 3, 1, QStringLiteral("Blight"));
    }
    if (uses.contains(u'l')) {
      Put(site, QStringLiteral("PathogenLink"), {1, store::NewRecordGuid(), 1, 12});
      Put(site, QStringLiteral("PathogenLink"), {2, store::NewRecordGuid(), 1, 3});
    }
    if (uses.contains(u'c')) {
      Put(site, QStringLiteral("PathogenCrop"), {1, store::NewRecordGuid(), 1, 2});
    }
    if (uses.contains(u'g')) {
      // Crop 77 is never written, so the sheet's crop cannot be named.
      Put(site, QStringLiteral("PathogenCrop"), {1, store::NewRecordGuid(), 1, 77});
    }
    if (uses.contains(u'i')) {
      Put(site, QStringLiteral("CropCountry"),
          {4, store::NewRecordGuid(), 1, QStringLiteral(" Côte d'Ivoire ")});
      Put(site, QStringLiteral("CropCountryPathogen"), {1, store::NewRecordGuid(), 4, 1});
    }
    const tolvane::records::PathogenUsage found_uses = Pathogens(site.main()).UsageOf(1);
    QVERIFY(!found_uses.failed);
    QStringList parts;
    parts << found_uses.synonym.value_or(QString())
          << (found_uses.reference_id ? QString::number(*found_uses.reference_id) : QString())
          << found_uses.sheet_crop.value_or(QString());
    // This field tells a named crop apart from a sheet whose crop is gone. Both set sheet_crop,
    // but only the gone crop leaves it empty.
    parts << (found_uses.sheet_crop && found_uses.sheet_crop->isEmpty() ? QStringLiteral("<empty>")
                                                                        : QString());
    if (const auto& requirement = found_uses.import_requirement) {
      parts << requirement->crop + u'/' + requirement->country + u'/' +
                   QString::number(requirement->import_id);
    } else {
      parts << QString();
    }
    QCOMPARE(parts.join(u'|'), found);
    // Any is true as soon as any one kind of use is found.
    QCOMPARE(found_uses.Any(), !uses.isEmpty());
  }

  void ImportUsesComeByCropThenCountry() {
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    const struct {
      int id;
      int crop;
      const char* country;
      int pathogen;
    } requirements[] = {
        {1, 2, "Chile", 1}, {2, 1, "Kenya", 1}, {3, 1, "France", 1}, {4, 1, "Spain", 2}};
    for (const auto& requirement : requirements) {
      Put(site, QStringLiteral("CropCountry"),
          {requirement.id, store::NewRecordGuid(), requirement.crop,
           QString::fromUtf8(requirement.country)});
      // Each pathogen row reuses the crop-country row's ID, both as its own ID and as the ID it
      // points at.
      Put(site, QStringLiteral("CropCountryPathogen"),
          {requirement.id, store::NewRecordGuid(), requirement.id, requirement.pathogen});
    }
    const auto found = Pathogens(site.main()).ImportUses(1);
    QVERIFY(found);
    QStringList uses;
    for (const auto& use : *found) {
      uses << QString::number(use.crop_id) + u'|' + use.country;
    }
    // The uses are ordered by crop ID, then by country. Kenya, written before France, still comes
    // after it under crop 1.
    QCOMPARE(uses, (QStringList{"1|France", "1|Kenya", "2|Chile"}));
    // A pathogen with no import requirements gets an empty list rather than no value.
    QCOMPARE(Pathogens(site.main()).ImportUses(5).value().size(), size_t{0});
  }

  void DeleteChecksUseAndWritesItsReplacement_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("used");
    QTest::addColumn<PathogenDeletion::Result>("result");
    QTest::newRow("unused") << 1 << false << PathogenDeletion::Result::kDeleted;
    // The link makes pathogen 1 in use, so it is refused as kUsed and the row stays.
    QTest::newRow("used") << 1 << true << PathogenDeletion::Result::kUsed;
    // There is no pathogen 3, so the result is kMissing and no name is reported.
    QTest::newRow("missing") << 3 << false << PathogenDeletion::Result::kMissing;
  }
  void DeleteChecksUseAndWritesItsReplacement() {
    QFETCH(int, id);
    QFETCH(bool, used);
    QFETCH(PathogenDeletion::Result, result);
    TestSite site;
    // The stored name has blanks around it. The deletion reports it trimmed as "Fusarium".
    PutPathogen(site, 1, QStringLiteral(" Fusarium "), kGuid);
    PutPathogen(site, 2, QStringLiteral("Other"));
    if (used) Put(site, QStringLiteral("PathogenLink"), {1, store::NewRecordGuid(), 1, 12});
    store::AuditTrail audit = Audit(site);
    const PathogenDeletion deletion = Pathogens(site.main()).Delete(audit, id);
    QCOMPARE(deletion.result, result);
    // The name is reported for pathogen 1 whether the delete goes through or is refused.
    QCOMPARE(deletion.name, id == 1 ? std::optional<QString>(QStringLiteral("Fusarium"))
                                    : std::optional<QString>());
    const bool deleted = result == PathogenDeletion::Result::kDeleted;
    // Only a completed delete writes a replacement record. Its old and new GUIDs are both the
    // pathogen's own, its type is the table name, and its stamps come from the audit trail.
    QCOMPARE(
        Rows(site, QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, "
                                  "ReplacedDate, ReplacedTime FROM ReplacedGUID")),
        deleted ? QStringList{kGuid + u'|' + kGuid + QStringLiteral("|Pathogen|Ann|20100210|93005")}
                : QStringList{});
    QCOMPARE(site.Count(QStringLiteral("Pathogen")), deleted ? 1 : 2);
    // The found uses come back with the result, so a caller can tell why the delete was refused.
    QCOMPARE(deletion.uses.reference_id.has_value(), used);
  }

  void SynonymAddFollowsThePathogenName_data() {
    QTest::addColumn<QString>("pathogen");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<SynonymAddition::Result>("result");
    QTest::addColumn<QString>("pathogen_id");
    // " fusarium " finds pathogen 1 by whole name, ignoring case and blanks. The synonym is stored
    // trimmed.
    QTest::newRow("new") << " fusarium "
                         << " Damping-off " << SynonymAddition::Result::kAdded << "1";
    // "WILT" matches pathogen 1's existing "Wilt" when case is ignored, so nothing is added.
    QTest::newRow("the same pathogen's text, other case")
        << "Fusarium"
        << "WILT" << SynonymAddition::Result::kSynonymTaken << "1";
    // The same text is allowed under a different pathogen.
    QTest::newRow("another pathogen's text") << "Botrytis"
                                             << "Wilt" << SynonymAddition::Result::kAdded << "2";
    // The pathogen is looked up by whole name, so "Fusar" matches nothing and no parent ID is
    // given.
    QTest::newRow("no such pathogen") << "Fusar"
                                      << "Wilt" << SynonymAddition::Result::kNoSuchParent << "none";
  }
  void SynonymAddFollowsThePathogenName() {
    QFETCH(QString, pathogen);
    QFETCH(QString, synonym);
    QFETCH(SynonymAddition::Result, result);
    QFETCH(QString, pathogen_id);
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    PutPathogen(site, 2, QStringLiteral("Botrytis"));
    PutSynonym(site, 6, 1, QStringLiteral("Wilt"));
    store::AuditTrail audit = Audit(site);
    // The first field is left empty because the pathogen is given by name. " Disease " is stored
    // trimmed as "Disease".
    const SynonymAddition addition =
        Synonyms(site.main(), SynonymKind::kPathogen)
            .Add(audit, pathogen,
                 {{}, synonym, QStringLiteral(" Disease "), QStringLiteral("Seen")});
    QCOMPARE(addition.result, result);
    QCOMPARE(addition.parent_id ? QString::number(*addition.parent_id) : QStringLiteral("none"),
             pathogen_id);
    const QStringList rows =
        Rows(site, QStringLiteral("SELECT PathogenSynonymID, PathogenID, PathogenSynonym, Type, "
                                  "Description, AddedByUser, AddedByDate, AddedByTime, "
                                  "ChangedByUser, ChangedByDate, ChangedByTime "
                                  "FROM PathogenSynonym ORDER BY PathogenSynonymID"));
    if (result != SynonymAddition::Result::kAdded) {
      QCOMPARE(rows.size(), 1);
      return;
    }
    // The largest synonym ID is 6, so the new synonym is 7.
    QCOMPARE(addition.id, 7);
    QCOMPARE(rows.last(), QStringLiteral("7|%1|%2|Disease|Seen|Ann|20100210|93005||0|0")
                              .arg(pathogen_id, synonym.trimmed()));
  }

  void SynonymMovesOnlyToAPathogenThatExists_data() {
    QTest::addColumn<int>("pathogen_id");
    QTest::addColumn<SynonymUpdate::Result>("result");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("row");
    // Every expected change record ends with the synonym's GUID, its ID 5, the audit user and the
    // clock's stamps.
    const QString tail = QStringLiteral("|%1|5|Ann|20100210|93005").arg(kGuid);
    // One change record for PathogenID, from 1 to 2. The synonym row gets changed-by stamps.
    QTest::newRow("to another pathogen")
        << 2 << SynonymUpdate::Result::kUpdated
        << QStringList{"PathogenSynonym|PathogenID|1|2" + tail} << "2|Ann|20100210|93005";
    // Keeping the same pathogen counts as updated, yet it writes no change record and leaves the
    // changed-by stamps empty and 0.
    QTest::newRow("to the same pathogen: nothing changes")
        << 1 << SynonymUpdate::Result::kUpdated << QStringList{} << "1||0|0";
    // Pathogen 9 does not exist, so the move is refused and nothing is written.
    QTest::newRow("to no pathogen")
        << 9 << SynonymUpdate::Result::kNoSuchParent << QStringList{} << "1||0|0";
  }
  void SynonymMovesOnlyToAPathogenThatExists() {
    QFETCH(int, pathogen_id);
    QFETCH(SynonymUpdate::Result, result);
    QFETCH(QStringList, changes);
    QFETCH(QString, row);
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    PutPathogen(site, 2, QStringLiteral(" Botrytis "));
    PutSynonym(site, 5, 1, QStringLiteral("Wilt"), kGuid);
    store::AuditTrail audit = Audit(site);
    // The first field carries the target pathogen's ID as text.
    const SynonymUpdate update = Synonyms(site.main(), SynonymKind::kPathogen)
                                     .Update(audit, 5,
                                             {QString::number(pathogen_id), QStringLiteral("Wilt"),
                                              QStringLiteral("Disease"), QString()});
    QCOMPARE(update.result, result);
    QCOMPARE(update.outcome.ok, result == SynonymUpdate::Result::kUpdated);
    QCOMPARE(Rows(site, QStringLiteral("SELECT Table_, Field, From_, To_, ChangeOfGUID, "
                                       "ChangeOfID, ChangeUser, ChangeDate, ChangeTime "
                                       "FROM Change ORDER BY ChangeID")),
             changes);
    QCOMPARE(Rows(site, QStringLiteral("SELECT PathogenID, ChangedByUser, ChangedByDate, "
                                       "ChangedByTime FROM PathogenSynonym")),
             QStringList{row});
    // The new parent's name comes back trimmed: " Botrytis " becomes "Botrytis".
    if (pathogen_id == 2)
      QCOMPARE(update.new_parent_name, std::optional<QString>(QStringLiteral("Botrytis")));
  }

  void SynonymDeleteWritesItsReplacement() {
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    // The stored text has blanks around it. The deletion reports it trimmed.
    PutSynonym(site, 5, 1, QStringLiteral(" Wilt "), kGuid);
    store::AuditTrail audit = Audit(site);
    Synonyms synonyms(site.main(), SynonymKind::kPathogen);
    const SynonymDeletion deletion = synonyms.Delete(audit, 5);
    QCOMPARE(deletion.result, SynonymDeletion::Result::kDeleted);
    QCOMPARE(deletion.synonym, QStringLiteral("Wilt"));
    // Deleting writes a replacement record with the synonym's own GUID on both sides and its table
    // name as type, not a change record.
    QCOMPARE(
        Rows(site, QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, "
                                  "ReplacedDate, ReplacedTime FROM ReplacedGUID")),
        QStringList{kGuid + u'|' + kGuid + QStringLiteral("|PathogenSynonym|Ann|20100210|93005")});
    QCOMPARE(site.Count(QStringLiteral("PathogenSynonym")), 0);
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    // A second delete finds nothing and writes no second replacement record.
    QCOMPARE(synonyms.Delete(audit, 5).result, SynonymDeletion::Result::kMissing);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 1);
  }

  // A store that cannot be read is never taken for a record that is not there.
  void AFailedReadIsAFailure_data() {
    QTest::addColumn<QString>("table");  // dropped before the call
    QTest::addColumn<QString>("call");
    QTest::newRow("pathogen by ID") << "Pathogen"
                                    << "pathogen by ID";
    QTest::newRow("pathogen by name") << "Pathogen"
                                      << "pathogen by name";
    // "Blight" is no pathogen name, so the search goes on to the synonyms, whose table is gone.
    QTest::newRow("search, at the synonyms") << "PathogenSynonym"
                                             << "search";
    QTest::newRow("import uses") << "CropCountry"
                                 << "import uses";
    // The synonym read comes before the sheet read. The lambda checks that this earlier finding is
    // kept while the usage is marked failed.
    QTest::newRow("uses, at the sheets") << "PathogenCrop"
                                         << "uses";
    // When the usage check cannot be read, the delete is refused as kUsed and marked failed, so
    // nothing is deleted.
    QTest::newRow("delete, at the usage check") << "CropCountryPathogen"
                                                << "delete";
    QTest::newRow("synonym by ID") << "PathogenSynonym"
                                   << "synonym by ID";
    QTest::newRow("synonym texts") << "PathogenSynonym"
                                   << "synonym texts";
    QTest::newRow("first synonym") << "PathogenSynonym"
                                   << "first synonym";
    // The add stops at the pathogen lookup, since that table is gone.
    QTest::newRow("synonym add, at the pathogen") << "Pathogen"
                                                  << "synonym add";
    QTest::newRow("synonym move, at the pathogen") << "Pathogen"
                                                   << "synonym move";
  }
  void AFailedReadIsAFailure() {
    QFETCH(QString, table);
    QFETCH(QString, call);
    TestSite site;
    PutPathogen(site, 1, QStringLiteral("Fusarium"));
    PutSynonym(site, 1, 1, QStringLiteral("Wilt"));
    QVERIFY(site.main().Run(QStringLiteral("DROP TABLE ") + table));
    Pathogens pathogens(site.main());
    Synonyms synonyms(site.main(), SynonymKind::kPathogen);
    store::AuditTrail audit = Audit(site);
    // Maps each call name in the data to a lambda that returns true only when the call reported a
    // failure in the form that call uses.
    const std::map<QString, std::function<bool()>> calls = {
        {"pathogen by ID", [&] { return pathogens.Find(1).failed(); }},
        {"pathogen by name", [&] { return pathogens.FindByName("Fusarium").failed(); }},
        {"search", [&] { return pathogens.FindIdByNameOrSynonym("Blight").failed(); }},
        {"import uses", [&] { return !pathogens.ImportUses(1).has_value(); }},
        {"uses",
         [&] {
           const auto uses = pathogens.UsageOf(1);
           return uses.failed && uses.synonym == QStringLiteral("Wilt");
         }},
        {"delete",
         [&] {
           const PathogenDeletion deletion = pathogens.Delete(audit, 1);
           return deletion.result == PathogenDeletion::Result::kUsed && deletion.uses.failed;
         }},
        {"synonym by ID", [&] { return synonyms.Find(1).failed(); }},
        {"synonym texts", [&] { return !synonyms.TextsOf(1).has_value(); }},
        {"first synonym", [&] { return synonyms.FirstIdOf(1).failed(); }},
        {"synonym add",
         [&] {
           return synonyms.Add(audit, "Fusarium", {{}, "Blight", "Disease", {}}).result ==
                  SynonymAddition::Result::kFailed;
         }},
        {"synonym move",
         [&] {
           return synonyms.Update(audit, 1, {"1", "Wilt", "Disease", {}}).result ==
                  SynonymUpdate::Result::kFailed;
         }},
    };
    QVERIFY(calls.at(call)());
    // The store's error text must also contain what NoSuchTable gives for the dropped table, so
    // the failure is shown to come from that table. The message is printed when this check fails.
    QVERIFY2(site.main().ErrorText().contains(site.NoSuchTable(table)),
             qPrintable(site.main().ErrorText()));
  }
};

// Creates the application object and runs every private slot in turn.
QTEST_MAIN(TestPathogens)
#include "tst_pathogens.moc"
