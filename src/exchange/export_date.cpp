/*
 * Converts between month names, dates, yyyymmdd stamps and text for the export's cut-off date. Box
 * texts and yyyy-mm-dd arguments are read as numbers and checked by CheckExportYear and
 * CheckExportMonth. CarryOverDate then makes a date, rolling an overflowing day or month into the
 * next month or year instead of refusing it. ExportDateFromText chains the checks and the
 * carry-over and ends in a DateStamp.
 */
#include "exchange/export_date.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace tolvane::exchange {
namespace {

constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

// The numeric value of a text as the boxes read it: a number, or 0 when it is none.
double NumericValue(const QString& text, bool* numeric = nullptr) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (numeric) *numeric = ok && std::isfinite(value);
  // A result that is not finite reads as 0 and is not counted as numeric.
  return ok && std::isfinite(value) ? value : 0;
}

}  // namespace

QString GetMonthName(int month) {
  if (month < 1 || month > 12) return {};
  return QString::fromLatin1(kMonths[static_cast<std::size_t>(month - 1)]);
}

int GetMonthNumber(const QString& text) {
  for (int month = 1; month <= 12; ++month) {
    if (text == QLatin1String(kMonths[static_cast<std::size_t>(month - 1)])) return month;
  }
  return 0;
}

std::optional<QDate> CarryOverDate(qint64 year, qint64 month, qint64 day) {
  // Far outside any year a person means; keeps the sums below from overflowing.
  constexpr qint64 kLimit = 1'000'000;
  if (std::llabs(year) > kLimit || std::llabs(month) > kLimit * 12 ||
      std::llabs(day) > kLimit * 366) {
    return std::nullopt;
  }
  // Months are counted from year 0, so an overflowing month folds into the year: year 2023 with
  // month 13 gives 2023*12+12 months, which is January 2024.
  const qint64 months = year * 12 + (month - 1);
  // C++ division truncates toward zero, so negative totals are floored by hand: months -1 gives
  // whole_year -1 and month_of_year 12, December of year -1.
  const qint64 whole_year = months >= 0 ? months / 12 : -((-months + 11) / 12);
  const int month_of_year = static_cast<int>(months - whole_year * 12) + 1;
  const QDate first(static_cast<int>(whole_year), month_of_year, 1);
  // QDate has no year 0, so a total that lands there is refused.
  if (!first.isValid()) return std::nullopt;
  // The day is added to the first of the month, so day 0 is the last day of the month before, and
  // day 32 of January is 1 February.
  const QDate date = first.addDays(day - 1);
  // Only years 1 to 9999 are accepted, which keeps DateStamp to four year digits.
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return std::nullopt;
  return date;
}

QString WeekdayName(const QDate& date) {
  static const QStringList kDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                    "Friday", "Saturday", "Sunday"};
  // dayOfWeek runs from 1 for Monday to 7 for Sunday. An invalid date gives 0, and value(-1) then
  // returns empty text.
  return kDays.value(date.dayOfWeek() - 1);
}

qint32 DateStamp(const QDate& date) {
  // 5 March 2024 gives 20240305.
  return date.year() * 10000 + date.month() * 100 + date.day();
}

QString StampDateText(qint32 date_stamp) {
  const QString digits = QString::number(date_stamp);
  // The stamp is expected to have eight digits: 20240305 gives "2024-03-05".
  return digits.mid(0, 4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2);
}

std::optional<QDate> ExportDateFromInputs(const QString& year, const QString& month,
                                          const QString& day) {
  if (month.trimmed().isEmpty() || year.trimmed().isEmpty()) return std::nullopt;
  if (day.trimmed().isEmpty()) return std::nullopt;
  const double year_value = NumericValue(year.trimmed());
  const double day_value = NumericValue(day.trimmed());
  // The bounds keep llround within the range of qint64; CarryOverDate then refuses anything beyond
  // its own limit.
  if (std::fabs(year_value) > 1e9 || std::fabs(day_value) > 1e9) return std::nullopt;
  // An unknown month name gives 0, which CarryOverDate takes as December of the year before, so a
  // valid month depends on CheckExportMonth having passed first.
  return CarryOverDate(std::llround(year_value), GetMonthNumber(month.trimmed()),
                       std::llround(day_value));
}

QString CheckExportYear(const QString& year) {
  bool numeric = false;
  const double value = NumericValue(year, &numeric);
  // size counts the untrimmed text, so " 2024" is refused as too long while "2024" passes. A text
  // such as "2e3" reads as 2000 and passes; 2000 and 2050 themselves are accepted.
  if (year.size() <= 4 && numeric) {
    const qint64 rounded = std::llround(value);
    if (rounded >= 2000 && rounded <= 2050) return {};
  }
  return QStringLiteral("The year ") + year.trimmed() +
         QStringLiteral(" doesn't seem to be correct. It must be after 2000 and before 2050");
}

QString CheckExportMonth(const QString& month) {
  if (GetMonthNumber(month) != 0) return {};
  return QStringLiteral("The month '") + month.trimmed() +
         QStringLiteral("' doesn't seem to be correct. Please select the month.");
}

std::optional<qint32> ExportDateFromText(const QString& text, QString& problem) {
  const QStringList parts = text.trimmed().split(u'-');
  if (parts.size() != 3) {
    problem = QStringLiteral("The date %1 is not written as YYYY-MM-DD").arg(text);
    return std::nullopt;
  }
  bool month_ok = false;
  // A numeric month such as "03" becomes its English name, so the checks and ExportDateFromInputs
  // see the same text the month box gives. A month that is not a number is checked as written.
  const int month = parts[1].toInt(&month_ok);
  const QString month_name = month_ok ? GetMonthName(month) : QString();
  problem = CheckExportYear(parts[0]);
  if (problem.isEmpty()) problem = CheckExportMonth(month_name.isEmpty() ? parts[1] : month_name);
  if (!problem.isEmpty()) return std::nullopt;
  // The day part is carried over: 2024-02-30 becomes 1 March 2024 instead of being refused.
  const auto date = ExportDateFromInputs(parts[0], month_name, parts[2]);
  if (!date) {
    problem = QStringLiteral("The date %1 cannot be read").arg(text);
    return std::nullopt;
  }
  return DateStamp(*date);
}

}  // namespace tolvane::exchange
