/*
 * Checks the readers that fill name and value lists from the lookup tables, and the session's
 * crop-name cache filled from one of them. A Fixture builds a fresh TestSite and seeds Crop,
 * Country, Pathogen, CropSynonym, Link and PathogenCrop with padded, blank, null and repeated
 * values. The read-only tests share one Fixture made in initTestCase, while tests that change
 * tables build their own. Expected orders follow the store's sorting, and where SQLite and a
 * database server place a missing value differently, the expectation is adjusted when OnServer is
 * true.
 */
#include <QTest>
#include <memory>

#include "core/session.h"
#include "records/lookup_lists.h"
#include "store/connection.h"
#include "support/test_site.h"

using tolvane::records::CropNameEntry;
using tolvane::records::Names;
using tolvane::records::ValueList;
using tolvane::test::TestSite;

// Registers ValueList so it can serve as a QTest data column.
Q_DECLARE_METATYPE(ValueList)

namespace {

// A fresh site whose lookup tables hold a few rows each, in no particular order.
struct Fixture {
  Fixture() {
    // Country is emptied first so the country and region lists hold only the six rows below.
    Run(QStringLiteral("DELETE FROM Country"));
    Run(
        QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (1, 'Wheat'), (2, ' Maize '), "
                       "(3, '   '), (4, 'oat'), (5, NULL)"));
    Run(
        QStringLiteral("INSERT INTO Country (Country, Region) VALUES ('France', 'Europe'), "
                       "('Chad', 'Africa'), ('Laos', ' Asia '), ('Peru', NULL), ('Fiji', ''), "
                       "('Niger', '  ')"));
    Run(
        QStringLiteral("INSERT INTO Pathogen (PathogenID, Pathogen, Type) VALUES "
                       "(1, 'Pythium', ' fungus '), (2, 'Fusarium', 'virus'), "
                       "(3, 'Tilletia', '  '), (4, 'Alternaria', NULL), (5, 'Bremia', 'oomycete'), "
                       "(6, 'Potyvirus', 'virus')"));
    Run(
        QStringLiteral("INSERT INTO CropSynonym (CropSynonymID, Type) VALUES (1, 'Latin'), "
                       "(2, 'common'), (3, 'Latin'), (4, NULL), (5, '')"));
    Run(
        QStringLiteral("INSERT INTO Link (LinkID, Type) VALUES (1, 'web'), (2, 'publication'), "
                       "(3, 'web')"));
    Run(
        QStringLiteral("INSERT INTO PathogenCrop (PathogenCropID, Importance) VALUES "
                       "(1, 'Low'), (2, 'High'), (3, NULL)"));
  }

  void Run(const QString& sql) {
    // qFatal ends the process, so a failed setup statement stops every test rather than one.
    if (!site.main().Run(sql)) qFatal("%s", qPrintable(site.main().ErrorText()));
  }

  // One of the name lists, by the name a test row gives it.
  Names ReadNames(const QString& list, const QString& exclusion) {
    tolvane::store::Connection& main = site.main();
    if (list == u"crops") return tolvane::records::ReadCropNames(main, exclusion);
    // The crops-and-IDs reader's names are repackaged as Names, so both crop readers are held to
    // the same expectations.
    if (list == u"crops and IDs") {
      tolvane::records::CropNames crops = tolvane::records::ReadCropNamesAndIds(main, exclusion);
      return {crops.items, crops.ok};
    }
    if (list == u"countries") return tolvane::records::ReadCountryNames(main, exclusion);
    if (list == u"pathogens") return tolvane::records::ReadPathogenNames(main, exclusion);
    if (list == u"regions") return tolvane::records::ReadRegions(main, exclusion);
    // qFatal does not return, so an unknown list name ends the run.
    qFatal("No list %s", qPrintable(list));
  }

  TestSite site;
};

}  // namespace

class TestLookupLists : public QObject {
  Q_OBJECT

 private slots:
  // The tests that only read share one site.
  void initTestCase() { shared_ = std::make_unique<Fixture>(); }
  void cleanupTestCase() { shared_.reset(); }

  void NamesInStoreOrder_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("exclusion");
    QTest::addColumn<QStringList>("items");
    // Names stay as stored; the exclusion is compared with the trimmed name, letter case
    // counting, and an empty one leaves out blank and missing names.
    for (const char* list : {"crops", "crops and IDs"}) {
      QTest::addRow("%s", list) << list << "" << QStringList{" Maize ", "oat", "Wheat"};
      // ' Maize ' trims to Maize and is left out. With a non-empty exclusion the blank and missing
      // names stay, and the missing one reads as empty text.
      QTest::addRow("%s, one left out", list)
          << list << "Maize" << QStringList{"", "   ", "oat", "Wheat"};
      // The trimmed name Wheat differs from "wheat" in letter case, so nothing is left out.
      QTest::addRow("%s, letter case counts", list)
          << list << "wheat" << QStringList{"", "   ", " Maize ", "oat", "Wheat"};
    }
    QTest::newRow("countries") << "countries"
                               << ""
                               << QStringList{"Chad", "Fiji", "France", "Laos", "Niger", "Peru"};
    QTest::newRow("countries, one left out")
        << "countries"
        << "France" << QStringList{"Chad", "Fiji", "Laos", "Niger", "Peru"};
    QTest::newRow("pathogens") << "pathogens"
                               << "" << QStringList{"Alternaria", "Bremia",  "Fusarium",
                                                    "Potyvirus",  "Pythium", "Tilletia"};
    // Regions are trimmed after the store has ordered the stored values.
    QTest::newRow("regions") << "regions"
                             << "" << QStringList{"Asia", "Africa", "Europe"};
    // Laos's ' Asia ' trims to the exclusion and goes. The missing, empty and blank regions of
    // Peru, Fiji and Niger remain as three empty strings.
    QTest::newRow("regions, one left out") << "regions"
                                           << "Asia" << QStringList{"", "", "", "Africa", "Europe"};
  }
  void NamesInStoreOrder() {
    QFETCH(QString, list);
    QFETCH(QString, exclusion);
    QFETCH(QStringList, items);
    // SQLite sorts a missing name first, a server last; each list has at most one.
    if (tolvane::test::OnServer() && (list.startsWith(u"crops") || list == u"regions") &&
        exclusion != u"") {
      items.move(0, items.size() - 1);
    }
    // The shared fixture is read here and never changed, so every row sees the seeded data.
    const Names names = shared_->ReadNames(list, exclusion);
    QVERIFY(names.ok);
    QCOMPARE(names.items, items);
  }

  void ValuesAreDistinctTrimmedAndNotBlank_data() {
    QTest::addColumn<ValueList>("list");
    QTest::addColumn<QStringList>("items");
    // Latin appears twice and collapses to one entry, while the missing and empty types are
    // dropped.
    QTest::newRow("crop synonym types")
        << ValueList::kCropSynonymTypes << QStringList{"common", "Latin"};
    // The fixture adds no PathogenSynonym rows, so the list is empty but still ok.
    QTest::newRow("pathogen synonym types, none")
        << ValueList::kPathogenSynonymTypes << QStringList{};
    // ' fungus ' is trimmed, the blank and missing types are dropped, and virus is kept once.
    QTest::newRow("pathogen types")
        << ValueList::kPathogenTypes << QStringList{"fungus", "oomycete", "virus"};
    QTest::newRow("reference types")
        << ValueList::kReferenceTypes << QStringList{"publication", "web"};
    QTest::newRow("importances") << ValueList::kImportances << QStringList{"High", "Low"};
  }
  void ValuesAreDistinctTrimmedAndNotBlank() {
    QFETCH(ValueList, list);
    QFETCH(QStringList, items);
    const Names values = tolvane::records::ReadValues(shared_->site.main(), list);
    QVERIFY(values.ok);
    QCOMPARE(values.items, items);
  }

  void ReferenceRowsInLinkOrder() {
    // This test uses its own Fixture because it changes Link.
    Fixture f;
    f.Run(
        QStringLiteral("INSERT INTO Link (LinkID, Link, Description) VALUES "
                       "(4, 'b.pdf', 'About b'), (5, NULL, 'Smith'), (6, '', ''), "
                       "(7, 'a.html', NULL), (8, '  c ', ' x ')"));
    // Removes the fixture's three Link rows, so only the rows added here remain.
    f.Run(QStringLiteral("DELETE FROM Link WHERE LinkID < 4"));
    const tolvane::records::ReferenceRows references =
        tolvane::records::ReadReferenceRows(f.site.main());
    QVERIFY(references.ok);
    // Missing links read as empty text; only a missing description stays null.
    QList<std::pair<QString, QString>> expected = {
        {"", "Smith"}, {"", ""}, {"  c ", " x "}, {"a.html", QString()}, {"b.pdf", "About b"}};
    // SQLite sorts the missing link first, a server last.
    if (tolvane::test::OnServer()) expected.move(0, expected.size() - 1);
    QCOMPARE(references.rows.size(), std::size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
      const tolvane::records::ReferenceRow& row = references.rows[std::size_t(i)];
      QCOMPARE(row.link, expected[i].first);
      QCOMPARE(row.description, expected[i].second);
      // isNull is compared separately because QString's equality treats a null and an empty string
      // as the same.
      QCOMPARE(row.description.isNull(), expected[i].second.isNull());
    }
  }

  void EmptyTablesAndFailedReads_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("drop");
    // Each reader is paired with the table it reads, and that table is either emptied or dropped
    // for each row.
    const QList<std::pair<const char*, const char*>> readers = {
        {"Crop", "crops"},
        {"Crop", "crops and IDs"},
        {"Country", "countries"},
        {"Country", "regions"},
        {"Pathogen", "pathogens"},
        {"Pathogen", "pathogen types"},
        {"CropSynonym", "crop synonym types"},
        {"PathogenSynonym", "pathogen synonym types"},
        {"Link", "reference types"},
        {"Link", "references"},
        {"PathogenCrop", "importances"}};
    for (const auto& [table, reader] : readers) {
      QTest::addRow("%s, empty", reader) << table << reader << false;
      QTest::addRow("%s, table gone", reader) << table << reader << true;
    }
  }
  // An empty table is an empty list; a table that cannot be read is a failure, its error
  // left on the connection for the window to report.
  void EmptyTablesAndFailedReads() {
    QFETCH(QString, table);
    QFETCH(QString, reader);
    QFETCH(bool, drop);
    Fixture f;
    // DROP makes the read fail, while DELETE leaves an empty table that must still read as ok.
    f.Run((drop ? QStringLiteral("DROP TABLE ") : QStringLiteral("DELETE FROM ")) + table);
    tolvane::store::Connection& main = f.site.main();
    bool ok = false;
    std::size_t count = 0;
    if (reader == u"references") {
      const tolvane::records::ReferenceRows references = tolvane::records::ReadReferenceRows(main);
      ok = references.ok;
      count = references.rows.size();
    } else if (reader == u"crops and IDs") {
      const tolvane::records::CropNames crops = tolvane::records::ReadCropNamesAndIds(main);
      ok = crops.ok;
      // Both the names and the cache entries are counted, so either one being filled from an empty
      // or missing table fails the check.
      count = std::size_t(crops.items.size()) + crops.crops.size();
    } else {
      // The readers named here go through ReadValues, and the remaining name lists go through
      // Fixture::ReadNames.
      const QHash<QString, ValueList> value_lists = {
          {"pathogen types", ValueList::kPathogenTypes},
          {"crop synonym types", ValueList::kCropSynonymTypes},
          {"pathogen synonym types", ValueList::kPathogenSynonymTypes},
          {"reference types", ValueList::kReferenceTypes},
          {"importances", ValueList::kImportances}};
      const Names names = value_lists.contains(reader)
                              ? tolvane::records::ReadValues(main, value_lists.value(reader))
                              : f.ReadNames(reader, {});
      ok = names.ok;
      count = std::size_t(names.items.size());
    }
    QCOMPARE(ok, !drop);
    QCOMPARE(count, std::size_t{0});
    if (drop) {
      QVERIFY2(main.ErrorText().contains(f.site.NoSuchTable(table)), qPrintable(main.ErrorText()));
    } else {
      // Reading an empty table must leave no error behind.
      QVERIFY(main.Errors().empty());
    }
  }

  void CacheFindsTheFirstCropOfAnId_data() {
    QTest::addColumn<qint64>("crop_id");
    QTest::addColumn<QString>("name");
    // Name order decides which of two crops sharing an ID is found.
    QTest::newRow("shared ID") << qint64{7} << "Oat";
    // A missing crop ID becomes 0 in the cache.
    QTest::newRow("missing ID reads as 0") << qint64{0} << "Zz no ID";
    // Barley is left out of the names but still has a cache entry, so its ID finds it.
    QTest::newRow("excluded crop") << qint64{3} << "Barley";
    QTest::newRow("blank name") << qint64{9} << "  ";
    // An ID with no entry gives an empty name.
    QTest::newRow("no such crop") << qint64{8} << "";
  }
  void CacheFindsTheFirstCropOfAnId() {
    QFETCH(qint64, crop_id);
    QFETCH(QString, name);
    Fixture f;
    f.Run(QStringLiteral("DELETE FROM Crop"));
    f.Run(
        QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (7, 'Rye'), (7, 'Oat'), "
                       "(NULL, 'Zz no ID'), (3, 'Barley'), (9, '  ')"));
    tolvane::records::CropNames crops =
        tolvane::records::ReadCropNamesAndIds(f.site.main(), QStringLiteral("Barley"));
    QVERIFY(crops.ok);
    // The names keep the blank name but not the excluded Barley. The cache keeps all five rows in
    // name order, Barley included, with the missing ID read as 0.
    QCOMPARE(crops.items, (QStringList{"  ", "Oat", "Rye", "Zz no ID"}));
    QCOMPARE(crops.crops, (std::vector<CropNameEntry>{
                              {9, "  "}, {3, "Barley"}, {7, "Oat"}, {7, "Rye"}, {0, "Zz no ID"}}));

    tolvane::core::Session& session = f.site.session();
    // The entries are moved into the session, and crops.crops is not used afterwards.
    session.SetCropNames(std::move(crops.crops));
    QCOMPARE(session.crop_names().size(), std::size_t{5});
    QCOMPARE(session.CropNameForID(crop_id), name);

    // A new cache replaces the old one, lookups included.
    session.SetCropNames({{crop_id + 100, QStringLiteral("Beet")}});
    QCOMPARE(session.CropNameForID(crop_id), QString());
    QCOMPARE(session.CropNameForID(crop_id + 100), QStringLiteral("Beet"));
  }

 private:
  // Made in initTestCase and reset in cleanupTestCase; only the read-only tests use it.
  std::unique_ptr<Fixture> shared_;
};

QTEST_MAIN(TestLookupLists)
#include "tst_lookup_lists.moc"
