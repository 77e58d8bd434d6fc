#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include "ui/program_icon.h"

// Writes the desktop icons: icon_files OUTDIR SIZE... gives OUTDIR/SIZE/tbeam.png.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    const QString folder = outDir + QLatin1Char('/') + QString::number(size);
    if (size <= 0 || !QDir().mkpath(folder) ||
        !tbeam::programIconImage(size).save(folder + QStringLiteral("/tbeam.png"))) {
      return 1;
    }
  }
  return 0;
}
