#pragma once
#include <QMainWindow>

namespace velmora {

// The main window of the graphical run.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};

} // namespace velmora
