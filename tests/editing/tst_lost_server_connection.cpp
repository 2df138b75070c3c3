// Editing on a site whose main store is on a server that ends the program's connection (a
// restart, an administrator): the refused update keeps what was typed, and the next one,
// on a new connection, stores it.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "editing_fixture.h"
#include "support/store_dump.h"
// Named here so that the build generates the form header this test reads.
#include "ui_frmMain.h"

using tolvane::test::MainWindowSite;
namespace shell = tolvane::shell;
namespace store = tolvane::store;
using Kind = tolvane::store::Prompter::Kind;

namespace {

const QString kLost = QStringLiteral(
    "The connection to the database server was lost; nothing of this change was kept");

void Type(QWidget* box, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setPlainText(text);
}

QString Typed(const QWidget* box) {
  if (auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(box)) return plain->toPlainText();
  return QStringLiteral("(no text box)");
}

// A record shown on `tab`; the box a test types into.
QWidget* Show(MainWindowSite& site, const QString& tab) {
  site.PutCrop(1, QStringLiteral("Wheat"));
  if (tab == u"Crop") {
    site.Refill();
    site.crop_form().txtCropID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchCropID"));
    site.prompter().TakeTexts();
    return site.crop_form().txtVerifiedBy;
  }
  site.PutRequirement(1, 1, QStringLiteral("Kenya"));
  site.Refill();
  site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchImportID"));
  // The flag archive is not part of this test: what its absence says is of no concern here.
  site.prompter().TakeTexts();
  return site.import_form().txtShippingRequirement;
}

}  // namespace

class TstLostServerConnection : public QObject {
  Q_OBJECT

 private slots:
  void updateKeepsTheTypingAndStoresItNextTime_data();
  void updateKeepsTheTypingAndStoresItNextTime();
};

void TstLostServerConnection::updateKeepsTheTypingAndStoresItNextTime_data() {
  QTest::addColumn<QString>("tab");
  QTest::addColumn<int>("tab_index");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("failure");
  QTest::addColumn<QString>("success");
  QTest::addColumn<QString>("stored");  // the typed column of record 1
  QTest::newRow("Crop") << "Crop" << int{shell::kCropTab} << "cmdUpdate0"
                        << "The crop 'Wheat' shown here could not be read to see whether it "
                           "changed since it was shown, so it was not updated. Nothing was "
                           "changed."
                        << "Crop \r\n'Wheat'\r\nsuccesfully updated"
                        << "SELECT COALESCE(VerifiedBy, '') FROM Crop WHERE CropID = 1";
  QTest::newRow("Import Requirement")
      << "Import Requirement" << int{shell::kImportTab} << "cmdUpdate8"
      << "The import requirement 'Wheat in Kenya' shown here could not be read to see whether "
         "it changed since it was shown, so it was not updated. Nothing was changed."
      << "The Import requirements record for Crop 'Wheat' and Country 'Kenya' succesfully "
         "updated!"
      << "SELECT COALESCE(ShippingRequirement, '') FROM CropCountry WHERE CropCountryID = 1";
}

void TstLostServerConnection::updateKeepsTheTypingAndStoresItNextTime() {
  QFETCH(QString, tab);
  QFETCH(int, tab_index);
  QFETCH(QString, button);
  QFETCH(QString, failure);
  QFETCH(QString, success);
  QFETCH(QString, stored);
  MainWindowSite site;
  QCOMPARE(site.main().dialect(), store::Dialect::kPostgres);
  QWidget* box = Show(site, tab);
  QVERIFY(box);
  const QString typed = QStringLiteral("Kept in paper bags, 4 °C");
  Type(box, typed);
  QVERIFY(site.window().TabCaption(tab_index).endsWith(u" *"));

  // The administrator's own connection, which also looks at the store meanwhile.
  store::Connection admin(QStringLiteral("Admin"));
  admin.UseServer(site.main().server());
  QVERIFY2(admin.Open({}), qPrintable(admin.ErrorText()));
  const QByteArray before = tolvane::test::LogicalDump(admin);
  const QVariant pid = site.main().Scalar(QStringLiteral("SELECT pg_backend_pid()"));
  QVERIFY(pid.isValid());
  // Waits until the program's server process has ended.
  QVERIFY2(admin.Scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}).toBool(),
           qPrintable(admin.ErrorText()));

  site.Click(button);
  QCOMPARE(site.prompter().kinds(), (QList<Kind>{Kind::kError, Kind::kError}));
  const QStringList said = site.prompter().TakeTexts();
  QVERIFY2(said[0].trimmed().endsWith(u'\n' + kLost), qPrintable(said[0]));
  QCOMPARE(said[1], failure);
  QCOMPARE(Typed(box), typed);
  QVERIFY(site.window().TabCaption(tab_index).endsWith(u" *"));
  QCOMPARE(tolvane::test::LogicalDump(admin), before);

  site.Click(button);
  QCOMPARE(site.prompter().TakeTexts(), QStringList{success});
  QCOMPARE(admin.Scalar(stored).toString(), typed);
  QCOMPARE(Typed(box), typed);
  QVERIFY(!site.window().TabCaption(tab_index).endsWith(u" *"));
}

QTEST_MAIN(TstLostServerConnection)
#include "tst_lost_server_connection.moc"
