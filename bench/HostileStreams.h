// Output a hostile program may print to make the terminal work hard for each byte: operations
// that touch the whole screen, or as many cells as their parameter says, for a few bytes each.
// Shared by the benchmarks that measure what such output costs.
#pragma once

#include <QByteArray>
#include <QList>

namespace bench {

struct HostileStream {
    const char* name;
    QByteArray start; // written once, first
    QByteArray unit;  // then repeated

    // `start` and then `unit` until the stream holds at least `size` bytes.
    QByteArray bytes(qsizetype size) const {
        QByteArray stream;
        stream.reserve(size + unit.size());
        stream += start;
        while (stream.size() < size)
            stream += unit;
        return stream;
    }
};

// Left and right margins (the left one at column 2), the cursor inside them.
inline const QByteArray marginsOn = QByteArrayLiteral("\x1b[?69h\x1b[2s");

inline const QList<HostileStream>& hostileStreams() {
    static const QList<HostileStream> streams = {
        {"REP inside margins", marginsOn, QByteArrayLiteral("x\x1b[65535b")},
        {"REP of a wide char", {}, QByteArrayLiteral("\xe4\xb8\xad\x1b[65535b")},
        {"RIS",
         {},
         QByteArrayLiteral("\x1b"
                           "c")},
        {"LF in margins", marginsOn + QByteArrayLiteral("\x1b[9999;2H"), QByteArrayLiteral("\n")},
        {"RI in margins", marginsOn + QByteArrayLiteral("\x1b[1;2H"), QByteArrayLiteral("\x1bM")},
        {"DECALN", {}, QByteArrayLiteral("\x1b#8")},
        {"ED 2", {}, QByteArrayLiteral("\x1b[2J")},
        {"REP in insert mode", QByteArrayLiteral("\x1b[4h"), QByteArrayLiteral("x\x1b[65535b")},
        {"IL 65535", {}, QByteArrayLiteral("\x1b[65535L")},
        {"SL/SR", {}, QByteArrayLiteral("\x1b[65535 @\x1b[65535 A")},
        {"SD", {}, QByteArrayLiteral("\x1b[65535T")},
        {"DECIC", {}, QByteArrayLiteral("\x1b[65535'}")},
        {"REP", {}, QByteArrayLiteral("x\x1b[65535b")},
        {"DL", {}, QByteArrayLiteral("\x1b[65535M")},
        {"mode 1047 flips", {}, QByteArrayLiteral("\x1b[?1047h\x1b[?1047l")},
        {"SU", {}, QByteArrayLiteral("\x1b[65535S")},
        {"DECDC", {}, QByteArrayLiteral("\x1b[65535'~")},
        {"DECCRA whole screen", {}, QByteArrayLiteral("\x1b[1;1;65535;65535;1;2;1;1$v")},
        {"bracket line", QByteArrayLiteral("http://e.example/"), QByteArrayLiteral(")")},
    };
    return streams;
}

} // namespace bench
