#pragma once

#include <QString>
#include <memory>

#include "editing/editing_tab.h"
#include "records/countries.h"

class QLineEdit;

namespace Ui {
class tabCountry;
}

namespace tolvane::editing {

// The "Country" tab: countries by name, their ISO codes, region and flag. A country has no
// ID: its name is the key, the visited-ID history holds names, and a rename rewrites the name
// in every import requirement.
class CountryTab : public EditingTab {
  Q_OBJECT

 public:
  explicit CountryTab(shell::FrmMain& window);
  ~CountryTab() override;

  Ui::tabCountry& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowCountry(); }
  void Add() override { AddCountry(); }
  void Update() override { UpdateCountry(); }
  void Delete() override { DeleteCountry(); }

  // Shows the country named in cmbCountry; a name that no country has shows nothing.
  void ShowCountry();
  // The three searches: part of the name, the ISO 2 letter code, the ISO 3 letter code.
  void SearchCountry();
  void SearchISO2();
  void SearchISO3();
  void AddCountry();
  void UpdateCountry();
  void DeleteCountry();

  // The name in cmbCountry when a country was last shown (or added): the record Update edits.
  const QString& shown_country() const { return shown_country_; }

 private:
  using CodeLookup = records::Lookup<records::Country> (records::Countries::*)(const QString&);
  void SearchCode(QLineEdit* box, CodeLookup lookup, const QString& empty_message,
                  const QString& not_found_start);
  // The required fields and the name's length, each with its message and focus; then the
  // codes in upper case.
  bool CheckFields();
  // The name, codes and region on screen, the name trimmed.
  records::CountryValues ScreenValues();
  void ShowFlag();

  QString shown_country_;
  std::unique_ptr<Ui::tabCountry> form_;
};

}  // namespace tolvane::editing
