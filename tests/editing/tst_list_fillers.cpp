/*
 * Tests the list fillers that load the main window's combo boxes from the site's store, and the
 * free functions that fill report-window boxes. The tests cover which boxes each selector refills,
 * whose typed text each box keeps, shared models, exclusion and trimming, the crop-name cache,
 * reference entries, type and region lists, and how failures are reported. Fixture builds a test
 * site, a main window over that site's session, and the editing tabs. It then finds boxes by
 * object name and seeds rows with SQL. Each test makes its own Fixture, seeds rows, calls a
 * filler, and checks item lists, current text, signal spies and the site prompter's texts.
 */
#include <QComboBox>
#include <QCompleter>
#include <QSignalSpy>
#include <QTest>

#include "editing/editing_tabs.h"
#include "records/references.h"
#include "shell/frm_main.h"
#include "shell/list_fillers.h"
#include "support/test_site.h"

using namespace tolvane::shell;
using namespace tolvane::core;
using tolvane::test::TestSite;

namespace {

// Row count of the Country table on a fresh test site. Full country boxes are compared against it,
// and against one less when one country is excluded.
constexpr int kSeededCountries = 249;

// The main window's boxes and the fillers, over a fresh site.
struct Fixture {
  // Members are built in declaration order: the site, then the window over the site's session,
  // then the fillers reference taken from the window. Reordering the fields would hand the window
  // an unbuilt session.
  Fixture() : window(site.session()), fillers(window.fillers()) {
    tolvane::editing::InstallEditingTabs(window);
  }

  // Looks the name up anywhere under the window. A missing box stops the whole run through qFatal,
  // so callers never get null.
  QComboBox* Box(const QString& name) {
    auto* box = window.findChild<QComboBox*>(name);
    if (!box) qFatal("No box %s", qPrintable(name));
    return box;
  }
  // Keeps row order, so comparing lists also checks the fillers' ordering and duplicates.
  static QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  // Gives a box one item it would not get from the store, to see whether a filler touched it.
  void Mark(const QString& name) {
    QComboBox* box = Box(name);
    // Clearing first leaves the marker as the only item, so a box a filler never touched compares
    // equal to exactly {"untouched"}.
    box->clear();
    box->addItem(QStringLiteral("untouched"));
    box->setEditText(QStringLiteral("untouched"));
  }

  // A failed setup statement stops the run with the store's own error text, so seeding mistakes
  // never show up as assertion failures.
  void Run(const QString& sql, const QVariantList& values = {}) {
    if (!site.main().Run(sql, values)) qFatal("%s", qPrintable(site.main().ErrorText()));
  }
  void AddCrop(qint64 id, const QString& name) {
    Run(QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (?, ?)"), {id, name});
  }
  // The default type is a null QVariant, which binds as SQL NULL in the Type column.
  void AddPathogen(qint64 id, const QString& name, const QVariant& type = {}) {
    Run(QStringLiteral("INSERT INTO Pathogen (PathogenID, Pathogen, Type) VALUES (?, ?, ?)"),
        {id, name, type});
  }
  // The region is a QVariant so a test can insert NULL as well as empty or blank strings.
  void AddCountry(const QString& name, const QVariant& region) {
    Run(QStringLiteral("INSERT INTO Country (Country, Region) VALUES (?, ?)"), {name, region});
  }
  // Link and description are QVariants so the reference tests can mix NULL, empty and blank
  // values.
  void AddLink(qint64 id, const QVariant& link, const QVariant& description) {
    Run(QStringLiteral("INSERT INTO Link (LinkID, Link, Description) VALUES (?, ?, ?)"),
        {id, link, description});
  }

  TestSite site;
  FrmMain window;
  // Refers into the window's own filler object, so it is valid for exactly the fixture's lifetime.
  ListFillers& fillers;
};

// Every crop selector that refills anything refills all six of these boxes, because they share one
// list.
const QStringList kCropBoxes = {"cmbCropName", "cmbCrop2", "cmbCrop4",
                                "cmbCrop5",    "cmbCrop6", "cmbCrop"};
// Each country selector names its own box, and "All" names both.
const QStringList kCountryBoxes = {"cmbCountry", "cmbCountry2"};
// The five pathogen boxes also share one list.
const QStringList kPathogenBoxes = {"cmbPathogenName", "cmbPathName", "cmbPathogen2",
                                    "cmbPathogen3", "cmbPathogen4"};

}  // namespace

class TestListFillers : public QObject {
  Q_OBJECT

 private slots:
  // The crop boxes share one list, and so do the pathogen boxes: any selector of the kind
  // refills every box of it. The country boxes keep a list each.
  void SelectorsNameTheirBoxes_data() {
    // Each row gives a filler kind, a selector and the boxes expected to change. Selectors are
    // matched case-sensitively: "crop" refills nothing. A selector of another kind, such as
    // "Pathogen" for crops, also refills nothing.
    QTest::addColumn<QString>("filler");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("refilled");
    QTest::newRow("crop All") << "Crop"
                              << "All" << kCropBoxes;
    QTest::newRow("crop Crop") << "Crop"
                               << "Crop" << kCropBoxes;
    QTest::newRow("crop CropSynonym") << "Crop"
                                      << "CropSynonym" << kCropBoxes;
    QTest::newRow("crop PathogenCrop") << "Crop"
                                       << "PathogenCrop" << kCropBoxes;
    QTest::newRow("crop Import") << "Crop"
                                 << "Import" << kCropBoxes;
    QTest::newRow("crop Pathogen") << "Crop"
                                   << "Pathogen" << QStringList{};
    QTest::newRow("crop lower case") << "Crop"
                                     << "crop" << QStringList{};
    QTest::newRow("country All") << "Country"
                                 << "All" << kCountryBoxes;
    QTest::newRow("country Country") << "Country"
                                     << "Country" << QStringList{"cmbCountry"};
    QTest::newRow("country Import") << "Country"
                                    << "Import" << QStringList{"cmbCountry2"};
    QTest::newRow("country Crop") << "Country"
                                  << "Crop" << QStringList{};
    QTest::newRow("pathogen All") << "Pathogen"
                                  << "All" << kPathogenBoxes;
    QTest::newRow("pathogen Pathogen") << "Pathogen"
                                       << "Pathogen" << kPathogenBoxes;
    QTest::newRow("pathogen PathogenSynonym") << "Pathogen"
                                              << "PathogenSynonym" << kPathogenBoxes;
    QTest::newRow("pathogen PathogenCrop") << "Pathogen"
                                           << "PathogenCrop" << kPathogenBoxes;
    QTest::newRow("pathogen Import") << "Pathogen"
                                     << "Import" << QStringList{};
  }
  // Marks all thirteen boxes, runs one filler, then checks every box. A box not in the row's list
  // must still hold only the marker; a refilled box must hold the store's list.
  void SelectorsNameTheirBoxes() {
    QFETCH(QString, filler);
    QFETCH(QString, selector);
    QFETCH(QStringList, refilled);
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.AddCrop(2, QStringLiteral("Barley"));
    f.AddPathogen(1, QStringLiteral("Tilletia caries"));
    const QStringList all = kCropBoxes + kCountryBoxes + kPathogenBoxes;
    for (const QString& name : all) f.Mark(name);

    if (filler == u"Crop") f.fillers.FillCropLists(selector);
    if (filler == u"Country") f.fillers.FillCountryLists(selector);
    if (filler == u"Pathogen") f.fillers.FillPathogenLists(selector);

    for (const QString& name : all) {
      const QStringList items = Fixture::Items(f.Box(name));
      if (!refilled.contains(name)) {
        QVERIFY2(items == QStringList{"untouched"}, qPrintable(name));
      } else if (filler == u"Crop") {
        // Wheat has ID 1 and Barley ID 2, yet Barley comes first: crop lists are ordered by name,
        // not by ID.
        QCOMPARE(items, (QStringList{"Barley", "Wheat"}));
      } else if (filler == u"Pathogen") {
        QCOMPARE(items, QStringList{"Tilletia caries"});
      } else {
        // A refilled country box holds every seeded country, 249 items, with Afghanistan first.
        QCOMPARE(items.size(), kSeededCountries);
        QCOMPARE(items.first(), QStringLiteral("Afghanistan"));
      }
    }
    // An empty prompter shows that no filler reported an error for any selector.
    QVERIFY(f.site.prompter().texts().isEmpty());
  }

  // Within a group, boxes after the first take the first box's text. A box that is the first or
  // only one of its group keeps its own text, even text not in the list.
  void EachGroupKeepsTheTextOfItsFirstBox() {
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.AddCrop(2, QStringLiteral("Maize"));
    f.AddPathogen(1, QStringLiteral("Tilletia caries"));
    f.AddPathogen(2, QStringLiteral("Fusarium"));
    f.Box(QStringLiteral("cmbCropName"))->setEditText(QStringLiteral("Maize"));
    f.Box(QStringLiteral("cmbCrop2"))->setEditText(QStringLiteral("typed, not a crop"));
    f.Box(QStringLiteral("cmbCrop4"))->setEditText(QStringLiteral("Wheat"));
    f.Box(QStringLiteral("cmbCrop5"))->setEditText(QStringLiteral("Maize"));
    f.Box(QStringLiteral("cmbCrop6"))->setEditText(QString());
    f.Box(QStringLiteral("cmbCrop"))->setEditText(QString());
    f.Box(QStringLiteral("cmbPathogen2"))->setEditText(QStringLiteral("Fusarium"));
    f.Box(QStringLiteral("cmbPathogen3"))->setEditText(QStringLiteral("Other"));
    f.Box(QStringLiteral("cmbPathName"))->setEditText(QStringLiteral("Tilletia caries"));

    f.fillers.FillCropLists(QStringLiteral("All"));
    f.fillers.FillPathogenLists(QStringLiteral("All"));

    // The list is Maize, Wheat in that order, so Maize lands at index 0. The typed text in
    // cmbCrop2 matches no item, so the box keeps the text at index -1.
    QCOMPARE(f.Box(QStringLiteral("cmbCropName"))->currentText(), QStringLiteral("Maize"));
    QCOMPARE(f.Box(QStringLiteral("cmbCropName"))->currentIndex(), 0);
    QCOMPARE(f.Box(QStringLiteral("cmbCrop2"))->currentText(), QStringLiteral("typed, not a crop"));
    QCOMPARE(f.Box(QStringLiteral("cmbCrop2"))->currentIndex(), -1);
    // cmbCrop5 had "Maize" and cmbCrop6 had nothing. Both end on "Wheat" at index 1, taken from
    // cmbCrop4, the first box of their group.
    for (QComboBox* box : {f.Box(QStringLiteral("cmbCrop4")), f.Box(QStringLiteral("cmbCrop5")),
                           f.Box(QStringLiteral("cmbCrop6"))}) {
      QCOMPARE(box->currentText(), QStringLiteral("Wheat"));
      QCOMPARE(box->currentIndex(), 1);
    }
    // An empty box stays empty rather than showing the first crop.
    QCOMPARE(f.Box(QStringLiteral("cmbCrop"))->currentText(), QString());
    // The box still got both crops; only its selection stays empty.
    QCOMPARE(f.Box(QStringLiteral("cmbCrop"))->count(), 2);
    // cmbPathogen3's "Other" and cmbPathogen4's empty text are both replaced by cmbPathogen2's
    // "Fusarium".
    for (QComboBox* box :
         {f.Box(QStringLiteral("cmbPathogen2")), f.Box(QStringLiteral("cmbPathogen3")),
          f.Box(QStringLiteral("cmbPathogen4"))}) {
      QCOMPARE(box->currentText(), QStringLiteral("Fusarium"));
    }
    // cmbPathName keeps its own text; cmbPathogenName was never given text and stays empty.
    QCOMPARE(f.Box(QStringLiteral("cmbPathName"))->currentText(),
             QStringLiteral("Tilletia caries"));
    QCOMPARE(f.Box(QStringLiteral("cmbPathogenName"))->currentText(), QString());
  }

  // Rice is added after the boxes are set up, so seeing it proves the list was reloaded from the
  // store by the fill.
  void ImportRefillsItsCropBoxAndPathogenCropKeepsItsText() {
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.Box(QStringLiteral("cmbCrop"))->addItem(QStringLiteral("Old crop"));
    f.Box(QStringLiteral("cmbCrop"))->setEditText(QStringLiteral("Old crop"));
    f.Box(QStringLiteral("cmbCrop4"))->setEditText(QString());
    f.Box(QStringLiteral("cmbCrop5"))->setEditText(QStringLiteral("Typed"));
    f.AddCrop(2, QStringLiteral("Rice"));

    // The list is the one every crop box shows; a box outside the named group keeps its own
    // text, and the group's boxes take the text of its first box.
    f.fillers.FillCropLists(QStringLiteral("PathogenCrop"));
    // The "Old crop" item added straight to cmbCrop is gone, because the refill replaces the
    // shared list rather than merging into it. The box's text survives anyway.
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbCrop"))), (QStringList{"Rice", "Wheat"}));
    QCOMPARE(f.Box(QStringLiteral("cmbCrop"))->currentText(), QStringLiteral("Old crop"));
    // cmbCrop5 had "Typed" but takes cmbCrop4's empty text.
    QCOMPARE(f.Box(QStringLiteral("cmbCrop5"))->currentText(), QString());

    // The Import selector refills cmbCrop's list again and still keeps its text.
    f.fillers.FillCropLists(QStringLiteral("Import"));
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbCrop"))), (QStringList{"Rice", "Wheat"}));
    QCOMPARE(f.Box(QStringLiteral("cmbCrop"))->currentText(), QStringLiteral("Old crop"));
  }

  // Checks model identity by pointer, so a copied model with the same rows would fail.
  void BoxesOfOneKindShareOneList() {
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.AddPathogen(1, QStringLiteral("Fusarium"));
    f.fillers.FillAll();
    for (const QString& name : kCropBoxes) {
      QVERIFY2(f.Box(name)->model() == &f.fillers.crop_names(), qPrintable(name));
      // Completion runs over the same list, not over a copy of its own.
      QVERIFY2(f.Box(name)->completer()->model() == &f.fillers.crop_names(), qPrintable(name));
    }
    for (const QString& name : kPathogenBoxes) {
      QVERIFY2(f.Box(name)->model() == &f.fillers.pathogen_names(), qPrintable(name));
    }
    // One row each, so filling the shared model once per box would show up as extra rows.
    QCOMPARE(f.fillers.crop_names().rowCount(), 1);
    QCOMPARE(f.fillers.pathogen_names().rowCount(), 1);
    // The country boxes keep a list each.
    QVERIFY(f.Box(QStringLiteral("cmbCountry"))->model() !=
            f.Box(QStringLiteral("cmbCountry2"))->model());
  }

  // "Rye" is not in the reloaded list, which would normally move the index or text. The spies show
  // that no index, current-text or edit-text signal fires, and cmbLink emits no index change
  // either.
  void RefillsDoNotLookLikeAChoice() {
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.Box(QStringLiteral("cmbCropName"))->setEditText(QStringLiteral("Rye"));
    QSignalSpy index_changed(f.Box(QStringLiteral("cmbCropName")), &QComboBox::currentIndexChanged);
    QSignalSpy text_changed(f.Box(QStringLiteral("cmbCropName")), &QComboBox::currentTextChanged);
    QSignalSpy edit_changed(f.Box(QStringLiteral("cmbCropName")), &QComboBox::editTextChanged);
    QSignalSpy link_changed(f.Box(QStringLiteral("cmbLink")), &QComboBox::currentIndexChanged);
    f.fillers.FillAll();
    QCOMPARE(f.Box(QStringLiteral("cmbCropName"))->count(), 1);
    QCOMPARE(index_changed.count(), 0);
    QCOMPARE(text_changed.count(), 0);
    QCOMPARE(edit_changed.count(), 0);
    QCOMPARE(link_changed.count(), 0);
    QVERIFY(f.Box(QStringLiteral("cmbCropName"))->updatesEnabled());

    // A window that holds back repaints during its load gets them back for every box.
    f.window.setUpdatesEnabled(false);
    f.fillers.FillAll();
    f.window.setUpdatesEnabled(true);
    // Re-enabling the window restores updates only to children not disabled one by one. Both boxes
    // being enabled shows that FillAll left none of them explicitly disabled.
    QVERIFY(f.Box(QStringLiteral("cmbCropName"))->updatesEnabled());
    QVERIFY(f.Box(QStringLiteral("cmbLink"))->updatesEnabled());
  }

  void ExclusionLeavesOneNameOut_data() {
    QTest::addColumn<QString>("exclusion");
    QTest::addColumn<QStringList>("items");
    // Names are compared trimmed, added as stored; with no exclusion a blank name is left out.
    QTest::newRow("none") << "" << QStringList{" Maize ", "Wheat"};
    // With an exclusion given, the blank "   " stays in the list. Only the name whose trimmed form
    // equals the exclusion, here " Maize ", is dropped.
    QTest::newRow("trimmed name") << "Maize" << QStringList{"   ", "Wheat"};
    // "wheat" matches no crop because the comparison is case-sensitive, so all three names stay.
    QTest::newRow("letter case counts") << "wheat" << QStringList{"   ", " Maize ", "Wheat"};
  }
  void ExclusionLeavesOneNameOut() {
    QFETCH(QString, exclusion);
    QFETCH(QStringList, items);
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.AddCrop(2, QStringLiteral(" Maize "));
    f.AddCrop(3, QStringLiteral("   "));
    f.fillers.FillCropLists(QStringLiteral("Crop"), exclusion);
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbCropName"))), items);
    // The cache holds every crop, excluded or not.
    QCOMPARE(f.site.session().crop_names().size(), std::size_t{3});
    // The cache keeps the stored, untrimmed name.
    QCOMPARE(f.site.session().CropNameForID(2), QStringLiteral(" Maize "));

    f.AddPathogen(1, QStringLiteral("Fusarium"));
    f.AddPathogen(2, QStringLiteral("Pythium"));
    f.fillers.FillPathogenLists(QStringLiteral("Pathogen"), QStringLiteral("Pythium"));
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbPathogenName"))), QStringList{"Fusarium"});
    f.fillers.FillCountryLists(QStringLiteral("Country"), QStringLiteral("France"));
    // Excluding France leaves 249 - 1 = 248 countries, and findText confirms it is France that
    // went.
    QCOMPARE(f.Box(QStringLiteral("cmbCountry"))->count(), kSeededCountries - 1);
    QCOMPARE(f.Box(QStringLiteral("cmbCountry"))->findText(QStringLiteral("France")), -1);
  }

  void CropNameCacheHoldsEveryCrop() {
    Fixture f;
    constexpr int kCrops = 750;
    {
      // The transaction scopes the 750 inserts, and its commit must succeed before the fill runs.
      tolvane::store::Transaction transaction(f.site.main());
      for (int id = 1; id <= kCrops; ++id) {
        // Zero-padded four-digit numbers make names sort in ID order, from "Crop 0001" to "Crop
        // 0750".
        f.AddCrop(id, QStringLiteral("Crop %1").arg(id, 4, 10, QLatin1Char('0')));
      }
      QVERIFY(transaction.Commit());
    }
    // A row with a NULL CropID checks how a crop without an ID is cached.
    f.Run(QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (NULL, 'Zz no ID')"));
    f.fillers.FillCropLists(QStringLiteral("Import"));
    auto& cache = f.site.session().crop_names();
    // 750 numbered crops plus the NULL-ID row give 751 cache entries and 751 box items.
    QCOMPARE(cache.size(), std::size_t{kCrops + 1});
    QCOMPARE(f.Box(QStringLiteral("cmbCrop"))->count(), kCrops + 1);
    QCOMPARE(f.site.session().CropNameForID(1), QStringLiteral("Crop 0001"));
    QCOMPARE(f.site.session().CropNameForID(501), QStringLiteral("Crop 0501"));
    QCOMPARE(f.site.session().CropNameForID(kCrops), QStringLiteral("Crop 0750"));
    // ID 751 was never given, so the lookup returns an empty string.
    QCOMPARE(f.site.session().CropNameForID(kCrops + 1), QString());
    // The NULL-ID row is cached with ID 0 and sits last, after "Crop 0750".
    QCOMPARE(cache.back(), (CropNameEntry{0, QStringLiteral("Zz no ID")}));

    // Rebuilt, not added to, by the next fill, whatever its selector.
    f.Run(QStringLiteral("DELETE FROM Crop WHERE CropID > 2 OR CropID IS NULL"));
    f.fillers.FillCropLists(QStringLiteral("Region"));
    // Only IDs 1 and 2 remain, so the cache drops from 751 to 2 entries, and ID 501 now yields an
    // empty string.
    QCOMPARE(cache.size(), std::size_t{2});
    QCOMPARE(f.site.session().CropNameForID(501), QString());
  }

  // Traced rows show the rule. A non-blank link is trimmed and used instead of the description.
  // Otherwise the description is trimmed, cut to 255 characters, and given one trailing space, so
  // 300 d's become 255 d's and a space. An empty description still gives " ", while a NULL one
  // gives no item.
  void ReferenceEntries_data() {
    QTest::addColumn<QVariant>("link");
    QTest::addColumn<QVariant>("description");
    QTest::addColumn<QStringList>("items");
    const QString long_text = QString(300, u'd');
    QTest::newRow("link") << QVariant("  http://seed.example/a  ") << QVariant("About a")
                          << QStringList{"http://seed.example/a"};
    QTest::newRow("300 characters of description")
        << QVariant("") << QVariant("   " + long_text + "  ")
        << QStringList{QString(255, u'd') + u' '};
    QTest::newRow("blank link, short description")
        << QVariant("   ") << QVariant(" Smith 2004. Seed health. ")
        << QStringList{"Smith 2004. Seed health. "};
    QTest::newRow("null link") << QVariant() << QVariant("Jones") << QStringList{"Jones "};
    QTest::newRow("empty description") << QVariant("") << QVariant("") << QStringList{" "};
    QTest::newRow("neither") << QVariant("") << QVariant() << QStringList{};
  }
  void ReferenceEntries() {
    QFETCH(QVariant, link);
    QFETCH(QVariant, description);
    QFETCH(QStringList, items);
    Fixture f;
    f.AddLink(1, link, description);
    // The edit text is set before the fill to check that reloading the reference list leaves it in
    // place.
    f.Box(QStringLiteral("cmbLink"))->setEditText(QStringLiteral("kept"));
    f.fillers.FillReferenceList();
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbLink"))), items);
    QCOMPARE(f.Box(QStringLiteral("cmbLink"))->currentText(), QStringLiteral("kept"));
  }

  // Calls the entry function directly. The link " a.pdf " is trimmed and wins over "x". A null
  // link with " Citation " gives "Citation ", trimmed and then given one space. Both null give an
  // empty string.
  void ReferenceEntryOfOneReference() {
    QCOMPARE(tolvane::records::ReferenceEntry(QStringLiteral(" a.pdf "), QStringLiteral("x")),
             QStringLiteral("a.pdf"));
    QCOMPARE(tolvane::records::ReferenceEntry(QString(), QStringLiteral(" Citation ")),
             QStringLiteral("Citation "));
    QCOMPARE(tolvane::records::ReferenceEntry(QString(), QString()), QString());
  }

  // The Country table is emptied first, so only these five regions can appear.
  void RegionsAreTrimmedAndBlanksLeftOut() {
    Fixture f;
    f.Run(QStringLiteral("DELETE FROM Country"));
    f.AddCountry(QStringLiteral("A"), QStringLiteral("Europe"));
    f.AddCountry(QStringLiteral("B"), QStringLiteral("  Asia "));
    f.AddCountry(QStringLiteral("C"), QString::fromLatin1(""));
    f.AddCountry(QStringLiteral("D"), QStringLiteral("   "));
    f.AddCountry(QStringLiteral("E"), QVariant());
    f.Box(QStringLiteral("cmbRegion"))->setEditText(QStringLiteral("Europe"));
    f.fillers.FillRegionList(QStringLiteral("Region"));
    // "  Asia " is trimmed, and the empty, blank and NULL regions of C, D and E are left out. The
    // kept text "Europe" is still shown.
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbRegion"))), (QStringList{"Asia", "Europe"}));
    QCOMPARE(f.Box(QStringLiteral("cmbRegion"))->currentText(), QStringLiteral("Europe"));

    // Only the exclusion is left out: a blank region differs from a named exclusion.
    f.fillers.FillRegionList(QStringLiteral("All"), QStringLiteral("Asia"));
    // C, D and E each give an empty entry, and B's trimmed "Asia" equals the exclusion, so three
    // blanks and Europe remain.
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbRegion"))),
             (QStringList{"", "", "", "Europe"}));

    // Another selector empties the list and fills nothing.
    f.fillers.FillRegionList(QStringLiteral("Region2"));
    QCOMPARE(f.Box(QStringLiteral("cmbRegion"))->count(), 0);
    // Emptying the list still keeps the box's text.
    QCOMPARE(f.Box(QStringLiteral("cmbRegion"))->currentText(), QStringLiteral("Europe"));
  }

  // Seeds type values with padding, blanks, NULL and a duplicate, then checks every type list
  // after one FillAll.
  void TypeListsHoldTrimmedValues() {
    Fixture f;
    f.AddPathogen(1, QStringLiteral("P1"), QStringLiteral(" fungus "));
    f.AddPathogen(2, QStringLiteral("P2"), QStringLiteral("virus"));
    f.AddPathogen(3, QStringLiteral("P3"), QStringLiteral("  "));
    f.AddPathogen(4, QStringLiteral("P4"), QVariant());
    f.AddPathogen(5, QStringLiteral("P5"), QStringLiteral("virus"));
    f.Run(QStringLiteral(
        "INSERT INTO CropSynonym (CropSynonymID, Type) VALUES (1, 'common'), (2, 'Latin')"));
    f.Run(QStringLiteral("INSERT INTO PathogenSynonym (PathogenSynonymID, Type) VALUES (1, '')"));
    f.Run(QStringLiteral("INSERT INTO Link (LinkID, Type) VALUES (1, 'publication'), (2, 'web')"));
    f.Run(QStringLiteral(
        "INSERT INTO PathogenCrop (PathogenCropID, Importance) VALUES (1, 'High'), (2, 'Low')"));
    f.Box(QStringLiteral("cmbPathogenType"))->setEditText(QStringLiteral("virus"));

    f.fillers.FillAll();

    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbPathogenType"))),
             (QStringList{"fungus", "virus"}));
    QCOMPARE(f.Box(QStringLiteral("cmbPathogenType"))->currentText(), QStringLiteral("virus"));
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbCropSynType"))),
             (QStringList{"common", "Latin"}));
    // The only pathogen synonym type is '', so the list stays empty.
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbPathSynType"))), QStringList{});
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbLinkType"))),
             (QStringList{"publication", "web"}));
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbPathCropImportance"))),
             (QStringList{"High", "Low"}));
    // cmbPathogen4 lists every pathogen name regardless of its type.
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbPathogen4"))),
             (QStringList{"P1", "P2", "P3", "P4", "P5"}));
    QCOMPARE(f.Box(QStringLiteral("cmbCountry2"))->count(), kSeededCountries);
    // Regions here come from the seeded countries, so only a lower bound is checked.
    QVERIFY(f.Box(QStringLiteral("cmbRegion"))->count() > 3);
    QVERIFY(f.site.prompter().texts().isEmpty());
  }

  // Each row gives a table to drop and the filler that reads it. The two synonym-type fillers add
  // a message of their own after the store's error; the other fillers show only the store's error.
  void FailuresAreReported_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filler");
    QTest::addColumn<QString>("own_message");
    QTest::newRow("crop synonym types") << "CropSynonym"
                                        << "FillCropSynonymTypes"
                                        << "Error getting Crop Synonym Types";
    QTest::newRow("pathogen synonym types") << "PathogenSynonym"
                                            << "FillPathogenSynonymTypes"
                                            << "Error getting Pathogen Synonym Types";
    QTest::newRow("pathogen types") << "Pathogen"
                                    << "FillPathogenTypes"
                                    << "";
    QTest::newRow("crops") << "Crop"
                           << "FillCropLists"
                           << "";
    QTest::newRow("references") << "Link"
                                << "FillReferenceList"
                                << "";
  }
  void FailuresAreReported() {
    QFETCH(QString, table);
    QFETCH(QString, filler);
    QFETCH(QString, own_message);
    Fixture f;
    // Dropping the table makes the filler's query fail, rather than return no rows.
    f.Run(QStringLiteral("DROP TABLE ") + table);
    if (filler == u"FillCropSynonymTypes") f.fillers.FillCropSynonymTypes();
    if (filler == u"FillPathogenSynonymTypes") f.fillers.FillPathogenSynonymTypes();
    if (filler == u"FillPathogenTypes") f.fillers.FillPathogenTypes();
    if (filler == u"FillCropLists") f.fillers.FillCropLists(QStringLiteral("All"));
    if (filler == u"FillReferenceList") f.fillers.FillReferenceList();
    // The error text is read after the filler runs, so it holds the error its failed query left on
    // the store.
    QStringList expected = {f.site.main().ErrorText()};
    if (!own_message.isEmpty()) expected << own_message;
    QCOMPARE(f.site.prompter().texts(), expected);
    // The store reports "no such table: " followed by the table name, which ties the message to
    // the dropped table.
    QVERIFY(expected.first().contains(QStringLiteral("no such table: ") + table));
  }

  // Drops Crop and CropSynonym, then runs FillAll once to see how it handles failing lists.
  void FailingLoadGoesOnWithTheNextList() {
    Fixture f;
    f.AddPathogen(1, QStringLiteral("Fusarium"));
    f.Run(QStringLiteral("DROP TABLE Crop"));
    f.Run(QStringLiteral("DROP TABLE CropSynonym"));
    f.Box(QStringLiteral("cmbCrop4"))->setEditText(QStringLiteral("Wheat"));
    f.fillers.FillAll();
    const QStringList texts = f.site.prompter().texts();
    // Three messages in order: the crop query error, the crop synonym error, then that filler's
    // own message. The crop filler adds no message of its own.
    QCOMPARE(texts.size(), 3);
    QVERIFY(texts[0].contains(QStringLiteral("Crop")));
    QVERIFY(texts[1].contains(QStringLiteral("CropSynonym")));
    QCOMPARE(texts[2], QStringLiteral("Error getting Crop Synonym Types"));
    // The failed crop load leaves the crop boxes empty rather than keeping old items.
    QCOMPARE(f.Box(QStringLiteral("cmbCrop4"))->count(), 0);
    // cmbCrop5 still takes "Wheat" from cmbCrop4, so group text is copied even when the list
    // failed to load.
    QCOMPARE(f.Box(QStringLiteral("cmbCrop5"))->currentText(), QStringLiteral("Wheat"));
    // The pathogen list is filled after the crop failures, so FillAll goes on past a failing list.
    QCOMPARE(Fixture::Items(f.Box(QStringLiteral("cmbPathogenName"))), QStringList{"Fusarium"});
  }

  // Fills standalone boxes, as a report window would, twice over, to see which fillers clear the
  // box first and which append.
  void ReportWindowBoxes() {
    Fixture f;
    f.AddCrop(1, QStringLiteral("Wheat"));
    f.AddCrop(2, QStringLiteral("Rice"));
    f.AddPathogen(1, QStringLiteral("Fusarium"));
    f.AddPathogen(2, QStringLiteral("Pythium"));
    QComboBox crop, country, pathogen, region;
    country.setEditable(true);
    crop.addItem(QStringLiteral("Rice"));
    // Rice is current at index 0 before the fills, and the spy checks that rebuilding the list
    // never moves that index.
    crop.setCurrentIndex(0);
    QSignalSpy crop_changed(&crop, &QComboBox::currentIndexChanged);

    for (int round = 1; round <= 2; ++round) {
      FillFixedCropList(f.site.session(), crop, QStringLiteral("Wheat"));
      FillFixedCountryList(f.site.session(), country);
      FillFixedPathogenList(f.site.session(), pathogen, QStringLiteral("Fusarium"));
      FillFixedRegionList(f.site.session(), region);
    }
    // Crops and regions start afresh; countries and pathogens pile up.
    QCOMPARE(Fixture::Items(&crop), QStringList{"Rice"});
    QCOMPARE(crop.currentText(), QStringLiteral("Rice"));
    QCOMPARE(crop_changed.count(), 0);
    // The country box is appended to each round, so it holds 2 × 249 = 498 items, and nothing is
    // selected.
    QCOMPARE(country.count(), 2 * kSeededCountries);
    QCOMPARE(country.currentText(), QString());
    // Fusarium is excluded, and the pathogen box is appended to, so Pythium appears once per
    // round.
    QCOMPARE(Fixture::Items(&pathogen), (QStringList{"Pythium", "Pythium"}));
    QStringList regions = Fixture::Items(&region);
    QVERIFY(!regions.isEmpty());
    // removeDuplicates returning 0 shows that the rebuilt region list has no repeats and no blank
    // entry.
    QCOMPARE(regions.removeDuplicates(), 0);
    QVERIFY(!regions.contains(QString()));
    QVERIFY(f.site.prompter().texts().isEmpty());

    f.Run(QStringLiteral("DROP TABLE Pathogen"));
    FillFixedPathogenList(f.site.session(), pathogen);
    // The failing pathogen load reports only the store's error, with no message of its own.
    QCOMPARE(f.site.prompter().texts(), QStringList{f.site.main().ErrorText()});
    // The failed load neither clears nor adds to the box, so the two Pythium items from the
    // earlier rounds remain.
    QCOMPARE(pathogen.count(), 2);
  }
};

// Builds the application object and runs every private slot; each _data slot feeds its same-named
// test one row at a time.
QTEST_MAIN(TestListFillers)
#include "tst_list_fillers.moc"
