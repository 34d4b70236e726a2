// Recorded sessions of real programs against xterm's screens: each folder of
// tests/fixtures/Terminal/recordings (see the README there) is one row. Its output is played
// into a terminal of its size, and the whole screen, text and attributes, and the cursor must
// be as xterm showed them; played again in pieces cut anywhere, it must give the same screen.
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

const QString recordingsFolder = QStringLiteral(KELVO_FIXTURES "/Terminal/recordings");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A cell's look in one word, the same for both sides: attributes and colours, "" for none.
// A blank shows no foreground colour unless something draws it (xterm keeps it in erased
// cells, Kelvo does not): that colour is left out.
struct Look {
    QStringList attributes;
    QString foreground;
    QString background;

    QString text(const QString& character) const {
        static const QStringList drawnOnBlanks = {
            QStringLiteral("reverse"), QStringLiteral("under"), QStringLiteral("double-under"),
            QStringLiteral("strike")};
        const bool foregroundShown =
            character != QLatin1String(" ") ||
            std::any_of(attributes.begin(), attributes.end(),
                        [](const QString& a) { return drawnOnBlanks.contains(a); });
        QStringList all = attributes;
        all.sort();
        if (!foreground.isEmpty() && foregroundShown)
            all.append(QStringLiteral("fg=") + foreground);
        if (!background.isEmpty())
            all.append(QStringLiteral("bg=") + background);
        return all.join(QLatin1Char(','));
    }
};

QString rgbName(int red, int green, int blue) {
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'));
}

// One row as "{look}text" runs, a new run where the look changes. What ends it is cut as
// xterm leaves it out of what it prints: blanks without any look, and cells never written
// (or erased), whatever their colours.
struct RowWriter {
    QString row;
    QString look;
    int kept = 0;

    void add(const QString& cellLook, const QString& character, bool written = true) {
        if (cellLook != look) {
            row += QLatin1Char('{') + cellLook + QLatin1Char('}');
            look = cellLook;
        }
        row += character;
        if (written && !(cellLook.isEmpty() && character == QLatin1String(" ")))
            kept = int(row.size());
    }
    QString finished() const { return row.left(kept); }
};

// xterm's printed screen (printAttributes 2): each row starts with ESC # 5; each cell with
// attributes comes right after the whole SGR of its own, a cell without any after none; the
// second cell of a wide character is U+FFFF.
QStringList xtermScreen(const QByteArray& printed) {
    QStringList rows;
    for (QByteArray line : printed.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("\x1b#"))
            line.remove(0, 3);
        RowWriter writer;
        Look look;
        const QString text = QString::fromUtf8(line);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\x1b') && text.mid(i + 1, 1) == QLatin1String("[")) {
                const qsizetype end = text.indexOf(QLatin1Char('m'), i);
                Look parsed;
                for (const QString& item : text.mid(i + 2, end - i - 2).split(QLatin1Char(';'))) {
                    const QStringList parts = item.split(QLatin1Char(':'));
                    const int code = parts[0].toInt();
                    static const char* const names[] = {
                        "", "bold", "dim", "italic", "under", "blink", "", "reverse", "", "strike"};
                    if (code >= 1 && code <= 9 && *names[code])
                        parsed.attributes.append(QLatin1String(names[code]));
                    else if (code == 21)
                        parsed.attributes.append(QStringLiteral("double-under"));
                    QString* color = nullptr;
                    if ((code >= 30 && code <= 38) || (code >= 90 && code <= 97))
                        color = &parsed.foreground;
                    else if ((code >= 40 && code <= 48) || (code >= 100 && code <= 107))
                        color = &parsed.background;
                    if (!color)
                        continue;
                    if (code % 10 == 8 && parts.size() >= 3 && parts[1] == QLatin1String("5"))
                        *color = parts[2];
                    else if (code % 10 == 8 && parts.size() >= 6)
                        *color = rgbName(parts[3].toInt(), parts[4].toInt(), parts[5].toInt());
                    else if (code < 90)
                        *color = QString::number(code % 10);
                    else
                        *color = QString::number(code % 10 + 8);
                }
                look = parsed;
                i = end;
                continue;
            }
            if (text[i] == QChar(0xFFFF))
                continue;
            QString character = text[i];
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                character += text[++i];
            writer.add(look.text(character), character);
            look = Look();
        }
        rows.append(writer.finished());
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QString colorName(quint32 color) {
    switch (CellColor::kind(color)) {
    case CellColor::Indexed:
        return QString::number(CellColor::index(color));
    case CellColor::Rgb:
        return rgbName(int(color >> 16 & 0xFF), int(color >> 8 & 0xFF), int(color & 0xFF));
    default:
        return QString();
    }
}

QString lookOf(const TerminalCell& cell, const QString& character) {
    static const std::pair<quint16, const char*> flags[] = {
        {CellAttribute::Bold, "bold"},
        {CellAttribute::Dim, "dim"},
        {CellAttribute::Italic, "italic"},
        {CellAttribute::Underline, "under"},
        {CellAttribute::DoubleUnderline, "double-under"},
        {CellAttribute::Blink, "blink"},
        {CellAttribute::Reverse, "reverse"},
        {CellAttribute::Strike, "strike"},
    };
    Look look;
    for (const auto& [flag, name] : flags) {
        if (cell.attrs & flag)
            look.attributes.append(QLatin1String(name));
    }
    look.foreground = colorName(cell.fg);
    look.background = colorName(cell.bg);
    return look.text(character);
}

// The screen in the form of xtermScreen(); with `links`, each cell's hyperlink too.
QStringList kelvoScreen(const TerminalEmulator& emulator, bool links = false) {
    QStringList rows;
    for (int row = 0; row < emulator.rows(); ++row) {
        const TerminalLine& line = emulator.line(emulator.scrollbackCount() + row);
        RowWriter writer;
        for (const TerminalCell& cell : line.cells) {
            if (cell.attrs & CellAttribute::WideTail)
                continue;
            const QString character = cell.ch == 0 ? QStringLiteral(" ") : emulator.cellText(cell);
            QString look = lookOf(cell, character);
            if (links && cell.link)
                look += QStringLiteral(",link=") + emulator.hyperlink(cell.link);
            writer.add(look, character, cell.ch != 0);
        }
        rows.append(writer.finished());
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QByteArray cursorReport(TerminalEmulator& emulator) {
    QByteArray report;
    const QMetaObject::Connection connection = QObject::connect(
        &emulator, &TerminalEmulator::answer, [&](const QByteArray& bytes) { report += bytes; });
    emulator.feed("\x1b[6n");
    QObject::disconnect(connection);
    return report;
}

} // namespace

class TerminalRecordingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recording_data() {
        QTest::addColumn<QString>("folder");
        const QStringList names =
            QDir(recordingsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << QDir(recordingsFolder).filePath(name);
    }

    void recording() {
        QFETCH(QString, folder);
        const QByteArray output = readFile(folder + QStringLiteral("/output.bin"));
        const QList<QByteArray> size =
            readFile(folder + QStringLiteral("/size")).trimmed().split('x');
        QCOMPARE(size.size(), 2);
        const int columns = size[0].toInt();
        const int rows = size[1].toInt();
        QVERIFY(!output.isEmpty() && columns > 0 && rows > 0);

        TerminalEmulator emulator(rows, columns);
        emulator.feed(output);
        const QStringList expected =
            xtermScreen(readFile(folder + QStringLiteral("/xterm-screen")));
        const QStringList shown = kelvoScreen(emulator);
        for (int row = 0; row < qMax(expected.size(), shown.size()); ++row) {
            QVERIFY2(shown.value(row) == expected.value(row),
                     qPrintable(QStringLiteral("row %1\n   Kelvo: %2\n   xterm: %3")
                                    .arg(row + 1)
                                    .arg(shown.value(row), expected.value(row))));
        }
        QCOMPARE(cursorReport(emulator), readFile(folder + QStringLiteral("/xterm-cursor")));

        // A pseudo-terminal hands output over in pieces cut anywhere.
        const QStringList whole = kelvoScreen(emulator, true);
        for (const int piece : {1, 3, 7, 64}) {
            TerminalEmulator pieces(rows, columns);
            for (qsizetype at = 0; at < output.size(); at += piece)
                pieces.feed(
                    QByteArrayView(output).sliced(at, qMin<qsizetype>(piece, output.size() - at)));
            QCOMPARE(kelvoScreen(pieces, true), whole);
        }
    }
};

KELVO_TEST_MAIN(TerminalRecordingsTest)
#include "tst_terminalrecordings.moc"
