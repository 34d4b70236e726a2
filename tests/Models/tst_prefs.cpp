/*
 * Checks the font size preference. With nothing set it reads 0 until a default is registered.
 * Writes go to an INI file under the test home, and a removed key or unparsable text falls back to
 * the registered default. QtTest runs the slots in declaration order, so the first slot sees
 * nothing registered and no file on disk.
 */
#include "KelvoTest.h"

#include "Models/Prefs.h"

class TestPrefs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fontSizeDefaultAndStored();
    void notANumberFallsBack();
};

void TestPrefs::fontSizeDefaultAndStored() {
    // Nothing is registered yet, so this reads 0.0; notANumberFallsBack registers 13 and must not
    // run first.
    QCOMPARE(Prefs::fontSize(), 0.0);
    Prefs::registerFontSizeDefault(13);
    QCOMPARE(Prefs::fontSize(), 13.0);
    const QString file = kelvo::test::homePath() + "/config/Kelvo/Kelvo.conf";
    // Registering a default writes nothing to disk.
    QVERIFY(!QFileInfo::exists(file));

    Prefs::setFontSize(15.5);
    QCOMPARE(Prefs::fontSize(), 15.5);
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("fontSize").toDouble(), 15.5);
    QCOMPARE(Prefs::d().fileName(), file);

    Prefs::d().remove("fontSize");
    QCOMPARE(Prefs::fontSize(), 13.0);
}

void TestPrefs::notANumberFallsBack() {
    Prefs::registerFontSizeDefault(13);
    Prefs::d().setValue("fontSize", "large");
    QCOMPARE(Prefs::fontSize(), 13.0);
    // Text that parses as NaN also falls back rather than being used as a size.
    Prefs::d().setValue("fontSize", "nan");
    QCOMPARE(Prefs::fontSize(), 13.0);
    Prefs::d().setValue("fontSize", "18");
    QCOMPARE(Prefs::fontSize(), 18.0);
    // Removing the key leaves no stored value for later tests.
    Prefs::d().remove("fontSize");
}

KELVO_TEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
