#pragma once

#include <QByteArray>
#include <QContextMenuEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "ui/form_t.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the Qt tests of the window share: a fresh folder for each test with the defaults
// file in it, and the window started on that file.

namespace tbeam {
class CalculationView;
}

namespace tbeam::test {

// The example section as the program writes it.
inline const QByteArray kExampleFile = "750,120,300,60,402,540,982\r\n400,25\r\n";

// The whole file, or "<missing>" where it cannot be read.
QByteArray readFile(const QString& path);

// The number written after prefix in text ("φMn = 591.18 kip-ft"), or NaN.
double numberAfter(const QString& text, const QString& prefix);
// Fails the test where the file cannot be written whole.
void writeFile(const QString& path, const QByteArray& content);

// A test class derives from this as well as QObject, calls makeFolder() in init() and
// removeFolder() in cleanup().
class TestFolder {
 public:
  void makeFolder();
  void removeFolder() { folder_.reset(); }

  QString folderPath() const { return folder_->path(); }
  QString filePath(const QString& name) const { return folder_->filePath(name); }
  QString defaultsPath() const { return filePath(QStringLiteral("default.txt")); }

  QByteArray readDefaults() const { return readFile(defaultsPath()); }
  void writeDefaults(const QByteArray& content) const { writeFile(defaultsPath(), content); }

 private:
  std::unique_ptr<QTemporaryDir> folder_;
};

// The same, with the window on the folder's defaults file; cleanup() calls
// removeWindowAndFolder(), which closes the window before its file goes.
class FormFixture : public TestFolder {
 public:
  void removeWindowAndFolder();
  // Closes the window, as a user ends the program, and keeps the folder for a next start.
  void removeWindow() { window_.reset(); }

  // The window on path (the folder's defaults file when empty), not yet shown.
  formT& makeWindow(const QString& path = {});
  // The same, shown: it reads the file as it stands, or finds it missing.
  formT& showWindow(const QString& path = {});
  // Writes content as the defaults file and shows the window on it.
  formT& startWindow(const QByteArray& content = kExampleFile);
  // As showWindow and startWindow, and waits until the window has the keyboard's focus.
  formT& showActiveWindow();
  formT& startActiveWindow(const QByteArray& content = kExampleFile);

  formT& window() const { return *window_; }
  QLineEdit* box(int number) const;
  QLabel* label(const char* name) const;
  QPushButton* run() const;
  QString resultToolTip() const;
  // The calculation view, a window of its own, once it has been opened; null before.
  CalculationView* calculationView() const;

 private:
  formT& activated();

  std::unique_ptr<formT> window_;
};

// Opens the context menu of target as the window system would, triggers the entry named
// triggered if any, closes the menu and gives its entries, "-" for a line.
QStringList menuEntriesOn(QWidget* target, QContextMenuEvent::Reason reason,
                          const QString& triggered = {});

}  // namespace tbeam::test
