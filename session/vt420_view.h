// The window that shows a session: a fixed-pitch character grid over the
// session's history and current page, with scroll bars, colours through the
// session's colour map, line graphics and a caret at the terminal cursor.
// Input, selection and the clipboard come with the same class later.
#pragma once

#include <QAbstractScrollArea>

#include "session/command_target.h"

class CVT420Doc;

class CVT420View : public QAbstractScrollArea, public ICommandTarget {
    Q_OBJECT
public:
    explicit CVT420View(CVT420Doc& doc, QWidget* parent = nullptr);
    ~CVT420View() override;

    CVT420Doc& Document() { return doc_; }

    // Once the view is in its frame: the font check, the display font, the
    // first layout.
    void OnInitialUpdate();
    // Scroll ranges and bars for the window size; with `fit` and FitFont on,
    // a font size that fits Lines rows into the height.
    void RecalcLayout(bool fit);
    // Larger/Smaller Font and fitting (6 to 32 points); false when refused.
    bool SetFontSize(int size, bool absolute);

    // The page (0 to 3) of the button palette this window shows.
    int ButtonPage() const { return buttonPage_; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    void buttonPageChanged(int page);

private:
    CVT420Doc& doc_;
    int buttonPage_ = 0;
};
