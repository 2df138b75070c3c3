/*
 * Tests ReportBuilder on the lists it builds from the main store: crops, countries, pathogens,
 * references, import requirements and sheets. Each test seeds rows through ReportSite, turns on
 * optional columns and sub-lists with Show, then calls Build, which first fills the crop name
 * cache. Results are checked as rows joined by "|", with their kinds, colours and column widths in
 * the report's width units. Criteria narrow a list by crop, region or country. Build reports
 * progress through an optional callback, and a failing statement is shown once through the
 * prompter while the rest of the list is kept.
 */
#include <QTest>

#include "reports/report_builder.h"
#include "reports/report_columns.h"
#include "reports/report_site.h"

using tolvane::core::ReportCriteria;
using tolvane::reports::ListType;
using tolvane::reports::Report;
using tolvane::reports::RowKind;
using tolvane::test::ReportSite;

// Lets ListType be used as a QTest data column.
Q_DECLARE_METATYPE(ListType)

class TestReportBuilder : public QObject {
  Q_OBJECT

 private slots:
  void CropListWithSynonymsCountsEveryRow() {
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Bean"));
    site.PutCrop(2, QStringLiteral("Maize"));
    site.PutCrop(3, QStringLiteral("Rice"));
    int id = 0;
    for (int crop = 1; crop <= 3; ++crop) {
      // Synonyms go in b-before-a order; the expected rows put Syn1a first, so synonyms come
      // sorted by name, not by ID.
      site.PutCropSynonym(++id, crop, QStringLiteral("Syn%1b").arg(crop));
      site.PutCropSynonym(++id, crop, QStringLiteral("Syn%1a").arg(crop));
    }
    // Crop ID off: the synonyms still come.
    site.Show({"ShowCropSynonyms="});
    const Report report = site.Build(ListType::kCrops);
    // One main header, then per crop its row, a sub-header and two synonyms: 1 + 3 × 4 = 13 rows.
    QCOMPARE(report.RowCount(), 1 + 3 * (1 + 1 + 2));
    QCOMPARE(ReportSite::Rows(report).mid(0, 5),
             QStringList({"Crop Name", "Bean", "|Crop Synonym", "|Syn1a", "|Syn1b"}));
    QCOMPARE(report.rows[0].kind, RowKind::kMainHeader);
    QCOMPARE(report.rows[2].kind, RowKind::kSubHeader);
    // Crop synonym sub-list rows, header included, are green, and main rows are black.
    QCOMPARE(report.rows[2].colour, QColor(0, 255, 0));
    QCOMPARE(report.rows[3].colour, QColor(0, 255, 0));
    QCOMPARE(report.rows[1].colour, QColor(0, 0, 0));
    // The sub-list needs one column more than the main list; widths only grow.
    QCOMPARE(report.column_count, 2);
    QCOMPARE(report.widths, std::vector<int>({3000, 3000}));
    // A list that builds cleanly leaves no text for the prompter.
    QVERIFY(site.prompter().texts().isEmpty());
  }

  void WithoutShowKeysEachListHasItsAlwaysColumns_data() {
    QTest::addColumn<ListType>("type");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<std::vector<int>>("widths");
    QTest::newRow("crops") << ListType::kCrops << QStringList{"Crop Name", "Maize"}
                           << std::vector<int>{3000};
    QTest::newRow("countries") << ListType::kCountries << QStringList{"Country", "Kenya"}
                               << std::vector<int>{2250};
    QTest::newRow("pathogens") << ListType::kPathogens << QStringList{"Pathogen Name", "Fusarium"}
                               << std::vector<int>{4000};
    QTest::newRow("references") << ListType::kReferences
                                << QStringList{"Reference", "http://a.example"}
                                << std::vector<int>{4000};
    QTest::newRow("imports") << ListType::kImportRequirements
                             << QStringList{"Crop|Country", "Maize|Kenya"}
                             << std::vector<int>{1250, 2000};
    // The sheet list has no always-shown column, so its header and its row are empty text and it
    // has no widths.
    QTest::newRow("sheets") << ListType::kPathogenCrops << QStringList{"", ""}
                            << std::vector<int>{};
  }
  void WithoutShowKeysEachListHasItsAlwaysColumns() {
    QFETCH(ListType, type);
    QFETCH(QStringList, rows);
    QFETCH(std::vector<int>, widths);
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    site.PutCountry(QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("Africa"));
    site.PutPathogen(1, QStringLiteral("Fusarium"));
    site.PutLink(1, QStringLiteral("http://a.example"), QStringLiteral("A page"));
    site.PutRequirement(1, 1, QStringLiteral("Kenya"));
    site.PutSheet(1, 1, 1, QStringLiteral("Wilt"));
    const Report report = site.Build(type);
    QCOMPARE(ReportSite::Rows(report), rows);
    QCOMPARE(report.widths, widths);
    QCOMPARE(report.column_count, static_cast<int>(widths.size()));
  }

  void EmptyKnowledgeBase_data() {
    QTest::addColumn<ListType>("type");
    QTest::addColumn<QStringList>("rows");
    // Crops, countries, import requirements and sheets keep their header when empty, while
    // pathogens and references give no rows at all. ReportSite has already taken the seeded
    // countries out.
    QTest::newRow("crops: header only") << ListType::kCrops << QStringList{"Crop Name"};
    QTest::newRow("countries: header only") << ListType::kCountries << QStringList{"Country"};
    QTest::newRow("pathogens: nothing") << ListType::kPathogens << QStringList{};
    QTest::newRow("references: nothing") << ListType::kReferences << QStringList{};
    QTest::newRow("imports: header only")
        << ListType::kImportRequirements << QStringList{"Crop|Country"};
    QTest::newRow("sheets: empty header") << ListType::kPathogenCrops << QStringList{""};
  }
  void EmptyKnowledgeBase() {
    QFETCH(ListType, type);
    QFETCH(QStringList, rows);
    ReportSite site;
    const Report report = site.Build(type);
    QCOMPARE(ReportSite::Rows(report), rows);
    // HasHeader is true exactly when the list has any row.
    QCOMPARE(report.HasHeader(), !rows.isEmpty());
  }

  void AllColumnsInTheirOrder() {
    ReportSite site;
    // The blanks around the name are trimmed in the output.
    site.PutCrop(7, QStringLiteral("  Maize  "));
    site.Show({"ShowCropID=", "ShowCropGUID=", "ShowCropDataProvider=", "ShowCropVerifiedBy=",
               "ShowCropDescription=", "ShowCropTreatment=", "ShowCropBestPractices=",
               "ShowCropAddedBy=", "ShowCropChangedBy="});
    const Report report = site.Build(ListType::kCrops);
    QCOMPARE(ReportSite::Rows(report),
             QStringList(
                 {"Crop Name|Crop ID|Crop GUID|Data Provider|Verified By|Crop "
                  "Comments|Treatment|Best Practices|Added By|Changed By",
                  "Maize|7|" + ReportSite::Guid(u"C", 7) + "|CGN|||||Bo, 2009-01-01 08:00:00|"}));
    QCOMPARE(report.widths,
             std::vector<int>({3000, 1450, 2250, 2250, 2250, 2250, 2250, 2250, 3750, 3750}));
  }

  void ImportRequirementsWithNestedSubLists() {
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    site.PutCrop(2, QStringLiteral("Bean"));
    site.PutCountry(QStringLiteral("Côte d'Ivoire"), QStringLiteral("CI"),
                    QStringLiteral("Africa"));
    site.PutCountry(QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("Africa"));
    site.PutCountry(QStringLiteral("Peru"), QStringLiteral("PE"), QStringLiteral("South America"));
    site.PutRequirement(1, 1, QStringLiteral("Kenya"));
    site.PutRequirement(2, 1, QStringLiteral("Côte d'Ivoire"));
    site.PutRequirement(3, 2, QStringLiteral("Kenya"));
    site.PutRequirement(4, 1, QStringLiteral("Peru"));
    site.PutPathogen(1, QStringLiteral("Fusarium"));
    site.PutPathogen(2, QStringLiteral("Aphid"));
    site.PutPathogenSynonym(1, 1, QStringLiteral("Wilt"));
    site.PutLink(1, QStringLiteral("http://f.example"), QString());
    site.PutAttachment(QStringLiteral("PathogenLink"), 1, 1, 1);
    // CropCountryPathogen owner 2 is requirement 2, Maize into Côte d'Ivoire, so only that row
    // gets pathogen sub-lists.
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 1, 2, 1);
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 2, 2, 2);
    site.Show({"ShowImportPathogens=", "ShowImportPathogenSynonyms=", "ShowImportLinks=",
               "ShowCropCountryAddedBy="});

    // No criteria: by crop ID, then country.
    Report report = site.Build(ListType::kImportRequirements);
    // Maize, crop ID 1, comes before Bean, ID 2, though B sorts first. Under the requirement,
    // pathogens are sorted by name, then come the synonyms of those pathogens, then the references
    // attached to them through PathogenLink.
    QCOMPARE(
        ReportSite::Rows(report),
        QStringList({"Crop|Country|Added By", "Maize|Côte d'Ivoire|Bo, 2009-01-01 08:00:00",
                     "|Pathogen Name", "|Aphid", "|Fusarium", "|Pathogen Synonym", "|Wilt",
                     "|Reference", "|http://f.example", "Maize|Kenya|Bo, 2009-01-01 08:00:00",
                     "Maize|Peru|Bo, 2009-01-01 08:00:00", "Bean|Kenya|Bo, 2009-01-01 08:00:00"}));
    // Pathogen sub-lists are blue, pathogen synonyms magenta and references cyan.
    QCOMPARE(report.rows[2].colour, QColor(0, 0, 255));
    QCOMPARE(report.rows[6].colour, QColor(255, 0, 255));
    QCOMPARE(report.rows[8].colour, QColor(0, 255, 255));
    // The country column widens from 2000 to 4000 because the pathogen and reference sub-lists put
    // their cells there.
    QCOMPARE(report.widths, std::vector<int>({1250, 4000, 3750}));

    // Crop, region and an apostrophe in the country: the country wins, the crop joins it.
    ReportCriteria criteria;
    // The crop criterion is trimmed before matching, so " Maize " finds Maize.
    criteria.fixed_crop = QStringLiteral(" Maize ");
    criteria.fixed_region = QStringLiteral("South America");
    criteria.fixed_country = QStringLiteral("Côte d'Ivoire");
    report = site.Build(ListType::kImportRequirements, criteria);
    // Peru is in the region but not the country, so the country criterion decides, and the crop
    // still narrows it.
    QCOMPARE(ReportSite::Rows(report).mid(0, 2),
             QStringList({"Crop|Country|Added By", "Maize|Côte d'Ivoire|Bo, 2009-01-01 08:00:00"}));

    // Crop and region: sorted by country.
    criteria.fixed_country.clear();
    criteria.fixed_region = QStringLiteral("Africa");
    // Show with no keys sets nothing, so the earlier switches stay on until one is switched off by
    // hand.
    site.Show({});
    site.session().settings().SetSwitch(QStringLiteral("ShowImportPathogens="), false);
    report = site.Build(ListType::kImportRequirements, criteria);
    // With pathogens off, no synonym or reference sub-lists appear either, though their switches
    // are still on. The region keeps Peru out and the crop keeps Bean out.
    QCOMPARE(ReportSite::Rows(report),
             QStringList({"Crop|Country|Added By", "Maize|Côte d'Ivoire|Bo, 2009-01-01 08:00:00",
                          "Maize|Kenya|Bo, 2009-01-01 08:00:00"}));
    QVERIFY(site.prompter().texts().isEmpty());
  }

  void FixedTexts_data() {
    QTest::addColumn<ListType>("type");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("pathogen");
    QTest::addColumn<QStringList>("rows");
    // The crop criterion is no prefix match: "Mai" finds no crop, so no pathogen qualifies and the
    // list is empty, header included.
    QTest::newRow("unknown crop empties pathogens") << ListType::kPathogens << "Mai"
                                                    << ""
                                                    << ""
                                                    << "" << QStringList{};
    // Crop names match with case, so "maize" finds nothing here.
    QTest::newRow("crop name matches exactly") << ListType::kPathogens << "maize"
                                               << ""
                                               << ""
                                               << "" << QStringList{};
    // Only pathogens with a sheet on the fixed crop are listed: Rust has one on Maize and Aphid
    // has not.
    QTest::newRow("pathogens with a sheet on the crop")
        << ListType::kPathogens << "Maize"
        << ""
        << ""
        << "" << QStringList{"Pathogen Name", "Rust"};
    QTest::newRow("sheets of the crop") << ListType::kPathogenCrops << "Maize"
                                        << ""
                                        << ""
                                        << "" << QStringList{"PathogenCrop Title", "Rust on maize"};
    // The apostrophe and percent sign are matched as text, so "O'Brien%" finds no crop, while the
    // sheet list still keeps its header.
    QTest::newRow("unknown crop leaves the sheet header")
        << ListType::kPathogenCrops << "O'Brien%"
        << ""
        << ""
        << "" << QStringList{"PathogenCrop Title"};
    // The pathogen criterion does not narrow the pathogen list; both names come, sorted.
    QTest::newRow("fixed pathogen changes nothing")
        << ListType::kPathogens << ""
        << ""
        << ""
        << "Rust" << QStringList{"Pathogen Name", "Aphid", "Rust"};
    // "50% Zone" matches only that region as text; read as a LIKE pattern it would also take
    // Fiji's "50 Zone".
    QTest::newRow("region with a percent sign is no pattern")
        << ListType::kCountries << ""
        << "50% Zone"
        << ""
        << "" << QStringList{"Country", "Atlantis"};
    // With both given, the country is used and the region is ignored.
    QTest::newRow("country wins over region") << ListType::kCountries << ""
                                              << "50% Zone"
                                              << "Côte d'Ivoire"
                                              << "" << QStringList{"Country", "Côte d'Ivoire"};
    QTest::newRow("country with an apostrophe alone")
        << ListType::kCountries << ""
        << ""
        << "Côte d'Ivoire"
        << "" << QStringList{"Country", "Côte d'Ivoire"};
  }
  void FixedTexts() {
    QFETCH(ListType, type);
    QFETCH(QString, crop);
    QFETCH(QString, region);
    QFETCH(QString, country);
    QFETCH(QString, pathogen);
    QFETCH(QStringList, rows);
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    site.PutCrop(2, QStringLiteral("O'Brien"));
    site.PutPathogen(1, QStringLiteral("Rust"));
    site.PutPathogen(2, QStringLiteral("Aphid"));
    site.PutSheet(1, 1, 1, QStringLiteral("Rust on maize"));
    site.PutSheet(2, 2, 2, QStringLiteral("Aphid on O'Brien"));
    site.PutCountry(QStringLiteral("Côte d'Ivoire"), QStringLiteral("CI"),
                    QStringLiteral("Africa"));
    site.PutCountry(QStringLiteral("Atlantis"), QStringLiteral("AT"), QStringLiteral("50% Zone"));
    site.PutCountry(QStringLiteral("Fiji"), QStringLiteral("FJ"), QStringLiteral("50 Zone"));
    site.Show({"ShowPathogenCropTitle="});
    // The criteria are given positionally: the first member is left default, then crop, region,
    // country and pathogen in the order of the data columns.
    const Report report = site.Build(type, {{}, crop, region, country, pathogen});
    QCOMPARE(ReportSite::Rows(report), rows);
  }

  void ProgressRoundsHalvesToEven_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    // Halves go to the even neighbour: 1 of 40 is 2.5 and shows 2, while 7 of 200 is 3.5 and shows
    // 4.
    QTest::newRow("2.5 shows 2") << qint64(1) << qint64(40) << 2;
    QTest::newRow("3.5 shows 4") << qint64(7) << qint64(200) << 4;
    // Done above total is held at 100, and a zero total gives 0 instead of dividing by zero.
    QTest::newRow("above the total shows 100") << qint64(3) << qint64(2) << 100;
    QTest::newRow("no total shows 0") << qint64(3) << qint64(0) << 0;
    QTest::newRow("all") << qint64(9) << qint64(9) << 100;
  }
  void ProgressRoundsHalvesToEven() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(tolvane::reports::ProgressPercent(done, total), percent);
  }

  void ProgressIsReportedOnlyWhenItChanges() {
    ReportSite site;
    for (int id = 1; id <= 300; ++id)
      site.PutCrop(id, QStringLiteral("Crop %1").arg(id, 3, 10, QChar(u'0')));
    site.CacheCrops();
    Report report;
    QList<int> shown;
    QVERIFY(tolvane::reports::ReportBuilder(site.session())
                .Build(ListType::kCrops, {}, report, [&](int percent) { shown << percent; }));
    // With 300 crops the callback runs only when the whole percent changes, once for each value
    // from 1 to 100.
    QCOMPARE(shown.size(), 100);
    QCOMPARE(shown.front(), 1);
    QCOMPARE(shown.back(), 100);
  }

  void AFailingStatementShowsTheStoreErrorOnce() {
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    // Only the synonym table is dropped, so the crop statement still works.
    site.main().Run(QStringLiteral("Drop Table CropSynonym"));
    site.Show({"ShowCropSynonyms="});
    site.CacheCrops();
    Report report;
    // Build reports failure while keeping the rows it did manage to build.
    QVERIFY(!tolvane::reports::ReportBuilder(site.session()).Build(ListType::kCrops, {}, report));
    // The synonyms fail, the crops still come.
    QCOMPARE(ReportSite::Rows(report), QStringList({"Crop Name", "Maize"}));
    // One prompt for the failure, carrying the store's error text, which names the missing table.
    QCOMPARE(site.prompter().texts().size(), 1);
    QVERIFY(site.prompter().texts().front().contains(QStringLiteral("CropSynonym")));
  }
};

QTEST_GUILESS_MAIN(TestReportBuilder)
#include "tst_report_builder.moc"
