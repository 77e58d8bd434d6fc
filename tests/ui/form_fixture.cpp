#include "tests/ui/form_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtNumeric>

#include "ui/calculation_view.h"

namespace tbeam::test {

double numberAfter(const QString& text, const QString& prefix) {
  const qsizetype at = text.indexOf(prefix);
  if (at < 0) {
    return qQNaN();
  }
  const QString rest = text.mid(at + prefix.size());
  qsizetype end = 0;
  while (end < rest.size() && (rest[end].isDigit() || rest[end] == QLatin1Char('.'))) {
    ++end;
  }
  bool ok = false;
  const double value = rest.left(end).toDouble(&ok);
  return ok ? value : qQNaN();
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  QCOMPARE(file.write(content), content.size());
}

void TestFolder::makeFolder() {
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
}

void FormFixture::removeWindowAndFolder() {
  window_.reset();
  removeFolder();
}

formT& FormFixture::makeWindow(const QString& path) {
  window_ = std::make_unique<formT>((path.isEmpty() ? defaultsPath() : path).toStdString());
  return *window_;
}

formT& FormFixture::showWindow(const QString& path) {
  makeWindow(path).show();
  return *window_;
}

formT& FormFixture::startWindow(const QByteArray& content) {
  writeDefaults(content);
  return showWindow();
}

formT& FormFixture::showActiveWindow() {
  showWindow();
  return activated();
}

formT& FormFixture::startActiveWindow(const QByteArray& content) {
  startWindow(content);
  return activated();
}

formT& FormFixture::activated() {
  window_->activateWindow();
  if (!QTest::qWaitForWindowActive(window_.get())) {
    QTest::qFail("the window did not become active", __FILE__, __LINE__);
  }
  return *window_;
}

QLineEdit* FormFixture::box(int number) const {
  return window_->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(number));
}

QLabel* FormFixture::label(const char* name) const {
  return window_->findChild<QLabel*>(QString::fromLatin1(name));
}

QPushButton* FormFixture::run() const {
  return window_->findChild<QPushButton*>(QStringLiteral("Command1"));
}

QString FormFixture::resultToolTip() const {
  return window_->findChild<QWidget*>(QStringLiteral("Frame3"))->toolTip();
}

CalculationView* FormFixture::calculationView() const {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* view = qobject_cast<CalculationView*>(widget)) {
      return view;
    }
  }
  return nullptr;
}

QStringList menuEntriesOn(QWidget* target, QContextMenuEvent::Reason reason,
                          const QString& triggered) {
  QStringList entries;
  // The menu runs its own event loop: it is read from there once it is up.
  QTimer::singleShot(0, target, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      return;
    }
    for (QAction* action : menu->actions()) {
      entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
      if (!triggered.isEmpty() && action->text() == triggered) {
        action->trigger();
      }
    }
    menu->close();
  });
  const QPoint place = target->rect().center();
  QContextMenuEvent event(reason, place, target->mapToGlobal(place));
  QApplication::sendEvent(target, &event);
  return entries;
}

}  // namespace tbeam::test
