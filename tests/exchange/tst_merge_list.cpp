/*
 * Checks how MergeList orders this site's records and incoming ones by CreationKey and gives out
 * new IDs. Each record's new ID is its 1-based position in the merged order. It can be looked up
 * by local ID, by sending-site ID or by GUID, and anything not found gives 0. On equal keys this
 * site's records come first. The text of a CreationKey and FindMergePosition are checked on their
 * own.
 */
#include <QTest>

#include "exchange/merge_list.h"

using tolvane::exchange::CreationKey;
using tolvane::exchange::MergeEntry;
using tolvane::exchange::MergeList;

namespace {

// Builds a record of this site with a fixed date, the given time and its local ID. The optional
// last value is the ID the other site also knows it by, and it defaults to 0.
MergeEntry Here(const char* guid, qint64 time, qint64 id, qint64 sending_id = 0) {
  return {QString::fromLatin1(guid), {20090115, time}, id, sending_id};
}
// Builds a record from the other site, which has no local ID yet (0) and carries only its ID from
// the sending site.
MergeEntry Incoming(const char* guid, qint64 time, qint64 sending_id) {
  return {QString::fromLatin1(guid), {20090115, time}, 0, sending_id};
}

// The GUIDs in list order.
QStringList Order(const MergeList& list) {
  QStringList guids;
  for (const MergeEntry& entry : list.entries()) guids << entry.guid;
  return guids;
}

}  // namespace

class TestMergeList : public QObject {
  Q_OBJECT

 private slots:
  void KeysReadAsTheirText_data() {
    QTest::addColumn<qint64>("date");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << qint64(20090115) << qint64(93005) << "20090115093005";
    QTest::newRow("just after midnight") << qint64(20100210) << qint64(5) << "20100210000005";
    // The date 0 stays a single digit while the time is padded to six, so the text is one zero
    // followed by six more.
    QTest::newRow("stamps missing") << qint64(0) << qint64(0) << "0000000";
  }

  void KeysReadAsTheirText() {
    QFETCH(qint64, date);
    QFETCH(qint64, time);
    QFETCH(QString, text);
    // The braced key sits in parentheses so that its comma does not split the macro's arguments.
    QCOMPARE((CreationKey{date, time}.Text()), text);
  }

  // Three crops here (IDs 1 to 3) and one incoming made between the first two.
  void ANewRecordTakesItsPlaceByCreation() {
    const MergeList list({Here("a", 1, 1, 7), Here("b", 3, 2), Here("c", 5, 3)},
                         {Incoming("new", 2, 9)});
    // The incoming key 2 falls between 1 and 3, so b moves from ID 2 to 3 and c moves from 3 to 4.
    QCOMPARE(Order(list), (QStringList{"a", "new", "b", "c"}));
    QCOMPARE(list.NewIDForLocalID(1), 1);
    QCOMPARE(list.NewIDForLocalID(2), 3);
    QCOMPARE(list.NewIDForLocalID(3), 4);
    QCOMPARE(list.NewIDForSendingSiteID(9), 2);
    QCOMPARE(list.NewIDForSendingSiteID(7), 1);  // a record the other site also holds
    QCOMPARE(list.NewIDForGuid(QStringLiteral("new")), 2);
    // Unknown numbers, and 0 (a child without a parent), find nothing.
    QCOMPARE(list.NewIDForLocalID(0), 0);
    QCOMPARE(list.NewIDForLocalID(42), 0);
    QCOMPARE(list.NewIDForSendingSiteID(0), 0);
  }

  // Equal keys: this site's records first, then the incoming ones, each in its own order.
  void EqualKeysKeepThisSiteFirst() {
    const MergeList list({Here("h1", 4, 1), Here("h2", 4, 2)},
                         {Incoming("i1", 4, 1), Incoming("i2", 4, 2)});
    QCOMPARE(Order(list), (QStringList{"h1", "h2", "i1", "i2"}));
    // Sending-site ID 2 finds i2 at position 4, not h2, because h2's 2 is a local ID and its
    // sending-site ID is 0.
    QCOMPARE(list.NewIDForSendingSiteID(2), 4);
  }

  void WithNothingHereIncomingRecordsNumberFromOne() {
    // Incoming records are ordered by key, not by sending-site ID: x (time 1) gets 1 even though
    // its number, 30, is the larger one.
    const MergeList list({}, {Incoming("x", 1, 30), Incoming("y", 2, 10)});
    QCOMPARE(list.NewIDForSendingSiteID(30), 1);
    QCOMPARE(list.NewIDForSendingSiteID(10), 2);
  }

  // Without incoming records nothing needs room: every record keeps its ID, gaps and all.
  void WithoutIncomingRecordsIDsStay() {
    const MergeList list({Here("a", 1, 4), Here("b", 2, 9)}, {});
    QVERIFY(list.keeps_ids());
    QCOMPARE(list.NewIDForLocalID(4), 4);
    QCOMPARE(list.NewIDForLocalID(9), 9);
  }

  void MergePositions_data() {
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("position");
    QTest::newRow("below every key") << qint64(0) << qint64(1);
    QTest::newRow("equal to the first") << qint64(1) << qint64(2);
    QTest::newRow("between") << qint64(2) << qint64(2);
    QTest::newRow("equal to the last") << qint64(5) << qint64(4);
    QTest::newRow("after the last") << qint64(6) << qint64(4);
  }

  void MergePositions() {
    QFETCH(qint64, time);
    QFETCH(qint64, position);
    const MergeList list({Here("a", 1, 1), Here("b", 3, 2), Here("c", 5, 3)}, {});
    // The position is one more than the number of keys at or below the given key. Time 2 has one
    // such key (1), so the position is 2. Time 5 has all three, so the position is 4.
    QCOMPARE(list.FindMergePosition({20090115, time}), position);
    // An empty list yields position 1 for every key.
    QCOMPARE(MergeList().FindMergePosition({20090115, time}), 1);
  }
};

QTEST_GUILESS_MAIN(TestMergeList)
#include "tst_merge_list.moc"
