// The Color Map page of the settings sheet: for each combination of bold,
// underline, blink and reverse, whether text with it is drawn in two palette
// colours of its own. The page edits the sheet's settings as the user works.
#pragma once

#include <QWidget>
#include <array>

#include "platform/platform.h"

class CSessionSettings;
class CPaletteStrip;
class QCheckBox;
class QSlider;
class QTreeWidget;

class CPageColorMap : public QWidget {
    Q_OBJECT
public:
    CPageColorMap(CSessionSettings& settings, IPlatform& platform, QWidget* parent = nullptr);

    // Checks the attributes the stored mapping depends on and builds the list.
    void Fill();
    // The mapping lives in the settings already; always accepted.
    bool Store() { return true; }

    // The checked attribute bits (bold 1, underline 2, blink 4, reverse 8).
    int Mask() const;
    // The combination of the one selected row, or -1.
    int SelectedCombination() const;
    const CSessionSettings& Settings() const { return settings_; }

private:
    void BuildList();
    void ShowSelectedRow();
    // Maps the selected row's combinations to (foreground, background), or
    // unmaps them with -1; false, after the message, without exactly one row.
    bool SetMapping(int foreground, int background);
    void MappedToClicked(bool checked);
    void Clear();

    CSessionSettings& settings_;
    IPlatform& platform_;
    std::array<QCheckBox*, 4> attributes_{};  // "Bold", "Underline", "Inverse", "Blink"
    QTreeWidget* list_;
    QCheckBox* mappedTo_;
    CPaletteStrip* foreStrip_;
    CPaletteStrip* backStrip_;
    QSlider* foreSlider_;
    QSlider* backSlider_;
};
