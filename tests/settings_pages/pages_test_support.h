// Helpers shared by the settings page tests.
#pragma once

#include <QComboBox>
#include <memory>
#include <string>
#include <vector>

#include "settings/session_settings.h"
#include "shell/settings_sheet.h"
#include "tests/common/test_platform.h"

// A sheet for a live session, on which a page is tested alone.
inline std::unique_ptr<CSettingsSheet> MakeSheet(IPlatform& platform) {
    CSettingsSheetContext context;
    context.platform = &platform;
    return std::make_unique<CSettingsSheet>(context, true);
}

// The indexes of the settings whose values differ.
inline std::vector<int> Differences(const CSessionSettings& a, const CSessionSettings& b) {
    std::vector<int> indexes;
    for (int i = 0; i < a.RowCount(); ++i) {
        if (!a.SameValue(b, i)) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

// The change flags that applying `edited` to a copy of `original` raises, as
// the sheet's OK does for a live session.
inline CTermChanges ChangesOf(const CSessionSettings& original, const CSessionSettings& edited) {
    CSessionSettings session;
    session.CopyFrom(original);
    CTermChanges changes;
    session.ApplyFrom(edited, &changes);
    return changes;
}

// The texts of the message boxes shown so far, which are then forgotten.
inline std::vector<std::string> TakeMessages(CTestPlatform& platform) {
    std::vector<std::string> texts;
    for (const auto& message : platform.messages) {
        texts.push_back(message.text);
    }
    platform.messages.clear();
    return texts;
}

// The entries of a list.
inline QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items.append(list->itemText(i));
    }
    return items;
}

// A choice in a list as the user makes it: the selection moves and
// `activated` follows.
inline void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}
