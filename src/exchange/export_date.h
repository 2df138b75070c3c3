#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace tolvane::exchange {

// "January" to "December" for 1 to 12; empty text for any other number.
QString GetMonthName(int month);
// 1 to 12 for a text that equals an English month name exactly (letter case counts), else 0.
int GetMonthNumber(const QString& text);

// The date that year, month and day make when what overflows carries over: 31 April is
// 1 May, day 0 is the last day of the month before, month 0 is December of the year before.
// Nothing when the result lies outside the calendar (a year of many digits).
std::optional<QDate> CarryOverDate(qint64 year, qint64 month, qint64 day);

// "Sunday" to "Saturday".
QString WeekdayName(const QDate& date);

// The date stamp yyyymmdd of a date.
qint32 DateStamp(const QDate& date);
// yyyy-mm-dd taken from the digits of a date stamp.
QString StampDateText(qint32 date_stamp);

// What the cut-off window computes from its three boxes, or nothing while they cannot form
// a date (an empty box, a year beyond the calendar).
std::optional<QDate> ExportDateFromInputs(const QString& year, const QString& month,
                                          const QString& day);

// The checks of OK, in order: the message of the first that fails, or empty text.
QString CheckExportYear(const QString& year);
QString CheckExportMonth(const QString& month);

// A cut-off date given as yyyy-mm-dd (command line): checked as OK checks the boxes and
// carried over as they are; `problem` receives the message when it is refused.
std::optional<qint32> ExportDateFromText(const QString& text, QString& problem);

}  // namespace tolvane::exchange
