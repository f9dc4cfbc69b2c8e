// The Color Map page of the settings sheet: for each combination of bold,
// underline, blink and reverse, whether text with it is drawn in two palette
// colours of its own. The page edits the sheet's settings as the user works.
#pragma once

#include <array>

#include "shell/settings_page.h"

class CSessionSettings;
class CPaletteStrip;
class QCheckBox;
class QSlider;
class QTreeWidget;

class CPageColorMap : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageColorMap(CSettingsSheet& sheet);

    // Filling checks the attributes the stored mapping depends on and builds
    // the list. Storing adds nothing: the mapping is in the settings already.
    bool ExchangeSettings(bool save) override;

    // The checked attribute bits (bold 1, underline 2, blink 4, reverse 8).
    int Mask() const;
    // The combination of the one selected row, or -1.
    int SelectedCombination() const;

private:
    void BuildList();
    void ShowSelectedRow();
    // Maps the selected row's combinations to (foreground, background), or
    // unmaps them with -1; false, after the message, without exactly one row.
    bool SetMapping(int foreground, int background);
    void MappedToClicked(bool checked);
    void Clear();

    CSessionSettings& settings_;
    std::array<QCheckBox*, 4> attributes_{};  // "Bold", "Underline", "Inverse", "Blink"
    QTreeWidget* list_;
    QCheckBox* mappedTo_;
    CPaletteStrip* foreStrip_;
    CPaletteStrip* backStrip_;
    QSlider* foreSlider_;
    QSlider* backSlider_;
};
