#pragma once

#include <QMainWindow>

namespace vellora::app {

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace vellora::app
