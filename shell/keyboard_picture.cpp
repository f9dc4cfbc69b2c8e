#include "shell/keyboard_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <string_view>

#include "keyboard/key_tables.h"

namespace {

const QColor kBody{88, 88, 88};  // the keyboard's case, between the keys
const QColor kEdge{32, 32, 32};  // the outline of a key
const QColor kText{0, 0, 0};     // the labels
constexpr int kLabelPixelSize = 8;
// The label keeps to the upper part of a key, clear of the fill point.
constexpr int kLabelBottomMargin = 7;

struct ShortLabel {
    std::string_view name;
    const char* label;
};

// Key names too long for an 18-pixel key. Names not listed are their own label.
constexpr ShortLabel kPcLabels[] = {
    {"Print Screen/SysRq", "Prt"},
    {"Scroll Lock", "Scr"},
    {"Pause", "Pau"},
    {"Backspace", "Bksp"},
    {"Insert", "Ins"},
    {"Home", "Hm"},
    {"Page Up", "PU"},
    {"Num Lock", "Num"},
    {"Divide", "/"},
    {"Multiply", "*"},
    {"Subtract", "-"},
    {"Delete", "Del"},
    {"End", "End"},
    {"Page Down", "PD"},
    {"Add", "+"},
    {"Caps Lock", "Caps"},
    {"Left Shift", "Shift"},
    {"Right Shift", "Shift"},
    {"Left Ctrl", "Ctrl"},
    {"Right Ctrl", "Ctrl"},
    {"Left Alt", "Alt"},
    {"Right Alt", "Alt"},
    {"Space", ""},
    {"Decimal", "."},
    {"Numpad Enter", "Ent"},
    {"Up", "\u2191"},
    {"Down", "\u2193"},
    {"Left", "\u2190"},
    {"Right", "\u2192"},
};

constexpr ShortLabel kVtLabels[] = {
    {"Backspace", "<X"},
    {"Insert", "Ins"},
    {"Remove", "Rem"},
    {"Select", "Sel"},
    {"Subtract", "-"},
    {"Numpad ,", ","},
    {"Decimal", "."},
    {"Enter", "Ent"},
    {"Return", "Ret"},
    {"Caps Lock", "Lock"},
    {"Left Shift", "Shift"},
    {"Right Shift", "Shift"},
    {"Left Compose", "Comp"},
    {"Right Compose", "Comp"},
    {"Left Alt", "Alt"},
    {"Right Alt", "Alt"},
    {"Space", ""},
    {"Up", "\u2191"},
    {"Down", "\u2193"},
    {"Left", "\u2190"},
    {"Right", "\u2192"},
};

// "Numpad 7" is drawn as "7": the keypad's place says the rest.
std::string_view WithoutNumpad(std::string_view name) {
    constexpr std::string_view kNumpad = "Numpad ";
    if (name.starts_with(kNumpad) && name.size() == kNumpad.size() + 1) {
        return name.substr(kNumpad.size());
    }
    return name;
}

// The label font, narrowed for a label wider than its key ("Help", "Prev"
// on an 18-pixel key) so that it stays whole instead of being cut at the edge.
QFont LabelFont(QFont font, const QString& label, int width) {
    font.setPixelSize(kLabelPixelSize);
    const int natural = QFontMetrics(font).horizontalAdvance(label);
    if (natural > width && natural > 0) {
        font.setStretch(std::max(50, 100 * width / natural));
    }
    return font;
}

QString ShortLabelOf(std::string_view name, std::span<const ShortLabel> table) {
    for (const ShortLabel& entry : table) {
        if (entry.name == name) {
            return QString::fromUtf8(entry.label);
        }
    }
    const std::string_view shown = WithoutNumpad(name);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

// The rectangle of a key in picture pixels: the hit test counts both edges, so
// a key of width w covers w + 1 pixel columns.
QRect Outline(const CKeyRect& r) {
    return QRect(r.left, r.top, r.width + 1, r.height + 1);
}

QRect Inside(const CKeyRect& r) {
    return Outline(r).adjusted(1, 1, -1, -1);
}

}  // namespace

CKeyboardPicture::CKeyboardPicture(Kind kind, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      rects_(kind == Kind::Pc ? PcKeyRects() : VtKeyRects()),
      colors_((kind == Kind::Pc ? kPcKeyCount : kVtKeyCount) + 1, key_colors::kGrey) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

QSize CKeyboardPicture::sizeHint() const {
    return kind_ == Kind::Pc ? QSize(kPcPictureWidth, kPcPictureHeight)
                             : QSize(kVtPictureWidth, kVtPictureHeight);
}

int CKeyboardPicture::HitTest(QPoint point) const {
    return HitTestKey(rects_, point.x(), point.y());
}

void CKeyboardPicture::FillKey(int code, const QColor& color) {
    if (code <= 0 || code >= static_cast<int>(colors_.size())) {
        return;
    }
    colors_[code] = color;
    const CKeyRect* parts[2] = {};
    const int count = KeyRectsOf(rects_, code, parts);
    for (int i = 0; i < count; ++i) {
        update(Outline(*parts[i]));
    }
}

QColor CKeyboardPicture::KeyColor(int code) const {
    if (code <= 0 || code >= static_cast<int>(colors_.size())) {
        return QColor();
    }
    return colors_[code];
}

QPoint CKeyboardPicture::FillPoint(int code) const {
    const CKeyRect* r = kind_ == Kind::Pc ? PcKeyRect(code) : VtKeyRect(code);
    if (r == nullptr) {
        return QPoint(-1, -1);
    }
    return QPoint(r->left + r->width - 4, r->top + r->height - 4);
}

QString CKeyboardPicture::Label(int code) const {
    if (kind_ == Kind::Pc) {
        return ShortLabelOf(PcKeyName(code), kPcLabels);
    }
    return ShortLabelOf(VtKeyName(code), kVtLabels);
}

void CKeyboardPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBody);
    for (size_t code = 1; code < colors_.size(); ++code) {
        PaintKey(painter, static_cast<int>(code));
    }
}

// The outline of every rectangle of the key, then one face over all their
// insides (an L-shaped Return is one face), then the label on top.
void CKeyboardPicture::PaintKey(QPainter& painter, int code) const {
    const CKeyRect* parts[2] = {};
    const int count = KeyRectsOf(rects_, code, parts);
    if (count == 0) {
        return;
    }
    QRegion face;
    for (int i = 0; i < count; ++i) {
        painter.fillRect(Outline(*parts[i]), kEdge);
        face += Inside(*parts[i]);
    }
    if (count == 2) {
        // The line the two rectangles share, without its two ends, belongs to the face.
        const QRect shared = Outline(*parts[0]).intersected(Outline(*parts[1]));
        face += shared.adjusted(1, 0, -1, 0);
    }
    for (const QRect& r : face) {
        painter.fillRect(r, colors_[code]);
    }
    const QRect first = Inside(*parts[0]);
    const QRect labelArea(first.left() + 1, first.top(), first.width() - 1,
                          std::max(1, first.height() - kLabelBottomMargin + 1));
    const QString label = Label(code);
    painter.setFont(LabelFont(painter.font(), label, labelArea.width()));
    painter.setPen(kText);
    painter.save();
    painter.setClipRect(labelArea);
    painter.drawText(labelArea, Qt::AlignLeft | Qt::AlignTop, label);
    painter.restore();
}
