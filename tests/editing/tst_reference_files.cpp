/*
 * Checks how the Reference tab brings a file into the data folder as a link: through the Browse
 * button, with the file dialog swapped out by SetFilePicker, and through drag and drop onto the
 * tab page. Each test writes files into a temporary outside folder or the session's data folder,
 * queues answers on the site's recording prompter, and acts. It then compares the prompts raised,
 * the text left in cmbLink and the bytes of the data folder's file. The cases cover a question
 * before replacing a file of the same name, no change when the copy fails or the picked path is
 * not a file, and the picked file left where it was.
 */
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "core/session.h"
#include "editing/reference_tab.h"
#include "editing_fixture.h"
#include "ui_frmMain.h"

using tolvane::editing::ReferenceTab;
using tolvane::test::MainWindowSite;
using Kind = tolvane::store::Prompter::Kind;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  // mkpath first, so a file can be written into a subfolder such as "docs" of the data folder.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // True only when the file opened and every byte was written.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // "<missing>" stands for a file that cannot be opened, so a check for absence is a plain
  // comparison of bytes.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

ReferenceTab& TabOf(MainWindowSite& site) {
  // dynamic_cast on a reference throws std::bad_cast if the Reference tab's operations are not a
  // ReferenceTab, ending the test at once.
  return dynamic_cast<ReferenceTab&>(*site.window().OperationsOf(tolvane::shell::kReferenceTab));
}

// The session's data folder is both where a copy goes and where the picker is expected to open.
QString DataFolder(MainWindowSite& site) { return site.session().folders().data; }

// %1 is filled with the data folder in native separators; the leading "? " is how the site's
// prompter records a question.
const QString kReplaceQuestion = QStringLiteral(
    "? A file named 'Seed guide.pdf' is already in the data folder %1.\nReplace it with the "
    "chosen file?");

}  // namespace

class TstReferenceFiles : public QObject {
  Q_OBJECT

 private slots:
  void browse_data();
  void browse();
  void copyFailureLosesNothing();
  void vanishedFileIsRefused();
  void dropOntoTheTab_data();
  void dropOntoTheTab();
  void pickedFileBecomesAReference();
};

void TstReferenceFiles::browse_data() {
  QTest::addColumn<QString>("picked");  // relative to the outside folder, or "data:" path
  QTest::addColumn<bool>("existing");   // a file of the same name is in the data folder
  QTest::addColumn<QList<bool>>("answers");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<QString>("link");       // cmbLink afterwards
  QTest::addColumn<QByteArray>("stored");  // the data folder's Seed guide.pdf afterwards
  // A new name is copied without a question and the link box gets the bare file name.
  QTest::newRow("new file") << "Seed guide.pdf" << false << QList<bool>() << false
                            << "Seed guide.pdf" << QByteArray("chosen");
  QTest::newRow("same name, replaced") << "Seed guide.pdf" << true << QList<bool>{true} << true
                                       << "Seed guide.pdf" << QByteArray("chosen");
  // Answering no keeps the stored file's old bytes and leaves the link box with what was typed
  // before.
  QTest::newRow("same name, kept") << "Seed guide.pdf" << true << QList<bool>{false} << true
                                   << "typed before" << QByteArray("already there");
  // A file already inside the data folder is not copied: the link becomes its path below the data
  // folder, and no file of that name appears at the top.
  QTest::newRow("in the data folder already")
      << "data:docs/Seed guide.pdf" << false << QList<bool>() << false << "docs/Seed guide.pdf"
      << QByteArray("<missing>");
  // An empty pick stands for a cancelled dialog: no question, no copy, the link box unchanged.
  QTest::newRow("nothing picked") << "" << true << QList<bool>() << false << "typed before"
                                  << QByteArray("already there");
}

void TstReferenceFiles::browse() {
  QFETCH(QString, picked);
  QFETCH(bool, existing);
  QFETCH(QList<bool>, answers);
  QFETCH(bool, asked);
  QFETCH(QString, link);
  QFETCH(QByteArray, stored);
  MainWindowSite site;
  QTemporaryDir outside;
  QString path;
  // "data:" marks a file inside the data folder; mid(5) drops those five characters, so
  // "data:docs/Seed guide.pdf" becomes the data folder plus "/docs/Seed guide.pdf".
  if (picked.startsWith(u"data:")) {
    path = DataFolder(site) + u'/' + picked.mid(5);
  } else if (!picked.isEmpty()) {
    path = outside.filePath(picked);
  }
  if (!path.isEmpty()) QVERIFY(WriteFile(path, "chosen"));
  // Puts a file of the same name in the data folder, so the copy has something to replace.
  if (existing) QVERIFY(WriteFile(DataFolder(site) + "/Seed guide.pdf", "already there"));
  QString opened_on;
  // The picker records the folder it was opened on and returns the prepared path as if the user
  // had picked it.
  TabOf(site).SetFilePicker([&](QWidget*, const QString& folder) {
    opened_on = folder;
    return path;
  });
  // One answer is queued for each question expected, before the click that asks it.
  for (bool answer : answers) site.prompter().Answer({answer});
  // Text typed before the click shows whether Browse replaced the link box or left it alone.
  site.reference_form().cmbLink->setEditText(QStringLiteral("typed before"));

  site.Click(QStringLiteral("cmdBrowseLink"));

  QCOMPARE(opened_on, DataFolder(site));
  QCOMPARE(site.prompter().kinds(), asked ? QList<Kind>{Kind::kQuestion} : QList<Kind>{});
  // TakeTexts also empties the record, so each check sees only this click's messages.
  QCOMPARE(site.prompter().TakeTexts(),
           asked ? QStringList{kReplaceQuestion.arg(QDir::toNativeSeparators(DataFolder(site)))}
                 : QStringList());
  QCOMPARE(site.reference_form().cmbLink->currentText(), link);
  QCOMPARE(ReadFile(DataFolder(site) + "/Seed guide.pdf"), stored);
  // The chosen file itself stays where it was.
  if (!path.isEmpty()) QCOMPARE(ReadFile(path), QByteArray("chosen"));
}

// A copy that cannot be made says so as an error and leaves the data folder and the link box
// as they were.
void TstReferenceFiles::copyFailureLosesNothing() {
  MainWindowSite site;
  QTemporaryDir outside;
  const QString path = outside.filePath(QStringLiteral("Seed guide.pdf"));
  QVERIFY(WriteFile(path, "chosen"));
  // A folder of that name is in the way.
  QVERIFY(QDir().mkpath(DataFolder(site) + "/Seed guide.pdf"));
  TabOf(site).SetFilePicker([&](QWidget*, const QString&) { return path; });
  // Answers yes to the replace question, so the copy is tried over the folder that is in the way.
  site.prompter().Answer({true});
  site.reference_form().cmbLink->setEditText(QStringLiteral("typed before"));

  site.Click(QStringLiteral("cmdBrowseLink"));

  // The question comes first, then the error about the failed copy.
  QCOMPARE(site.prompter().kinds(), QList<Kind>({Kind::kQuestion, Kind::kError}));
  const QStringList texts = site.prompter().TakeTexts();
  QCOMPARE(texts.size(), 2);
  const QString failed =
      QStringLiteral("The file %1 could not be copied into the data folder %2: ")
          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(DataFolder(site)));
  // Only the start is compared: the reason after the colon comes from the system's file operation.
  QVERIFY2(texts[1].startsWith(failed), qPrintable(texts[1]));
  QVERIFY(QFileInfo(DataFolder(site) + "/Seed guide.pdf").isDir());
  QCOMPARE(site.reference_form().cmbLink->currentText(), QStringLiteral("typed before"));
}

// A file that is gone by the time it is taken is refused, and nothing changes.
void TstReferenceFiles::vanishedFileIsRefused() {
  MainWindowSite site;
  QTemporaryDir outside;
  // The path is never written, so the picker hands back a name with nothing behind it.
  const QString path = outside.filePath(QStringLiteral("Seed guide.pdf"));
  TabOf(site).SetFilePicker([&](QWidget*, const QString&) { return path; });
  site.reference_form().cmbLink->setEditText(QStringLiteral("typed before"));

  site.Click(QStringLiteral("cmdBrowseLink"));

  // A path that is not a file draws a single warning, with no question before it.
  QCOMPARE(site.prompter().kinds(), QList<Kind>{Kind::kWarning});
  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("Only a file can be linked: ") +
                                                    QDir::toNativeSeparators(path)});
  QCOMPARE(site.reference_form().cmbLink->currentText(), QStringLiteral("typed before"));
  // No pdf of any name reached the data folder.
  QVERIFY(QDir(DataFolder(site)).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

void TstReferenceFiles::dropOntoTheTab_data() {
  QTest::addColumn<QString>("url");  // "file" stands for the dropped file
  QTest::addColumn<bool>("taken");
  // Only a local file is taken; a web address and a folder are refused at drag enter, with no drop
  // sent.
  QTest::newRow("a file") << "file" << true;
  QTest::newRow("a web address") << "http://seeds.example/guide.pdf" << false;
  QTest::newRow("a folder") << "folder" << false;
}

void TstReferenceFiles::dropOntoTheTab() {
  QFETCH(QString, url);
  QFETCH(bool, taken);
  MainWindowSite site;
  QTemporaryDir outside;
  const QString path = outside.filePath(QStringLiteral("Maize rust.png"));
  QVERIFY(WriteFile(path, "picture"));
  QMimeData data;
  if (url == u"file") {
    data.setUrls({QUrl::fromLocalFile(path)});
  } else if (url == u"folder") {
    data.setUrls({QUrl::fromLocalFile(outside.path())});
  } else {
    data.setUrls({QUrl(url)});
  }
  // The Reference page must accept drops, or the events sent below would test nothing.
  QWidget* page = site.ui().tabReference;
  QVERIFY(page->acceptDrops());
  // The enter event decides whether the drag is taken; the drop is sent only when it was, as a
  // real drag would do.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(page, &enter);
  QCOMPARE(enter.isAccepted(), taken);
  if (taken) {
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    QVERIFY(drop.isAccepted());
  }
  // Neither a taken drop nor a refused drag raises any message.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // A taken file is copied into the data folder and the link box gets its bare name, not its full
  // path.
  QCOMPARE(site.reference_form().cmbLink->currentText(),
           taken ? QStringLiteral("Maize rust.png") : QString());
  QCOMPARE(ReadFile(DataFolder(site) + "/Maize rust.png"),
           taken ? QByteArray("picture") : QByteArray("<missing>"));
}

// What Browse puts into the link box is what Add stores and what Show Link finds again.
void TstReferenceFiles::pickedFileBecomesAReference() {
  MainWindowSite site;
  QTemporaryDir outside;
  const QString path = outside.filePath(QStringLiteral("Seed guide.pdf"));
  QVERIFY(WriteFile(path, "chosen"));
  TabOf(site).SetFilePicker([&](QWidget*, const QString&) { return path; });
  site.Click(QStringLiteral("cmdBrowseLink"));
  // The link type "file" is set by hand; Browse fills only the link box.
  site.reference_form().cmbLinkType->setEditText(QStringLiteral("file"));
  site.Click(QStringLiteral("cmdAdd9"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The link 'Seed guide.pdf' succesfully added!"});
  // The stored Link is the bare file name that Browse put into the link box.
  QCOMPARE(site.Rows(QStringLiteral("SELECT Link, Type FROM Link")),
           QStringList{"Seed guide.pdf|file"});
}

QTEST_MAIN(TstReferenceFiles)
#include "tst_reference_files.moc"
