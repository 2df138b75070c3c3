/*
 * Tests the export cutoff date in four ways: CarryOverDate rolling out-of-range days and months
 * into a real QDate, the month name and number lookups, the FrmGetExportDate window, and
 * ExportDateFromText for command-line text. The window is driven by typed keys and a button click,
 * and a ScriptedPrompter records every message it shows. A cutoff is an integer YYYYMMDD, and 0
 * when nothing was taken. Each window row types the day, then the year, then the month, and clicks
 * OK or Cancel. It then checks the messages, the cutoff, the weekday, the shown date and whether
 * the window closed.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "exchange/export_date.h"
#include "exchange/windows/frm_get_export_date.h"
#include "support/scripted_prompter.h"
#include "ui_frmGetExportDate.h"

using tolvane::exchange::FrmGetExportDate;

namespace {

// The whole text the prompter records on Cancel and on closing by the frame; it is compared in
// full, so any change to the window's wording fails both tests.
const QString kCancelText = QStringLiteral(
    "This will cancel the exporting, because you can't export without specifying the cutoff "
    "date");

// The refusal for a year out of range echoes the year exactly as typed, so "20100" or "9999999999"
// appear unchanged in the expected message.
QString YearMessage(const QString& year) {
  return QStringLiteral("The year ") + year +
         QStringLiteral(" doesn't seem to be correct. It must be after 2000 and before 2050");
}

// The month is quoted as typed or as written on the command line, e.g. "march", "13" from
// "2009-13-01", or "" when none was chosen.
QString MonthMessage(const QString& month) {
  return QStringLiteral("The month '") + month +
         QStringLiteral("' doesn't seem to be correct. Please select the month.");
}

}  // namespace

class TestExportDate : public QObject {
  Q_OBJECT

 private slots:
  // Each row traces the rollover. 31 April is one past April's 30 days, so 2009-05-01. 31 February
  // 2009 is three past 28 days, so 2009-03-03. In 2008 it is two past 29 days, so 2008-03-02.
  void CarriesOver_data() {
    QTest::addColumn<qint64>("year");
    QTest::addColumn<qint64>("month");
    QTest::addColumn<qint64>("day");
    QTest::addColumn<QDate>("date");
    QTest::newRow("31 April") << qint64(2009) << qint64(4) << qint64(31) << QDate(2009, 5, 1);
    QTest::newRow("31 February") << qint64(2009) << qint64(2) << qint64(31) << QDate(2009, 3, 3);
    QTest::newRow("31 February, leap")
        << qint64(2008) << qint64(2) << qint64(31) << QDate(2008, 3, 2);
    // Day 0 is the day before the 1st, so March 2008 gives the leap day. Month 0 is December of
    // the year before; both at once step back to 2008-11-30.
    QTest::newRow("day 0") << qint64(2008) << qint64(3) << qint64(0) << QDate(2008, 2, 29);
    QTest::newRow("month 0") << qint64(2009) << qint64(0) << qint64(1) << QDate(2008, 12, 1);
    QTest::newRow("month 0, day 0")
        << qint64(2009) << qint64(0) << qint64(0) << QDate(2008, 11, 30);
    // Day 366 of January 2009 runs through all 365 days of 2009 and lands on 2010-01-01.
    QTest::newRow("day 366") << qint64(2009) << qint64(1) << qint64(366) << QDate(2010, 1, 1);
    // A year no QDate can hold gives no value, which value_or turns into the null QDate.
    QTest::newRow("beyond the calendar") << qint64(99999999) << qint64(1) << qint64(1) << QDate();
  }

  void CarriesOver() {
    QFETCH(qint64, year);
    QFETCH(qint64, month);
    QFETCH(qint64, day);
    QFETCH(QDate, date);
    // value_or(QDate()) lets one column cover both a computed date and the empty result.
    QCOMPARE(tolvane::exchange::CarryOverDate(year, month, day).value_or(QDate()), date);
  }

  // Names map 1..12 and give an empty string outside that range; the number lookup matches the
  // exact English name only, so a lower-case name or a leading blank gives 0.
  void MonthNamesAndNumbers() {
    QCOMPARE(tolvane::exchange::GetMonthName(1), QStringLiteral("January"));
    QCOMPARE(tolvane::exchange::GetMonthName(12), QStringLiteral("December"));
    QCOMPARE(tolvane::exchange::GetMonthName(0), QString());
    QCOMPARE(tolvane::exchange::GetMonthName(13), QString());
    QCOMPARE(tolvane::exchange::GetMonthNumber("March"), 3);
    QCOMPARE(tolvane::exchange::GetMonthNumber("march"), 0);
    QCOMPARE(tolvane::exchange::GetMonthNumber(" March"), 0);
  }

  // The window as the person uses it: the boxes typed, then OK or Cancel.
  void Window_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("closed");
    // April has 30 days, so the 31st carries to 20090501 and the window closes with no message.
    QTest::newRow("31 April 2009") << "2009"
                                   << "April"
                                   << "31"
                                   << "cmdOk" << QStringList{} << 20090501 << "Friday"
                                   << "2009-05-01" << true;
    // The boundary years 2050 and 2000 are both taken without a message.
    QTest::newRow("last day accepted") << "2050"
                                       << "December"
                                       << "31"
                                       << "cmdOk" << QStringList{} << 20501231 << "Saturday"
                                       << "2050-12-31" << true;
    QTest::newRow("first year accepted") << "2000"
                                         << "January"
                                         << "1"
                                         << "cmdOk" << QStringList{} << 20000101 << "Saturday"
                                         << "2000-01-01" << true;
    // A day that is not a number reads as day 0, so March 2008 steps back to 2008-02-29.
    QTest::newRow("day not a number is day 0") << "2008"
                                               << "March"
                                               << "x"
                                               << "cmdOk" << QStringList{} << 20080229 << "Friday"
                                               << "2008-02-29" << true;
    // A year out of range shows the message and keeps the window open, yet the date is still
    // computed and shown as the cutoff.
    QTest::newRow("year 2051") << "2051"
                               << "May"
                               << "1"
                               << "cmdOk" << QStringList{YearMessage("2051")} << 20510501
                               << "Monday"
                               << "2051-05-01" << false;
    QTest::newRow("year 1999") << "1999"
                               << "May"
                               << "1"
                               << "cmdOk" << QStringList{YearMessage("1999")} << 19990501
                               << "Saturday"
                               << "1999-05-01" << false;
    // Here the year yields no date at all: the message appears, the cutoff stays 0 and the weekday
    // and date fields stay empty.
    QTest::newRow("five-digit year") << "20100"
                                     << "May"
                                     << "1"
                                     << "cmdOk" << QStringList{YearMessage("20100")} << 0 << ""
                                     << "" << false;
    QTest::newRow("year beyond the calendar keeps the date")
        << "9999999999"
        << "May"
        << "1"
        << "cmdOk" << QStringList{YearMessage("9999999999")} << 0 << ""
        << "" << false;
    // "march" matches no month name and so counts as month 0: 2009, month 0, day 1 shows
    // 2008-12-01, alongside the month message.
    QTest::newRow("month in lower case is refused, shown as month 0")
        << "2009"
        << "march"
        << "1"
        << "cmdOk" << QStringList{MonthMessage("march")} << 20081201 << "Monday"
        << "2008-12-01" << false;
    // With no month chosen, the message quotes an empty month and nothing is computed.
    QTest::newRow("no month chosen") << "2009"
                                     << ""
                                     << "1"
                                     << "cmdOk" << QStringList{MonthMessage("")} << 0 << ""
                                     << "" << false;
    // An emptied day closes the window silently with cutoff 0.
    QTest::newRow("emptied day closes with nothing computed") << "2009"
                                                              << "April"
                                                              << ""
                                                              << "cmdOk" << QStringList{} << 0 << ""
                                                              << "" << true;
    // Cancel shows kCancelText and leaves the cutoff 0, but the weekday and date already shown for
    // 2009-04-03 remain.
    QTest::newRow("cancel") << "2009"
                            << "April"
                            << "3"
                            << "cmdCancel" << QStringList{kCancelText} << 0 << "Friday"
                            << "2009-04-03" << true;
  }

  void Window() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(int, cutoff);
    QFETCH(QString, weekday);
    QFETCH(QString, shown);
    QFETCH(bool, closed);
    tolvane::test::ScriptedPrompter prompter;
    FrmGetExportDate window(prompter);
    window.show();
    // The starting state: no cutoff, 31 days and 12 months to pick from, and no month selected.
    QCOMPARE(window.export_date(), 0);
    QCOMPARE(window.ui().cmbDay->count(), 31);
    QCOMPARE(window.ui().cmbMonth->count(), 12);
    QCOMPARE(window.ui().cmbMonth->currentText(), QString());
    // Typed as a person types: the day first, so no date appears before the month.
    window.ui().cmbDay->setEditText(QString());
    QTest::keyClicks(window.ui().cmbDay->lineEdit(), day);
    // The year box is cleared because it starts filled; typing would otherwise append to it.
    window.ui().txtYear->clear();
    QTest::keyClicks(window.ui().txtYear, year);
    QTest::keyClicks(window.ui().cmbMonth->lineEdit(), month);
    // The button is found by its object name, "cmdOk" or "cmdCancel" from the row.
    window.findChild<QPushButton*>(button)->click();
    QCOMPARE(prompter.texts(), messages);
    QCOMPARE(window.export_date(), cutoff);
    QCOMPARE(window.ui().txtWeekday->text(), weekday);
    QCOMPARE(window.ui().txtExportDate->text(), shown);
    QCOMPARE(window.isVisible(), !closed);
  }

  // With only "June" typed, the year and day keep their defaults: the current year and day 1, so
  // the cutoff is year × 10000 + 6 × 100 + 1. Closing by the frame then acts as Cancel, resetting
  // the cutoff to 0.
  void ClosingByTheFrameIsCancel() {
    tolvane::test::ScriptedPrompter prompter;
    FrmGetExportDate window(prompter);
    window.show();
    QTest::keyClicks(window.ui().cmbMonth->lineEdit(), "June");
    QCOMPARE(window.export_date(), QDate::currentDate().year() * 10000 + 601);
    window.close();
    QCOMPARE(prompter.texts(), QStringList{kCancelText});
    QCOMPARE(window.export_date(), 0);
  }

  // Command-line text must be YYYY-MM-DD. It carries over like the window does ("2009-04-31" gives
  // 20090501), and the problem is returned through the out string, which stays empty on success.
  void CommandLineDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain") << "2009-01-15" << 20090115 << "";
    QTest::newRow("carried over") << "2009-04-31" << 20090501 << "";
    QTest::newRow("year") << "1999-01-15" << 0 << YearMessage("1999");
    QTest::newRow("month") << "2009-13-01" << 0 << MonthMessage("13");
    QTest::newRow("shape") << "15.1.2009" << 0 << "The date 15.1.2009 is not written as YYYY-MM-DD";
  }

  void CommandLineDate() {
    QFETCH(QString, text);
    QFETCH(int, cutoff);
    QFETCH(QString, problem);
    QString said;
    QCOMPARE(tolvane::exchange::ExportDateFromText(text, said).value_or(0), cutoff);
    QCOMPARE(said, problem);
  }
};

// QTEST_MAIN creates a full application object, which the window tests need in order to show
// widgets.
QTEST_MAIN(TestExportDate)
#include "tst_export_date.moc"
