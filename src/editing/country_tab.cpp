#include "editing/country_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/session.h"
#include "editing/flag_zip.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"
#include "ui_tabCountry.h"

namespace tolvane::editing {
namespace {

const QString kCountry = QStringLiteral("Country");
const QString kRegion = QStringLiteral("Region");
const QString kFillName = QStringLiteral("Please fill out the Country name field");
const QString kFillIso2 = QStringLiteral("Please fill out the ISO 2 letter code");
const QString kFillIso3 = QStringLiteral("Please fill out the ISO 3 letter code");
const QString kAddFailed = QStringLiteral("Could not add this country as a new country");
const QString kUpdateFailed = QStringLiteral("Could not update this country information");
const QString kDeleteFailed = QStringLiteral("Could not delete this country");

const store::Table& CountryTable() { return *store::FindTable(kCountry); }

// "Country = ?" as the store compares names: without regard to letter case.
QString NameIs(const store::Connection& main, const QString& column = kCountry) {
  return store::EqualsText(column, main.dialect());
}

void Vanished(store::Connection& main) {
  if (main.Errors().empty()) {
    main.AddError(store::StoreError::Own(QStringLiteral("The Country record no longer exists")));
  }
}

}  // namespace

CountryTab::CountryTab(shell::FrmMain& window)
    : EditingTab(window, shell::kCountryTab), form_(MakeForm<Ui::tabCountry>()) {
  Ui::tabCountry& form = this->form();
  window.ConnectFrame(shell::kCountryTab, {form.cmdAdd2, form.cmdUpdate2, form.cmdDelete2,
                                           form.cmdClear2, form.cmdPrev2, form.cmdNext2});
  fillers().boxes().country = form.cmbCountry;
  fillers().boxes().region = form.cmbRegion;
  // No country yet, so no flag.
  form.picFlag0->hide();
  form.txtISO2->setMaxLength(kMaxIso2Length);
  form.txtISO3->setMaxLength(kMaxIso3Length);
  connect(form.cmbCountry, &QComboBox::activated, this,
          [this] { WithClickGuardDown([this] { ShowCountry(); }); });
  connect(form.cmdSearchCountry, &QPushButton::clicked, this, &CountryTab::SearchCountry);
  connect(form.cmdSearchISO2, &QPushButton::clicked, this, &CountryTab::SearchISO2);
  connect(form.cmdSearchISO3, &QPushButton::clicked, this, &CountryTab::SearchISO3);
}

CountryTab::~CountryTab() = default;

void CountryTab::Clear() {
  Ui::tabCountry& form = this->form();
  EmptyBoxes({form.cmbCountry, form.txtISO2, form.txtISO3, form.cmbRegion, form.txtCountryAdded,
              form.txtCountryChanged});
  form.picFlag0->hide();
}

QLineEdit* CountryTab::KeyBox() { return form().cmbCountry->lineEdit(); }

void CountryTab::ShowFlag() {
  DisplayFlag(session().folders().program, form().txtISO2->text(), *form().picFlag0, prompter());
}

void CountryTab::ShowCountry() {
  Ui::tabCountry& form = this->form();
  store::Connection& main = this->main();
  const QString text = form.cmbCountry->currentText();
  {
    store::Query query(main, QStringLiteral("SELECT * FROM Country WHERE ") + NameIs(main));
    query.Bind(text.trimmed());
    if (!query.Exec() || !query.Next()) {
      if (!main.Errors().empty()) store::ReportMainErrors(prompter(), main);
      return;
    }
    form.txtISO2->setText(query.Raw(u"ISO_2"));
    form.txtISO3->setText(query.Raw(u"ISO_3"));
    form.cmbRegion->setEditText(query.Raw(u"Region"));
    form.txtCountryAdded->setText(store::MakeStampText(
        query.Raw(u"AddedByUser"), query.Number(u"AddedByDate"), query.Number(u"AddedByTime")));
    form.txtCountryChanged->setText(store::MakeStampText(query.Raw(u"ChangedByUser"),
                                                         query.Number(u"ChangedByDate"),
                                                         query.Number(u"ChangedByTime")));
  }
  ShowFlag();
  Remember(text.trimmed());
  shown_country_ = text;
}

void CountryTab::SearchCountry() {
  Ui::tabCountry& form = this->form();
  store::Connection& main = this->main();
  const QString text = form.cmbCountry->currentText().trimmed();
  if (text.isEmpty()) {
    Say(kFillName, form.cmbCountry);
    return;
  }
  QString found_name;
  {
    store::Query query(main, QStringLiteral("SELECT * FROM Country WHERE ") +
                                 store::LikeText(kCountry, main.dialect()));
    query.Bind(store::ContainsPattern(text));
    const bool found = query.Exec() && query.Next();
    if (!main.Errors().empty()) {
      store::ReportShowFailure(
          prompter(), main, QStringLiteral("Could not find the country string '") + text + u'\'');
      return;
    }
    if (!found) {
      // Nothing is shown, but Prev ID and Next ID can bring the text back later.
      Remember(text);
      return;
    }
    found_name = query.Text(kCountry);
  }
  form.cmbCountry->setEditText(found_name);
  ShowCountry();
  prompter().SetBusy(false);
}

void CountryTab::SearchISO2() {
  SearchCode(form().txtISO2, QStringLiteral("ISO_2"), kFillIso2,
             QStringLiteral("Could not find the ISO 2 letter code '"));
}

void CountryTab::SearchISO3() {
  SearchCode(form().txtISO3, QStringLiteral("ISO_3"), kFillIso3,
             QStringLiteral("Could not find the ISO 3 letter code '"));
}

void CountryTab::SearchCode(QLineEdit* box, const QString& column, const QString& empty_message,
                            const QString& not_found_start) {
  Ui::tabCountry& form = this->form();
  store::Connection& main = this->main();
  const QString code = box->text().trimmed();
  if (code.isEmpty()) {
    Say(empty_message, box);
    return;
  }
  bool found = false;
  QString found_name;
  {
    store::Query query(main, QStringLiteral("SELECT * FROM Country WHERE ") +
                                 NameIs(main, CountryTable().Find(column)->name));
    query.Bind(code);
    found = query.Exec() && query.Next();
    if (!main.Errors().empty()) {
      store::ReportShowFailure(prompter(), main, not_found_start + code + u'\'');
      return;
    }
    if (found) found_name = query.Text(kCountry);
  }
  if (found) {
    form.cmbCountry->setEditText(found_name);
    ShowCountry();
  }
  // An empty box names no country: it is not worth a place in the history.
  const QString shown = form.cmbCountry->currentText().trimmed();
  if (!shown.isEmpty()) Remember(shown);
}

bool CountryTab::CheckFields() {
  Ui::tabCountry& form = this->form();
  const QString name = form.cmbCountry->currentText().trimmed();
  if (name.isEmpty()) {
    Say(kFillName, form.cmbCountry);
    return false;
  }
  if (name.size() > kMaxCountryNameLength) {
    Say(QStringLiteral("Country name can't be longer than %1 letters").arg(kMaxCountryNameLength),
        form.cmbCountry);
    return false;
  }
  if (form.txtISO2->text().trimmed().isEmpty()) {
    Say(kFillIso2, form.txtISO2);
    return false;
  }
  if (form.txtISO3->text().trimmed().isEmpty()) {
    Say(kFillIso3, form.txtISO3);
    return false;
  }
  form.txtISO2->setText(form.txtISO2->text().toUpper());
  form.txtISO3->setText(form.txtISO3->text().toUpper());
  return true;
}

void CountryTab::AddCountry() {
  if (!CheckFields()) return;
  Ui::tabCountry& form = this->form();
  store::Connection& main = this->main();
  const QString name = form.cmbCountry->currentText().trimmed();
  {
    store::Query twin(main, QStringLiteral("SELECT Country FROM Country WHERE ") + NameIs(main));
    twin.Bind(name);
    const bool exists = twin.Exec() && twin.Next();
    if (!main.Errors().empty()) {
      store::ReportOperationFailure(prompter(), main, kAddFailed);
      return;
    }
    if (exists) {
      Say(QStringLiteral("The country '") + name +
          QStringLiteral("' already exists, you can't add it again"));
      return;
    }
  }
  const store::Stamps stamps = Audit().Now();
  if (!store::InsertRecord(main, CountryTable(),
                           {store::NewRecordGuid(), name, form.txtISO2->text().trimmed(),
                            form.txtISO3->text().trimmed(), form.cmbRegion->currentText().trimmed(),
                            UserName(), stamps.date, stamps.time, QString::fromLatin1(""), 0, 0})) {
    store::ReportOperationFailure(prompter(), main, kAddFailed);
    return;
  }
  fillers().FillCountryLists(kCountry);
  fillers().FillRegionList(kRegion);
  form.txtCountryAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
  form.txtCountryChanged->clear();
  ShowFlag();
  Remember(name);
  // The new country is the one on screen now, so an Update right after edits it.
  shown_country_ = form.cmbCountry->currentText();
  Say(QStringLiteral("The country '") + name + QStringLiteral("' succesfully added!"));
}

void CountryTab::UpdateCountry() {
  if (!CheckFields()) return;
  Ui::tabCountry& form = this->form();
  store::Connection& main = this->main();
  const QString name = form.cmbCountry->currentText().trimmed();
  const QString shown = shown_country_.trimmed();

  QString guid;
  {
    store::Query stored(main, QStringLiteral("SELECT * FROM Country WHERE ") + NameIs(main));
    stored.Bind(shown);
    if (!stored.Exec() || !stored.Next()) {
      Vanished(main);
      store::ReportOperationFailure(prompter(), main, kUpdateFailed);
      return;
    }
    guid = stored.Text(u"CountryGUID");
  }

  const bool rename = name != shown;
  if (rename) {
    // Two countries of one name would share their import requirements for good. A change
    // of letter case finds the country itself, which is no twin.
    store::Query twin(main,
                      QStringLiteral("SELECT CountryGUID FROM Country WHERE ") + NameIs(main));
    twin.Bind(name);
    bool taken = false;
    if (twin.Exec()) {
      while (twin.Next()) taken = taken || twin.Text(u"CountryGUID") != guid;
    }
    if (!main.Errors().empty()) {
      store::ReportOperationFailure(prompter(), main, kUpdateFailed);
      return;
    }
    if (taken) {
      Say(QStringLiteral("The country '") + name +
              QStringLiteral("' already exists, you can't give that name to another country"),
          form.cmbCountry);
      return;
    }
    prompter().SetBusy(false);
    if (!prompter().AskYesNo(QStringLiteral("This will change the country name from '") +
                                 shown_country_ + QStringLiteral("' to '") + name +
                                 QStringLiteral("', please confirm if you want to do that:"),
                             QStringLiteral("Confirm country name change"))) {
      return;
    }
  }

  // The rename, the import requirements that name the country, the other columns and every
  // audit row go in together or not at all.
  store::AuditTrail audit = Audit();
  store::UpdateOutcome outcome;
  const bool done = [&] {
    store::Transaction transaction(main);
    if (!transaction.Begun()) return false;
    if (rename) {
      if (!main.Run(QStringLiteral("UPDATE CropCountry SET Country = ? WHERE ") + NameIs(main),
                    {name, shown})) {
        return false;
      }
      const store::Stamps stamps = audit.Now();
      if (!audit.WriteChange({kCountry, kCountry, shown, name, guid, 0, name}, stamps)) {
        return false;
      }
      qint64 renamed = 0;
      if (!main.Run(QStringLiteral("UPDATE Country SET Country = ?, ChangedByUser = ?, "
                                   "ChangedByDate = ?, ChangedByTime = ? WHERE ") +
                        NameIs(main),
                    {name, UserName(), stamps.date, stamps.time, shown}, &renamed)) {
        return false;
      }
      if (renamed != 1) {
        Vanished(main);
        return false;
      }
    }
    outcome = store::UpdateChangedColumns(audit, main, CountryTable(), name,
                                          {{QStringLiteral("ISO_2"), form.txtISO2->text()},
                                           {QStringLiteral("ISO_3"), form.txtISO3->text()},
                                           {kRegion, form.cmbRegion->currentText()}});
    return outcome.ok && transaction.Commit();
  }();
  if (!done) {
    store::ReportOperationFailure(prompter(), main, kUpdateFailed);
    return;
  }

  if (outcome.changed.contains(kRegion)) fillers().FillRegionList(kRegion);
  if (rename || !outcome.changed.isEmpty()) {
    Say(QStringLiteral("Country '") + name + QStringLiteral("' succesfully updated"));
  }
  if (rename) fillers().FillCountryLists(kCountry);
  ShowCountry();
}

bool CountryTab::CheckIfCountryUsed(const QString& country) {
  store::Connection& main = this->main();
  store::Query query(main, QStringLiteral("SELECT * FROM CropCountry WHERE ") + NameIs(main));
  query.Bind(country.trimmed());
  const bool used = query.Exec() && query.Next();
  if (!main.Errors().empty()) {
    store::ReportMainErrors(prompter(), main);
    prompter().Message(QStringLiteral("Error in CheckIfCountryUsed routine for country '") +
                       country + QStringLiteral("' aborting delete functionality"));
    return true;
  }
  return used;
}

void CountryTab::DeleteCountry() {
  Ui::tabCountry& form = this->form();
  store::Connection& main = this->main();
  const QString name = form.cmbCountry->currentText().trimmed();
  if (name.isEmpty()) {
    Say(kFillName, form.cmbCountry);
    return;
  }
  QString stored_name;
  QString guid;
  {
    store::Query stored(main, QStringLiteral("SELECT * FROM Country WHERE ") + NameIs(main));
    stored.Bind(name);
    const bool found = stored.Exec() && stored.Next();
    if (!main.Errors().empty()) {
      store::ReportOperationFailure(prompter(), main, kDeleteFailed);
      return;
    }
    if (!found) {
      Say(QStringLiteral("The country '") + name +
          QStringLiteral("' doesn't exist, you can't delete it"));
      return;
    }
    stored_name = stored.Text(kCountry);
    guid = stored.Text(u"CountryGUID");
  }
  if (CheckIfCountryUsed(name)) {
    prompter().SetBusy(false);
    Say(QStringLiteral("The country '") + name +
        QStringLiteral("' has assigned data, so you can't delete it"));
    return;
  }
  if (!Audit().DeleteRecord({kCountry, guid, guid},
                            QStringLiteral("DELETE FROM Country WHERE ") + NameIs(main),
                            {stored_name})) {
    store::ReportOperationFailure(prompter(), main, kDeleteFailed);
    return;
  }
  fillers().FillCountryLists(kCountry);
  fillers().FillRegionList(kRegion);
  // The history holds names as they were shown: the stored one, or the one typed.
  Forget(stored_name);
  if (name != stored_name) Forget(name);
  Say(QStringLiteral("Country '") + name + QStringLiteral("' successfully deleted!"));
  window().Clear(shell::kCountryTab);
}

}  // namespace tolvane::editing
