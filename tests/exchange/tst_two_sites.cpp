/*
 * Runs end-to-end exchanges between copies of one store. Seed fills site A, and CopyMainStore
 * gives B the same start. A History lambda then makes changes at each site, and RoundTrip sends
 * A's export to B and B's export back to A before comparing both Snapshot lists. Each data row
 * pairs such a history with a check lambda that runs afterwards, and SitesAgree reuses the body of
 * EditsOfBothSitesSurvive for its own rows. Each history sets the clock with At before each
 * change, because the rows expect the later change to win.
 */
#include <QRandomGenerator>
#include <QTest>
#include <functional>

#include "two_sites.h"

using tolvane::test::CopyMainStore;
using tolvane::test::Site;

namespace {

// This date is used for every clock setting and as the argument of every Export.
constexpr qint32 kDay = 20100210;

// What both sites hold at their common start, by GUID.
struct Start {
  QString maize, bean, pathogen, spare_pathogen, link, spare_link, corn, requirement;
};

// Stamps everything at 08:00:00, before any history row sets its clock, and returns the GUIDs Add
// hands back. The spare pathogen and the spare link exist so that rows can delete or detach them
// without touching the records other rows rely on.
Start Seed(Site& a) {
  a.At(kDay, 80000);
  a.site().AddUser(QStringLiteral("Bob"), QStringLiteral("Lab"));
  Start s;
  s.maize = a.Add("Crop", {"maize", "", "", "old text", "", ""});
  s.bean = a.Add("Crop", {"bean", "", "", "", "", ""});
  s.pathogen = a.Add("Pathogen", {"Fusarium", "fungus", ""});
  s.spare_pathogen = a.Add("Pathogen", {"Pythium", "fungus", ""});
  s.link = a.Add("Link", {"http://one", "web", "", "first"});
  s.spare_link = a.Add("Link", {"http://two", "web", "", "second"});
  // Child rows take the parent's numeric ID at this site from IdOf, not its GUID.
  s.corn = a.Add("CropSynonym", {a.IdOf("Crop", s.maize), "corn", "common", ""});
  s.requirement = a.Add("CropCountry", {a.IdOf("Crop", s.maize), "Kenya", "yes", "", "", "", ""});
  a.AttachToCrop(s.bean, s.spare_link);
  return s;
}

using History = std::function<void(Site& a, Site& b, const Start& s)>;

}  // namespace

// Each test builds its own sites, so no state carries from one row to the next.
class TestTwoSites : public QObject {
  Q_OBJECT

 private:
  // A exports, B imports, B exports, A imports; then both sites must agree.
  static void RoundTrip(Site& a, Site& b) {
    // One pass in each direction must be enough for the two sites to agree, and the Snapshot lists
    // are compared whole.
    b.Import(a.Export(kDay));
    a.Import(b.Export(kDay));
    QCOMPARE(a.Snapshot(), b.Snapshot());
  }

 private slots:
  void EditsOfBothSitesSurvive_data() {
    QTest::addColumn<History>("history");
    QTest::addColumn<History>("check");

    // B's edit at 10:00 is the later one, so the row's Changed stamps come from B, whose user is
    // Bob.
    QTest::newRow("different fields of one crop") << History([](Site& a, Site& b, const Start& s) {
      a.At(kDay, 90000);
      a.Edit("Crop", s.maize, "CropName", "Maize");
      b.At(kDay, 100000);
      b.Edit("Crop", s.maize, "Description", "from B");
    }) << History([](Site& a, Site&, const Start& s) {
      QCOMPARE(a.Value("Crop", s.maize, "CropName"), QStringLiteral("Maize"));
      QCOMPARE(a.Value("Crop", s.maize, "Description"), QStringLiteral("from B"));
      // The row's Changed stamps are those of its latest change.
      QCOMPARE(a.Value("Crop", s.maize, "ChangedByUser"), QStringLiteral("Bob"));
      QCOMPARE(a.Value("Crop", s.maize, "ChangedByTime"), QStringLiteral("100000"));
    });
    // B edits at 09:00 and A at 10:00, so A's text must also replace B's text at B.
    QTest::newRow("one field, the later edit wins")
        << History([](Site& a, Site& b, const Start& s) {
             b.At(kDay, 90000);
             b.Edit("Crop", s.maize, "Description", "early B");
             a.At(kDay, 100000);
             a.Edit("Crop", s.maize, "Description", "late A");
           })
        << History([](Site& a, Site&, const Start& s) {
             QCOMPARE(a.Value("Crop", s.maize, "Description"), QStringLiteral("late A"));
           });
    // Any tie rule will do here, as long as both sites pick the same value, so the check is empty
    // and RoundTrip's comparison does the work.
    QTest::newRow("one field in the same second") << History([](Site& a, Site& b, const Start& s) {
      a.At(kDay, 90000);
      a.Edit("Crop", s.maize, "Description", "from A");
      b.At(kDay, 90000);
      b.Edit("Crop", s.maize, "Description", "from B");
    }) << History([](Site&, Site&, const Start&) {});
    // Each new crop gets a child at its own site, so the children must follow their parents when
    // the crops are renumbered.
    QTest::newRow("adds at both sites, with children") << History([](Site& a, Site& b,
                                                                     const Start& s) {
      a.At(kDay, 90000);
      const QString rice = a.Add("Crop", {"rice", "", "", "", "", ""});
      a.Add("CropSynonym", {a.IdOf("Crop", rice), "paddy", "", ""});
      b.At(kDay, 85000);
      const QString sorghum = b.Add("Crop", {"sorghum", "", "", "", "", ""});
      b.Add("CropSynonym", {b.IdOf("Crop", sorghum), "milo", "", ""});
      b.Add("PathogenCrop", {b.IdOf("Pathogen", s.pathogen), b.IdOf("Crop", sorghum), "sheet", "",
                             "", "", "", "", "", "", "", "", ""});
    }) << History([](Site& a, Site&, const Start&) {
      // Numbered by creation time: maize, bean, sorghum (08:50), rice (09:00).
      QCOMPARE(a.main().Scalar("SELECT CropID FROM Crop WHERE CropName = 'rice'").toInt(), 4);
      // The synonym added at B must still point at sorghum under the ID sorghum ends up with at A.
      QCOMPARE(a.main()
                   .Scalar("SELECT COUNT(*) FROM CropSynonym s JOIN Crop c ON "
                           "c.CropID = s.CropID AND c.CropName = 'sorghum'")
                   .toInt(),
               1);
    });
    // The deletion at 09:00 is earlier than the edit at 10:00, yet the check expects the synonym
    // to be gone.
    QTest::newRow("an edit of a record deleted at the other site")
        << History([](Site& a, Site& b, const Start& s) {
             b.At(kDay, 90000);
             b.Delete("CropSynonym", s.corn);
             a.At(kDay, 100000);
             a.Edit("CropSynonym", s.corn, "Description", "still here?");
           })
        << History(
               [](Site& a, Site&, const Start& s) { QCOMPARE(a.IdOf("CropSynonym", s.corn), 0); });
    // The rename at A must reach the requirement that B edited later.
    QTest::newRow("a country renamed") << History([](Site& a, Site& b, const Start& s) {
      a.At(kDay, 90000);
      a.RenameCountry("Kenya", "Kenia");
      b.At(kDay, 100000);
      b.Edit("CropCountry", s.requirement, "NonGMO", "yes");
    }) << History([](Site&, Site& b, const Start& s) {
      QCOMPARE(b.Value("CropCountry", s.requirement, "Country"), QStringLiteral("Kenia"));
    });
    // B's edit is stamped Bob, and A's later rename must rewrite that stamp and leave no Change
    // row under the old name.
    QTest::newRow("a user renamed") << History([](Site& a, Site& b, const Start& s) {
      b.At(kDay, 90000);
      b.Edit("Crop", s.bean, "Description", "by Bob");
      a.At(kDay, 100000);
      a.RenameUser("Bob", "Robert");
    }) << History([](Site&, Site& b, const Start& s) {
      QCOMPARE(b.Value("Crop", s.bean, "ChangedByUser"), QStringLiteral("Robert"));
      QCOMPARE(b.main().Scalar("SELECT COUNT(*) FROM Change WHERE ChangeUser = 'Bob'").toInt(), 0);
    });
    // CropID holds a number, so the check compares it with each site's own ID for the bean rather
    // than with one fixed value.
    QTest::newRow("a synonym moved to another crop") << History([](Site& a, Site& b,
                                                                   const Start& s) {
      b.At(kDay, 83000);
      b.Add("Crop", {"amaranth", "", "", "", "", ""});  // moves the bean's ID at A
      a.At(kDay, 90000);
      a.Edit("CropSynonym", s.corn, "CropID", a.IdOf("Crop", s.bean));
    }) << History([](Site& a, Site& b, const Start& s) {
      QCOMPARE(b.Value("CropSynonym", s.corn, "CropID").toLongLong(), b.IdOf("Crop", s.bean));
      QCOMPARE(a.Value("CropSynonym", s.corn, "CropID").toLongLong(), a.IdOf("Crop", s.bean));
    });
    // A's attach and detach are expected to touch the crop's Changed stamps (Ann) without
    // discarding B's earlier description.
    QTest::newRow("a reference attached and detached while the crop is edited")
        << History([](Site& a, Site& b, const Start& s) {
             b.At(kDay, 90000);
             b.Edit("Crop", s.maize, "Description", "from B");
             a.At(kDay, 100000);
             a.AttachToCrop(s.maize, s.link);
             a.DetachFromCrop(s.bean, s.spare_link);
           })
        << History([](Site& a, Site&, const Start& s) {
             QCOMPARE(a.Value("Crop", s.maize, "Description"), QStringLiteral("from B"));
             QCOMPARE(a.Value("Crop", s.maize, "ChangedByUser"), QStringLiteral("Ann"));
           });
    // A adds a child to a pathogen B has deleted, and the check expects the parent to be gone at A
    // after the exchange.
    QTest::newRow("a child of a parent deleted at the other site")
        << History([](Site& a, Site& b, const Start& s) {
             b.At(kDay, 90000);
             b.Delete("Pathogen", s.spare_pathogen);
             a.At(kDay, 100000);
             a.Add("PathogenSynonym", {a.IdOf("Pathogen", s.spare_pathogen), "P. sp.", "", ""});
           })
        << History([](Site& a, Site&, const Start& s) {
             QCOMPARE(a.IdOf("Pathogen", s.spare_pathogen), 0);
           });
  }

  // The faults that made sites drift apart, each on the history that showed it.
  void SitesAgree_data() {
    QTest::addColumn<History>("history");
    QTest::addColumn<History>("check");

    // B renames Ann while A, still unaware of it, edits as Ann later. The old name must vanish
    // from Changed stamps, Change rows and the Added stamps left by Seed.
    QTest::newRow("a user renamed while the other site edits as that user")
        << History([](Site& a, Site& b, const Start& s) {
             b.At(kDay, 100000);
             b.RenameUser("Ann", "Anna");
             a.At(kDay, 110000);
             a.Edit("Crop", s.bean, "Description", "by Ann");
           })
        << History([](Site& a, Site& b, const Start& s) {
             for (Site* site : {&a, &b}) {
               QCOMPARE(site->Value("Crop", s.bean, "ChangedByUser"), QStringLiteral("Anna"));
               QCOMPARE(site->Count("Change", "ChangeUser", "Ann"), 0);
               QCOMPARE(site->Count("Crop", "AddedByUser", "Ann"), 0);
             }
           });
    // B's new requirement still names the old country, so the count of 2 covers both it and the
    // seeded requirement.
    QTest::newRow("a country renamed while the other site adds a requirement for it")
        << History([](Site& a, Site& b, const Start& s) {
             a.At(kDay, 90000);
             a.RenameCountry("Kenya", "Kenya Land");
             b.At(kDay, 100000);
             b.Add("CropCountry", {b.IdOf("Crop", s.bean), "Kenya", "no", "", "", "", ""});
           })
        << History([](Site& a, Site& b, const Start&) {
             for (Site* site : {&a, &b}) {
               QCOMPARE(site->Count("CropCountry", "Country", "Kenya Land"), 2);
               QCOMPARE(site->Count("CropCountry", "Country", "Kenya"), 0);
             }
           });
    // After the exchange, the seeded requirement must follow the renamed country, not the new
    // country that took over the old name.
    QTest::newRow("a name freed and taken again") << History([](Site& a, Site&, const Start&) {
      a.At(kDay, 90000);
      a.RenameCountry("Kenya", "Kenya (old)");
      a.At(kDay, 93000);
      QVERIFY(a.AddCountry("Kenya"));
    }) << History([](Site&, Site& b, const Start& s) {
      QCOMPARE(b.Count("Country", "Country", "Kenya"), 1);
      QCOMPARE(b.Value("CropCountry", s.requirement, "Country"), QStringLiteral("Kenya (old)"));
    });
    QTest::newRow("a user deleted with an heir while the other site edits as that user")
        << History([](Site& a, Site& b, const Start& s) {
             a.At(kDay, 90000);
             QVERIFY(a.DeleteUser("Bob", "Ann"));
             b.At(kDay, 100000);
             b.Edit("Crop", s.maize, "Treatment", "by Bob");
           })
        << History([](Site& a, Site& b, const Start& s) {
             for (Site* site : {&a, &b}) {
               QCOMPARE(site->Value("Crop", s.maize, "ChangedByUser"), QStringLiteral("Ann"));
               QCOMPARE(site->Count("Change", "ChangeUser", "Bob"), 0);
               QCOMPARE(site->Count("User", "User", "Bob"), 0);
             }
           });
    // The two names differ only in case, so the sites treat them as one country. One ReplacedGUID
    // row with differing GUIDs records the merge.
    QTest::newRow("twin countries") << History([](Site& a, Site& b, const Start& s) {
      a.At(kDay, 90000);
      QVERIFY(a.AddCountry("Rice Land"));
      a.Add("CropCountry", {a.IdOf("Crop", s.maize), "Rice Land", "yes", "", "", "", ""});
      b.At(kDay, 91000);
      QVERIFY(b.AddCountry("rice land"));
      b.Add("CropCountry", {b.IdOf("Crop", s.bean), "rice land", "no", "", "", "", ""});
    }) << History([](Site& a, Site&, const Start&) {
      QCOMPARE(a.Count("Country", "Country", "Rice Land"), 1);
      QCOMPARE(a.main()
                   .Scalar("SELECT COUNT(*) FROM ReplacedGUID WHERE Type = 'Country' AND "
                           "NewGUID <> OldGUID")
                   .toInt(),
               1);
      // Both requirements name the country that stayed, in its own spelling.
      const QStringList kept =
          a.Column("Country", "Country").filter(QStringLiteral("rice land"), Qt::CaseInsensitive);
      // The filter "ice " matches both spellings regardless of case, and kept.value(0) yields an
      // empty string if nothing matched.
      QCOMPARE(
          a.Column("CropCountry", "Country").filter(QStringLiteral("ice "), Qt::CaseInsensitive),
          (QStringList{kept.value(0), kept.value(0)}));
    });
    // The same user added at both sites must end up as a single row.
    QTest::newRow("twin users") << History([](Site& a, Site& b, const Start&) {
      a.At(kDay, 90000);
      QVERIFY(a.AddUser("Ines"));
      b.At(kDay, 91000);
      QVERIFY(b.AddUser("Ines"));
    }) << History([](Site& a, Site&, const Start&) {
      QCOMPARE(a.Count("User", "User", "Ines"), 1);
    });
    // The merged pathogen must keep A's synonym and B's data sheet, one row each.
    QTest::newRow("twin pathogens, each with its own records")
        << History([](Site& a, Site& b, const Start& s) {
             a.At(kDay, 90000);
             const QString fa = a.Add("Pathogen", {"Fusarium verticillioides", "fungus", "A"});
             a.Add("PathogenSynonym", {a.IdOf("Pathogen", fa), "F. moniliforme", "", ""});
             b.At(kDay, 91000);
             const QString fb = b.Add("Pathogen", {"Fusarium verticillioides", "fungus", "B"});
             b.Add("PathogenCrop", {b.IdOf("Pathogen", fb), b.IdOf("Crop", s.bean), "sheet", "", "",
                                    "", "", "", "", "", "", "", ""});
           })
        << History([](Site& a, Site&, const Start&) {
             QCOMPARE(a.Count("Pathogen", "Pathogen", "Fusarium verticillioides"), 1);
             const qint64 id = a.main()
                                   .Scalar(
                                       "SELECT PathogenID FROM Pathogen WHERE Pathogen = "
                                       "'Fusarium verticillioides'")
                                   .toLongLong();
             QCOMPARE(a.Count("PathogenSynonym", "PathogenID", id), 1);
             QCOMPARE(a.Count("PathogenCrop", "PathogenID", id), 1);
           });
    // Both sites add a sheet for the same pathogen and crop in the same second, and only one row
    // may remain for the bean.
    QTest::newRow("twin data sheets") << History([](Site& a, Site& b, const Start& s) {
      a.At(kDay, 90000);
      a.Add("PathogenCrop", {a.IdOf("Pathogen", s.pathogen), a.IdOf("Crop", s.bean), "from A", "",
                             "", "", "", "", "", "", "", "", ""});
      b.At(kDay, 90000);
      b.Add("PathogenCrop", {b.IdOf("Pathogen", s.pathogen), b.IdOf("Crop", s.bean), "from B", "",
                             "", "", "", "", "", "", "", "", ""});
    }) << History([](Site& a, Site&, const Start& s) {
      QCOMPARE(a.Count("PathogenCrop", "CropID", a.IdOf("Crop", s.bean)), 1);
    });
    // The CR LF ending must reach B unchanged.
    QTest::newRow("a text ending in a line break") << History([](Site& a, Site&, const Start& s) {
      a.At(kDay, 90000);
      a.Edit("Crop", s.maize, "Description", "Seed-borne.\r\n");
    }) << History([](Site&, Site& b, const Start& s) {
      QCOMPARE(b.Value("Crop", s.maize, "Description"), QStringLiteral("Seed-borne.\r\n"));
    });
  }

  // QtTest feeds this slot from SitesAgree_data, so QFETCH in the shared body reads these rows.
  void SitesAgree() { EditsOfBothSitesSurvive(); }

  // The report names each twin merged and every value of the retired one that differs.
  void TwinsAreReported() {
    Site a;
    Seed(a);
    Site b(QStringLiteral("Bob"));
    CopyMainStore(a, b);
    a.At(kDay, 90000);
    const QString at_a = a.Add("Pathogen", {"Fusarium verticillioides", "fungus", "from A"});
    b.At(kDay, 91000);
    const QString at_b = b.Add("Pathogen", {"Fusarium verticillioides", "fungus", "from B"});
    // The expected report is built from whichever GUID sorts first ignoring case, because the test
    // expects that pathogen to stay.
    const bool a_stays = at_a.compare(at_b, Qt::CaseInsensitive) < 0;
    // Import returns the report as text.
    const QString report = b.Import(a.Export(kDay));
    const QString line =
        QStringLiteral(
            "  Pathogen 'Fusarium verticillioides' (%1) merged into Pathogen 'Fusarium "
            "verticillioides' (%2): Description '%3' (kept '%4')")
            .arg(a_stays ? at_b : at_a, a_stays ? at_a : at_b, a_stays ? "from B" : "from A",
                 a_stays ? "from A" : "from B");
    // The newlines on both sides make the match a whole line of the report.
    QVERIFY2(report.contains(u'\n' + line + u'\n'), qPrintable(report));
    QCOMPARE(b.Count("Pathogen", "Pathogen", "Fusarium verticillioides"), 1);
    // ReplacedGUID maps the retired GUID to the one that stayed.
    QCOMPARE(
        b.main()
            .Scalar("SELECT NewGUID FROM ReplacedGUID WHERE OldGUID = ?", {a_stays ? at_b : at_a})
            .toString(),
        a_stays ? at_a : at_b);
  }

  // A deletion that travels round three sites comes back to where it was made once.
  void RelayedDeletionIsHeldOnce() {
    Site a;
    const Start start = Seed(a);
    // B and C both run as Bob. The deletion goes from B to C, then to A, and back to B.
    Site b(QStringLiteral("Bob"));
    Site c(QStringLiteral("Bob"));
    CopyMainStore(a, b);
    CopyMainStore(a, c);
    b.At(kDay, 90000);
    b.Delete("Link", start.link);
    c.Import(b.Export(kDay));
    a.Import(c.Export(kDay));
    b.Import(a.Export(kDay));
    // B gets its own deletion back, yet it still holds exactly one ReplacedGUID row for the link,
    // as A and C do.
    for (Site* site : {&a, &b, &c}) QCOMPARE(site->Count("ReplacedGUID", "OldGUID", start.link), 1);
    QCOMPARE(a.Snapshot(), b.Snapshot());
  }

  // Steps run in a fixed order: seed A, copy the store to B, run the history, exchange, check,
  // then exchange once more.
  void EditsOfBothSitesSurvive() {
    QFETCH(History, history);
    QFETCH(History, check);
    Site a;
    const Start start = Seed(a);
    Site b(QStringLiteral("Bob"));
    CopyMainStore(a, b);
    history(a, b, start);
    RoundTrip(a, b);
    check(a, b, start);
    // A second exchange finds nothing new and changes nothing.
    const QStringList before = b.Snapshot();
    b.Import(a.Export(kDay));
    QCOMPARE(b.Snapshot(), before);
  }

  void RandomHistoriesConverge_data() {
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make every random history repeatable.
    for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
      QTest::addRow("seed %u", seed) << seed;
    }
  }

  void RandomHistoriesConverge() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Site a;
    const Start start = Seed(a);
    Site b(QStringLiteral("Bob"));
    CopyMainStore(a, b);
    // Crops added during the run join this list, so later steps can pick them at either site.
    QStringList crops = {start.maize, start.bean};
    const QStringList fields = {"CropName", "Description", "Treatment"};
    for (int step = 0; step < 40; ++step) {
      Site& site = random.bounded(2) == 0 ? a : b;
      // Edits fall into few seconds, so that ties happen.
      site.At(kDay, 90000 + static_cast<qint32>(random.bounded(6)));
      const QString crop = crops[random.bounded(static_cast<int>(crops.size()))];
      // There is no exchange inside the loop. A crop added or deleted at the other site is
      // therefore unknown here, and the step is skipped.
      if (site.IdOf("Crop", crop) == 0) continue;
      switch (random.bounded(5)) {
        case 0:
          crops << site.Add("Crop", {QStringLiteral("crop %1").arg(step), "", "", "", "", ""});
          break;
        case 1:
          site.Add("CropSynonym",
                   {site.IdOf("Crop", crop), QStringLiteral("syn %1").arg(step), "", ""});
          break;
        // A crop is deleted only when no synonym, link or country requirement refers to it.
        // Otherwise the step falls through to an edit.
        case 2:
          if (site.main()
                      .Scalar("SELECT COUNT(*) FROM CropSynonym WHERE CropID = ?",
                              {site.IdOf("Crop", crop)})
                      .toInt() == 0 &&
              site.main()
                      .Scalar("SELECT COUNT(*) FROM CropLink WHERE CropID = ?",
                              {site.IdOf("Crop", crop)})
                      .toInt() == 0 &&
              site.main()
                      .Scalar("SELECT COUNT(*) FROM CropCountry WHERE CropID = ?",
                              {site.IdOf("Crop", crop)})
                      .toInt() == 0) {
            site.Delete("Crop", crop);
            break;
          }
          [[fallthrough]];
        // Cases 3 and 4, plus any blocked deletion, edit one of the three fields.
        default:
          site.Edit("Crop", crop, fields[random.bounded(static_cast<int>(fields.size()))],
                    QStringLiteral("v%1").arg(step));
          break;
      }
    }
    // Random histories have no check lambda, so only the final agreement of the two snapshots is
    // tested.
    RoundTrip(a, b);
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTwoSites)
#include "tst_two_sites.moc"
