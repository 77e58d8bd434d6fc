#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdio>

#include "ui/program_icon.h"

// Writes the desktop icons at build time, from the same drawing as the window's icon:
// tbeam_icon_files OUTDIR SIZE... writes OUTDIR/SIZE/tbeam.png for each SIZE.

namespace {

constexpr int kLargestSize = 1024;

int fail(const QString& message) {
  std::fprintf(stderr, "tbeam_icon_files: %s\n", message.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing needs no screen: run headless unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: tbeam_icon_files OUTDIR SIZE...\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  // Every size is checked before any file is written.
  QList<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const QString sizeText = QString::fromLocal8Bit(argv[i]);
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    if (!isNumber || size < 1 || size > kLargestSize) {
      return fail(QStringLiteral("\"%1\" is not an icon size (1 to %2 pixels)")
                      .arg(sizeText)
                      .arg(kLargestSize));
    }
    sizes.append(size);
  }
  for (const int size : sizes) {
    const QString folder = outDir + QLatin1Char('/') + QString::number(size);
    if (!QDir().mkpath(folder)) {
      return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    }
    const QString file = folder + QStringLiteral("/tbeam.png");
    if (!tbeam::programIconImage(size).save(file, "PNG")) {
      return fail(QStringLiteral("cannot write %1").arg(file));
    }
  }
  return 0;
}
