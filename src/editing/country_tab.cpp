/*
 * Edits countries on the Country tab, where a country's name is its key. The constructor wires the
 * frame buttons, the three search buttons and the country list to the show, search, add, update
 * and delete methods, and each of these reads or writes through records::Countries on the main
 * connection. ShowCountry fills the boxes from the name in cmbCountry and keeps that name in
 * shown_country_. UpdateCountry uses shown_country_ as the stored key, so a typed name that
 * differs from it is treated as a rename. The searches turn part of a name or an ISO code into a
 * full name, put it into cmbCountry and then call ShowCountry.
 */
#include "editing/country_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/session.h"
#include "editing/flag_zip.h"
#include "records/countries.h"
#include "shell/list_fillers.h"
#include "store/columns.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"
#include "ui_tabCountry.h"

namespace tolvane::editing {
namespace {

// The longest text a country's column takes, from the table list. The codes are held to their
// size by their boxes; the name is the key that import requirements refer to.
int MaxLength(const QString& column) {
  // Both lookups are dereferenced without a check, so the Country table and the named column must
  // be in the table list.
  return store::FindTable(u"Country")->Find(column)->max_length;
}

// These are passed to the fillers as the names of the lists to refill; kRegion is also the column
// looked for in an update's changed set.
const QString kCountry = QStringLiteral("Country");
const QString kRegion = QStringLiteral("Region");
const QString kFillName = QStringLiteral("Please fill out the Country name field");
const QString kFillIso2 = QStringLiteral("Please fill out the ISO 2 letter code");
const QString kFillIso3 = QStringLiteral("Please fill out the ISO 3 letter code");
const QString kAddFailed = QStringLiteral("Could not add this country as a new country");
const QString kUpdateFailed = QStringLiteral("Could not update this country information");
const QString kDeleteFailed = QStringLiteral("Could not delete this country");

}  // namespace

// Registers cmbCountry and cmbRegion with the shared fillers so that list refills reach this tab.
// It also caps the code boxes at their column sizes and makes Enter in each search box press its
// search button.
CountryTab::CountryTab(shell::FrmMain& window)
    : EditingTab(window, shell::kCountryTab), form_(MakeForm<Ui::tabCountry>()) {
  Ui::tabCountry& form = this->form();
  window.ConnectFrame(shell::kCountryTab, {form.cmdAdd2, form.cmdUpdate2, form.cmdDelete2,
                                           form.cmdClear2, form.cmdPrev2, form.cmdNext2});
  fillers().boxes().country = form.cmbCountry;
  fillers().boxes().region = form.cmbRegion;
  // No country yet, so no flag.
  form.picFlag0->hide();
  form.txtISO2->setMaxLength(MaxLength(store::col::kIso2));
  form.txtISO3->setMaxLength(MaxLength(store::col::kIso3));
  SearchOnEnter({{form.cmbCountry, form.cmdSearchCountry},
                 {form.txtISO2, form.cmdSearchISO2},
                 {form.txtISO3, form.cmdSearchISO3}});
  TrackBoxes({form.txtISO2, form.txtISO3, form.cmbRegion});
  // Choosing an item from the list shows that country inside WithClickGuardDown.
  connect(form.cmbCountry, &QComboBox::activated, this,
          Guarded(nullptr, [this] { WithClickGuardDown([this] { ShowCountry(); }); }));
  connect(form.cmdSearchCountry, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { SearchCountry(); }));
  connect(form.cmdSearchISO2, &QPushButton::clicked, this,
          Guarded(form.txtISO2, [this] { SearchISO2(); }));
  connect(form.cmdSearchISO3, &QPushButton::clicked, this,
          Guarded(form.txtISO3, [this] { SearchISO3(); }));
}

CountryTab::~CountryTab() = default;

// Empties the stamp boxes as well, so nothing of the previous country stays on screen;
// shown_country_ is left as it was.
void CountryTab::Clear() {
  Ui::tabCountry& form = this->form();
  EmptyBoxes({form.cmbCountry, form.txtISO2, form.txtISO3, form.cmbRegion, form.txtCountryAdded,
              form.txtCountryChanged});
  form.picFlag0->hide();
}

// The key box is the editable line of cmbCountry, because countries have names and no IDs.
QLineEdit* CountryTab::KeyBox() { return form().cmbCountry->lineEdit(); }

void CountryTab::ShowFlag() {
  // The flag follows whatever ISO 2 code is in the box at the time, so it can differ from the
  // stored code.
  DisplayFlag(session().folders().program, form().txtISO2->text(), *form().picFlag0, prompter());
}

void CountryTab::ShowCountry() {
  Ui::tabCountry& form = this->form();
  const QString text = form.cmbCountry->currentText();
  const records::Lookup<records::Country> country = records::Countries(main()).Find(text);
  // A failed read reports the connection's errors. A name with no country returns with the boxes
  // and shown_country_ unchanged.
  if (country.failed()) return store::ReportMainErrors(prompter(), main());
  if (!country.found()) return;
  form.txtISO2->setText(country->iso2);
  form.txtISO3->setText(country->iso3);
  form.cmbRegion->setEditText(country->region);
  const records::RowStamps& stamps = country->stamps;
  form.txtCountryAdded->setText(
      store::MakeStampText(stamps.added_user, stamps.added_date, stamps.added_time));
  form.txtCountryChanged->setText(
      store::MakeStampText(stamps.changed_user, stamps.changed_date, stamps.changed_time));
  ShowFlag();
  Remember(text.trimmed());
  // The untrimmed text is kept here and the trimmed one goes to the history; UpdateCountry trims
  // it again before comparing.
  shown_country_ = text;
}

void CountryTab::SearchCountry() {
  Ui::tabCountry& form = this->form();
  const QString text = form.cmbCountry->currentText().trimmed();
  if (text.isEmpty()) {
    Warn(kFillName, form.cmbCountry);
    return;
  }
  const records::Lookup<records::Country> found =
      records::Countries(main()).FindFirstByPartialName(text);
  if (found.failed()) {
    store::ReportShowFailure(prompter(), main(),
                             QStringLiteral("Could not find the country string '") + text + u'\'');
    return;
  }
  // The search reached the store but matched nothing.
  if (!found.found()) {
    // Nothing is shown, but Prev ID and Next ID can bring the text back later.
    Remember(text);
    return;
  }
  // The full stored name replaces the typed part, because ShowCountry looks names up exactly.
  form.cmbCountry->setEditText(found->name);
  ShowCountry();
  prompter().SetBusy(false);
}

void CountryTab::SearchISO2() {
  SearchCode(form().txtISO2, &records::Countries::FindByIso2, kFillIso2,
             QStringLiteral("Could not find the ISO 2 letter code '"));
}

void CountryTab::SearchISO3() {
  SearchCode(form().txtISO3, &records::Countries::FindByIso3, kFillIso3,
             QStringLiteral("Could not find the ISO 3 letter code '"));
}

// Shared body of both code searches; lookup is the Countries member to call, e.g. SearchISO2
// passes FindByIso2 with its own two messages.
void CountryTab::SearchCode(QLineEdit* box, CodeLookup lookup, const QString& empty_message,
                            const QString& not_found_start) {
  Ui::tabCountry& form = this->form();
  const QString code = box->text().trimmed();
  if (code.isEmpty()) {
    Warn(empty_message, box);
    return;
  }
  records::Countries countries(main());
  // The member pointer is called on a Countries bound to the main connection.
  const records::Lookup<records::Country> found = (countries.*lookup)(code);
  if (found.failed()) {
    store::ReportShowFailure(prompter(), main(), not_found_start + code + u'\'');
    return;
  }
  // A code that matches no country leaves cmbCountry as it was, and whatever name it holds is
  // still remembered below.
  if (found.found()) {
    form.cmbCountry->setEditText(found->name);
    ShowCountry();
  }
  // An empty box names no country: it is not worth a place in the history.
  const QString shown = form.cmbCountry->currentText().trimmed();
  if (!shown.isEmpty()) Remember(shown);
}

// The checks stop at the first failure, which gets a warning and the focus. The codes are
// upper-cased only after every check passes, so a refused save leaves them as typed.
bool CountryTab::CheckFields() {
  Ui::tabCountry& form = this->form();
  const QString name = form.cmbCountry->currentText().trimmed();
  if (name.isEmpty()) {
    Warn(kFillName, form.cmbCountry);
    return false;
  }
  const int longest = MaxLength(store::col::kCountry);
  // The trimmed length counts, so surrounding spaces never push a name over the column size.
  if (name.size() > longest) {
    Warn(QStringLiteral("Country name can't be longer than %1 letters").arg(longest),
         form.cmbCountry);
    return false;
  }
  if (form.txtISO2->text().trimmed().isEmpty()) {
    Warn(kFillIso2, form.txtISO2);
    return false;
  }
  if (form.txtISO3->text().trimmed().isEmpty()) {
    Warn(kFillIso3, form.txtISO3);
    return false;
  }
  form.txtISO2->setText(form.txtISO2->text().toUpper());
  form.txtISO3->setText(form.txtISO3->text().toUpper());
  return true;
}

records::CountryValues CountryTab::ScreenValues() {
  Ui::tabCountry& form = this->form();
  // Only the name is trimmed. The codes are passed as in their boxes, already upper-cased by
  // CheckFields in both Add and Update.
  return {form.cmbCountry->currentText().trimmed(), form.txtISO2->text(), form.txtISO3->text(),
          form.cmbRegion->currentText()};
}

void CountryTab::AddCountry() {
  if (!CheckFields()) return;
  Ui::tabCountry& form = this->form();
  const records::CountryValues values = ScreenValues();
  store::AuditTrail audit = Audit();
  // kExists means the name is already stored; nothing is written then.
  const records::CountryAddition added = records::Countries(main()).Add(audit, values);
  switch (added.status) {
    case records::CountryAddition::Status::kFailed:
      store::ReportOperationFailure(prompter(), main(), kAddFailed);
      return;
    case records::CountryAddition::Status::kExists:
      Warn(QStringLiteral("The country '") + values.name +
           QStringLiteral("' already exists, you can't add it again"));
      return;
    case records::CountryAddition::Status::kAdded:
      break;
  }
  // Both lists are refilled, because the new country may name a region the region list lacks.
  fillers().FillCountryLists(kCountry);
  fillers().FillRegionList(kRegion);
  form.txtCountryAdded->setText(
      store::MakeStampText(UserName(), added.stamps.date, added.stamps.time));
  form.txtCountryChanged->clear();
  ShowFlag();
  Remember(values.name);
  // The new country is the one on screen now, so an Update right after edits it.
  shown_country_ = form.cmbCountry->currentText();
  Say(QStringLiteral("The country '") + values.name + QStringLiteral("' succesfully added!"));
}

void CountryTab::UpdateCountry() {
  if (!CheckFields()) return;
  Ui::tabCountry& form = this->form();
  const records::CountryValues values = ScreenValues();
  const QString& name = values.name;
  const QString shown = shown_country_.trimmed();
  records::Countries countries(main());

  const auto name_taken = [&] {
    Warn(QStringLiteral("The country '") + name +
             QStringLiteral("' already exists, you can't give that name to another country"),
         form.cmbCountry);
  };
  // Both sides are trimmed, so shown_country_ "Alpha " and a typed "Alpha" are equal and need no
  // rename check.
  if (name != shown) {
    // A rename is first checked for a free name. kNotFound (the shown country is gone) and kFailed
    // both end as an update failure.
    switch (countries.CheckRename(shown, name)) {
      case records::RenameCheck::kFree:
        break;
      case records::RenameCheck::kTaken:
        return name_taken();
      case records::RenameCheck::kNotFound:
      case records::RenameCheck::kFailed:
        return store::ReportOperationFailure(prompter(), main(), kUpdateFailed);
    }
    prompter().SetBusy(false);
    // Declining returns before anything is written.
    if (!prompter().AskYesNo(QStringLiteral("This will change the country name from '") +
                                 shown_country_ + QStringLiteral("' to '") + name +
                                 QStringLiteral("', please confirm if you want to do that:"),
                             QStringLiteral("Confirm country name change"))) {
      return;
    }
  }

  store::AuditTrail audit = Audit();
  // The row is addressed by the shown name, so on a rename it is the old record that takes the new
  // name.
  const records::CountryUpdate outcome = countries.Update(audit, shown, values);
  switch (outcome.status) {
    case records::CountryUpdate::Status::kNameTaken:
      // Another country took the name while the question was open.
      return name_taken();
    case records::CountryUpdate::Status::kFailed:
      return store::ReportOperationFailure(prompter(), main(), kUpdateFailed);
    case records::CountryUpdate::Status::kUpdated:
      break;
  }

  // Only changed parts trigger refills: the region list when the region column changed, the
  // country lists on a rename.
  if (outcome.changed.contains(kRegion)) fillers().FillRegionList(kRegion);
  if (outcome.renamed || !outcome.changed.isEmpty()) {
    Say(QStringLiteral("Country '") + name + QStringLiteral("' succesfully updated"));
  }
  if (outcome.renamed) fillers().FillCountryLists(kCountry);
  // Reloads the country from the store by the name now in cmbCountry, which also resets
  // shown_country_ to it.
  ShowCountry();
}

void CountryTab::DeleteCountry() {
  Ui::tabCountry& form = this->form();
  // Delete goes by the trimmed name typed in the box, not by shown_country_.
  const QString name = form.cmbCountry->currentText().trimmed();
  if (name.isEmpty()) {
    Warn(kFillName, form.cmbCountry);
    return;
  }
  store::AuditTrail audit = Audit();
  const records::CountryDeletion deleted = records::Countries(main()).Delete(audit, name);
  const QString in_use = QStringLiteral("The country '") + name +
                         QStringLiteral("' has assigned data, so you can't delete it");
  switch (deleted.status) {
    case records::CountryDeletion::Status::kFailed:
      return store::ReportOperationFailure(prompter(), main(), kDeleteFailed);
    case records::CountryDeletion::Status::kNotFound:
      return Warn(QStringLiteral("The country '") + name +
                  QStringLiteral("' doesn't exist, you can't delete it"));
    case records::CountryDeletion::Status::kUsageUnread:
      // Whether the country is in use is unknown: it is kept, as if it were.
      store::ReportMainErrors(prompter(), main());
      // Fail is called with the routine's name for the record, after the connection's own errors
      // were reported.
      Fail(QStringLiteral("Error in CheckIfCountryUsed routine for country '") + name +
           QStringLiteral("' aborting delete functionality"));
      [[fallthrough]];
    case records::CountryDeletion::Status::kUsed:
      prompter().SetBusy(false);
      return Warn(in_use);
    case records::CountryDeletion::Status::kDeleted:
      break;
  }
  fillers().FillCountryLists(kCountry);
  fillers().FillRegionList(kRegion);
  // The history holds names as they were shown: the stored one, or the one typed.
  Forget(deleted.stored_name);
  // When the typed name differs from the stored one, both entries leave the history.
  if (name != deleted.stored_name) Forget(name);
  Say(QStringLiteral("Country '") + name + QStringLiteral("' successfully deleted!"));
  // Empties the tab after a deletion, so no deleted country stays on screen.
  window().Clear(shell::kCountryTab);
}

}  // namespace tolvane::editing
