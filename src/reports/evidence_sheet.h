#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "core/output_file.h"
#include "core/session.h"

class QTextDocument;

namespace tolvane::reports {

// One pathogen a country wants a crop checked for, with what the knowledge base says of it.
struct EvidencePathogen {
  QString name;
  QString type;
  QStringList synonyms;    // "synonym (type)"
  bool has_sheet = false;  // the crop has a pathogen-crop data sheet for it
  QString sheet_title;
  QString importance;
  QString detection;
  QString treatment;
  QString significance;
  QStringList references;  // the pathogen's and its data sheet's, each once
};

// What a seed-health officer attaches to a shipment file: a country's import requirements
// for one crop and every pathogen to check for.
struct EvidenceSheet {
  QString crop;
  QString country;
  QString iso2;
  QString region;
  qint64 requirement_id = 0;
  QString permit_required;
  QString shipping_requirement;
  QString chemical_treatment;
  QString non_gmo;
  std::vector<EvidencePathogen> pathogens;
  QStringList crop_references;
  QString user;
  QDate date;
  QByteArray flag;  // the country's flag picture; empty when FLAG.ZIP has none
};

// Reads the sheet of `crop` and `country` (names, letter case aside). When there is no such
// crop, country or requirement, `problem` says which and nothing is returned; a store
// failure leaves `problem` empty and the connection's errors set.
std::optional<EvidenceSheet> ReadEvidenceSheet(core::Session& session, const QString& crop,
                                               const QString& country, QString& problem);

// The sheet laid out for printing. Needs a GUI application (fonts), not widgets.
std::unique_ptr<QTextDocument> EvidenceDocument(const EvidenceSheet& sheet);

// Prints the sheet into a PDF file on portrait A4 pages.
bool WriteEvidencePdf(const EvidenceSheet& sheet, core::OutputFile& file, QString* error = nullptr);

}  // namespace tolvane::reports
