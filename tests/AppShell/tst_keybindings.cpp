/*
 * Checks which shortcuts KeyBindings::menuKeys claims. Keys a program in the terminal relies on
 * must stay out of the set: plain Ctrl+C, Ctrl+W, Ctrl+Z and Ctrl+X, Ctrl+Shift+Z and Shift+Plus.
 * The Ctrl+Shift forms of copy and close, tab switching, font enlarging and Alt with a digit must
 * be in it.
 */
#include "KelvoTest.h"

#include "AppShell/KeyBindings.h"

class KeyBindingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuKeysLeaveTheProgramItsKeys_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("menuKey");
        // A plain Ctrl letter passes through to the program.
        QTest::newRow("ctrl c") << QKeySequence(Qt::CTRL | Qt::Key_C) << false;
        QTest::newRow("ctrl w") << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
        QTest::newRow("undo") << QKeySequence(Qt::CTRL | Qt::Key_Z) << false;
        QTest::newRow("redo") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << false;
        QTest::newRow("cut") << QKeySequence(Qt::CTRL | Qt::Key_X) << false;
        QTest::newRow("plus") << QKeySequence(Qt::SHIFT | Qt::Key_Plus) << false;
        QTest::newRow("copy") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) << true;
        QTest::newRow("close tab") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W) << true;
        QTest::newRow("next tab") << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << true;
        // Font enlarging is claimed both as Ctrl+= and as Ctrl+Shift++.
        QTest::newRow("bigger font") << QKeySequence(Qt::CTRL | Qt::Key_Equal) << true;
        QTest::newRow("bigger font, ctrl shift +")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus) << true;
        QTest::newRow("tab 9") << QKeySequence(Qt::ALT | Qt::Key_9) << true;
    }
    void menuKeysLeaveTheProgramItsKeys() {
        QFETCH(QKeySequence, key);
        QFETCH(bool, menuKey);
        // contains compares whole sequences including modifiers, so Ctrl+C and Ctrl+Shift+C are
        // told apart.
        QCOMPARE(KeyBindings::menuKeys().contains(key), menuKey);
    }
};

KELVO_TEST_MAIN(KeyBindingsTest)
#include "tst_keybindings.moc"
