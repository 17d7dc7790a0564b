#include "app/MainWindow.h"

namespace vellora::app {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Vellora Pro"));
    resize(1200, 800);
}

} // namespace vellora::app
