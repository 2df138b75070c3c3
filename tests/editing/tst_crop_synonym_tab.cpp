/*
 * Exercises the crop synonym half of the main window's crop tab through its buttons and lists,
 * against a store seeded with known crops and synonyms. Each test builds a fresh Site, acts on the
 * form's boxes, clicks buttons by object name, and then checks several things: the prompter's
 * queued messages, the boxes shown, the combo items, the browsing history and the CropSynonym,
 * Change and ReplacedGUID tables. Data-driven tests pair a `_data` slot that lists rows with a
 * slot of the same name that fetches them. The refusals are covered first, then what Add, Update,
 * Delete and Prev/Next write and show.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "core/session.h"
#include "editing_fixture.h"
#include "shell/list_fillers.h"
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;

namespace {

// Second line the prompter queues after the specific reason whenever Add fails on the write path;
// refusals caught before writing queue only their own reason.
const QString kAddFailure = QStringLiteral("Could not add this Crop Synonym");
const QString kUpdateFailure = QStringLiteral("Could not update this Crop Synonym");
const QString kDeleteFailure = QStringLiteral("Could not delete this Crop Synonym");

// Pads n to eight decimal digits and appends a fixed tail, so Guid(1) gives
// "00000001-0000-0000-0000000000000000". Tests rebuild the seeded GUIDs with it to match stored
// and audited rows.
QString Guid(int n) {
  return QStringLiteral("%1-0000-0000-0000000000000000").arg(n, 8, 10, QLatin1Char('0'));
}

// A site whose store holds crops and synonyms from another site's earlier work:
// Maize (1) with Corn (1) and Indian corn (2), Wheat (2) with Bread wheat (3), Rice (3)
// without synonyms, Popcorn (4), O'Hara (5), Maïs doux (6), Rye (7) with 100% rye (4) and
// Winter_rye (5).
class Site : public MainWindowSite {
 public:
  // Seeds the store through the fixture's InsertRow and fills the crop and type combos, so every
  // test starts from the same lists.
  Site() {
    const QStringList crops = {"Maize", "Wheat", "Rice", "Popcorn", "O'Hara", "Maïs doux", "Rye"};
    for (int i = 0; i < crops.size(); ++i) {
      // Crop i gets ID i + 1 and GUID Guid(100 + i). Crop GUIDs thus start at 100 and stay clear
      // of the synonym GUIDs Guid(1) to Guid(9) used below.
      InsertRow(QStringLiteral("Crop"),
                {i + 1, Guid(100 + i), crops[i], QString(), QString(), QString(), QString(),
                 QString(), QStringLiteral("Bo"), 20090101, 120000, QStringLiteral(""), 0, 0});
    }
    // The last argument is the changed-by stamp; {"", 0, 0} marks a synonym never changed, which
    // shows as an empty Changed box.
    AddSynonym(1, 1, "Corn", "Common", "Grown widely", {"", 0, 0});
    AddSynonym(2, 1, "Indian corn", "Common", "", {"Cy", 20091231, 235959});
    // A null QVariant stores a null description; the Wheat rows expected later show it as an empty
    // text.
    AddSynonym(3, 2, "Bread wheat", "Scientific", QVariant(), {"", 0, 0});
    AddSynonym(4, 7, "100% rye", "Trade", "", {"", 0, 0});
    AddSynonym(5, 7, "Winter_rye", "Trade", "", {"", 0, 0});
    // The lists are filled once here. Synonyms added later by a test reach a combo only when
    // something refills it, which ChoosingASynonymLeavesTheListAlone relies on.
    window().fillers().FillCropLists(QStringLiteral("All"));
    window().fillers().FillCropSynonymTypes();
    // Drops any message the setup queued, so each test's first TakeTexts sees only what its own
    // actions caused.
    prompter().TakeTexts();
  }

  // Last-change stamp for a seeded synonym: user text plus date and time as integers, with 0
  // standing for never.
  struct Changed {
    const char* user;
    int date;
    int time;
  };

  // Writes one CropSynonym row with the fixed added-by stamp "Bo" and the given changed stamp. The
  // synonym GUID is Guid(id), so the audit rows can be predicted from the ID alone.
  void AddSynonym(int id, int crop_id, const char* synonym, const char* type,
                  const QVariant& description, Changed changed) {
    InsertRow(QStringLiteral("CropSynonym"),
              {id, Guid(id), crop_id, QString::fromUtf8(synonym), QString::fromUtf8(type),
               description, QStringLiteral("Bo"), 20090101, 120000,
               QString::fromLatin1(changed.user), changed.date, changed.time});
  }

  // Rows returns each matching row as one string. AddWritesTheRow splits it on '|', so an empty
  // list means the ID is gone.
  QStringList SynonymRow(int id) {
    return Rows(QStringLiteral("SELECT * FROM CropSynonym WHERE CropSynonymID = ?"), {id});
  }

  // Moves the focus to a box that no operation sends it to.
  void ParkFocus() { crop_synonym_form().txtCropSynAdded->setFocus(); }

  // The same path a user takes: type an ID, then press the search button beside it.
  void ShowSynonym(const QString& id) {
    crop_synonym_form().txtCropSynID->setText(id);
    Click(QStringLiteral("cmdSearchCropSynID"));
  }

  // What the synonym half of the tab shows.
  QStringList SynonymBoxes() {
    // In order: synonym ID, crop ID, crop name, synonym, type, description, added stamp, changed
    // stamp. kCornShown and every expected list of eight strings follow this order.
    return {crop_synonym_form().txtCropSynID->text(),
            crop_synonym_form().txtCropID2->text(),
            crop_synonym_form().cmbCrop2->currentText(),
            crop_synonym_form().cmbCropSynonym->currentText(),
            crop_synonym_form().cmbCropSynType->currentText(),
            crop_synonym_form().txtCropSynDescription->toPlainText(),
            crop_synonym_form().txtCropSynAdded->text(),
            crop_synonym_form().txtCropSynChanged->text()};
  }
};

// What the boxes hold after synonym 1 is shown; the added stamp is formatted from the stored user,
// date and time integers.
const QStringList kCornShown = {
    "1", "1", "Maize", "Corn", "Common", "Grown widely", "Bo, 2009-01-01 12:00:00", ""};
const QStringList kMaizeSynonyms = {"Corn", "Indian corn"};

}  // namespace

// The tests expect a user and clock from the fixture that are stamped as "Ann" and kAnnStamp on
// anything written.
class TestCropSynonymTab : public QObject {
  Q_OBJECT

 private slots:
  // Rows with an expected message are refusals; an empty message list means the synonym is shown.
  void ShowSynonymByItsId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    const QStringList digits = {"Please fill out the ID field with digits only"};
    // Empty and all-blank input give the same prompt, so the ID is trimmed before the emptiness
    // check.
    QTest::newRow("empty") << "" << QStringList{"Please fill out the ID field"};
    QTest::newRow("blank") << "   " << QStringList{"Please fill out the ID field"};
    QTest::newRow("digits then letters") << "12abc" << digits;
    QTest::newRow("negative") << "-3" << digits;
    QTest::newRow("exponent") << "1e3" << digits;
    // Eleven digits pass the digits-only check and end as a not-found message, not a parse
    // refusal.
    QTest::newRow("too large") << "99999999999"
                               << QStringList{"Could not find the Crop Synonym ID 99999999999"};
    QTest::newRow("unknown") << "42" << QStringList{"Could not find the Crop Synonym ID 42"};
    // Blanks around the digits are trimmed and synonym 2 is found.
    QTest::newRow("blanks around") << " 2 " << QStringList{};
  }

  // Activate and ParkFocus come first, so the focus check proves the refusal itself moved focus to
  // the ID box.
  void ShowSynonymByItsId() {
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    Site site;
    QVERIFY(site.Activate());
    site.ParkFocus();
    site.ShowSynonym(id);
    // TakeTexts empties the prompter's queue, so later checks in the same test start clean.
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (!messages.isEmpty()) {
      QVERIFY(site.HasFocus(site.crop_synonym_form().txtCropSynID));
      QCOMPARE(site.crop_synonym_form().txtCropSynAdded->text(), QString());
      QCOMPARE(site.History(RecordKind::kCropSynonym), QStringList());
      return;
    }
    // Synonym 2 belongs to crop 1 and has a changed stamp, so both stamp boxes are filled.
    QCOMPARE(site.SynonymBoxes(),
             (QStringList{"2", "1", "Maize", "Indian corn", "Common", "", "Bo, 2009-01-01 12:00:00",
                          "Cy, 2009-12-31 23:59:59"}));
    // Showing a synonym rebuilds the list from its crop: Maize's two synonyms, ordered by name.
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), kMaizeSynonyms);
    QCOMPARE(site.History(RecordKind::kCropSynonym), QStringList{"2"});
  }

  // Each row gives the typed crop ID, the expected messages, the eight boxes afterwards and the
  // synonym list.
  void ShowCropByItsId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("synonyms");
    const QStringList digits = {"Please fill out the ID field with digits only"};
    QTest::newRow("empty") << "" << QStringList{"Please fill out the ID field"} << kCornShown
                           << kMaizeSynonyms;
    QTest::newRow("digits then letters") << "12abc" << digits << kCornShown << kMaizeSynonyms;
    QTest::newRow("negative") << "-3" << digits << kCornShown << kMaizeSynonyms;
    QTest::newRow("exponent") << "1e3" << digits << kCornShown << kMaizeSynonyms;
    QTest::newRow("too large") << "99999999999"
                               << QStringList{"Could not find the Crop ID 99999999999"}
                               << kCornShown << kMaizeSynonyms;
    QTest::newRow("unknown") << "42" << QStringList{"Could not find the Crop ID 42"} << kCornShown
                             << kMaizeSynonyms;
    // " 2 " is trimmed to crop 2, and its first synonym, Bread wheat (ID 3), fills the synonym
    // boxes.
    QTest::newRow("crop with synonyms")
        << " 2 " << QStringList{} << QStringList{"3",
                                                 "2",
                                                 "Wheat",
                                                 "Bread wheat",
                                                 "Scientific",
                                                 "",
                                                 "Bo, 2009-01-01 12:00:00",
                                                 ""}
        << QStringList{"Bread wheat"};
    // Rice has no synonyms, so only the crop ID and name are filled and the list is empty.
    QTest::newRow("crop without synonyms")
        << "3" << QStringList{} << QStringList{"", "3", "Rice", "", "", "", "", ""}
        << QStringList{};
  }

  // Shows synonym 1 first, so a refused crop search can be seen to leave the earlier display in
  // place.
  void ShowCropByItsId() {
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, synonyms);
    Site site;
    QVERIFY(site.Activate());
    site.ShowSynonym("1");
    QCOMPARE(site.SynonymBoxes(), kCornShown);
    site.ParkFocus();
    site.crop_synonym_form().txtCropID2->setText(id);
    site.Click("cmdSearchCropID2");
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (!messages.isEmpty()) {
      QVERIFY(site.HasFocus(site.crop_synonym_form().txtCropID2));
      // On refusal every box keeps the Corn display except the crop ID box, which holds the
      // rejected text.
      shown[1] = id;  // the box keeps what was typed
    }
    QCOMPARE(site.SynonymBoxes(), shown);
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), synonyms);
  }

  // A choice in the synonym list shows that synonym and leaves the list as it was; any other
  // show rebuilds the list from the store.
  void ChoosingASynonymLeavesTheListAlone() {
    // The tab is not activated here, since no focus is checked.
    Site site;
    site.crop_synonym_form().txtCropID2->setText("1");
    site.Click("cmdSearchCropID2");
    QCOMPARE(site.SynonymBoxes(), kCornShown);
    // Added straight to the store after the list was built, so it shows up only after a later
    // refill.
    site.AddSynonym(9, 1, "Baby corn", "Trade", "Small cobs", {"", 0, 0});

    // Choosing in the list shows synonym 2 without refilling the list, so Baby corn stays absent.
    // History now holds 1 from the crop search and 2 from this choice.
    site.Choose(site.crop_synonym_form().cmbCropSynonym, "Indian corn");
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    QCOMPARE(site.crop_synonym_form().txtCropSynID->text(), QStringLiteral("2"));
    QCOMPARE(site.crop_synonym_form().cmbCropSynonym->currentText(), QStringLiteral("Indian corn"));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), kMaizeSynonyms);
    // The session's click guard must read true after a combo choice.
    QVERIFY(site.session().click_guard());
    QCOMPARE(site.History(RecordKind::kCropSynonym), (QStringList{"1", "2"}));

    // A search by ID rebuilds the list, so Baby corn appears and sorts first.
    site.ShowSynonym("2");
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym),
             (QStringList{"Baby corn", "Corn", "Indian corn"}));

    // Choosing Baby corn shows ID 9 and its description while the list keeps all three names.
    site.Choose(site.crop_synonym_form().cmbCropSynonym, "Baby corn");
    QCOMPARE(site.crop_synonym_form().txtCropSynID->text(), QStringLiteral("9"));
    QCOMPARE(site.crop_synonym_form().txtCropSynDescription->toPlainText(),
             QStringLiteral("Small cobs"));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym),
             (QStringList{"Baby corn", "Corn", "Indian corn"}));

    // A blank choice, or one of another crop's synonyms, shows nothing.
    site.crop_synonym_form().cmbCropSynonym->setEditText("  ");
    // Index -1 makes the form look up by the edit text. A blank text finds nothing, and Bread
    // wheat is not among crop 1's synonyms, so neither choice shows anything or prompts.
    emit site.crop_synonym_form().cmbCropSynonym->activated(-1);
    site.crop_synonym_form().cmbCropSynonym->setEditText("Bread wheat");
    emit site.crop_synonym_form().cmbCropSynonym->activated(-1);
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    QCOMPARE(site.crop_synonym_form().txtCropSynID->text(), QStringLiteral("9"));
  }

  // A synonym whose crop is gone shows no crop, not the one shown before.
  void SynonymOfAMissingCrop() {
    // Points synonym 3 at crop 99, which does not exist, while the Maize display from synonym 1 is
    // still on screen.
    Site site;
    site.Run("UPDATE CropSynonym SET CropID = 99 WHERE CropSynonymID = 3");
    site.ShowSynonym("1");
    // The crop ID box shows 99 and the crop name box goes empty instead of keeping Maize.
    site.ShowSynonym("3");
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    QCOMPARE(site.SynonymBoxes(), (QStringList{"3", "99", "", "Bread wheat", "Scientific", "",
                                               "Bo, 2009-01-01 12:00:00", ""}));
    // The list is still rebuilt from the synonyms with CropID 99, which is Bread wheat alone.
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), QStringList{"Bread wheat"});
  }

  // Choosing a crop shows its first synonym by name; Wheat has only Bread wheat.
  void ChoosingACropShowsItsFirstSynonym() {
    Site site;
    site.Choose(site.crop_synonym_form().cmbCrop2, "Wheat");
    QCOMPARE(site.SynonymBoxes(), (QStringList{"3", "2", "Wheat", "Bread wheat", "Scientific", "",
                                               "Bo, 2009-01-01 12:00:00", ""}));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), QStringList{"Bread wheat"});

    // A crop without synonyms empties the synonym boxes: Update has no record to work on,
    // Add gives the crop its first synonym.
    site.Choose(site.crop_synonym_form().cmbCrop2, "Rice");
    QCOMPARE(site.SynonymBoxes(), (QStringList{"", "3", "Rice", "", "", "", "", ""}));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), QStringList());
    QCOMPARE(site.prompter().TakeTexts(), QStringList());

    // Type a new synonym for Rice, with the synonym ID box left empty by the crop choice.
    site.crop_synonym_form().cmbCropSynonym->setEditText("Paddy");
    site.crop_synonym_form().cmbCropSynType->setEditText("Common");
    // Update needs a synonym ID, so it fails with two messages. Add needs none and gives Rice its
    // first synonym.
    site.Click("cmdUpdate1");
    QCOMPARE(site.prompter().TakeTexts(),
             (QStringList{"No Crop Synonym ID is given", kUpdateFailure}));
    site.Click("cmdAdd1");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Crop Synonym 'Paddy' succesfully added!"});
    QCOMPARE(site.Count("CropSynonym", "CropID = 3 AND CropSynonym = 'Paddy'"), 1);
    // An add writes no Change rows; those come only from updates.
    QCOMPARE(site.Count("Change"), 0);
  }

  // Each row types a search text in the crop box. An empty crop_id means the search must fail with
  // a message quoting the trimmed text.
  void FreeSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crop_id");
    QTest::addColumn<QString>("crop_name");
    QTest::newRow("whole name, other case") << "  MAIZE "
                                            << "1"
                                            << "Maize";
    QTest::newRow("whole synonym, other case") << "bread WHEAT"
                                               << "2"
                                               << "Wheat";
    // "orn" is in Maize's synonym Corn and in the name Popcorn; a match in a name wins, giving
    // crop 4.
    QTest::newRow("part of a name before part of a synonym") << "orn"
                                                             << "4"
                                                             << "Popcorn";
    QTest::newRow("part of a synonym") << "ndian"
                                       << "1"
                                       << "Maize";
    QTest::newRow("whole name with apostrophe") << "o'hara"
                                                << "5"
                                                << "O'Hara";
    QTest::newRow("part with apostrophe") << "'Har"
                                          << "5"
                                          << "O'Hara";
    // Percent and underscore are matched as plain characters, so "100%" finds the synonym "100%
    // rye" of Rye.
    QTest::newRow("percent sign, literally") << "100%"
                                             << "7"
                                             << "Rye";
    QTest::newRow("underscore, literally") << "_rye"
                                           << "7"
                                           << "Rye";
    QTest::newRow("non-ASCII part") << "ïs dou"
                                    << "6"
                                    << "Maïs doux";
    // If % or _ acted as LIKE wildcards these would match Maize; both must fail.
    QTest::newRow("percent sign is no wildcard") << "Ma%ze"
                                                 << ""
                                                 << "";
    QTest::newRow("underscore is no wildcard") << "M_ize"
                                               << ""
                                               << "";
    // A lone backslash must match nothing and must not disturb the search.
    QTest::newRow("backslash") << "\\"
                               << ""
                               << "";
    QTest::newRow("nothing like it") << "Barley"
                                     << ""
                                     << "";
  }

  // On failure the crop ID box is left empty; on success it holds the found crop's ID next to its
  // name.
  void FreeSearch() {
    QFETCH(QString, text);
    QFETCH(QString, crop_id);
    QFETCH(QString, crop_name);
    Site site;
    site.crop_synonym_form().cmbCrop2->setEditText(text);
    site.Click("cmdSearchCrop2");
    if (crop_id.isEmpty()) {
      QCOMPARE(site.prompter().TakeTexts(),
               QStringList{"Could not find the crop string '" + text.trimmed() + "'"});
      QCOMPARE(site.crop_synonym_form().txtCropID2->text(), QString());
      return;
    }
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    QCOMPARE(site.crop_synonym_form().txtCropID2->text(), crop_id);
    QCOMPARE(site.crop_synonym_form().cmbCrop2->currentText(), crop_name);
  }

  // Among several synonyms that hold the text, the first by name wins, whatever order the
  // store keeps them in.
  void FreeSearchTakesTheFirstSynonymByName() {
    // Zizania grain (ID 6, Rice) is stored before Einkorn grain (ID 7, Wheat). Both hold "n grai",
    // and Einkorn comes first by name, so Wheat must win.
    Site site;
    site.AddSynonym(6, 3, "Zizania grain", "Common", "", {"", 0, 0});
    site.AddSynonym(7, 2, "Einkorn grain", "Common", "", {"", 0, 0});
    site.crop_synonym_form().cmbCrop2->setEditText("n grai");
    site.Click("cmdSearchCrop2");
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    QCOMPARE(site.crop_synonym_form().txtCropID2->text(), QStringLiteral("2"));
    QCOMPARE(site.crop_synonym_form().cmbCrop2->currentText(), QStringLiteral("Wheat"));
  }

  // An all-blank crop text is refused before any search, and focus moves to the crop box.
  void FreeSearchNeedsAText() {
    Site site;
    QVERIFY(site.Activate());
    site.ParkFocus();
    site.crop_synonym_form().cmbCrop2->setEditText("   ");
    site.Click("cmdSearchCrop2");
    QCOMPARE(site.prompter().TakeTexts(), QStringList{"Please fill out the Crop name field"});
    QVERIFY(site.HasFocus(site.crop_synonym_form().cmbCrop2));
  }

  // The checks Add and Update share, then those only Add makes; nothing is written.
  void RefusedInput_data() {
    // Focus names the widget that must hold focus after the refusal; an empty name skips that
    // check.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Lengths around the limits: 50 letters pass the crop length check and 51 fail, while 31 type
    // letters exceed the 30 allowed.
    const QString name51 = QString(51, u'n');
    const QString name50 = QString(50, u'n');
    const QString type31 = QString(31, u't');
    for (const char* button : {"cmdAdd1", "cmdUpdate1"}) {
      // Each row starts with the button name and is labelled "button: case", so the seven shared
      // checks run once for Add and once for Update.
      const auto row = [&](const char* name) -> QTestData& {
        return QTest::addRow("%s: %s", button, name) << QString::fromLatin1(button);
      };
      row("no crop") << ""
                     << "Sweet corn"
                     << "Common"
                     << "Please fill out the Crop Name field"
                     << "cmbCrop2";
      row("blank crop") << "   "
                        << "Sweet corn"
                        << "Common"
                        << "Please fill out the Crop Name field"
                        << "cmbCrop2";
      // Blanks are trimmed before the length is checked, so padding alone does not push a name
      // over 50.
      row("crop of 51") << " " + name51 + " "
                        << "Sweet corn"
                        << "Common"
                        << "Crop Name can't be longer than 50 letters"
                        << "cmbCrop2";
      row("no synonym") << "Maize"
                        << ""
                        << "Common"
                        << "Please fill out the Crop Synonym field"
                        << "cmbCropSynonym";
      row("blank synonym") << "Maize"
                           << "  "
                           << "Common"
                           << "Please fill out the Crop Synonym field"
                           << "cmbCropSynonym";
      row("no type") << "Maize"
                     << "Sweet corn"
                     << " "
                     << "Please fill out the Crop Synonym Type field"
                     << "cmbCropSynType";
      row("type of 31") << "Maize"
                        << "Sweet corn"
                        << "  " + type31 + "  "
                        << "Crop Synonym Type can't be longer than 30 letters"
                        << "cmbCropSynType";
    }
    // 50 letters after trimming pass the length check and reach the existence lookup, which quotes
    // the trimmed name.
    QTest::newRow("cmdAdd1: crop of 50 that does not exist")
        << "cmdAdd1"
        << "  " + name50 + "  "
        << "Sweet corn"
        << "Common"
        << "The Crop Name '" + name50 + "' does not exist"
        << "cmbCrop2";
    QTest::newRow("cmdAdd1: unknown crop") << "cmdAdd1"
                                           << "Sorghum"
                                           << "Sweet corn"
                                           << "Common"
                                           << "The Crop Name 'Sorghum' does not exist"
                                           << "cmbCrop2";
    // The duplicate check ignores letter case and trims: " CORN " on maize matches the existing
    // Corn.
    QTest::newRow("cmdAdd1: twin in other letter case")
        << "cmdAdd1"
        << "maize"
        << " CORN "
        << "Common"
        << "The Crop Synonym 'CORN' already exists, you can't add it again"
        << "";
    // An underscore in the synonym is compared as a plain character and still finds its exact
    // twin.
    QTest::newRow("cmdAdd1: twin with an underscore")
        << "cmdAdd1"
        << "Rye"
        << "Winter_rye"
        << "Trade"
        << "The Crop Synonym 'Winter_rye' already exists, you can't add it again"
        << "";
  }

  // Shows synonym 1 first, so Update would have a valid ID if the input checks let it through.
  void RefusedInput() {
    QFETCH(QString, button);
    QFETCH(QString, crop);
    QFETCH(QString, synonym);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Site site;
    QVERIFY(site.Activate());
    site.ShowSynonym("1");
    // A snapshot of every synonym row, compared afterwards to prove the refusal wrote nothing.
    const QStringList before = site.Rows("SELECT * FROM CropSynonym ORDER BY CropSynonymID");
    site.crop_synonym_form().cmbCrop2->setEditText(crop);
    site.crop_synonym_form().cmbCropSynonym->setEditText(synonym);
    site.crop_synonym_form().cmbCropSynType->setEditText(type);
    site.ParkFocus();
    site.Click(button);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    // findChild looks the expected widget up by the object name given in the data row.
    if (!focus.isEmpty()) QVERIFY(site.HasFocus(site.window().findChild<QWidget*>(focus)));
    QCOMPARE(site.Rows("SELECT * FROM CropSynonym ORDER BY CropSynonymID"), before);
    QCOMPARE(site.Count("Change"), 0);
  }

  void AddWritesTheRow_data() {
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<int>("crop_id");
    QTest::addColumn<QStringList>("stored");  // synonym, type, comments
    QTest::newRow("blanks trimmed") << "  Maize "
                                    << "  Sweet corn "
                                    << " Common  "
                                    << "  sweet \n"
                                    << 1 << QStringList{"Sweet corn", "Common", "sweet"};
    // Corn already belongs to Maize but is accepted for Wheat, so duplicates are only looked for
    // within one crop; the crop name is matched ignoring case.
    QTest::newRow("a synonym another crop has") << "wheat"
                                                << "Corn"
                                                << "Common"
                                                << "" << 2 << QStringList{"Corn", "Common", ""};
    QTest::newRow("apostrophes") << "O'Hara"
                                 << "Farmer's pick"
                                 << "Grower's"
                                 << "It's 'old'" << 5
                                 << QStringList{"Farmer's pick", "Grower's", "It's 'old'"};
    QTest::newRow("wildcards") << "Maize"
                               << "100%_mais"
                               << "50% _x_"
                               << "a%b_c\\d" << 1
                               << QStringList{"100%_mais", "50% _x_", "a%b_c\\d"};
    QTest::newRow("non-ASCII") << "Maïs doux"
                               << "Süßmais 玉米"
                               << "Régional"
                               << "Çok — ёлка" << 6
                               << QStringList{"Süßmais 玉米", "Régional", "Çok — ёлка"};
    // Crop 8, inserted by the test with 50 'c' letters, is found after trimming, and a 30-letter
    // type is stored whole.
    QTest::newRow("type of 30 and crop of 50 after trimming")
        << "  " + QString(50, u'c') + "  "
        << "Long"
        << "  " + QString(30, u't') + "  "
        << "" << 8 << QStringList{"Long", QString(30, u't'), ""};
  }

  // Every add here lands as ID 6, the next after the five seeded synonyms.
  void AddWritesTheRow() {
    QFETCH(QString, crop);
    QFETCH(QString, synonym);
    QFETCH(QString, type);
    QFETCH(QString, comments);
    QFETCH(int, crop_id);
    QFETCH(QStringList, stored);
    Site site;
    // Crop 8 with a 50-letter name exists only for the boundary row; the other rows ignore it.
    site.InsertRow("Crop",
                   {8, Guid(108), QString(50, u'c'), QString(), QString(), QString(), QString(),
                    QString(), QStringLiteral("Bo"), 20090101, 120000, QStringLiteral(""), 0, 0});
    site.ShowSynonym("2");  // a changed record, so the Changed By box has something to lose
    site.crop_synonym_form().cmbCrop2->setEditText(crop);
    site.crop_synonym_form().cmbCropSynonym->setEditText(synonym);
    site.crop_synonym_form().cmbCropSynType->setEditText(type);
    site.crop_synonym_form().txtCropSynDescription->setPlainText(comments);
    site.Click("cmdAdd1");

    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Crop Synonym '" + stored[0] + "' succesfully added!"});
    // Rows for one ID: exactly one string is expected, holding all twelve columns joined by '|'.
    const QStringList row = site.SynonymRow(6);
    QCOMPARE(row.size(), 1);
    QStringList columns = row[0].split(u'|');
    // The new GUID must be upper-case hex in 8-4-4-16 groups; it is then replaced by "guid" so the
    // rest compares exactly.
    QVERIFY2(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{16}$")
                 .match(columns[1])
                 .hasMatch(),
             qPrintable(columns[1]));
    columns[1] = "guid";
    // Added by Ann with the clock's integers; the changed-by columns start as "", 0, 0.
    QCOMPARE(columns, (QStringList{"6", "guid", QString::number(crop_id), stored[0], stored[1],
                                   stored[2], "Ann", "20100210", "93005", "", "0", "0"}));
    QCOMPARE(site.crop_synonym_form().txtCropSynID->text(), QStringLiteral("6"));
    QCOMPARE(site.crop_synonym_form().txtCropID2->text(), QString::number(crop_id));
    // The form shows the new record's own stamps, clearing the changed stamp that synonym 2 showed
    // before.
    QCOMPARE(site.crop_synonym_form().txtCropSynAdded->text(), kAnnStamp);
    QCOMPARE(site.crop_synonym_form().txtCropSynChanged->text(), QString());
    // The new ID joins the history after the shown one; an add writes no Change or ReplacedGUID
    // rows.
    QCOMPARE(site.History(RecordKind::kCropSynonym), (QStringList{"2", "6"}));
    QCOMPARE(site.Count("Change"), 0);
    QCOMPARE(site.Count("ReplacedGUID"), 0);
  }

  // The type list learns a new type at its next refresh, not from the add itself.
  void NewTypeWaitsForTheNextRefresh() {
    // The seeded types, sorted by name.
    Site site;
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynType),
             (QStringList{"Common", "Scientific", "Trade"}));
    site.crop_synonym_form().cmbCrop2->setEditText("Rice");
    site.crop_synonym_form().cmbCropSynonym->setEditText("Paddy");
    site.crop_synonym_form().cmbCropSynType->setEditText("Local");
    site.Click("cmdAdd1");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Crop Synonym 'Paddy' succesfully added!"});
    // After the add the type list still lacks Local, and the synonym list is empty.
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynType),
             (QStringList{"Common", "Scientific", "Trade"}));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), QStringList());
    // A refill reads the stored types again, and Local appears in sorted place while the edit text
    // stays on it.
    site.window().fillers().FillCropSynonymTypes();
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynType),
             (QStringList{"Common", "Local", "Scientific", "Trade"}));
    QCOMPARE(site.crop_synonym_form().cmbCropSynType->currentText(), QStringLiteral("Local"));
  }

  // Changes lists the expected Change rows as Field|From_|To_; the test adds the table, GUID, ID
  // and stamp to each.
  void UpdateWritesChangeRows_data() {
    QTest::addColumn<QString>("crop_id");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QStringList>("changes");  // Field|From_|To_, in the order written
    QTest::addColumn<QString>("crop_shown");
    QTest::newRow("nothing changed") << " 1 "
                                     << " Corn "
                                     << "Common "
                                     << "Grown widely\n"
                                     << QStringList{} << "Maize";
    // The crop ID is compared as a number, so "001" equals 1 and writes no change.
    QTest::newRow("leading zeros name the same crop") << "001"
                                                      << "Corn"
                                                      << "Common"
                                                      << "Grown widely" << QStringList{} << "Maize";
    // A change in letter case alone counts and writes a change row.
    QTest::newRow("letter case only")
        << "1"
        << "CORN"
        << "Common"
        << "Grown widely" << QStringList{"CropSynonym|Corn|CORN"} << "Maize";
    QTest::newRow("moved to another crop")
        << " 2 "
        << "Corn"
        << "Common"
        << "Grown widely" << QStringList{"CropID|1|2"} << "Wheat";
    QTest::newRow("every column") << "7"
                                  << "Rye's 100%_corn"
                                  << "Régional"
                                  << "Süß"
                                  << QStringList{"CropID|1|7", "CropSynonym|Corn|Rye's 100%_corn",
                                                 "Type|Common|Régional",
                                                 "Description|Grown widely|Süß"}
                                  << "Rye";
    // 300 'a' letters with a 'b' at index 99. The expected From_ and To_ are the 32 characters
    // from index 83, which hold the changed letter sixteen characters in.
    const QString old_text = QString(300, u'a');
    QString new_text = old_text;
    new_text[99] = u'b';
    QTest::newRow("long comments keep an excerpt")
        << "1"
        << "Corn"
        << "Common" << new_text
        << QStringList{"Description|" + old_text.mid(83, 32) + "|" + new_text.mid(83, 32)}
        << "Maize";
  }

  // Update compares the trimmed boxes with the stored row and writes one Change row per field that
  // differs.
  void UpdateWritesChangeRows() {
    QFETCH(QString, crop_id);
    QFETCH(QString, synonym);
    QFETCH(QString, type);
    QFETCH(QString, comments);
    QFETCH(QStringList, changes);
    QFETCH(QString, crop_shown);
    Site site;
    // Only the long-comments row is over 255 letters; it stores the 300 'a' letters first so the
    // update has that as its old text.
    if (comments.size() > 255) {
      site.Run("UPDATE CropSynonym SET Description = ? WHERE CropSynonymID = 1",
               {QString(300, u'a')});
    }
    site.ShowSynonym("1");
    site.crop_synonym_form().txtCropID2->setText(crop_id);
    site.crop_synonym_form().cmbCropSynonym->setEditText(synonym);
    site.crop_synonym_form().cmbCropSynType->setEditText(type);
    site.crop_synonym_form().txtCropSynDescription->setPlainText(comments);
    site.Click("cmdUpdate1");

    QStringList expected;
    for (const QString& change : changes) {
      // Every Change row names the CropSynonym table, synonym 1's GUID and ID, and Ann's stamp.
      expected << "CropSynonym|" + change + "|" + Guid(1) + "|1|Ann|20100210|93005";
    }
    QCOMPARE(site.Rows("SELECT Table_, Field, From_, To_, ChangeOfGUID, ChangeOfID, ChangeUser, "
                       "ChangeDate, ChangeTime FROM Change ORDER BY ChangeID"),
             expected);
    // The row count check catches extra rows that the ordered comparison above would also show,
    // but states the count plainly.
    QCOMPARE(site.Rows("SELECT ChangeID FROM Change ORDER BY ChangeID").size(), changes.size());
    QCOMPARE(site.crop_synonym_form().cmbCrop2->currentText(), crop_shown);
    // When nothing differs there is no message, the Changed box stays empty and the stored
    // changed-by columns keep "", 0, 0.
    if (changes.isEmpty()) {
      QCOMPARE(site.prompter().TakeTexts(), QStringList());
      QCOMPARE(site.crop_synonym_form().txtCropSynChanged->text(), QString());
      QCOMPARE(site.Rows("SELECT ChangedByUser, ChangedByDate, ChangedByTime FROM CropSynonym "
                         "WHERE CropSynonymID = 1"),
               QStringList{"|0|0"});
      return;
    }
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"CropSynonym '" + synonym.trimmed() + "' succesfully updated"});
    QCOMPARE(site.crop_synonym_form().txtCropSynChanged->text(), kAnnStamp);
    // Converting through toInt gives the stored form of the typed crop ID, so " 2 " gives "2".
    const QString stored_crop = QString::number(crop_id.trimmed().toInt());
    QCOMPARE(site.Rows("SELECT CropID, CropSynonym, Type, Description, ChangedByUser, "
                       "ChangedByDate, ChangedByTime FROM CropSynonym WHERE CropSynonymID = 1"),
             QStringList{stored_crop + "|" + synonym.trimmed() + "|" + type.trimmed() + "|" +
                         comments.trimmed() + "|Ann|20100210|93005"});
  }

  // Whatever names no record, or would point the synonym at no crop, ends on the failure
  // path and writes nothing.
  void UpdateFailures_data() {
    // Deleted_meanwhile removes synonym 1 after it is shown, so a valid displayed ID names a row
    // that is gone.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("crop_id");
    QTest::addColumn<bool>("deleted_meanwhile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no ID") << ""
                           << "1" << false << "No Crop Synonym ID is given";
    QTest::newRow("digits then letters")
        << "12abc"
        << "1" << false << "The Crop Synonym ID '12abc' is not a number";
    QTest::newRow("negative") << "-3"
                              << "1" << false << "The Crop Synonym ID '-3' is not a number";
    QTest::newRow("exponent") << "1e3"
                              << "1" << false << "The Crop Synonym ID '1e3' is not a number";
    // An ID beyond what a record can hold is refused with its own message before any lookup.
    QTest::newRow("too large") << "99999999999"
                               << "1" << false << "The ID 99999999999 is too large for a record";
    QTest::newRow("unknown") << "42"
                             << "1" << false << "The CropSynonym record no longer exists";
    // The same message as an unknown ID: the record is looked up at write time, not trusted from
    // the display.
    QTest::newRow("deleted meanwhile") << "1"
                                       << "1" << true << "The CropSynonym record no longer exists";
    QTest::newRow("no crop ID") << " 1 "
                                << "" << false << "No Crop ID is given";
    QTest::newRow("crop ID with letters")
        << "1"
        << "12abc" << false << "The Crop ID '12abc' is not a number";
    QTest::newRow("negative crop ID") << "1"
                                      << "-3" << false << "The Crop ID '-3' is not a number";
    QTest::newRow("crop ID as exponent") << "1"
                                         << "1e3" << false << "The Crop ID '1e3' is not a number";
    QTest::newRow("crop ID too large")
        << "1"
        << "99999999999" << false << "There is no Crop with Crop ID 99999999999";
    QTest::newRow("crop that is not there") << "1"
                                            << "99" << false << "There is no Crop with Crop ID 99";
  }

  // Each case queues its reason and then the generic update failure, leaves every row and the
  // Change table as they were, and keeps the Changed box empty.
  void UpdateFailures() {
    QFETCH(QString, id);
    QFETCH(QString, crop_id);
    QFETCH(bool, deleted_meanwhile);
    QFETCH(QString, reason);
    Site site;
    site.ShowSynonym("1");
    // The snapshot is taken after this delete, so it matches the store the update faces.
    if (deleted_meanwhile) site.Run("DELETE FROM CropSynonym WHERE CropSynonymID = 1");
    const QStringList before = site.Rows("SELECT * FROM CropSynonym ORDER BY CropSynonymID");
    site.crop_synonym_form().txtCropSynID->setText(id);
    site.crop_synonym_form().txtCropID2->setText(crop_id);
    site.crop_synonym_form().cmbCropSynonym->setEditText("Sweet corn");
    site.Click("cmdUpdate1");
    QCOMPARE(site.prompter().TakeTexts(), (QStringList{reason, kUpdateFailure}));
    QCOMPARE(site.Rows("SELECT * FROM CropSynonym ORDER BY CropSynonymID"), before);
    QCOMPARE(site.Count("Change"), 0);
    QCOMPARE(site.crop_synonym_form().txtCropSynChanged->text(), QString());
  }

  // Deleted is the ID that must be gone afterwards; 0 means nothing may be removed.
  void Delete_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("deleted_meanwhile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("deleted");
    // Parse failures queue two messages, the reason and then the generic delete failure.
    const auto not_a_number = [](const QString& id) {
      return QStringList{"The Crop Synonym ID '" + id + "' is not a number", kDeleteFailure};
    };
    // A blank ID gives only the fill-out prompt and sends focus to the ID box.
    QTest::newRow("no ID") << " " << false
                           << QStringList{"Please fill out the Crop Synonym ID field"} << 0;
    QTest::newRow("digits then letters") << "12abc" << false << not_a_number("12abc") << 0;
    QTest::newRow("negative") << "-3" << false << not_a_number("-3") << 0;
    QTest::newRow("exponent") << "1e3" << false << not_a_number("1e3") << 0;
    // Unknown, too large and deleted IDs all give one not-found message and no generic failure
    // line.
    QTest::newRow("too large")
        << "99999999999" << false
        << QStringList{"The CropSynonym with ID 99999999999 doesn't exist, you can't delete it"}
        << 0;
    QTest::newRow("unknown")
        << "42" << false
        << QStringList{"The CropSynonym with ID 42 doesn't exist, you can't delete it"} << 0;
    QTest::newRow("deleted meanwhile")
        << "2" << true
        << QStringList{"The CropSynonym with ID 2 doesn't exist, you can't delete it"} << 0;
    QTest::newRow("blanks around")
        << " 2 " << false << QStringList{"Crop Synonym 'Indian corn' successfully deleted!"} << 2;
  }

  // Shows synonyms 1 and 2 so history holds both and the list shows Maize's synonyms with Indian
  // corn current.
  void Delete() {
    QFETCH(QString, id);
    QFETCH(bool, deleted_meanwhile);
    QFETCH(QStringList, messages);
    QFETCH(int, deleted);
    Site site;
    QVERIFY(site.Activate());
    site.ShowSynonym("1");
    site.ShowSynonym("2");
    if (deleted_meanwhile) site.Run("DELETE FROM CropSynonym WHERE CropSynonymID = 2");
    const qint64 synonyms = site.Count("CropSynonym");
    site.crop_synonym_form().txtCropSynID->setText(id);
    site.ParkFocus();
    site.Click("cmdDelete1");
    QCOMPARE(site.prompter().TakeTexts(), messages);
    QCOMPARE(site.Count("Change"), 0);
    // On any refusal the row count and the shown synonym stay as they were, and no ReplacedGUID
    // row appears.
    if (!deleted) {
      if (id.trimmed().isEmpty()) QVERIFY(site.HasFocus(site.crop_synonym_form().txtCropSynID));
      QCOMPARE(site.Count("CropSynonym"), synonyms);
      QCOMPARE(site.Count("ReplacedGUID"), 0);
      QCOMPARE(site.crop_synonym_form().cmbCropSynonym->currentText(),
               QStringLiteral("Indian corn"));
      return;
    }
    QCOMPARE(site.SynonymRow(deleted), QStringList());
    QCOMPARE(site.Count("CropSynonym"), synonyms - 1);
    // A delete records the synonym's GUID twice with the table name and Ann's stamp.
    QCOMPARE(site.Rows("SELECT * FROM ReplacedGUID"),
             QStringList{Guid(2) + "|" + Guid(2) + "|CropSynonym|Ann|20100210|93005"});
    // The deleted ID leaves the history, every synonym box is emptied and the list is cleared.
    QCOMPARE(site.History(RecordKind::kCropSynonym), QStringList{"1"});
    QCOMPARE(site.SynonymBoxes(), QStringList(8, QString()));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), QStringList());
  }

  // A record that disappears between the audit row and the statement it describes: the
  // operation fails and the audit row goes with it.
  void VanishingRecordLeavesNoAuditRow_data() {
    // Pairs each button with the audit table it writes to before touching CropSynonym.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("audit_table");
    QTest::addColumn<QString>("failure");
    QTest::newRow("update") << "cmdUpdate1"
                            << "Change" << kUpdateFailure;
    QTest::newRow("delete") << "cmdDelete1"
                            << "ReplacedGUID" << kDeleteFailure;
  }

  // The trigger deletes synonym 1 as soon as the audit row is inserted, so the following update or
  // delete finds no record.
  void VanishingRecordLeavesNoAuditRow() {
    QFETCH(QString, button);
    QFETCH(QString, audit_table);
    QFETCH(QString, failure);
    Site site;
    site.ShowSynonym("1");
    const QStringList before = site.Rows("SELECT * FROM CropSynonym ORDER BY CropSynonymID");
    // The trigger is created after the snapshot, and the snapshot must still match afterwards.
    // That holds only if the trigger's delete is undone along with the audit row.
    site.Run(QStringLiteral("CREATE TRIGGER vanish AFTER INSERT ON %1 BEGIN "
                            "DELETE FROM CropSynonym WHERE CropSynonymID = 1; END")
                 .arg(audit_table));
    site.crop_synonym_form().cmbCropSynonym->setEditText("Sweet corn");
    site.Click(button);
    QCOMPARE(site.prompter().TakeTexts(),
             (QStringList{"The CropSynonym record no longer exists", failure}));
    // No audit row survives the failed operation.
    QCOMPARE(site.Count(audit_table), 0);
    QCOMPARE(site.Rows("SELECT * FROM CropSynonym ORDER BY CropSynonymID"), before);
    QCOMPARE(site.History(RecordKind::kCropSynonym), QStringList{"1"});
  }

  // Next with no shown record reads the empty ID box and gives the fill-out prompt.
  void PrevAndNextWalkTheShownSynonyms() {
    Site site;
    site.Click("cmdNext1");
    QCOMPARE(site.prompter().TakeTexts(), QStringList{"Please fill out the ID field"});
    // Showing 3 a second time leaves the history at 1, 3, 2 without a duplicate entry.
    for (const char* id : {"1", "3", "2", "3"}) site.ShowSynonym(id);
    QCOMPARE(site.History(RecordKind::kCropSynonym), (QStringList{"1", "3", "2"}));
    QStringList walked;
    // Three Prev clicks then three Next clicks; each step records the shown ID and crop.
    for (const char* button :
         {"cmdPrev1", "cmdPrev1", "cmdPrev1", "cmdNext1", "cmdNext1", "cmdNext1"}) {
      site.Click(button);
      walked << site.crop_synonym_form().txtCropSynID->text() + ":" +
                    site.crop_synonym_form().cmbCrop2->currentText();
    }
    // Prev goes from the end to 3 and then 1 and stays on 1. Next goes to 3, then 2, and stays on
    // 2.
    QCOMPARE(walked,
             (QStringList{"3:Wheat", "1:Maize", "1:Maize", "3:Wheat", "2:Maize", "2:Maize"}));
    QCOMPARE(site.Items(site.crop_synonym_form().cmbCropSynonym), kMaizeSynonyms);
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
  }
};

// QTEST_MAIN supplies main, which builds the application object and runs every private slot in
// this class.
QTEST_MAIN(TestCropSynonymTab)
#include "tst_crop_synonym_tab.moc"
