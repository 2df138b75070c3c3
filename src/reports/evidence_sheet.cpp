/*
 * Collects from the main store everything a printable import-requirements sheet for one crop and
 * one country needs, then lays it out as HTML in a QTextDocument and prints it to PDF.
 * ReadEvidenceSheet resolves the crop, then the country, then their requirement, because each
 * lookup needs the previous one's ID or stored name. It then walks the requirement's attached
 * pathogens, gathering synonyms, references and, when one exists, the pathogen's data sheet on
 * this crop. EvidenceDocument only reads the finished sheet, and WriteEvidencePdf hands that
 * document to WriteDocumentPdf.
 */
#include "reports/evidence_sheet.h"

#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

#include "core/flag_archive.h"
#include "records/attached_references.h"
#include "records/countries.h"
#include "records/crops.h"
#include "records/import_requirements.h"
#include "records/pathogen_crops.h"
#include "records/pathogens.h"
#include "records/synonyms.h"
#include "reports/report_document.h"
#include "store/columns.h"
#include "store/connection.h"

namespace tolvane::reports {
namespace {

// The text is escaped first, so the <br> put in for each line break is the only markup that
// survives; this is how multi-line values such as joined references keep their breaks.
QString Escaped(const QString& text) {
  return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// A labelled line of the sheet; an empty value reads "not given".
QString Field(const QString& label, const QString& value) {
  // Both label and value are escaped here, so callers pass plain text; emptiness is tested on the
  // raw value before escaping.
  return QStringLiteral("<tr><td width=\"32%\"><b>%1</b></td><td>%2</td></tr>")
      .arg(Escaped(label), value.isEmpty() ? QStringLiteral("<i>not given</i>") : Escaped(value));
}

// The text of a data sheet held in `column`.
QString SheetText(const records::SheetValues& values, const QString& column) {
  // A sheet's texts sit in the same order as SheetTextColumns, so the column's position in that
  // list is its index into values.texts; an unknown column gives an empty string, which Field
  // shows as "not given".
  const auto& columns = records::SheetTextColumns();
  const auto found = std::ranges::find(columns, column);
  return found == columns.end() ? QString() : values.texts[found - columns.begin()];
}

// Keeps first-seen order, so a pathogen's own references come before those added later from its
// data sheet, and a reference attached to both appears once.
void AddUnique(QStringList& list, const QStringList& items) {
  for (const QString& item : items) {
    if (!list.contains(item)) list << item;
  }
}

}  // namespace

std::optional<EvidenceSheet> ReadEvidenceSheet(core::Session& session, const QString& crop,
                                               const QString& country, QString& problem) {
  // Cleared first so that a store failure returns with `problem` empty, which is how callers tell
  // it from a record that is not there.
  problem.clear();
  store::Connection& main = session.main();
  EvidenceSheet sheet;
  records::Crops crops(main);
  // failed() separates a store error, which gets no message, from a name that simply matches no
  // crop.
  const records::Lookup<qint32> crop_id = crops.FindByName(crop.trimmed());
  if (!crop_id.found()) {
    if (!crop_id.failed())
      problem = QStringLiteral("There is no crop named '%1'.").arg(crop.trimmed());
    return std::nullopt;
  }
  const records::Lookup<records::Crop> crop_row = crops.Find(*crop_id);
  if (!crop_row.found()) return std::nullopt;
  // The stored name is used rather than the typed one, so the sheet and later messages show the
  // stored spelling.
  sheet.crop = crop_row->name;

  const records::Lookup<records::Country> country_row = records::Countries(main).Find(country);
  if (!country_row.found()) {
    if (!country_row.failed()) {
      problem = QStringLiteral("There is no country named '%1'.").arg(country.trimmed());
    }
    return std::nullopt;
  }
  sheet.country = country_row->name;
  sheet.iso2 = country_row->iso2.trimmed();
  sheet.region = country_row->region.trimmed();

  records::ImportRequirements requirements(main);
  // The requirement is keyed by the crop's ID and the country's stored name, not by what the
  // caller typed.
  const records::Lookup<qint32> requirement_id = requirements.IdOfPair(*crop_id, sheet.country);
  if (!requirement_id.found()) {
    if (!requirement_id.failed()) {
      // With country Kenya and crop Maize this reads "Kenya has no import requirements for Maize."
      problem =
          QStringLiteral("%1 has no import requirements for %2.").arg(sheet.country, sheet.crop);
    }
    return std::nullopt;
  }
  const records::Lookup<records::ImportRequirement> requirement =
      requirements.Find(*requirement_id);
  if (!requirement.found()) return std::nullopt;
  sheet.requirement_id = requirement->id;
  sheet.permit_required = requirement->import_permit_required;
  sheet.shipping_requirement = requirement->shipping_requirement;
  sheet.chemical_treatment = requirement->chemical_treatment;
  sheet.non_gmo = requirement->non_gmo;

  // Each attached entry pairs a pathogen ID with a name; the sheet shows that name, while the
  // pathogen row supplies only the type.
  const auto attached = requirements.Pathogens(requirement->id);
  if (!attached) return std::nullopt;
  records::Pathogens pathogens(main);
  records::Synonyms synonyms(main, records::SynonymKind::kPathogen);
  records::PathogenCrops sheets(main);
  // Any failed lookup inside this loop abandons the whole sheet rather than returning one with a
  // pathogen half-filled.
  for (const auto& [pathogen_id, name] : *attached) {
    const records::Lookup<records::Pathogen> pathogen_row = pathogens.Find(pathogen_id);
    if (!pathogen_row.found()) return std::nullopt;
    EvidencePathogen pathogen;
    pathogen.name = name;
    pathogen.type = pathogen_row->type;
    const auto names = synonyms.Of(pathogen_id);
    if (!names) return std::nullopt;
    for (const records::Synonym& synonym : *names) {
      // A synonym "X" of type "T" is listed as "X (T)"; an empty type leaves just "X".
      pathogen.synonyms << synonym.synonym + (synonym.type.isEmpty()
                                                  ? QString()
                                                  : QStringLiteral(" (%1)").arg(synonym.type));
    }
    const auto pathogen_references =
        records::AttachedReferenceEntries(main, records::ReferenceOwner::kPathogen, pathogen_id);
    if (!pathogen_references) return std::nullopt;
    AddUnique(pathogen.references, *pathogen_references);

    const records::Lookup<qint32> sheet_id = sheets.IdOfPair(pathogen_id, *crop_id);
    // Only a store failure aborts here; a pathogen with no data sheet on this crop is still
    // listed, with has_sheet left false.
    if (sheet_id.failed()) return std::nullopt;
    if (sheet_id.found()) {
      const records::Lookup<records::PathogenCrop> data_sheet = sheets.Find(*sheet_id);
      if (!data_sheet.found()) return std::nullopt;
      const records::SheetValues& values = data_sheet->values;
      pathogen.has_sheet = true;
      pathogen.sheet_title = values.title;
      pathogen.importance = values.importance;
      // These three texts are read by column name through SheetText, while title and importance
      // are fields of their own.
      pathogen.significance = SheetText(values, store::col::kSignificance);
      pathogen.detection = SheetText(values, store::col::kDetectionOrIndexing);
      pathogen.treatment = SheetText(values, store::col::kTreatment);
      const auto sheet_references = records::AttachedReferenceEntries(
          main, records::ReferenceOwner::kPathogenCrop, data_sheet->id);
      if (!sheet_references) return std::nullopt;
      AddUnique(pathogen.references, *sheet_references);
    }
    sheet.pathogens.push_back(std::move(pathogen));
  }
  const auto crop_references =
      records::AttachedReferenceEntries(main, records::ReferenceOwner::kCrop, *crop_id);
  if (!crop_references) return std::nullopt;
  // Crop references are taken as returned, with no deduplication, unlike the per-pathogen lists.
  sheet.crop_references = *crop_references;
  sheet.user = session.user().name;
  // The date comes from the session's clock, so the "Prepared" line follows whatever clock the
  // session holds.
  sheet.date = session.clock().Now().date();
  // The sheet is complete without its flag; a missing flag is not worth a message here.
  sheet.flag = core::ReadFlag(session.folders().program, sheet.iso2).gif;
  return sheet;
}

std::unique_ptr<QTextDocument> EvidenceDocument(const EvidenceSheet& sheet) {
  // The document owns the flag image added below, so the image lives as long as the returned
  // document.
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
  // An empty or unreadable flag gives a null image; the header table then has no second cell and
  // no flag resource.
  const QImage flag = QImage::fromData(sheet.flag);
  if (!flag.isNull()) {
    // The image is registered under the name "flag" so the <img src="flag"> tag below resolves to
    // it when setHtml lays the page out.
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("flag")), flag);
    html +=
        QStringLiteral("<td align=\"right\"><img src=\"flag\" width=\"81\" height=\"54\"></td>");
  }
  html += QStringLiteral("</tr></table>");

  html += QStringLiteral("<h3>Requirements</h3><table width=\"100%\" cellpadding=\"3\">");
  // With ISO code KE this reads "Kenya (KE)"; an empty code leaves just the name.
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

  // The count in the heading is the number of attached pathogens, whether or not each one has a
  // data sheet.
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
    // References are joined with line breaks, which Escaped turns into <br>, so each reference
    // sits on its own line inside one cell.
    html += Field(QStringLiteral("References"), pathogen.references.join(u'\n'));
    html += QStringLiteral("</table>");
  }
  // The crop's references get their own section only when there are any; an empty list adds no
  // heading.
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
  // The document is held by the unique pointer until WriteDocumentPdf returns, then freed with its
  // flag resource.
  return WriteDocumentPdf(*document, file, /*landscape=*/false, error);
}

}  // namespace tolvane::reports
