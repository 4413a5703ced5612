#pragma once
// Acting on a modal dialog that the code under test opens: OnNextModal<T>(Action) arms a poll
// that waits for the next visible modal widget of class T and runs Action on it once (Action
// ends the dialog, for example with a QTest click on its "Ok" button). A dialog that does not
// come within the wait bound is rejected, so a broken test fails instead of hanging.
#include "WaitUntil.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <functional>

template <class T>
void OnNextModal(std::function<void(T *)> Action)
{
    auto *Poll = new QTimer;
    const auto Deadline = std::chrono::steady_clock::now() + kWaitBound;
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action, Deadline] {
        QWidget *Modal = QApplication::activeModalWidget();
        if (auto *Dialog = qobject_cast<T *>(Modal); Dialog && Dialog->isVisible()) {
            Poll->stop();
            Poll->deleteLater();
            Action(Dialog);
            return;
        }
        if (std::chrono::steady_clock::now() > Deadline) {
            Poll->stop();
            Poll->deleteLater();
            if (auto *Any = qobject_cast<QDialog *>(Modal))
                Any->reject();
        }
    });
    Poll->start(10);
}

// Picks Path in a file dialog and accepts it. QFileDialog leaves its name field alone while that
// field has the focus, so whether selectFile() takes depends on whether the dialog window was
// activated by then: the focus is cleared first, so the choice always lands.
#include <QFileDialog>
#include <QMetaObject>
inline void ChooseFileAndAccept(QFileDialog *Dialog, const QString &Path)
{
    if (QWidget *Focused = Dialog->focusWidget())
        Focused->clearFocus();
    Dialog->selectFile(Path);
    QMetaObject::invokeMethod(Dialog, "accept");
}
