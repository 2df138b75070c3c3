/*
 * Qt Test cases that start a test site and check its two SQLite stores, main and exchange: their
 * tables, columns, seeded countries, indexes and journal modes, and how they take text and names.
 * Other cases open received, foreign, truncated or incomplete files and check the prompter's
 * reports and that each file's bytes stay the same. The helpers in the anonymous namespace list a
 * table's columns, hash a file with SHA-256 to tell whether it changed, write raw bytes to a path,
 * and build a SQLite file from statements. Many tests call CloseConnections before hashing or
 * rewriting a store file and then call StartUp again on the same session, so each hash is taken
 * with the session's connections closed.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "store/countries.h"
#include "store/journal_mode.h"
#include "store/schema.h"
#include "store/store_files.h"
#include "support/test_site.h"

using namespace tolvane::store;
using tolvane::test::TestSite;

namespace {

QStringList ColumnsOf(Connection& connection, const QString& table) {
  Query query(connection, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
  query.Bind(table);
  QStringList columns;
  if (!query.Exec()) return columns;
  while (query.Next()) columns << query.Raw(u"name");
  return columns;
}

// Returns an empty array when the file cannot be opened, so two unreadable paths compare equal.
// The hash is only compared, before and after, to tell whether any byte changed.
QByteArray Digest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Parent folders are made first so the file can go into a site folder that does not exist yet. A
// failing QVERIFY here returns only from this helper; the failure is still recorded against the
// calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A SQLite file made by another program, from its statements.
QByteArray SqliteFile(const std::vector<const char*>& statements) {
  // The temporary folder is deleted when this function returns, so the file's bytes are read into
  // memory before then. The inner scope closes the connection before the file is read.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("other.db"));
  {
    Connection other(QStringLiteral("Other"));
    if (!other.Open(path)) return {};
    // Each statement's result is ignored, so a statement that fails just leaves less in the file;
    // a failed Open gives an empty array instead.
    for (const char* statement : statements) other.Run(QString::fromLatin1(statement));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Path of the SQLite ODBC driver; DataSourcesStandInForTheFiles is skipped when no file exists
// there.
const char kSqliteDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

}  // namespace

// Each private slot is a test function run by QTest; a slot ending in _data supplies named rows to
// the slot of the same name without that suffix, which reads them with QFETCH and runs once per
// row.
class TestStores : public QObject {
  Q_OBJECT

 private slots:
  // A started site must report exactly two created stores. The exchange store must hold every
  // listed table with its columns in list order, and the main store the same except for
  // exchange_only tables, for which ColumnsOf returns an empty list.
  void NewStoresHoldEveryTableAndColumnInOrder() {
    TestSite site(TestSite::Start::kStartedUp);
    auto& session = site.session();
    QCOMPARE(session.created_stores().size(), 2);
    for (const Table& table : Tables()) {
      QStringList expected;
      for (const Column& column : table.columns) expected << column.name;
      QCOMPARE(ColumnsOf(session.exchange(), table.name), expected);
      QCOMPARE(ColumnsOf(session.main(), table.name),
               table.exchange_only ? QStringList() : expected);
    }
    QCOMPARE(ColumnsOf(session.main(), QStringLiteral("Crop")).first(), QStringLiteral("CropID"));
    QCOMPARE(ColumnsOf(session.main(), QStringLiteral("Crop")).last(),
             QStringLiteral("ChangedByTime"));
    // GUID and parent columns are indexed.
    const QVariant indexes = session.main().Scalar(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                       "tbl_name = 'CropSynonym'"));
    // Four is the number of indexed columns that IndexesFollowTheStoresRole expects on CropSynonym
    // in the main store.
    QCOMPARE(indexes.toInt(), 4);
  }

  // What the table list says of a table by a column's name (its key, its label, its sort key,
  // a parent) names one of that table's own columns, and a parent is a table with an ID.
  void TheTableListNamesOnlyItsOwnColumns() {
    for (const Table& table : Tables()) {
      // Gathers every column name that the table's entry refers to by role; an empty name means
      // the table has no column in that role and is skipped.
      QStringList named = table.indexed + table.sort_key;
      named << table.id_column << table.guid_column << table.key_column << table.label_column;
      for (const QString& column : named) {
        if (!column.isEmpty()) QVERIFY2(table.Find(column), qPrintable(table.name + u'.' + column));
      }
      for (const Column& column : table.columns) {
        if (column.parent.isEmpty()) continue;
        const Table* parent = FindTable(column.parent);
        // A column with a parent must name a listed table whose ID column has the very same name
        // as the column.
        QVERIFY2(parent && parent->id_column == column.name, qPrintable(column.name));
      }
      // A table gives both its singular and plural nouns, or neither.
      QCOMPARE(table.nouns.plural.isEmpty(), table.nouns.singular.isEmpty());
    }
  }

  void MainStoreHoldsTheRealCountries() {
    TestSite site(TestSite::Start::kStartedUp);
    // The main store is seeded with 249 countries and the exchange store with none.
    QCOMPARE(site.Count(QStringLiteral("Country")), 249);
    QCOMPARE(site.session().exchange().Scalar("SELECT COUNT(*) FROM Country").toInt(), 0);
    Query ivory(site.main(), QStringLiteral("SELECT * FROM Country WHERE ISO_2 = 'CI'"));
    QVERIFY(ivory.Exec() && ivory.Next());
    QCOMPARE(ivory.Text(u"Country"), QStringLiteral("Côte d'Ivoire"));
    QCOMPARE(ivory.Text(u"ISO_3"), QStringLiteral("CIV"));
    QCOMPARE(ivory.Text(u"Region"), QStringLiteral("Africa"));
    // The GUID comes from SeededCountryGuid applied to the ISO_2 code, so it does not depend on
    // the site; the second site below must give Kenya the same GUID.
    QCOMPARE(ivory.Text(u"CountryGUID"), SeededCountryGuid(QStringLiteral("CI")));
    QCOMPARE(ivory.Text(u"AddedByUser"), QString::fromLatin1(kSeedUser));
    QCOMPARE(ivory.Number(u"AddedByDate"), kSeedDate);
    QCOMPARE(ivory.Text(u"ChangedByUser"), QString());
    // Seeded rows have never been changed, so their ChangedBy fields hold an empty text and zero.
    QCOMPARE(ivory.Number(u"ChangedByDate"), 0);
    // Every country has a GUID of its own, and two sites agree on it.
    QCOMPARE(site.main().Scalar("SELECT COUNT(DISTINCT CountryGUID) FROM Country").toInt(), 249);
    TestSite other(TestSite::Start::kStartedUp);
    QCOMPARE(other.main().Scalar("SELECT CountryGUID FROM Country WHERE ISO_2 = 'KE'"),
             site.main().Scalar("SELECT CountryGUID FROM Country WHERE ISO_2 = 'KE'"));
    QCOMPARE(site.main().Scalar("SELECT COUNT(DISTINCT Region) FROM Country").toInt(), 7);
  }

  // A second StartUp on existing stores must create nothing and must leave the main file's bytes
  // as they were.
  void OpeningAgainChangesNothing() {
    TestSite site(TestSite::Start::kStartedUp);
    const QString file = site.session().folders().MainDatabaseFile();
    CloseConnections(site.session().connections());
    const QByteArray before = Digest(file);
    QVERIFY(site.session().StartUp());
    QVERIFY(site.session().created_stores().isEmpty());
    CloseConnections(site.session().connections());
    QCOMPARE(Digest(file), before);
  }

  // Readers and the writer of the main store never wait for each other: it keeps a
  // write-ahead log, except on another machine's file system, whose locks that log cannot
  // trust. The exchange store, a file that travels alone, keeps its rollback journal.
  void OnlyTheMainStoreOnThisMachineKeepsAWriteAheadLog() {
    TestSite site(TestSite::Start::kStartedUp);
    const auto mode = [](Connection& store) {
      return store.Scalar(QStringLiteral("PRAGMA journal_mode")).toString();
    };
    // On a server the main store keeps no write-ahead log, so its mode is checked only off the
    // server; the exchange store must use the delete journal either way.
    if (!tolvane::test::OnServer()) QCOMPARE(mode(site.main()), QStringLiteral("wal"));
    QCOMPARE(mode(site.session().exchange()), QStringLiteral("delete"));
    // File system type numbers that IsNetworkFileSystem must count as network ones; a failure
    // message shows the number in hex.
    for (const qint64 type : {0x6969LL, 0x517bLL, 0xff534d42LL, 0xfe534d42LL, 0x65735546LL}) {
      QVERIFY2(IsNetworkFileSystem(type), qPrintable(QString::number(type, 16)));
    }
    // ext4, xfs, btrfs, tmpfs
    for (const qint64 type : {0xef53LL, 0x58465342LL, 0x9123683eLL, 0x01021994LL}) {
      QVERIFY2(!IsNetworkFileSystem(type), qPrintable(QString::number(type, 16)));
    }
    // The test site's own folder must not count as a network share.
    QVERIFY(!OnNetworkShare(site.session().folders().MainDatabaseFile()));
  }

  // The main store guards user and country names; the exchange store, the peers' format,
  // is indexed by its ID and GUID columns alone.
  void IndexesFollowTheStoresRole_data() {
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("indexed");
    // A name ending in " unique" is a column covered by a unique index. Only the main store adds
    // such an index on the Country and User names, on top of the GUID index that both stores have.
    QTest::newRow("main countries")
        << false << "Country" << QStringList{"Country unique", "CountryGUID"};
    QTest::newRow("exchange countries") << true << "Country" << QStringList{"CountryGUID"};
    QTest::newRow("main users") << false << "User" << QStringList{"User unique", "UserGUID"};
    QTest::newRow("exchange users") << true << "User" << QStringList{"UserGUID"};
    QTest::newRow("main synonyms")
        << false << "CropSynonym"
        << QStringList{"CropID", "CropSynonym", "CropSynonymGUID", "CropSynonymID"};
    QTest::newRow("exchange synonyms")
        << true << "CropSynonym" << QStringList{"CropID", "CropSynonymGUID", "CropSynonymID"};
    QTest::newRow("exchange import requirements")
        << true << "CropCountry" << QStringList{"CropCountryGUID", "CropCountryID", "CropID"};
    QTest::newRow("exchange lookup") << true << "ID_GUID_lookup" << QStringList{"GUID_"};
  }

  void IndexesFollowTheStoresRole() {
    QFETCH(bool, exchange);
    QFETCH(QString, table);
    QFETCH(QStringList, indexed);
    TestSite site(TestSite::Start::kStartedUp);
    Connection& store = exchange ? site.session().exchange() : site.main();
    Query query(store, QStringLiteral("SELECT ii.name AS ColumnName, il.\"unique\" AS IsUnique "
                                      "FROM pragma_index_list(?) AS il, "
                                      "pragma_index_info(il.name) AS ii ORDER BY ii.name"));
    query.Bind(table);
    QVERIFY2(query.Exec(), qPrintable(store.ErrorText()));
    QStringList found;
    while (query.Next()) {
      // The unique flag of the index is appended to the column's name so the row can be compared
      // with the expected text.
      found << query.Raw(u"ColumnName") + (query.Number(u"IsUnique") != 0 ? " unique" : "");
    }
    QCOMPARE(found, indexed);
  }

  // A change set from another site, made with plain tables and holding two countries and two
  // users whose names differ in letter case alone, is opened without a word and without a
  // byte of it changing.
  void AReceivedExchangeFileIsOnlyRead() {
    TestSite site(TestSite::Start::kStartedUp);
    const QString file = site.session().folders().ExchangeDatabaseFile();
    CloseConnections(site.session().connections());
    // The store the session made is removed so that the peer builds the file from nothing.
    QVERIFY(QFile::remove(file));
    {
      Connection peer(QStringLiteral("Peer"));
      QVERIFY(peer.Open(file));
      for (const Table& table : Tables()) {
        QStringList columns;
        // The peer's tables list column names only, quoted by SqlName, with no types, constraints
        // or indexes.
        for (const Column& column : table.columns) columns << SqlName(column.name);
        QVERIFY(peer.Run(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(SqlName(table.name), columns.join(u','))));
      }
      // Names that differ only in letter case, which the main store's unique name indexes would
      // refuse; a received file must be accepted with them as they are.
      for (const char* name : {"Atlantis", "ATLANTIS"}) {
        QVERIFY(peer.Run(QStringLiteral("INSERT INTO Country (Country) VALUES (?)"),
                         {QString::fromLatin1(name)}));
      }
      for (const char* name : {"Bo", "bo"}) {
        QVERIFY(peer.Run(QStringLiteral("INSERT INTO \"User\" (\"User\") VALUES (?)"),
                         {QString::fromLatin1(name)}));
      }
    }
    // An old modification time lets the check on lastModified catch any write, even one that would
    // leave the same bytes.
    const QDateTime long_ago(QDate(2009, 1, 15), QTime(12, 0));
    {
      QFile stamp(file);
      QVERIFY(stamp.open(QIODevice::ReadWrite));
      QVERIFY(stamp.setFileTime(long_ago, QFileDevice::FileModificationTime));
    }
    const QByteArray before = Digest(file);
    // Texts gathered earlier are taken off the prompter, so the check after StartUp sees only what
    // this opening reported.
    site.prompter().TakeTexts();
    QVERIFY(site.session().StartUp());
    QCOMPARE(site.prompter().texts(), QStringList());
    QCOMPARE(site.session().exchange().Scalar(QStringLiteral("SELECT COUNT(*) FROM Country")), 2);
    CloseConnections(site.session().connections());
    QCOMPARE(Digest(file), before);
    QCOMPARE(QFileInfo(file).lastModified(), long_ago);
    // Only the file itself may remain in its folder: no journal or log file with the same name and
    // a suffix.
    QCOMPARE(QDir(QFileInfo(file).absolutePath())
                 .entryList({QStringLiteral("ZEB_Import.mdb*")}, QDir::Files),
             QStringList{QStringLiteral("ZEB_Import.mdb")});
  }

  void TextsRoundTripUnchanged_data() {
    QTest::addColumn<QString>("name");
    // Rows mix quotes, LIKE wildcards, brackets, characters beyond ASCII (one of them outside the
    // Basic Multilingual Plane) and text shaped like SQL.
    QTest::newRow("apostrophe") << "Côte d'Ivoire's \"best\" maize";
    QTest::newRow("percent and underscore") << "100% _pure_ [x]";
    QTest::newRow("non-ASCII") << "Ñandú – ŁÓDŹ 玉米 😀";
    QTest::newRow("semicolon and comment") << "x'; DROP TABLE Crop; --";
  }
  // The name is bound as a parameter; it must come back unchanged when found by equality, and the
  // count of one shows the Crop table still exists and holds just this row.
  void TextsRoundTripUnchanged() {
    QFETCH(QString, name);
    TestSite site;
    QVERIFY(site.main().Run(QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (1, ?)"),
                            {name}));
    QCOMPARE(site.main().Scalar("SELECT CropName FROM Crop WHERE CropName = ?", {name}).toString(),
             name);
    QCOMPARE(site.Count(QStringLiteral("Crop")), 1);
  }

  void NamesCompareWithoutRegardToCase() {
    TestSite site;
    QVERIFY(site.main().Run("INSERT INTO Crop (CropID, CropName) VALUES (1, 'maize')"));
    // Stored 'maize' must match 'MAIZE'. The next check expects the site to hold a user whose name
    // equals 'ann' when letter case is ignored.
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("CropName = ?"), {"MAIZE"}), 1);
    QCOMPARE(site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = ?"), {"ann"}), 1);
  }

  void ForeignFilesAreReportedAndLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    QTest::newRow("text") << QByteArray("User=Ann\r\nnot a database at all\r\n")
                          << "is not a database file";
    // The length of 23 is given so that the embedded zero bytes are kept in the array.
    QTest::newRow("access file") << QByteArray("\0\1\0\0Standard Jet DB\0\0\0\0", 23)
                                 << "is a Microsoft Access file";
    // A valid 16-byte SQLite header followed by 4080 bytes of 0xff, 4096 bytes in all, so only the
    // header can be read.
    QByteArray damaged("SQLite format 3\0", 16);
    damaged += QByteArray(4080, '\xff');
    QTest::newRow("damaged sqlite") << damaged << "cannot be read as a database";
    // Both of these rows are files that SQLite can open but that hold none of the store's tables.
    QTest::newRow("sqlite file with a view only")
        << SqliteFile({"CREATE VIEW answer AS SELECT 42"})
        << "is not a Tolvane database: it holds none of its tables; it was left as it is";
    QTest::newRow("sqlite file with a trigger-less index only")
        << SqliteFile({"CREATE TABLE t (x)", "CREATE INDEX ix ON t (x)", "DROP TABLE t"})
        << "is not a Tolvane database: it holds none of its tables; it was left as it is";
  }
  void ForeignFilesAreReportedAndLeftAlone() {
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    TestSite site(TestSite::Start::kNothing);
    // kNothing starts nothing, so the foreign file sits at the main store's path before the first
    // StartUp.
    const QString file = site.Path(QStringLiteral("home/Database/Tolvane.mdb"));
    WriteFile(file, content);
    // StartUp must fail with exactly one prompter text that names the file and gives the expected
    // reason.
    QVERIFY(!site.session().StartUp());
    const QStringList texts = site.prompter().texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains(file) && texts[0].contains(says), qPrintable(texts[0]));
    // The exchange store is not tried after the main one failed.
    QVERIFY(!QFile::exists(site.Path(QStringLiteral("home/Database/ZEB_Import.mdb"))));
    QFile check(file);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), content);
    // Each store error is said once, four lines each.
    const QStringList lines = texts[0].split(u'\n', Qt::SkipEmptyParts);
    // The reason must appear on exactly one line of that text.
    QCOMPARE(lines.filter(says).size(), 1);
    // A store refused at open is named by whatever tries it next.
    QVERIFY(!site.main().Run(QStringLiteral("SELECT 1")));
    QCOMPARE(site.main().ErrorText(), QStringLiteral("The database %1 is not open\n").arg(file));
  }

  void ATruncatedStoreIsReportedOnce() {
    TestSite site(TestSite::Start::kStartedUp);
    const QString file = site.session().folders().MainDatabaseFile();
    CloseConnections(site.session().connections());
    // The store file is cut short to 20000 bytes, and the exact report, with SQLite's own detail
    // line, is expected just once.
    QVERIFY(QFile::resize(file, 20000));
    site.prompter().TakeTexts();
    QVERIFY(!site.session().StartUp());
    QCOMPARE(site.prompter().texts(),
             QStringList({QStringLiteral("%1 cannot be read as a database; it was left as it "
                                         "is\nDetails: database disk image is malformed\n")
                              .arg(file)}));
  }

  void NamesOfUsersAndCountriesAreUnique_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("other");
    // Each taken name clashes with a name the site already holds when case is ignored; each other
    // name is new.
    QTest::newRow("user, same case") << "\"User\""
                                     << "\"User\""
                                     << "Ann"
                                     << "Anna";
    QTest::newRow("user, other case") << "\"User\""
                                      << "\"User\""
                                      << "aNN"
                                      << "Anne";
    QTest::newRow("country, other case") << "Country"
                                         << "Country"
                                         << "KENYA"
                                         << "Kenya West";
  }
  void NamesOfUsersAndCountriesAreUnique() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, taken);
    QFETCH(QString, other);
    TestSite site;
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column);
    QVERIFY(!site.main().Run(insert, {taken}));
    QVERIFY2(site.main().ErrorText().contains(QStringLiteral("UNIQUE constraint failed")),
             qPrintable(site.main().ErrorText()));
    QVERIFY2(site.main().Run(insert, {other}), qPrintable(site.main().ErrorText()));
    // A rename onto a taken name is refused as well.
    QVERIFY(!site.main().Run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column),
                             {taken, other}));
    QCOMPARE(site.Count(table, column + QStringLiteral(" = ?"), {taken}), 1);
  }

  // Dropping both unique name indexes stands for an older store; StartUp must add them back
  // silently, after which 'kenya' is refused again.
  void AnOlderStoreGetsItsUniqueNamesWhenOpened() {
    TestSite site;
    QVERIFY(site.main().Run(QStringLiteral("DROP INDEX ux_User_User")));
    QVERIFY(site.main().Run(QStringLiteral("DROP INDEX ux_Country_Country")));
    CloseConnections(site.session().connections());
    site.prompter().TakeTexts();
    QVERIFY(site.session().StartUp());
    QCOMPARE(site.prompter().texts(), QStringList());
    QCOMPARE(site.Count(QStringLiteral("sqlite_master"), QStringLiteral("name LIKE 'ux_%'")), 2);
    QVERIFY(!site.main().Run(QStringLiteral("INSERT INTO Country (Country) VALUES ('kenya')")));
  }

  // ANN clashes with the site's Ann, and Bob with bob. The report must name 'Ann' and 'Bob' once
  // each, no rows may be deleted, and the four users must stay.
  void AnOlderStoreWithDoubledNamesKeepsThemAndIsTold() {
    TestSite site;
    QVERIFY(site.main().Run(QStringLiteral("DROP INDEX ux_User_User")));
    QVERIFY(site.main().Run(QStringLiteral("INSERT INTO \"User\" (\"User\") VALUES ('ANN')")));
    QVERIFY(site.main().Run(QStringLiteral("INSERT INTO \"User\" (\"User\") VALUES ('Bob')")));
    QVERIFY(site.main().Run(QStringLiteral("INSERT INTO \"User\" (\"User\") VALUES ('bob')")));
    const QString file = site.session().folders().MainDatabaseFile();
    CloseConnections(site.session().connections());
    site.prompter().TakeTexts();
    QVERIFY(site.session().StartUp());
    QCOMPARE(site.prompter().texts(),
             QStringList(
                 {QStringLiteral("The database %1 holds the user names 'Ann', 'Bob' more than once "
                                 "(letter case aside). Nothing was deleted; rename or delete the "
                                 "doubles, since until then the database cannot keep each user "
                                 "name once")
                      .arg(file)}));
    QCOMPARE(site.Count(QStringLiteral("\"User\"")), 4);
    // The user name index stays missing while doubles remain, but the country name index is still
    // made.
    QCOMPARE(site.Count(QStringLiteral("sqlite_master"), QStringLiteral("name = 'ux_User_User'")),
             0);
    // Countries are still made unique.
    QCOMPARE(
        site.Count(QStringLiteral("sqlite_master"), QStringLiteral("name = 'ux_Country_Country'")),
        1);
  }

  // A file holding only a bare Crop table must be refused as lacking tables and must not be
  // completed, so its hash stays the same.
  void AStoreLackingTablesIsNotCompleted() {
    TestSite site(TestSite::Start::kNothing);
    const QString file = site.Path(QStringLiteral("home/Database/Tolvane.mdb"));
    {
      Connection other(QStringLiteral("Elsewhere"));
      QDir().mkpath(QFileInfo(file).absolutePath());
      QVERIFY(other.Open(file));
      QVERIFY(other.Run(QStringLiteral("CREATE TABLE Crop (CropID INTEGER)")));
    }
    const QByteArray before = Digest(file);
    QVERIFY(!site.session().StartUp());
    // value(0) gives an empty string when there is no text, so the check fails instead of reading
    // past the list.
    QVERIFY2(site.prompter().texts().value(0).contains(QStringLiteral("lacks the tables")),
             qPrintable(site.prompter().texts().value(0)));
    QCOMPARE(Digest(file), before);
  }

  // A failed statement must leave one StoreError with its description and source, and ErrorText
  // must be that description plus a newline.
  void FailedStatementsFillTheErrorCollection() {
    TestSite site;
    QVERIFY(!site.main().Run(QStringLiteral("SELECT * FROM NoSuchTable")));
    QCOMPARE(site.main().Errors().size(), std::size_t{1});
    const StoreError& error = site.main().Errors().front();
    QVERIFY(error.description.contains(QStringLiteral("no such table")));
    QCOMPARE(error.source, QStringLiteral("QSQLITE: Unable to execute statement"));
    QCOMPARE(site.main().ErrorText(), error.description + u'\n');
    // The next statement starts a fresh collection.
    QVERIFY(site.main().Run(QStringLiteral("SELECT 1")));
    QVERIFY(site.main().Errors().empty());
  }

  void DataSourcesStandInForTheFiles() {
    if (!QFile::exists(QString::fromLatin1(kSqliteDriver))) QSKIP("SQLite ODBC driver missing");
    TestSite site(TestSite::Start::kNothing);
    const QString folder = site.Path(QStringLiteral("odbc"));
    // Two ODBC data sources, ZEB and ZEB_Import, point at files in one folder; the session must
    // resolve both store folders to it and use the SQLite driver through them.
    WriteFile(site.Path(QStringLiteral("odbc.ini")),
              QStringLiteral("[ZEB]\nDriver=%1\nDatabase=%2/TOLVANE.MDB\n\n"
                             "[ZEB_Import]\nDriver=%1\nDatabase=%2/ZEB_Import.mdb\n")
                  .arg(QString::fromLatin1(kSqliteDriver), folder)
                  .toUtf8());
    QDir().mkpath(folder);
    // On failure the message shows every prompter text, one per line.
    QVERIFY2(site.session().StartUp(), qPrintable(site.prompter().texts().join(u'\n')));
    auto& session = site.session();
    QCOMPARE(session.main().location(), QStringLiteral("data source ZEB"));
    QCOMPARE(session.folders().main_database, folder);
    QCOMPARE(session.folders().exchange, folder);
    QCOMPARE(site.Count(QStringLiteral("Country")), 249);
    QCOMPARE(ColumnsOf(session.exchange(), QStringLiteral("ID_GUID_lookup")),
             QStringList({"Table_", "ID", "GUID_"}));
    // The driver's errors reach the collection with its own number.
    QVERIFY(!session.main().Run(QStringLiteral("SELECT * FROM NoSuchTable")));
    QVERIFY(!session.main().Errors().empty());
    const StoreError& error = session.main().Errors().front();
    QVERIFY2(error.description.contains(QStringLiteral("no such table")),
             qPrintable(error.description));
    // The driver's native error number must reach the StoreError as well as its description.
    QCOMPARE(error.native, 1);
    // The main file must keep the upper-case name that the data source gives.
    QVERIFY(QFile::exists(folder + "/TOLVANE.MDB"));
  }
};

// Runs the test class with a QCoreApplication and no GUI; the moc include after it is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
