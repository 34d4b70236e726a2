// The table of what the terminal speaks (src/Terminal/TerminalSequences.md) against the engine:
// every byte form the table lists is known to the engine, and every control, escape sequence,
// control sequence, mode, report, OSC and DCS the table leaves out is one the engine ignores
// as unknown. The real parser names each sequence, so table and probes are compared by what
// the engine is handed, not by how the bytes are spelt.
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"
#include "Terminal/TerminalParser.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// What a sequence is to the engine: its kind, intermediates and final byte, and for the
// sequences whose first parameter picks what they do (modes, status and window reports,
// OSC commands, DECRQSS settings) that parameter too. Set and reset of a mode are one.
class SequenceNamer final : public TerminalParserHandler {
public:
    QList<QByteArray> names;

    void printAscii(const char*, qsizetype) override { names += "text"; }
    void print(const char32_t*, qsizetype) override { names += "text"; }
    void execute(char32_t control) override { names += "C0 " + QByteArray::number(control, 16); }
    void escDispatch(QByteArrayView intermediates, char final) override {
        names += "ESC " + intermediates.toByteArray() + ' ' + final;
    }
    void csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                     char final) override {
        const bool modes =
            (final == 'h' || final == 'l') && (intermediates.isEmpty() || intermediates == "?");
        const bool reports = (final == 'n' && (intermediates.isEmpty() || intermediates == "?")) ||
                             (final == 't' && intermediates.isEmpty());
        QByteArray name = "CSI " + intermediates.toByteArray() + ' ' + (modes ? 'h' : final);
        if (modes || reports)
            name += ' ' + QByteArray::number(parameters.count > 0 ? parameters.values[0] : -1);
        names += name;
    }
    void oscDispatch(QByteArrayView payload, bool) override {
        const qsizetype separator = payload.indexOf(';');
        names += "OSC " + (separator < 0 ? payload : payload.first(separator)).toByteArray();
    }
    void dcsDispatch(const TerminalParameters&, QByteArrayView intermediates, char final,
                     QByteArrayView payload) override {
        QByteArray name = "DCS " + intermediates.toByteArray() + ' ' + final;
        if (intermediates == "$" && final == 'q')
            name += ' ' + payload.toByteArray();
        names += name;
    }
};

QList<QByteArray> sequenceNames(const QByteArray& bytes) {
    SequenceNamer namer;
    TerminalParser parser(namer);
    parser.feed(bytes);
    return namer.names;
}

// One byte form of the table in xterm's notation, as bytes.
QByteArray fromNotation(const QString& notation) {
    static const QHash<QString, QByteArray> mnemonics = {
        {"ESC", "\x1b"}, {"CSI", "\x1b["}, {"OSC", "\x1b]"}, {"DCS", "\x1bP"}, {"ST", "\x1b\\"},
        {"BEL", "\a"},   {"BS", "\b"},     {"HT", "\t"},     {"LF", "\n"},     {"VT", "\v"},
        {"FF", "\f"},    {"CR", "\r"},     {"SO", "\x0e"},   {"SI", "\x0f"},   {"SP", " "},
    };
    static const QRegularExpression parameter("^P[a-z]+$");
    QByteArray bytes;
    for (const QString& token : notation.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (mnemonics.contains(token))
            bytes += mnemonics.value(token);
        else if (!parameter.match(token).hasMatch())
            bytes += token.toLatin1();
    }
    return bytes;
}

struct TableForm {
    QString row;      // the table's name for it
    QString notation; // as the table writes it
    QByteArray bytes;
};

QList<TableForm> tableForms() {
    QFile file(QStringLiteral(KELVO_SOURCE_DIR "/src/Terminal/TerminalSequences.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression codeSpan("``(.+?)``|`([^`]+)`");
    QList<TableForm> forms;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // A table row: | name | byte forms | what Kelvo does |, with "\|" for a literal bar.
        QString cells = line;
        cells.replace(QStringLiteral("\\|"), QStringLiteral("\x01"));
        const QStringList cell = cells.split(QLatin1Char('|'));
        if (!line.startsWith(QLatin1Char('|')) || cell.size() != 5 || cell[1].trimmed() == "Name" ||
            cell[1].startsWith(QLatin1Char('-')))
            continue;
        auto spans = codeSpan.globalMatch(cell[2]);
        while (spans.hasNext()) {
            const QRegularExpressionMatch span = spans.next();
            QString notation = span.captured(1).isEmpty() ? span.captured(2) : span.captured(1);
            notation.replace(QLatin1Char('\x01'), QLatin1Char('|'));
            forms.append({cell[1].trimmed(), notation.trimmed(), fromNotation(notation.trimmed())});
        }
    }
    return forms;
}

// Every sequence of the kinds the engine is handed, within the ranges programs use.
QList<QByteArray> probes() {
    QList<QByteArray> bytes;
    for (int control = 0x00; control < 0x20; ++control) {
        if (control != 0x18 && control != 0x1A && control != 0x1B)
            bytes += QByteArray(1, char(control));
    }
    QList<QByteArray> intermediates = {""};
    for (char c = 0x20; c < 0x30; ++c)
        intermediates += QByteArray(1, c);
    for (const QByteArray& intermediate : intermediates) {
        for (char final = 0x30; final < 0x7F; ++final) {
            // These start control sequences and strings instead.
            if (intermediate.isEmpty() && QByteArrayView("[]PX^_").contains(final))
                continue;
            bytes += "\x1b" + intermediate + final;
        }
    }
    for (const char* marker : {"", "?", ">", "<", "="}) {
        for (const QByteArray& intermediate : intermediates) {
            for (char final = 0x40; final < 0x7F; ++final)
                bytes += "\x1b[" + QByteArray(marker) + intermediate + final;
        }
    }
    for (int value = 0; value <= 10000; ++value) {
        bytes += "\x1b[" + QByteArray::number(value) + 'h';
        bytes += "\x1b[?" + QByteArray::number(value) + 'h';
    }
    for (int value = 0; value <= 200; ++value) {
        bytes += "\x1b[" + QByteArray::number(value) + 'n';
        bytes += "\x1b[?" + QByteArray::number(value) + 'n';
        bytes += "\x1b[" + QByteArray::number(value) + 't';
    }
    for (int command = 0; command <= 1000; ++command)
        bytes += "\x1b]" + QByteArray::number(command) + ";?\a";
    for (int command : {1337, 5113, 5522})
        bytes += "\x1b]" + QByteArray::number(command) + ";?\a";
    for (const QByteArray& intermediate : intermediates) {
        for (char final = 0x40; final < 0x7F; ++final) {
            bytes += "\x1bP" + intermediate + final + "\x1b\\";
            bytes += "\x1bP$q" + intermediate + final + "\x1b\\";
        }
    }
    return bytes;
}

} // namespace

class TerminalSequenceTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableIsRead() {
        // A table that cannot be read or parsed would make the checks below pass on nothing.
        QVERIFY(tableForms().size() > 150);
    }

    void everyListedFormIsKnown_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const TableForm& form : tableForms()) {
            const QString name = form.row + QStringLiteral(": ") + form.notation;
            QTest::newRow(qPrintable(name)) << form.bytes;
        }
    }

    void everyListedFormIsKnown() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(sequenceNames(bytes).size(), 1);
        QByteArrayList forms = {bytes};
        // A mode's row stands for its reset too.
        if (bytes.startsWith("\x1b[") && bytes.endsWith('h'))
            forms += bytes.chopped(1) + 'l';
        for (const QByteArray& form : forms) {
            TerminalEmulator emulator;
            emulator.feed(form);
            QCOMPARE(emulator.unknownSequences(), quint64(0));
        }
    }

    void everythingElseIsUnknown() {
        QSet<QByteArray> listed;
        for (const TableForm& form : tableForms())
            listed += sequenceNames(form.bytes).value(0);
        TerminalEmulator emulator;
        QStringList known;
        for (const QByteArray& probe : probes()) {
            const QList<QByteArray> names = sequenceNames(probe);
            // A mode or report without its number selects nothing; the numbers are probed.
            if (names.size() != 1 || listed.contains(names[0]) || names[0].endsWith(" -1"))
                continue;
            const quint64 before = emulator.unknownSequences();
            emulator.feed(probe);
            if (emulator.unknownSequences() == before)
                known += QString::fromLatin1(names[0]);
        }
        QVERIFY2(
            known.isEmpty(),
            qPrintable(QStringLiteral("known to the engine, missing from the table: ") +
                       known.first(qMin<qsizetype>(known.size(), 30)).join(QStringLiteral(", "))));
    }
};

KELVO_TEST_MAIN(TerminalSequenceTableTest)
#include "tst_terminalsequencetable.moc"
