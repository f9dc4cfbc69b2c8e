// The main window's two bars of its own: the button palette ("<", eight
// caption buttons, ">") and the chat line ("Send" and an edit field). Each
// stretches across the window and lays its controls out by fixed rules; their
// buttons ask for commands, which the main window routes like any other.
#pragma once

#include <QRect>
#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;

// Where the palette's controls go for a client width and the size of the
// arrow buttons (empty rectangles when the width is 0).
struct PaletteGeometry {
    QRect previous;
    std::array<QRect, 8> captions;
    QRect next;
};
PaletteGeometry LayoutPalette(int width, QSize arrow);

class CButtonPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    explicit CButtonPalette(QWidget* parent = nullptr);

    void SetCaptions(const std::array<QString, 8>& captions);
    // The button that asks for command `id` (1174 to 1181, 1213, 1214).
    QPushButton* Button(int id) const;
    void SetCommandEnabled(int id, bool enabled);
    QSize sizeHint() const override;

signals:
    void commandRequested(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* AddButton(const QString& text, int id);

    QPushButton* previous_ = nullptr;
    std::array<QPushButton*, 8> captions_{};
    QPushButton* next_ = nullptr;
};

class CChatLine : public QWidget {
    Q_OBJECT
public:
    explicit CChatLine(QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }
    QPushButton* SendButton() const { return send_; }
    // The text to send and whether a line end follows it (the edit field had
    // the focus: Enter was pressed there). Clears the field and puts the
    // focus into it.
    QString TakeLine(bool& withLineEnd);
    void SetSendEnabled(bool enabled);
    QSize sizeHint() const override;

signals:
    void commandRequested(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* send_ = nullptr;
    QLineEdit* edit_ = nullptr;
};
