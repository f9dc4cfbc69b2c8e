#include "session/font_catalog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QRawFont>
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

// TrueType and OpenType fonts carry a font header table; Type 1 and bitmap
// fonts have none.
bool HasOutlineTables(const QString& family) {
    return !RawFontOf(family).fontTable("head").isEmpty();
}

bool IsCandidate(const QString& family) {
    return QFontDatabase::isFixedPitch(family) && QFontDatabase::isSmoothlyScalable(family) &&
           !QFontDatabase::isPrivateFamily(family) && HasOutlineTables(family);
}

// The family a font of that name is drawn with.
QString ResolvedFamily(const QString& face) {
    return QFontInfo(QFont(face)).family();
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
    if (QFontDatabase::families().contains(face)) {
        return IsCandidate(face);
    }
    // Not a family name: an alias counts when it leads to a candidate other
    // than the one a name nobody knows falls back to.
    const QString resolved = ResolvedFamily(face);
    const QString fallback = ResolvedFamily(QStringLiteral("zv-no-such-family-\u00a7"));
    return resolved != fallback && IsCandidate(resolved);
}
