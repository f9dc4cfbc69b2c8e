// A live session in one view for the input tests: a Local session, whose
// loop-back shows what is sent, or a Telnet session to a loopback peer that
// records the bytes exactly. Known text reaches the screen through the
// transport as the host's output would.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <memory>
#include <string>

#include "session/display_font.h"
#include "session/view_damage.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "tests/common/test_platform.h"
#include "tests/common/transport_test_support.h"

struct InputFixture {
    static constexpr int kLocal = 2;

    CTestPlatform platform;
    CVT420Doc doc{platform, nullptr};
    std::unique_ptr<CVT420View> view;
    // The host of a Telnet session (connected by OpenTelnet).
    transport_test::CPeerListener listener;
    std::unique_ptr<transport_test::CPeerConnection> host;

    InputFixture() {
        doc.Settings().SetInt(setting::FitFont, 0);
        doc.Settings().SetString(setting::FontName, "Liberation Mono");
    }
    ~InputFixture() {
        view.reset();
        doc.Session().Shutdown();
    }

    // A connected Local session in a view of `width` × `height` pixels.
    bool OpenLocal(int width = 900, int height = 500) {
        if (!doc.OnNewDocument([](CSessionSettings&) { return kLocal; })) {
            return false;
        }
        OpenView(width, height);
        return WaitConnected();
    }
    // A connected Telnet session to the recording peer.
    bool OpenTelnet(int width = 900, int height = 500) {
        if (!doc.OpenHostSession(QStringLiteral("127.0.0.1"), listener.Port())) {
            return false;
        }
        host = std::make_unique<transport_test::CPeerConnection>(listener.Accept());
        OpenView(width, height);
        return host->Valid() && WaitConnected();
    }
    void OpenView(int width, int height) {
        view = std::make_unique<CVT420View>(doc);
        view->resize(width, height);
        view->OnInitialUpdate();
        view->show();
    }
    bool WaitConnected() {
        return QTest::qWaitFor([this] { return doc.Session().State() == TransportState::Connected; }, 5000);
    }

    // Local: sends `text` through the loop-back and waits until the cursor
    // has come to (row, column) of the page, that is until it is shown.
    bool Show(const std::string& text, int row, int column) {
        doc.Session().Transport()->Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return WaitForCursor(row, column);
    }
    // Waits for the cursor, then gives the windows what changed meanwhile.
    bool WaitForCursor(int row, int column) {
        const bool reached = QTest::qWaitFor(
            [&] {
                auto guard = doc.Terminal().LockScreen();
                return doc.Terminal().CursorRow() == row && doc.Terminal().CursorColumn() == column;
            },
            5000);
        doc.Damage().Flush();
        return reached;
    }
    // The text of page row `row`, blanks at the end removed.
    QString PageRow(int row) {
        auto guard = doc.Terminal().LockScreen();
        const ScreenLine line = doc.Terminal().Screen().GetPageLine(row);
        QString text;
        for (int c = 0; c < doc.Terminal().Columns(); ++c) {
            text += QChar(line.characters[c]);
        }
        while (text.endsWith(' ')) {
            text.chop(1);
        }
        return text;
    }
    int HistoryCount() {
        auto guard = doc.Terminal().LockScreen();
        return doc.Terminal().Screen().HistoryCount();
    }

    int CellWidth() { return doc.Font().CellWidth(); }
    int CellHeight() { return doc.Font().CellHeight(); }
    // The middle of a cell of the window (rows and columns from the window's
    // top left corner).
    QPoint CellCentre(int row, int column) {
        return {column * CellWidth() + CellWidth() / 2, row * CellHeight() + CellHeight() / 2};
    }
    QWidget* Viewport() { return view->viewport(); }
    // Presses the left button on one cell, drags to another and lets go.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(Viewport(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(Viewport(), to);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, modifiers, to);
    }
    static QString Clipboard(QClipboard::Mode mode = QClipboard::Clipboard) {
        return QApplication::clipboard()->text(mode);
    }
};
