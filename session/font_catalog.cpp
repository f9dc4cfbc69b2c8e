#include "session/font_catalog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontDialog>
#include <QRawFont>
#include <QRegularExpression>
#include <span>

#include "session/cmap_coverage.h"

namespace {

// The pixel height fonts are opened at for reading their tables.
constexpr int kProbePixelSize = 16;

QFont FixedPitchFont(const QString& face, int pixelSize) {
    QFont font(face);
    font.setPixelSize(pixelSize);
    font.setFixedPitch(true);
    return font;
}

QRawFont RawFontOf(const QString& face) {
    return QRawFont::fromFont(FixedPitchFont(face, kProbePixelSize));
}

// A family as the font files name it: Qt adds " [foundry]" to a family that
// several foundries make.
QString WithoutFoundry(const QString& family) {
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return QString(family).remove(foundry);
}

// The family of the font file a name is drawn with, asking for nothing but
// the name (a fixed-pitch request would steer the fallback too).
QString DrawnFamily(const QString& face) {
    return QRawFont::fromFont(QFont(face)).familyName();
}

// A candidate is an outline font of its own: TrueType and OpenType fonts
// carry a font header table (Type 1 and bitmap fonts have none), and the
// generic names ("Monospace") are drawn with a font of another name.
bool IsCandidate(const QString& family) {
    if (!QFontDatabase::isFixedPitch(family) || !QFontDatabase::isSmoothlyScalable(family) ||
        QFontDatabase::isPrivateFamily(family)) {
        return false;
    }
    const QRawFont raw = RawFontOf(family);
    return !raw.fontTable("head").isEmpty() && raw.familyName() == WithoutFoundry(family);
}

}  // namespace

QStringList CSystemFontCatalog::Candidates() const {
    QStringList candidates;
    for (const QString& family : QFontDatabase::families()) {
        if (IsCandidate(family)) {
            candidates.append(family);
        }
    }
    return candidates;
}

unsigned CSystemFontCatalog::Coverage(const QString& face) const {
    return CheckFontCoverage(face);
}

bool CSystemFontCatalog::ChooseFont(QWidget* parent, QString& face) const {
    bool ok = false;
    // Qt's own dialog: a native one might not honour the limits.
    const QFont chosen = QFontDialog::getFont(
        &ok, FixedPitchFont(face, kProbePixelSize), parent, QString(),
        QFontDialog::MonospacedFonts | QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
    if (!ok) {
        return false;
    }
    face = chosen.family();
    return true;
}

unsigned CheckFontCoverage(const QString& face) {
    const QByteArray cmap = RawFontOf(face).fontTable("cmap");
    return CmapCoverage(
        std::span(reinterpret_cast<const uint8_t*>(cmap.constData()), static_cast<size_t>(cmap.size())));
}

QStringList ListMatchingFonts(const IFontCatalog& fonts, unsigned required) {
    QStringList matching;
    for (const QString& face : fonts.Candidates()) {
        if ((fonts.Coverage(face) & required) == required) {
            matching.append(face);
        }
    }
    return matching;
}

QStringList ListMatchingFonts(unsigned required) {
    return ListMatchingFonts(CSystemFontCatalog(), required);
}

bool IsDisplayFontInstalled(const QString& face) {
    if (face.isEmpty()) {
        return false;
    }
    if (QFontDatabase::families().contains(face) && IsCandidate(face)) {
        return true;
    }
    // Any other name counts when it is drawn with a candidate other than the
    // one a name nobody knows falls back to.
    const QString drawn = DrawnFamily(face);
    return drawn != DrawnFamily(QStringLiteral("zv-no-such-family-\u00a7")) && IsCandidate(drawn);
}
