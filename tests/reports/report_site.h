#pragma once

#include <QTest>

#include "records/lookup_lists.h"
#include "reports/report.h"
#include "reports/report_builder.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

namespace tolvane::test {

// A signed-in site whose main store holds only what a test puts there (the seeded
// countries are taken out), with Show flags set by name.
class ReportSite : public TestSite {
 public:
  ReportSite() {
    main().Run(QStringLiteral("Delete From Country"));
    prompter().TakeTexts();
  }

  // A row as another site left it: added by Bo on 2009-01-01 08:00:00, never changed.
  void Put(const QString& table, QVariantList values) {
    values << QStringLiteral("Bo") << 20090101 << 80000 << QStringLiteral("") << 0 << 0;
    if (!store::InsertRecord(main(), *store::FindTable(table), values)) {
      QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
    }
  }
  void PutCrop(int id, const QString& name) {
    Put(QStringLiteral("Crop"), {id, Guid(u"C", id), name, QStringLiteral("CGN"), QString(""),
                                 QString(""), QString(""), QString("")});
  }
  void PutCropSynonym(int id, int crop_id, const QString& synonym) {
    Put(QStringLiteral("CropSynonym"),
        {id, Guid(u"S", id), crop_id, synonym, QStringLiteral("common"), QString("")});
  }
  void PutCountry(const QString& name, const QString& iso2, const QString& region) {
    Put(QStringLiteral("Country"), {store::NewRecordGuid(), name, iso2, QString(""), region});
  }
  void PutPathogen(int id, const QString& name) {
    Put(QStringLiteral("Pathogen"),
        {id, Guid(u"P", id), name, QStringLiteral("Fungus"), QStringLiteral("  spaced  ")});
  }
  void PutPathogenSynonym(int id, int pathogen_id, const QString& synonym) {
    Put(QStringLiteral("PathogenSynonym"),
        {id, Guid(u"Y", id), pathogen_id, synonym, QStringLiteral("Disease"), QString("")});
  }
  void PutLink(int id, const QString& link, const QString& description) {
    Put(QStringLiteral("Link"),
        {id, Guid(u"L", id), link, QStringLiteral("web"), QString(""), description});
  }
  void PutAttachment(const QString& table, int id, int owner_id, int attached_id) {
    Put(table, {id, Guid(u"A", id), owner_id, attached_id});
  }
  void PutRequirement(int id, int crop_id, const QString& country) {
    Put(QStringLiteral("CropCountry"),
        {id, Guid(u"R", id), crop_id, country, QStringLiteral("Yes"), QString(""),
         QStringLiteral("Dry"), QStringLiteral("None"), QStringLiteral("No")});
  }
  void PutSheet(int id, int pathogen_id, int crop_id, const QString& title) {
    Put(QStringLiteral("PathogenCrop"),
        {id, Guid(u"H", id), pathogen_id, crop_id, title, QString(""), QStringLiteral("A1"),
         QStringLiteral("High"), QString(""), QString(""), QStringLiteral("Blotter"),
         QStringLiteral("Hot water"), QString(""), QString(""), QString("")});
  }

  void Show(std::initializer_list<const char*> keys) {
    for (const char* key : keys) session().settings().SetSwitch(QString::fromLatin1(key), true);
  }

  // Fills the crop name cache as the main window's crop lists do.
  void CacheCrops() { session().SetCropNames(records::ReadCropNamesAndIds(main()).crops); }

  reports::Report Build(reports::ListType type, core::ReportCriteria criteria = {}) {
    CacheCrops();
    reports::Report report;
    if (!reports::ReportBuilder(session()).Build(type, criteria, report)) {
      QTest::qFail(qPrintable(prompter().texts().join(u'|')), __FILE__, __LINE__);
    }
    return report;
  }

  // One text per row: its cells joined by "|".
  static QStringList Rows(const reports::Report& report) {
    QStringList rows;
    for (const reports::ReportRow& row : report.rows) rows << row.cells.join(u'|');
    return rows;
  }

  // A record GUID that tells the test which row it belongs to.
  static QString Guid(QStringView kind, int id) {
    return kind.toString() + QString::number(id).rightJustified(34, u'0');
  }
};

}  // namespace tolvane::test
