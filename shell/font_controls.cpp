/*
 * Builds, fills and reads back the controls of one font row. BuildFontControls creates the widgets
 * into a CFontControls and returns their grid. ShowFont copies a font's face, size and bold rows
 * from the session settings into those widgets, and StoreFont writes them back. Both ShowFont and
 * StoreFont dereference the pointers the builder stored, so BuildFontControls must have run on the
 * same CFontControls first.
 */
#include "shell/font_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/session_settings.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"

QLayout* BuildFontControls(CFontControls& controls, const QString& name) {
    controls.name = new QLineEdit;
    controls.name->setReadOnly(true);
    // With name "Display", for example, the four controls become DisplayName, DisplaySize,
    // DisplayBold and DisplaySelect, so the rows of two pages stay apart by object name.
    controls.name->setObjectName(name + "Name");
    controls.size = new QLineEdit;
    controls.size->setObjectName(name + "Size");
    controls.size->setMaximumWidth(60);
    controls.bold = new QCheckBox("Bold");
    controls.bold->setObjectName(name + "Bold");
    controls.select = new QPushButton("Select Font");
    controls.select->setObjectName(name + "Select");

    auto* layout = new QGridLayout;
    // The face name spans all four columns of row 0; the size label, size field, Bold and Select
    // Font share row 1.
    layout->addWidget(controls.name, 0, 0, 1, 4);
    layout->addWidget(new QLabel("Size:"), 1, 0);
    layout->addWidget(controls.size, 1, 1);
    layout->addWidget(controls.bold, 1, 2);
    layout->addWidget(controls.select, 1, 3);
    return layout;
}

void ShowFont(const CFontControls& controls, const CSessionSettings& settings, const FontSettings& rows) {
    ShowText(controls.name, settings, rows.face);
    controls.size->setText(QString::number(settings.GetInt(rows.size)));
    ShowCheck(controls.bold, settings.GetInt(rows.bold));
}

void StoreFont(const CFontControls& controls, CSessionSettings& settings, const FontSettings& rows,
               int size) {
    StoreText(controls.name, settings, rows.face);
    // The size comes from the caller, not from controls.size, so only the value the page has
    // already checked is stored.
    settings.SetInt(rows.size, size);
    settings.SetInt(rows.bold, ReadCheck(controls.bold, settings.GetInt(rows.bold)));
}
