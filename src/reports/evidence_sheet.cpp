#include "reports/evidence_sheet.h"

#include <QImage>
#include <QTextDocument>
#include <QUrl>

#include "core/flag_archive.h"
#include "records/attached_references.h"
#include "reports/report_document.h"
#include "store/connection.h"
#include "store/schema.h"

namespace tolvane::reports {
namespace {

QString Escaped(const QString& text) {
  return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// A labelled line of the sheet; an empty value reads "not given".
QString Field(const QString& label, const QString& value) {
  return QStringLiteral("<tr><td width=\"32%\"><b>%1</b></td><td>%2</td></tr>")
      .arg(Escaped(label), value.isEmpty() ? QStringLiteral("<i>not given</i>") : Escaped(value));
}

void AddUnique(QStringList& list, const QStringList& items) {
  for (const QString& item : items) {
    if (!list.contains(item)) list << item;
  }
}

}  // namespace

std::optional<EvidenceSheet> ReadEvidenceSheet(core::Session& session, const QString& crop,
                                               const QString& country, QString& problem) {
  problem.clear();
  store::Connection& main = session.main();
  const store::Dialect dialect = main.dialect();
  EvidenceSheet sheet;
  qint64 crop_id = 0;
  {
    store::Query query(main, QStringLiteral("Select CropID, CropName From Crop Where ") +
                                 store::EqualsText(QStringLiteral("CropName"), dialect) +
                                 QStringLiteral(" Order by CropID"));
    query.Bind(crop.trimmed());
    if (!query.Exec()) return std::nullopt;
    if (!query.Next()) {
      if (main.Errors().empty())
        problem = QStringLiteral("There is no crop named '%1'.").arg(crop.trimmed());
      return std::nullopt;
    }
    crop_id = query.Number(u"CropID");
    sheet.crop = query.Text(u"CropName");
  }
  {
    store::Query query(main, QStringLiteral("Select Country, ISO_2, Region From Country Where ") +
                                 store::EqualsText(QStringLiteral("Country"), dialect));
    query.Bind(country.trimmed());
    if (!query.Exec()) return std::nullopt;
    if (!query.Next()) {
      if (main.Errors().empty()) {
        problem = QStringLiteral("There is no country named '%1'.").arg(country.trimmed());
      }
      return std::nullopt;
    }
    sheet.country = query.Text(u"Country");
    sheet.iso2 = query.Text(u"ISO_2");
    sheet.region = query.Text(u"Region");
  }
  {
    store::Query query(
        main, QStringLiteral("Select CropCountryID, ImportPermitRequired, ShippingRequirement, "
                             "ChemicalTreatment, NonGMO From CropCountry Where CropID = ? And ") +
                  store::EqualsText(QStringLiteral("Country"), dialect) +
                  QStringLiteral(" Order by CropCountryID"));
    query.Bind(crop_id).Bind(sheet.country);
    if (!query.Exec()) return std::nullopt;
    if (!query.Next()) {
      if (main.Errors().empty()) {
        problem =
            QStringLiteral("%1 has no import requirements for %2.").arg(sheet.country, sheet.crop);
      }
      return std::nullopt;
    }
    sheet.requirement_id = query.Number(u"CropCountryID");
    sheet.permit_required = query.Text(u"ImportPermitRequired");
    sheet.shipping_requirement = query.Text(u"ShippingRequirement");
    sheet.chemical_treatment = query.Text(u"ChemicalTreatment");
    sheet.non_gmo = query.Text(u"NonGMO");
  }
  std::vector<qint64> pathogen_ids;
  {
    store::Query query(
        main, QStringLiteral("Select Pathogen.PathogenID, Pathogen.Pathogen, Pathogen.Type "
                             "From CropCountryPathogen Inner Join Pathogen on "
                             "CropCountryPathogen.PathogenID = Pathogen.PathogenID Where "
                             "CropCountryPathogen.CropCountryID = ? Order by Pathogen.Pathogen"));
    query.Bind(sheet.requirement_id);
    if (!query.Exec()) return std::nullopt;
    while (query.Next()) {
      pathogen_ids.push_back(query.Number(u"PathogenID"));
      EvidencePathogen pathogen;
      pathogen.name = query.Text(u"Pathogen");
      pathogen.type = query.Text(u"Type");
      sheet.pathogens.push_back(std::move(pathogen));
    }
    if (!main.Errors().empty()) return std::nullopt;
  }
  for (std::size_t i = 0; i < pathogen_ids.size(); ++i) {
    EvidencePathogen& pathogen = sheet.pathogens[i];
    store::Query synonyms(main, QStringLiteral("Select PathogenSynonym, Type From PathogenSynonym "
                                               "Where PathogenID = ? Order by PathogenSynonym"));
    synonyms.Bind(pathogen_ids[i]);
    if (!synonyms.Exec()) return std::nullopt;
    while (synonyms.Next()) {
      const QString type = synonyms.Text(u"Type");
      pathogen.synonyms << synonyms.Text(u"PathogenSynonym") +
                               (type.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(type));
    }
    if (!main.Errors().empty()) return std::nullopt;
    const auto pathogen_references = records::AttachedReferenceEntries(
        main, records::ReferenceOwner::kPathogen, pathogen_ids[i]);
    if (!pathogen_references) return std::nullopt;
    AddUnique(pathogen.references, *pathogen_references);

    store::Query data_sheet(main, QStringLiteral("Select PathogenCropID, Title, Importance, "
                                                 "Significance, Detection_or_Indexing, Treatment "
                                                 "From PathogenCrop Where PathogenID = ? And "
                                                 "CropID = ? Order by PathogenCropID"));
    data_sheet.Bind(pathogen_ids[i]).Bind(crop_id);
    if (!data_sheet.Exec()) return std::nullopt;
    if (data_sheet.Next()) {
      pathogen.has_sheet = true;
      pathogen.sheet_title = data_sheet.Text(u"Title");
      pathogen.importance = data_sheet.Text(u"Importance");
      pathogen.significance = data_sheet.Text(u"Significance");
      pathogen.detection = data_sheet.Text(u"Detection_or_Indexing");
      pathogen.treatment = data_sheet.Text(u"Treatment");
      const auto sheet_references = records::AttachedReferenceEntries(
          main, records::ReferenceOwner::kPathogenCrop, data_sheet.Number(u"PathogenCropID"));
      if (!sheet_references) return std::nullopt;
      AddUnique(pathogen.references, *sheet_references);
    }
    if (!main.Errors().empty()) return std::nullopt;
  }
  const auto crop_references =
      records::AttachedReferenceEntries(main, records::ReferenceOwner::kCrop, crop_id);
  if (!crop_references) return std::nullopt;
  sheet.crop_references = *crop_references;
  sheet.user = session.user().name;
  sheet.date = session.clock().Now().date();
  // The sheet is complete without its flag; a missing flag is not worth a message here.
  sheet.flag = core::ReadFlag(session.folders().program, sheet.iso2).gif;
  return sheet;
}

std::unique_ptr<QTextDocument> EvidenceDocument(const EvidenceSheet& sheet) {
  auto document = std::make_unique<QTextDocument>();
  QFont font = document->defaultFont();
  font.setPointSizeF(10);
  document->setDefaultFont(font);
  QString html = QStringLiteral("<html><body>");
  html += QStringLiteral("<table width=\"100%\"><tr><td>");
  html += QStringLiteral("<h2>Import requirements: %1 into %2</h2>")
              .arg(Escaped(sheet.crop), Escaped(sheet.country));
  html +=
      QStringLiteral("<p>Prepared %1 by %2</p>")
          .arg(sheet.date.toString(QStringLiteral("yyyy-MM-dd")),
               sheet.user.isEmpty() ? QStringLiteral("(nobody signed in)") : Escaped(sheet.user));
  html += QStringLiteral("</td>");
  const QImage flag = QImage::fromData(sheet.flag);
  if (!flag.isNull()) {
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("flag")), flag);
    html +=
        QStringLiteral("<td align=\"right\"><img src=\"flag\" width=\"81\" height=\"54\"></td>");
  }
  html += QStringLiteral("</tr></table>");

  html += QStringLiteral("<h3>Requirements</h3><table width=\"100%\" cellpadding=\"3\">");
  html += Field(QStringLiteral("Country"),
                sheet.country +
                    (sheet.iso2.isEmpty() ? QString() : QStringLiteral(" (") + sheet.iso2 + u')'));
  html += Field(QStringLiteral("Region"), sheet.region);
  html += Field(QStringLiteral("Crop"), sheet.crop);
  html += Field(QStringLiteral("Import permit required"), sheet.permit_required);
  html += Field(QStringLiteral("Shipping requirements"), sheet.shipping_requirement);
  html += Field(QStringLiteral("Chemical treatment"), sheet.chemical_treatment);
  html += Field(QStringLiteral("Non-GMO required"), sheet.non_gmo);
  html += QStringLiteral("</table>");

  html += QStringLiteral("<h3>Pathogens to check for (%1)</h3>").arg(sheet.pathogens.size());
  if (sheet.pathogens.empty()) html += QStringLiteral("<p>The requirement names no pathogen.</p>");
  for (const EvidencePathogen& pathogen : sheet.pathogens) {
    html +=
        QStringLiteral("<h4>%1%2</h4><table width=\"100%\" cellpadding=\"2\">")
            .arg(Escaped(pathogen.name),
                 pathogen.type.isEmpty() ? QString()
                                         : QStringLiteral(" (") + Escaped(pathogen.type) + u')');
    html += Field(QStringLiteral("Synonyms"), pathogen.synonyms.join(QStringLiteral("; ")));
    if (pathogen.has_sheet) {
      html += Field(QStringLiteral("Data sheet"), pathogen.sheet_title);
      html += Field(QStringLiteral("Phytosanitary importance"), pathogen.importance);
      html += Field(QStringLiteral("Detection or indexing"), pathogen.detection);
      html += Field(QStringLiteral("Treatment and control"), pathogen.treatment);
      html += Field(QStringLiteral("Significance"), pathogen.significance);
    } else {
      html += QStringLiteral(
                  "<tr><td colspan=\"2\"><i>No data sheet of this pathogen on %1.</i></td></tr>")
                  .arg(Escaped(sheet.crop));
    }
    html += Field(QStringLiteral("References"), pathogen.references.join(u'\n'));
    html += QStringLiteral("</table>");
  }
  if (!sheet.crop_references.isEmpty()) {
    html += QStringLiteral("<h3>References on %1</h3><ul>").arg(Escaped(sheet.crop));
    for (const QString& reference : sheet.crop_references) {
      html += QStringLiteral("<li>") + Escaped(reference) + QStringLiteral("</li>");
    }
    html += QStringLiteral("</ul>");
  }
  html += QStringLiteral("</body></html>");
  document->setHtml(html);
  return document;
}

bool WriteEvidencePdf(const EvidenceSheet& sheet, core::OutputFile& file, QString* error) {
  const auto document = EvidenceDocument(sheet);
  return WriteDocumentPdf(*document, file, /*landscape=*/false, error);
}

}  // namespace tolvane::reports
