// The fonts a terminal may display with, and which character groups each
// covers: the candidates are the installed families that are fixed pitch,
// smoothly scalable outline fonts (TrueType or OpenType, never bitmaps) and
// not private to the system; coverage is read from the font's "cmap" table.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Where Font Master takes its fonts from. The system's catalogue reads the
// installed fonts; tests supply their own list.
class IFontCatalog {
public:
    virtual ~IFontCatalog() = default;
    // The candidate families in the font database's order.
    virtual QStringList Candidates() const = 0;
    // The FontGroup bits `face` covers (0 when it has no usable character map).
    virtual unsigned Coverage(const QString& face) const = 0;
    // The platform's font chooser, limited to fixed-pitch scalable fonts:
    // true with `face` set when the user picked one.
    virtual bool ChooseFont(QWidget* parent, QString& face) const = 0;
};

// The installed fonts.
class CSystemFontCatalog : public IFontCatalog {
public:
    QStringList Candidates() const override;
    unsigned Coverage(const QString& face) const override;
    bool ChooseFont(QWidget* parent, QString& face) const override;
};

// The FontGroup bits covered by the font `face` resolves to.
unsigned CheckFontCoverage(const QString& face);

// The candidates of `fonts`, in order, that cover every group of `required`
// (FontGroup bits); every candidate when `required` is 0.
QStringList ListMatchingFonts(const IFontCatalog& fonts, unsigned required);
// The same over the installed fonts.
QStringList ListMatchingFonts(unsigned required);

// Whether `face` is a candidate family of the installed fonts, or a name the
// font configuration maps to one ("Courier New" to a metric-compatible mono
// family). The generic fallback that any unknown name resolves to never counts.
bool IsDisplayFontInstalled(const QString& face);
