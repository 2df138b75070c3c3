#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tolvane::test {

// A control of a window by its object name; a missing one fails the test.
template <typename T>
T* Find(QWidget& window, const char* name) {
  T* child = window.findChild<T*>(QString::fromLatin1(name));
  if (!child) QTest::qFail(name, __FILE__, __LINE__);
  return child;
}

inline QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

// Picks a name from the list as a click would.
inline void Choose(QComboBox* box, const QString& name) {
  const int index = box->findText(name);
  QVERIFY2(index >= 0, qPrintable(name));
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// Clicks a button of a window with the mouse.
inline void Click(QWidget& window, const char* button) {
  QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton);
}

}  // namespace tolvane::test
