// The About box: the program icon, the version line and OK.
#pragma once

#include <QDialog>

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kVersionLine = "Zorvane Version 3.0 (Build 2005)";

    explicit CAboutDialog(QWidget* parent = nullptr);
};
