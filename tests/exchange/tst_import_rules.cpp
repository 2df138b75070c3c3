/*
 * Tests import rules that run on plain values rather than a store: FindTwins, which decides which
 * of several records sharing a key survives, NameMap, which works out where a name leads after
 * renames, deletions and redirects, and TrimBlanks. Each test is data-driven. Its _data slot lists
 * rows whose expected results are encoded as short strings. The matching slot rebuilds the inputs,
 * runs the rule and compares.
 */
#include <QTest>

#include "exchange/import_rules.h"
#include "store/helpers.h"
#include "store/schema.h"

using tolvane::exchange::Candidate;
using tolvane::exchange::Creation;
using tolvane::exchange::FindTwins;
using tolvane::exchange::NamedRecord;
using tolvane::exchange::NameMap;
using tolvane::exchange::Rename;

// addColumn and QFETCH only accept registered metatypes, so these vector types must be declared
// before any column can hold them.
Q_DECLARE_METATYPE(std::vector<Candidate>)
Q_DECLARE_METATYPE(std::vector<NamedRecord>)
Q_DECLARE_METATYPE(std::vector<Rename>)

namespace {

// A candidate made at `time` on one day, by Ann.
Candidate Made(const QString& guid, const QString& key, qint64 time, bool in_play = true) {
  // Every candidate shares day 20100210 and user Ann, so only the GUID and the time set the merges
  // apart. The time is what Twins prints after '@'.
  return {guid, key, {{20100210, time}, QStringLiteral("Ann")}, in_play};
}

// Handed to NameMap as its folding function. The "BOB" and "ines" rows only resolve because names
// are compared in this SQLite-folded form.
QString Fold(const QString& name) {
  return tolvane::store::FoldName(name, tolvane::store::Dialect::kSqlite);
}

}  // namespace

class TestImportRules : public QObject {
  Q_OBJECT

 private slots:
  // Of records that share a key, the one with the smallest GUID stays, at every site alike.
  void Twins_data() {
    QTest::addColumn<std::vector<Candidate>>("records");
    // The merges found are compared as an ordered list, so the order FindTwins returns is checked
    // too.
    QTest::addColumn<QStringList>("merges");  // "retired>survivor@time"

    QTest::newRow("different keys")
        << std::vector<Candidate>{Made("B", "rice", 1), Made("A", "wheat", 2)} << QStringList();
    // B-1 (90000) and A-1 (80000) share "rice". A-1 has the smaller GUID and stays, but the merge
    // carries the later time, 90000.
    QTest::newRow("a pair: the later one stamps the merge")
        << std::vector<Candidate>{Made("B-1", "rice", 90000), Made("A-1", "rice", 80000)}
        << QStringList{"B-1>A-1@90000"};
    QTest::newRow("three of one key")
        << std::vector<Candidate>{Made("C", "rice", 3), Made("A", "rice", 1), Made("B", "rice", 2)}
        << QStringList{"B>A@2", "C>A@3"};
    // In plain ordinal order "ABD" sorts before "abc", since 'A' is 65 and 'a' is 97. Compared
    // case aside, "abc" comes before "abd", so abc survives.
    QTest::newRow("GUIDs compared letter case aside")
        << std::vector<Candidate>{Made("abc", "rice", 1), Made("ABD", "rice", 1)}
        << QStringList{"ABD>abc@1"};
    // in_play is false on both, so no merge is produced even though the keys match.
    QTest::newRow("old doubles that nothing brought are left")
        << std::vector<Candidate>{Made("A", "rice", 1, false), Made("B", "rice", 2, false)}
        << QStringList();
    QTest::newRow("one brought is enough")
        << std::vector<Candidate>{Made("A", "rice", 1, false), Made("B", "rice", 2, true)}
        << QStringList{"B>A@2"};
  }
  void Twins() {
    QFETCH(std::vector<Candidate>, records);
    QFETCH(QStringList, merges);
    QStringList found;
    for (const auto& merge : FindTwins(records)) {
      found << QStringLiteral("%1>%2@%3")
                   .arg(merge.retired, merge.survivor)
                   .arg(merge.stamp.key.time);
    }
    QCOMPARE(found, merges);
  }

  // Where a name leads once an import is done.
  void Names_data() {
    QTest::addColumn<std::vector<NamedRecord>>("records");
    QTest::addColumn<std::vector<Rename>>("renames");
    QTest::addColumn<std::vector<NamedRecord>>("retired");
    // Each "old>new" pair becomes an entry in the replaced_by hash, keyed by the retired GUID.
    QTest::addColumn<QStringList>("redirects");  // "old>new"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolved");

    const std::vector<NamedRecord> anna = {{"U1", "Anna"}, {"U2", "Bob"}};
    const std::vector<Rename> ann_to_anna = {{"U1", "Ann", "Anna", {20100210, 100000}, "Bob"}};
    QTest::newRow("a name held") << anna << ann_to_anna << std::vector<NamedRecord>{}
                                 << QStringList() << "Bob"
                                 << "Bob";
    QTest::newRow("held in other letters")
        << anna << ann_to_anna << std::vector<NamedRecord>{} << QStringList() << "BOB"
        << "Bob";
    QTest::newRow("renamed since")
        << anna << ann_to_anna << std::vector<NamedRecord>{} << QStringList() << "Ann"
        << "Anna";
    QTest::newRow("nobody's") << anna << ann_to_anna << std::vector<NamedRecord>{} << QStringList()
                              << "Cy"
                              << "Cy";
    // Congo was renamed, and a new country took the name: the name is the new one's.
    QTest::newRow("freed and taken again")
        << std::vector<NamedRecord>{{"C1", "Congo (Kinshasa)"}, {"C2", "Congo"}}
        << std::vector<Rename>{{"C1", "Congo", "Congo (Kinshasa)", {20100210, 90000}, "Ann"}}
        << std::vector<NamedRecord>{} << QStringList() << "Congo"
        << "Congo";
    // C2 gave up "Congo" at 110000, later than C1 at 90000, so the name resolves to C2's current
    // name, Kongo.
    QTest::newRow("given up twice: the last to give it up")
        << std::vector<NamedRecord>{{"C1", "Zaire"}, {"C2", "Kongo"}}
        << std::vector<Rename>{{"C2", "Congo", "Kongo", {20100210, 110000}, "Ann"},
                               {"C1", "Congo", "Zaire", {20100210, 90000}, "Ann"}}
        << std::vector<NamedRecord>{} << QStringList() << "Congo"
        << "Kongo";
    QTest::newRow("deleted with an heir")
        << anna << std::vector<Rename>{} << std::vector<NamedRecord>{{"U3", "Ines"}}
        << QStringList{"U3>U2"} << "ines"
        << "Bob";
    // Redirects are followed as a chain: U3 goes to U4, U4 goes to U1, and U1 is named Anna.
    QTest::newRow("an heir that gave way in turn")
        << anna << std::vector<Rename>{} << std::vector<NamedRecord>{{"U3", "Ines"}, {"U4", "Dora"}}
        << QStringList{"U3>U4", "U4>U1"} << "Ines"
        << "Anna";
    // The redirect is written in lower case ("u3>u2"), so the row expects GUIDs in replaced_by to
    // match case aside. Ina was U3's old name.
    QTest::newRow("an old name of one deleted with an heir")
        << anna << std::vector<Rename>{{"U3", "Ina", "Ines", {20100210, 90000}, "Ann"}}
        << std::vector<NamedRecord>{{"U3", "Ines"}} << QStringList{"u3>u2"} << "Ina"
        << "Bob";
  }
  void Names() {
    QFETCH(std::vector<NamedRecord>, records);
    QFETCH(std::vector<Rename>, renames);
    QFETCH(std::vector<NamedRecord>, retired);
    QFETCH(QStringList, redirects);
    QFETCH(QString, name);
    QFETCH(QString, resolved);
    QHash<QString, QString> replaced_by;
    for (const QString& redirect : redirects) {
      // section(0, 0) takes the text before the first '>', and section(1) takes everything after
      // it.
      replaced_by.insert(redirect.section(u'>', 0, 0), redirect.section(u'>', 1));
    }
    QCOMPARE(NameMap(Fold, records, renames, retired, replaced_by).Resolve(name), resolved);
  }

  // What travels keeps its tabs and line breaks: only blanks are trimmed.
  void TrimBlanks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks") << "  Maize  "
                            << "Maize";
    QTest::newRow("line break at the end") << "Leaf spots\r\n"
                                           << "Leaf spots\r\n";
    QTest::newRow("blanks around a tab") << " \tcode "
                                         << "\tcode";
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("null") << QString() << "";
  }
  void TrimBlanks() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    const QString result = tolvane::store::TrimBlanks(text);
    QCOMPARE(result, trimmed);
    // Even a null input must come back as an empty, non-null string.
    QVERIFY(!result.isNull());
  }
};

QTEST_GUILESS_MAIN(TestImportRules)
#include "tst_import_rules.moc"
