/*
 * Tests the files written from a built Report: a workbook, a CSV file and PDFs, including the
 * evidence sheet for one crop and country. The workbook is read back by opening it as a ZIP with
 * libarchive and reading its styles and first sheet with QXmlStreamReader. This gives each cell's
 * text, boldness and colour, and the column widths. PDFs are turned back into text by running the
 * external pdftotext tool, and pages are counted by its form feeds. Most tests seed a ReportSite,
 * build a list and hand it to a writer through an OutputFile.
 */
#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>

#include "core/output_file.h"
#include "reports/csv_writer.h"
#include "reports/evidence_sheet.h"
#include "reports/report_document.h"
#include "reports/report_site.h"
#include "reports/xlsx_writer.h"

using tolvane::core::OutputFile;
using tolvane::reports::ListType;
using tolvane::reports::Report;
using tolvane::reports::RowKind;
using tolvane::test::ReportSite;

namespace {

// One member of a ZIP file, read into memory.
QByteArray ZipMember(const QString& path, const QString& name) {
  // Returns empty bytes when the file cannot be opened as a ZIP or has no member of that name.
  archive* reader = archive_read_new();
  archive_read_support_format_zip(reader);
  QByteArray bytes;
  // 10240 is the block size libarchive reads the file in.
  if (archive_read_open_filename(reader, QFile::encodeName(path).constData(), 10240) ==
      ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      if (QString::fromUtf8(archive_entry_pathname(entry)) != name) continue;
      char buffer[8192];
      la_ssize_t read = 0;
      // Reads in 8 KB pieces until libarchive returns 0 at the end of the member, or a negative
      // value on error.
      while ((read = archive_read_data(reader, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, read);
      // Stops after the wanted member, so later members are never read.
      break;
    }
  }
  // The reader is freed on every path, including a failed open.
  archive_read_free(reader);
  return bytes;
}

struct SheetCell {
  QString text;
  bool bold = false;
  QString colour;  // ARGB hex as the file holds it
};

// The cells of the first sheet by reference ("A1"), with their font, and the column widths.
struct Sheet {
  QMap<QString, SheetCell> cells;
  QList<double> widths;
};

// Reads two parts of the workbook. From the styles it takes each font's bold flag and colour, and
// which font each cell style uses. From the first sheet it takes the column widths in order and
// each cell's text under its reference.
Sheet ReadSheet(const QString& path) {
  struct Font {
    bool bold = false;
    QString colour;
  };
  QList<Font> fonts;
  QList<int> font_of_style;
  QXmlStreamReader styles(ZipMember(path, QStringLiteral("xl/styles.xml")));
  bool in_fonts = false;
  bool in_xfs = false;
  // The flags keep the reading to the fonts and cellXfs sections, since xf elements also occur
  // elsewhere in the styles and would shift the style indexes.
  while (!styles.atEnd()) {
    styles.readNext();
    const QStringView name = styles.name();
    if (styles.isStartElement()) {
      if (name == u"fonts") in_fonts = true;
      if (name == u"cellXfs") in_xfs = true;
      if (in_fonts && name == u"font") fonts << Font{};
      if (in_fonts && name == u"b") fonts.back().bold = true;
      if (in_fonts && name == u"color") {
        fonts.back().colour = styles.attributes().value(QLatin1String("rgb")).toString();
      }
      if (in_xfs && name == u"xf")
        font_of_style << styles.attributes().value(QLatin1String("fontId")).toInt();
    } else if (styles.isEndElement()) {
      if (name == u"fonts") in_fonts = false;
      if (name == u"cellXfs") in_xfs = false;
    }
  }
  Sheet sheet;
  QXmlStreamReader xml(ZipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
  QString reference;
  int style = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"col")
      sheet.widths << xml.attributes().value(QLatin1String("width")).toDouble();
    // Each c element sets the reference and style used by the text that follows. A missing s
    // attribute reads as 0, the first style.
    if (xml.name() == u"c") {
      reference = xml.attributes().value(QLatin1String("r")).toString();
      style = xml.attributes().value(QLatin1String("s")).toInt();
    }
    // Text is taken only from t elements, as inline strings hold it, so a cell without text never
    // enters the map.
    if (xml.name() == u"t") {
      // An unknown style or font index falls back to a default Font: not bold, with no colour.
      const Font font = fonts.value(font_of_style.value(style));
      sheet.cells[reference] = {xml.readElementText(), font.bold, font.colour};
    }
  }
  return sheet;
}

QString PdfText(const QString& path, int* pages = nullptr) {
  QProcess process;
  // -layout keeps the page layout, and "-" writes the text to standard output.
  process.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
  process.waitForFinished(60000);
  const QString text = QString::fromUtf8(process.readAllStandardOutput());
  // pdftotext ends each page with a form feed, so counting them counts pages. If the tool cannot
  // run, the text is empty and the count is 0.
  if (pages) *pages = static_cast<int>(text.count(u'\f'));
  return text;
}

// Three crops with two synonyms each, and one crop's comments that test the cells' limits.
void PutCropsWithSynonyms(ReportSite& site) {
  site.PutCrop(1, QStringLiteral("Bean"));
  // The comma and quotes test CSV quoting, and the diaeresis tests UTF-8.
  site.PutCrop(2, QStringLiteral("Maïs, \"sweet\""));
  site.PutCrop(3, QStringLiteral("Rice"));
  site.PutCropSynonym(1, 1, QStringLiteral("Frijol"));
  // The newline and tab must survive in every format, and decide the fitted width.
  site.PutCropSynonym(2, 2, QStringLiteral("Corn\nline two\tand a tab"));
  site.Show({"ShowCropSynonyms="});
}

}  // namespace

class TestReportFiles : public QObject {
  Q_OBJECT

 private slots:
  void SpreadsheetHoldsCellsBoldHeaderColoursAndWidths() {
    ReportSite site;
    PutCropsWithSynonyms(site);
    const Report report = site.Build(ListType::kCrops);
    const QString path = site.Path(QStringLiteral("MyOutput.xls"));
    QList<int> shown;
    OutputFile file(site.session().folders(), path);
    const auto outcome =
        tolvane::reports::WriteWorkbook(report, file, [&](int percent) { shown << percent; });
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.cut_cells, 0);
    const Sheet sheet = ReadSheet(path);
    QCOMPARE(sheet.cells.value("A1").text, QStringLiteral("Crop Name"));
    QVERIFY(sheet.cells.value("A1").bold);
    QCOMPARE(sheet.cells.value("A2").text, QStringLiteral("Bean"));
    QVERIFY(!sheet.cells.value("A2").bold);
    // Main rows keep their black font colour, as ARGB with full opacity.
    QCOMPARE(sheet.cells.value("A2").colour, QStringLiteral("FF000000"));
    // The synonym rows keep their empty first cell and their green.
    QVERIFY(!sheet.cells.contains("A3"));
    QCOMPARE(sheet.cells.value("B3").text, QStringLiteral("Crop Synonym"));
    QCOMPARE(sheet.cells.value("B3").colour, QStringLiteral("FF00FF00"));
    QCOMPARE(sheet.cells.value("B4").text, QStringLiteral("Frijol"));
    QCOMPARE(sheet.cells.value("A5").text, QStringLiteral("Maïs, \"sweet\""));
    QCOMPARE(sheet.cells.value("B7").text, QStringLiteral("Corn\nline two\tand a tab"));
    // A1, A2, B3, B4, A5, B6, B7 and A8 are the only cells with text; the empty second cells of
    // main rows write none.
    QCOMPARE(sheet.cells.size(), 8);
    // Fitted to the longest line: "line two\tand a tab" needs 18 + 1 (the file adds a
    // fraction of padding of its own).
    QCOMPARE(sheet.widths.size(), 2);
    QCOMPARE(std::floor(sheet.widths[1]), 19.0);
    QCOMPARE(shown.back(), 100);
  }

  void LongCellsAreCutWhereACellEnds() {
    Report report;
    report.column_count = 2;
    report.widths = {3000, 3000};
    report.rows.push_back({RowKind::kMainHeader, QColor(0, 0, 0), {"Name", "Comments"}});
    // 40000 characters is over kMaxCellCharacters, so this cell is cut to the limit and counted
    // once in cut_cells.
    report.rows.push_back({RowKind::kMain, QColor(0, 0, 0), {"Long", QString(40000, u'x')}});
    // 10000 two-byte letters are 20000 bytes of UTF-8 but under the character limit, so the cell
    // is kept whole and not counted as cut.
    report.rows.push_back(
        {RowKind::kMain, QColor(0, 0, 0), {"Ten thousand", QString(10000, u'é')}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MyOutput.xls"));
    // The folder set points all four folders at the temporary directory, so no site is needed.
    OutputFile file(tolvane::core::Folders{dir.path(), dir.path(), dir.path(), dir.path()}, path);
    const auto outcome = tolvane::reports::WriteWorkbook(report, file);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.cut_cells, 1);
    const Sheet sheet = ReadSheet(path);
    QCOMPARE(sheet.cells.value("B2").text.size(), tolvane::reports::kMaxCellCharacters);
    QCOMPARE(sheet.cells.value("B3").text, QString(10000, u'é'));
    // The fitted width of the 40000-character column is capped at 255.
    QCOMPARE(std::floor(sheet.widths[1]), 255.0);
  }

  void AFileThatCannotBeReplacedIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("folder") << "folder";
  }
  void AFileThatCannotBeReplacedIsRefused() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MyOutput.xls"));
    if (kind == u"folder") {
      QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("MyOutput.xls")));
    } else {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("kept");
      file.close();
      QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    }
    // A process that can still write the read-only file, as root can, gives this case nothing to
    // check.
    if (kind == u"read-only" && QFileInfo(path).isWritable()) QSKIP("root writes read-only files");
    QVERIFY(!tolvane::reports::CanReplaceFile(path));
    // A file that does not exist yet may be written.
    QVERIFY(tolvane::reports::CanReplaceFile(dir.filePath(QStringLiteral("Other.xls"))));
  }

  void CsvKeepsEveryTextAndTheSubListCells() {
    ReportSite site;
    PutCropsWithSynonyms(site);
    const Report report = site.Build(ListType::kCrops);
    const QString path = site.Path(QStringLiteral("report.csv"));
    OutputFile output(site.session().folders(), path);
    QVERIFY(tolvane::reports::WriteCsvFile(report, output));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Rows end in CRLF and every row has column_count cells, so main rows end in a comma and
    // sub-list rows start with one. A field with a comma, quote or newline is quoted, its quotes
    // doubled, and the tab and newline are kept inside the quotes.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("Crop Name,\r\nBean,\r\n,Crop Synonym\r\n,Frijol\r\n"
                            "\"Maïs, \"\"sweet\"\"\",\r\n,Crop Synonym\r\n"
                            ",\"Corn\nline two\tand a tab\"\r\nRice,\r\n"));
  }

  void PdfRepeatsTheHeaderOnEveryPage() {
    ReportSite site;
    for (int id = 1; id <= 120; ++id) {
      site.PutCrop(id, QStringLiteral("Crop %1").arg(id, 3, 10, QChar(u'0')));
    }
    site.Show({"ShowCropID="});
    const Report report = site.Build(ListType::kCrops);
    // Two columns fit upright, so the report stays portrait.
    QVERIFY(!tolvane::reports::NeedsLandscape(report));
    const QString path = site.Path(QStringLiteral("report.pdf"));
    QString error;
    OutputFile file(site.session().folders(), path);
    QVERIFY2(tolvane::reports::WriteReportPdf(report, QStringLiteral("CropList"), file, &error),
             qPrintable(error));
    int pages = 0;
    const QString text = PdfText(path, &pages);
    QVERIFY(pages >= 2);
    // "Crop Name" appears once per page, so the header is repeated on each page and never printed
    // twice.
    QCOMPARE(text.count(QStringLiteral("Crop Name")), pages);
    QVERIFY(text.contains(QStringLiteral("Crop 120")));
  }

  void WideReportsGoOnTheirSide() {
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    site.Show({"ShowCropID=", "ShowCropGUID=", "ShowCropDataProvider=", "ShowCropVerifiedBy="});
    // Four more columns make the crop list too wide for portrait.
    QVERIFY(tolvane::reports::NeedsLandscape(site.Build(ListType::kCrops)));
  }

  void EvidenceSheetNamesRequirementsPathogensAndSheets() {
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    site.PutCountry(QStringLiteral("Côte d'Ivoire"), QStringLiteral("CI"),
                    QStringLiteral("Africa"));
    site.PutRequirement(1, 1, QStringLiteral("Côte d'Ivoire"));
    site.PutPathogen(1, QStringLiteral("Fusarium"));
    site.PutPathogen(2, QStringLiteral("Aphid"));
    site.PutPathogenSynonym(1, 1, QStringLiteral("Stalk rot"));
    site.PutSheet(1, 1, 1, QStringLiteral("Fusarium on maize"));
    site.PutLink(1, QStringLiteral("http://fusarium.example"), QString());
    site.PutAttachment(QStringLiteral("PathogenCropLink"), 1, 1, 1);
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 1, 1, 1);
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 2, 1, 2);
    QString problem;
    const auto sheet = tolvane::reports::ReadEvidenceSheet(
        site.session(), QStringLiteral("maize"), QStringLiteral("côte d'ivoire"), problem);
    QVERIFY2(sheet, qPrintable(problem));
    // Both pathogens of the requirement are listed, sorted by name, and Aphid has no sheet on the
    // crop.
    QCOMPARE(sheet->pathogens.size(), std::size_t(2));
    QCOMPARE(sheet->pathogens[0].name, QStringLiteral("Aphid"));
    QVERIFY(!sheet->pathogens[0].has_sheet);
    // A synonym is shown with its type in parentheses, which PutPathogenSynonym sets to Disease.
    QCOMPARE(sheet->pathogens[1].synonyms, QStringList{"Stalk rot (Disease)"});
    // The reference reaches Fusarium through its sheet, by PathogenCropLink.
    QCOMPARE(sheet->pathogens[1].references, QStringList{"http://fusarium.example"});
    const QString path = site.Path(QStringLiteral("evidence.pdf"));
    OutputFile file(site.session().folders(), path);
    QVERIFY(tolvane::reports::WriteEvidencePdf(*sheet, file));
    int pages = 0;
    // simplified collapses the layout spacing and line breaks into single blanks, so phrases match
    // however pdftotext placed them.
    const QString text = PdfText(path, &pages).simplified();
    QCOMPARE(pages, 1);
    for (const char* expected :
         {"Import requirements: Maize into Côte d'Ivoire", "Prepared 2010-02-10 by Ann",
          "Fusarium on maize", "Blotter", "Hot water", "Stalk rot (Disease)",
          "http://fusarium.example", "No data sheet of this pathogen on Maize."}) {
      QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
  }

  void EvidenceSheetSaysWhatIsMissing_data() {
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("problem");
    QTest::newRow("crop") << "Mais"
                          << "Kenya"
                          << "There is no crop named 'Mais'.";
    QTest::newRow("country") << "Maize"
                             << "Narnia"
                             << "There is no country named 'Narnia'.";
    QTest::newRow("requirement") << "Maize"
                                 << "Peru"
                                 << "Peru has no import requirements for Maize.";
  }
  void EvidenceSheetSaysWhatIsMissing() {
    QFETCH(QString, crop);
    QFETCH(QString, country);
    QFETCH(QString, problem);
    ReportSite site;
    site.PutCrop(1, QStringLiteral("Maize"));
    site.PutCountry(QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("Africa"));
    site.PutCountry(QStringLiteral("Peru"), QStringLiteral("PE"), QStringLiteral("South America"));
    site.PutRequirement(1, 1, QStringLiteral("Kenya"));
    QString found;
    // No sheet is returned, and the problem text names what is missing.
    QVERIFY(!tolvane::reports::ReadEvidenceSheet(site.session(), crop, country, found));
    QCOMPARE(found, problem);
  }
};

QTEST_MAIN(TestReportFiles)
#include "tst_report_files.moc"
