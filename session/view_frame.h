// What a session window asks of the main window it is shown in: the button
// palette and the chat line belong to the main window, their commands to the
// active session window, which holds the palette page.
#pragma once

#include <QPoint>
#include <QString>

class CSessionSettings;

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // The chat line's text, after which the field is empty. `hadFocus` tells
    // whether its edit field had the keyboard focus (Enter was pressed
    // there); otherwise the focus moves into the field.
    virtual QString TakeChatLine(bool& hadFocus) = 0;
    // The palette shows the captions of page `page` (0 to 3) of `settings`.
    virtual void ShowButtonPage(const CSessionSettings& settings, int page) = 0;
    // Opens the session window's context menu at `globalPosition`; its
    // commands take the usual route.
    virtual void ShowViewPopup(const QPoint& globalPosition) = 0;
    // The window's caption for the main window (MainCaption) changed.
    virtual void CaptionChanged() = 0;
};
