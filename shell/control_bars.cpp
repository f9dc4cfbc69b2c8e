/*
 * Lays out two strips of controls that issue command ids through commandRequested instead of
 * acting themselves. The button palette places eight caption buttons between a previous and a next
 * arrow, using geometry from LayoutPalette. The chat line is a Send button followed by an edit
 * field that stretches to the right edge.
 */
#include "shell/control_bars.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "shell/command_ids.h"

namespace {
constexpr int kTop = 6;
constexpr QSize kArrowSize(15, 22);
constexpr QRect kSendRect(4, kTop, 56, 22);
constexpr int kEditLeft = 64;
}  // namespace

PaletteGeometry LayoutPalette(int width, QSize arrow) {
    PaletteGeometry geometry;
    if (width <= 0) {
        return geometry;
    }
    const int a = arrow.width();
    // Caption width: at width 500 with 15-pixel arrows, (500 - 30 - 8) / 8 - 4 = 53. The captions
    // then start at 23 + k * 57, so the last one ends at 475, just before the next arrow at 481.
    // The width never drops below 40, so at narrow widths the captions pass the next arrow.
    const int b = std::max((width - 2 * a - 8) / 8 - 4, 40);
    for (int k = 0; k < 8; ++k) {
        geometry.captions[k] = QRect(a + 8 + k * (b + 4), kTop, b, arrow.height());
    }
    geometry.previous = QRect(QPoint(4, kTop), arrow);
    geometry.next = QRect(QPoint(width - a - 4, kTop), arrow);
    return geometry;
}

CButtonPalette::CButtonPalette(QWidget* parent) : QWidget(parent) {
    previous_ = AddButton("<", cmd::kPalettePrevious);
    for (int k = 0; k < 8; ++k) {
        captions_[k] = AddButton(QString(), cmd::kPaletteButton0 + k);
    }
    next_ = AddButton(">", cmd::kPaletteNext);
    previous_->resize(kArrowSize);
    next_->resize(kArrowSize);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QPushButton* CButtonPalette::AddButton(const QString& text, int id) {
    auto* button = new QPushButton(text, this);
    // Clicking a palette button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("commandId", id);
    connect(button, &QPushButton::clicked, this, [this, id] { emit commandRequested(id); });
    return button;
}

void CButtonPalette::SetCaptions(const std::array<QString, 8>& captions) {
    for (int k = 0; k < 8; ++k) {
        captions_[k]->setText(captions[k]);
    }
}

QPushButton* CButtonPalette::Button(int id) const {
    if (id == cmd::kPalettePrevious) {
        return previous_;
    }
    if (id == cmd::kPaletteNext) {
        return next_;
    }
    // Caption ids run consecutively from kPaletteButton0; any other id gives null, which
    // SetCommandEnabled ignores.
    int k = id - cmd::kPaletteButton0;
    return k >= 0 && k < 8 ? captions_[k] : nullptr;
}

void CButtonPalette::SetCommandEnabled(int id, bool enabled) {
    if (QPushButton* button = Button(id)) {
        button->setEnabled(enabled);
    }
}

QSize CButtonPalette::sizeHint() const {
    return QSize(LayoutPalette(1, kArrowSize).next.right(), kHeight);
}

void CButtonPalette::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() == 0) {
        return;
    }
    // Uses the arrows' actual size, which the constructor set to kArrowSize.
    PaletteGeometry geometry = LayoutPalette(width(), previous_->size());
    previous_->setGeometry(geometry.previous);
    next_->setGeometry(geometry.next);
    for (int k = 0; k < 8; ++k) {
        captions_[k]->setGeometry(geometry.captions[k]);
    }
}

CChatLine::CChatLine(QWidget* parent) : QWidget(parent) {
    send_ = new QPushButton("Send", this);
    send_->setDefault(true);
    send_->setGeometry(kSendRect);
    edit_ = new QLineEdit(this);
    // The width of 100 holds only until resizeEvent stretches the field.
    edit_->setGeometry(kEditLeft, kTop, 100, kSendRect.height());
    connect(send_, &QPushButton::clicked, this, [this] { emit commandRequested(cmd::kChatSend); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { emit commandRequested(cmd::kChatSend); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString CChatLine::TakeLine(bool& withLineEnd) {
    // Reads focus before setFocus below moves it to the field: true when the field had focus, as
    // when Enter was pressed in it.
    withLineEnd = edit_->hasFocus();
    QString text = edit_->text();
    edit_->clear();
    edit_->setFocus();
    return text;
}

void CChatLine::SetSendEnabled(bool enabled) {
    send_->setEnabled(enabled);
}

QSize CChatLine::sizeHint() const {
    return QSize(kEditLeft + 108, CButtonPalette::kHeight);
}

void CChatLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QRect field = edit_->geometry();
    // The field ends 8 pixels from the right edge and never gets a negative width; a width of 300
    // gives 300 - 64 - 8 = 228.
    field.setWidth(std::max(width() - field.left() - 8, 0));
    edit_->setGeometry(field);
}
