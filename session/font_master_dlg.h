// Font Master: the user states which character groups a font must hold and
// either picks one of the installed fonts that hold them ("Available Fonts")
// or names a font and has its coverage checked.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>

#include "session/cmap_coverage.h"

class IFontCatalog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CFontMasterDlg : public QDialog {
    Q_OBJECT
public:
    // Basic Latin is required at first, the other groups are not, and no
    // font is selected.
    explicit CFontMasterDlg(const IFontCatalog& fonts, QWidget* parent = nullptr);

    // The required groups (FontGroup bits) as last read from the check boxes.
    unsigned Groups() const { return groups_; }
    void SetGroups(unsigned groups);
    QString SelectedFace() const { return selected_; }
    // The face "Specify a Font" offers first while none is selected.
    void SetChooserStart(const QString& face) { chooserStart_ = face; }

    // The buttons' actions, public for tests.
    void GetAvailableFonts();
    void SpecifyFont();

    void accept() override;

private:
    void ReadGroups();

    const IFontCatalog& fonts_;
    unsigned groups_ = kFontGroupBasicLatin;
    QString selected_;
    QString chooserStart_;
    std::array<QCheckBox*, kFontGroupCount> groupBoxes_{};
    QLineEdit* selectedEdit_ = nullptr;
};

// "Available Fonts": the matching faces, sorted, with a sample of the one
// selected.
class CAvailableFontsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSamplePixelSize = 32;

    explicit CAvailableFontsDlg(const QStringList& faces, QWidget* parent = nullptr);

    // The face chosen with Select; empty before.
    QString Chosen() const { return chosen_; }

    void accept() override;

private:
    void ShowSample();

    QString chosen_;
    QListWidget* list_ = nullptr;
    QLabel* sample_ = nullptr;
};
