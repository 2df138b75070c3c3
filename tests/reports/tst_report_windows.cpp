/*
 * Qt Test cases drive the report windows against a ReportSite fixture, each test building its own
 * site and opening a window on that site's session. The options dialog writes display switches
 * into the session settings. The launch form fills its fixed-value combos, stores the chosen
 * criteria and hands an unfilled grid to a runner callback. The grid window fills a table model,
 * copies cells, exports and saves files. Results are read back from the session, the fixture's
 * prompter, the clipboard or the files written, and each prompter answer must be queued with
 * Answer before the action that asks.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "reports/report_site.h"
#include "reports/windows/frm_launch_report.h"
#include "reports/windows/frm_report_grid.h"
#include "reports/windows/frm_report_options.h"
#include "reports/windows/report_commands.h"
#include "shell/frm_main.h"
#include "ui_frmLaunchReport.h"
#include "ui_frmMain.h"
#include "ui_frmReportGrid.h"
#include "ui_frmReportOptions.h"

using tolvane::reports::FrmLaunchReport;
using tolvane::reports::FrmReportGrid;
using tolvane::reports::FrmReportOptions;
using tolvane::test::ReportSite;

namespace {

// Collects the entries in display order, so a comparison checks sorting as well as content.
QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// A site with two crops, each with a synonym, and the crop list chosen.
void PutCrops(ReportSite& site) {
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Bean"));
  // Stored with blanks on both sides; the copy test later expects the trimmed "Corn".
  site.PutCropSynonym(1, 1, QStringLiteral("  Corn  "));
  site.PutCountry(QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("Africa"));
  site.PutPathogen(1, QStringLiteral("Rust"));
  // Turning this switch on makes the crop list add a synonym section after the crop names.
  site.Show({"ShowCropSynonyms="});
  site.CacheCrops();
  // The grid reads this criterion in Fill to decide which list to build, so tests that fill a grid
  // without the launch form still get the crop list.
  site.session().report_criteria().list_type = QStringLiteral("CropList");
}

}  // namespace

class TestReportWindows : public QObject {
  Q_OBJECT

 private slots:
  // With OK the dialog applies the edited ticks; with Cancel every switch keeps the value it had
  // before the dialog opened.
  void OptionsShowAndKeepTheFlags_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK keeps the ticks") << true;
    QTest::newRow("Cancel keeps the flags") << false;
  }
  void OptionsShowAndKeepTheFlags() {
    QFETCH(bool, ok);
    ReportSite site;
    site.Show({"ShowPathogenID=", "ShowPathogenCropLinks="});
    FrmReportOptions options(site.session());
    options.Load();
    QCOMPARE(options.windowTitle(),
             QStringLiteral("Report Options - which fields to display in report"));
    QVERIFY(options.ui().chkPathogenID->isChecked());
    QVERIFY(options.ui().chkPathogenCropLinks->isChecked());
    QVERIFY(!options.ui().chkCropID->isChecked());
    // The exact count pins the form's layout; adding or removing a field box changes it.
    QCOMPARE(options.findChildren<QCheckBox*>().size(), 71);
    QStringList tabs;
    for (int i = 0; i < options.ui().tabOptions->count(); ++i)
      tabs << options.ui().tabOptions->tabText(i);
    // Tab texts are compared verbatim, including the leading blank and the ampersand mnemonic.
    QCOMPARE(tabs, QStringList({"Crop", "Crop Synonym", "Country", "Pathogen", " Pathogen Synonym",
                                "Pathogen Crop", "&Import Requirements", "Reference"}));
    QCOMPARE(options.ui().chkPathCropImportance->text(),
             QStringLiteral("Pathogen Crop Phytosanitary  Importance"));
    options.ui().chkCropID->setChecked(true);
    options.ui().chkPathogenID->setChecked(false);
    (ok ? options.ui().cmdOK : options.ui().cmdCancel)->click();
    const auto& settings = site.session().settings();
    // The ticks were flipped on both boxes, so OK gives ShowCropID on and ShowPathogenID off,
    // while Cancel gives the reverse.
    QCOMPARE(settings.Switch(u"ShowCropID="), ok);
    QCOMPARE(settings.Switch(u"ShowPathogenID="), !ok);
    // A box the test never touched keeps its switch whichever button was pressed.
    QVERIFY(settings.Switch(u"ShowPathogenCropLinks="));
  }

  void LaunchWantsAListType() {
    ReportSite site;
    FrmLaunchReport launch(site.session());
    launch.Load();
    // A fresh site has no list type chosen, so OK only raises the prompt.
    launch.ui().cmdOK->click();
    // TakeTexts returns the prompts recorded so far and clears them for the next check.
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"You need to select at least one output list"});
    QCOMPARE(launch.windowTitle(), QStringLiteral("Launch Report with criteria"));
  }

  void LaunchFillsOnceKeepsCriteriaAndOpensTheGrid() {
    ReportSite site;
    PutCrops(site);
    FrmLaunchReport launch(site.session());
    launch.Load();
    // Entries are sorted by name, so Bean comes before Maize although Maize was put first with id
    // 1.
    QCOMPARE(Items(launch.ui().cmbFixedCrop), QStringList({"Bean", "Maize"}));
    QCOMPARE(Items(launch.ui().cmbFixedCountry), QStringList{"Kenya"});
    QCOMPARE(Items(launch.ui().cmbFixedRegion), QStringList{"Africa"});
    QCOMPARE(Items(launch.ui().cmbFixedPathogen), QStringList{"Rust"});
    // Later openings offer what the first one found.
    site.PutCrop(3, QStringLiteral("Rice"));
    // A second Load does not re-read the store, so Rice, added in between, is not offered.
    launch.Load();
    QCOMPARE(Items(launch.ui().cmbFixedCrop), QStringList({"Bean", "Maize"}));

    launch.ui().cmbFixedCrop->setCurrentText(QStringLiteral("Maize"));
    launch.ui().cmbFixedPathogen->setCurrentText(QStringLiteral("Rust"));
    launch.ui().optListType4->setChecked(true);
    launch.show();
    QStringList rows;
    // The runner stands in for showing the grid. It receives a grid that is not yet filled, fills
    // it, and records each row's cells joined with '|'.
    launch.SetGridRunner([&](FrmReportGrid& grid) {
      QCOMPARE(grid.windowTitle(), QStringLiteral("Report results"));
      QVERIFY(!grid.filled());
      grid.Fill();
      for (qsizetype r = 0; r < grid.report().RowCount(); ++r)
        rows << grid.report().rows[r].cells.join(u'|');
    });
    // OK stores the combo choices in the session criteria, then calls the runner before returning,
    // so rows is complete by the check below, and hides the form.
    launch.ui().cmdOK->click();
    QCOMPARE(site.session().report_criteria().list_type, QStringLiteral("CropList"));
    QCOMPARE(site.session().report_criteria().fixed_crop, QStringLiteral("Maize"));
    QCOMPARE(site.session().report_criteria().fixed_pathogen, QStringLiteral("Rust"));
    // The grid reads the store as it is now, Rice included.
    QCOMPARE(rows, QStringList({"Crop Name", "Bean", "Maize", "|Crop Synonym", "|Corn", "Rice"}));
    QVERIFY(launch.isHidden());
  }

  void GridShowsTheHeaderRowAndTheColours() {
    ReportSite site;
    PutCrops(site);
    FrmReportGrid grid(site.session());
    grid.Fill();
    QTableView* view = grid.ui().Grid;
    QAbstractItemModel* model = view->model();
    // Five report rows (header, Bean, Maize, the synonym heading, Corn) become four model rows
    // because the header row becomes the horizontal header.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Crop Name"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Crop Synonym"));
    // Section headings in the second column are drawn in pure green.
    QCOMPARE(model->index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(0, 255, 0));
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignBottom);
    // 3000 twips at the screen's resolution.
    QCOMPARE(view->columnWidth(0), qRound(3000 * grid.logicalDpiX() / 1440.0));
    QCOMPARE(grid.ui().progressImportExport->value(), 0);
  }

  // Model cell (3, 1) holds the synonym Corn; cell (3, 0) is empty, so that row must ask nothing
  // and copy nothing.
  void CellCopyAsksForTrimmedText_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("OK copies without the blanks")
        << 3 << 1 << true << QStringList{"? Do you want to copy 'Corn' to the clipboard?"}
        << "Corn";
    QTest::newRow("Cancel copies nothing")
        << 3 << 1 << false << QStringList{"? Do you want to copy 'Corn' to the clipboard?"}
        << "before";
    QTest::newRow("an empty cell asks nothing") << 3 << 0 << true << QStringList{} << "before";
  }
  void CellCopyAsksForTrimmedText() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, answer);
    QFETCH(QStringList, asked);
    QFETCH(QString, clipboard);
    ReportSite site;
    PutCrops(site);
    FrmReportGrid grid(site.session());
    grid.Fill();
    // A known clipboard value lets "before" afterwards prove that nothing was copied.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The answer is queued before CopyCell, which asks at most once.
    site.prompter().Answer({answer});
    // CopyCell works on the view's current cell, so the row and column are chosen through the
    // current index.
    grid.ui().Grid->setCurrentIndex(grid.ui().Grid->model()->index(row, column));
    grid.CopyCell();
    QCOMPARE(site.prompter().TakeTexts(), asked);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
  }

  void ExportAsksUntilTheFileCanBeReplaced() {
    ReportSite site;
    PutCrops(site);
    FrmReportGrid grid(site.session());
    QStringList opened;
    // The opener records the path instead of launching an external program, so the test can check
    // what would be opened.
    grid.SetFileOpener([&](const QString& path) { opened << path; });
    grid.Fill();
    const QString path =
        QDir(site.session().folders().program).filePath(QStringLiteral("MyOutput.xls"));
    // A directory at the output path stops the file from being written, so each export attempt
    // fails and asks.
    QVERIFY(QDir().mkpath(path));
    const QString question =
        QStringLiteral("? Please close file ") + path +
        QStringLiteral(" first!\r\rIf that doesn't help, some other Excel error ocurred.");
    // OK tries again, Cancel gives up and writes nothing.
    site.prompter().Answer({true, false});
    grid.ui().cmdExportExcel->click();
    QCOMPARE(site.prompter().TakeTexts(), QStringList({question, question}));
    QVERIFY(opened.isEmpty());
    // With the directory gone, the next export writes the file, asks nothing and opens the path
    // exactly once.
    QVERIFY(QDir().rmdir(path));
    grid.ui().cmdExportExcel->click();
    QVERIFY(site.prompter().TakeTexts().isEmpty());
    QCOMPARE(opened, QStringList{path});
    QVERIFY(QFileInfo(path).size() > 0);
    // The busy state set during the export is cleared again once it finishes.
    QVERIFY(!site.prompter().busy());
  }

  void GridSavesCsvAndPdf() {
    ReportSite site;
    PutCrops(site);
    FrmReportGrid grid(site.session());
    grid.Fill();
    QVERIFY(grid.SaveCsv(site.Path(QStringLiteral("r.csv"))));
    QVERIFY(grid.SavePdf(site.Path(QStringLiteral("r.pdf"))));
    // A path inside a folder that does not exist makes the save fail with exactly one prompt.
    QVERIFY(!grid.SaveCsv(site.Path(QStringLiteral("missing/r.csv"))));
    QCOMPARE(site.prompter().TakeTexts().size(), 1);
    // The Save dialog may be pointed at the site's own store: it is refused, untouched.
    const QString store = site.session().folders().MainDatabaseFile();
    QFile file(store);
    // A snapshot of the store (empty if it cannot be read) proves afterwards that the refused
    // saves left it byte for byte unchanged.
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QVERIFY(!grid.SaveCsv(store));
    QVERIFY(!grid.SavePdf(store));
    const QString refusal = QStringLiteral(
                                "%1 is one of this site's own files (the main database); choose "
                                "another file. Nothing was written.")
                                .arg(store);
    // Each refused save, CSV and PDF, raises its own refusal text.
    QCOMPARE(site.prompter().TakeTexts(), (QStringList{refusal, refusal}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }

  // Installing the commands enables Report Options, keeps Run Report enabled, disables Import and
  // creates a launch form as a child of the main window.
  void ReportMenuIsInstalled() {
    ReportSite site;
    tolvane::shell::FrmMain window(site.session());
    QVERIFY(window.ui().mnuRunReport->isEnabled());
    tolvane::reports::InstallReportCommands(window);
    QVERIFY(window.ui().mnuReportOptions->isEnabled());
    QVERIFY(window.ui().mnuRunReport->isEnabled());
    QVERIFY(!window.ui().mnuImport->isEnabled());
    QVERIFY(window.findChild<FrmLaunchReport*>());
  }
};

QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
