#pragma once

#include <QWidget>

namespace tbeam {

class formT : public QWidget {
  Q_OBJECT
 public:
  explicit formT(QWidget* parent = nullptr);
};

}  // namespace tbeam
