// Answering modal dialogs in Qt tests: a timer waits for the next modal widget
// of a type and hands it to the test's function, which closes it.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

template <class Dialog>
void HandleNextModal(std::function<void(Dialog*)> handle) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto pending = std::make_shared<std::function<void(Dialog*)>>(std::move(handle));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pending] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            (*pending)(dialog);
        }
    });
    timer->start();
}

// Clicks the button of `which` on the next message box, after `inspect` has seen it.
inline void AnswerNextBox(QMessageBox::StandardButton which,
                          std::function<void(QMessageBox*)> inspect = nullptr) {
    HandleNextModal<QMessageBox>([which, inspect](QMessageBox* box) {
        if (inspect) {
            inspect(box);
        }
        if (QAbstractButton* button = box->button(which)) {
            button->click();
        } else {
            box->reject();
        }
    });
}
