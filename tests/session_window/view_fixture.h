// A session document without a transport and one view on it, fed directly
// through the engine as the reader thread would feed it.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>

#include "session/display_font.h"
#include "session/view_damage.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "tests/common/test_platform.h"

struct ViewFixture {
    CTestPlatform platform;
    CVT420Doc doc{platform, nullptr};
    std::unique_ptr<CVT420View> view;

    // Prepares the engine with the settings as they are and opens a view of
    // `width` × `height` pixels without fitting.
    explicit ViewFixture(int width = 900, int height = 500, bool prepare = true) {
        doc.Settings().SetInt(setting::FitFont, 0);
        doc.Settings().SetString(setting::FontName, "Liberation Mono");
        if (prepare) {
            Open(width, height);
        }
    }
    void Open(int width, int height) {
        doc.Session().Prepare();
        view = std::make_unique<CVT420View>(doc);
        view->resize(width, height);
        view->OnInitialUpdate();
        view->show();
    }
    void Feed(const std::string& bytes) {
        doc.Terminal().Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        doc.Damage().Flush();
    }
    QImage Grab() const { return view->viewport()->grab().toImage(); }
    int CellWidth() { return doc.Font().CellWidth(); }
    int CellHeight() { return doc.Font().CellHeight(); }
    // A pixel inside cell (row, column) of the window, `dx`, `dy` from its corner.
    QColor CellPixel(const QImage& image, int row, int column, int dx = 1, int dy = 1) {
        return image.pixelColor(column * CellWidth() + dx, row * CellHeight() + dy);
    }
    // Whether any pixel of the cell is close to `color`.
    bool CellHas(const QImage& image, int row, int column, const QColor& color) {
        for (int y = 0; y < CellHeight(); ++y) {
            for (int x = 0; x < CellWidth(); ++x) {
                const QColor c = CellPixel(image, row, column, x, y);
                if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) +
                        qAbs(c.blue() - color.blue()) <
                    60) {
                    return true;
                }
            }
        }
        return false;
    }
    void Focus() {
        QApplication::setActiveWindow(view.get());
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
    }
};
