/*
 * Builds the About box: the icon at 32 by 32 pixels sits left of the version text, above an OK
 * button that accepts the dialog. The size is then fixed to the layout's size hint.
 */
#include "shell/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Zorvane");
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/icons/zorvane.svg").pixmap(32, 32));
    auto* text = new QLabel(kVersionLine, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}
