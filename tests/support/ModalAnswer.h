// Answers the next application-modal message box from inside its own event loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace kelvo::test {

struct ModalAnswer {
    QString title;
    QString text;
    QString informativeText;
    QStringList buttons;
    bool answered = false;
};

// Waits (from the event loop) for a message box, records it, then presses `button`, or
// Escape when `button` is empty.
inline void answerNextMessageBox(const QString& button, ModalAnswer* seen) {
    QTimer::singleShot(0, [button, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerNextMessageBox(button, seen);
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->informativeText = box->informativeText();
        for (QAbstractButton* b : box->buttons())
            seen->buttons << b->text();
        seen->answered = true;
        if (button.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button)
                b->click();
        }
    });
}

} // namespace kelvo::test
