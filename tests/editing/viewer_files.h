#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSize>
#include <QString>

namespace tolvane::test {

// A picture of one colour, written where `path` says (folders are made as needed).
inline bool WritePicture(const QString& path, QSize size, const char* format = nullptr) {
  QDir().mkpath(QFileInfo(path).path());
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  return picture.save(path, format);
}

// A PDF document of `pages` pages, each saying its number.
inline bool WritePdf(const QString& path, int pages) {
  QDir().mkpath(QFileInfo(path).path());
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A5));
  QPainter painter(&writer);
  if (!painter.isActive()) return false;
  QFont font = painter.font();
  font.setPointSize(28);
  painter.setFont(font);
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) writer.newPage();
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter,
                     QStringLiteral("Seed health guide, page %1").arg(page));
  }
  return painter.end();
}

}  // namespace tolvane::test
