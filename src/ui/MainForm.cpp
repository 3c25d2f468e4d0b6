#include "ui/MainForm.h"

namespace velmora {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    setWindowTitle("Velmora");
    resize(1024, 720);
}

} // namespace velmora
